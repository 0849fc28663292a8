/*
 * Controls a paged photo viewer. It asks its delegate for the photo count and for each photo
 * lazily, caches them per index, and shows them in a horizontal paging scroll view. Only pages
 * overlapping the visible area exist, and up to two spare pages are kept for reuse. Scrolling
 * drives tilePages and didStartViewingPageAtIndex, which keep full pictures only for the current
 * page and its two neighbours and start neighbour preloads once the current picture is in.
 * Load-end notifications from XJPhoto are routed back to the page showing that photo. The
 * navigation bar, toolbar and captions fade and slide together and hide after a delay. An optional
 * grid child controller slides over the pages.
 */
#include "XJPhotoBrowser.h"

#include "XJCaptionView.h"
#include "XJGridViewController.h"
#include "XJZoomingScrollView.h"
#include "platform/base/Geometry.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"

#include <QApplication>
#include <QMouseEvent>
#include <cmath>

using platform::BarButtonItem;
using platform::ViewAnimation;

namespace {

// The landscape height applies whenever the bounds are wider than they are tall.
constexpr int kToolbarHeight = 44;
constexpr int kToolbarHeightLandscape = 32;
constexpr qreal kFixedSpaceWidth = 32;
// Spare pages beyond this count are deleted after each tiling pass.
constexpr int kMaxRecycledPages = 2;
// A press must be held for 500 ms and must not drift more than 10 px, measured in global
// coordinates.
constexpr qint64 kLongPressMs = 500;
constexpr qreal kLongPressSlop = 10;

// Returns the key text unchanged, decoded as UTF-8, so titles show the keys exactly as written.
QString localized(const char* key) {
    return QString::fromUtf8(key);
}

} // namespace

// Reports a press held still inside a view (children included) for the
// platform's long-press time. Once it has fired, the press is cancelled for the
// view under the finger, so that lifting it is no tap.
class XJLongPressDetector : public QObject {
public:
    // Parented to the watched view, so it is destroyed with that view. The filter is installed on
    // the whole application, so presses on any child widget are seen before that child gets them.
    XJLongPressDetector(QWidget* view, std::function<void()> began)
        : QObject(view), m_view(view), m_began(std::move(began)) {
        qApp->installEventFilter(this);
    }
    // A pending timer would otherwise call fire() on a destroyed detector.
    ~XJLongPressDetector() override { platform::Scheduler::instance().cancel(m_timer); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // While fire() sends its own synthetic release, every event passes through without being
        // acted on.
        if (m_cancelling) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            auto* w = qobject_cast<QWidget*>(watched);
            // Only left-button presses on the view or one of its descendants arm the timer. A new
            // press first disarms any earlier one.
            if (e->button() != Qt::LeftButton || !w || !(w == m_view || m_view->isAncestorOf(w))) break;
            stop();
            m_target = w;
            m_pressAt = e->globalPosition();
            m_timer = platform::Scheduler::instance().postAfter(
                kLongPressMs, [this] { fire(); }, this);
            break;
        }
        case QEvent::MouseMove:
            // Only matters while armed. Example: a drift of (6, 8) is exactly 10 px and keeps the
            // timer running, while (6, 9), about 10.8 px, disarms it.
            if (m_timer) {
                const QPointF d = static_cast<QMouseEvent*>(event)->globalPosition() - m_pressAt;
                if (std::hypot(d.x(), d.y()) > kLongPressSlop) stop();
            }
            break;
        case QEvent::MouseButtonRelease:
            // Any release disarms the timer, wherever it happens.
            stop();
            break;
        default:
            break;
        }
        // No event is ever consumed. The filter only observes.
        return false;
    }

private:
    void fire() {
        m_timer = 0;
        // The pressed widget may have been deleted while the timer ran, in which case no release
        // is sent.
        if (QPointer<QWidget> target = m_target) {
            // The release is placed far outside any widget, so the target sees the press end away
            // from itself.
            const QPointF far(-100000, -100000);
            QMouseEvent cancel(QEvent::MouseButtonRelease, far, far, Qt::LeftButton, Qt::NoButton,
                               Qt::NoModifier);
            m_cancelling = true;
            QCoreApplication::sendEvent(target, &cancel);
            m_cancelling = false;
        }
        // The callback runs after the press is cancelled, whether or not a target was still alive.
        m_began();
    }
    // A zero id means not armed, which is what the MouseMove case checks.
    void stop() {
        platform::Scheduler::instance().cancel(m_timer);
        m_timer = 0;
    }

    QWidget* m_view;
    std::function<void()> m_began;
    platform::Scheduler::TaskId m_timer = 0;
    QPointF m_pressAt;
    QPointer<QWidget> m_target;
    bool m_cancelling = false;
};

// ---------------------------------------------------------------- creation

XJPhotoBrowser::XJPhotoBrowser(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
    // Observes load-end notifications from every photo. handlePhotoLoadingDidEnd ignores photos
    // that no visible page shows.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, XJPHOTO_LOADING_DID_END_NOTIFICATION, [this](const platform::Notification& n) {
            handlePhotoLoadingDidEnd(XJPhoto::fromNotificationObject(n.object));
        });
}

XJPhotoBrowser::XJPhotoBrowser(XJPhotoBrowserDelegate* delegate, QObject* parent) : XJPhotoBrowser(parent) {
    setDelegate(delegate);
}

