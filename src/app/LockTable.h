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

// Whether `table` lists a lock on the file `inode` of a file system named as
// one of `devices` (a file system may be named otherwise than stat() names
// it: see DataFolderClaim). Any lock counts, of whatever kind: an application
// holds a whole-file lock of both kinds on its lock file.
inline Answer find(const QByteArray& table, const QList<Device>& devices, quint64 inode) {
    bool unknown = false;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 1 && fields.first().isEmpty()) continue;
        if (fields.size() < 3 || !fields.first().endsWith(':')) {
            unknown = true;
            continue;
        }
        if (fields.at(1).startsWith("->")) continue; // waits for a lock, holds none
        // The file: the one field of three numbers joined by colons.
        bool read = false;
        for (const QByteArray& field : fields) {
            const QList<QByteArray> parts = field.split(':');
            if (parts.size() != 3) continue;
            Device device;
            bool ok = false;
            const quint64 number = parts.at(2).toULongLong(&ok, 10);
            if (!ok || !detail::hexNumber(parts.at(0), &device.major) ||
                !detail::hexNumber(parts.at(1), &device.minor))
                continue;
            if (number == inode && devices.contains(device)) return Answer::Held;
            read = true;
            break;
        }
        if (!read && !fields.contains("<none>:0")) unknown = true;
    }
    return unknown ? Answer::Unknown : Answer::Free;
}

} // namespace locktable
