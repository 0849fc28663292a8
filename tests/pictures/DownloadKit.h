#pragma once

#include "core/CacheManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "pictures/DownloadStore.h"
#include "pictures/LMRDownloadListModel.h"
#include "pictures/LMRDownloadManager.h"
#include "pictures/PicturesModule.h"
#include "pictures/PicturesRecords.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Scheduler.h"
#include "support/Patience.h"
#include "support/Pictures.h"
#include "support/World.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QTest>
#include <memory>

// An album served by FakeApi with real picture bytes, and the notifications
// its download posts.
namespace downloadkit {

struct Album {
    QString id;
    QString fileName;
    QString cover;                    // URL
    QStringList images;               // URLs
    QHash<QString, QByteArray> bytes; // path on the server -> body

    QVariantMap json() const {
        QVariantList list;
        for (const QString& u : images)
            list.append(u);
        return {{"id", id},
                {"title", QStringLiteral("图集 %1").arg(id)},
                {"coverImage", cover},
                {"fileName", fileName},
                {"images", list}};
    }
};

inline QByteArray file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below `root`, relative to it, sorted.
inline QStringList filesBelow(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(root).relativeFilePath(it.next()));
    out.sort();
    return out;
}

// Stores nothing itself (no user agent, unlike testsupport::World): links are
// planted where the data folder's files go before anything writes them.
class World : public testsupport::HomeWithServer {
public:
    QObject owner;
    QList<float> progress;   // every progress posted, any record
    QList<int> statusAtPost; // the record's status at each post
    int done = 0;

    World() {
        pictures::registerPicturesRecords();
        // A list nobody read yet is read from this home's file when first asked for.
        if (pictures::DownloadStore::shared().isRead()) pictures::DownloadStore::shared().clear();
        platform::Scheduler::instance().reset();
        platform::Scheduler::instance().setManual(true);
        auto& nc = platform::NotificationCenter::defaultCenter();
        nc.addObserver(&owner, LMRConstant::NotificationNameDownloading,
                       [this](const platform::Notification& n) {
                           progress.append(n.userInfo.value("progress").toFloat());
                           auto r = platform::recordFrom<LMRDownloadListModel>(n.object);
                           statusAtPost.append(r ? r->status() : -1);
                       });
        nc.addObserver(&owner, LMRConstant::NotificationNameDownloadDone,
                       [this](const platform::Notification&) { ++done; });
    }
    ~World() {
        for (const auto& r : LMRDownloadManager::records())
            r->cancelDownload();
        pictures::DownloadStore::shared().clear();
        platform::Scheduler::instance().reset();
        platform::Scheduler::instance().setManual(false);
        TRY_COMPARE(platform::ImageLoader::shared().downloader().activeCount(), 0);
    }

    QString downloads() const { return QDir(home.path()).filePath("Library/Info/LMRDownload"); }

    // An album of `pictures` pictures besides the cover, each a distinct JPEG.
    Album album(const QString& id, int pictures, const QString& fileName = {}) {
        Album a;
        a.id = id;
        a.fileName = fileName.isNull() ? QStringLiteral("album_%1").arg(id) : fileName;
        const QString coverPath = QStringLiteral("/pics/%1-cover.jpg").arg(id);
        a.cover = api.baseUrl() + coverPath;
        serve(a, coverPath, QColor(200, 40, 40));
        for (int k = 1; k <= pictures; ++k) {
            const QString p = QStringLiteral("/pics/%1-p%2.jpg").arg(id).arg(k);
            a.images.append(api.baseUrl() + p);
            serve(a, p, QColor::fromHsv((k * 40) % 360, 200, 200));
        }
        return a;
    }

    void serve(Album& a, const QString& path, const QColor& color) {
        const QByteArray bytes = testsupport::jpeg(color, 40, 30);
        a.bytes.insert(path, bytes);
        api.on("GET", path, testsupport::FakeReply::raw(bytes, "image/jpeg"));
    }

    LMRDownloadListModelPtr add(const Album& a) {
        auto r = std::make_shared<LMRDownloadListModel>(a.json());
        pictures::DownloadStore::shared().prepend(r);
        return r;
    }

    // Lets the network and the retry back-off run until `done` holds: each
    // look that finds it not yet true moves the manual clock on by 250 ms.
    template <typename F> bool runUntil(F done, int timeoutMs = testsupport::kPatienceMs) {
        return QTest::qWaitFor(
            [&] {
                if (done()) return true;
                platform::Scheduler::instance().advance(250);
                return false;
            },
            timeoutMs);
    }

    // No picture of any download is on its way: every answer has been taken in.
    static bool downloadsIdle() { return platform::ImageLoader::shared().downloader().activeCount() == 0; }

    // The list as the cache holds it once the saves on their way are stored.
    static LMRDownloadListModelPtr cached(int index = 0) {
        CacheManager::flush();
        return CacheManager::records<LMRDownloadListModel>(LMRConstant::KeyDownloadList).value(index);
    }
};

} // namespace downloadkit
