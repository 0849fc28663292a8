// How one copy per data folder is kept: each mechanism, and the cases it is
// there for. A claim (DataFolderClaim::claim) goes: take the folder's lock;
// ask whoever answers on the folder's name; take the lock file; else judge
// the lock file in place (take it over, wait, or name its holder); after
// about five seconds, name whoever holds the folder.
//
// 1. The folder's own lock (flock on its directory, lockFolder). Keeps a
//    second launch out while one claims or holds the folder, and so
//    serialises every claim and take-over of the lock file: under it, no
//    launch of this version moves aside a lock that another has just made.
//    Takes no room: a copy on a full disk, with no room for its lock file,
//    holds the folder by it (runUnlocked). Whoever may open the folder may
//    take it: a lock that only other users' processes hold is not counted
//    (the folder a launch makes is mode 0700, but one made before may let
//    others in), and a holder of this user that is no copy of the app is
//    named for what it is.
// 2. The lock file `lumora.lock` (QLockFile: process, app, host; held open
//    and flocked while the copy runs). Names the holder, to ask it and for
//    the messages; says that a copy of another host holds the folder; and
//    decides alone where the folder cannot be locked (a folder the user may
//    not list, a file system without such locks, a folder locked by another
//    user) and against a copy of an earlier version, which held the folder
//    by this file only.
// 3. The socket (QLocalServer, one name per user and canonical path,
//    listen/askHolderToShow). How a later launch reaches the holder, which
//    shows its window. Asked before the folder is claimed, so that a copy
//    whose folder was moved away, replaced or mounted over (it answers on
//    the path's name but its locks are on the old folder) stays the one
//    copy; a socket that answers is never removed.
// 4. The kernel's lock table, /proc/locks, read with /proc/self/mountinfo
//    and st_dev (readLockTable). Whether a lock file this launch cannot
//    open (another user's copy, a mode that forbids reading) is held; which
//    process holds the folder's lock, to name it and tell whose and what it
//    is. Its "nobody holds it" counts only where it lists every holder
//    (locktable::blindSpot): mountinfo gives the device the table names a
//    file system by, st_dev tells a table bound over /proc/locks.
// 5. The memfd probe (a lock this launch holds while it reads the table).
//    Tells that the table is that of this launch's pid namespace, which
//    lists its processes under the numbers it knows them by.
// 6. /proc/PID/fd (holdsOpen, reachedBy, holdsThisFolder). Whether the
//    process a lock file names has it open: a copy that reached the folder
//    through FUSE, whose locks are its own, or a lock copied with the folder
//    from a copy running on the original, which it does not hold; by which
//    path a copy that does not answer here reached the folder (a bind
//    mount); whether the copy that answers holds this folder or the one the
//    path named before.
// 7. The move aside and put back (removeLock, putBack). A lock to remove is
//    first renamed to a name of this launch's own and removed only if it is
//    the file judged; one that replaced it meanwhile gets its name back.
//    Under the folder's lock no launch of this version can race; this
//    serves only against a launch of an earlier version and on a folder
//    that cannot be locked.

#include "DataFolderClaim.h"

#include "LockTable.h"
#include "platform/base/DataFolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcClaim, "lumora.main")

namespace {

constexpr char kLockName[] = "lumora.lock";
constexpr char kShowRequest[] = "show\n";
constexpr qint64 kLongestRequest = 64;
constexpr int kClaimMs = 5000;
constexpr int kRetryMs = 100;
constexpr int kConnectMs = 1000;
// A lock file that names no owner is left alone this long: the copy that made
// it may still be writing it.
constexpr qint64 kUnreadableLockMs = 3000;
// A copy that is starting holds the lock a moment before it listens: a lock
// naming a running process of this host that does not answer for the folder
// is left alone this long before it is taken for one copied with the folder.
constexpr qint64 kListenGraceMs = 3000;
// A lock file holds a process number, an application and a host name. One
// larger than this is damaged: it is never read (QLockFile reads its first
// line whole, however long, at every try).
constexpr qint64 kLargestLock = 4096;

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// A name for the lock file moved aside, of this process's own: one that
// DataFolder::removeLeftovers knows as a temporary of its process, so that
// a launch that ends before it has removed it leaves nothing for long.
QByteArray asideName() {
    static quint64 serial = 0;
    return kLockName + QByteArrayLiteral(".tmp-") + QByteArray::number(qint64(::getpid())) + '-' +
           QByteArray::number(serial++);
}

// The name a copy of this user listens on for later launches on `folder`, a
// canonical path: one per user and folder, however the folder was named.
QString serverNameFor(const QString& folder) {
    return QStringLiteral("lumora-%1-%2")
        .arg(::getuid())
        .arg(QString::fromLatin1(
            QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16)));
}

// Whether a copy listens on `serverName`. It is not asked anything.
bool listening(const QString& serverName) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    const bool connected = socket.waitForConnected(kConnectMs);
    socket.abort();
    return connected;
}

