#pragma once

#include "LMRDailyWallListModel.h"
#include "core/ReactionStore.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// The daily lists kept in the cache file: their keys, the like state of a
// post as they hold it, and the removal of a deleted post from them.
namespace daily {

// The ten cached daily lists, in table order.
const QStringList& allListKeys();

// The cache key of an all-list of daily type `type`.
QString typeKey(qint64 type);

// A post's like state and comment count as a list record holds them.
reactions::State likeState(const LMRDailyWallListModel& post);
// Copies a state into a list record (its comment count only when the state
// counts comments); true when the record changed.
bool applyLike(LMRDailyWallListModel& post, const reactions::State& state);
// Makes the ten cached lists follow the reaction store: a like or a comment
// shows in every list holding the post when it is next read, and is written
// into the file at the end of the turn.
void followLikes();
// The one post like (see shell::tapLike): the protected write to /like.
// Nothing when signed out.
std::optional<reactions::State> tapLike(QWidget* host, const core::PostId& postId,
                                        const reactions::State& shown);
// The first copy of the post in the cached lists, in table order, or null.
LMRDailyWallListModelPtr cachedPost(const core::PostId& postId);

// For each key, in table order: the first cached post whose id is `postId`
// is removed and the list is saved again. Lists without the post are not
// written. Returns the keys written.
QStringList removePost(const core::PostId& postId, const QStringList& keys);

} // namespace daily
