#include "LMRPhotoAlbumHelper.h"

#include "PicturesRequests.h"

#include "core/CacheManager.h"
#include "core/Coerce.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"

namespace {
QList<platform::CodablePtr>& liked() {
    return LMRConfigManager::sharedInstance()->likedList();
}

LMRLikedModelPtr asLiked(const platform::CodablePtr& record) {
    return std::dynamic_pointer_cast<LMRLikedModel>(record);
}
} // namespace

HTTPOperationPtr LMRPhotoAlbumHelper::postPhotoLikedByID(qint64 albumId, bool isLiked) {
    // Optimistic and final on the device: the reply is not looked at.
    return pictures::postAlbumLike(albumId, isLiked);
}

QList<LMRLikedModelPtr> LMRPhotoAlbumHelper::likedRecords() {
    QList<LMRLikedModelPtr> out;
    for (const auto& r : std::as_const(liked()))
        if (auto l = asLiked(r)) out.append(l);
    return out;
}

LMRLikedModelPtr LMRPhotoAlbumHelper::likedRecordWithDataID(const QString& dataID) {
    for (const auto& r : std::as_const(liked()))
        if (auto l = asLiked(r); l && l->dataID == dataID) return l;
    return {};
}

LMRLikedModelPtr LMRPhotoAlbumHelper::likedRecordWithAlbumId(qint64 albumId) {
    for (const auto& r : std::as_const(liked()))
        if (auto l = asLiked(r); l && coerce::toInt(l->dataID) == albumId) return l;
    return {};
}

bool LMRPhotoAlbumHelper::removeLikedRecordWithDataID(const QString& dataID) {
    return removeLikedRecord(likedRecordWithDataID(dataID));
}

bool LMRPhotoAlbumHelper::removeLikedRecord(const LMRLikedModelPtr& record) {
    if (!record) return false;
    return liked().removeOne(std::static_pointer_cast<platform::Codable>(record));
}

void LMRPhotoAlbumHelper::insertLikedRecord(const LMRLikedModelPtr& record) {
    if (record) liked().prepend(record);
}

bool LMRPhotoAlbumHelper::saveLikedList() {
    QVariantList array;
    for (const auto& r : std::as_const(liked()))
        array.append(QVariant::fromValue(r));
    return CacheManager::saveObjectArray(array, LMRConstant::KeyUserLiked);
}

void LMRPhotoAlbumHelper::forgetAlbumsNotLiked(const QList<LMRPhotoListModelPtr>& albums) {
    for (const auto& album : albums)
        if (album && album->liked == 0) removeLikedRecordWithDataID(album->dataID);
}

LMRPhotoAlbumHelper::CardLike LMRPhotoAlbumHelper::toggleCardLike(const QString& dataID, const QString& title,
                                                                  const QString& coverImage, bool shownLiked,
                                                                  qint64 shownCount) {
    CardLike next;
    if (shownLiked) {
        removeLikedRecordWithDataID(dataID);
        next.liked = false;
        next.count = shownCount - 1;
    } else {
        insertLikedRecord(
            std::make_shared<LMRLikedModel>(QVariantMap{{QStringLiteral("id"), dataID},
                                                        {QStringLiteral("title"), title},
                                                        {QStringLiteral("coverImage"), coverImage}}));
        next.liked = true;
        next.count = shownCount + 1;
    }
    saveLikedList();
    next.count = qMax<qint64>(0, next.count);
    next.countText = QString::number(next.count);
    postPhotoLikedByID(coerce::toInt(dataID), next.liked);
    return next;
}
