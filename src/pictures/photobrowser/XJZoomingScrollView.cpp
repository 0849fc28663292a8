/*
 * Shows one photo on a zoomable page: the picture, a progress ring while it loads, or an error
 * image if it fails. Taps become control toggling and zooming. The owner supplies the picture, the
 * zoom-to-fill setting and the control-hiding timers; without an owner, the photo's own underlying
 * image is used. setPhoto either displays the picture or shows the ring. displayImage places the
 * picture at its natural size and then picks zoom limits and a starting zoom. layoutSubviews
 * recentres everything after each zoom, and prepareForReuse empties the page for recycling.
 */
#include "XJZoomingScrollView.h"

#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/ViewAnimation.h"

#include <cmath>

namespace {
// The pause before a single tap acts, so that a double tap can cancel it through
// cancelPreviousPerformRequests.
constexpr int kSingleTapDelayMs = 200;
constexpr qreal kPhoneMaxScale = 3;
} // namespace

XJZoomingScrollView::XJZoomingScrollView(XJZoomingPageOwner* owner, QWidget* parent)
    : platform::ZoomingScrollView(parent) {
    m_owner.set(owner);
    m_tapView = new XJTapDetectingView;
    m_tapView->setTapDelegate(this);
    // The background covers the whole page; layoutSubviews keeps it at the bounds.
    addSubview(m_tapView, bounds());

    // Drawn scaled to its frame: the frame is what the zoom changes.
    m_photoImageView = new XJTapDetectingImageView;
    m_photoImageView->setTapDelegate(this);
    m_photoImageView->setContentMode(platform::ImageView::ContentMode::ScaleToFill);
    m_photoImageView->setBackgroundColor(Qt::black);
    // The frame stays empty until displayImage sizes it to the picture.
    addSubview(m_photoImageView, QRectF());
    setZoomingView(m_photoImageView);

    m_loadingIndicator = new platform::CircularProgressView;
    m_loadingIndicator->setThicknessRatio(0.1);
    m_loadingIndicator->setRoundedCorners(false);
    addSubview(m_loadingIndicator, QRectF(140, 30, 40, 40));

    // This receives progress for every photo; setProgressFromNotification keeps only this page's.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, XJPHOTO_PROGRESS_NOTIFICATION,
        [this](const platform::Notification& n) { setProgressFromNotification(n); });

    // A scroll area's viewport fills with the Base colour, which xjFillBlack also sets.
    xjFillBlack(viewport());
    setDelegate(this);
}

XJZoomingScrollView::~XJZoomingScrollView() {
    setDelegate(nullptr);
}

QImage XJZoomingScrollView::imageForPhoto() const {
    if (XJZoomingPageOwner* owner = m_owner.get()) return owner->imageForPhoto(m_photo);
    return m_photo ? m_photo->underlyingImage() : QImage();
}

QSizeF XJZoomingScrollView::pictureSize() const {
    // The device-independent size is the pixel size divided by the device pixel ratio, e.g.
    // 2000×1000 at ratio 2 gives 1000×500.
    return m_photoImageView->image().deviceIndependentSize();
}

// The photo is dropped without cancelling its load, and the caption and selection button are only
// forgotten here, not deleted.
void XJZoomingScrollView::prepareForReuse() {
    hideImageFailure();
    m_photo.reset();
    m_captionView = nullptr;
    m_selectedButton = nullptr;
    m_photoImageView->setImage({});
    setNaturalSize({});
    m_index = NoIndex;
}

void XJZoomingScrollView::setPhoto(const XJPhoto::Ptr& photo) {
    // A load is cancelled only when the page is cleared with nullptr; switching to another photo
    // leaves the old photo's load running.
    if (!photo && m_photo) m_photo->cancelAnyLoading();
    m_photo = photo;
    // A null image means the owner has started a load, so the page waits behind the ring.
    if (!imageForPhoto().isNull())
        displayImage();
    else
        showLoadingIndicator();
}

void XJZoomingScrollView::displayImage() {
    // This only fills an empty picture view; once a picture is shown, calls do nothing until
    // prepareForReuse clears it.
    if (!m_photo || !m_photoImageView->image().isNull()) return;
    // Zoom is reset to 1 first so that the frame and content size set below are the unzoomed
    // picture size.
    setMaximumZoomScale(1);
    setMinimumZoomScale(0.9);
    applyZoom(1);
    setContentSize(QSizeF(0, 0));
    const QImage image = imageForPhoto();
    if (!image.isNull()) {
        hideLoadingIndicator();
        m_photoImageView->setImage(image);
        m_photoImageView->show();
        setNaturalSize(pictureSize());
        setSubviewFrame(m_photoImageView, QRectF(QPointF(0, 0), pictureSize()));
        setContentSize(pictureSize());
        setMaxMinZoomScalesForCurrentBounds();
    } else {
        displayImageFailure();
    }
    layoutSubviews();
}

