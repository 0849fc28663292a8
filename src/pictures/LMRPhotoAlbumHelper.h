#pragma once

#include "LMRLikedModel.h"
#include "LMRPhotoListModel.h"
#include "core/HTTPRequestClient.h"

#include <QList>
#include <QString>

// Album likes: the like write to the server, and the device's liked list
// (LMRConfigManager::likedList, newest first) that decides every heart.
class LMRPhotoAlbumHelper {
public:
    LMRPhotoAlbumHelper() = delete;

    // The like or unlike as a protected write; its answer is not looked at.
    static HTTPOperationPtr postPhotoLikedByID(qint64 albumId, bool liked);

    // The like records of the liked list (anything else it may hold is skipped).
    static QList<LMRLikedModelPtr> likedRecords();
    // The first record whose album id text equals `dataID` (how the cards look).
    static LMRLikedModelPtr likedRecordWithDataID(const QString& dataID);
    // The first record whose album id has the integer value `albumId` (how the
    // album viewer and the liked screen look).
    static LMRLikedModelPtr likedRecordWithAlbumId(qint64 albumId);
    // Removes the first record found by the card rule; false when none matched.
    static bool removeLikedRecordWithDataID(const QString& dataID);
    static bool removeLikedRecord(const LMRLikedModelPtr& record);
    static void insertLikedRecord(const LMRLikedModelPtr& record);
    // Writes the whole liked list under KeyUserLiked.
    static bool saveLikedList();
    // The reconciliation of the album pages: the record of every album that
    // arrives with `liked` 0 leaves the list. Not saved here.
    static void forgetAlbumsNotLiked(const QList<LMRPhotoListModelPtr>& albums);

    // The like toggle of an album card once the user is known to be signed
    // in: flips the like on the device (list and cache at once), sends it,
    // and gives what the card shows next.
    struct CardLike {
        bool liked = false;
        qint64 count = 0; // never below 0
        QString countText;
    };
    static CardLike toggleCardLike(const QString& dataID, const QString& title, const QString& coverImage,
                                   bool shownLiked, qint64 shownCount);
};
