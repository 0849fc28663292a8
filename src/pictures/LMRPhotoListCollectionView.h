#pragma once

#include "AlbumListView.h"
#include "core/LMRNewsCarouselModel.h"

// The "全部" page of the picture home: the newest albums, kept in the
// configuration singleton's album list and cached under KeyPhotoList, under a
// header of banners and two tiles.
class LMRPhotoListCollectionView : public pictures::AlbumCardList {
    Q_OBJECT
public:
    static constexpr char kCellIdentifier[] = "lmrCell";
    static constexpr char kHeaderIdentifier[] = "LMRPhotoListCVHeader";

    explicit LMRPhotoListCollectionView(QWidget* parent = nullptr);

    // The banners: the cached ones at once, then the server's. When the
    // server gave none, the next page that arrives asks again.
    void loadCarousel();
    QList<LMRNewsCarouselModelPtr> carouselData() const { return m_carouselData; }

protected:
    shell::ListPaging::Request pageRequest() const override;
    // The configuration singleton holds the albums shown.
    void pageArrived() override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;

private:
    QList<LMRNewsCarouselModelPtr> m_carouselData;
    bool m_carouselUnanswered = false; // the last banner request failed
};
