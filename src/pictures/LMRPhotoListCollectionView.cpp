/*
 * Shows the newest albums as a paged card grid under a banner header. The paging settings cache
 * pages under KeyPhotoList and hand each page to the album helper so likes follow the server. Each
 * page that arrives is copied into the shared latest-albums list. Banners show first from the
 * cache, then from the server; a failed banner request sets a flag so the next arriving page asks
 * again.
 */
#include "LMRPhotoListCollectionView.h"

#include "LMRPhotoAlbumHelper.h"
#include "LMRPhotoListCollectionViewFlowLayout.h"
#include "LMRPhotoListHeaderCollectionReusableView.h"
#include "LatestAlbums.h"
#include "PicturesRequests.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "shell/Function.h"
#include "shell/StartupSlides.h"

namespace {
shell::PagedList<LMRPhotoListModel>::Settings latestPages() {
    // The page is the server's word on its albums; one it no longer counts as
    // liked leaves the device's liked list.
    shell::PagedList<LMRPhotoListModel>::Settings settings;
    settings.cacheKey = LMRConstant::KeyPhotoList;
    settings.pagingKeys = &pictures::albumPagingKeys<LMRPhotoListModel>;
    settings.laterPagesClearNoMore = false;
    settings.received = [](const QList<LMRPhotoListModelPtr>& page, bool) {
        LMRPhotoAlbumHelper::heardCards(page, true);
    };
    return settings;
}
} // namespace

LMRPhotoListCollectionView::LMRPhotoListCollectionView(QWidget* parent)
    : pictures::AlbumCardList(pictures::AlbumCardList::cardLook(kCellIdentifier), latestPages(),
                              new LMRPhotoListCollectionViewFlowLayout, parent) {
    registerSupplementaryView<LMRPhotoListHeaderCollectionReusableView>(platform::ElementKind::Header,
                                                                        kHeaderIdentifier);
    setUpCards(kCellIdentifier, QMarginsF(0, 0, 0, 10));
    // The banners load as soon as the list is built, without waiting for the first page.
    loadCarousel();
}

shell::ListPaging::Request LMRPhotoListCollectionView::pageRequest() const {
    return pictures::latestAlbumsPage();
}

void LMRPhotoListCollectionView::pageArrived() {
    // The list's cards replace the shared list whole on every page, rather than being appended.
    pictures::LatestAlbums::shared().albums() = albums();
    // The service answers again (after an offline start, say): banners it
    // did not give before are asked for once more.
    if (m_carouselUnanswered) loadCarousel();
}

void LMRPhotoListCollectionView::loadCarousel() {
    // Cached banners show before any reply, and a header that is already dequeued gets them at
    // once.
    m_carouselData = CacheManager::records<LMRNewsCarouselModel>(LMRConstant::KeyNewsCarousel);
    if (auto* header = qobject_cast<LMRPhotoListHeaderCollectionReusableView*>(
            supplementaryView(platform::ElementKind::Header, 0)))
        header->setCarousel(m_carouselData);
    // A refused or damaged reply leaves the banners held.
    m_carouselUnanswered = false;
    pictures::carousel(
        this,
        [this](const QList<LMRNewsCarouselModelPtr>& banners) {
            m_carouselData = banners;
            shell::slides::keep(m_carouselData);
            // The reload dequeues the header again, which is where it picks up the new banners.
            platform::CollectionView::reloadData();
        },
        [this](const requests::Error&) { m_carouselUnanswered = true; });
}

platform::CollectionReusableView*
LMRPhotoListCollectionView::viewForSupplementaryElement(platform::CollectionView* collectionView,
                                                        platform::ElementKind kind,
                                                        const platform::IndexPath& indexPath) {
    if (kind != platform::ElementKind::Header)
        return pictures::AlbumCardList::viewForSupplementaryElement(collectionView, kind, indexPath);
    // The static cast relies on the constructor registering this class under the header
    // identifier.
    auto* header = static_cast<LMRPhotoListHeaderCollectionReusableView*>(
        dequeueReusableSupplementaryView(platform::ElementKind::Header, kHeaderIdentifier, indexPath));
    header->setCarousel(m_carouselData);
    return header;
}
