/*
 * Zooming resizes one subview to its natural size times the scale, sets the content size to match,
 * and brings the offset back within the content. setZoomScale, zoomToRect and pinch each work out
 * a target scale and offset. They then either apply them at once or animate both together, calling
 * scrollViewWillBeginZooming before and scrollViewDidZoom after each applied step. Ctrl with the
 * wheel and native zoom gestures both go through pinch.
 */
#include "platform/ui/ZoomingScrollView.h"

#include "platform/ui/ViewAnimation.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <cmath>

namespace platform {

void fitViewport(ScrollView* scrollView) {
    const QRect area = scrollView->contentsRect();
    // Sets the geometry only when it differs, so no resize follows when the viewport already fits.
    if (scrollView->viewport()->geometry() != area) scrollView->viewport()->setGeometry(area);
}

// The child object is the zoom animation's own target, which removeAnimations and isAnimating
// address.
ZoomingScrollView::ZoomingScrollView(QWidget* parent) : ScrollView(parent), m_zoomTarget(new QObject(this)) {}

ZoomingScrollView::~ZoomingScrollView() = default;

void ZoomingScrollView::setZoomingView(QWidget* view) {
    m_zoomingView = view;
    // The natural size is the view's size at this moment, so the view should be at zoom 1 then, or
    // setNaturalSize should follow.
    m_naturalSize = view ? QSizeF(view->size()) : QSizeF();
}

void ZoomingScrollView::applyZoom(qreal scale) {
    // Stored even when there is nothing to resize, so zoomScale reports it.
    m_zoomScale = scale;
    if (!m_zoomingView || m_naturalSize.isEmpty()) return;
    const QRectF frame = subviewFrame(m_zoomingView);
    // Keeps the zooming view's top left; only its size changes.
    setSubviewFrame(m_zoomingView, QRectF(frame.topLeft(), m_naturalSize * scale));
    setContentSize(m_naturalSize * scale);
    // The offset stays within the content, as a change of zoom keeps it.
    const QPointF offset = clampedOffset(contentOffset(), scale);
    if (offset != contentOffset()) setContentOffset(offset);
}

QPointF ZoomingScrollView::clampedOffset(const QPointF& offset, qreal scale) const {
    // Example: natural 400×300 at scale 2 in a 320×240 page allows offsets up to (480, 360), so
    // (500, -10) becomes (480, 0).
    const QSizeF content = m_naturalSize * scale;
    const QSizeF page = boundsSize();
    // With content smaller than the page, the upper bound is 0 and the only offset left is 0.
    return QPointF(qBound<qreal>(0, offset.x(), qMax<qreal>(0, content.width() - page.width())),
                   qBound<qreal>(0, offset.y(), qMax<qreal>(0, content.height() - page.height())));
}

void ZoomingScrollView::setZoomScale(qreal scale, bool animated) {
    scrollViewWillBeginZooming();
    const QPointF middle(boundsSize().width() / 2, boundsSize().height() / 2);
    // Example: offset (0, 0), page 200×100, so middle (100, 50); going from zoom 1 to 2 gives
    // (100, 50). With no positive zoom yet, the division is skipped and the offset is kept.
    const QPointF offset =
        m_zoomScale > 0 ? (contentOffset() + middle) / m_zoomScale * scale - middle : contentOffset();
    if (animated) {
        animateZoom(scale, clampedOffset(offset, scale));
        return;
    }
    // Stops a running zoom animation, so its later frames cannot undo this zoom.
    ViewAnimation::removeAnimations(m_zoomTarget);
    applyZoom(scale);
    setContentOffset(clampedOffset(offset, scale));
    scrollViewDidZoom();
}

void ZoomingScrollView::zoomToRect(const QRectF& rect, bool animated) {
    const QSizeF page = boundsSize();
    if (rect.width() <= 0 || rect.height() <= 0 || page.isEmpty()) return;
    scrollViewWillBeginZooming();
    // Example: page 320×240 and rect 80×40 give min(4, 6) = 4, then bounded by the zoom limits.
    const qreal scale =
        qBound(m_minimumZoomScale, qMin(page.width() / rect.width(), page.height() / rect.height()),
               m_maximumZoomScale);
    const QPointF offset = clampedOffset(
        QPointF(rect.center().x() * scale - page.width() / 2, rect.center().y() * scale - page.height() / 2),
        scale);
    if (animated) {
        animateZoom(scale, offset);
        return;
    }
    ViewAnimation::removeAnimations(m_zoomTarget);
    applyZoom(scale);
    setContentOffset(offset);
    scrollViewDidZoom();
}

void ZoomingScrollView::animateZoom(qreal scale, const QPointF& offset) {
    // Zoom and offset move as one value so that each frame shows a matching pair.
    const QRectF from(contentOffset(), QSizeF(m_zoomScale, 0));
    const QRectF to(offset, QSizeF(scale, 0));
    // The animation's setter can outlive this view; its frames then do nothing.
    QPointer<ZoomingScrollView> self(this);
    ViewAnimation::animate(kZoomAnimationMs, 0, AnimationCurve::EaseInOut, [&] {
        ViewAnimation::setValue(m_zoomTarget, "zoom", from, to, [self](const QVariant& v) {
            if (!self) return;
            const QRectF r = v.toRectF();
            self->applyZoom(r.width());
            self->setContentOffset(r.topLeft());
            self->scrollViewDidZoom();
        });
    });
}

bool ZoomingScrollView::isZoomAnimating() const {
    return ViewAnimation::isAnimating(m_zoomTarget);
}

void ZoomingScrollView::pinch(qreal factor, const QPointF& viewportPoint) {
    // A factor of 0 or less, or a zoom of 0 or less, would divide by zero or give no size, so such
    // a pinch does nothing.
    if (!m_zoomingView || m_naturalSize.isEmpty() || m_zoomScale <= 0 || factor <= 0) return;
    scrollViewWillBeginZooming();
    const qreal scale = qBound(m_minimumZoomScale, m_zoomScale * factor, m_maximumZoomScale);
    // The point under the pointer in the zooming view's natural coordinates; the new offset puts
    // it back under the same viewport point. Example: (150, 100) at scale 2 under viewport point
    // (50, 40) gives offset (250, 160) before bounding.
    const QPointF inView =
        (contentPoint(viewportPoint) - subviewFrame(m_zoomingView).topLeft()) / m_zoomScale;
    ViewAnimation::removeAnimations(m_zoomTarget);
    applyZoom(scale);
    setContentOffset(clampedOffset(inView * scale - viewportPoint, scale));
    scrollViewDidZoom();
}

void ZoomingScrollView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // One wheel notch of 120 zooms by about 1.27, and -120 by about 0.79.
        pinch(std::pow(1.002, event->angleDelta().y()), event->position());
        event->accept();
        return;
    }
    ScrollView::wheelEvent(event);
}

bool ZoomingScrollView::nativePinch(QEvent* event) {
    if (event->type() != QEvent::NativeGesture) return false;
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() != Qt::ZoomNativeGesture) return false;
    // The gesture's value is the change in scale, so 1 plus it is the factor.
    pinch(1 + gesture->value(), viewport()->mapFromGlobal(gesture->globalPosition()));
    return true;
}

bool ZoomingScrollView::event(QEvent* event) {
    // A native gesture may reach the widget or its viewport, so both handlers try it before the
    // base class.
    return nativePinch(event) || ScrollView::event(event);
}

bool ZoomingScrollView::viewportEvent(QEvent* event) {
    return nativePinch(event) || ScrollView::viewportEvent(event);
}

} // namespace platform
