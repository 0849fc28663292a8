#include "platform/base/DataFolder.h"

#include "platform/base/Configuration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDataFolder, "lumora.datafolder")

namespace platform {

namespace {

// The data folder's canonical path and the components of `path` below it;
// false when `path` is not below the data folder.
bool locate(const QString& path, bool create, QString* home, QStringList* parts) {
    const QString configured = Configuration::instance().dataHome();
    if (configured.isEmpty() || path.isEmpty()) return false;
    if (create && !QFileInfo::exists(configured)) QDir().mkpath(configured);
    const QString configuredAbsolute = QDir::cleanPath(QFileInfo(configured).absoluteFilePath());
    *home = QFileInfo(configured).canonicalFilePath();
    if (home->isEmpty()) {
        if (create) return false;
        *home = configuredAbsolute; // no data folder yet: nothing in it to remove
    }
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString relative;
    for (const QString& base : {configuredAbsolute, *home}) {
        if (absolute.startsWith(base + u'/')) {
            relative = absolute.mid(base.size() + 1);
            break;
        }
    }
    if (relative.isEmpty()) {
        qCWarning(lcDataFolder) << "refused a path outside the data folder";
        return false;
    }
    *parts = relative.split(u'/');
    for (const QString& p : *parts)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..")) return false;
    return true;
}

// Makes `path` a real folder: a link there is removed first.
bool makeReal(const QString& path) {
    const QFileInfo fi(path);
    if (fi.isSymLink()) {
        qCWarning(lcDataFolder) << "replaced a link inside the data folder by a folder:" << fi.fileName();
        if (!QFile::remove(path)) return false;
    } else if (fi.isDir()) {
        return true;
    } else if (fi.exists()) {
        return false; // a file where a folder belongs
    }
    return QDir().mkdir(path) || QFileInfo(path).isDir();
}

// Makes the folders `parts[0..count)` below `home`; the path of the last.
bool makeFolders(const QString& home, const QStringList& parts, qsizetype count, QString* out) {
    QString current = home;
    for (qsizetype i = 0; i < count; ++i) {
        current += u'/' + parts.at(i);
        if (!makeReal(current)) return false;
    }
    *out = current;
    return true;
}

// Removes a folder's entries and then the folder; links are removed as
// entries, never followed.
bool removeTree(const QString& folder) {
    bool ok = true;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& e : entries) {
        if (e.isSymLink() || !e.isDir())
            ok = QFile::remove(e.filePath()) && ok;
        else
            ok = removeTree(e.filePath()) && ok;
    }
    return QDir().rmdir(folder) && ok;
}

// The bytes written to a new file beside `path`, then renamed over it, as
// QSaveFile does, without waiting for the disk. The new file takes the
// permissions of the one it replaces.
bool replaceWithoutWaiting(const QString& path, const QByteArray& bytes) {
    static std::atomic<quint64> serial{0};
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".tmp-" + QByteArray::number(qint64(::getpid())) + '-' +
                            QByteArray::number(serial.fetch_add(1));
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    struct stat old {};
    if (::stat(target.constData(), &old) == 0) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += n;
    }
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) ::unlink(temp.constData());
    return ok;
}

} // namespace

bool DataFolder::makeFolder(const QString& path, QFileDevice::Permissions permissions) {
    QString home, folder;
    QStringList parts;
    if (!locate(path, true, &home, &parts) || !makeFolders(home, parts, parts.size(), &folder)) return false;
    if (permissions) QFile::setPermissions(folder, permissions);
    return true;
}

bool DataFolder::prepareFile(const QString& path) {
    QString home, parent;
    QStringList parts;
    if (!locate(path, true, &home, &parts) || !makeFolders(home, parts, parts.size() - 1, &parent))
        return false;
    const QString file = parent + u'/' + parts.last();
    const QFileInfo fi(file);
    if (fi.isSymLink()) {
        qCWarning(lcDataFolder) << "replaced a link inside the data folder by a file:" << fi.fileName();
        return QFile::remove(file);
    }
    return !fi.isDir();
}

bool DataFolder::writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions,
                           Sync sync) {
    if (!prepareFile(path)) return false;
    if (sync == Sync::NoWait) {
        if (!replaceWithoutWaiting(path, bytes)) return false;
        if (permissions) QFile::setPermissions(path, permissions);
        return true;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (permissions) out.setPermissions(permissions);
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) return false;
    if (permissions) QFile::setPermissions(path, permissions);
    return true;
}

bool DataFolder::remove(const QString& path) {
    QString home;
    QStringList parts;
    if (!locate(path, false, &home, &parts)) return false;
    QString current = home;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        current += u'/' + parts.at(i);
        const QFileInfo fi(current);
        if (fi.isSymLink()) {
            if (i + 1 < parts.size()) return true; // what lies beyond the link is not ours
            return QFile::remove(current);
        }
        if (!fi.exists()) return true;
        if (i + 1 < parts.size() && !fi.isDir()) return true;
    }
    return QFileInfo(current).isDir() ? removeTree(current) : QFile::remove(current);
}

bool DataFolder::openFile(QFile& file, const QString& path, qint64 maxBytes) {
    if (file.isOpen()) file.close();
    if (path.isEmpty()) return false;
    const QByteArray name = QFile::encodeName(path);
    // Asked before opening, so that nothing else is even opened (opening a
    // device can do something); opened without blocking, as a pipe put there
    // in between would otherwise hold the open until a writer comes; and
    // asked again of what was opened.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

std::optional<QByteArray> DataFolder::readFile(const QString& path, qint64 maxBytes) {
    QFile file;
    if (!openFile(file, path, maxBytes)) return std::nullopt;
    QByteArray bytes = file.read(qMin(file.size(), maxBytes));
    // A file that grew since it was opened: the rest, up to one byte past the cap.
    while (bytes.size() <= maxBytes) {
        const QByteArray more = file.read(qMin<qint64>(1 << 20, maxBytes + 1 - bytes.size()));
        if (more.isEmpty()) break;
        bytes += more;
    }
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

} // namespace platform
