#pragma once

#include "XJPhoto.h"
#include "XJTapDetectingView.h"
#include "platform/ScrollView.h"

#include <QAbstractButton>
#include <QPointer>
#include <limits>

class XJPhotoBrowser;
namespace platform {
class CircularProgressView;
class Notification;
} // namespace platform

// Brings a scroll view's visible size in line with its frame at once. Qt
// sizes a scroll area's viewport only when it is shown, while the browser
// lays its pages out before that.
void xjFitViewport(platform::ScrollView* scrollView);

// One page of the photo browser: a zoomable view of one photo with a loading
// ring and a failure picture, turning taps into control toggling and zooming.
// The picture view is sized to picture size × zoom scale; the content size
// follows it.
class XJZoomingScrollView : public platform::ScrollView,
                            public platform::ScrollViewDelegate,
                            public XJTapDetectingViewDelegate,
                            public XJTapDetectingImageViewDelegate {
    Q_OBJECT
public:
    static constexpr std::size_t NoIndex = std::numeric_limits<std::size_t>::max();

    explicit XJZoomingScrollView(XJPhotoBrowser* photoBrowser, QWidget* parent = nullptr);
    ~XJZoomingScrollView() override;

    XJPhotoBrowser* photoBrowser() const { return m_photoBrowser; }
    XJTapDetectingView* tapView() const { return m_tapView; }
    XJTapDetectingImageView* photoImageView() const { return m_photoImageView; }
    platform::CircularProgressView* loadingIndicator() const { return m_loadingIndicator; }
    platform::ImageView* loadingError() const { return m_loadingError; }

    std::size_t index() const { return m_index; }
    void setIndex(std::size_t index) { m_index = index; }
    XJPhoto::Ptr photo() const { return m_photo; }
    void setPhoto(const XJPhoto::Ptr& photo);
    QWidget* captionView() const { return m_captionView; }
    void setCaptionView(QWidget* view) { m_captionView = view; }
    QAbstractButton* selectedButton() const { return m_selectedButton; }
    void setSelectedButton(QAbstractButton* button) { m_selectedButton = button; }

    void prepareForReuse();
    void displayImage();
    void displayImageFailure();
    void hideImageFailure();
    void setProgressFromNotification(const platform::Notification& notification);
    void showLoadingIndicator();
    void hideLoadingIndicator();
    bool isShowingLoadingIndicator() const;
    qreal initialZoomScaleWithMinScale() const;
    void setMaxMinZoomScalesForCurrentBounds();

    // Zooming.
    qreal zoomScale() const { return m_zoomScale; }
    void setZoomScale(qreal scale, bool animated = false);
    qreal minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(qreal scale) { m_minimumZoomScale = scale; }
    qreal maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(qreal scale) { m_maximumZoomScale = scale; }
    // Shows `rect`, given in the picture's own coordinates (zoom 1), as large
    // as the zoom limits allow.
    void zoomToRect(const QRectF& rect, bool animated);
    // A pinch: `factor` times the current zoom, about a point of the page's
    // visible area, within the zoom limits.
    void pinch(qreal factor, const QPointF& viewportPoint);
    bool isZooming() const;

    void handleSingleTap(const QPointF& touchPoint);
    void handleDoubleTap(const QPointF& touchPoint);

    QWidget* viewForZoomingInScrollView() const;
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;
    void scrollViewWillBeginZooming(QWidget* view);
    void scrollViewDidEndDragging(platform::ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewDidZoom();

    void viewSingleTapDetected(XJTapDetectingView* view, const QPointF& point) override;
    void viewDoubleTapDetected(XJTapDetectingView* view, const QPointF& point) override;
    void imageViewSingleTapDetected(XJTapDetectingImageView* view, const QPointF& point) override;
    void imageViewDoubleTapDetected(XJTapDetectingImageView* view, const QPointF& point) override;

    void layoutSubviews() override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    QImage imageForPhoto() const;
    QSizeF pictureSize() const;
    void applyZoom(qreal scale);
    void animateZoom(qreal scale, const QPointF& offset);
    QPointF clampedOffset(const QPointF& offset, qreal scale) const;

    QPointer<XJPhotoBrowser> m_photoBrowser;
    XJTapDetectingView* m_tapView;
    XJTapDetectingImageView* m_photoImageView;
    platform::CircularProgressView* m_loadingIndicator;
    platform::ImageView* m_loadingError = nullptr;
    std::size_t m_index = NoIndex;
    XJPhoto::Ptr m_photo;
    QPointer<QWidget> m_captionView;
    QPointer<QAbstractButton> m_selectedButton;
    qreal m_zoomScale = 1;
    qreal m_minimumZoomScale = 1;
    qreal m_maximumZoomScale = 1;
    QObject* m_zoomTarget; // holds the zoom animation
};
