/*
 * Turns a URL into a decoded picture through three tiers: a memory QCache keyed by the fully
 * encoded URL, a disk file named by the SHA-1 of that key, and an HTTP(S) download through
 * ImageDownloader. A call to load registers a Waiter under a fresh id, then joins the Fetch
 * already running for that key or starts one. Each Fetch carries a serial, so callbacks left over
 * from a fetch that was finished or dropped find nothing through fetchFor and stop. Disk reads and
 * decodes run on m_pool and are counted in m_background; finishFetch hands the result to every
 * waiter still registered. A token routes its cancel back to whichever object issued it.
 */
#include "platform/base/ImageLoader.h"

#include "platform/base/Configuration.h"
#include "platform/base/DataFolder.h"
#include "platform/base/MainThread.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

namespace platform {

// The issuer is held as a QPointer, so once that object is destroyed this is null, neither cast
// matches, and cancelling does nothing.
void ImageLoadToken::cancel() const {
    QObject* issuer = m_issuer.data();
    if (auto* loader = qobject_cast<ImageLoader*>(issuer))
        loader->cancel(*this);
    else if (auto* downloader = qobject_cast<ImageDownloader*>(issuer))
        downloader->cancel(*this);
}

// ---------------------------------------------------------------------------
// Downloader

ImageDownloader::ImageDownloader(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

void ImageDownloader::setTimeoutMs(int ms) {
    // A negative value is stored as 0.
    m_timeoutMs = qMax(0, ms);
}

bool ImageDownloader::isSupportedUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

ImageLoadToken ImageDownloader::download(const QUrl& url, Priority priority, Progress progress,
                                         Completion completion, QObject* context) {
    // Ids start at 1, so no issued token has id 0, which marks the empty token.
    const quint64 id = m_nextId++;
    Job job;
    job.progress = std::move(progress);
    job.completion = std::move(completion);
    job.guard = LifetimeGuard(context);
    // A destroyed context cancels the job through the token, so neither callback runs for it.
    if (context)
        job.contextWatch = connect(context, &QObject::destroyed, this, [this, id] { cancel({this, id}); });

    // An unsupported URL still gets a job, but one with no reply; posting keeps the completion out
    // of this call, and finished reports InvalidUrl because the reply is null.
    if (!isSupportedUrl(url)) {
        m_jobs.emplace(id, std::move(job));
        postToMain([this, id] { finished(id); }, this);
        return {this, id};
    }

    QNetworkRequest request(url);
    request.setPriority(priority == Priority::Low ? QNetworkRequest::LowPriority
                                                  : QNetworkRequest::NormalPriority);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply* reply = m_network->get(request);
    job.reply = reply;
    m_jobs.emplace(id, std::move(job));
    connect(reply, &QNetworkReply::downloadProgress, this, [this, id](qint64 received, qint64 total) {
        auto it = m_jobs.find(id);
        if (it == m_jobs.end() || !it->second.progress || !it->second.guard.alive()) return;
        // A copy, because the callback may cancel its own job, which erases the Job and the
        // std::function it would otherwise be running from.
        const Progress progress = it->second.progress; // may cancel itself
        progress(received, total);
    });
    connect(reply, &QNetworkReply::finished, this, [this, id] { finished(id); });
    return {this, id};
}

void ImageDownloader::cancel(const ImageLoadToken& token) {
    if (token.m_issuer != this) return;
    auto it = m_jobs.find(token.m_id);
    if (it == m_jobs.end()) return;
    // The job is taken out before the abort, so any later finished(id) for it finds no entry and
    // reports nothing.
    Job job = std::move(it->second);
    m_jobs.erase(it);
    disconnect(job.contextWatch);
    if (job.reply) {
        // Drops this object's connections to the reply, so the abort reaches neither the progress
        // nor the finished lambda.
        job.reply->disconnect(this);
        job.reply->abort();
        job.reply->deleteLater();
    }
}

void ImageDownloader::finished(quint64 id) {
    auto it = m_jobs.find(id);
    if (it == m_jobs.end()) return;
    Job job = std::move(it->second);
    m_jobs.erase(it);
    disconnect(job.contextWatch);

    QByteArray data;
    ImageLoadError error;
    // A job with no reply is the unsupported URL from download.
    if (!job.reply) {
        error = {ImageLoadError::Kind::InvalidUrl, 0, QStringLiteral("unsupported URL")};
    } else {
        error = errorOf(job.reply);
        if (!error) {
            data = job.reply->readAll();
            if (data.isEmpty()) error = {ImageLoadError::Kind::EmptyReply, 0, QStringLiteral("empty reply")};
        }
        // The reply is released before the guard check, so it goes even when the context is gone.
        job.reply->deleteLater();
    }
    if (!job.guard.alive()) return;
    // Bytes are handed over only without an error; an error always comes with an empty array.
    if (job.completion) job.completion(error ? QByteArray() : data, error);
}

ImageLoadError ImageDownloader::errorOf(QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The HTTP status is checked before the transport error: a 404 is reported as Http with code
    // 404, whatever reply->error() says.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        return {ImageLoadError::Kind::Http, status.toInt(), QStringLiteral("HTTP %1").arg(status.toInt())};
    switch (reply->error()) {
    case QNetworkReply::NoError:
        return {};
    case QNetworkReply::OperationCanceledError: // our own cancels never get here: the transfer timeout did it
    case QNetworkReply::TimeoutError:
        return {ImageLoadError::Kind::Timeout, 0, QStringLiteral("timed out"), int(reply->error())};
    default:
        return {ImageLoadError::Kind::Network, 0, reply->errorString(), int(reply->error())};
    }
}

// ---------------------------------------------------------------------------
// Manager

ImageLoader& ImageLoader::shared() {
    static ImageLoader* instance = nullptr;
    if (!instance) {
        // Made on first use and deleted by a post routine at application shutdown, never by a
        // static destructor.
        instance = new ImageLoader;
        // Network objects must go before the application object does.
        qAddPostRoutine([] {
            delete instance;
            instance = nullptr;
        });
    }
    return *instance;
}

ImageLoader::ImageLoader() : m_downloader(new ImageDownloader(this)) {
    m_memory.setMaxCost(DefaultMemoryLimit);
    // Between two and four threads: an ideal count of 8 gives 4, and 1 gives 2.
    m_pool.setMaxThreadCount(qBound(2, QThread::idealThreadCount(), 4));
}

ImageLoader::~ImageLoader() {
    // Running disk reads and decodes finish before the members their results are delivered to are
    // destroyed.
    m_pool.waitForDone();
}

QString ImageLoader::cacheKey(const QUrl& url) {
    // URLs with the same fully encoded string share one memory entry and one disk file.
    return url.toString(QUrl::FullyEncoded);
}

QString ImageLoader::diskCachePath() const {
    return QDir(Configuration::instance().cachesPath()).filePath(QStringLiteral("ImageCache"));
}

QString ImageLoader::diskCacheFile(const QUrl& url) const {
    // The disk entry's name is the 40 hex digits of the SHA-1 of the cache key, directly in the
    // ImageCache folder.
    const QByteArray hash =
        QCryptographicHash::hash(cacheKey(url).toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(diskCachePath()).filePath(QString::fromLatin1(hash));
}

namespace {

QImage readImage(QIODevice* device) {
    QImageReader reader(device);
    reader.setAutoTransform(true);
    QImage image;
    // A failed read gives a null image, the one sign of "not a picture" every caller here tests
    // for.
    if (!reader.read(&image)) return {};
    return image;
}

} // namespace

QImage ImageLoader::decode(const QByteArray& bytes) {
    // Empty bytes give a null image without building a reader.
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readImage(&buffer);
}

QImage ImageLoader::readFile(const QString& path) {
    QFile file;
    // What is not a regular file is not an entry of ours: read as missing, and
    // the fetched picture's write replaces it.
    if (!DataFolder::openFile(file, path, DataFolder::kMaxPictureBytes)) return {};
    // An empty file is read as a null image, so it too is removed below.
    const QImage image = file.size() > 0 ? readImage(&file) : QImage();
    file.close();
    if (image.isNull()) // a damaged entry would fail every time: drop it and fetch again
        DataFolder::remove(path);
    return image;
}

namespace {
void writeFile(const QString& path, const QByteArray& data) {
    DataFolder::writeFile(path, data, {},
                          DataFolder::Sync::NoWait); // a cache: a damaged entry is fetched again
}
} // namespace

ImageLoadToken ImageLoader::load(const QUrl& url, Progress progress, Completion completion,
                                 QObject* context) {
    const bool supported = ImageDownloader::isSupportedUrl(url);
    const QString key = supported ? cacheKey(url) : QString();
    if (supported) {
        // A memory hit completes synchronously and returns an empty token, so a later cancel of it
        // does nothing.
        if (const QImage* hit = m_memory.object(key)) {
            const QImage image = *hit;
            if (completion) completion(image, {});
            return {};
        }
    }

    const quint64 id = m_nextId++;
    Waiter waiter;
    waiter.key = key;
    waiter.progress = std::move(progress);
    waiter.completion = std::move(completion);
    waiter.guard = LifetimeGuard(context);
    if (context)
        waiter.contextWatch = connect(context, &QObject::destroyed, this, [this, id] { dropWaiter(id); });
    m_waiters.emplace(id, std::move(waiter));

    if (!supported) {
        // Completion and guard state are copied before dropWaiter erases the waiter that holds
        // them.
        postToMain(
            [this, id] {
                auto it = m_waiters.find(id);
                if (it == m_waiters.end()) return;
                const Completion done = it->second.completion;
                const bool gone = !it->second.guard.alive();
                dropWaiter(id);
                if (done && !gone)
                    done({}, {ImageLoadError::Kind::InvalidUrl, 0, QStringLiteral("unsupported URL")});
            },
            this);
        return {this, id};
    }

    // A second request for a key already being fetched only adds its id; no second disk read or
    // download starts.
    auto existing = m_fetches.find(key);
    if (existing != m_fetches.end()) {
        existing->waiters.append(id);
        return {this, id};
    }
    Fetch fetch;
    // The serial tells this fetch apart from a later one for the same key once this one is
    // removed.
    fetch.serial = m_nextSerial++;
    fetch.url = url;
    fetch.waiters.append(id);
    m_fetches.insert(key, fetch);
    // The disk cache is tried first; the network only when the disk gives no picture.
    readDisk(key, fetch.serial);
    return {this, id};
}

void ImageLoader::cancel(const ImageLoadToken& token) {
    if (token.m_issuer == this) dropWaiter(token.m_id);
}

void ImageLoader::dropWaiter(quint64 id) {
    auto it = m_waiters.find(id);
    if (it == m_waiters.end()) return;
    const QString key = it->second.key;
    disconnect(it->second.contextWatch);
    m_waiters.erase(it);
    auto fetch = m_fetches.find(key);
    if (fetch == m_fetches.end()) return;
    fetch->waiters.removeOne(id);
    // When the last waiter leaves, the fetch is erased before its download is cancelled; during
    // the disk read the download token is still empty, and the read's callback then finds no fetch
    // and stops.
    if (fetch->waiters.isEmpty()) {
        const ImageLoadToken download = fetch->download;
        m_fetches.erase(fetch);
        download.cancel();
    }
}

ImageLoader::Fetch* ImageLoader::fetchFor(const QString& key, quint64 serial) {
    auto it = m_fetches.find(key);
    // Both key and serial must match, so a fetch that replaced an older one under the same key is
    // not mistaken for it.
    return it != m_fetches.end() && it->serial == serial ? &*it : nullptr;
}

void ImageLoader::readDisk(const QString& key, quint64 serial) {
    const QString path = diskCacheFile(fetchFor(key, serial)->url);
    // Counted so isIdle stays false while the read runs.
    backgroundStarted();
    runInBackground<QImage>(
        m_pool, [path] { return readFile(path); },
        [this, key, serial](QImage image) {
            backgroundDone();
            // A disk hit is remembered in memory even if every waiter has gone meanwhile.
            if (!image.isNull()) {
                remember(key, image);
                finishFetch(key, serial, image, {});
            } else if (fetchFor(key, serial)) {
                fetchFromNetwork(key, serial);
            }
        },
        this);
}

void ImageLoader::fetchFromNetwork(const QString& key, quint64 serial) {
    Fetch* fetch = fetchFor(key, serial);
    const QString path = diskCacheFile(fetch->url);
    auto progress = [this, key, serial](qint64 received, qint64 expected) {
        Fetch* f = fetchFor(key, serial);
        if (!f) return;
        // A copy, because a progress callback may cancel its waiter and change the fetch's list.
        const QList<quint64> ids = f->waiters;
        for (quint64 id : ids) {
            auto it = m_waiters.find(id);
            if (it == m_waiters.end() || !it->second.progress || !it->second.guard.alive()) continue;
            const Progress report = it->second.progress;
            report(received, expected);
        }
    };
    auto done = [this, key, serial, path](const QByteArray& data, const ImageLoadError& error) {
        if (error) {
            finishFetch(key, serial, {}, error);
            return;
        }
        backgroundStarted();
        runInBackground<DecodeResult>(
            m_pool,
            [data, path] {
                DecodeResult result;
                // Bytes are written to disk only after they decode, so the disk cache holds
                // nothing that failed as a picture.
                result.image = decode(data);
                if (result.image.isNull())
                    result.error = {ImageLoadError::Kind::NotAnImage, 0, QStringLiteral("not a picture")};
                else
                    writeFile(path, data);
                return result;
            },
            [this, key, serial](DecodeResult result) {
                backgroundDone();
                if (!result.image.isNull()) remember(key, result.image);
                finishFetch(key, serial, result.image, result.error);
            },
            this);
    };
    // The token is kept on the fetch so dropWaiter can cancel the download when the last waiter
    // leaves.
    fetch->download = m_downloader->download(fetch->url, ImageDownloader::Priority::Normal, progress, done);
}

void ImageLoader::finishFetch(const QString& key, quint64 serial, const QImage& image,
                              const ImageLoadError& error) {
    Fetch* fetch = fetchFor(key, serial);
    if (!fetch) return;
    // The fetch is removed before any completion runs, so a completion that loads the same URL
    // starts a new fetch with a new serial rather than joining this one.
    const QList<quint64> ids = fetch->waiters;
    m_fetches.remove(key);
    for (quint64 id : ids) {
        auto it = m_waiters.find(id);
        if (it == m_waiters.end()) // cancelled by an earlier completion of this round
            continue;
        // Each waiter is taken out before its completion runs, so a cancel made inside the
        // completion finds nothing.
        Waiter waiter = std::move(it->second);
        m_waiters.erase(it);
        disconnect(waiter.contextWatch);
        if (!waiter.guard.alive() || !waiter.completion) continue;
        waiter.completion(image, error);
    }
}

void ImageLoader::remember(const QString& key, const QImage& image) {
    // The cost is the decoded size, at least 1: a 100×100 ARGB32 picture costs 40000 against the
    // 64 MiB default limit.
    m_memory.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
}

QImage ImageLoader::cachedImage(const QUrl& url) {
    if (!ImageDownloader::isSupportedUrl(url)) return {};
    const QString key = cacheKey(url);
    if (const QImage* hit = m_memory.object(key)) return *hit;
    // Reads the disk on the calling thread, unlike load.
    const QImage image = readFile(diskCacheFile(url));
    if (!image.isNull()) remember(key, image);
    return image;
}

void ImageLoader::clearMemory() {
    m_memory.clear();
}

bool ImageLoader::clearDisk() {
    m_pool.waitForDone(); // no write may land in the folder after it is gone
    return DataFolder::remove(diskCachePath());
}

qint64 ImageLoader::diskCacheSize() const {
    qint64 total = 0;
    // Counts files in subfolders and hidden files as well as the hash-named entries.
    QDirIterator it(diskCachePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

void ImageLoader::setMemoryLimit(qint64 bytes) {
    // A negative limit is stored as 0.
    m_memory.setMaxCost(qMax<qint64>(0, bytes));
}
qint64 ImageLoader::memoryLimit() const {
    return m_memory.maxCost();
}
qint64 ImageLoader::memoryCost() const {
    return m_memory.totalCost();
}

bool ImageLoader::isIdle() const {
    // True only with no fetch, no registered waiter and no disk read or decode still running.
    return m_fetches.isEmpty() && m_waiters.empty() && m_background == 0;
}

} // namespace platform
