#include "LMRPhotoAlbumHelper.h"

#include "LikedAlbums.h"
#include "PicturesRequests.h"

#include "core/Coerce.h"

namespace {
pictures::LikedAlbums& liked() {
    return pictures::LikedAlbums::shared();
}
} // namespace

HTTPOperationPtr LMRPhotoAlbumHelper::postPhotoLikedByID(const core::AlbumId& albumId, bool isLiked) {
    // Optimistic and final on the device: the reply is not looked at.
    return pictures::postAlbumLike(albumId, isLiked);
}

QList<LMRLikedModelPtr> LMRPhotoAlbumHelper::likedRecords() {
    return liked().records();
}

LMRLikedModelPtr LMRPhotoAlbumHelper::likedRecordWithDataID(const core::AlbumId& dataID) {
    return liked().withDataID(dataID);
}

LMRLikedModelPtr LMRPhotoAlbumHelper::likedRecordWithAlbumId(const core::AlbumId& albumId) {
    return liked().withAlbumId(albumId);
}

bool LMRPhotoAlbumHelper::removeLikedRecordWithDataID(const core::AlbumId& dataID) {
    return removeLikedRecord(likedRecordWithDataID(dataID));
}

bool LMRPhotoAlbumHelper::removeLikedRecord(const LMRLikedModelPtr& record) {
    return liked().remove(record);
}

void LMRPhotoAlbumHelper::insertLikedRecord(const LMRLikedModelPtr& record) {
    liked().prepend(record);
}

bool LMRPhotoAlbumHelper::saveLikedList() {
    return liked().save();
}

void LMRPhotoAlbumHelper::forgetAlbumsNotLiked(const QList<LMRPhotoListModelPtr>& albums) {
    likes::Store& store = likes::Store::shared();
    for (const auto& album : albums) {
        if (!album || album->liked != 0) continue;
        const bool removed = removeLikedRecordWithDataID(album->dataID);
        const auto known = store.state(likes::Kind::Album, album->dataID.toString());
        if (removed || (known && known->liked))
            store.seen(likes::Kind::Album, album->dataID.toString(),
                       {false, qMax<qint64>(0, coerce::toInt(album->like))});
    }
}

likes::State LMRPhotoAlbumHelper::shownState(const core::AlbumId& dataID, qint64 like) {
    const bool isLiked = likedRecordWithDataID(dataID) != nullptr;
    return likes::Store::shared().stateOr(likes::Kind::Album, dataID.toString(),
                                          {isLiked, qMax<qint64>(0, like) + (isLiked ? 1 : 0)});
}

likes::State LMRPhotoAlbumHelper::shownState(const LMRPhotoListModelPtr& card) {
    if (!card) return {};
    return shownState(card->dataID, coerce::toInt(card->like));
}

likes::State LMRPhotoAlbumHelper::toggleLike(const core::AlbumId& dataID, const likes::State& shown,
                                             const LMRLikedModelPtr& toInsert,
                                             const LMRLikedModelPtr& toRemove) {
    likes::Store& store = likes::Store::shared();
    // The list changes before the store tells the hosts, so a host that
    // redraws on the notice finds the list as the store has it.
    const QString key = dataID.toString();
    if (store.stateOr(likes::Kind::Album, key, shown).liked)
        liked().remove(toRemove);
    else
        liked().prepend(toInsert);
    liked().save();
    const likes::State next = store.flip(likes::Kind::Album, key, shown);
    postPhotoLikedByID(dataID, next.liked);
    return next;
}

likes::State LMRPhotoAlbumHelper::toggleCardLike(const core::AlbumId& dataID, const QString& title,
                                                 const QString& coverImage, const likes::State& shown) {
    const auto record =
        std::make_shared<LMRLikedModel>(QVariantMap{{QStringLiteral("id"), dataID.toString()},
                                                    {QStringLiteral("title"), title},
                                                    {QStringLiteral("coverImage"), coverImage}});
    return toggleLike(dataID, shown, record, likedRecordWithDataID(dataID));
}

void LMRPhotoAlbumHelper::unlikeFromLikedList(const core::AlbumId& albumId, qint64 like) {
    postPhotoLikedByID(albumId, false);
    const LMRLikedModelPtr record = likedRecordWithAlbumId(albumId);
    liked().remove(record);
    liked().save();
    // The hosts showing the album learn of it under the id the cards use.
    const QString dataID = record ? record->dataID.toString() : QString::number(albumId.toInt());
    likes::Store& store = likes::Store::shared();
    if (store.stateOr(likes::Kind::Album, dataID, {true, like}).liked)
        store.flip(likes::Kind::Album, dataID, {true, like});
}