// The whole of a file of /proc, read through `fd`; false where it could not be.
bool readAll(int fd, QByteArray* text) {
    char buffer[16384];
    for (;;) {
        const ssize_t read = ::read(fd, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return false;
        if (read == 0) return true;
        text->append(buffer, read);
    }
}

// The whole of the file of /proc at `path`, empty where it cannot be read.
QByteArray readProc(const QString& path) {
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    QByteArray text;
    if (!fd.isOpen() || !readAll(fd.fd(), &text)) return {};
    return text;
}

// A file system of type `type` that is not known to be local, for a message.
QString fileSystemKind(qint64 type) {
    const QByteArray name = locktable::sharedFileSystemName(type);
    return name.isEmpty() ? QStringLiteral("a file system of type 0x%1, which other hosts may share")
                                .arg(quint64(type) & 0xffffffff, 0, 16)
                          : QStringLiteral("a network file system (%1)").arg(QLatin1String(name));
}

// Why the table of a `blind` sight cannot say that nobody holds the lock
// file on a file system of type `lockFileSystem`.
QString blindness(locktable::Blind blind, qint64 lockFileSystem) {
    switch (blind) {
    case locktable::Blind::None:
        break;
    case locktable::Blind::PidNamespace:
        return QStringLiteral("this launch runs in a process namespace of its own (a sandbox or a "
                              "container), and /proc/locks lists no lock of a process outside it");
    case locktable::Blind::NotTheTable:
        return QStringLiteral("/proc/locks is not the kernel's lock table");
    case locktable::Blind::AnotherProc:
        return QStringLiteral("/proc/locks is the lock table of another proc file system than /proc, "
                              "bound over it, which may list only the locks of another process namespace");
    case locktable::Blind::SharedFileSystem:
        return QStringLiteral("the data folder is on %1, and a copy on another host holds its lock in no "
                              "table of this host")
            .arg(fileSystemKind(lockFileSystem));
    }
    return {};
}

// The file `name` of the /proc folder `proc`, opened for reading, and the file
// system instance it is on (`device`): another than the folder's where a file
// is bound over it.
int openInProc(int proc, const char* name, dev_t* device) {
    const int fd = ::openat(proc, name, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    *device = st.st_dev;
    return fd;
}

// The kernel's lock table, read to be asked about the file `pinned`, which is
// `seen`: `devices` are the names the table may give its file system, and
// `sight` says where the table was read. False where it could not be read
// (`why` says why).
bool readLockTable(int pinned, const struct statx& seen, QByteArray* locks, QList<locktable::Device>* devices,
                   locktable::Sight* sight, QString* why) {
    // Everything is read from one /proc, that of the table: every file read
    // is on the file system instance of the folder it was opened through.
    const Descriptor proc(::open("/proc", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat procStat {};
    if (!proc.isOpen() || ::fstat(proc.fd(), &procStat) != 0) {
        *why = QStringLiteral("/proc: %1").arg(qt_error_string(errno));
        return false;
    }
    // The table names a file system by the device of its superblock, which
    // is not always the one stat() reports: a file of an overlay reports
    // the device of the layer it comes from, one of a subvolume that
    // subvolume's. The mount table names the superblock's device of the
    // mount that statx names.
    if (!(seen.stx_mask & STATX_MNT_ID)) {
        *why = QStringLiteral("the system does not say which mount the lock file is on");
        return false;
    }
    dev_t mountsDevice = 0;
    const Descriptor mounts(openInProc(proc.fd(), "self/mountinfo", &mountsDevice));
    QByteArray mountTable;
    if (!mounts.isOpen() || !readAll(mounts.fd(), &mountTable)) {
        *why = QStringLiteral("/proc/self/mountinfo: %1").arg(qt_error_string(errno));
        return false;
    }
    if (mountsDevice != procStat.st_dev) {
        *why = QStringLiteral("/proc/self/mountinfo is not that of /proc (a file is bound over it)");
        return false;
    }
    std::optional<locktable::Device> mounted;
    for (const QByteArray& line : mountTable.split('\n')) {
        // "ID PARENT MAJOR:MINOR ROOT MOUNT-POINT ...", in decimal.
        const QList<QByteArray> fields = line.split(' ');
        bool ok = false;
        if (fields.size() < 3 || fields.first().toULongLong(&ok) != seen.stx_mnt_id || !ok) continue;
        const QList<QByteArray> device = fields.at(2).split(':');
        bool majorRead = false, minorRead = false;
        const uint major = device.first().toUInt(&majorRead);
        const uint minor = device.last().toUInt(&minorRead);
        if (device.size() == 2 && majorRead && minorRead) mounted = locktable::Device{major, minor};
        break;
    }
    if (!mounted) {
        *why = QStringLiteral("the mount of the lock file is not in /proc/self/mountinfo");
        return false;
    }
    *devices = {{seen.stx_dev_major, seen.stx_dev_minor}, *mounted};
    // A lock of this process's own, held while the table is read: the table
    // of this process's pid namespace lists it under this process's number.
    const Descriptor own(::memfd_create("lumora-lock-probe", MFD_CLOEXEC));
    struct stat ownStat {};
    const bool ownHeld =
        own.isOpen() && ::fstat(own.fd(), &ownStat) == 0 && ::flock(own.fd(), LOCK_EX | LOCK_NB) == 0;
    dev_t tableDevice = 0;
    const Descriptor table(openInProc(proc.fd(), "locks", &tableDevice));
    if (!table.isOpen() || !readAll(table.fd(), locks)) {
        *why = QStringLiteral("/proc/locks: %1").arg(qt_error_string(errno));
        return false;
    }
    char link[64];
    const ssize_t length = ::readlinkat(proc.fd(), "self/ns/pid", link, sizeof link);
    if (length > 0 && size_t(length) < sizeof link) sight->pidNamespace = QByteArray(link, length);
    struct statfs fs {};
    if (::fstatfs(table.fd(), &fs) == 0) sight->tableFileSystem = qint64(fs.f_type);
    if (::fstatfs(pinned, &fs) == 0) sight->lockFileSystem = qint64(fs.f_type);
    sight->procDevice = quint64(procStat.st_dev);
    sight->tableDevice = quint64(tableDevice);
    sight->listsOwnLock =
        ownHeld &&
        locktable::holders(*locks, {{major(ownStat.st_dev), minor(ownStat.st_dev)}}, ownStat.st_ino)
            .contains(qint64(::getpid()));
    return true;
}

// Whether a process holds the file `pinned`, which is `seen`, by the kernel's
// lock table; `why` says why that cannot be told, `blind` where the table
// could not list every holder.
locktable::Answer heldByLockTable(int pinned, const struct statx& seen, QString* why,
                                  locktable::Blind* blind) {
    QByteArray locks;
    QList<locktable::Device> devices;
    locktable::Sight sight;
    if (!readLockTable(pinned, seen, &locks, &devices, &sight, why)) return locktable::Answer::Unknown;
    const locktable::Answer answer = locktable::find(locks, devices, seen.stx_ino);
    if (answer == locktable::Answer::Unknown) {
        *why = QStringLiteral("/proc/locks has a line that cannot be read");
        return answer;
    }
    // Whether the table can list every holder.
    *blind = locktable::blindSpot(sight);
    if (locktable::counted(answer, *blind) == locktable::Answer::Unknown)
        *why = blindness(*blind, sight.lockFileSystem);
    return locktable::counted(answer, *blind);
}

// Whether the process `pid` has open the lock file `seen` (`bytes`, where it
// could be read): the file itself, by device and inode; or, where `seen` is
// reached through a file system that is not known to be local (FUSE shows
// another's files under devices and locks of its own), a lock file as the
// process opened it, with the same size, times and bytes (a copy of a lock
// file differs at least in its time of change). False also where its open
// files cannot be looked at (a process of another user).
bool holdsOpen(qint64 pid, const struct statx& seen, bool local, const std::optional<QByteArray>& bytes) {
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const QString suffix = u'/' + QLatin1String(kLockName);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(fds + u'/' + fd);
        struct stat held {};
        if (::stat(link.constData(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
        if (held.st_dev == makedev(seen.stx_dev_major, seen.stx_dev_minor) && held.st_ino == seen.stx_ino)
            return true;
        if (local || !bytes || held.st_size != qint64(seen.stx_size) ||
            held.st_mtim.tv_sec != seen.stx_mtime.tv_sec || held.st_mtim.tv_nsec != seen.stx_mtime.tv_nsec ||
            held.st_ctim.tv_sec != seen.stx_ctime.tv_sec || held.st_ctim.tv_nsec != seen.stx_ctime.tv_nsec)
            continue;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length <= 0 || size_t(length) >= sizeof target ||
            !QFile::decodeName(QByteArray(target, length)).endsWith(suffix))
            continue;
        QFile file(QFile::decodeName(link));
        if (file.open(QIODevice::ReadOnly) && file.read(kLargestLock + 1) == *bytes) return true;
    }
    return false;
}

// The data folder at `path`, made where it is missing (its parents as any
// folder): the user's alone, as any folder that holds a lock should be,
// since whoever may open a folder may lock it.
bool makeDataFolder(const QString& path) {
    if (QFileInfo(path).isDir()) return true;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!QDir().mkpath(QFileInfo(absolute).absolutePath())) return false;
    return ::mkdir(QFile::encodeName(absolute).constData(), 0700) == 0 || QFileInfo(absolute).isDir();
}

// Whether the process `pid` runs as another user than this process: none of
// its user ids (real, effective, saved, file system) is this one's. False
// where that cannot be told.
bool ofAnotherUser(qint64 pid) {
    const QByteArray status = readProc(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith("Uid:")) continue;
        const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
        return ids.size() == 4 && std::none_of(ids.cbegin(), ids.cend(), [](const QByteArray& id) {
                   return id == QByteArray::number(::getuid());
               });
    }
    return false;
}

// The name the system gives the process `pid` (comm), empty where it does
// not say.
QString programOf(qint64 pid) {
    return QString::fromLocal8Bit(readProc(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed());
}

// Whether the process `pid` is a copy of this application: it runs the same
// program file, or one of the same name (a copy started before the program
// was updated runs a file that has gone). True where neither can be told.
bool copyOfThisApp(qint64 pid) {
    struct stat own {};
    struct stat its {};
    const bool exeRead =
        ::stat(QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pid)).constData(), &its) == 0;
    if (exeRead && ::stat("/proc/self/exe", &own) == 0 && its.st_dev == own.st_dev &&
        its.st_ino == own.st_ino)
        return true;
    const QString name = programOf(pid);
    if (!exeRead && name.isEmpty()) return true;
    return name == programOf(::getpid());
}

} // namespace

DataFolderClaim::DataFolderClaim(const QString& dataHome) : m_dataHome(dataHome) {}

DataFolderClaim::~DataFolderClaim() {
    // Nobody listens any more once the lock is free for the next launch,
    // and the lock file has gone once the folder is.
    m_server.reset();
    m_lock.reset();
    if (m_folder >= 0) ::close(m_folder);
}

QString DataFolderClaim::lockFilePath() const {
    return QDir(m_dataHome).filePath(QLatin1String(kLockName));
}

bool DataFolderClaim::clearLockPath() const {
    const QString path = lockFilePath();
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || S_ISREG(st.st_mode)) return true;
    const QString aside = platform::DataFolder::setAside(path);
    if (!aside.isEmpty()) {
        qCWarning(lcClaim).noquote() << "the lock file" << path << "was not a file; kept as"
                                     << QFileInfo(aside).fileName();
        return true;
    }
    if (!S_ISDIR(st.st_mode) && ::unlink(name.constData()) == 0) {
        qCWarning(lcClaim).noquote() << "the lock file" << path << "was not a file; removed";
        return true;
    }
    return false;
}