// Timers are cancelled and the scroll delegate is detached first, so teardown cannot call back
// into this object. Then every picture, the current one included, is unloaded.
XJPhotoBrowser::~XJPhotoBrowser() {
    cancelControlHiding();
    cancelPreviousPerformRequests();
    if (m_pagingScrollView) m_pagingScrollView->setDelegate(nullptr);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    releaseAllUnderlyingPhotos(false);
    platform::ImageLoader::shared().clearMemory();
    // The top view and toolbar are deleted here only when they have no parent. A parented widget
    // goes away with its widget tree.
    if (m_myTopView && !m_myTopView->parent()) delete m_myTopView;
    if (m_toolbar && !m_toolbar->parent()) delete m_toolbar;
}

// The previous top view is deleted. A new one is attached now only while the grid is showing;
// otherwise showGrid attaches it later.
void XJPhotoBrowser::setMyTopView(QWidget* view) {
    if (m_myTopView == view) return;
    delete m_myTopView;
    m_myTopView = view;
    if (view && isViewLoaded() && m_gridController) {
        view->setParent(this->view());
        view->show();
        view->raise();
    }
}

// ---------------------------------------------------------------- data

std::size_t XJPhotoBrowser::numberOfPhotos() {
    // The count is cached, a missing delegate included (cached as 0), until reloadData resets it.
    if (!m_photoCount) {
        XJPhotoBrowserDelegate* d = delegate();
        m_photoCount = d ? d->numberOfPhotosInPhotoBrowser(this) : 0;
    }
    return *m_photoCount;
}

// A delegate photo is cached and its index is recorded in m_fetched, so didStartViewingPageAtIndex
// can release it later. A null answer is not cached, so the delegate is asked again next time.
XJPhoto::Ptr XJPhotoBrowser::photoAtIndex(std::size_t index) {
    if (index >= m_photos.size()) return nullptr;
    if (m_photos[index]) return m_photos[index];
    if (!delegate()) return nullptr;
    XJPhoto::Ptr photo = delegate()->photoAtIndex(this, index);
    if (photo) {
        m_photos[index] = photo;
        m_fetched.insert(index);
    }
    return photo;
}

// Thumbnails are cached but never recorded in m_fetched, so paging does not release them. Only
// delegates that report thumbnail support are asked.
XJPhoto::Ptr XJPhotoBrowser::thumbPhotoAtIndex(std::size_t index) {
    if (index >= m_thumbPhotos.size()) return nullptr;
    if (m_thumbPhotos[index]) return m_thumbPhotos[index];
    if (!delegate() || !delegate()->respondsToThumbPhotoAtIndex()) return nullptr;
    XJPhoto::Ptr photo = delegate()->thumbPhotoAtIndex(this, index);
    if (photo) m_thumbPhotos[index] = photo;
    return photo;
}

// Returns the picture if it is loaded. Otherwise it starts a load and returns a null image, and
// the picture arrives later through the load-end notification.
QImage XJPhotoBrowser::imageForPhoto(const XJPhoto::Ptr& photo) {
    if (!photo) return {};
    const QImage image = photo->underlyingImage();
    if (!image.isNull()) return image;
    photo->loadUnderlyingImageAndNotify();
    return {};
}

void XJPhotoBrowser::clampCurrentIndex() {
    const std::size_t n = numberOfPhotos();
    // Example: a stored index of 7 with 5 photos becomes 4. With no photos the index becomes 0.
    m_currentPageIndex = n == 0 ? 0 : qMin(m_currentPageIndex, n - 1);
}

void XJPhotoBrowser::reloadData() {
    // The count is reset first, so the delegate is asked for it again.
    m_photoCount.reset();
    const std::size_t n = numberOfPhotos();
    // Runs while m_photos still holds the old photos, so their pictures are unloaded before the
    // arrays are refilled with empty slots of the new size.
    releaseAllUnderlyingPhotos(true);
    m_photos.assign(n, nullptr);
    m_thumbPhotos.assign(n, nullptr);
    m_fetched.clear();
    clampCurrentIndex();
    if (isViewLoaded()) {
        removePages();
        performLayout();
        view()->updateGeometry();
    }
    if (m_gridController) m_gridController->collectionView()->reloadData();
}

void XJPhotoBrowser::releaseAllUnderlyingPhotos(bool preserveCurrent) {
    XJPhoto::Ptr current;
    // Keeping the current photo's picture stops a reload or memory warning from blanking the page
    // on screen. Thumbnails are always unloaded.
    if (preserveCurrent && m_currentPageIndex < m_photos.size()) current = m_photos[m_currentPageIndex];
    for (const XJPhoto::Ptr& photo : m_photos)
        if (photo && photo != current) photo->unloadUnderlyingImage();
    for (const XJPhoto::Ptr& thumb : m_thumbPhotos)
        if (thumb) thumb->unloadUnderlyingImage();
}

void XJPhotoBrowser::setCurrentPhotoIndex(std::size_t index) {
    const std::size_t n = numberOfPhotos();
    m_currentPageIndex = n == 0 ? 0 : qMin(index, n - 1);
    if (isViewLoaded()) {
        jumpToPageAtIndex(m_currentPageIndex, false);
        // Before the view is active, scroll callbacks are ignored, so the pages must be tiled
        // here.
        if (!m_viewIsActive) tilePages();
        // The index was stored before the jump, so the scroll did not count
        // as a change of page: the layout pass that would follow here does.
        didStartViewingPageAtIndex(m_currentPageIndex);
    }
}

void XJPhotoBrowser::jumpToPageAtIndex(std::size_t index, bool animated) {
    // An index at or past the end leaves the offset alone. This is how the next button does
    // nothing on the last page. Hiding is still scheduled.
    if (index < numberOfPhotos()) {
        m_pagingScrollView->setContentOffset(contentOffsetForPageAtIndex(index), animated);
        updateNavigation();
    }
    hideControlsAfterDelay();
}

