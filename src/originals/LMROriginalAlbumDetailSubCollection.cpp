/*
 * Builds a fixed grid of square tiles, each filled with a random colour. Each cell owns one image
 * view that it stretches over its content view on every resize. The collection installs a flow
 * layout of half-screen squares with no gaps and registers the cell under one identifier. It is
 * its own data source and delegate, so each cell the view asks for is dequeued by that same
 * identifier and given a fresh colour.
 */
#include "LMROriginalAlbumDetailSubCollection.h"

#include "TileColours.h"
#include "platform/base/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace {
// One string both registers and dequeues the cell, so the two uses must keep naming the same
// value.
constexpr char kAlbumDetailCell[] = "LMROriginalAlbumDetailSubCollectionCell";
} // namespace

LMROriginalAlbumDetailSubCollectionCell::LMROriginalAlbumDetailSubCollectionCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    // The image view is a child of the content view, so Qt frees it with the cell; its size is set
    // only in resizeEvent.
    paintingImageView = new platform::ImageView(contentView());
    paintingImageView->setContentMode(platform::ImageView::ContentMode::AspectFill);
}

void LMROriginalAlbumDetailSubCollectionCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    // The base handler runs first. The image then takes the content view's current rect, so the
    // tile follows every size change.
    paintingImageView->setGeometry(contentView()->rect());
}

namespace {
class AlbumDetailSubLayout : public platform::CollectionViewFlowLayout {
public:
    AlbumDetailSubLayout() {
        // Items are half the screen width square with zero spacing, so two fit per row. With a
        // width of 390 each tile is 195 × 195, and nine tiles make five rows (the last holding
        // one), 975 high.
        const double half = platform::Screen::width() / 2.0;
        setItemSize(QSizeF(half, half));
        setMinimumLineSpacing(0);
        setMinimumInteritemSpacing(0);
    }
};
} // namespace

LMROriginalAlbumDetailSubCollection::LMROriginalAlbumDetailSubCollection(QWidget* parent)
    : platform::CollectionView(new AlbumDetailSubLayout, parent) {
    setBackgroundColor(Qt::transparent);
    registerCell<LMROriginalAlbumDetailSubCollectionCell>(QString::fromLatin1(kAlbumDetailCell));
    setDataSource(this);
    setDelegate(this);
}

int LMROriginalAlbumDetailSubCollection::numberOfItemsInSection(platform::CollectionView*, int) {
    return kTiles;
}

platform::CollectionViewCell*
LMROriginalAlbumDetailSubCollection::cellForItemAtIndexPath(platform::CollectionView*,
                                                            const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMROriginalAlbumDetailSubCollectionCell*>(
        dequeueReusableCell(QString::fromLatin1(kAlbumDetailCell), indexPath));
    // The colour is picked on every dequeue, so a reused cell shows a new colour each time it is
    // handed out again.
    cell->paintingImageView->setBackgroundColor(originals::randomTileColour());
    return cell;
}
