#pragma once

#include "platform/base/DataFolder.h"

#include <QString>
#include <QStringList>

// The private data folder Library/Info and its sub-folders. Every name
// argument is relative to Library/Info. Names that come from outside (album
// folder names, picture file names) must be one plain path component; a name
// that is not is refused (empty path, NO), so nothing is ever written or
// removed outside the folder it was meant for.
class FileManager {
public:
    static QString infoPath(); // Library/Info, absolute
    static bool isPlainComponent(const QString& name);

    static bool hasFolder(const QString& path);
    static bool hasFile(const QString& path);
    // Library/Info/{name}, created with its parents; empty when `name` is not
    // a relative path of plain components.
    static QString folderPath(const QString& name);
    static bool removeFolder(const QString& name);
    // `path` is a full path; only files inside the data home are removed.
    static bool removeFile(const QString& path);
    static QString plistPath(const QString& name);
    // A fresh property-list file {name}, and what became of its write.
    static platform::DataFolder::WriteResult createPlist(const QString& name);
    static QString folderPathInLMRDownload(const QString& fileName);
    static QString folderPathInLMRDownloadThumb(const QString& fileName);
    static QString folderPathInLMRDownloadCover(const QString& fileName);
    static void createInfoFolder();

    // A relative path below Library/Info made of plain components, or empty.
    static QString resolve(const QString& relative);
};