bool XJPhotoBrowser::photoIsSelectedAtIndex(std::size_t index) {
    // Without selection buttons the delegate is not asked at all.
    return m_displaySelectionButtons && delegate() && delegate()->isPhotoSelectedAtIndex(this, index);
}

void XJPhotoBrowser::setPhotoSelected(bool selected, std::size_t index) {
    if (m_displaySelectionButtons && delegate())
        delegate()->photoAtIndexSelectedChanged(this, index, selected);
}

// ---------------------------------------------------------------- geometry

qreal XJPhotoBrowser::pageWidth() const {
    // The width of one slot, which includes padding, so 0 before the view loads.
    return m_pagingScrollView ? m_pagingScrollView->boundsSize().width() : 0;
}

QRect XJPhotoBrowser::frameForPagingScrollView() const {
    const QRect bounds =
        isViewLoaded() ? const_cast<XJPhotoBrowser*>(this)->view()->rect() : platform::Screen::bounds();
    // The paging view sticks out by kPagePadding on each side, which leaves a gap between photos.
    // Example: with padding 10 and a width of 375, x is -10 and the width is 395.
    return QRect(bounds.x() - kPagePadding, bounds.y(), bounds.width() + 2 * kPagePadding, bounds.height());
}

QRect XJPhotoBrowser::frameForPageAtIndex(std::size_t index) const {
    const QSizeF size =
        m_pagingScrollView ? m_pagingScrollView->boundsSize() : QSizeF(frameForPagingScrollView().size());
    // Each photo sits centred in its slot. Example: with a slot width of 395 and padding 10, index
    // 2 starts at x 800 and is 375 wide.
    return QRectF(size.width() * qreal(index) + kPagePadding, 0, size.width() - 2 * kPagePadding,
                  size.height())
        .toAlignedRect();
}

QSize XJPhotoBrowser::contentSizeForPagingScrollView() {
    const QSizeF size = m_pagingScrollView->boundsSize();
    return QSizeF(size.width() * qreal(numberOfPhotos()), size.height()).toSize();
}

QPoint XJPhotoBrowser::contentOffsetForPageAtIndex(std::size_t index) const {
    // Example: a slot width of 395 and index 2 give an offset of 790.
    return QPointF(pageWidth() * qreal(index), 0).toPoint();
}

QRect XJPhotoBrowser::frameForToolbar() const {
    const QRect bounds =
        isViewLoaded() ? const_cast<XJPhotoBrowser*>(this)->view()->rect() : platform::Screen::bounds();
    const int height = bounds.width() > bounds.height() ? kToolbarHeightLandscape : kToolbarHeight;
    return QRect(0, bounds.height() - height, bounds.width(), height);
}

QRect XJPhotoBrowser::frameForCaptionView(QWidget* caption, std::size_t index) const {
    const QRect page = frameForPageAtIndex(index);
    const auto* captionView = qobject_cast<XJCaptionView*>(caption);
    // XJCaptionView is measured at the page's width. Other caption widgets use their size hint.
    const int height = captionView ? captionView->sizeThatFits(QSize(page.width(), 0)).height()
                                   : caption->sizeHint().height();
    // Captions sit above the toolbar only when the toolbar is in view.
    const int bottom = page.height() - (isToolbarInView() ? m_toolbar->height() : 0);
    return QRect(page.x(), bottom - height, page.width(), height);
}

bool XJPhotoBrowser::isToolbarInView() const {
    // In view means parented. performLayout unparents the toolbar when it holds only spaces.
    return m_toolbar && m_toolbar->parentWidget() != nullptr;
}

// ---------------------------------------------------------------- view

void XJPhotoBrowser::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    // Starting on the grid forces the grid on, but the grid needs thumbnails from the delegate.
    // Without them, both the grid and the grid start are switched off.
    if (m_startOnGrid) m_enableGrid = true;
    m_enableGrid = m_enableGrid && delegate() && delegate()->respondsToThumbPhotoAtIndex();
    if (!m_enableGrid) m_startOnGrid = false;

    QWidget* v = view();
    v->setAutoFillBackground(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, Qt::white);
    v->setPalette(pal);

    m_pagingScrollView = new platform::ScrollView(v);
    m_pagingScrollView->setGeometry(frameForPagingScrollView());
    platform::fitViewport(m_pagingScrollView);
    m_pagingScrollView->setPagingEnabled(true);
    m_pagingScrollView->setDelegate(this);
    xjFillBlack(m_pagingScrollView->viewport());
    m_pagingScrollView->setContentSize(contentSizeForPagingScrollView());
    m_pagingScrollView->show();

    // Never shown: its items only decide where the action item goes.
    m_toolbar = new QWidget(v);
    m_toolbar->setGeometry(frameForToolbar());
    m_toolbar->hide();
    xjFillBlack(m_toolbar);

    if (m_displayNavArrows) {
        m_previousButton = new BarButtonItem(
            platform::Images::named(QStringLiteral("UIBarButtonItemArrowLeft")),
            [this] {
                // Only the previous button guards index 0. The next button relies on
                // jumpToPageAtIndex ignoring an index past the end.
                if (m_currentPageIndex > 0) jumpToPageAtIndex(m_currentPageIndex - 1, true);
            },
            this);
        m_nextButton = new BarButtonItem(
            platform::Images::named(QStringLiteral("UIBarButtonItemArrowRight")),
            [this] { jumpToPageAtIndex(m_currentPageIndex + 1, true); }, this);
    }
    if (m_displayActionButton)
        m_actionButton = new BarButtonItem(
            platform::Images::named(QStringLiteral("UIBarButtonItemAction")),
            [this] { actionButtonPressed(); }, this);

    // Runs after the scroll view, toolbar and buttons exist, because performLayout uses them.
    reloadData();

    // The long-press detector is parented to the paging view. A long press does the same as the
    // action button.
    new XJLongPressDetector(m_pagingScrollView, [this] { actionButtonPressed(); });
}

