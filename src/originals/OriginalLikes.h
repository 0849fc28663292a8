#pragma once

#include "core/Ids.h"
#include "core/ReactionStore.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class QWidget;
class LMROriginalListModel;
class LMROriginalDetailModel;

namespace originals {

// An album's like is held apart from the paintings' (their ids are not known
// to be of one series) under its integer value ("07" is album 7).
core::OriginalAlbumId albumKey(const core::PaintingId& oid);

// A painting's like as its record holds it.
reactions::State likeOf(const LMROriginalListModel& painting);
reactions::State likeOf(const LMROriginalDetailModel& painting);
// What a reply said of a painting's like, told to the reaction store.
void heardLike(const core::PaintingId& oid, const reactions::State& replied);

// The one painting like (see shell::tapLike): the protected write to /like.
// Nothing when signed out.
std::optional<reactions::State> tapPaintingLike(QWidget* host, const core::PaintingId& oid,
                                                const reactions::State& shown);
// The one album like: `sent` says whether the tap writes to /painting/liked
// (the album screen's header writes nothing). Nothing when signed out.
std::optional<reactions::State> tapAlbumLike(QWidget* host, const core::PaintingId& oid,
                                             const reactions::State& shown, bool sent);
// Copies a like into a record; true when anything changed.
bool takeLike(LMROriginalListModel& painting, const reactions::State& like);
bool takeLike(LMROriginalDetailModel& painting, const reactions::State& like);
// The "+N" a like count shows.
QString countText(qint64 count);

// The cached lists whose records show likes follow the reaction store: a like
// given anywhere shows in them when they are read and is written into their
// file at the end of the turn.
void followCachedLikes();

// The small heart of a card: red when liked, grey otherwise.
QString smallHeart(bool liked);

// A card's like tap: signed out, the sign-in screen is presented over the
// card's screen and nothing else happens; signed in, `take` acts on the like
// and, when it did, `heart` springs from half its size.
void likeTapped(QWidget* card, QWidget* heart, const std::function<bool()>& take);

} // namespace originals
