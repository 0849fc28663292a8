#include "LatestAlbums.h"

#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "platform/base/Configuration.h"

namespace pictures {

LatestAlbums& LatestAlbums::shared() {
    static LatestAlbums* list = new LatestAlbums; // lives as long as the process
    return *list;
}

LatestAlbums::LatestAlbums() {
    // Another data folder is another installation with its own albums.
    platform::Configuration::instance().addDataHomeHook([] { shared().m_read = false; });
}

QList<LMRPhotoListModelPtr>& LatestAlbums::albums() {
    if (!m_read) reload();
    return m_albums;
}

void LatestAlbums::reload() {
    m_read = true;
    m_albums = CacheManager::records<LMRPhotoListModel>(LMRConstant::KeyPhotoList);
}

} // namespace pictures