void XJPhotoBrowser::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    // The grid is opened here only once, before the first appearance.
    if (!m_viewHasAppearedInitially && m_startOnGrid) showGrid(false);
    navigationItem()->setRightBarButtonItem(nullptr);
}

void XJPhotoBrowser::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    // From here on, scroll callbacks tile pages and track the current index.
    m_viewIsActive = true;
    m_viewHasAppearedInitially = true;
}

void XJPhotoBrowser::viewWillDisappear(bool animated) {
    platform::NavigationController* nav = navigationController();
    // The browser is deactivated only when it has been removed from the stack, not when another
    // controller is pushed on top.
    if (nav && !nav->viewControllers().contains(this)) m_viewIsActive = false;
    if (nav) ViewAnimation::removeAnimations(nav->navigationBar());
    cancelPreviousPerformRequests();
    // Controls are shown permanently while leaving, so the navigation bar is visible for whatever
    // comes next.
    setControlsHidden(false, false, true);
    platform::ViewController::viewWillDisappear(animated);
}

void XJPhotoBrowser::viewDidLayoutSubviews() {
    platform::ViewController::viewDidLayoutSubviews();
    if (m_pagingScrollView) layoutVisiblePages();
}

void XJPhotoBrowser::didReceiveMemoryWarning() {
    // Keeps the current picture and drops all spare pages.
    releaseAllUnderlyingPhotos(true);
    qDeleteAll(m_recycledPages);
    m_recycledPages.clear();
}

// ---------------------------------------------------------------- layout

void XJPhotoBrowser::removePages() {
    // Captions are subviews of the paging view, not of their pages, so they are deleted
    // separately.
    for (XJZoomingScrollView* page : std::as_const(m_visiblePages))
        delete page->captionView();
    qDeleteAll(m_visiblePages);
    qDeleteAll(m_recycledPages);
    m_visiblePages.clear();
    m_recycledPages.clear();
}

void XJPhotoBrowser::performLayout() {
    // The flag makes scrollViewDidScroll ignore the offset changes this pass makes.
    m_performingLayout = true;
    removePages();

    // Gives the controller below a title-only back item, reusing its previous item's title, and
    // stores that previous item.
    if (platform::NavigationController* nav = navigationController()) {
        const QList<platform::ViewController*> stack = nav->viewControllers();
        const qsizetype at = stack.indexOf(this);
        if (at > 0) {
            platform::ViewController* below = stack.at(at - 1);
            platform::NavigationItem* item = below->navigationItem();
            BarButtonItem* previous = item->backBarButtonItem();
            const QString title = previous ? previous->title() : below->title();
            m_previousViewControllerBackButton = previous;
            item->setBackBarButtonItem(new BarButtonItem(title));
        }
    }

    // Toolbar layout: a grid button or a fixed space; then, with more than one photo, the arrows
    // between flexible spaces; then the action button or a fixed space.
    const std::size_t n = numberOfPhotos();
    QList<XJToolbarItem> items;
    const XJToolbarItem fixed{XJToolbarItem::Kind::FixedSpace, nullptr, kFixedSpaceWidth};
    const XJToolbarItem flexible{XJToolbarItem::Kind::FlexibleSpace, nullptr, 0};
    bool hasItems = false;
    if (m_enableGrid) {
        hasItems = true;
        auto* grid = new BarButtonItem(
            platform::Images::named(QStringLiteral("UIBarButtonItemGrid")), [this] { showGridAnimated(); },
            this);
        items << XJToolbarItem{XJToolbarItem::Kind::Button, grid, 0};
    } else {
        items << fixed;
    }
    // Example: with arrows but a single photo, the arrows are left out.
    if (m_previousButton && m_nextButton && n > 1) {
        hasItems = true;
        items << flexible << XJToolbarItem{XJToolbarItem::Kind::Button, m_previousButton, 0} << flexible
              << XJToolbarItem{XJToolbarItem::Kind::Button, m_nextButton, 0} << flexible;
    } else {
        items << flexible;
    }
    // The action button goes into the toolbar only if something else is there or a right bar item
    // already exists. Otherwise it becomes the navigation bar's right item.
    if (m_actionButton && (hasItems || navigationItem()->rightBarButtonItem())) {
        items << XJToolbarItem{XJToolbarItem::Kind::Button, m_actionButton, 0};
    } else {
        if (m_actionButton) navigationItem()->setRightBarButtonItem(m_actionButton);
        items << fixed;
    }
    // Old buttons are deleted except the three kept for the browser's lifetime. The grid button is
    // recreated on every layout.
    for (const XJToolbarItem& old : std::as_const(m_toolbarItems))
        if (old.button && old.button != m_previousButton && old.button != m_nextButton &&
            old.button != m_actionButton)
            old.button->deleteLater();
    m_toolbarItems = items;
    const bool onlySpaces = std::none_of(items.begin(), items.end(), [](const XJToolbarItem& i) {
        return i.kind == XJToolbarItem::Kind::Button;
    });
    // A toolbar with only spaces is unparented, so isToolbarInView turns false and captions move
    // down to the bottom edge. The toolbar stays hidden either way.
    m_toolbar->setParent(onlySpaces ? nullptr : view());
    m_toolbar->hide();

    updateNavigation();
    m_pagingScrollView->setContentSize(contentSizeForPagingScrollView());
    m_pagingScrollView->setContentOffset(contentOffsetForPageAtIndex(m_currentPageIndex));
    tilePages();
    m_performingLayout = false;
}

