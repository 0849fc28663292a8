/*
 * Draws an album row's fixed grid of nine square tiles, each painted a random colour, in a
 * collection view that does not scroll. The flow layout sizes every tile from albumRowTileSide
 * with 4-point gaps. Choosing any tile pushes a painting detail built without an id.
 */
#include "LMROriginalMoreSubCollectionView.h"

#include "TileColours.h"
#include "platform/base/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "shell/Routes.h"

namespace {
// Used for both registering and dequeuing the tile cell.
constexpr char kMoreSubCell[] = "LMROriginalMoreSubCollectionViewCell";
} // namespace

namespace originals {

double albumRowTileSide() {
    // t = (W − 124) / 3; on a 375-wide screen t ≈ 83.67, and three tiles with two 4-point gaps
    // take 3t + 8 = W − 116.
    return (platform::Screen::width() - 30 - 20 - 66 - 8) / 3.0;
}

} // namespace originals

LMROriginalMoreSubCollectionViewCell::LMROriginalMoreSubCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    coverImage = new platform::ImageView(contentView());
    coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
}

void LMROriginalMoreSubCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    // The cover fills the tile at every size.
    coverImage->setGeometry(contentView()->rect());
}

LMROriginalMoreSubCollectionViewFlowLayout::LMROriginalMoreSubCollectionViewFlowLayout() {
    const double t = originals::albumRowTileSide();
    setItemSize(QSizeF(t, t));
    setMinimumLineSpacing(4);
    setMinimumInteritemSpacing(4);
}

LMROriginalMoreSubCollectionView::LMROriginalMoreSubCollectionView(QWidget* parent)
    : platform::CollectionView(new LMROriginalMoreSubCollectionViewFlowLayout, parent) {
    setBackgroundColor(Qt::transparent);
    // All nine tiles are meant to be visible at once, so the grid never scrolls.
    setScrollEnabled(false);
    registerCell<LMROriginalMoreSubCollectionViewCell>(QString::fromLatin1(kMoreSubCell));
    setDataSource(this);
    setDelegate(this);
}

int LMROriginalMoreSubCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return kTiles;
}

platform::CollectionViewCell*
LMROriginalMoreSubCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                         const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMROriginalMoreSubCollectionViewCell*>(
        dequeueReusableCell(QString::fromLatin1(kMoreSubCell), indexPath));
    // A new random colour is drawn each time a tile is dequeued, so a tile may change colour when
    // the grid reloads.
    cell->coverImage->setBackgroundColor(originals::randomTileColour());
    return cell;
}

void LMROriginalMoreSubCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                                const platform::IndexPath&) {
    // The detail gets an empty PaintingDetail, whatever tile was chosen.
    shell::routes::push(this, shell::routes::make(shell::routes::PaintingDetail{}));
}
