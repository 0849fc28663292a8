/*
 * Drives the browser's thumbnail grid as the collection view's data source and delegate, reading
 * the photo count, thumbnails and selection from the XJGridOwner it is given. Item sizes, insets
 * and spacing come from separate upright and landscape column, margin and gutter values, chosen by
 * the view's current shape; a change of shape reloads the grid. Cells start their photo's load
 * when they are filled, and the load is cancelled when they stop displaying or the grid
 * disappears.
 */
#include "XJGridViewController.h"

#include "XJGridCell.h"
#include "platform/base/Geometry.h"

#include <cmath>

using platform::IndexPath;

XJGridViewController::XJGridViewController(QObject* parent) : platform::ViewController(parent) {
    const QSize screen = platform::Screen::bounds().size();
    // A screen whose longer side is 480 gets its own upright and landscape layout values.
    if (qMax(screen.width(), screen.height()) == 480) {
        m_columns = 3;
        m_columnsL = 4;
        m_margin = 0;
        m_marginL = 1;
        m_gutter = 5;
        m_gutterL = 2;
    }
}

XJGridViewController::~XJGridViewController() = default;

platform::CollectionView* XJGridViewController::collectionView() {
    // Calling view() loads the view first, so m_collectionView is set before it is returned.
    view();
    return m_collectionView;
}

void XJGridViewController::loadView() {
    m_collectionView = new platform::CollectionView(new platform::CollectionViewFlowLayout);
    m_collectionView->resize(platform::Screen::bounds().size());
    setView(m_collectionView);
}

void XJGridViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    // Each cell the view makes forwards its toggle to the browser with its current index, so a
    // reused cell reports the item it now shows.
    m_collectionView->registerCell<XJGridCell>(kReuseIdentifier, [this](XJGridCell* cell) {
        connect(cell, &XJGridCell::selectionToggled, this, [this, cell] {
            if (XJGridOwner* browser = m_browser.get())
                browser->setPhotoSelected(cell->isSelected(), cell->index());
        });
    });
    m_collectionView->setAlwaysBounceVertical(true);
    m_collectionView->setBackgroundColor(Qt::white);
    m_collectionView->setContentInset(QMarginsF(0, 0, 0, 50));
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
    // Remembered so that viewDidLayoutSubviews can tell when the shape changes.
    m_laidOutUpright = isUpright();
}

bool XJGridViewController::isUpright() const {
    // Before the view exists the screen's bounds decide, and a square counts as upright.
    const QSize size = m_collectionView ? m_collectionView->size() : platform::Screen::bounds().size();
    return size.height() >= size.width();
}

qreal XJGridViewController::columnsFor(int item) const {
    if (item == 0) return 1;
    return isUpright() ? m_columns : m_columnsL;
}

int XJGridViewController::numberOfItemsInSection(platform::CollectionView*, int) {
    XJGridOwner* browser = m_browser.get();
    // Counts beyond INT_MAX are clamped to it.
    return browser ? int(qMin<std::size_t>(browser->numberOfPhotos(), std::size_t(INT_MAX))) : 0;
}

platform::CollectionViewCell*
XJGridViewController::cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                             const IndexPath& indexPath) {
    auto* cell = static_cast<XJGridCell*>(collectionView->dequeueReusableCell(kReuseIdentifier, indexPath));
    XJGridOwner* browser = m_browser.get();
    // Without a browser, the cell is handed back unfilled.
    if (!browser) return cell;
    const std::size_t index = std::size_t(indexPath.item);
    const XJPhoto::Ptr photo = browser->thumbPhotoAtIndex(index);
    cell->setPhoto(photo);
    cell->setSelectionMode(m_selectionMode);
    cell->setIsSelected(browser->photoIsSelectedAtIndex(index));
    cell->setIndex(index);
    // A ready picture shows at once; otherwise the photo loads and the cell updates on its
    // loading-end notification.
    if (!browser->imageForPhoto(photo).isNull())
        cell->displayImage();
    else if (photo)
        photo->loadUnderlyingImageAndNotify();
    return cell;
}

