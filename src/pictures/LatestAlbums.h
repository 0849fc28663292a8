#pragma once

#include "LMRPhotoListModel.h"

#include <QList>

namespace pictures {

// The latest albums kept between runs under KeyPhotoList: the picture home
// shows them before the first page arrives, and every page of the latest list
// replaces or extends them. Read from the cache on first use and again after
// a change of data folder. Main thread only.
class LatestAlbums {
public:
    static LatestAlbums& shared();

    QList<LMRPhotoListModelPtr>& albums();
    // Reads the albums again from the cache (as at start-up).
    void reload();

private:
    LatestAlbums();
    QList<LMRPhotoListModelPtr> m_albums;
    bool m_read = false;
};

} // namespace pictures
