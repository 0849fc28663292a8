#include "platform/base/DeviceIdentifier.h"

#include "platform/base/Configuration.h"
#include "platform/base/DataFolder.h"
#include "platform/base/WriteRetry.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>

namespace platform {

namespace {
QString g_cached;
QString g_cachedHome;

// The identifier in use written into the data folder it belongs to.
DataFolder::WriteResult writeIdentifier() {
    if (g_cached.isEmpty() || g_cachedHome != Configuration::instance().dataHome())
        return DataFolder::WriteResult::Written;
    const QString dir = QDir(g_cachedHome).filePath("Device");
    // A folder that cannot be made fails the write, which says why.
    DataFolder::makeFolder(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return DataFolder::write(QDir(dir).filePath("identifier"), g_cached.toLatin1(),
                             QFile::ReadOwner | QFile::WriteOwner);
}

WriteRetry& retry() {
    static WriteRetry r([] { retry().wrote(writeIdentifier()); });
    return r;
}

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
    const QString path = QDir(home).filePath("Device/identifier");
    QString id;
    if (const auto bytes = DataFolder::readFile(path, 1024)) id = QString::fromLatin1(*bytes).trimmed();
    g_cachedHome = home;
    if (!isValid(id)) {
        QByteArray bytes(20, Qt::Uninitialized);
        QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
        g_cached = id = QString::fromLatin1(bytes.toHex());
        // Unwritten, the next launch would make another.
        retry().wrote(writeIdentifier());
    }
    g_cached = id;
    return id;
}

void DeviceIdentifier::resetForTests() {
    g_cached.clear();
    g_cachedHome.clear();
}

} // namespace platform
