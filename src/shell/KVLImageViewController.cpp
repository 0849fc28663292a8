/*
 * Full-screen, zoomable picture viewer. A scroll view zooms an aspect-fit image view between
 * scales 1 and 3. Taps and drags ending at the smallest zoom close the viewer, and a download
 * button either goes to the delegate or saves to the photo library. presentFromImageView and
 * dismissWithZoom each make a KVLImageZoomAnimationController that flies the picture between the
 * reference image view and the viewer. m_transitioning keeps either call from starting while a
 * zoom-in is running. The status bar is hidden while the viewer appears and set back from the
 * presenting screen as it goes.
 */
#include "KVLImageViewController.h"

#include "LMRTipView.h"
#include "platform/base/Images.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

using platform::ViewController;

const QString KVLSaveSucceededText = QStringLiteral("保存成功(๑•ᴗ•๑) ");
const QString KVLSaveFailedText = QStringLiteral("保存失败(｡•ˇ‸ˇ•｡) ");

namespace {

constexpr int kButtonSide = 44;
constexpr int kButtonMargin = 16;

// Climbs parent screens to the outermost one; a null controller stays null.
ViewController* rootOf(ViewController* controller) {
    while (controller && controller->parentViewController())
        controller = controller->parentViewController();
    return controller;
}

// The screen the user sees inside a container.
ViewController* visibleScreen(ViewController* controller) {
    // Descends through navigation tops and selected tabs. It stops at the first screen that is
    // neither, or at a container with no top or selected screen.
    for (;;) {
        if (auto* nav = qobject_cast<platform::NavigationController*>(controller);
            nav && nav->topViewController())
            controller = nav->topViewController();
        else if (auto* tabs = qobject_cast<platform::TabBarController*>(controller);
                 tabs && tabs->selectedViewController())
            controller = tabs->selectedViewController();
        else
            return controller;
    }
}

bool prefersHiddenStatusBar(ViewController* controller) {
    // The appearance is a separate interface rather than a QObject class, hence dynamic_cast. A
    // null controller or a screen without the interface counts as not hiding the bar.
    const auto* appearance = dynamic_cast<const platform::StatusBarAppearance*>(visibleScreen(controller));
    return appearance && appearance->prefersStatusBarHidden();
}

} // namespace

KVLImageViewController::KVLImageViewController(const QImage& image, QObject* parent)
    : ViewController(parent), m_image(image) {}

KVLImageViewController::~KVLImageViewController() {
    // Puts the reference view back to full opacity if the viewer goes while that view is still
    // hidden by the zoom-in.
    if (m_referenceImageView) platform::setAlpha(m_referenceImageView, 1);
}

KVLImageViewControllerDelegate* KVLImageViewController::delagate() const {
    return m_delagate.get();
}

void KVLImageViewController::setDelagate(KVLImageViewControllerDelegate* delegate) {
    m_delagate.set(delegate);
}

void KVLImageViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    QWidget* v = view();
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, Qt::black);
    v->setPalette(pal);

    // The image view first fills the scroll view's bounds and fits the picture inside them.
    // Zooming scales that whole view.
    m_scrollView = new platform::ZoomingScrollView(v);
    m_scrollView->setGeometry(v->rect());
    platform::fitViewport(m_scrollView);
    m_scrollView->setMinimumZoomScale(kMinimumZoomScale);
    m_scrollView->setMaximumZoomScale(kMaximumZoomScale);
    // A drag at the smallest zoom is how the viewer is flicked away.
    m_scrollView->setAlwaysBounceVertical(true);
    m_scrollView->setAlwaysBounceHorizontal(true);
    m_scrollView->setDelegate(this);

    m_imageView = new platform::ImageView;
    m_imageView->setContentMode(platform::ImageView::ContentMode::AspectFit);
    m_imageView->setImage(m_image);
    m_scrollView->addSubview(m_imageView, QRectF(QPointF(0, 0), m_scrollView->boundsSize()));
    m_scrollView->setZoomingView(m_imageView);
    m_scrollView->setContentSize(m_scrollView->boundsSize());

    m_doubleTap = new platform::TapGestureRecognizer([this](platform::GestureRecognizer* r) {
        handleDoubleTap(m_scrollView->contentPoint(r->locationInView(m_scrollView->viewport())));
    });
    m_doubleTap->setNumberOfTapsRequired(2);
    m_singleTap = new platform::TapGestureRecognizer([this](platform::GestureRecognizer* r) {
        handleSingleTap(m_scrollView->contentPoint(r->locationInView(m_scrollView->viewport())));
    });
    // A single tap fires only once a double tap has failed, so the two never both act on one
    // double click.
    m_singleTap->requireGestureRecognizerToFail(m_doubleTap);
    // The single tap sees each click before the double tap does, so that the
    // double tap's recognition cancels the single tap of its second click too.
    m_singleTap->addToView(m_scrollView->viewport());
    m_doubleTap->addToView(m_scrollView->viewport());

    auto* button = new platform::Button(v);
    button->setImage(platform::Images::named(QStringLiteral("download-icon")));
    button->resize(kButtonSide, kButtonSide);
    connect(button, &QAbstractButton::clicked, this, [this] { downloadTap(); });
    m_downloadButton = button;
    // Called once here so the download button is placed before the first layout pass.
    viewDidLayoutSubviews();
}

void KVLImageViewController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    // Layout can run before viewDidLoad has built the views.
    if (!m_scrollView) return;
    QWidget* v = view();
    m_scrollView->setGeometry(v->rect());
    platform::fitViewport(m_scrollView);
    // Only at the smallest zoom are the content and image frames reset to the new bounds. A
    // zoomed-in picture keeps its zoomed content until it is zoomed out.
    if (isAtMinimumZoom()) {
        m_scrollView->setNaturalSize(m_scrollView->boundsSize());
        m_scrollView->setSubviewFrame(m_imageView, QRectF(QPointF(0, 0), m_scrollView->boundsSize()));
        m_scrollView->setContentSize(m_scrollView->boundsSize());
    }
    // Bottom-right corner with a 16 margin: a 375x667 view puts the 44x44 button at (315, 607).
    m_downloadButton->move(v->width() - kButtonSide - kButtonMargin,
                           v->height() - kButtonSide - kButtonMargin);
    m_downloadButton->raise();
}

void KVLImageViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    platform::StatusBar::shared().setHidden(true);
}

void KVLImageViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Restores the bar to what the screen visible under the presenting screen prefers.
    platform::StatusBar::shared().setHidden(prefersHiddenStatusBar(presentingViewController()));
}

QWidget* KVLImageViewController::viewForZoomingInScrollView() const {
    return m_imageView;
}

bool KVLImageViewController::isAtMinimumZoom() const {
    // An exact comparison: any zoom above the minimum counts as zoomed in.
    return m_scrollView && m_scrollView->zoomScale() == m_scrollView->minimumZoomScale();
}

void KVLImageViewController::zoomToWholeBounds() {
    m_scrollView->zoomToRect(QRectF(QPointF(0, 0), m_scrollView->boundsSize()), true);
}

void KVLImageViewController::handleSingleTap(const QPointF&) {
    if (isAtMinimumZoom())
        dismissWithZoom();
    else
        zoomToWholeBounds();
}

void KVLImageViewController::handleDoubleTap(const QPointF& point) {
    if (!isAtMinimumZoom()) {
        zoomToWholeBounds();
        return;
    }
    const QSizeF bounds = m_scrollView->boundsSize();
    // Zooming into a rect of bounds divided by the maximum scale reaches that scale. With 375x667
    // bounds and a scale of 3, a 125x222.3 rect is centred on the tapped point.
    const qreal w = bounds.width() / m_scrollView->maximumZoomScale();
    const qreal h = bounds.height() / m_scrollView->maximumZoomScale();
    m_scrollView->zoomToRect(QRectF(point.x() - w / 2, point.y() - h / 2, w, h), true);
}

