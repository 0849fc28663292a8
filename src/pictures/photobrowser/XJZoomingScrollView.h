#pragma once

#include "XJPhoto.h"
#include "XJTapDetectingView.h"
#include "platform/ui/ZoomingScrollView.h"

#include <QAbstractButton>
#include <QPointer>
#include <limits>

namespace platform {
class CircularProgressView;
class Notification;
} // namespace platform

// What a page asks of the browser that shows it: the picture, how to fit it,
// and the controls, which taps and drags on the page show and hide.
class XJZoomingPageOwner {
public:
    virtual ~XJZoomingPageOwner() = default;
    // The photo's picture, or a null image after starting its load.
    virtual QImage imageForPhoto(const XJPhoto::Ptr& photo) = 0;
    virtual bool zoomPhotosToFill() const = 0;
    virtual void hideControlsAfterDelay() = 0;
    virtual void cancelControlHiding() = 0;
    // A single tap: the controls show or hide once `delayMs` has passed,
    // unless a double tap cancels it (cancelPreviousPerformRequests).
    virtual void toggleControlsAfterDelay(qint64 delayMs) = 0;
    virtual void cancelPreviousPerformRequests() = 0;
};

// One page of the photo browser: a zoomable view of one photo with a loading
// ring and a failure picture, turning taps into control toggling and zooming.
// The picture view zooms: its frame is the picture's size times the zoom.
class XJZoomingScrollView : public platform::ZoomingScrollView,
                            public platform::ScrollViewDelegate,
                            public XJTapDetectingViewDelegate,
                            public XJTapDetectingImageViewDelegate {
    Q_OBJECT
public:
    static constexpr std::size_t NoIndex = std::numeric_limits<std::size_t>::max();

    // The owner is not owned; forgotten when it is a QObject that is destroyed.
    explicit XJZoomingScrollView(XJZoomingPageOwner* owner, QWidget* parent = nullptr);
    ~XJZoomingScrollView() override;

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

    void handleSingleTap(const QPointF& touchPoint);
    void handleDoubleTap(const QPointF& touchPoint);

    QWidget* viewForZoomingInScrollView() const;
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView* scrollView, bool willDecelerate) override;

    void viewSingleTapDetected(XJTapDetectingView* view, const QPointF& point) override;
    void viewDoubleTapDetected(XJTapDetectingView* view, const QPointF& point) override;
    void imageViewSingleTapDetected(XJTapDetectingImageView* view, const QPointF& point) override;
    void imageViewDoubleTapDetected(XJTapDetectingImageView* view, const QPointF& point) override;

    void layoutSubviews() override;

protected:
    void scrollViewWillBeginZooming() override;
    void scrollViewDidZoom() override;

private:
    // A point of the content, in the natural coordinates of the picture.
    QPointF pointInPicture(const QPointF& contentPoint) const;
    QImage imageForPhoto() const;
    QSizeF pictureSize() const;

    platform::InterfacePointer<XJZoomingPageOwner> m_owner;
    XJTapDetectingView* m_tapView;
    XJTapDetectingImageView* m_photoImageView;
    platform::CircularProgressView* m_loadingIndicator;
    platform::ImageView* m_loadingError = nullptr;
    std::size_t m_index = NoIndex;
    XJPhoto::Ptr m_photo;
    QPointer<QWidget> m_captionView;
    QPointer<QAbstractButton> m_selectedButton;
};
