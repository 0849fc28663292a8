#pragma once

#include "LMRDownloadListModel.h"

#include <QList>
#include <QString>
#include <functional>

// Class operations over the download list (pictures::DownloadStore). Main
// thread only.
class LMRDownloadManager {
public:
    LMRDownloadManager() = delete;

    // Every running download becomes interrupted and the list is saved under
    // KeyDownloadList (when one was running: the list is saved at every other change). For the background and
    // crash hooks: the fetch under way finishes, and the chain stops before the next page.
    static void handleDownloadList();
    // Stops the record's chain and removes its album folder; on success the
    // record leaves the list, the list is saved and `success` runs, otherwise
    // `error` runs and the list stays as it was. Either may be empty.
    static void deletePhotoCollection(const LMRDownloadListModelPtr& record,
                                      std::function<void()> success = {}, std::function<void()> error = {});

    // Starts the download of an album: the list's record of the same album
    // when there is one (resumed unless it is done; a chain still running is
    // kept, not doubled), otherwise `record`, put at the front of the list,
    // saved and started at once. Returns the record that now stands for the
    // album.
    static LMRDownloadListModelPtr startDownload(const LMRDownloadListModelPtr& record);

    // Brings back albums whose folders are on disk but named by no record of
    // the list (a record lost with a refused list, or never saved, or an
    // album an older version kept in Caches/LMRDownload, whose folder is
    // moved into the download folder first): from the records still readable
    // in the refused lists kept aside by the store, in the cache files set
    // aside whole (cut short, stray bytes, over the size limit) or in an older
    // version's cache file still in Caches, else from the album's details, asked of
    // the server by the id the folder's name holds; where the server cannot
    // tell (offline, an album it no longer knows) or the name holds no id, as
    // the disk holds it (its pictures by their file names, titled by its id).
    // Each comes back at the end of the list, done when all its files are
    // there and interrupted otherwise, and the list is saved; `changed` runs
    // after each (never once `context` is gone). Records listed from the disk
    // before get the album's details when the server gives them
    // (completeDiskOnlyRecords).
    static void restoreLostDownloads(QObject* context, std::function<void()> changed);
    // Asks the server for the details of every record listed from the disk
    // alone, and completes those it answers (title, cover and picture
    // addresses; the files on disk are kept and counted again).
    static void completeDiskOnlyRecords(QObject* context, std::function<void()> changed);
    // A record made from the disk alone: its cover is a file name, no address.
    static bool isListedFromDiskOnly(const LMRDownloadListModel& record);
    // The album id a download folder's name holds ("album_12", "album-12",
    // "12"); empty when it holds none.
    static QString albumIdOfFolder(const QString& folder);

    // The download records of the list, in order.
    static QList<LMRDownloadListModelPtr> records();
    // The first record whose album id has the same integer value.
    static LMRDownloadListModelPtr recordForDataID(const core::AlbumId& dataID);
    static bool saveDownloadList();
    static bool isSameAlbum(const core::AlbumId& a, const core::AlbumId& b);
};
