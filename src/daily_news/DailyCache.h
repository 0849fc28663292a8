#pragma once

#include "LMRDailyWallListModel.h"

#include <QString>
#include <QStringList>
#include <functional>

// The daily lists kept in the cache file, and the rewrite of one post in them
// after a like, a comment or a deletion made on the device.
namespace daily {

// The ten cached daily lists, in the order a rewrite walks them.
const QStringList& allListKeys();
// The eight a post cell's like and quick comment rewrite (every list but the
// type 5 and "other types" lists).
const QStringList& cellListKeys();

// The cache key of an all-list of daily type `type`.
QString typeKey(qint64 type);

// For each key, in table order: the first cached post whose id is `postId`
// gets `change` and the list is saved again. Lists without the post are not
// written. Returns the keys written.
QStringList rewritePost(const QString& postId, const std::function<void(LMRDailyWallListModel&)>& change,
                        const QStringList& keys);
// The same, removing the post.
QStringList removePost(const QString& postId, const QStringList& keys);

} // namespace daily
