/*
 * Holds one album download record and runs its download chain. The chain fetches the cover, then
 * for each page a thumbnail followed by a large picture. Each picture comes through the shared
 * image downloader and is written under folders named from a sanitised folder name. A generation
 * counter tags every fetch and retry, so answers from a cancelled or restarted chain are dropped,
 * and m_running tells whether a chain is live. A failed fetch is retried with a doubling delay
 * until the error is permanent or MaxAttempts is reached. The record then stops as interrupted
 * with a reason. Progress and completion go out as notifications carrying the record, and
 * storedChanged asks the owner to persist it.
 */
#include "LMRDownloadListModel.h"

#include "DownloadFailure.h"
#include "LMRPhotoDetailModel.h"
#include "core/FileManager.h"
#include "core/LMRConstant.h"
#include "platform/base/DataFolder.h"
#include "platform/base/LogQuote.h"
#include "platform/base/NotificationCenter.h"
#include "shell/Function.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcDownload, "lumora.download")

namespace {
platform::ImageDownloader& downloader() {
    return platform::ImageLoader::shared().downloader();
}

// A picture can be fetched again: the chain does not wait for the disk
// after every file.
bool writeAtomically(const QString& path, const QByteArray& data) {
    // An empty path, which joined returns when no folder is known, counts as a failed write and
    // stops the chain instead of writing anywhere.
    return !path.isEmpty() &&
           platform::DataFolder::writeFile(path, data, {}, platform::DataFolder::Sync::NoWait);
}

// An answer that the same request will get again.
bool isPermanent(const platform::ImageLoadError& e) {
    using Kind = platform::ImageLoadError::Kind;
    if (e.kind == Kind::InvalidUrl) return true;
    // An invalid URL or a client error stops the chain at once, for example 404. A request timeout
    // (408), too many requests (429), server errors such as 503 and other error kinds are retried.
    return e.kind == Kind::Http && e.code >= 400 && e.code < 500 && e.code != 408 && e.code != 429;
}

QString joined(const QString& folder, const QString& name) {
    // No folder gives an empty path, which writeAtomically treats as a failure and hasPicture
    // treats as a missing picture.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}
} // namespace

LMRDownloadListModel::LMRDownloadListModel() = default;

LMRDownloadListModel::LMRDownloadListModel(const QVariantMap& json) {
    initWithModel(json);
}

LMRDownloadListModelPtr LMRDownloadListModel::fromAlbum(const core::AlbumId& id,
                                                        const LMRPhotoDetailModel& album,
                                                        bool guessCollection) {
    // The map uses the same keys as the fields table, so a new download is read through the same
    // path as a record from JSON.
    return std::make_shared<LMRDownloadListModel>(
        QVariantMap{{QStringLiteral("id"), id.toString()},
                    {QStringLiteral("title"), album.title},
                    {QStringLiteral("fileName"), album.fileName},
                    {QStringLiteral("coverImage"), album.coverImage},
                    {QStringLiteral("images"), album.imageURLs},
                    {QStringLiteral("guessCollection"), guessCollection}});
}

LMRDownloadListModel::~LMRDownloadListModel() {
    // Any pending fetch or retry has a callback that holds this record's pointer. Both are
    // cancelled before the record goes.
    dropFetch();
}

// A plain folder name is kept. Otherwise the id is used when it is at most 64 letters, digits, "_"
// or "-", so "a/b" with id "123" gives "album-123". Any other id is hashed, taking the first 16
// characters of its MD5 in lower case.
QString LMRDownloadListModel::safeFolderName(const QString& name, const QString& dataID) {
    if (FileManager::isPlainComponent(name)) return name;
    static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (plainId.match(dataID).hasMatch()) return QStringLiteral("album-") + dataID;
    return QStringLiteral("album-") + Function::md5(dataID).left(16).toLower();
}

const records::Fields<LMRDownloadListModel>& LMRDownloadListModel::fields() {
    using namespace records;
    using R = LMRDownloadListModel;
    static const Fields<R> table{
        id("id", &R::dataID, IdForm::Text),
        text("title", &R::title),
        text("coverImage", &R::coverImage),
        text("fileName", &R::fileName),
        texts("images", &R::imageURLs),
        number("downloadProgress", &R::m_downloadProgress).archiveOnly(),
        integer("status", &R::m_status).archiveOnly(),
        boolean("guessCollection", &R::guessCollection),
        // Why an interrupted download stopped, kept until it is resumed;
        // only written when there is one, so a record without it is
        // archived as before.
        custom<R>(
            "stopReason",
            [](const R& r) { return r.m_stopReason.isEmpty() ? QVariant() : QVariant(r.m_stopReason); },
            [](R& r, const QVariant& v) {
                // A value that is not a string reads as no reason, and a long one is cut to 200
                // characters.
                r.m_stopReason = v.typeId() == QMetaType::QString ? v.toString().left(200) : QString();
            }),
    };
    return table;
}

// Only the persisted fields are copied. The token, retry, generation, run flag and callback
// context stay with this record.
LMRDownloadListModelPtr LMRDownloadListModel::storedCopy() const {
    auto copy = std::make_shared<LMRDownloadListModel>();
    copy->dataID = dataID;
    copy->title = title;
    copy->coverImage = coverImage;
    copy->fileName = fileName;
    copy->imageURLs = imageURLs;
    copy->guessCollection = guessCollection;
    copy->m_downloadProgress = m_downloadProgress;
    copy->m_status = m_status;
    copy->m_stopReason = m_stopReason;
    return copy;
}

void LMRDownloadListModel::didReadJson() {
    // A record read from JSON always starts as a fresh download at 0 progress.
    fileName = safeFolderName(fileName, dataID.toString());
    m_downloadProgress = 0;
    m_status = LMRDownloadStatusDownloading;
}

void LMRDownloadListModel::didDecode(const platform::KeyedDecoder& coder) {
    Q_UNUSED(coder);
    // Cut to what a record may hold rather than refusing the whole list.
    if (imageURLs.size() + 1 > MaxStoredPages) imageURLs.resize(MaxStoredPages - 1);
    fileName = safeFolderName(fileName, dataID.toString());
    m_downloadProgress = qBound(0.0f, m_downloadProgress, 1.0f);
    // One saved as downloading was cut off without the interruption hook.
    if (m_status == LMRDownloadStatusDownloading) m_status = LMRDownloadStatusInterrupted;
    // Only an interrupted record keeps a reason; a done record loses any reason it was saved with.
    if (m_status != LMRDownloadStatusInterrupted) m_stopReason.clear();
}

// ---------------------------------------------------------------------------
// Files

QString LMRDownloadListModel::lastPathComponent(const QString& url) {
    // Trailing slashes are dropped first, so "h/a/b.jpg/" gives "b.jpg". A string with no slash is
    // returned whole.
    QString s = url;
    while (s.endsWith(u'/'))
        s.chop(1);
    return s.mid(s.lastIndexOf(u'/') + 1);
}

QString LMRDownloadListModel::pageURL(int page) const {
    // Page 0 is the cover and page k is imageURLs[k - 1]; a page past the list gives an empty URL.
    return page == 0 ? coverImage : imageURLs.value(page - 1);
}

QString LMRDownloadListModel::pageFileName(int page) const {
    const QString name = lastPathComponent(pageURL(page));
    // A name that is not a plain path component falls back to the page number, so page 3 is stored
    // as "3".
    return FileManager::isPlainComponent(name) ? name : QString::number(page);
}

QString LMRDownloadListModel::coverFilePath() const {
    return joined(FileManager::folderPathInLMRDownloadCover(fileName), pageFileName(0));
}

QString LMRDownloadListModel::thumbFilePath(int page) const {
    return joined(FileManager::folderPathInLMRDownloadThumb(fileName), pageFileName(page));
}

QString LMRDownloadListModel::largeFilePath(int page) const {
    return joined(FileManager::folderPathInLMRDownload(fileName), pageFileName(page));
}

// ---------------------------------------------------------------------------
// Chain

QObject* LMRDownloadListModel::context() {
    // The context is made on first use and owned by the record. Downloader and scheduler callbacks
    // are tied to it, so they go when the record goes.
    if (!m_context) m_context = std::make_unique<QObject>();
    return m_context.get();
}

void LMRDownloadListModel::dropFetch() {
    // The token is reset after cancelling, so a second dropFetch cancels nothing twice.
    m_token.cancel();
    m_token = {};
    if (m_retry) {
        platform::Scheduler::instance().cancel(m_retry);
        m_retry = 0;
    }
}

void LMRDownloadListModel::downloadImages() {
    startChain(0, true);
}

namespace {
// Pictures are written without waiting for the disk, so a power cut can leave
// an empty file behind the rename: that page counts as missing.
bool hasPicture(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}
} // namespace

int LMRDownloadListModel::pagesOnDisk() const {
    int page = 0;
    const int count = pageCount();
    // Only the leading run of complete pages counts. With pages 0–2 complete and page 3 missing
    // its large picture, the result is 3, and any pages after the gap are fetched again.
    while (page < count && hasPicture(thumbFilePath(page)) && hasPicture(largeFilePath(page)))
        ++page;
    return page;
}

void LMRDownloadListModel::continueDownloadImages() {
    // The chain only looks at the status between steps. Setting it back to downloading lets a
    // chain that was tapped to a pause carry on without a restart.
    if (m_running) {
        m_status = LMRDownloadStatusDownloading;
        return;
    }
    const bool hadReason = !m_stopReason.isEmpty();
    // Without a cover on disk everything is fetched again, cover included. Otherwise the chain
    // resumes at the first incomplete page and skips the cover.
    if (!hasPicture(coverFilePath()))
        downloadImages();
    else
        startChain(pagesOnDisk(), false);
    // The stored record no longer tells why it stopped before.
    if (hadReason) storedChanged();
}

void LMRDownloadListModel::takeStateFromFiles() {
    const int page = pagesOnDisk();
    const int count = pageCount();
    // The progress is the share of complete pages: 3 of 10 gives 0.3.
    m_downloadProgress = float(page / double(count));
    m_status =
        page == count && hasPicture(coverFilePath()) ? LMRDownloadStatusDone : LMRDownloadStatusInterrupted;
}

bool LMRDownloadListModel::checkFilesOfDone(bool again) {
    // Only done records are checked, and only once unless `again` asks for another check.
    if (m_status != LMRDownloadStatusDone || (m_filesChecked && !again)) return false;
    m_filesChecked = true;
    takeStateFromFiles();
    if (m_status == LMRDownloadStatusDone) return false;
    m_stopReason = QStringLiteral("图片文件已不在磁盘上");
    qCInfo(lcDownload).noquote() << "album" << logQuote(dataID.toString())
                                 << "was downloaded but its files are gone; it can be resumed";
    // The interrupted status and its reason are persisted at once, so the record reopens as
    // resumable.
    storedChanged();
    // Whoever shows the record hears of it as of a chain that stopped.
    postProgress();
    return true;
}

void LMRDownloadListModel::cancelDownload() {
    // Bumping the generation makes any fetch or retry still in flight ignore its answer.
    ++m_generation;
    dropFetch();
    m_running = false;
    if (m_status == LMRDownloadStatusDownloading) m_status = LMRDownloadStatusInterrupted;
}

void LMRDownloadListModel::startChain(int fromPage, bool withCover) {
    // Any earlier chain is dropped before the new one starts. The progress is not reset, so a
    // resumed chain keeps its old percentage until its first page lands.
    dropFetch();
    ++m_generation;
    m_largerPath = FileManager::folderPathInLMRDownload(fileName);
    m_thumbPath = FileManager::folderPathInLMRDownloadThumb(fileName);
    m_status = LMRDownloadStatusDownloading;
    m_running = true;
    m_stopReason.clear();
    m_attempt = 0;
    downloader().setTimeoutMs(FetchTimeoutMs);
    m_imagesCount = pageCount();
    m_current = fromPage;
    if (withCover)
        runCover();
    else
        runThumbnail();
}

void LMRDownloadListModel::runCover() {
    const QString path = coverFilePath();
    // The cover path was taken before coverImage changes. lastPathComponent drops trailing
    // slashes, so the file name stays the same.
    if (!coverImage.endsWith(u'/') && coverImage.contains(QLatin1String("imageView2"))) coverImage += u'/';
    fetch(Step::Cover, Function::cutPhotoWithURL(coverImage, 3), path);
}

void LMRDownloadListModel::runThumbnail() {
    // The end is checked before the status. A pause tapped during the last large picture still
    // ends the album as done.
    if (m_current >= m_imagesCount) {
        finishDone();
        return;
    }
    // A status set to interrupted by a tap, without a reason, stops the chain here before the next
    // page.
    if (m_status == LMRDownloadStatusInterrupted) {
        stopInterrupted();
        return;
    }
    const int type = m_current == 0 ? 0 : 1;
    fetch(Step::Thumbnail, Function::cutPhotoWithURL(pageURL(m_current), type), thumbFilePath(m_current));
}

void LMRDownloadListModel::runLarge() {
    fetch(Step::Large, Function::cutPhotoWithURL(pageURL(m_current), 4), largeFilePath(m_current));
}

void LMRDownloadListModel::fetch(Step step, const QString& url, const QString& path) {
    // The generation at the time of the request travels with the callback, so fetched can tell a
    // stale answer.
    const quint64 generation = m_generation;
    m_token = downloader().download(
        QUrl(url), platform::ImageDownloader::Priority::Low, {},
        [this, step, generation, path](const QByteArray& data, const platform::ImageLoadError& error) {
            fetched(step, generation, path, data, error);
        },
        context());
}

void LMRDownloadListModel::fetched(Step step, quint64 generation, const QString& path, const QByteArray& data,
                                   const platform::ImageLoadError& error) {
    // An answer from a cancelled or restarted chain is dropped before it touches any state.
    if (generation != m_generation) return;
    // An observer of the progress may drop the last reference to this record,
    // or stop its chain.
    const auto keepAlive = weak_from_this().lock();
    // The request has ended, so a later dropFetch must not cancel it.
    m_token = {};
    if (error) {
        retryOrGiveUp(step, generation, error);
        return;
    }
    // A picture that cannot be written stops the chain without a retry.
    if (!writeAtomically(path, data)) {
        stopInterrupted(QStringLiteral("图片无法保存到磁盘"));
        return;
    }
    // Each step gets its own MaxAttempts, because the count is reset after every success.
    m_attempt = 0;
    switch (step) {
    case Step::Cover:
        runThumbnail();
        break;
    case Step::Thumbnail:
        // A thumbnail counts as half a page: page 2 of 10 gives (2 + 0.5) / 10 = 0.25, and its
        // large picture then gives 0.3.
        m_downloadProgress = float((m_current + 0.5) / double(m_imagesCount));
        postProgress();
        // An observer of the progress may have cancelled or restarted the chain during
        // postProgress, so it goes on only when the generation still matches.
        if (generation == m_generation) runLarge();
        break;
    case Step::Large:
        m_downloadProgress = float((m_current + 1) / double(m_imagesCount));
        postProgress();
        if (generation != m_generation) break;
        ++m_current;
        runThumbnail();
        break;
    }
}

void LMRDownloadListModel::retryOrGiveUp(Step step, quint64 generation,
                                         const platform::ImageLoadError& error) {
    ++m_attempt;
    if (isPermanent(error) || m_attempt >= MaxAttempts) {
        qCInfo(lcDownload).noquote() << "album" << logQuote(dataID.toString()) << "stopped at page"
                                     << m_current << ":" << logQuote(error.message);
        // The cover step and page 0 both name the cover. Other pages use their index, so m_current
        // 3 gives "第3张图片".
        const QString what = step == Step::Cover || m_current == 0
                                 ? QStringLiteral("封面")
                                 : QStringLiteral("第%1张图片").arg(m_current);
        stopInterrupted(QStringLiteral("%1下载失败：%2").arg(what, pictures::downloadFailureReason(error)));
        return;
    }
    // The delay doubles with each failure: RetryDelayMs after the first, twice that after the
    // second, four times after the third.
    const qint64 delay = RetryDelayMs << (m_attempt - 1);
    m_retry = platform::Scheduler::instance().postAfter(
        delay,
        [this, step, generation] {
            m_retry = 0;
            // A retry due after a cancel or restart does nothing, and one due after a pause stops
            // the chain instead of fetching.
            if (generation != m_generation) return;
            if (m_status == LMRDownloadStatusInterrupted) {
                stopInterrupted();
                return;
            }
            switch (step) {
            case Step::Cover:
                runCover();
                break;
            case Step::Thumbnail:
                runThumbnail();
                break;
            case Step::Large:
                runLarge();
                break;
            }
        },
        context());
}

void LMRDownloadListModel::stopInterrupted(const QString& reason) {
    dropFetch();
    m_running = false;
    // A stop without a reason, such as a pause, clears any reason left from before.
    m_stopReason = reason;
    m_status = LMRDownloadStatusInterrupted;
    storedChanged();
    postProgress();
}

void LMRDownloadListModel::finishDone() {
    m_running = false;
    m_status = LMRDownloadStatusDone;
    m_downloadProgress = 1;
    storedChanged();
    // The done notification goes out only while the record is owned by a shared pointer, since
    // weak_from_this needs one; postProgress has the same rule.
    if (auto self = weak_from_this().lock())
        platform::NotificationCenter::defaultCenter().post(LMRConstant::NotificationNameDownloadDone,
                                                           platform::recordVariant(self));
}

void LMRDownloadListModel::storedChanged() const {
    // Without an owner's callback nothing is persisted.
    if (m_storedChanged) m_storedChanged();
}

void LMRDownloadListModel::postProgress() {
    auto self = weak_from_this().lock();
    if (!self) return;
    // The card reads the "progress" entry; "dataID" names the record for other listeners.
    platform::NotificationCenter::defaultCenter().post(
        LMRConstant::NotificationNameDownloading, platform::recordVariant(self),
        {{QStringLiteral("progress"), QVariant(m_downloadProgress)},
         {QStringLiteral("dataID"), dataID.toString()}});
}
