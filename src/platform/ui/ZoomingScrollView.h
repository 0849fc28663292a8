#pragma once

#include "platform/ui/ScrollView.h"

#include <QPointer>
#include <QSizeF>

namespace platform {

// A scroll view that zooms one of its subviews: at zoom scale s the zooming
// view's frame is s times its natural size, and so is the content size.
// Ctrl with the wheel, or a pinch on a touchpad, zooms about the pointer
// within the zoom limits; the zoom operations below do the same from code.
class ZoomingScrollView : public ScrollView {
    Q_OBJECT
public:
    static constexpr int kZoomAnimationMs = 300;

    explicit ZoomingScrollView(QWidget* parent = nullptr);
    ~ZoomingScrollView() override;

    // A subview added with addSubview(); its natural size is its size at zoom 1.
    QWidget* zoomingView() const { return m_zoomingView; }
    void setZoomingView(QWidget* view);
    QSizeF naturalSize() const { return m_naturalSize; }
    void setNaturalSize(const QSizeF& size) { m_naturalSize = size; }

    qreal zoomScale() const { return m_zoomScale; }
    // Keeps the middle of the visible area where it is in the zooming view.
    void setZoomScale(qreal scale, bool animated = false);
    qreal minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(qreal scale) { m_minimumZoomScale = scale; }
    qreal maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(qreal scale) { m_maximumZoomScale = scale; }
    // Shows `rect`, in the zooming view's natural coordinates, as large as the
    // zoom limits allow, centred where the content allows.
    void zoomToRect(const QRectF& rect, bool animated);
    // A pinch: `factor` times the current zoom about a point of the viewport.
    void pinch(qreal factor, const QPointF& viewportPoint);
    bool isZoomAnimating() const;

protected:
    // A pinch, or a zoom from code, is about to change the zoom.
    virtual void scrollViewWillBeginZooming() {}
    // After every step of a zoom.
    virtual void scrollViewDidZoom() {}
    // Sets the zoom at once: the zooming view's size, the content size, and
    // the offset brought back within the content.
    void applyZoom(qreal scale);
    QPointF clampedOffset(const QPointF& offset, qreal scale) const;

    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    bool nativePinch(QEvent* event);
    void animateZoom(qreal scale, const QPointF& offset);

    QPointer<QWidget> m_zoomingView;
    QSizeF m_naturalSize;
    qreal m_zoomScale = 1;
    qreal m_minimumZoomScale = 1;
    qreal m_maximumZoomScale = 1;
    QObject* m_zoomTarget; // holds the zoom animation
};

// Brings a scroll view's visible size in line with its frame at once: Qt sizes
// a scroll area's viewport only once it is shown, while screens lay out their
// scroll views before that.
void fitViewport(ScrollView* scrollView);

} // namespace platform
