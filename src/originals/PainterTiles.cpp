/*
 * Draws placeholder grids of plain coloured square tiles, with no pictures, for album rows and
 * album details. Both collection views report kTiles items. Each dequeued cell gets a fresh random
 * colour from one shared generator, so colours change whenever cells are reused or reloaded.
 * seedTileColours reseeds that generator to make the colour sequence repeatable. Tile sizes come
 * from the screen width, which is read once when each layout is built.
 */
#include "PainterTiles.h"

#include "platform/base/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "shell/Routes.h"

#include <QRandomGenerator>

namespace {
constexpr char kMoreSubCell[] = "LMROriginalMoreSubCollectionViewCell";
constexpr char kAlbumDetailCell[] = "LMROriginalAlbumDetailSubCollectionCell";

// One generator serves all tiles. It is seeded once from the global generator on first use, and
// seedTileColours reseeds this same object.
QRandomGenerator& tileSource() {
    static QRandomGenerator source(QRandomGenerator::global()->generate());
    return source;
}
} // namespace

namespace originals {

// Draws red, green, then blue, each with bounded(255), giving 0 to 254 divided by 255. A draw of
// 127 gives about 0.498, and no channel ever reaches 1. Alpha is always 1.
QColor randomTileColour() {
    QRandomGenerator& source = tileSource();
    const auto part = [&source] { return double(source.bounded(255)) / 255.0; };
    const double r = part();
    const double g = part();
    const double b = part();
    return QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
}

void seedTileColours(quint32 seed) {
    tileSource().seed(seed);
}

// A third of the width left after 124 points of margins: on a 375-wide screen (375 − 124) / 3 ≈
// 83.67.
double albumRowTileSide() {
    return (platform::Screen::width() - 30 - 20 - 66 - 8) / 3.0;
}

} // namespace originals

// ------------------------------------------------------------ an album row's 3 × 3 grid

LMROriginalMoreSubCollectionViewCell::LMROriginalMoreSubCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    coverImage = new platform::ImageView(contentView());
    coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
}

void LMROriginalMoreSubCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    coverImage->setGeometry(contentView()->rect());
}

LMROriginalMoreSubCollectionViewFlowLayout::LMROriginalMoreSubCollectionViewFlowLayout() {
    // Three square tiles with two 4-point gaps span W − 116: on a 375 screen, 3 × 83.67 + 8 = 259.
    const double t = originals::albumRowTileSide();
    setItemSize(QSizeF(t, t));
    setMinimumLineSpacing(4);
    setMinimumInteritemSpacing(4);
}

LMROriginalMoreSubCollectionView::LMROriginalMoreSubCollectionView(QWidget* parent)
    : platform::CollectionView(new LMROriginalMoreSubCollectionViewFlowLayout, parent) {
    setBackgroundColor(Qt::transparent);
    // Scrolling is off, so the grid stays a fixed block inside its row.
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
    // The colour is drawn on every dequeue, not once per item, so the same tile can change colour
    // on a reload.
    cell->coverImage->setBackgroundColor(originals::randomTileColour());
    return cell;
}

void LMROriginalMoreSubCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                                const platform::IndexPath&) {
    // Every tile pushes the same route, built from a default-constructed PaintingDetail, whichever
    // tile is picked.
    shell::routes::push(this, shell::routes::make(shell::routes::PaintingDetail{}));
}

// ------------------------------------------------------------ an album detail's picture grid

LMROriginalAlbumDetailSubCollectionCell::LMROriginalAlbumDetailSubCollectionCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    paintingImageView = new platform::ImageView(contentView());
    paintingImageView->setContentMode(platform::ImageView::ContentMode::AspectFill);
}

void LMROriginalAlbumDetailSubCollectionCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    paintingImageView->setGeometry(contentView()->rect());
}

namespace {
class AlbumDetailSubLayout : public platform::CollectionViewFlowLayout {
public:
    AlbumDetailSubLayout() {
        // Squares half the screen wide with no gaps give two per row: 187.5 points each on a 375
        // screen.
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
    // Same per-dequeue random colour as the album row tiles.
    cell->paintingImageView->setBackgroundColor(originals::randomTileColour());
    return cell;
}

// Only the 15-point line spacing and a full-width 50-point footer are set; item size isn't set
// here.
LMROriginalAlbumCollectionViewFL::LMROriginalAlbumCollectionViewFL() {
    setMinimumLineSpacing(15);
    setFooterReferenceSize(QSizeF(platform::Screen::width(), 50));
}
