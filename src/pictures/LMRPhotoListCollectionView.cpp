#include "LMRPhotoListCollectionView.h"

#include "LMRPhotoListCollectionViewFlowLayout.h"
#include "LMRPhotoListHeaderCollectionReusableView.h"
#include "core/CacheManager.h"
#include "core/HTTPManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"
#include "shell/Function.h"

namespace {
pictures::AlbumListView::Settings latestSettings() {
    pictures::AlbumListView::Settings s;
    s.cellIdentifier = LMRPhotoListCollectionView::kCellIdentifier;
    s.cacheKey = LMRConstant::KeyPhotoList;
    s.rawReplies = true;
    s.timeout = 30;
    s.forgetUnlikedOnFirstPage = true;
    return s;
}
} // namespace

LMRPhotoListCollectionView::LMRPhotoListCollectionView(QWidget* parent)
    : pictures::AlbumListView(latestSettings(), new LMRPhotoListCollectionViewFlowLayout, parent) {
    LMRNewsCarouselModel::registerForArchiving();
    registerSupplementaryView<LMRPhotoListHeaderCollectionReusableView>(platform::ElementKind::Header,
                                                                        kHeaderIdentifier);
    setUp(QMarginsF(0, 0, 0, 10));
    loadCarousel();
}

QList<LMRPhotoListModelPtr> LMRPhotoListCollectionView::heldAlbums() const {
    return platform::recordsFrom<LMRPhotoListModel>(
        platform::recordList(LMRConfigManager::sharedInstance()->photoList()));
}

void LMRPhotoListCollectionView::keepAlbums(const QList<LMRPhotoListModelPtr>& albums) {
    auto& photoList = LMRConfigManager::sharedInstance()->photoList();
    photoList.clear();
    for (const auto& album : albums)
        photoList.append(album);
    pictures::AlbumListView::keepAlbums(albums);
}

void LMRPhotoListCollectionView::loadCarousel() {
    m_carouselData = CacheManager::records<LMRNewsCarouselModel>(LMRConstant::KeyNewsCarousel);
    if (auto* header = qobject_cast<LMRPhotoListHeaderCollectionReusableView*>(
            supplementaryView(platform::ElementKind::Header, 0)))
        header->setCarousel(m_carouselData);
    HTTPManager::manager(this)->GET(LMRConstant::URLStartupSlider(), {}, [this](const ReplyEnvelope& reply) {
        if (!reply.isSuccess()) return;
        const QVariant data = reply.data();
        // A `data` that is no list is a damaged reply: the banners held stay.
        if (!Function::empty(data) && data.typeId() != QMetaType::QVariantList) return;
        m_carouselData.clear();
        for (const QVariant& element : data.toList())
            if (element.typeId() == QMetaType::QVariantMap)
                m_carouselData.append(std::make_shared<LMRNewsCarouselModel>(element.toMap()));
        CacheManager::saveRecords(m_carouselData, LMRConstant::KeyNewsCarousel);
        platform::CollectionView::reloadData();
    });
}

platform::CollectionReusableView*
LMRPhotoListCollectionView::viewForSupplementaryElement(platform::CollectionView* collectionView,
                                                        platform::ElementKind kind,
                                                        const platform::IndexPath& indexPath) {
    if (kind != platform::ElementKind::Header)
        return pictures::AlbumListView::viewForSupplementaryElement(collectionView, kind, indexPath);
    auto* header = static_cast<LMRPhotoListHeaderCollectionReusableView*>(
        dequeueReusableSupplementaryView(platform::ElementKind::Header, kHeaderIdentifier, indexPath));
    header->setCarousel(m_carouselData);
    return header;
}