void XJZoomingScrollView::displayImageFailure() {
    hideLoadingIndicator();
    m_photoImageView->setImage({});
    setNaturalSize({});
    // The error view is created once and kept until hideImageFailure deletes it; it ignores the
    // mouse, so taps reach the views beneath it.
    if (!m_loadingError) {
        m_loadingError = new platform::ImageView;
        m_loadingError->setImage(platform::Images::named(QStringLiteral("loading-error1")));
        m_loadingError->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_loadingError->resize(m_loadingError->sizeHint());
    }
    const QSizeF own = m_loadingError->size();
    const QSizeF page = boundsSize();
    // Example: a 40×40 icon on a 320×480 page goes to (140, 220).
    addSubview(m_loadingError, QRectF(QPointF(std::floor((page.width() - own.width()) / 2),
                                              std::floor((page.height() - own.height()) / 2)),
                                      own));
}

void XJZoomingScrollView::hideImageFailure() {
    delete m_loadingError;
    m_loadingError = nullptr;
}

void XJZoomingScrollView::setProgressFromNotification(const platform::Notification& notification) {
    if (!m_photo || XJPhoto::fromNotificationObject(notification.object) != m_photo.get()) return;
    m_loadingIndicator->setProgress(notification.object.toMap().value(QStringLiteral("progress")).toFloat());
}

void XJZoomingScrollView::showLoadingIndicator() {
    // Zoom limits of 0 keep an empty page from zooming while it loads.
    applyZoom(0);
    setMinimumZoomScale(0);
    setMaximumZoomScale(0);
    m_loadingIndicator->setProgress(0);
    m_loadingIndicator->show();
    hideImageFailure();
}

void XJZoomingScrollView::hideLoadingIndicator() {
    m_loadingIndicator->hide();
}

bool XJZoomingScrollView::isShowingLoadingIndicator() const {
    return !m_loadingIndicator->isHidden();
}

// The default is the minimum zoom. With fill on and aspect ratios within 0.17 of each other, the
// larger axis scale is used, clamped to the limits. Example: page 320×480 (0.667), picture
// 640×1000 (0.64): xScale 0.5, yScale 0.48, so the zoom is 0.5, cropping the height slightly.
qreal XJZoomingScrollView::initialZoomScaleWithMinScale() const {
    qreal zoom = minimumZoomScale();
    const QSizeF image = pictureSize();
    const XJZoomingPageOwner* owner = m_owner.get();
    if (owner && owner->zoomPhotosToFill() && !image.isEmpty()) {
        const QSizeF page = boundsSize();
        if (page.height() > 0) {
            const qreal xScale = page.width() / image.width();
            const qreal yScale = page.height() / image.height();
            const qreal pageRatio = page.width() / page.height();
            const qreal imageRatio = image.width() / image.height();
            if (std::abs(pageRatio - imageRatio) < 0.17)
                zoom = qMin(qMax(qMax(xScale, yScale), minimumZoomScale()), maximumZoomScale());
        }
    }
    return zoom;
}

void XJZoomingScrollView::setMaxMinZoomScalesForCurrentBounds() {
    setMaximumZoomScale(1);
    setMinimumZoomScale(0.9);
    applyZoom(1);
    const QSizeF image = pictureSize();
    if (image.isEmpty()) return;
    setSubviewFrame(m_photoImageView, QRectF(QPointF(0, 0), subviewFrame(m_photoImageView).size()));
    const QSizeF page = boundsSize();
    const qreal xScale = page.width() / image.width();
    const qreal yScale = page.height() / image.height();
    // The minimum fits the whole picture. A picture smaller than the page in both axes gets 0.9
    // instead; e.g. 200×300 on 320×480 gives scales of 1.6, so the minimum is 0.9.
    qreal minScale = qMin(xScale, yScale);
    if (xScale >= 1 && yScale >= 1) minScale = 0.9;
    setMaximumZoomScale(kPhoneMaxScale);
    setMinimumZoomScale(minScale);
    applyZoom(initialZoomScaleWithMinScale());
    // A fill zoom centres the offset on the enlarged picture and locks scrolling until zooming
    // starts. Example: 640×1000 at 0.5 gives content 320×500 and offset (0, 10).
    if (zoomScale() != minScale) {
        setContentOffset(QPointF((image.width() * zoomScale() - page.width()) / 2,
                                 (image.height() * zoomScale() - page.height()) / 2));
        setScrollEnabled(false);
    }
    layoutSubviews();
}