void XJPhotoBrowser::layoutVisiblePages() {
    m_performingLayout = true;
    m_toolbar->setGeometry(frameForToolbar());
    // The index is saved first and restored last, so that resizing the scroll view cannot move the
    // browser to another page.
    const std::size_t indexPriorToLayout = m_currentPageIndex;
    // showGrid sets this flag so that one layout pass does not pull the paging view back from
    // where the grid slide put it.
    if (!m_skipNextPagingScrollViewPositioning)
        platform::setFrame(m_pagingScrollView, frameForPagingScrollView());
    m_skipNextPagingScrollViewPositioning = false;
    platform::fitViewport(m_pagingScrollView);
    m_pagingScrollView->setContentSize(contentSizeForPagingScrollView());
    for (XJZoomingScrollView* page : std::as_const(m_visiblePages)) {
        m_pagingScrollView->setSubviewFrame(page, frameForPageAtIndex(page->index()));
        platform::fitViewport(page);
        if (QWidget* caption = page->captionView())
            m_pagingScrollView->setSubviewFrame(caption, frameForCaptionView(caption, page->index()));
    }
    const QRect bounds = view()->rect();
    // Zoom limits are recomputed only when the view's bounds actually changed.
    if (bounds != m_previousLayoutBounds) {
        for (XJZoomingScrollView* page : std::as_const(m_visiblePages))
            page->setMaxMinZoomScalesForCurrentBounds();
        m_previousLayoutBounds = bounds;
    }
    // Scrolls back to the same page at the new width. Example: going from a slot width of 395 to
    // 667 moves index 2 from 790 to 1334.
    m_pagingScrollView->setContentOffset(contentOffsetForPageAtIndex(indexPriorToLayout));
    tilePages();
    // Runs on every layout, which setCurrentPhotoIndex relies on.
    didStartViewingPageAtIndex(m_currentPageIndex);
    if (m_gridController) platform::setFrame(m_gridController->view(), bounds);
    m_currentPageIndex = indexPriorToLayout;
    m_performingLayout = false;
}

// ---------------------------------------------------------------- paging

void XJPhotoBrowser::tilePages() {
    if (!m_pagingScrollView) return;
    const std::size_t n = numberOfPhotos();
    const float width = float(pageWidth());
    // Without photos or width there is no page to show.
    long first = 0, last = -1;
    if (n > 0 && width > 0) {
        const QRectF visible = m_pagingScrollView->bounds();
        // Padding is allowed for on both edges. Example: with a width of 395 and padding 10, a
        // left edge of 370 gives first 0 and last 1, while a left edge of 380 gives first 1 and
        // last 1.
        first = long(std::floor((float(visible.left()) + 2 * kPagePadding) / width));
        last = long(std::floor((float(visible.right()) - 2 * kPagePadding - 1) / width));
        const long maxIndex = long(n) - 1;
        // Clamped so that scrolling past either end still names real pages.
        first = qBound(0L, first, maxIndex);
        last = qBound(0L, last, maxIndex);
    }
    // With no photos or no width, first stays 0 and last stays -1, so no index is shown and every
    // page is recycled.
    const auto shown = [&](std::size_t i) { return long(i) >= first && long(i) <= last; };

    // Iterates over a copy, because recyclePage removes pages from m_visiblePages.
    for (XJZoomingScrollView* page : QList<XJZoomingScrollView*>(m_visiblePages))
        if (!shown(page->index())) recyclePage(page);
    while (m_recycledPages.size() > kMaxRecycledPages)
        delete m_recycledPages.takeLast();

    // Only indexes that no page shows yet get a page, which is reused from the spares when one
    // exists.
    for (long i = first; i <= last; ++i) {
        const std::size_t index = std::size_t(i);
        const bool present = std::any_of(m_visiblePages.begin(), m_visiblePages.end(),
                                         [index](XJZoomingScrollView* p) { return p->index() == index; });
        if (present) continue;
        XJZoomingScrollView* page = dequeueRecycledPage();
        if (!page) page = new XJZoomingScrollView(this);
        m_visiblePages.append(page);
        m_pagingScrollView->addSubview(page, frameForPageAtIndex(index));
        configurePage(page, index);

        // The delegate's caption wins. Otherwise a photo whose caption is not null gets an
        // XJCaptionView, even if that caption is an empty string.
        QWidget* caption = delegate() ? delegate()->captionViewForPhotoAtIndex(this, index) : nullptr;
        if (!caption) {
            const XJPhoto::Ptr photo = page->photo();
            if (photo && !photo->caption().isNull()) caption = new XJCaptionView(photo);
        }
        if (caption) {
            m_pagingScrollView->addSubview(caption, frameForCaptionView(caption, index));
            // A new caption starts with the same visibility as the other controls.
            platform::setAlpha(caption, areControlsHidden() ? 0 : 1);
            page->setCaptionView(caption);
        }
    }
}

// The caption and selection button are deleted rather than reused. The page is hidden and moved to
// the spare list.
void XJPhotoBrowser::recyclePage(XJZoomingScrollView* page) {
    delete page->captionView();
    delete page->selectedButton();
    page->prepareForReuse();
    page->hide();
    m_visiblePages.removeOne(page);
    m_recycledPages.append(page);
}

XJZoomingScrollView* XJPhotoBrowser::dequeueRecycledPage() {
    // Takes the oldest spare. tilePages trims extra spares from the end.
    return m_recycledPages.isEmpty() ? nullptr : m_recycledPages.takeFirst();
}

