#pragma once

#include "XJGridViewController.h"
#include "XJPhoto.h"
#include "XJZoomingScrollView.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ViewController.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <optional>
#include <set>
#include <vector>

class XJPhotoBrowser;
namespace platform {
class BarButtonItem;
}

// The browser's data source and the receiver of its events. Only the first two
// are required; an operation that decides something by its mere presence has
// a `responds…` partner that says whether it is implemented.
class XJPhotoBrowserDelegate {
public:
    virtual ~XJPhotoBrowserDelegate() = default;
    virtual std::size_t numberOfPhotosInPhotoBrowser(XJPhotoBrowser* photoBrowser) = 0;
    // The page photo for 0 ≤ index < count, or nullptr (then nothing is cached).
    virtual XJPhoto::Ptr photoAtIndex(XJPhotoBrowser* photoBrowser, std::size_t index) = 0;

    // Implementing the thumbnails is what allows the grid.
    virtual bool respondsToThumbPhotoAtIndex() const { return false; }
    virtual XJPhoto::Ptr thumbPhotoAtIndex(XJPhotoBrowser* photoBrowser, std::size_t index) {
        Q_UNUSED(photoBrowser)
        Q_UNUSED(index)
        return nullptr;
    }
    // A caption view for a page (the browser places and owns it), or nullptr
    // to fall back to the photo's own caption.
    virtual QWidget* captionViewForPhotoAtIndex(XJPhotoBrowser* photoBrowser, std::size_t index) {
        Q_UNUSED(photoBrowser)
        Q_UNUSED(index)
        return nullptr;
    }
    virtual void didDisplayPhotoAtIndex(XJPhotoBrowser* photoBrowser, std::size_t index) {
        Q_UNUSED(photoBrowser)
        Q_UNUSED(index)
    }
    // A delegate that titles the pages itself: the browser then sets no
    // page-number title.
    virtual bool respondsToTitleForPhotoAtIndex() const { return false; }
    virtual QString titleForPhotoAtIndex(XJPhotoBrowser* photoBrowser, std::size_t index) {
        Q_UNUSED(photoBrowser)
        Q_UNUSED(index)
        return {};
    }
    // A long press on a page whose picture has loaded.
    virtual void actionButtonPressedForPhotoAtIndex(XJPhotoBrowser* photoBrowser, std::size_t index) {
        Q_UNUSED(photoBrowser)
        Q_UNUSED(index)
    }
    virtual bool isPhotoSelectedAtIndex(XJPhotoBrowser* photoBrowser, std::size_t index) {
        Q_UNUSED(photoBrowser)
        Q_UNUSED(index)
        return false;
    }
    virtual void photoAtIndexSelectedChanged(XJPhotoBrowser* photoBrowser, std::size_t index, bool selected) {
        Q_UNUSED(photoBrowser)
        Q_UNUSED(index)
        Q_UNUSED(selected)
    }
    virtual void photoBrowserDidFinishModalPresentation(XJPhotoBrowser* photoBrowser) {
        Q_UNUSED(photoBrowser)
    }
};

// A toolbar entry: a button, or a space between buttons.
struct XJToolbarItem {
    enum class Kind { FixedSpace, FlexibleSpace, Button };
    Kind kind = Kind::FlexibleSpace;
    platform::BarButtonItem* button = nullptr;
    qreal width = 0;
};

