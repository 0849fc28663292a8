#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <limits>
#include <optional>

class QFile;

namespace platform {

// Everything the application writes, creates or removes lies in its data
// folder (Configuration::dataHome), and nothing planted inside that folder can
// send a write or a removal elsewhere: every path is checked to lie under the
// data folder's canonical path with no link below it. A link where a folder
// or file is to be made is removed and a real one made; a removal takes away
// a link, never what it points at. Paths outside the data folder are refused.
// Safe on any thread.
class DataFolder {
public:
    // The folder at `path` with any missing parents. `permissions`, when
    // given, are applied to the folder itself.
    static bool makeFolder(const QString& path, QFileDevice::Permissions permissions = {});
    // `path` made ready for a regular file: parent folders made, a link in
    // its place removed. False when a folder stands there.
    static bool prepareFile(const QString& path);
    // How a written file reaches the disk. ToDisk waits until the bytes are
    // on it before the file takes its name; NoWait leaves that to the system:
    // the file is still replaced whole (a reader, or a process started after
    // a crash, sees the old bytes or the new ones), but a power cut soon after
    // may leave it empty. NoWait is for what can be fetched again (pictures).
    enum class Sync { ToDisk, NoWait };
    // prepareFile, then the bytes written atomically (temporary file, then
    // rename). The file is replaced only once every byte was written: a write
    // that fails (a full disk) leaves the old file whole, is logged, and
    // gives false. A file replaced keeps its permissions unless others are
    // given. A failure is logged once for the same bytes: a write tried again
    // with them, failing again, says nothing more.
    static bool writeFile(const QString& path, const QByteArray& bytes,
                          QFileDevice::Permissions permissions = {}, Sync sync = Sync::ToDisk);
    // What became of a write. NoRoom: the disk refused it for want of room
    // (full, a file-size limit, a quota), which more room cures, so the same
    // bytes may land later. Refused: refused for what it is (a name that
    // cannot be made, no permission, over a limit of ours): the same bytes
    // would be refused again.
    enum class WriteResult { Written, NoRoom, Refused };
    static WriteResult resultOf(int error);
    // writeFile, telling what became of the write, and in `error`, where
    // given, the system's error number (0 when written).
    static WriteResult write(const QString& path, const QByteArray& bytes,
                             QFileDevice::Permissions permissions = {}, Sync sync = Sync::ToDisk,
                             int* error = nullptr);
    // Tests: a write at a path for which `refuse` gives an error number fails
    // with it once its file is opened, as the system's would (EDQUOT, which no
    // test can make the system give), until an empty one puts the system back.
    // Any thread.
    static void setWriteErrorForTests(std::function<int(const QString& path)> refuse);
    // The room a write at `path` finds, as the system tells it without
    // writing: the free space of the file system holding its folder (the new
    // file is written beside the old one; the blocks kept for the system are
    // the superuser's alone) and the process's file-size limit. It says
    // nothing of whether a write fits: a file system that compresses may
    // take a file larger than its free space. What it tells is whether the
    // room has grown since a write was refused for a full disk (ENOSPC) or
    // the file-size limit (EFBIG). A quota (EDQUOT) is not seen: it is raised
    // with the free space and the limit unchanged, so a quota's refusal
    // leaves the room unknown (a Room as made, free -1), and only another
    // write tells whether it still refuses.
    struct Room {
        qint64 free = -1;                                          // bytes; -1 where it cannot be told
        qint64 fileSizeLimit = std::numeric_limits<qint64>::max(); // bytes; the largest value for none
        // Either has grown since `then`; true where the free space cannot be
        // told, now or then.
        bool grownSince(const Room& then) const {
            return free < 0 || then.free < 0 || free > then.free || fileSizeLimit > then.fileSizeLimit;
        }
    };
    static Room roomFor(const QString& path);
    // Tests: `room` tells roomFor in the system's place until an empty one
    // puts the system back. Any thread.
    static void setRoomForTests(std::function<Room(const QString& path)> room);
    // The same write for a file that must not replace another, at any path
    // (the user's pictures lie outside the data folder): the file is given
    // its name only once every byte was written, and never over a file of
    // that name. The error number (EEXIST when the name is taken), 0 when
    // written; a failed write leaves nothing behind. Not logged.
    static int writeNewFile(const QString& path, const QByteArray& bytes, Sync sync = Sync::ToDisk);
    // Removes, anywhere below `folder` (no link followed), the temporaries
    // that writes of processes that have ended left behind when they were
    // killed mid-way; those of this process and of processes that run stay.
    // For the holder of the data folder's lock only. The number removed.
    static int removeLeftovers(const QString& folder);
    // Moves whatever stands at `path` (a damaged file, a pipe, a link, a
    // folder), never opened nor followed, to `path.damaged-<ms>` beside it,
    // where it is kept for inspection; a name already taken gets `-<n>`
    // after the time. The new path, empty when nothing was moved.
    static QString setAside(const QString& path);
    // Removes the file, link or folder tree at `path`, never descending
    // through a link. True when nothing is left there, also when nothing was;
    // a link on the way means nothing of ours is there, and it is left alone.
    static bool remove(const QString& path);

    // Reading. Only a regular file is read, a link to one included: a pipe,
    // device, socket or folder planted in its place reads as missing at once,
    // never waited on, and so does a file larger than `maxBytes`. Any path,
    // inside the data folder or not; safe on any thread.
    static std::optional<QByteArray> readFile(const QString& path, qint64 maxBytes);
    // The same file opened in `file` for a reader that streams it (a picture
    // decoder); false, with `file` left closed, where readFile gives nothing.
    static bool openFile(QFile& file, const QString& path, qint64 maxBytes);
    // The data folder as the process holds it from its launch on, by device
    // and inode. From then on nothing is written, made or removed through a
    // path that no longer names that folder (moved away and another made in
    // its place, as a restore from a backup does, or a file system mounted
    // over it): such a write fails with ESTALE, and the first after the
    // folder is no longer named says so on the standard error.
    static void holdFolder(quint64 device, quint64 inode);
    // Tests: no folder is held any more.
    static void releaseFolderForTests();
    // Whether the data folder's path still names the folder held (true where
    // none is held). Says nothing.
    static bool namesHeldFolder();

    // The cap of the picture files the application keeps (downloaded albums,
    // the picture cache, the start picture).
    static constexpr qint64 kMaxPictureBytes = 64 << 20;
};

} // namespace platform
