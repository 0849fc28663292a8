#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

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
    // rename). A file replaced keeps its permissions unless others are given.
    static bool writeFile(const QString& path, const QByteArray& bytes,
                          QFileDevice::Permissions permissions = {}, Sync sync = Sync::ToDisk);
    // Removes the file, link or folder tree at `path`, never descending
    // through a link. True when nothing is left there, also when nothing was;
    // a link on the way means nothing of ours is there, and it is left alone.
    static bool remove(const QString& path);
};

} // namespace platform