void XJPhotoBrowser::configurePage(XJZoomingScrollView* page, std::size_t index) {
    m_pagingScrollView->setSubviewFrame(page, frameForPageAtIndex(index));
    platform::fitViewport(page);
    page->setIndex(index);
    // photoAtIndex may ask the delegate and may return null.
    page->setPhoto(photoAtIndex(index));
}

XJZoomingScrollView* XJPhotoBrowser::pageDisplayingPhoto(const XJPhoto* photo) const {
    if (!photo) return nullptr;
    // Compares raw pointers. A photo with no visible page gives nullptr.
    for (XJZoomingScrollView* page : m_visiblePages)
        if (page->photo().get() == photo) return page;
    return nullptr;
}

void XJPhotoBrowser::scrollViewDidScroll(platform::ScrollView*) {
    // Ignored before the first appearance and during layout passes.
    if (!m_viewIsActive || m_performingLayout) return;
    tilePages();
    const std::size_t n = numberOfPhotos();
    const float width = float(pageWidth());
    if (n == 0 || width <= 0) return;
    // The current page is the slot holding the centre of the visible area. Example: with a width
    // of 395 and bounds starting at x 600, the centre is 797.5 and the page is 2.
    const long index = long(std::floor(float(m_pagingScrollView->bounds().center().x()) / width));
    const std::size_t clamped = std::size_t(qBound(0L, index, long(n) - 1));
    // Acts only on a real change, so the delegate is not called on every scroll step.
    if (clamped != m_currentPageIndex) {
        m_currentPageIndex = clamped;
        didStartViewingPageAtIndex(clamped);
    }
}

void XJPhotoBrowser::scrollViewWillBeginDragging(platform::ScrollView*) {
    // Dragging fades the controls out with animation.
    setControlsHidden(true, true, false);
}

void XJPhotoBrowser::scrollViewDidEndDecelerating(platform::ScrollView*) {
    updateNavigation();
}

void XJPhotoBrowser::didStartViewingPageAtIndex(std::size_t index) {
    // With no photos, the controls stay shown permanently and nothing is loaded.
    if (numberOfPhotos() == 0) {
        setControlsHidden(false, true, true);
        return;
    }
    // Keep full pictures for this page and its neighbours only.
    for (auto it = m_fetched.begin(); it != m_fetched.end();) {
        const std::size_t i = *it;
        // Keeps indexes from index-1 to index+1. It is written as i+1 < index so an unsigned index
        // of 0 cannot underflow. Example: at index 5, photo 3 is released and photos 4 and 6 are
        // kept. A released slot is emptied, so the delegate is asked again later.
        if (i + 1 < index || i > index + 1) {
            if (XJPhoto::Ptr photo = m_photos[i]) photo->unloadUnderlyingImage();
            m_photos[i] = nullptr;
            it = m_fetched.erase(it);
        } else {
            ++it;
        }
    }
    const XJPhoto::Ptr current = photoAtIndex(index);
    // Neighbours are preloaded only once the current picture exists. Otherwise
    // handlePhotoLoadingDidEnd starts them when it arrives, so the current picture loads first.
    if (current && !current->underlyingImage().isNull()) loadAdjacentPhotosIfNecessary(current);
    // The delegate hears only about real page changes, not repeated calls for the same page.
    if (index != m_previousPageIndex) {
        if (delegate()) delegate()->didDisplayPhotoAtIndex(this, index);
        m_previousPageIndex = index;
    }
    updateNavigation();
}

void XJPhotoBrowser::handlePhotoLoadingDidEnd(XJPhoto* photo) {
    XJZoomingScrollView* page = pageDisplayingPhoto(photo);
    // Photos with no visible page are ignored, for example a neighbour preloaded before it was
    // tiled.
    if (!page) return;
    if (!photo->underlyingImage().isNull()) {
        page->displayImage();
        loadAdjacentPhotosIfNecessary(page->photo());
    } else {
        // A null picture means the load failed, so the page shows its failure view.
        page->displayImageFailure();
    }
    updateNavigation();
}

void XJPhotoBrowser::loadAdjacentPhotosIfNecessary(const XJPhoto::Ptr& photo) {
    XJZoomingScrollView* page = pageDisplayingPhoto(photo.get());
    // Only the current page preloads. A neighbour that finishes therefore does not start preloads
    // further along.
    if (!page || page->index() != m_currentPageIndex) return;
    const std::size_t index = page->index();
    const std::size_t n = numberOfPhotos();
    // Skips photos that already have their picture. loadUnderlyingImageAndNotify also ignores a
    // load already running.
    const auto preload = [this](std::size_t i) {
        if (XJPhoto::Ptr neighbour = photoAtIndex(i))
            if (neighbour->underlyingImage().isNull()) neighbour->loadUnderlyingImageAndNotify();
    };
    if (index > 0) preload(index - 1);
    if (index + 1 < n) preload(index + 1);
}

void XJPhotoBrowser::updateNavigation() {
    const std::size_t n = numberOfPhotos();
    if (m_gridController) {
        // With the grid open, the title changes only in selection mode. Without the grid, the
        // counter is used when the delegate has no titles. Example: index 2 of 9 shows "3 / 9".
        if (m_gridController->selectionMode()) setTitle(localized("Select Photos"));
    } else if (n > 1 && !(delegate() && delegate()->respondsToTitleForPhotoAtIndex())) {
        setTitle(QStringLiteral("%1 %2 %3").arg(m_currentPageIndex + 1).arg(localized("/")).arg(n));
    }
    if (m_previousButton) m_previousButton->setEnabled(m_currentPageIndex > 0);
    if (m_nextButton) m_nextButton->setEnabled(m_currentPageIndex + 1 < n);
    if (m_actionButton) {
        const XJPhoto::Ptr photo = photoAtIndex(m_currentPageIndex);
        // The action button is enabled only once the current picture is loaded, the same test
        // actionButtonPressed makes.
        m_actionButton->setEnabled(photo && !photo->underlyingImage().isNull());
    }
}

