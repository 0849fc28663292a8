#include "LMRRecommendListCollectionView.h"

#include "LMRPhotoAlbumHelper.h"
#include "LMRPhotoListCollectionViewFlowLayout.h"
#include "LMRPropertyTestViewController.h"
#include "PicturesRequests.h"
#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "shell/Function.h"

namespace {
shell::PagedList<LMRPhotoListModel>::Settings recommendPages() {
    // The page is the server's word on its albums; only a later page takes
    // one the server no longer counts as liked out of the device's liked list.
    shell::PagedList<LMRPhotoListModel>::Settings settings;
    settings.cacheKey = LMRConstant::KeyRecommendPhotoList;
    settings.pagingKeys = &pictures::albumPagingKeys<LMRPhotoListModel>;
    settings.laterPagesClearNoMore = false;
    settings.received = [](const QList<LMRPhotoListModelPtr>& page, bool first) {
        LMRPhotoAlbumHelper::heardCards(page, !first);
    };
    return settings;
}

platform::CollectionViewLayout* recommendLayout() {
    auto* layout = new LMRRecomendListCollectionFlowLayout;
    layout->setFooterReferenceSize(QSizeF(platform::Screen::width() - 10, 44));
    return layout;
}
} // namespace

LMRRecommendListCollectionView::LMRRecommendListCollectionView(QWidget* parent)
    : pictures::AlbumCardList(pictures::AlbumCardList::cardLook(kCellIdentifier), recommendPages(),
                              recommendLayout(), parent) {
    setUpCards(kCellIdentifier, QMarginsF(0, 8, 0, 10));
    // Cache first: the albums of the last run until the server answers.
    pagedAlbums().showCache();
    loadDataWithURL();
}

shell::ListPaging::Request LMRRecommendListCollectionView::pageRequest() const {
    // Read at every page, so a new test result counts from the next request on.
    return pictures::recommendedAlbumsPage(LMRPropertyTestViewController::storedGenderGroup());
}