void XJZoomingScrollView::layoutSubviews() {
    const QSizeF page = boundsSize();
    setSubviewFrame(m_tapView, bounds());
    const auto centred = [&page](QWidget* view) {
        return QPointF(std::floor((page.width() - view->width()) / 2),
                       std::floor((page.height() - view->height()) / 2));
    };
    if (!m_loadingIndicator->isHidden())
        setSubviewFrame(m_loadingIndicator,
                        QRectF(centred(m_loadingIndicator), QSizeF(m_loadingIndicator->size())));
    if (m_loadingError)
        setSubviewFrame(m_loadingError, QRectF(centred(m_loadingError), QSizeF(m_loadingError->size())));
    const QRectF frame = subviewFrame(m_photoImageView);
    QRectF centredFrame = frame;
    // Example: a picture 300 wide on a page 320 wide sits at left 10; one wider than the page sits
    // at 0.
    centredFrame.moveLeft(frame.width() < page.width() ? std::floor((page.width() - frame.width()) / 2) : 0);
    centredFrame.moveTop(frame.height() < page.height() ? std::floor((page.height() - frame.height()) / 2)
                                                        : 0);
    if (centredFrame != frame) setSubviewFrame(m_photoImageView, centredFrame);
}

// ---------------------------------------------------------------- zooming

QWidget* XJZoomingScrollView::viewForZoomingInScrollView() const {
    return m_photoImageView;
}

// ---------------------------------------------------------------- delegate

void XJZoomingScrollView::scrollViewWillBeginDragging(platform::ScrollView*) {
    if (XJZoomingPageOwner* owner = m_owner.get()) owner->cancelControlHiding();
}

void XJZoomingScrollView::scrollViewWillBeginZooming() {
    // Undoes the scroll lock set for a fill zoom.
    setScrollEnabled(true);
    if (XJZoomingPageOwner* owner = m_owner.get()) owner->cancelControlHiding();
}

void XJZoomingScrollView::scrollViewDidEndDragging(platform::ScrollView*, bool) {
    if (XJZoomingPageOwner* owner = m_owner.get()) owner->hideControlsAfterDelay();
}

void XJZoomingScrollView::scrollViewDidZoom() {
    // The picture frame changes size with the zoom, so it is recentred each time.
    layoutSubviews();
}

// ---------------------------------------------------------------- taps

void XJZoomingScrollView::handleSingleTap(const QPointF&) {
    if (XJZoomingPageOwner* owner = m_owner.get()) owner->toggleControlsAfterDelay(kSingleTapDelayMs);
}

void XJZoomingScrollView::handleDoubleTap(const QPointF& touchPoint) {
    if (XJZoomingPageOwner* owner = m_owner.get()) owner->cancelPreviousPerformRequests();
    // If the user has zoomed away from both the minimum and the starting zoom, this zooms out;
    // otherwise it zooms in to the midpoint of the limits around the point. Example: limits 0.5
    // and 3 give 1.75, a 182.9×274.3 rect on a 320×480 page. A sum of 0 means the page is loading,
    // so nothing happens.
    if (zoomScale() != minimumZoomScale() && zoomScale() != initialZoomScaleWithMinScale()) {
        setZoomScale(minimumZoomScale(), true);
    } else if (minimumZoomScale() + maximumZoomScale() > 0) {
        const qreal scale = (maximumZoomScale() + minimumZoomScale()) / 2;
        const QSizeF page = boundsSize();
        const qreal w = page.width() / scale;
        const qreal h = page.height() / scale;
        zoomToRect(QRectF(touchPoint.x() - w / 2, touchPoint.y() - h / 2, w, h), true);
    }
    if (XJZoomingPageOwner* owner = m_owner.get()) owner->hideControlsAfterDelay();
}

// The picture view is drawn at the zoomed size, so a point on it is divided
// by the zoom to find its place in the picture itself.
QPointF XJZoomingScrollView::pointInPicture(const QPointF& contentPoint) const {
    // Example: frame origin (10, 0), zoom 0.5, content point (110, 50) gives (200, 100); a zoom of
    // 0 while loading leaves the point unscaled.
    const QPointF onPicture = contentPoint - subviewFrame(m_photoImageView).topLeft();
    return zoomScale() > 0 ? onPicture / zoomScale() : onPicture;
}

void XJZoomingScrollView::imageViewSingleTapDetected(XJTapDetectingImageView*, const QPointF& point) {
    // Adding the frame origin turns the image view's point into a content point, which
    // pointInPicture then maps back.
    handleSingleTap(pointInPicture(point + subviewFrame(m_photoImageView).topLeft()));
}

void XJZoomingScrollView::imageViewDoubleTapDetected(XJTapDetectingImageView*, const QPointF& point) {
    handleDoubleTap(pointInPicture(point + subviewFrame(m_photoImageView).topLeft()));
}

// The background lies over the visible part of the content.
void XJZoomingScrollView::viewSingleTapDetected(XJTapDetectingView*, const QPointF& point) {
    // Adding the content offset turns a point on the background into a content point.
    handleSingleTap(pointInPicture(point + contentOffset()));
}

void XJZoomingScrollView::viewDoubleTapDetected(XJTapDetectingView*, const QPointF& point) {
    handleDoubleTap(pointInPicture(point + contentOffset()));
}
