#pragma once

#include "platform/base/LifetimeGuard.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <functional>
#include <unordered_map>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

struct ImageLoadError {
    enum class Kind {
        None,
        InvalidUrl, // empty, malformed, or not http/https
        Http,       // the server answered with a status outside 2xx; `code` holds it
        Network,    // transport failure
        Timeout,    // nothing arrived within the downloader's timeout
        EmptyReply, // a successful answer without a body
        NotAnImage, // the bytes do not decode as a picture
    };
    Kind kind = Kind::None;
    int code = 0; // the HTTP status when kind is Http, else 0
    QString message;
    // The transport's QNetworkReply::NetworkError when kind is Network or
    // Timeout, else 0.
    int network = 0;

    bool isError() const { return kind != Kind::None; }
    explicit operator bool() const { return isError(); }
};

// Identifies one running request; cancelling it (or an empty token) is always safe.
class ImageLoadToken {
public:
    ImageLoadToken() = default;
    bool isValid() const { return m_id != 0; }
    quint64 id() const { return m_id; }
    // No callback of the request runs after this.
    void cancel() const;

private:
    friend class ImageDownloader;
    friend class ImageLoader;
    ImageLoadToken(QObject* issuer, quint64 id) : m_issuer(issuer), m_id(id) {}
    QPointer<QObject> m_issuer;
    quint64 m_id = 0;
};

// The shared downloader: the raw bytes of a URL. Every callback runs on the main
// thread; none runs after a cancel or once the context has been destroyed (a
// destroyed context also cancels the request).
class ImageDownloader : public QObject {
    Q_OBJECT
public:
    enum class Priority { Normal, Low };
    using Progress = std::function<void(qint64 received, qint64 expected)>; // expected -1: unknown
    using Completion = std::function<void(const QByteArray& data, const ImageLoadError& error)>;

    static constexpr int DefaultTimeoutMs = 15000;

    // Longest wait for the next bytes of a reply, for every later download.
    void setTimeoutMs(int ms);
    int timeoutMs() const { return m_timeoutMs; }

    // The completion always comes later, never inside this call.
    ImageLoadToken download(const QUrl& url, Priority priority, Progress progress, Completion completion,
                            QObject* context = nullptr);
    void cancel(const ImageLoadToken& token);
    int activeCount() const { return int(m_jobs.size()); }

    static bool isSupportedUrl(const QUrl& url);

private:
    friend class ImageLoader;
    explicit ImageDownloader(QObject* parent);
    struct Job {
        QPointer<QNetworkReply> reply;
        Progress progress;
        Completion completion;
        LifetimeGuard guard;
        QMetaObject::Connection contextWatch;
    };
    void finished(quint64 id);
    static ImageLoadError errorOf(QNetworkReply* reply);

    QNetworkAccessManager* m_network = nullptr;
    int m_timeoutMs = DefaultTimeoutMs;
    quint64 m_nextId = 1;
    std::unordered_map<quint64, Job> m_jobs;
};

// The shared manager: a decoded picture by URL, through a memory cache (bounded
// by the bytes of the decoded pictures) and a disk cache of the received bytes
// under {home}/Caches/ImageCache, then the downloader. Requests for a URL that is
// already on its way share that one fetch. Only pictures that decoded are cached.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    using Progress = ImageDownloader::Progress;
    using Completion = std::function<void(const QImage& image, const ImageLoadError& error)>;

    static constexpr qint64 DefaultMemoryLimit = 64ll * 1024 * 1024;

    static ImageLoader& shared();
    ImageDownloader& downloader() { return *m_downloader; }

    // A picture held in memory completes before this returns (the token is then
    // empty); every other answer comes later on the main thread.
    ImageLoadToken load(const QUrl& url, Progress progress, Completion completion,
                        QObject* context = nullptr);
    void cancel(const ImageLoadToken& token);

    // From memory, else from the disk cache (read here, on the calling thread);
    // a null image when neither holds it.
    QImage cachedImage(const QUrl& url);
    void clearMemory();
    // Removes the disk-cache folder; true when it is gone (or was never made).
    bool clearDisk();
    qint64 diskCacheSize() const;
    QString diskCachePath() const;
    QString diskCacheFile(const QUrl& url) const;

    void setMemoryLimit(qint64 bytes);
    qint64 memoryLimit() const;
    qint64 memoryCost() const;

    // No fetch, disk read or decode is under way.
    bool isIdle() const;

    static QImage decode(const QByteArray& bytes);
    static QString cacheKey(const QUrl& url);

private:
    ImageLoader();
    ~ImageLoader() override;
    struct Waiter {
        QString key;
        Progress progress;
        Completion completion;
        LifetimeGuard guard;
        QMetaObject::Connection contextWatch;
    };
    struct Fetch {
        quint64 serial = 0;
        QUrl url;
        QList<quint64> waiters;
        ImageLoadToken download;
    };
    struct DecodeResult {
        QImage image;
        ImageLoadError error;
    };

    void readDisk(const QString& key, quint64 serial);
    void fetchFromNetwork(const QString& key, quint64 serial);
    void finishFetch(const QString& key, quint64 serial, const QImage& image, const ImageLoadError& error);
    void remember(const QString& key, const QImage& image);
    void dropWaiter(quint64 id);
    void backgroundStarted() { ++m_background; }
    void backgroundDone() { --m_background; }
    Fetch* fetchFor(const QString& key, quint64 serial);
    static QImage readFile(const QString& path);

    ImageDownloader* m_downloader = nullptr;
    QCache<QString, QImage> m_memory;
    QThreadPool m_pool;
    QHash<QString, Fetch> m_fetches;
    std::unordered_map<quint64, Waiter> m_waiters;
    quint64 m_nextId = 1;
    quint64 m_nextSerial = 1;
    int m_background = 0;
};

} // namespace platform
