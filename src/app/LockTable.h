#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// The kernel's table of the file locks that processes hold (/proc/locks), read
// where the lock file cannot be opened to try its lock: it lists every lock,
// whoever holds it, by file system and inode. A line reads
//   `1: FLOCK  ADVISORY  WRITE 4242 fe:00:10952754 0 EOF`
// (the file system's major and minor numbers in hex, the inode in decimal);
// a process waiting for a lock has a line of its own, `1: -> FLOCK ...`, and a
// lock without a file reads `<none>:0` in place of the file.
namespace locktable {

// A file system as the table names it.
struct Device {
    quint32 major = 0;
    quint32 minor = 0;
    friend bool operator==(const Device&, const Device&) = default;
};

enum class Answer {
    // A process holds a lock on the file.
    Held,
    // No process does.
    Free,
    // None that the table says, but one of its lines could not be read: it
    // may have been the file's.
    Unknown,
};

namespace detail {

inline bool hexNumber(const QByteArray& text, quint32* value) {
    bool ok = false;
    *value = text.toUInt(&ok, 16);
    return ok && !text.isEmpty();
}

} // namespace detail

// One lock of the table: the process that holds it (as the table's pid
// namespace numbers it) and its file.
struct Lock {
    qint64 pid = 0;
    Device device;
    quint64 inode = 0;
};

// The locks that `table` lists as held (not those waited for); `unknown` is
// set where one of its lines could not be read.
inline QList<Lock> locks(const QByteArray& table, bool* unknown) {
    QList<Lock> held;
    *unknown = false;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 1 && fields.first().isEmpty()) continue;
        if (fields.size() < 3 || !fields.first().endsWith(':')) {
            *unknown = true;
            continue;
        }
        if (fields.at(1).startsWith("->")) continue; // waits for a lock, holds none
        // The file: the one field of three numbers joined by colons, after
        // the process.
        bool read = false;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QList<QByteArray> parts = fields.at(i).split(':');
            if (parts.size() != 3) continue;
            Lock lock;
            bool ok = false;
            lock.inode = parts.at(2).toULongLong(&ok, 10);
            if (!ok || !detail::hexNumber(parts.at(0), &lock.device.major) ||
                !detail::hexNumber(parts.at(1), &lock.device.minor))
                continue;
            lock.pid = fields.at(i - 1).toLongLong();
            held.append(lock);
            read = true;
            break;
        }
        if (!read && !fields.contains("<none>:0")) *unknown = true;
    }
    return held;
}

// The processes that `table` says hold a lock on the file `inode` of a file
// system named as one of `devices` (a file system may be named otherwise
// than stat() names it: see DataFolderClaim).
inline QList<qint64> holders(const QByteArray& table, const QList<Device>& devices, quint64 inode) {
    bool unknown = false;
    QList<qint64> pids;
    for (const Lock& lock : locks(table, &unknown))
        if (lock.inode == inode && devices.contains(lock.device)) pids.append(lock.pid);
    return pids;
}

// Whether `table` lists a lock on the file `inode` of a file system named as
// one of `devices`. Any lock counts, of whatever kind: an application holds
// a whole-file lock of both kinds on its lock file.
inline Answer find(const QByteArray& table, const QList<Device>& devices, quint64 inode) {
    bool unknown = false;
    for (const Lock& lock : locks(table, &unknown))
        if (lock.inode == inode && devices.contains(lock.device)) return Answer::Held;
    return unknown ? Answer::Unknown : Answer::Free;
}

// Where the table was read, which decides whether it can list every holder of
// the lock file.
struct Sight {
    // The link /proc/self/ns/pid of the /proc the table was read from; empty
    // where it could not be read (a /proc of a namespace this process is not
    // in).
    QByteArray pidNamespace;
    // The file system types (statfs) of the table read and of the lock file.
    qint64 tableFileSystem = 0;
    qint64 lockFileSystem = 0;
    // The file system instances (st_dev) of the /proc folder the table was
    // opened through and of the table read: each proc mount is one of its
    // own, with the table of its own pid namespace.
    quint64 procDevice = 0;
    quint64 tableDevice = 0;
    // Whether the table lists a lock that this process holds, under its own
    // number: the table of another proc mount than /proc then is one of this
    // process's pid namespace, which the table of another namespace is not
    // (it lists no lock of a process outside that namespace, and numbers
    // those of a namespace above it otherwise).
    bool listsOwnLock = false;
};

