#include "LMRRecommendListCollectionView.h"

#include "LMRPhotoListCollectionViewFlowLayout.h"
#include "LMRPropertyTestViewController.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "platform/Geometry.h"

namespace {
pictures::AlbumListView::Settings recommendSettings() {
    pictures::AlbumListView::Settings s;
    s.cellIdentifier = LMRRecommendListCollectionView::kCellIdentifier;
    s.cacheKey = LMRConstant::KeyRecommendPhotoList;
    // Read at every page, so a new test result counts from the next request on.
    s.parameters = [] {
        return QVariantMap{{QStringLiteral("gender"), LMRPropertyTestViewController::storedGenderGroup()}};
    };
    return s;
}

platform::CollectionViewLayout* recommendLayout() {
    auto* layout = new LMRRecomendListCollectionFlowLayout;
    layout->setFooterReferenceSize(QSizeF(platform::Screen::width() - 10, 44));
    return layout;
}
} // namespace

LMRRecommendListCollectionView::LMRRecommendListCollectionView(QWidget* parent)
    : pictures::AlbumListView(recommendSettings(), recommendLayout(), parent) {
    setUp(QMarginsF(0, 8, 0, 10));
    // Cache first: the albums of the last run until the server answers.
    const auto held = CacheManager::records<LMRPhotoListModel>(LMRConstant::KeyRecommendPhotoList);
    if (!held.isEmpty()) reloadData(held);
    loadDataWithURL();
}
