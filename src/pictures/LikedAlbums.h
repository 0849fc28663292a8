#pragma once

#include "LMRLikedModel.h"

#include <QList>
#include <QString>

namespace pictures {

// The device's list of the albums the user liked, newest first, cached under
// KeyUserLiked. It decides whether an album shows as liked wherever the like
// store knows nothing newer. Read from the cache on first use and again after
// a change of data folder. Main thread only.
class LikedAlbums {
public:
    static LikedAlbums& shared();

    const QList<LMRLikedModelPtr>& records();
    // The first record whose album id text equals `dataID` (how the cards look).
    LMRLikedModelPtr withDataID(const core::AlbumId& dataID);
    // The first record whose album id has the integer value `albumId` (how the
    // album viewer and the liked screen look).
    LMRLikedModelPtr withAlbumId(const core::AlbumId& albumId);
    void prepend(const LMRLikedModelPtr& record);
    bool remove(const LMRLikedModelPtr& record);
    // Writes the whole list under KeyUserLiked.
    bool save();
    // Reads the list again from the cache (as at start-up).
    void reload();
    // Empties the list in memory; the cache keeps what it holds.
    void clear();

private:
    LikedAlbums();
    void ensureRead();
    QList<LMRLikedModelPtr> m_records;
    bool m_read = false;
};

} // namespace pictures
