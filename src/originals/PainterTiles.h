#pragma once

#include "platform/ui/CollectionView.h"

#include <QColor>
#include <QtGlobal>

namespace platform {
class ImageView;
}

namespace originals {

// The colour of a placeholder tile, drawn anew each time a tile is shown: red,
// green and blue each a whole number from 0 to 254 over 255, opaque. Every
// tile takes it from one source, which a test can seed.
QColor randomTileColour();
void seedTileColours(quint32 seed);

// Side of a tile of an album row's 3 × 3 grid: t = (W − 124) / 3.
double albumRowTileSide();

} // namespace originals

// ------------------------------------------------------------ an album row's 3 × 3 grid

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

// ------------------------------------------------------------ an album detail's picture grid

class LMROriginalAlbumDetailSubCollectionCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMROriginalAlbumDetailSubCollectionCell(QWidget* parent = nullptr);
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
    static constexpr int kTiles = 9;
    explicit LMROriginalAlbumDetailSubCollection(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

protected:
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
};

// The albums feed's layout: 15 between lines, a footer W × 50.
class LMROriginalAlbumCollectionViewFL : public platform::CollectionViewFlowLayout {
public:
    LMROriginalAlbumCollectionViewFL();
};
