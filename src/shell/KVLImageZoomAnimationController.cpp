/*
 * Animates the viewer's modal transitions by flying a temporary image view across the window.
 * Zooming in springs the picture from the reference view's rectangle to its aspect-fit rectangle
 * in the final frame over 500 ms, fading out the screen behind. Zooming out places the returning
 * screen underneath and fades it in, while the picture eases from its fitted place in the viewer
 * back to the reference view over 250 ms. kvl_aspectFitRectForSize computes the fitted rectangles
 * both ways. Each finished animation deletes the flying view and runs the transition's completion.
 */
#include "KVLImageZoomAnimationController.h"

#include "platform/base/Geometry.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ViewAnimation.h"

#include <cmath>

using platform::ViewAnimation;

namespace {
constexpr int kZoomInMs = 500;
constexpr int kZoomOutMs = 250;

// A picture view that fills its frame and clips, flying between the two screens.
platform::ImageView* transitionImageView(const QImage& image, QWidget* container, const QRect& frame) {
    auto* view = new platform::ImageView(container);
    view->setImage(image);
    view->setContentMode(platform::ImageView::ContentMode::AspectFill);
    view->setGeometry(frame);
    view->show();
    view->raise();
    return view;
}

// The view's own rectangle in the container's coordinates.
QRect boundsIn(const QWidget* view, const QWidget* container) {
    return QRect(view->mapTo(container, QPoint(0, 0)), view->size());
}
} // namespace

QRectF kvl_aspectFitRectForSize(const QSizeF& image, const QSizeF& size) {
    // An empty picture or target size fills the whole target.
    if (image.isEmpty() || size.isEmpty()) return QRectF(QPointF(0, 0), size);
    const float r = float(image.width() / image.height());
    const float w = float(size.width());
    const float h = float(size.height());
    // A target wider than the picture pins the height; otherwise the width. For a 1000x500 picture
    // in 375x667, the height is ceil(375/2) = 188 and y is ceil(479/2) = 240, giving (0, 240, 375,
    // 188).
    if (w / h > r) {
        const float width = std::ceil(h * r);
        return QRectF(std::ceil((w - width) / 2), 0, width, h);
    }
    const float height = std::ceil(w / r);
    return QRectF(0, std::ceil((h - height) / 2), w, height);
}

KVLImageZoomAnimationController::KVLImageZoomAnimationController(platform::ImageView* referenceImageView,
                                                                 QObject* parent)
    : QObject(parent), m_referenceImageView(referenceImageView) {}

int KVLImageZoomAnimationController::transitionDuration(const KVLImageTransition& transition) const {
    return transition.presenting ? kZoomInMs : kZoomOutMs;
}

void KVLImageZoomAnimationController::animateTransition(const KVLImageTransition& transition) {
    if (transition.presenting)
        animateZoomInTransition(transition);
    else
        animateZoomOutTransition(transition);
}

void KVLImageZoomAnimationController::animateZoomInTransition(const KVLImageTransition& t) {
    platform::ImageView* reference = m_referenceImageView;
    // Without a reference view, the picture starts and ends on the full final frame.
    const QRect start = reference ? boundsIn(reference, t.container) : t.finalFrame;
    platform::ImageView* flying =
        transitionImageView(reference ? reference->image() : t.viewerImage, t.container, start);
    const QRectF target =
        kvl_aspectFitRectForSize(flying->image().deviceIndependentSize(), t.finalFrame.size())
            .translated(t.finalFrame.topLeft());
    // The reference stays hidden after the zoom-in; the zoom-out or the viewer's destructor shows
    // it again.
    if (reference) platform::setAlpha(reference, 0);
    QPointer<QWidget> fromView = t.from ? t.from->view() : nullptr;
    QPointer<platform::ImageView> flyingRef(flying);
    const auto complete = t.completeTransition;
    ViewAnimation::animateSpring(
        kZoomInMs, 0, 0.7, 0,
        [&] {
            if (fromView) platform::setAlpha(fromView, 0);
            platform::setFrame(flying, target.toAlignedRect());
        },
        [fromView, flyingRef, complete](bool finished) {
            if (!finished) return; // a view of the transition is going away with its window
            if (fromView) platform::setAlpha(fromView, 1);
            delete flyingRef;
            if (complete) complete();
        },
        this);
}

void KVLImageZoomAnimationController::animateZoomOutTransition(const KVLImageTransition& t) {
    QPointer<QWidget> toView = t.to ? t.to->view() : nullptr;
    if (toView) {
        // The returning screen is laid out, made transparent and put below the flying picture so
        // it can fade in.
        toView->setGeometry(t.finalFrame);
        platform::setAlpha(toView, 0);
        toView->show();
        toView->lower();
    }
    QRect start = t.finalFrame;
    // The picture starts where the viewer shows it fitted inside its image view, in window
    // coordinates.
    if (t.viewerImageView)
        start = kvl_aspectFitRectForSize(t.viewerImage.deviceIndependentSize(), t.viewerImageView->size())
                    .translated(t.viewerImageView->mapTo(t.container, QPoint(0, 0)))
                    .toAlignedRect();
    QPointer<platform::ImageView> reference = m_referenceImageView;
    QRect end = reference ? boundsIn(reference, t.container) : start;
    // When the bar is hidden now and the returning screen does not prefer it hidden, the end frame
    // is moved down by the status bar's height.
    if (platform::StatusBar::shared().isHidden() && !t.returningPrefersHiddenStatusBar)
        end.translate(0, platform::Screen::kStatusBarHeight);
    platform::ImageView* flying = transitionImageView(t.viewerImage, t.container, start);
    QPointer<platform::ImageView> flyingRef(flying);
    const auto complete = t.completeTransition;
    ViewAnimation::animate(
        kZoomOutMs, 0, platform::AnimationCurve::EaseInOut,
        [&] {
            if (toView) platform::setAlpha(toView, 1);
            platform::setFrame(flying, end);
        },
        [reference, flyingRef, complete](bool finished) {
            if (!finished) return;
            // The reference view is shown again only when the zoom-out finishes, under the landing
            // copy.
            if (reference) platform::setAlpha(reference, 1);
            delete flyingRef;
            if (complete) complete();
        },
        this);
}
