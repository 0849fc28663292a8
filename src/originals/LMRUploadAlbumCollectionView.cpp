/*
 * Shows the chosen pictures as square tiles, four to a line, with an add tile after the last one.
 * The grid is its own data source and delegate. Each reload counts tiles through
 * numberOfItemsInSection, which first runs the owner's block, and then fills cells from the
 * thumbnail list. Tapping the add tile opens the photo picker, whose result returns through
 * didFinishPicking. Tapping a picture opens the browser, whose block drops the matching thumbnail
 * and reloads.
 */
#include "LMRUploadAlbumCollectionView.h"

#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/services/Services.h"
#include "platform/ui/ImageView.h"
#include "shell/Function.h"
#include "shell/Routes.h"

namespace {
constexpr char kUploadCell[] = "LMRUploadAlbumCollectionViewCell";
} // namespace

LMRUploadAlbumCollectionViewCell::LMRUploadAlbumCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    coverImage = new platform::ImageView(contentView());
    coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
}

void LMRUploadAlbumCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    // Keeps the cover filling the whole cell at every resize, so the aspect-fill crop always
    // matches the tile.
    coverImage->setGeometry(contentView()->rect());
}

LMRUploadAlbumCollectionViewFlowLayout::LMRUploadAlbumCollectionViewFlowLayout() {
    const double t = LMRUploadAlbumCollectionView::tileSide();
    setItemSize(QSizeF(t, t));
    setMinimumLineSpacing(5);
    setMinimumInteritemSpacing(5);
}

double LMRUploadAlbumCollectionView::tileSide() {
    // The 25 is the 5 left and 5 right section insets plus three 5-point gaps: on a 375-wide
    // screen a tile is (375 − 25) / 4 = 87.5, and 4 × 87.5 + 25 = 375.
    return (platform::Screen::width() - 25) / 4.0;
}

LMRUploadAlbumCollectionView::LMRUploadAlbumCollectionView(QWidget* parent)
    : platform::CollectionView(new LMRUploadAlbumCollectionViewFlowLayout, parent) {
    setBackgroundColor(Qt::transparent);
    registerCell<LMRUploadAlbumCollectionViewCell>(QString::fromLatin1(kUploadCell));
    setDataSource(this);
    setDelegate(this);
}

int LMRUploadAlbumCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    // The owner's block runs before the count is returned, so it sees the picture count this
    // reload is about to show.
    if (m_block) m_block();
    // The add tile is always counted: with nine pictures there are ten tiles, the last one showing
    // the disabled image.
    return pictureCount() + 1;
}

platform::CollectionViewCell*
LMRUploadAlbumCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                     const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRUploadAlbumCollectionViewCell*>(
        dequeueReusableCell(QString::fromLatin1(kUploadCell), indexPath));
    const int r = indexPath.item;
    // The add tile is disabled when it would be the tenth.
    m_addTile = QString::fromLatin1(pictureCount() >= kMaxPictures ? kAddDisabled : kAddEnabled);
    cell->coverImage->setImage(r < pictureCount() ? m_thumbnails.at(r) : platform::Images::named(m_addTile));
    return cell;
}

std::optional<QMarginsF> LMRUploadAlbumCollectionView::insetForSectionAtIndex(platform::CollectionView*,
                                                                              int) {
    return QMarginsF(5, 8, 5, 8);
}

void LMRUploadAlbumCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                            const platform::IndexPath& indexPath) {
    const int r = indexPath.item;
    // Index 9 can only be the add tile of a full grid, so a tap on it does nothing.
    if (r >= kMaxPictures) return;
    if (r == pictureCount()) {
        platform::MultiPickOptions options;
        options.minimumCount = 1;
        // The picker may return at most what is left, for example six when three pictures are
        // already chosen.
        options.maximumCount = kMaxPictures - pictureCount();
        options.showsNumberOfSelected = true;
        // The picker answers later; the guard drops its result if the grid has been destroyed by
        // then.
        QPointer<LMRUploadAlbumCollectionView> self(this);
        platform::Services::photoPicker().pickImages(
            options, window(),
            [self](const platform::MultiPickResult& result) {
                if (self) self->didFinishPicking(result);
            },
            this);
        return;
    }
    auto* browser = new LMRAlbumBrowserViewController;
    browser->setIndex(r);
    browser->setImageArray(m_full);
    QPointer<LMRUploadAlbumCollectionView> self(this);
    QPointer<LMRAlbumBrowserViewController> shown(browser);
    browser->setBlock([self, shown] {
        if (!self || !shown) return;
        const int at = shown->index();
        // The browser's index at the time the block runs, which may differ from the tapped one,
        // picks the thumbnail to drop; an index outside the list removes nothing but the grid
        // still reloads.
        if (at >= 0 && at < self->m_thumbnails.size()) self->m_thumbnails.removeAt(at);
        self->reloadData();
    });
    shell::routes::push(this, browser);
}

void LMRUploadAlbumCollectionView::didFinishPicking(const platform::MultiPickResult& result) {
    if (result.cancelled) return;
    for (const platform::PickedAsset& asset : result.assets) {
        // Stops at nine even if the picker returned more, keeping thumbnails and full pictures
        // appended in pairs.
        if (pictureCount() >= kMaxPictures) break;
        m_thumbnails << asset.thumbnail;
        m_full->append(asset.fullImage);
    }
    reloadData();
}
