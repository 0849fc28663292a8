#pragma once

#include "core/CacheManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/RequestTestKit.h"
#include "pictures/LMRLikedModel.h"
#include "pictures/LMRPhotoAlbumHelper.h"
#include "pictures/LMRPhotoListCollectionView.h"
#include "pictures/LMRPhotoListCollectionViewCell.h"
#include "pictures/LatestAlbums.h"
#include "pictures/PicturesModule.h"
#include "platform/base/Configuration.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/ImageView.h"
#include "support/Patience.h"
#include "support/Pictures.h"
#include "support/ScreenWorld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The albums tab's tests: a fake server with album pages and pictures, and
// the latest list on a screen of a navigation stack in a window.
namespace albums {

inline const QByteArray kEmptySlider = R"({"code":1,"data":[]})";
inline const QString kSpecial = QStringLiteral("/picture/special");
inline const QByteArray kToken = R"({"code":1,"atk":"tok-42"})";

// An album card as /picture/special sends it; its cover is served by the fake.
inline QJsonObject album(qint64 id, qint64 postTime, const QString& like = "3", int liked = 1) {
    return {{"id", id},
            {"title", QStringLiteral("图集%1").arg(id)},
            {"coverImage",
             QStringLiteral("%1/img/%2.jpg").arg(platform::Configuration::instance().apiBase()).arg(id)},
            {"count", 12},
            {"like", like},
            {"liked", liked},
            {"postTime", postTime}};
}

inline QByteArray page(const QList<QJsonObject>& albums) {
    QJsonArray data;
    for (const auto& a : albums)
        data.append(a);
    return testsupport::envelope(data, 1, "ok");
}

// The device's liked list gains album `id` at its front, as if liked in an
// earlier run.
inline void likedOnDevice(const QString& id) {
    QList<LMRLikedModelPtr> records = LMRPhotoAlbumHelper::likedRecords();
    records.prepend(std::make_shared<LMRLikedModel>(QVariantMap{{"id", id}}));
    CacheManager::saveRecords(records, LMRConstant::KeyUserLiked);
    reactions::Store::shared().reloadLikedLists();
}

// A slider of one banner whose picture is album `id`'s cover.
inline QByteArray sliderShowing(qint64 id) {
    const QJsonObject banner{{"type", "post"}, {"id", 1}, {"coverImage", album(id, 1).value("coverImage")}};
    return QJsonDocument(QJsonObject{{"code", 1}, {"data", QJsonArray{banner}}})
        .toJson(QJsonDocument::Compact);
}

// Albums id, id-1, ... with falling times.
inline QList<QJsonObject> albumsFrom(qint64 firstId, int n) {
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out << album(firstId - i, 1'600'000'000 - (firstId - i) * 10);
    return out;
}

struct World : testsupport::ScreenWorld<> {
    LMRPhotoListCollectionView* list = nullptr;

    World() : ScreenWorld(1000) {
        pictures::registerPicturesModule();
        reactions::Store::shared().clear();
        reactions::Store::shared().reloadLikedLists();
        pictures::LatestAlbums::shared().albums().clear();
        platform::ImageLoader::shared().clearMemory();
        api.on("GET", "/startup/slider", testsupport::FakeReply::json(kEmptySlider));
        const QColor colours[] = {QColor("#D9534F"), QColor("#5CB85C"), QColor("#5BC0DE"),
                                  QColor("#F0AD4E"), QColor("#9B59B6"), QColor("#34495E")};
        for (int id = 1; id <= 40; ++id)
            api.on("GET", QStringLiteral("/img/%1.jpg").arg(id),
                   testsupport::FakeReply::raw(testsupport::jpeg(colours[id % 6], 292, 156), "image/jpeg"));
    }
    // A list of type L filling a screen of a navigation stack in a window.
    template <class L> L* show() {
        showStack();
        auto* shown = new L(screen->view());
        shown->setGeometry(screen->view()->rect());
        shown->show();
        shown->layoutIfNeeded();
        return shown;
    }
    // The latest list on a screen; its banners are asked for at once.
    void showList() { list = show<LMRPhotoListCollectionView>(); }

    QStringList shownIds() const {
        QStringList ids;
        for (const auto& a : list->dataArray())
            ids << a->dataID.toString();
        return ids;
    }
    static QStringList ids(const QList<LMRPhotoListModelPtr>& albums) {
        QStringList out;
        for (const auto& a : albums)
            out << a->dataID.toString();
        return out;
    }
    static QStringList cachedIds() {
        return ids(CacheManager::records<LMRPhotoListModel>(LMRConstant::KeyPhotoList));
    }
    static QStringList heldIds() { return ids(pictures::LatestAlbums::shared().albums()); }

    LMRPhotoListCollectionViewCell* cell(int item) {
        list->layoutIfNeeded();
        return qobject_cast<LMRPhotoListCollectionViewCell*>(list->cellForItemAtIndexPath({0, item}));
    }

    // Waits for the covers of the first `n` cards to arrive.
    bool coversShown(int n) {
        return QTest::qWaitFor(
            [&] {
                for (int i = 0; i < n; ++i)
                    if (!cell(i) || cell(i)->frontCover->image().isNull()) return false;
                return true;
            },
            testsupport::kPatienceMs);
    }

    // Scrolls to within 200 pt of the end.
    void scrollNearTheEnd() {
        list->layoutIfNeeded();
        const qreal end = list->contentSize().height() - list->boundsSize().height();
        list->setContentOffset(QPointF(0, qMax<qreal>(1, end - 50)));
    }

    // Waits for the list to leave its loading state.
    bool settled(int ms = testsupport::kPatienceMs) const {
        return QTest::qWaitFor([this] { return list->loadStatus() != LoadState::Loading; }, ms);
    }
};

} // namespace albums
