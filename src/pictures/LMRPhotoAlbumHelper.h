#pragma once

#include "LMRLikedModel.h"
#include "LMRPhotoListModel.h"
#include "core/HTTPRequestClient.h"
#include "core/LikeStore.h"

#include <QList>
#include <QString>

// Album likes: the like write to the server, and the device's liked list
// (pictures::LikedAlbums, newest first) that, with the like store, decides
// every heart. Album ids in the store are the album's dataID text.
class LMRPhotoAlbumHelper {
public:
    LMRPhotoAlbumHelper() = delete;

    // The like or unlike as a protected write; its answer is not looked at.
    static HTTPOperationPtr postPhotoLikedByID(const core::AlbumId& albumId, bool liked);

    // The records of the liked list.
    static QList<LMRLikedModelPtr> likedRecords();
    // The first record whose album id text equals `dataID` (how the cards look).
    static LMRLikedModelPtr likedRecordWithDataID(const core::AlbumId& dataID);
    // The first record whose album id has the integer value `albumId` (how the
    // album viewer and the liked screen look).
    static LMRLikedModelPtr likedRecordWithAlbumId(const core::AlbumId& albumId);
    // Removes the first record found by the card rule; false when none matched.
    static bool removeLikedRecordWithDataID(const core::AlbumId& dataID);
    static bool removeLikedRecord(const LMRLikedModelPtr& record);
    static void insertLikedRecord(const LMRLikedModelPtr& record);
    // Writes the whole liked list under KeyUserLiked.
    static bool saveLikedList();
    // The reconciliation of the album pages: the record of every album that
    // arrives with `liked` 0 leaves the list (not saved here), and the hosts
    // showing it learn that it is not liked.
    static void forgetAlbumsNotLiked(const QList<LMRPhotoListModelPtr>& albums);

    // What a host shows of an album when the store knows nothing newer: liked
    // when the liked list holds it, and the count `like` of a card record
    // (which leaves out the user's own like) plus that like.
    static likes::State shownState(const core::AlbumId& dataID, qint64 like);
    static likes::State shownState(const LMRPhotoListModelPtr& card);

    // A like toggle once the user is known to be signed in: `shown` is what
    // the host shows. A like puts `toInsert` at the front of the liked list,
    // an unlike takes `toRemove` out; the list is saved, the store flips
    // (every host showing the album follows) and the write is sent. Gives the
    // state now shown.
    static likes::State toggleLike(const core::AlbumId& dataID, const likes::State& shown,
                                   const LMRLikedModelPtr& toInsert, const LMRLikedModelPtr& toRemove);
    // The toggle of an album card: the record it likes holds the card's id,
    // title and cover; an unlike removes the first record with the card's id.
    static likes::State toggleCardLike(const core::AlbumId& dataID, const QString& title,
                                       const QString& coverImage, const likes::State& shown);
    // The liked screen's unlike of an album it shows as liked with the
    // server's count `like`: the record leaves the list, which is saved, and
    // the write is sent.
    static void unlikeFromLikedList(const core::AlbumId& albumId, qint64 like);
};