// ---------------------------------------------------------------- controls

bool XJPhotoBrowser::areControlsHidden() const {
    // The toolbar's alpha stores whether controls are hidden, even though the toolbar itself is
    // never shown. Without a toolbar the controls count as visible.
    return m_toolbar && platform::alpha(m_toolbar) == 0;
}

void XJPhotoBrowser::setNavigationBarAlpha(qreal alpha) {
    if (platform::NavigationController* nav = navigationController())
        platform::setAlpha(nav->navigationBar(), alpha);
}

void XJPhotoBrowser::applyStatusBarPreference(bool animated) {
    platform::StatusBar::shared().setHidden(prefersStatusBarHidden(), animated);
}

void XJPhotoBrowser::setControlsHidden(bool hidden, bool animated, bool permanent) {
    // Controls are forced visible when there are no photos, while the grid is open, or when they
    // are set to always show.
    if (numberOfPhotos() == 0 || m_gridController || m_alwaysShowControls) hidden = false;
    cancelControlHiding();
    if (!m_pagingScrollView) return; // the view is being torn down
    const int duration = animated ? kControlsAnimationMs : 0;
    const qreal alpha = hidden ? 0 : 1;

    // With controller-based status bar appearance, only the preference is stored and applied.
    // Otherwise the bar is set directly.
    if (m_isVCBasedStatusBarAppearance) {
        m_statusBarShouldBeHidden = hidden;
        applyStatusBarPreference(animated);
    } else {
        platform::StatusBar::shared().setHidden(hidden, animated);
    }

    QList<QWidget*> captions;
    for (XJZoomingScrollView* page : std::as_const(m_visiblePages))
        if (QWidget* caption = page->captionView()) captions << caption;

    // When controls are revealed with animation from the hidden state, the toolbar and captions
    // first jump down by kSlideDistance, so they slide up into place.
    if (m_toolbar && areControlsHidden() && !hidden && animated) {
        m_toolbar->setGeometry(frameForToolbar().translated(0, kSlideDistance));
        for (QWidget* caption : std::as_const(captions)) {
            const QRectF f = m_pagingScrollView->subviewFrame(caption);
            m_pagingScrollView->setSubviewFrame(caption, f.translated(0, kSlideDistance));
        }
    }

    // Sets the final frames and alpha. Hidden controls rest kSlideDistance below their normal
    // place.
    const auto apply = [&] {
        setNavigationBarAlpha(alpha);
        if (m_toolbar) {
            platform::setFrame(m_toolbar, frameForToolbar().translated(0, hidden ? kSlideDistance : 0));
            platform::setAlpha(m_toolbar, alpha);
        }
        for (XJZoomingScrollView* page : std::as_const(m_visiblePages)) {
            QWidget* caption = page->captionView();
            if (!caption) continue;
            const QRect rest = frameForCaptionView(caption, page->index());
            m_pagingScrollView->setSubviewFrame(caption, rest.translated(0, hidden ? kSlideDistance : 0));
            platform::setAlpha(caption, alpha);
        }
    };
    if (duration > 0)
        ViewAnimation::animate(duration, apply, {}, this);
    else
        apply();

    // Non-permanent changes schedule the automatic hide again.
    if (!permanent) hideControlsAfterDelay();
}

void XJPhotoBrowser::toggleControls() {
    setControlsHidden(!areControlsHidden(), true, false);
}

void XJPhotoBrowser::hideControls() {
    setControlsHidden(true, true, false);
}

void XJPhotoBrowser::hideControlsAfterDelay() {
    // Nothing is scheduled while the controls are hidden. Otherwise any earlier timer is replaced.
    // Example: a delay of 5 seconds becomes 5000 ms.
    if (areControlsHidden()) return;
    cancelControlHiding();
    m_controlVisibilityTimer = platform::Scheduler::instance().postAfter(
        qint64(m_delayToHideElements) * 1000,
        [this] {
            // The id is cleared before hiding, so a later cancel does not target a task that has
            // already run.
            m_controlVisibilityTimer = 0;
            hideControls();
        },
        this);
}

void XJPhotoBrowser::cancelControlHiding() {
    platform::Scheduler::instance().cancel(m_controlVisibilityTimer);
    m_controlVisibilityTimer = 0;
}

void XJPhotoBrowser::toggleControlsAfterDelay(qint64 delayMs) {
    // The id sits in a shared_ptr because the task needs its own id, which exists only after
    // postAfter returns. When the task runs, it removes itself from m_delayedCalls.
    auto id = std::make_shared<platform::Scheduler::TaskId>(0);
    *id = platform::Scheduler::instance().postAfter(
        delayMs,
        [this, id] {
            m_delayedCalls.removeOne(*id);
            toggleControls();
        },
        this);
    m_delayedCalls.append(*id);
}

void XJPhotoBrowser::cancelPreviousPerformRequests() {
    // Cancels every pending delayed toggle.
    for (platform::Scheduler::TaskId id : std::as_const(m_delayedCalls))
        platform::Scheduler::instance().cancel(id);
    m_delayedCalls.clear();
}

// ---------------------------------------------------------------- actions

