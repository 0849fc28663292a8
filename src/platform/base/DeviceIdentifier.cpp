#include "platform/base/DeviceIdentifier.h"

#include "platform/base/Configuration.h"
#include "platform/base/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>

namespace platform {

namespace {
QString g_cached;
QString g_cachedHome;

// Forty lowercase hex digits. A plain loop: it is read on the way to the first
// request, where compiling a pattern would cost more than the check.
bool isValid(const QString& s) {
    if (s.size() != 40) return false;
    return std::all_of(s.begin(), s.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}
} // namespace

QString DeviceIdentifier::value() {
    const QString home = Configuration::instance().dataHome();
    if (!g_cached.isEmpty() && g_cachedHome == home) return g_cached;
    const QString dir = QDir(home).filePath("Device");
    const QString path = QDir(dir).filePath("identifier");
    QString id;
    if (const auto bytes = DataFolder::readFile(path, 1024)) id = QString::fromLatin1(*bytes).trimmed();
    if (!isValid(id)) {
        QByteArray bytes(20, Qt::Uninitialized);
        QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
        id = QString::fromLatin1(bytes.toHex());
        if (DataFolder::makeFolder(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            DataFolder::writeFile(path, id.toLatin1(), QFile::ReadOwner | QFile::WriteOwner);
    }
    g_cached = id;
    g_cachedHome = home;
    return id;
}

void DeviceIdentifier::resetForTests() {
    g_cached.clear();
    g_cachedHome.clear();
}

} // namespace platform