DataFolderClaim::Removal DataFolderClaim::removeLock(qint64 namedPid, bool remove) {
    // Every name is looked up in the folder as it was opened, so that the
    // lock file and the name it is moved aside to are in one folder.
    const Descriptor folder(
        ::open(QFile::encodeName(m_dataHome).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        m_failure = qt_error_string(errno);
        return Removal::Failed;
    }
    // The file looked at, pinned: while it is, its inode is given to no other
    // file, so the file in its place is the one looked at exactly when it has
    // the same device and inode. One that is replaced meanwhile is never
    // taken for it, however the table was read.
    const Descriptor pinned(::openat(folder.fd(), kLockName, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!pinned.isOpen()) {
        if (errno == ENOENT) return Removal::Changed; // gone already
        m_failure = qt_error_string(errno);
        return Removal::Failed;
    }
    struct statx seen {};
    if (::statx(pinned.fd(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &seen) != 0) {
        m_failure = qt_error_string(errno);
        return Removal::Failed;
    }
    // Not a file: set aside when the lock is looked at again, by a launch
    // that may.
    if (!S_ISREG(seen.stx_mode)) return remove ? Removal::Changed : Removal::Unheld;
    m_lockOwner = seen.stx_uid;
    const auto isSeen = [&seen](const struct stat& st) {
        return st.st_ino == seen.stx_ino && st.st_dev == makedev(seen.stx_dev_major, seen.stx_dev_minor);
    };
    // Whether the name `name` of the folder names the pinned file.
    const auto named = [&](const char* name) {
        struct stat now {};
        return ::fstatat(folder.fd(), name, &now, AT_SYMLINK_NOFOLLOW) == 0 && isSeen(now);
    };
    // A copy holds its lock file open and locked (flock) for as long as it
    // runs.
    const Descriptor opened(::openat(folder.fd(), kLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const int openError = errno;
    std::optional<QByteArray> bytes;
    if (opened.isOpen()) {
        struct stat st {};
        if (::fstat(opened.fd(), &st) != 0 || !isSeen(st))
            return Removal::Changed; // replaced meanwhile: looked at again
        QByteArray read(kLargestLock + 1, Qt::Uninitialized);
        const ssize_t length = ::pread(opened.fd(), read.data(), size_t(read.size()), 0);
        if (length >= 0) bytes = read.left(length);
    }
    // The process the file names holds it where it has it open, also where
    // its lock does not show here (the folder reached through FUSE, whose
    // locks are its own).
    struct statfs fs {};
    const bool local = ::fstatfs(pinned.fd(), &fs) == 0 && locktable::localFileSystem(qint64(fs.f_type));
    if (namedPid > 0 && holdsOpen(namedPid, seen, local, bytes)) return Removal::Held;
    if (opened.isOpen()) {
        if (::flock(opened.fd(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) return Removal::Held;
            // A file system without such locks, or one that keeps them
            // elsewhere (a network's): nothing says that no copy holds it.
            m_failure = QStringLiteral("its lock cannot be tried: %1").arg(qt_error_string(errno));
            return Removal::Undecided;
        }
        // A lock of another path to the file, or of another host, need not
        // show through a file system that is not known to be local.
        if (!local) {
            m_blind = locktable::Blind::SharedFileSystem;
            m_failure = QStringLiteral("its lock is free here, but the data folder is on %1, where a lock "
                                       "taken by another path to it or on another host need not show")
                            .arg(fileSystemKind(qint64(fs.f_type)));
            return Removal::Undecided;
        }
    } else {
        if (!named(kLockName)) return Removal::Changed;
        // Another user's that this one may not read, or one whose mode
        // refuses reading, may still be held: the kernel's lock table says,
        // where it can see every holder.
        if (m_unreadable.isEmpty()) m_unreadable = qt_error_string(openError);
        QString why;
        switch (heldByLockTable(pinned.fd(), seen, &why, &m_blind)) {
        case locktable::Answer::Held:
            return Removal::Held;
        case locktable::Answer::Unknown:
            m_failure = why;
            return Removal::Undecided;
        case locktable::Answer::Free:
            break;
        }
    }
    if (!remove) return Removal::Unheld;
    // Only the file looked at: another launch may have taken it over and
    // made its own since, also between a look at the name and a removal by
    // name. So the file in place is first moved aside, to a name of this
    // launch's own, and removed there only if it is the one looked at. A
    // file that has replaced it already is not moved at all: while the name
    // is free, a launch may take it.
    if (!named(kLockName)) return Removal::Changed;
    const QByteArray aside = asideName();
    if (::renameat(folder.fd(), kLockName, folder.fd(), aside.constData()) != 0) {
        if (errno == ENOENT) return Removal::Changed;
        m_failure = qt_error_string(errno);
        return Removal::Failed;
    }
    if (!named(aside.constData())) {
        putBack(folder.fd(), aside);
        return Removal::Changed;
    }
    if (::unlinkat(folder.fd(), aside.constData(), 0) == 0 || errno == ENOENT) return Removal::Removed;
    m_failure = qt_error_string(errno);
    putBack(folder.fd(), aside);
    return Removal::Failed;
}

void DataFolderClaim::putBack(int folder, const QByteArray& aside) const {
    int error = 0;
    if (::renameat2(folder, aside.constData(), folder, kLockName, RENAME_NOREPLACE) != 0) {
        error = errno;
        // A kernel or file system that cannot rename without replacing: a
        // hard link does not replace either.
        if (error == ENOSYS || error == EINVAL) {
            if (::linkat(folder, aside.constData(), folder, kLockName, 0) == 0) {
                ::unlinkat(folder, aside.constData(), 0);
                error = 0;
            } else {
                error = errno;
            }
        }
        // Nor that (another user's file, a file system without hard links):
        // the name is looked at first.
        if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS) {
            struct stat st {};
            if (::fstatat(folder, kLockName, &st, AT_SYMLINK_NOFOLLOW) == 0)
                error = EEXIST;
            else
                error = ::renameat(folder, aside.constData(), folder, kLockName) == 0 ? 0 : errno;
        }
    }
    if (!error) return;
    // A file has taken the name meanwhile, made by a launch that found it
    // free: that one is the folder's lock from then on. The one moved aside
    // is left under its name, which removeLeftovers knows once this launch
    // has ended.
    qCWarning(lcClaim).noquote() << QStringLiteral("the lock file %1 was replaced while it was taken over, "
                                                   "and the file that replaced it cannot have its name "
                                                   "back (%2); it is kept as %3")
                                        .arg(QDir::toNativeSeparators(lockFilePath()),
                                             error == EEXIST ? QStringLiteral("another file has it")
                                                             : qt_error_string(error),
                                             QFile::decodeName(aside));
}

DataFolderClaim::FolderLock DataFolderClaim::lockFolder() {
    if (m_folderLock == FolderLock::Held || m_folderLock == FolderLock::Unavailable) return m_folderLock;
    if (m_folder < 0) {
        m_folder = ::open(QFile::encodeName(m_dataHome).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A folder this user may not list: the lock file alone decides.
        if (m_folder < 0) return m_folderLock = FolderLock::Unavailable;
    }
    if (::flock(m_folder, LOCK_EX | LOCK_NB) == 0) return m_folderLock = FolderLock::Held;
    if (errno == EWOULDBLOCK) {
        // Whoever may open the folder may lock it: a lock that only processes
        // of other users hold (`flock -s` on a folder of mode 0755) keeps no
        // copy out, and the folder counts as one that cannot be locked.
        const QList<qint64> holders = folderHolders();
        if (holders.isEmpty() || !std::all_of(holders.cbegin(), holders.cend(), ofAnotherUser))
            return m_folderLock = FolderLock::Busy;
        qCWarning(lcClaim).noquote()
            << QStringLiteral("the data folder %1 is locked by process %2 (%3) of another user; that lock "
                              "is not counted, and the lock file alone keeps other copies out")
                   .arg(QDir::toNativeSeparators(m_dataHome), QString::number(holders.first()),
                        programOf(holders.first()));
    }
    // A file system without such locks, or whose locks of folders are not
    // kept (a network's refuses an exclusive lock on what is not open for
    // writing): the lock file alone decides.
    ::close(m_folder);
    m_folder = -1;
    return m_folderLock = FolderLock::Unavailable;
}

QList<qint64> DataFolderClaim::folderHolders() const {
    struct statx seen {};
    if (m_folder < 0 || ::statx(m_folder, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &seen) != 0)
        return {};
    QByteArray locks;
    QList<locktable::Device> devices;
    locktable::Sight sight;
    QString why;
    if (!readLockTable(m_folder, seen, &locks, &devices, &sight, &why)) return {};
    // Processes are numbered as this process numbers them only in a table
    // that lists this process's own lock under its number.
    if (!sight.listsOwnLock) return {};
    QList<qint64> holders;
    for (const qint64 pid : locktable::holders(locks, devices, seen.stx_ino))
        if (pid > 0 && pid != ::getpid() && !holders.contains(pid)) holders.append(pid);
    return holders;
}

bool DataFolderClaim::holdsThisFolder(qint64 pid) const {
    struct stat folder {};
    if (::stat(QFile::encodeName(m_dataHome).constData(), &folder) != 0) return true;
    struct stat lock {};
    const bool locked = ::lstat(QFile::encodeName(lockFilePath()).constData(), &lock) == 0;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const QStringList open = QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // Files it has open that cannot be looked at: it is not said to hold
    // another folder.
    if (open.isEmpty()) return true;
    for (const QString& fd : open) {
        struct stat held {};
        if (::stat(QFile::encodeName(fds + u'/' + fd).constData(), &held) != 0) continue;
        if (held.st_dev == folder.st_dev && held.st_ino == folder.st_ino) return true;
        if (locked && held.st_dev == lock.st_dev && held.st_ino == lock.st_ino) return true;
    }
    return false;
}

void DataFolderClaim::holdFolder() const {
    struct stat st {};
    if ((m_folder >= 0 && ::fstat(m_folder, &st) == 0) ||
        ::stat(QFile::encodeName(m_dataHome).constData(), &st) == 0)
        platform::DataFolder::holdFolder(quint64(st.st_dev), quint64(st.st_ino));
}

// What a claim carries from one look at the lock to the next.
struct DataFolderClaim::Attempt {
    // Since the claim began.
    QElapsedTimer waited;
    // The running process that the lock names and that does not answer, and
    // since when.
    qint64 silentPid = 0;
    QElapsedTimer silent;
    // This look: whether the launch may make, move and remove in the folder
    // (nobody else holds the folder's lock); whether the lock changed
    // meanwhile and is looked at again at once; whether a process holds the
    // lock file, which does not name it.
    bool mayWrite = false;
    bool again = false;
    bool heldUnnamed = false;
};

DataFolderClaim::Result DataFolderClaim::claim() {
    if (!makeDataFolder(m_dataHome)) {
        qCWarning(lcClaim).noquote() << "cannot make the data folder" << m_dataHome
                                     << "; another copy on it would not be kept out";
        return Result::Unlocked;
    }
    m_serverName = serverNameFor(QFileInfo(m_dataHome).canonicalFilePath());
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // A copy holds its lock for as long as it runs: only a lock whose process
    // has gone is stale, never one that is merely old.
    m_lock->setStaleLockTime(0);
    Attempt attempt;
    attempt.waited.start();
    for (;;) {
        if (const std::optional<Result> result = look(attempt)) return *result;
        if (attempt.again) continue;
        if (attempt.waited.elapsed() >= kClaimMs) return giveUp(attempt);
        QThread::msleep(kRetryMs);
    }
}

std::optional<DataFolderClaim::Result> DataFolderClaim::look(Attempt& attempt) {
    // While another process holds the folder, nothing in it is made, moved
    // or removed: that process is a copy that runs, or a launch that claims
    // the folder.
    attempt.mayWrite = lockFolder() != FolderLock::Busy;
    attempt.again = false;
    attempt.heldUnnamed = false;
    if (attempt.mayWrite && !clearLockPath()) return runUnlocked();
    m_unreadable.clear();
    m_blind = locktable::Blind::None;
    struct stat st {};
    const QByteArray name = QFile::encodeName(lockFilePath());
    const bool present = ::lstat(name.constData(), &st) == 0;
    const qint64 size = present && S_ISREG(st.st_mode) ? st.st_size : 0;
    const bool oversized = size > kLargestLock;
    if (!oversized && attempt.mayWrite)
        if (const std::optional<Result> result = takeLock()) return result;
    if (!present && !attempt.mayWrite) {
        // A copy that holds the folder without a lock file: one that could
        // not make it (a full disk).
        m_holderPid = 0;
        if (askHolderToShow()) return Result::AskedHolder;
        return std::nullopt;
    }
    qint64 pid = 0;
    QString host, app;
    if (!oversized && m_lock->getLockInfo(&pid, &host, &app)) return judgeNamedLock(attempt, pid, host);
    return judgeUnnamedLock(attempt, size);
}

std::optional<DataFolderClaim::Result> DataFolderClaim::takeLock() {
    // Before the folder is claimed: a copy that answers on its name holds
    // it. So does one that holds the folder this path named when it started
    // (moved away since, another made in its place, or mounted over), whose
    // locks are on that folder and which would go on writing by this path:
    // asked to show, it is the one copy.
    m_holderPid = 0;
    if (askHolderToShow()) {
        m_anotherFolder = m_holderPid > 0 && !holdsThisFolder(m_holderPid);
        return Result::AskedHolder;
    }
    if (m_lock->tryLock(0)) {
        holdFolder();
        listen();
        return Result::Claimed;
    }
    if (m_lock->error() != QLockFile::LockFailedError) return runUnlocked();
    return std::nullopt;
}

std::optional<DataFolderClaim::Result> DataFolderClaim::judgeNamedLock(Attempt& attempt, qint64 pid,
                                                                       const QString& host) {
    m_holderPid = pid;
    m_holderHost = host == QSysInfo::machineHostName() ? QString() : host;
    // A copy on another machine cannot be reached from here.
    if (!m_holderHost.isEmpty()) return Result::HeldElsewhere;
    if (askHolderToShow()) return Result::AskedHolder;
    // A lock whose process has ended that tryLock could not remove: made by
    // another user (a launch under another account), or with a mode that
    // refuses writing.
    if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
        m_holderPid = 0; // never named: it does not run
        return afterTakeOver(
            attempt, takeOver(attempt, 0, QStringLiteral("names process %1, which has ended").arg(pid)));
    }
    // Nobody answers for this folder, and the process named runs, but it may
    // be a copy on the folder this one was copied from. A copy that holds the
    // lock holds the file open and locked, which the removal respects: such
    // a copy, not answering, is named. One that is starting is given time to
    // listen.
    if (pid != attempt.silentPid) {
        attempt.silentPid = pid;
        attempt.silent.start();
        return std::nullopt;
    }
    if (attempt.silent.elapsed() < kListenGraceMs) return std::nullopt;
    const Removal removal = takeOver(attempt, pid,
                                     QStringLiteral("names process %1, which does not answer "
                                                    "for this data folder nor holds the file")
                                         .arg(pid));
    if (lookAgain(removal)) {
        attempt.again = true;
        return std::nullopt;
    }
    if (removal == Removal::Held) return heldElsewhere();
    // It holds neither the file nor the folder, which another process holds:
    // that one is named.
    m_holderPid = 0;
    if (removal != Removal::Unheld) return endOf(removal);
    return std::nullopt;
}

std::optional<DataFolderClaim::Result> DataFolderClaim::judgeUnnamedLock(Attempt& attempt, qint64 size) {
    m_holderPid = 0;
    const bool oversized = size > kLargestLock;
    if (oversized) m_unreadable = QStringLiteral("it is %1 bytes, more than a lock file holds").arg(size);
    // Damaged, unreadable, or not written by this application: once it has
    // been there a while, and unless a process holds it, no copy does. One
    // too large to be a lock is no lock being written.
    const QDateTime modified = QFileInfo(lockFilePath()).lastModified();
    if (!oversized && qAbs(modified.msecsTo(QDateTime::currentDateTime())) <= kUnreadableLockMs)
        return std::nullopt;
    return afterTakeOver(
        attempt, takeOver(attempt, 0,
                          oversized ? QStringLiteral("is %1 bytes, more than a lock file holds").arg(size)
                                    : QStringLiteral("names no running copy")));
}

DataFolderClaim::Removal DataFolderClaim::takeOver(const Attempt& attempt, qint64 named, const QString& why) {
    const Removal removal = removeLock(named, attempt.mayWrite);
    if (removal == Removal::Removed)
        qCWarning(lcClaim).noquote() << QStringLiteral("the lock file %1 %2; taking it over")
                                            .arg(QDir::toNativeSeparators(lockFilePath()), why);
    return removal;
}

std::optional<DataFolderClaim::Result> DataFolderClaim::afterTakeOver(Attempt& attempt, Removal removal) {
    if (lookAgain(removal))
        attempt.again = true;
    else if (removal == Removal::Held)
        attempt.heldUnnamed = true;
    else if (removal != Removal::Unheld)
        return endOf(removal);
    return std::nullopt;
}

DataFolderClaim::Result DataFolderClaim::giveUp(const Attempt& attempt) {
    if (attempt.heldUnnamed) return Result::HeldUnnamed;
    // Only a process that runs is ever named.
    if (m_holderPid > 0 && ::kill(pid_t(m_holderPid), 0) != 0 && errno == ESRCH) m_holderPid = 0;
    // The folder is held by a process that the lock file does not name: that
    // one is, and what it is where it is no copy.
    if (!attempt.mayWrite && m_holderPid == 0) {
        const QList<qint64> holders = folderHolders();
        m_holderPid = holders.isEmpty() ? 0 : holders.first();
        if (m_holderPid > 0 && !copyOfThisApp(m_holderPid)) {
            m_holderProgram = programOf(m_holderPid);
            return Result::HeldElsewhere;
        }
    }
    return heldElsewhere();
}

DataFolderClaim::Result DataFolderClaim::heldElsewhere() {
    // A copy of this host that holds the folder and does not answer for it
    // here may do so by another path.
    if (m_holderPid > 0) m_holderFolder = reachedBy(m_holderPid);
    return Result::HeldElsewhere;
}

DataFolderClaim::Result DataFolderClaim::runUnlocked() {
    m_lock.reset();
    holdFolder();
    if (m_folderLock != FolderLock::Held) {
        qCWarning(lcClaim).noquote() << "cannot make the lock file" << lockFilePath()
                                     << "; another copy on this data folder would not be kept out";
        return Result::Unlocked;
    }
    listen();
    qCWarning(lcClaim).noquote() << "cannot make the lock file" << lockFilePath()
                                 << "; this copy holds the data folder by a lock on the folder itself, "
                                    "which keeps other copies out";
    return Result::Unlocked;
}

bool DataFolderClaim::lookAgain(Removal removal) {
    return removal == Removal::Removed || removal == Removal::Changed;
}

DataFolderClaim::Result DataFolderClaim::endOf(Removal removal) {
    return removal == Removal::Undecided ? Result::Undecided : Result::CannotTakeOver;
}

QString DataFolderClaim::reachedBy(qint64 pid) const {
    // The lock file in place, as this launch reads it: the holder's, by
    // whatever path, has the same bytes, which name the holder.
    QFile lock(lockFilePath());
    if (!lock.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = lock.read(kLargestLock + 1);
    if (bytes.isEmpty()) return {};
    const QString here = QFileInfo(m_dataHome).canonicalFilePath();
    const QString suffix = u'/' + QLatin1String(kLockName);
    // The files it holds open, by the paths it opened them by.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(fds + u'/' + fd);
        char target[PATH_MAX];
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length <= 0 || size_t(length) >= sizeof target) continue;
        const QString path = QFile::decodeName(QByteArray(target, length));
        if (!path.startsWith(u'/') || !path.endsWith(suffix)) continue;
        const QString folder = path.chopped(suffix.size());
        if (folder.isEmpty() || folder == here) continue;
        QFile held(QFile::decodeName(link));
        if (!held.open(QIODevice::ReadOnly) || held.read(kLargestLock + 1) != bytes) continue;
        if (listening(serverNameFor(folder))) return folder;
    }
    return {};
}

bool DataFolderClaim::listen() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the holder of the lock listens: a socket still there was left by a
    // copy that died, unless a copy answers on it (one that holds the folder
    // this path named before, which the claim asked first, or one started
    // meanwhile): that one is left to answer.
    if (listening(m_serverName)) {
        qCWarning(lcClaim).noquote() << "a later launch on this data folder cannot reach this copy: another "
                                        "copy answers for the folder's path";
        m_server.reset();
        return false;
    }
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        qCWarning(lcClaim).noquote() << "a later launch on this data folder cannot reach this copy:"
                                     << m_server->errorString();
        m_server.reset();
        return false;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const auto serve = [this, socket] {
                if (!socket->canReadLine() && socket->bytesAvailable() < kLongestRequest) return;
                const QByteArray request = socket->readLine(kLongestRequest);
                socket->disconnectFromServer();
                if (request != kShowRequest) return;
                qCInfo(lcClaim) << "another launch on this data folder: showing the window";
                if (!platform::DataFolder::namesHeldFolder())
                    qCWarning(lcClaim).noquote()
                        << QStringLiteral(
                               "the data folder %1 is no longer the folder this copy holds (it was "
                               "moved away or replaced, or a file system was mounted over it): "
                               "this copy writes nothing more to it; close it and launch again "
                               "to use %1")
                               .arg(QDir::toNativeSeparators(m_dataHome));
                if (m_show) m_show();
            };
            QObject::connect(socket, &QLocalSocket::readyRead, socket, serve);
            serve();
        }
    });
    return true;
}

bool DataFolderClaim::askHolderToShow() {
    if (m_serverName.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kConnectMs)) return false;
    if (socket.write(kShowRequest) != qint64(sizeof kShowRequest - 1)) return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kConnectMs)) return false;
    // The process that answers, as the system tells it (0 where it runs in
    // another pid namespace).
    struct ucred peer {};
    socklen_t length = sizeof peer;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
        peer.pid > 0)
        m_holderPid = peer.pid;
    socket.disconnectFromServer();
    return true;
}

QString DataFolderClaim::lockOwnerName() const {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid_t(m_lockOwner), &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return {};
}

QString DataFolderClaim::lockOwner() const {
    const QString name = lockOwnerName();
    return name.isEmpty() ? QStringLiteral("user with uid %1").arg(m_lockOwner)
                          : QStringLiteral("user \"%1\"").arg(name);
}

void DataFolderClaim::onShowRequest(std::function<void()> show) {
    m_show = std::move(show);
}