void XJPhotoBrowser::actionButtonPressed() {
    // Does nothing without photos or before the current picture is loaded. Afterwards the controls
    // stay shown permanently.
    if (numberOfPhotos() == 0) return;
    const XJPhoto::Ptr photo = photoAtIndex(m_currentPageIndex);
    if (!photo || photo->underlyingImage().isNull()) return;
    if (delegate()) delegate()->actionButtonPressedForPhotoAtIndex(this, m_currentPageIndex);
    setControlsHidden(false, true, true);
}

// ---------------------------------------------------------------- grid mode

void XJPhotoBrowser::showGrid(bool animated) {
    m_showGrid = false;
    if (m_gridController) return;
    // When the browser starts on the grid, the grid comes in from above and the pages leave
    // downward. Otherwise the grid rises from below and the pages leave upward.
    const int sign = m_startOnGrid ? -1 : 1;
    const QRect bounds = view()->rect();
    const QRect paging = frameForPagingScrollView();

    auto* grid = new XJGridViewController;
    grid->setInitialContentOffset(m_currentGridContentOffset);
    grid->setBrowser(this);
    grid->setSelectionMode(m_displaySelectionButtons);
    m_gridController = grid;
    // Keeps the next layout pass from putting the paging view back over the grid.
    m_skipNextPagingScrollViewPositioning = true;

    addChildViewController(grid);
    QWidget* gridView = grid->view();
    gridView->setParent(view());
    gridView->setGeometry(bounds.translated(0, sign * bounds.height()));
    gridView->show();
    gridView->raise();
    // Appearance transitions are forwarded to the grid only while the browser itself is on screen
    // or appearing.
    const bool visible = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    if (visible) grid->beginAppearanceTransition(true, animated);
    grid->adjustContentOffset();
    if (m_myTopView) {
        m_myTopView->setParent(view());
        m_myTopView->raise();
        m_myTopView->show();
    }

    updateNavigation();
    setControlsHidden(false, animated, true);

    // Guarded pointers, because the completion may run after the browser or the grid is gone.
    QPointer<XJPhotoBrowser> self(this);
    QPointer<XJGridViewController> gridRef(grid);
    const auto done = [self, gridRef, visible](bool) {
        if (!self || !gridRef) return;
        if (visible) gridRef->endAppearanceTransition();
        gridRef->didMoveToParentViewController(self);
    };
    const auto move = [&] {
        platform::setFrame(gridView, bounds);
        platform::setFrame(m_pagingScrollView, paging.translated(0, -sign * paging.height()));
    };
    if (animated) {
        ViewAnimation::animate(kGridAnimationMs, move, done, this);
    } else {
        move();
        done(true);
    }

    navigationItem()->setLeftBarButtonItem(nullptr);
    changeTitle();
}

void XJPhotoBrowser::showPhotoFromGrid(std::size_t index) {
    // The index is set before hiding, so the pages are already on the chosen photo when they slide
    // back.
    setCurrentPhotoIndex(index);
    hideGrid();
}

void XJPhotoBrowser::hideGrid() {
    if (m_myTopView) m_myTopView->hide();
    m_showGrid = true;
    if (!m_gridController) return;
    const int sign = m_startOnGrid ? -1 : 1;
    const QRect bounds = view()->rect();
    const QRect paging = frameForPagingScrollView();

    // The grid's scroll offset is saved and handed to the next grid through
    // setInitialContentOffset.
    m_currentGridContentOffset = m_gridController->collectionView()->contentOffset();
    // From here the pages follow the view's layout again.
    m_skipNextPagingScrollViewPositioning = false;
    // Puts the paging view off screen where showGrid left it, so the animation brings it back into
    // view.
    m_pagingScrollView->setGeometry(paging.translated(0, -sign * paging.height()));

    QPointer<XJGridViewController> grid = m_gridController;
    // Cleared before updateNavigation, so the title reverts to the counter and controls may hide
    // again.
    m_gridController = nullptr;
    updateNavigation();

    const bool visible = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    if (visible) grid->beginAppearanceTransition(false, true);
    QWidget* gridView = grid->view();
    QPointer<XJPhotoBrowser> self(this);
    ViewAnimation::animate(
        kGridAnimationMs,
        [&] {
            platform::setFrame(gridView, bounds.translated(0, sign * bounds.height()));
            platform::setFrame(m_pagingScrollView, frameForPagingScrollView());
        },
        [self, grid, visible](bool finished) {
            if (grid) {
                grid->willMoveToParentViewController(nullptr);
                if (visible) grid->endAppearanceTransition();
                grid->view()->hide();
                grid->removeFromParentViewController();
                grid->deleteLater();
            }
            if (finished && self) self->setControlsHidden(false, true, false);
        },
        this);

    // While pages are shown, the left item reopens the grid, and the bar and status bar switch to
    // dark with light content.
    navigationItem()->setLeftBarButtonItem(
        new BarButtonItem(QStringLiteral("关闭"), [this] { hideMyGridView(); }));
    if (platform::NavigationController* nav = navigationController()) {
        nav->navigationBar()->setBarTintColor(Qt::black);
        nav->navigationBar()->setTranslucent(true);
        nav->navigationBar()->setTitleColor(Qt::white);
    }
    platform::StatusBar::shared().setStyle(platform::StatusBar::Style::LightContent);
}

void XJPhotoBrowser::hideMyGridView() {
    // Restores the light bar and default status style, then slides the grid back in.
    if (platform::NavigationController* nav = navigationController()) {
        nav->navigationBar()->setBarTintColor(Qt::white);
        nav->navigationBar()->setTranslucent(false);
        nav->navigationBar()->setTitleColor(Qt::black);
    }
    platform::StatusBar::shared().setStyle(platform::StatusBar::Style::Default);
    showGrid(true);
}
