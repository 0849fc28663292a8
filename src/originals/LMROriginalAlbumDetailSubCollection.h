/*
 * Declares the tile cell, whose public image view the grid recolours, and the grid that shows
 * kTiles of them as its own data source and delegate.
 */
#pragma once

#include "platform/ui/CollectionView.h"

namespace platform {
class ImageView;
}

// A tile of an album detail's picture grid.
class LMROriginalAlbumDetailSubCollectionCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMROriginalAlbumDetailSubCollectionCell(QWidget* parent = nullptr);
    // Created in the constructor as a child of the content view and left public so the grid can
    // set its colour.
    platform::ImageView* paintingImageView = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Nine tiles of W/2 × W/2 in random colours; a tap does nothing.
class LMROriginalAlbumDetailSubCollection : public platform::CollectionView,
                                            public platform::CollectionViewDataSource,
                                            public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    // The count every section reports, whatever its index.
    static constexpr int kTiles = 9;
    explicit LMROriginalAlbumDetailSubCollection(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

protected:
    // Ignores both arguments and always answers kTiles.
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
};
