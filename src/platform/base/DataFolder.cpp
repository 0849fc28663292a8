#include "platform/base/DataFolder.h"

#include "platform/base/Configuration.h"
#include "platform/base/Scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// The mode bits of `permissions`, as QFile::setPermissions sets them.
mode_t modeOf(QFileDevice::Permissions permissions) {
    mode_t mode = 0;
    const std::pair<QFileDevice::Permissions, mode_t> bits[] = {
        {QFile::ReadOwner | QFile::ReadUser, S_IRUSR},
        {QFile::WriteOwner | QFile::WriteUser, S_IWUSR},
        {QFile::ExeOwner | QFile::ExeUser, S_IXUSR},
        {QFile::ReadGroup, S_IRGRP},
        {QFile::WriteGroup, S_IWGRP},
        {QFile::ExeGroup, S_IXGRP},
        {QFile::ReadOther, S_IROTH},
        {QFile::WriteOther, S_IWOTH},
        {QFile::ExeOther, S_IXOTH}};
    for (const auto& [flags, bit] : bits)
        if (permissions & flags) mode |= bit;
    return mode;
}

// Writes every byte of `bytes` to `fd`; the error number, 0 when all went.
int writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += n;
    }
    return 0;
}

// The bytes written to a new file beside `path`, then renamed over it: a
// reader, or a launch after a crash, sees the old file or the whole new one.
// The rename happens only once every byte was written and the file closed
// without an error (a full disk refuses a write, or only reports it when the
// file is flushed or closed), so a write that fails leaves the old file as
// it was. The new file takes `permissions`, else those of the file it
// replaces. With `toDisk`, the bytes are on the disk (fsync) before the file
// takes its name. The error number, 0 when the file was replaced.
int replace(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions, bool toDisk) {
    static std::atomic<quint64> serial{0};
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".tmp-" + QByteArray::number(qint64(::getpid())) + '-' +
                            QByteArray::number(serial.fetch_add(1));
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = 0;
    struct stat old {};
    if (permissions) {
        if (::fchmod(fd, modeOf(permissions)) != 0) error = errno;
    } else if (::stat(target.constData(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) {
        error = errno;
    }
    if (!error) error = writeAll(fd, bytes);
    if (!error && toDisk && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
    if (!error && ::rename(temp.constData(), target.constData()) != 0) error = errno;
    if (error) ::unlink(temp.constData());
    return error;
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
    const int error = replace(path, bytes, permissions, sync == Sync::ToDisk);
    if (!error) return true;
    QString home;
    QStringList parts;
    const QString name = locate(path, false, &home, &parts) ? parts.join(u'/') : QFileInfo(path).fileName();
    qCWarning(lcDataFolder).noquote() << QStringLiteral("could not write %1 (%2); the file keeps what it had")
                                             .arg(name, qt_error_string(error));
    return false;
}

QString DataFolder::setAside(const QString& path) {
    QString home;
    QStringList parts;
    if (!locate(path, false, &home, &parts)) return {};
    const QByteArray from = QFile::encodeName(path);
    const QString stem = path + QStringLiteral(".damaged-") + QString::number(Scheduler::instance().nowMs());
    struct stat st {};
    for (int n = 0; n < 100; ++n) {
        const QString aside = n ? stem + u'-' + QString::number(n) : stem;
        const QByteArray to = QFile::encodeName(aside);
        if (::lstat(to.constData(), &st) == 0) continue;
        return ::rename(from.constData(), to.constData()) == 0 ? aside : QString();
    }
    return {};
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
