/*
 * Lays out and drives the download grid. The flow layout sizes two cards a row from the screen
 * width. The view is its own data source and delegate, and it reads every row by index from the
 * shared pictures::DownloadStore records. Each dequeued cell gets its record and this view as its
 * delegate, so a card's delete button comes back here through tapDeletePicture. A tap on a running
 * download marks its record interrupted and refreshes the card. A tap on a finished one checks its
 * files again before the album viewer is pushed.
 */
#include "LMRDownloadListCollectionView.h"

#include "DownloadStore.h"
#include "LMRDownloadManager.h"
#include "LMRPhotoBrowserViewController.h"
#include "platform/base/Geometry.h"
#include "platform/ui/NavigationController.h"

#include <QPointer>

LMRDownloadListCollectionViewFlowLayout::LMRDownloadListCollectionViewFlowLayout() {
    setItemSize(cardSize());
    setMinimumInteritemSpacing(15);
    setMinimumLineSpacing(15);
}

QSizeF LMRDownloadListCollectionViewFlowLayout::cardSize() {
    // The two columns share what is left after the 10-point insets on both sides and the 15-point
    // gap. On a 375-point screen, (375 - 15 - 10 - 10) * 0.5 = 170 wide and 170 / 6 * 5 + 3 ≈
    // 144.7 high. The extra 3 is the room the cell keeps below its card for the shadow.
    const qreal w = (platform::Screen::width() - 15 - 10 - 10) * 0.5;
    return {w, w / 6 * 5 + 3};
}

LMRDownloadListCollectionView::LMRDownloadListCollectionView(QWidget* parent)
    : platform::CollectionView(new LMRDownloadListCollectionViewFlowLayout, parent) {
    registerCell<LMRDownloadListCollectionViewCell>(LMRDownloadListCollectionViewCell::ReuseIdentifier);
    setContentInset(QMarginsF(10, 10, 10, 10));
    setContentOffset(QPointF(-10, -10));
    setAlwaysBounceVertical(true);
    setDataSource(this);
    setDelegate(this);
}

LMRDownloadListModelPtr LMRDownloadListCollectionView::recordAt(int item) const {
    // QList::value gives a null pointer for an index outside the list, which
    // didSelectItemAtIndexPath checks before using the record.
    return pictures::DownloadStore::shared().records().value(item);
}

int LMRDownloadListCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return int(pictures::DownloadStore::shared().records().size());
}

platform::CollectionViewCell*
LMRDownloadListCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                      const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRDownloadListCollectionViewCell*>(
        dequeueReusableCell(LMRDownloadListCollectionViewCell::ReuseIdentifier, indexPath));
    cell->setModel(recordAt(indexPath.item));
    cell->setDelegate(this);
    return cell;
}

void LMRDownloadListCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                             const platform::IndexPath& indexPath) {
    const auto record = recordAt(indexPath.item);
    if (!record) return;
    switch (record->status()) {
    case LMRDownloadStatusDownloading:
        // Only the status changes here. The chain sees it before it fetches the next page's
        // thumbnail, or when a pending retry fires, and stops there.
        record->setStatus(LMRDownloadStatusInterrupted);
        // The card is refreshed only when the list hands back a cell for the row.
        if (auto* cell = static_cast<LMRDownloadListCollectionViewCell*>(cellForItemAtIndexPath(indexPath)))
            cell->handleDownloadStatus();
        break;
    case LMRDownloadStatusDone:
        // Its files gone, it shows as interrupted (its card hears of it) instead of opening.
        if (!record->checkFilesOfDone(true)) openAlbum(record);
        break;
    default:
        break;
    }
}

void LMRDownloadListCollectionView::openAlbum(const LMRDownloadListModelPtr& record) {
    shell::routes::AlbumViewer album(record->dataID);
    album.downloadRecord = record;
    album.guessCollection = record->guessCollection;
    shell::routes::push(this, LMRPhotoBrowserViewController::make(album));
}

void LMRDownloadListCollectionView::tapDeletePicture(LMRDownloadListCollectionViewCell* cell) {
    QPointer<LMRDownloadListCollectionView> self(this);
    // The deletion answers through a callback, and the grid may be destroyed by then. The QPointer
    // turns that case into a no-op instead of a reload on a dead view.
    LMRDownloadManager::deletePhotoCollection(cell->model(), [self] {
        if (self) self->reloadData();
    });
}