// What keeps the table from listing every holder.
enum class Blind {
    // Nothing: it lists them all.
    None,
    // What was read is not the kernel's table (a file bound over /proc/locks).
    NotTheTable,
    // What was read is the table of another proc mount than the /proc it was
    // opened through, bound over /proc/locks, and not one of this process's
    // pid namespace: that of another pid namespace lists only the locks of
    // that namespace's processes.
    AnotherProc,
    // The table lists only the locks of processes in the pid namespace of its
    // /proc, and only the initial one holds every process. A process sees
    // itself in /proc only where it is of the namespace of that /proc.
    PidNamespace,
    // The lock file is on a file system that other hosts may share, or one not
    // known to be local: a holder on another host is in no table of this one.
    SharedFileSystem,
};

// The file system types of statfs(2) (linux/magic.h).
namespace fstype {
inline constexpr qint64 kProc = 0x9fa0;
inline constexpr qint64 kNfs = 0x6969;
inline constexpr qint64 kSmb = 0x517b;
inline constexpr qint64 kCifs = 0xff534d42;
inline constexpr qint64 kSmb2 = 0xfe534d42;
inline constexpr qint64 kFuse = 0x65735546;
inline constexpr qint64 k9p = 0x01021997;
inline constexpr qint64 kCeph = 0x00c36400;
} // namespace fstype

// Whether a lock file on a file system of this type is locked on this host
// only: file systems of disks, memory and overlays of those. Every other is
// taken for shared, those of networks and clusters and user-space ones alike.
inline bool localFileSystem(qint64 type) {
    static constexpr qint64 kLocal[] = {
        0xef53,     // ext2, ext3, ext4
        0x58465342, // xfs
        0x9123683e, // btrfs
        0x01021994, // tmpfs
        0x858458f6, // ramfs
        0x794c7630, // overlay
        0xf2f52010, // f2fs
        0xca451a4e, // bcachefs
        0x2fc12fc1, // zfs
        0x3153464a, // jfs
        0x52654973, // reiserfs
        0x4d44,     // fat
        0x2011bab0, // exfat
        0x5346544e, // ntfs
        0x7366746e, // ntfs3
        0x482b,     // hfsplus
        0x3434,     // nilfs2
        0x15013346, // udf
        0xf15f,     // ecryptfs
    };
    for (const qint64 local : kLocal)
        if ((type & 0xffffffff) == local) return true;
    return false;
}

// The name of a shared file system's type, for a message; empty where it has
// none here.
inline QByteArray sharedFileSystemName(qint64 type) {
    switch (type & 0xffffffff) {
    case fstype::kNfs:
        return "NFS";
    case fstype::kSmb:
    case fstype::kCifs:
    case fstype::kSmb2:
        return "SMB";
    case fstype::kFuse:
        return "FUSE";
    case fstype::k9p:
        return "9P";
    case fstype::kCeph:
        return "Ceph";
    default:
        return {};
    }
}

// The kernel gives the initial pid namespace a fixed inode.
inline constexpr char kInitialPidNamespace[] = "pid:[4026531836]";

inline Blind blindSpot(const Sight& sight) {
    if ((sight.tableFileSystem & 0xffffffff) != fstype::kProc) return Blind::NotTheTable;
    if (sight.tableDevice != sight.procDevice && !sight.listsOwnLock) return Blind::AnotherProc;
    if (sight.pidNamespace != kInitialPidNamespace) return Blind::PidNamespace;
    if (!localFileSystem(sight.lockFileSystem)) return Blind::SharedFileSystem;
    return Blind::None;
}

// What the table's answer counts for where it was read: a lock it lists is
// held, wherever it was read, but "nobody holds it" counts only where the
// table lists every holder. Elsewhere it cannot be told.
inline Answer counted(Answer answer, Blind blind) {
    return answer == Answer::Free && blind != Blind::None ? Answer::Unknown : answer;
}

} // namespace locktable
