#pragma once

#include "LMRLikedModel.h"
#include "LMRPhotoListModel.h"
#include "core/ReactionStore.h"
#include "core/RequestLayer.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
namespace platform {
class ViewController;
}

// Album likes: the like write to the server, and the device's liked list
// (newest first, cached under KeyUserLiked, kept by the reaction store from the
// taps) that, with the reaction store, decides every heart. An album card's
// `like` leaves out the user's own like: a liked album shows it plus one.
class LMRPhotoAlbumHelper {
public:
    LMRPhotoAlbumHelper() = delete;

    // Makes the reaction store keep the liked list and the cached album lists.
    static void followLikes();

    // The like or unlike as a protected write; `taken` hears whether the
    // server took it.
    static requests::Operation postPhotoLikedByID(const core::AlbumId& albumId, bool liked,
                                                  std::function<void(bool taken)> taken = {});

    // The records of the liked list.
    static QList<LMRLikedModelPtr> likedRecords();
    // The first record whose album id text equals `dataID` (how the cards look).
    static LMRLikedModelPtr likedRecordWithDataID(const core::AlbumId& dataID);
    // The first record whose album id has the integer value `albumId` (how the
    // album viewer and the liked screen look).
    static LMRLikedModelPtr likedRecordWithAlbumId(const core::AlbumId& albumId);

    // What an album's reply shows of it by the liked list: liked when the
    // list holds it, and the count `like` (which leaves out the user's own
    // like) plus that like.
    static reactions::State repliedState(const core::AlbumId& dataID, qint64 like);
    // A page of album cards, told to the reaction store as what the server says
    // of them. With `reconcile`, an album that arrives with `liked` 0 is not
    // liked and its record leaves the liked list; otherwise the list decides.
    static void heardCards(const QList<LMRPhotoListModelPtr>& albums, bool reconcile);
    // What a host shows of an album: the store's state where it holds one,
    // else the reply's state by the liked list.
    static reactions::State shownState(const core::AlbumId& dataID, qint64 like);
    static reactions::State shownState(const LMRPhotoListModelPtr& card);
    // Copies a state into a card record (its `like` without the user's own
    // like); true when anything changed.
    static bool takeLike(LMRPhotoListModel& card, const reactions::State& state);

    // The one album like (see shell::tapLike): `shown` is what the host
    // shows; a like puts `record` at the front of the liked list, an unlike
    // takes the album's record out. Nothing when signed out.
    static std::optional<reactions::State> tapLike(QWidget* host, const core::AlbumId& dataID,
                                                   const reactions::State& shown,
                                                   const LMRLikedModelPtr& record);
    static std::optional<reactions::State> tapLike(platform::ViewController* host,
                                                   const core::AlbumId& dataID, const reactions::State& shown,
                                                   const LMRLikedModelPtr& record);
    // A card's like: the record it likes holds the card's id, title and cover.
    static std::optional<reactions::State> tapCardLike(QWidget* host, const core::AlbumId& dataID,
                                                       const QString& title, const QString& coverImage,
                                                       const reactions::State& shown);
};