// Releasing a drag at the smallest zoom closes the viewer, since the scroll view bounces both ways
// even when not zoomed.
void KVLImageViewController::scrollViewDidEndDragging(platform::ScrollView*, bool) {
    if (isAtMinimumZoom()) dismissWithZoom();
}

void KVLImageViewController::downloadTap() {
    // A missing image view gives a null image, which is still passed on.
    const QImage image = m_imageView ? m_imageView->image() : QImage();
    // A delegate takes the download over entirely; the photo library is not used.
    if (KVLImageViewControllerDelegate* d = delagate()) {
        d->tapDownload(image);
        return;
    }
    // The tip waits for the library's answer: a failed write (or no picture)
    // never shows as saved.
    platform::Services::photoLibrary().saveImage(
        image,
        [this](const platform::PhotoSaveResult& result) {
            new LMRTipView(result.ok ? KVLSaveSucceededText : KVLSaveFailedText,
                           result.ok ? LMRTipTypeSuccess : LMRTipTypeFailure, view());
        },
        this);
}

// ---------------------------------------------------------------- transitions

void KVLImageViewController::presentFromImageView(ViewController* presenter,
                                                  platform::ImageView* referenceImageView) {
    // Without a presenter, the screen holding the reference view presents the viewer.
    if (!presenter && referenceImageView) presenter = ViewController::viewControllerOf(referenceImageView);
    platform::Window* window = presenter ? presenter->window() : nullptr;
    // No window, or a transition already running, and the call does nothing.
    if (!window || m_transitioning) return;
    m_referenceImageView = referenceImageView;
    // The presenter becomes the viewer's QObject parent.
    setParent(presenter);
    // Loads the view so its scroll and image views exist before the zoom.
    view();
    if (!referenceImageView) {
        presenter->presentViewController(this, false);
        return;
    }
    m_transitioning = true;
    auto* animator = new KVLImageZoomAnimationController(referenceImageView, window);
    KVLImageTransition t;
    t.container = window;
    // The outermost screen is faded out during the zoom, so tab and navigation bars fade too.
    t.from = rootOf(presenter);
    t.to = this;
    t.presenting = true;
    t.finalFrame = window->rect();
    t.viewerImage = m_image;
    QPointer<KVLImageViewController> self(this);
    QPointer<ViewController> presenterRef(presenter);
    // The viewer is presented without animation only once the zoom ends. If the viewer is gone by
    // then, only the animator is cleaned up.
    t.completeTransition = [self, presenterRef, animator] {
        animator->deleteLater();
        if (!self) return;
        self->m_transitioning = false;
        if (presenterRef) presenterRef->presentViewController(self, false);
    };
    animator->animateTransition(t);
}

void KVLImageViewController::dismissWithZoom() {
    ViewController* presenting = presentingViewController();
    platform::Window* window = this->window();
    // Only a presented viewer that is not mid-transition can close; without a window it closes
    // with no zoom.
    if (m_transitioning || !presenting) return;
    if (!window) {
        dismissViewController(false);
        return;
    }
    m_transitioning = true;
    // The animator takes the reference view so it can fly the picture back into it and show it
    // again.
    auto* animator = new KVLImageZoomAnimationController(m_referenceImageView, window);
    KVLImageTransition t;
    t.container = window;
    t.from = this;
    t.to = presenting;
    t.presenting = false;
    t.finalFrame = window->rect();
    t.viewerImage = m_imageView->image();
    t.viewerImageView = m_imageView;
    t.returningPrefersHiddenStatusBar = prefersHiddenStatusBar(presenting);
    t.completeTransition = [animator] { animator->deleteLater(); };
    animator->animateTransition(t);
    // The reference view comes back when the zoom ends, not when the viewer goes.
    m_referenceImageView = nullptr;
    // The viewer goes at once; the flying copy in the window carries on the zoom without it.
    dismissViewController(false);
}
