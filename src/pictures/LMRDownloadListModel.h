#pragma once

#include "core/RecordFields.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/Scheduler.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class LMRPhotoDetailModel;

enum LMRDownloadStatus {
    LMRDownloadStatusDownloading = 0,
    LMRDownloadStatusDone = 1,
    LMRDownloadStatusInterrupted = 2,
};

// One downloaded (or downloading) album, kept in pictures::DownloadStore and
// cached under KeyDownloadList, and the chain that fetches its files: the
// cover, then for every page a thumbnail and a large picture, one file at a
// time, into Library/Info/LMRDownload/{fileName}. Page 0 is the cover, page k
// is imageURLs[k - 1].
//
// Progress is announced with NotificationNameDownloading (object: this record;
// userInfo progress, dataID) after every thumbnail and large picture, and when
// the chain stops short of the end (the record's status is then interrupted);
// completion with NotificationNameDownloadDone. What is stored of a record
// changing on its own (a stop, the end) is told to whoever holds the list it
// is in (setStoredChanged). Records are always held by std::shared_ptr; the
// chain stops when the record is destroyed.
class LMRDownloadListModel : public records::Record<LMRDownloadListModel>,
                             public std::enable_shared_from_this<LMRDownloadListModel> {
public:
    static constexpr const char* ClassName = "LMRDownloadListModel";
    static const records::Fields<LMRDownloadListModel>& fields();
    // A failed file is tried this many times in all, waiting RetryDelayMs, then
    // twice that, between tries; an answer that will not change (a 4xx such as
    // 404, a URL that cannot be fetched) is not tried again.
    static constexpr int MaxAttempts = 3;
    static constexpr qint64 RetryDelayMs = 1000;
    static constexpr int FetchTimeoutMs = 8000;
    // A stored record of more pages than this is read with its first pages only.
    static constexpr int MaxStoredPages = 5000;

    LMRDownloadListModel();
    explicit LMRDownloadListModel(const QVariantMap& json);
    // A new download of the album the details describe (its title, cover,
    // pages and folder), under the album id `id`.
    static std::shared_ptr<LMRDownloadListModel>
    fromAlbum(const core::AlbumId& id, const LMRPhotoDetailModel& album, bool guessCollection);
    ~LMRDownloadListModel() override;
    LMRDownloadListModel(const LMRDownloadListModel&) = delete;
    LMRDownloadListModel& operator=(const LMRDownloadListModel&) = delete;

    // Starts the chain from the cover.
    void downloadImages();
    // Resumes: from the first page with a file missing (from the cover when the
    // cover file is missing). A chain that is still running is taken over, not
    // doubled.
    void continueDownloadImages();
    // Stops the chain at once: the fetch under way is dropped and nothing more
    // is written. Used before the album's folder is removed.
    void cancelDownload();
    bool isRunning() const { return m_running; }
    // For a record made again for an album folder that no record named: its
    // state taken from the files in the folder (done when every page is
    // there, otherwise interrupted, with the progress of the pages there).
    void takeStateFromFiles();
    // A done record whose files are not all on disk any more becomes
    // interrupted (with the progress of the pages still there and a reason),
    // so it can be resumed or deleted: the list is saved and the progress
    // notification tells who shows it; true when it changed. Looked at once
    // per run unless `again` (every page's files are looked at).
    bool checkFilesOfDone(bool again = false);
    // A copy of what is archived of this record, with no chain: the list is
    // archived from such copies off the main thread.
    std::shared_ptr<LMRDownloadListModel> storedCopy() const;
    // Called whenever what is stored of the record changes without a caller
    // asking for it: the chain stopped short or ended, its files were found
    // gone, a resume dropped the reason it had stopped. The download list
    // sets it on the records it holds, to save itself.
    void setStoredChanged(std::function<void()> changed) { m_storedChanged = std::move(changed); }

    // Why the chain last stopped short of the end on its own (a picture that
    // could not be fetched or written, files gone from the disk), for the
    // user; kept with the record until it is resumed, empty after a pause or
    // a new start.
    QString stopReason() const { return m_stopReason; }

    float downloadProgress() const { return m_downloadProgress; }
    int status() const { return m_status; }
    void setStatus(int status) { m_status = status; }

    // The file names and paths the chain writes and the offline viewer reads.
    // A name is the text after the last "/" of the URL (a trailing "/" does not
    // count); when that is not one plain path component, the page index.
    static QString lastPathComponent(const QString& url);
    QString pageFileName(int page) const;
    QString coverFilePath() const;
    QString thumbFilePath(int page) const;
    QString largeFilePath(int page) const;
    int pageCount() const { return int(imageURLs.size()) + 1; }

    // The album's folder name: `name` when it is one plain path component,
    // otherwise one made from the album id.
    static QString safeFolderName(const QString& name, const QString& dataID);

    core::AlbumId dataID;
    QString title;
    QString coverImage;
    QString fileName;
    QStringList imageURLs;
    bool guessCollection = false;

private:
    // A new record starts downloading from nothing; one read back from the
    // cache has no chain running in this process.
    void didReadJson() override;
    void didDecode(const platform::KeyedDecoder& coder) override;

    enum class Step { Cover, Thumbnail, Large };
    void startChain(int fromPage, bool withCover);
    void runCover();
    void runThumbnail();
    void runLarge();
    void fetch(Step step, const QString& url, const QString& path);
    void fetched(Step step, quint64 generation, const QString& path, const QByteArray& data,
                 const platform::ImageLoadError& error);
    void retryOrGiveUp(Step step, quint64 generation, const platform::ImageLoadError& error);
    void stopInterrupted(const QString& reason = {});
    void finishDone();
    void postProgress();
    void storedChanged() const;
    QString pageURL(int page) const;
    // The leading pages whose thumbnail and large picture are both on disk.
    int pagesOnDisk() const;
    void dropFetch();
    QObject* context();

    float m_downloadProgress = 0;
    int m_status = LMRDownloadStatusDownloading;

    // Chain state, rebuilt by every start or resume.
    int m_imagesCount = 0;
    int m_current = 0;
    QString m_largerPath;
    QString m_thumbPath;
    bool m_running = false;
    QString m_stopReason;
    bool m_filesChecked = false;
    int m_attempt = 0;
    quint64 m_generation = 0;
    platform::ImageLoadToken m_token;
    platform::Scheduler::TaskId m_retry = 0;
    std::unique_ptr<QObject> m_context;
    std::function<void()> m_storedChanged;
};

using LMRDownloadListModelPtr = std::shared_ptr<LMRDownloadListModel>;
