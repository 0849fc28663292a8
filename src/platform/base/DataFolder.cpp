#include "platform/base/DataFolder.h"

#include "platform/base/Configuration.h"
#include "platform/base/Scheduler.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcDataFolder, "lumora.datafolder")

namespace platform {

namespace {

// The folder held, once DataFolder::holdFolder has named it.
std::atomic<bool> g_held{false};
std::atomic<quint64> g_heldDevice{0};
std::atomic<quint64> g_heldInode{0};
// The path has been found naming another folder, and that was said.
std::atomic<bool> g_toldNotHeld{false};

// Whether `configured`, the data folder's path, names the folder held.
bool namesHeld(const QString& configured) {
    if (!g_held.load()) return true;
    struct stat st {};
    return ::stat(QFile::encodeName(configured).constData(), &st) == 0 &&
           quint64(st.st_dev) == g_heldDevice.load() && quint64(st.st_ino) == g_heldInode.load();
}

// The data folder's canonical path and the components of `path` below it;
// false when `path` is not below the data folder, and (errno ESTALE) when the
// data folder's path no longer names the folder this process holds.
bool locate(const QString& path, bool create, QString* home, QStringList* parts) {
    const QString configured = Configuration::instance().dataHome();
    if (configured.isEmpty() || path.isEmpty()) return false;
    // Checked before anything is made: a folder moved away would otherwise
    // be made anew at its path, and written into.
    if (!namesHeld(configured)) {
        if (!g_toldNotHeld.exchange(true))
            qCWarning(lcDataFolder).noquote()
                << QStringLiteral("the data folder %1 is no longer the folder this copy holds (it was moved "
                                  "away or replaced, or a file system was mounted over it): nothing more is "
                                  "written to it; close this copy and launch again")
                       .arg(QDir::toNativeSeparators(configured));
        errno = ESTALE;
        return false;
    }
    g_toldNotHeld = false;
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
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0) return true;
    // Made meanwhile by another thread; else errno says why not (no room).
    const int error = errno;
    if (QFileInfo(path).isDir()) return true;
    errno = error;
    return false;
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

// The temporary that a write of `target` by this process makes beside it:
// `<name>.tmp-<pid>-<n>`. removeLeftovers knows a killed write's by this name.
QByteArray temporaryFor(const QByteArray& target) {
    static std::atomic<quint64> serial{0};
    return target + ".tmp-" + QByteArray::number(qint64(::getpid())) + '-' +
           QByteArray::number(serial.fetch_add(1));
}

// How the written temporary takes its name.
enum class Naming { Replace, NewOnly };

// Gives `temp` the name `target` without replacing a file there (EEXIST).
int linkNew(const QByteArray& temp, const QByteArray& target) {
    if (::link(temp.constData(), target.constData()) == 0) {
        ::unlink(temp.constData());
        return 0;
    }
    const int error = errno;
    if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) return error;
    // A file system without hard links: the name is checked first.
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0) return EEXIST;
    return ::rename(temp.constData(), target.constData()) == 0 ? 0 : errno;
}

QMutex g_writeErrorForTestsLock;
std::function<int(const QString&)> g_writeErrorForTests;

// The error a test has writes at `path` fail with, 0 for none.
int writeErrorForTests(const QString& path) {
    QMutexLocker lock(&g_writeErrorForTestsLock);
    return g_writeErrorForTests ? g_writeErrorForTests(path) : 0;
}

// The bytes written to a new file beside `path`, then given its name: a
// reader, or a launch after a crash, sees the old file or the whole new one.
// The name is given only once every byte was written and the file closed
// without an error (a full disk refuses a write, or only reports it when the
// file is flushed or closed), so a write that fails leaves the old file as
// it was, and no partial file. The new file takes `permissions`, else those
// of the file it replaces. With `toDisk`, the bytes are on the disk (fsync)
// before the file takes its name. The error number, 0 when the file was
// written.
int writeBeside(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions,
                bool toDisk, Naming naming) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = temporaryFor(target);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = 0;
    struct stat old {};
    if (permissions) {
        if (::fchmod(fd, modeOf(permissions)) != 0) error = errno;
    } else if (naming == Naming::Replace && ::stat(target.constData(), &old) == 0 &&
               ::fchmod(fd, old.st_mode & 07777) != 0) {
        error = errno;
    }
    if (!error) error = writeErrorForTests(path);
    if (!error) error = writeAll(fd, bytes);
    if (!error && toDisk && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
    if (!error) {
        if (naming == Naming::NewOnly)
            error = linkNew(temp, target);
        else if (::rename(temp.constData(), target.constData()) != 0)
            error = errno;
    }
    if (error) ::unlink(temp.constData());
    return error;
}

