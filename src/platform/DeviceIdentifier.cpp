/*
 * Gives each data home a persistent 40-character lowercase hex device identifier. It reads the
 * identifier from Device/identifier under the configured data home. It creates and stores a new
 * random one when the file is missing or malformed. The result is cached until the data home
 * changes or resetForTests clears the cache.
 */
#include "DeviceIdentifier.h"

#include "Configuration.h"
#include "DataFolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace platform {

namespace {
// The cached identifier and the data home it belongs to; both are set together and cleared
// together.
QString g_cached;
QString g_cachedHome;

bool isValid(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{40}$"));
    return re.match(s).hasMatch();
}
} // namespace

QString DeviceIdentifier::value() {
    const QString home = Configuration::instance().dataHome();
    // Comparing the home as well as the cache means a changed data home makes the identifier be
    // read again from the new folder.
    if (!g_cached.isEmpty() && g_cachedHome == home) return g_cached;
    const QString dir = QDir(home).filePath("Device");
    const QString path = QDir(dir).filePath("identifier");
    QFile f(path);
    QString id;
    if (f.open(QIODevice::ReadOnly)) id = QString::fromLatin1(f.readAll()).trimmed();
    // Trimmed file contents that are not exactly 40 lowercase hex digits, including an empty or
    // unreadable file, get a fresh identifier.
    if (!isValid(id)) {
        QByteArray bytes(20, Qt::Uninitialized);
        QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
        // Twenty random bytes become forty hex digits, the form isValid accepts.
        id = QString::fromLatin1(bytes.toHex());
        // If the folder or file cannot be written, the new identifier is still cached and
        // returned, just not kept on disk.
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
