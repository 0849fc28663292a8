#pragma once

#include "core/LMRActivityLikedModel.h"

#include <QHash>
#include <QList>

namespace game {

// The activities liked on their detail screens, newest first, kept under
// KeyActivityLiked. A like adds a record of the activity; an unlike removes
// the record the last like of that activity made in this run, and nothing
// when the like came from the server. Nothing reads the list to decide what
// a screen shows. Main thread only.
class LikedActivities {
public:
    static LikedActivities& shared();

    // Read from the cache when first asked for, and again after a change of
    // data folder.
    const QList<LMRActivityLikedModelPtr>& records();
    // The record the last like of `aid` made in this run, while it is listed.
    LMRActivityLikedModelPtr madeFor(const core::ActivityId& aid) const { return m_made.value(aid); }

    // Each saves the whole list.
    LMRActivityLikedModelPtr liked(const core::ActivityId& aid, const QString& title,
                                   const QString& coverImage);
    void unliked(const core::ActivityId& aid);

private:
    LikedActivities();
    void save();

    QList<LMRActivityLikedModelPtr> m_records;
    bool m_read = false;
    QHash<core::ActivityId, LMRActivityLikedModelPtr> m_made;
};

} // namespace game