// The failed writes already logged, by path, with a digest of the bytes:
// a write tried again with the same bytes is not logged again (a retry
// timer, a file made anew at each read); another change is. A write that
// lands forgets the path.
class FailedWrites {
public:
    // True when this failure is to be logged.
    bool failed(const QString& path, const QByteArray& bytes, int error) {
        const size_t digest = qHash(bytes) ^ size_t(error);
        QMutexLocker lock(&m_mutex);
        const auto it = m_logged.constFind(path);
        if (it != m_logged.cend() && it.value() == digest) return false;
        // Many files refused on a full disk (fetched pictures): those noted
        // are forgotten, at the cost of a line logged again for each.
        if (m_logged.size() >= kKept) m_logged.clear();
        m_logged.insert(path, digest);
        return true;
    }
    void written(const QString& path) {
        QMutexLocker lock(&m_mutex);
        if (!m_logged.isEmpty()) m_logged.remove(path);
    }
    static FailedWrites& instance() {
        static FailedWrites f;
        return f;
    }

private:
    static constexpr qsizetype kKept = 4096;
    QMutex m_mutex;
    QHash<QString, size_t> m_logged;
};

// Whether the process `pid` has ended (one that runs as another user counts
// as running).
bool hasEnded(qint64 pid) {
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

void DataFolder::holdFolder(quint64 device, quint64 inode) {
    g_heldDevice = device;
    g_heldInode = inode;
    g_toldNotHeld = false;
    g_held = true;
}

void DataFolder::releaseFolderForTests() {
    g_held = false;
    g_toldNotHeld = false;
}

bool DataFolder::namesHeldFolder() {
    return namesHeld(Configuration::instance().dataHome());
}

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

DataFolder::WriteResult DataFolder::resultOf(int error) {
    switch (error) {
    case 0:
        return WriteResult::Written;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return WriteResult::NoRoom;
    default:
        return WriteResult::Refused;
    }
}

namespace {

QMutex g_roomForTestsLock;
std::function<DataFolder::Room(const QString&)> g_roomForTests;

} // namespace

DataFolder::Room DataFolder::roomFor(const QString& path) {
    std::function<Room(const QString&)> told;
    {
        QMutexLocker lock(&g_roomForTestsLock);
        told = g_roomForTests;
    }
    if (told) return told(path);
    Room room;
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        room.fileSizeLimit = qint64(std::min<quint64>(limit.rlim_cur, quint64(room.fileSizeLimit)));
    // The nearest folder that is there: the file's own may not be made yet.
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) == 0)
        room.free = qint64(::geteuid() == 0 ? fs.f_bfree : fs.f_bavail) * qint64(fs.f_frsize);
    return room;
}

void DataFolder::setRoomForTests(std::function<Room(const QString& path)> room) {
    QMutexLocker lock(&g_roomForTestsLock);
    g_roomForTests = std::move(room);
}

void DataFolder::setWriteErrorForTests(std::function<int(const QString& path)> refuse) {
    QMutexLocker lock(&g_writeErrorForTestsLock);
    g_writeErrorForTests = std::move(refuse);
}

bool DataFolder::writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions,
                           Sync sync) {
    return write(path, bytes, permissions, sync) == WriteResult::Written;
}

DataFolder::WriteResult DataFolder::write(const QString& path, const QByteArray& bytes,
                                          QFileDevice::Permissions permissions, Sync sync, int* errorOut) {
    errno = 0;
    int error = 0;
    if (!prepareFile(path)) {
        // A folder that could not be made says why in errno (no room, a file
        // in its way); a folder where the file belongs, or a path outside the
        // data folder, does not.
        error = errno ? errno : QFileInfo(path).isDir() ? EISDIR : EINVAL;
    } else {
        error = writeBeside(path, bytes, permissions, sync == Sync::ToDisk, Naming::Replace);
    }
    if (errorOut) *errorOut = error;
    if (!error) {
        FailedWrites::instance().written(path);
        return WriteResult::Written;
    }
    if (FailedWrites::instance().failed(path, bytes, error)) {
        QString home;
        QStringList parts;
        const QString name =
            locate(path, false, &home, &parts) ? parts.join(u'/') : QFileInfo(path).fileName();
        qCWarning(lcDataFolder).noquote()
            << QStringLiteral("could not write %1 (%2); the file keeps what it had")
                   .arg(name, qt_error_string(error));
    }
    return resultOf(error);
}

int DataFolder::writeNewFile(const QString& path, const QByteArray& bytes, Sync sync) {
    if (path.isEmpty()) return ENOENT;
    return writeBeside(path, bytes, {}, sync == Sync::ToDisk, Naming::NewOnly);
}

int DataFolder::removeLeftovers(const QString& folder) {
    static const QRegularExpression temporary(QStringLiteral("\\.tmp-([0-9]{1,10})-[0-9]{1,20}$"));
    const qint64 own = ::getpid();
    int removed = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QRegularExpressionMatch match = temporary.match(it.fileName());
        if (!match.hasMatch()) continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (pid == own || !hasEnded(pid)) continue;
        const QByteArray name = QFile::encodeName(path);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(name.constData()) == 0) ++removed;
    }
    if (removed)
        qCInfo(lcDataFolder) << "removed" << removed << "partial files left by writes that did not finish";
    return removed;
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
