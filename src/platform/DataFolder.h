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
    // prepareFile, then the bytes written atomically (temporary file, then rename).
    static bool writeFile(const QString& path, const QByteArray& bytes,
                          QFileDevice::Permissions permissions = {});
    // Removes the file, link or folder tree at `path`, never descending
    // through a link. True when nothing is left there, also when nothing was;
    // a link on the way means nothing of ours is there, and it is left alone.
    static bool remove(const QString& path);
};

} // namespace platform
