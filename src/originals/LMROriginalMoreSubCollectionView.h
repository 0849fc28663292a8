#pragma once

#include "platform/ui/CollectionView.h"

namespace platform {
class ImageView;
}

namespace originals {

// Side of a tile of an album row's 3 × 3 grid: t = (W − 124) / 3.
double albumRowTileSide();

} // namespace originals

// A tile of an album row's 3 × 3 grid.
class LMROriginalMoreSubCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMROriginalMoreSubCollectionViewCell(QWidget* parent = nullptr);
    platform::ImageView* coverImage = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class LMROriginalMoreSubCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMROriginalMoreSubCollectionViewFlowLayout();
};

// Nine tiles of random colours; a tile opens a painting detail without id.
class LMROriginalMoreSubCollectionView : public platform::CollectionView,
                                         public platform::CollectionViewDataSource,
                                         public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr int kTiles = 9;
    explicit LMROriginalMoreSubCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

protected:
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;
};