void XJGridViewController::didSelectItemAtIndexPath(platform::CollectionView*, const IndexPath& indexPath) {
    if (XJGridOwner* browser = m_browser.get()) browser->showPhotoFromGrid(std::size_t(indexPath.item));
}

void XJGridViewController::didEndDisplayingCell(platform::CollectionView*, platform::CollectionViewCell* cell,
                                                const IndexPath&) {
    // Loads of cells that stop displaying are cancelled.
    if (auto* grid = qobject_cast<XJGridCell*>(cell))
        if (grid->photo()) grid->photo()->cancelAnyLoading();
}

void XJGridViewController::viewWillDisappear(bool animated) {
    // The visible cells' loads are cancelled before the grid goes.
    for (platform::CollectionViewCell* cell : m_collectionView->visibleCells())
        if (auto* grid = qobject_cast<XJGridCell*>(cell))
            if (grid->photo()) grid->photo()->cancelAnyLoading();
    platform::ViewController::viewWillDisappear(animated);
}

std::optional<QSizeF> XJGridViewController::sizeForItemAtIndexPath(platform::CollectionView* collectionView,
                                                                   const IndexPath& indexPath) {
    const bool upright = isUpright();
    const float margin = float(upright ? m_margin : m_marginL);
    const float gutter = float(upright ? m_gutter : m_gutterL);
    const float columns = float(columnsFor(indexPath.item));
    const float width = float(collectionView->boundsSize().width());
    // For example, upright defaults at width 375 give (375 − 8·2 − 0) / 3 = 119.67, floored to
    // 119; item 0 uses one column, giving 375 by 187.5.
    const qreal side = std::floor((width - gutter * (columns - 1) - 2 * margin) / columns);
    // Widths too narrow for the margins and gutters give an empty size rather than a negative one.
    if (side <= 0) return QSizeF(0, 0);
    return indexPath.item == 0 ? QSizeF(side, side / 2) : QSizeF(side, side);
}

std::optional<QMarginsF> XJGridViewController::insetForSectionAtIndex(platform::CollectionView*, int) {
    const qreal margin = isUpright() ? m_margin : m_marginL;
    return QMarginsF(margin, margin, margin, margin);
}

std::optional<qreal> XJGridViewController::minimumLineSpacingForSectionAtIndex(platform::CollectionView*,
                                                                               int) {
    return isUpright() ? m_gutter : m_gutterL;
}

std::optional<qreal> XJGridViewController::minimumInteritemSpacingForSectionAtIndex(platform::CollectionView*,
                                                                                    int) {
    return isUpright() ? m_gutter : m_gutterL;
}

void XJGridViewController::viewDidLayoutSubviews() {
    platform::ViewController::viewDidLayoutSubviews();
    if (!m_collectionView) return;
    // Sizes depend on the shape, so a turn reloads every item.
    if (isUpright() != m_laidOutUpright) {
        m_laidOutUpright = isUpright();
        m_collectionView->reloadData();
    }
    // Runs after every layout, so a remembered offset is applied again each time.
    adjustContentOffset();
}

void XJGridViewController::adjustContentOffset() {
    platform::CollectionView* cv = collectionView();
    // Lays out first, so the content size is known before the offset is set.
    cv->layoutIfNeeded();
    if (m_initialContentOffset.y() != NoOffset) {
        cv->setContentOffset(m_initialContentOffset);
        cv->layoutIfNeeded();
    }
    XJGridOwner* browser = m_browser.get();
    if (!browser || browser->numberOfPhotos() == 0) return;
    const IndexPath current{0, int(browser->currentIndex())};
    // Scrolls only when the current photo is off screen, and without animation.
    if (!cv->indexPathsForVisibleItems().contains(current))
        cv->scrollToItemAtIndexPath(current, platform::ScrollPosition::None, false);
}