// Pages horizontally through the delegate's photos, one zooming page per
// photo, and switches to a thumbnail grid. Pages are tiled with reuse (the
// visible ones plus at most two kept aside); full-size pictures are held for
// the current photo and its neighbours only.
//
// Clients subclass it and push it onto a navigation stack. Overrides of
// viewDidLoad() and viewWillAppear() call the browser's first; overrides of
// showGrid(bool) and hideGrid() call the browser's first and then adjust their
// own bar items and title (a subclass overriding showGrid(bool) brings the
// flag getter back with `using XJPhotoBrowser::showGrid;`).
//
// The grid and the pages know the browser only as their owner
// (XJGridOwner, XJZoomingPageOwner).
class XJPhotoBrowser : public platform::ViewController,
                       public platform::ScrollViewDelegate,
                       public platform::StatusBarAppearance,
                       public XJGridOwner,
                       public XJZoomingPageOwner {
    Q_OBJECT
public:
    static constexpr int kPagePadding = 10;
    static constexpr int kSlideDistance = 20;
    static constexpr int kControlsAnimationMs = 350;
    static constexpr int kGridAnimationMs = 300;

    explicit XJPhotoBrowser(QObject* parent = nullptr);
    explicit XJPhotoBrowser(XJPhotoBrowserDelegate* delegate, QObject* parent = nullptr);
    ~XJPhotoBrowser() override;

    // Configuration.
    XJPhotoBrowserDelegate* delegate() const { return m_delegate.get(); }
    // Not owned; forgotten when the delegate is a QObject that is destroyed.
    void setDelegate(XJPhotoBrowserDelegate* delegate) { m_delegate.set(delegate); }
    bool zoomPhotosToFill() const override { return m_zoomPhotosToFill; }
    void setZoomPhotosToFill(bool on) { m_zoomPhotosToFill = on; }
    bool displayNavArrows() const { return m_displayNavArrows; }
    void setDisplayNavArrows(bool on) { m_displayNavArrows = on; }
    bool displayActionButton() const { return m_displayActionButton; }
    void setDisplayActionButton(bool on) { m_displayActionButton = on; }
    bool displaySelectionButtons() const { return m_displaySelectionButtons; }
    void setDisplaySelectionButtons(bool on) { m_displaySelectionButtons = on; }
    bool alwaysShowControls() const { return m_alwaysShowControls; }
    void setAlwaysShowControls(bool on) { m_alwaysShowControls = on; }
    bool enableGrid() const { return m_enableGrid; }
    void setEnableGrid(bool on) { m_enableGrid = on; }
    bool startOnGrid() const { return m_startOnGrid; }
    void setStartOnGrid(bool on) { m_startOnGrid = on; }
    bool enableSwipeToDismiss() const { return m_enableSwipeToDismiss; }
    void setEnableSwipeToDismiss(bool on) { m_enableSwipeToDismiss = on; }
    // YES once a photo was opened from the grid (photo mode), NO after showGrid(bool).
    bool showGrid() const { return m_showGrid; }
    QWidget* myTopView() const { return m_myTopView; }
    // The browser owns the view.
    void setMyTopView(QWidget* view);
    std::size_t currentIndex() const override { return m_currentPageIndex; }

    // Data.
    void reloadData();
    std::size_t numberOfPhotos() override;
    XJPhoto::Ptr photoAtIndex(std::size_t index);
    XJPhoto::Ptr thumbPhotoAtIndex(std::size_t index) override;
    // The photo's picture, or a null image after starting its load.
    QImage imageForPhoto(const XJPhoto::Ptr& photo) override;
    void setCurrentPhotoIndex(std::size_t index);
    void setInitialPageIndex(std::size_t index) { setCurrentPhotoIndex(index); }
    void jumpToPageAtIndex(std::size_t index, bool animated);
    bool photoIsSelectedAtIndex(std::size_t index) override;
    void setPhotoSelected(bool selected, std::size_t index) override;

    // Controls: the navigation bar, the toolbar, the captions and the status bar.
    void setControlsHidden(bool hidden, bool animated, bool permanent);
    void toggleControls();
    void hideControls();
    void hideControlsAfterDelay() override;
    void cancelControlHiding() override;
    bool areControlsHidden() const;

    // Grid mode.
    virtual void showGrid(bool animated);
    void showGridAnimated() { showGrid(true); }
    virtual void hideGrid();
    // The photo of a thumbnail tapped, shown on its page: the grid goes.
    void showPhotoFromGrid(std::size_t index) override;
    void hideMyGridView();
    virtual void changeTitle() {}
    XJGridViewController* gridController() const { return m_gridController; }

    void actionButtonPressed();
    void didReceiveMemoryWarning();

    // A page's single tap toggles the controls after a delay; a double tap
    // cancels every toggle still waiting.
    void toggleControlsAfterDelay(qint64 delayMs) override;
    void cancelPreviousPerformRequests() override;

    bool prefersStatusBarHidden() const override { return m_statusBarShouldBeHidden; }

    // The paging view's delegate.
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(platform::ScrollView* scrollView) override;

    // What is on screen (for the client and for tests).
    platform::ScrollView* pagingScrollView() const { return m_pagingScrollView; }
    QList<XJZoomingScrollView*> visiblePages() const { return m_visiblePages; }
    int recycledPageCount() const { return int(m_recycledPages.size()); }
    XJZoomingScrollView* pageDisplayingPhoto(const XJPhoto* photo) const;
    QWidget* toolbar() const { return m_toolbar; }
    bool isToolbarInView() const;
    platform::BarButtonItem* actionButton() const { return m_actionButton; }
    // Indices whose slot holds a fetched photo.
    std::set<std::size_t> fetchedPhotoIndices() const { return m_fetched; }

    // Geometry.
    QRect frameForPagingScrollView() const;
    QRect frameForPageAtIndex(std::size_t index) const;
    QSize contentSizeForPagingScrollView();
    QPoint contentOffsetForPageAtIndex(std::size_t index) const;
    QRect frameForToolbar() const;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void tilePages();
    void recyclePage(XJZoomingScrollView* page);
    XJZoomingScrollView* dequeueRecycledPage();
    void configurePage(XJZoomingScrollView* page, std::size_t index);
    QRect frameForCaptionView(QWidget* caption, std::size_t index) const;
    void didStartViewingPageAtIndex(std::size_t index);
    void handlePhotoLoadingDidEnd(XJPhoto* photo);
    void loadAdjacentPhotosIfNecessary(const XJPhoto::Ptr& photo);
    void updateNavigation();
    void performLayout();
    void layoutVisiblePages();
    void releaseAllUnderlyingPhotos(bool preserveCurrent);
    void removePages();
    void setNavigationBarAlpha(qreal alpha);
    void applyStatusBarPreference(bool animated);
    void clampCurrentIndex();
    qreal pageWidth() const;

    platform::InterfacePointer<XJPhotoBrowserDelegate> m_delegate;
    bool m_zoomPhotosToFill = true;
    bool m_displayNavArrows = false;
    bool m_displayActionButton = true;
    bool m_displaySelectionButtons = false;
    bool m_alwaysShowControls = false;
    bool m_enableGrid = true;
    bool m_startOnGrid = false;
    bool m_enableSwipeToDismiss = true;
    unsigned m_delayToHideElements = 5;
    bool m_showGrid = false;
    QPointer<QWidget> m_myTopView;

    std::optional<std::size_t> m_photoCount;
    std::vector<XJPhoto::Ptr> m_photos; // nullptr: not fetched yet, or released
    std::vector<XJPhoto::Ptr> m_thumbPhotos;
    std::set<std::size_t> m_fetched;

    QPointer<platform::ScrollView> m_pagingScrollView; // views die with the view, maybe before the browser
    QList<XJZoomingScrollView*> m_visiblePages;
    QList<XJZoomingScrollView*> m_recycledPages;
    std::size_t m_currentPageIndex = 0;
    std::size_t m_previousPageIndex = std::numeric_limits<std::size_t>::max();

    QPointer<QWidget> m_toolbar;
    QList<XJToolbarItem> m_toolbarItems;
    platform::BarButtonItem* m_previousButton = nullptr;
    platform::BarButtonItem* m_nextButton = nullptr;
    platform::BarButtonItem* m_actionButton = nullptr;
    platform::Scheduler::TaskId m_controlVisibilityTimer = 0;
    QList<platform::Scheduler::TaskId> m_delayedCalls;

    QPointer<XJGridViewController> m_gridController;
    QPointF m_currentGridContentOffset;

    bool m_performingLayout = false;
    bool m_viewIsActive = false;
    bool m_viewHasAppearedInitially = false;
    bool m_skipNextPagingScrollViewPositioning = false;
    bool m_statusBarShouldBeHidden = false;
    bool m_isVCBasedStatusBarAppearance = true;
    QRect m_previousLayoutBounds;
    QPointer<platform::BarButtonItem> m_previousViewControllerBackButton;
};
