/*
 * Provides static helpers that bind album likes to the shared reaction store. followLikes
 * registers the liked list and the two cached album lists with the store, so a like state reaching
 * the store is copied into cached cards through takeLike. heardCards and repliedState turn server
 * replies into states. shownState reads what a host should draw. The tapLike variants send the
 * like write through postPhotoLikedByID. Card records keep `like` without the user's own like,
 * while a state's count includes it; repliedState and takeLike convert between the two.
 */
#include "LMRPhotoAlbumHelper.h"

#include "PicturesRequests.h"

#include "core/Coerce.h"
#include "core/LMRConstant.h"
#include "shell/LikeTap.h"

namespace {
reactions::Store& store() {
    // Every helper here goes through this one shared store instance.
    return reactions::Store::shared();
}
} // namespace

void LMRPhotoAlbumHelper::followLikes() {
    // The liked records are cached under KeyUserLiked and identified to the store by their dataID.
    store().keepLikedList<LMRLikedModel>(
        QString::fromLatin1(LMRConstant::KeyUserLiked), [](const LMRLikedModel& r) { return r.dataID; },
        reactions::Store::Unlike::AnyRecord);
    // Both cached album lists are followed by dataID, and a state change is written into each
    // matching card with takeLike.
    for (const char* key : {LMRConstant::KeyPhotoList, LMRConstant::KeyRecommendPhotoList})
        store().followList<LMRPhotoListModel>(
            QString::fromLatin1(key), [](const LMRPhotoListModel& a) { return a.dataID; },
            [](LMRPhotoListModel& a, const reactions::State& s) { return takeLike(a, s); });
}

requests::Operation LMRPhotoAlbumHelper::postPhotoLikedByID(const core::AlbumId& albumId, bool isLiked,
                                                            std::function<void(bool taken)> taken) {
    // Only forwards to the request layer; the returned operation lets the caller follow or keep
    // the write.
    return pictures::postAlbumLike(albumId, isLiked, std::move(taken));
}

QList<LMRLikedModelPtr> LMRPhotoAlbumHelper::likedRecords() {
    return store().likedRecords<LMRLikedModel>(reactions::Kind::Album);
}

LMRLikedModelPtr LMRPhotoAlbumHelper::likedRecordWithDataID(const core::AlbumId& dataID) {
    // A linear scan that returns the first record whose id equals dataID, or an empty pointer when
    // none does.
    for (const auto& r : likedRecords())
        if (r->dataID == dataID) return r;
    return {};
}

LMRLikedModelPtr LMRPhotoAlbumHelper::likedRecordWithAlbumId(const core::AlbumId& albumId) {
    for (const auto& r : likedRecords())
        if (r->dataID.toInt() == albumId.toInt()) return r;
    return {};
}

reactions::State LMRPhotoAlbumHelper::repliedState(const core::AlbumId& dataID, qint64 like) {
    const bool isLiked = likedRecordWithDataID(dataID) != nullptr;
    // A negative count is clamped to 0 first. With like 12, an album not in the list gives {false,
    // 12}; one in the list gives {true, 13}.
    return {isLiked, qMax<qint64>(0, like) + (isLiked ? 1 : 0)};
}

void LMRPhotoAlbumHelper::heardCards(const QList<LMRPhotoListModelPtr>& albums, bool reconcile) {
    for (const auto& album : albums) {
        if (!album) continue;
        // The card's text count is clamped at 0.
        const qint64 like = qMax<qint64>(0, coerce::toInt(album->like));
        // With reconcile and liked 0, the store hears {false, like}, so an earlier like is
        // dropped. Otherwise the liked list decides, as in repliedState.
        store().heard(album->dataID, reconcile && album->liked == 0 ? reactions::State{false, like}
                                                                    : repliedState(album->dataID, like));
    }
}

reactions::State LMRPhotoAlbumHelper::shownState(const core::AlbumId& dataID, qint64 like) {
    // The store's own state wins, so a tap not yet answered by the server keeps showing over an
    // older reply.
    return store().stateOr(dataID, repliedState(dataID, like));
}

reactions::State LMRPhotoAlbumHelper::shownState(const LMRPhotoListModelPtr& card) {
    // A null card yields a default-constructed state.
    if (!card) return {};
    return shownState(card->dataID, coerce::toInt(card->like));
}

bool LMRPhotoAlbumHelper::takeLike(LMRPhotoListModel& card, const reactions::State& s) {
    const qint64 liked = s.liked ? 1 : 0;
    // The own like is taken back out: state {true, 13} gives liked 1 and like "12", and {true, 0}
    // gives "0" rather than "-1".
    const QString like = QString::number(qMax<qint64>(0, s.count - liked));
    // Returning false when nothing changed lets callers skip rewriting the cache.
    if (card.liked == liked && card.like == like) return false;
    card.liked = liked;
    card.like = like;
    return true;
}

namespace {
// Wraps the server write in the store's Send form; the answer callback receives whether the server
// took the change.
reactions::Send albumWrite(const core::AlbumId& dataID) {
    return [dataID](bool liked, reactions::Answered answered) {
        LMRPhotoAlbumHelper::postPhotoLikedByID(dataID, liked, std::move(answered));
    };
}
} // namespace

std::optional<reactions::State> LMRPhotoAlbumHelper::tapLike(QWidget* host, const core::AlbumId& dataID,
                                                             const reactions::State& shown,
                                                             const LMRLikedModelPtr& record) {
    return shell::tapLike(host, dataID, shown, albumWrite(dataID), record);
}

std::optional<reactions::State> LMRPhotoAlbumHelper::tapLike(platform::ViewController* host,
                                                             const core::AlbumId& dataID,
                                                             const reactions::State& shown,
                                                             const LMRLikedModelPtr& record) {
    return shell::tapLike(host, dataID, shown, albumWrite(dataID), record);
}

std::optional<reactions::State> LMRPhotoAlbumHelper::tapCardLike(QWidget* host, const core::AlbumId& dataID,
                                                                 const QString& title,
                                                                 const QString& coverImage,
                                                                 const reactions::State& shown) {
    // The liked record is built from the card's id text, title and cover, the same keys the
    // browser uses for its own records.
    const auto record =
        std::make_shared<LMRLikedModel>(QVariantMap{{QStringLiteral("id"), dataID.toString()},
                                                    {QStringLiteral("title"), title},
                                                    {QStringLiteral("coverImage"), coverImage}});
    return tapLike(host, dataID, shown, record);
}
