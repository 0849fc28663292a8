#pragma once

#include "core/Ids.h"
#include "core/LikeStore.h"

#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;
class LMROriginalListModel;
class LMROriginalDetailModel;

namespace originals {

// An album's like, held apart from the paintings' (their ids are not known
// to be of one series).
inline constexpr likes::Kind kAlbumLikes = likes::Kind::OriginalAlbum;
// An album's id as the store holds it: its integer value ("07" is album 7).
QString albumKey(const core::PaintingId& oid);

// A painting's like as its record holds it, and as the like store holds it
// (the store's state where it knows the painting, else the record's).
likes::State likeOf(const LMROriginalListModel& painting);
likes::State likeOf(const LMROriginalDetailModel& painting);
likes::State shownLike(likes::Kind kind, const QString& id, const likes::State& recorded);
// A reply's like of a painting: told to the store only when it holds the
// painting already (the reply is newer than what it holds); a painting the
// store does not know shows its record as it is.
void heardLike(const core::PaintingId& oid, const likes::State& replied);
// Copies a like into a record; true when anything changed.
bool takeLike(LMROriginalListModel& painting, const likes::State& like);
bool takeLike(LMROriginalDetailModel& painting, const likes::State& like);
// The "+N" a like count shows.
QString countText(qint64 count);

// The cached lists whose records show likes follow the like store: a like
// given anywhere shows in them when they are read and is written into their
// file at the cache's next flush.
void followCachedLikes();

// The small heart of a card: red when liked, grey otherwise.
QString smallHeart(bool liked);

// A card's like tap: signed out, the sign-in screen is presented over the
// card's screen and nothing else happens; signed in, `take` acts on the like
// and, when it did, `heart` springs from half its size.
void likeTapped(QWidget* card, QWidget* heart, const std::function<bool()>& take);

} // namespace originals
