#include "XJZoomingScrollView.h"

#include "XJPhotoBrowser.h"
#include "platform/CircularProgressView.h"
#include "platform/Images.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewAnimation.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <cmath>

namespace {
constexpr int kZoomAnimationMs = 300;
constexpr int kSingleTapDelayMs = 200;
constexpr qreal kPhoneMaxScale = 3;
} // namespace

void xjFitViewport(platform::ScrollView* scrollView) {
    const QRect area = scrollView->contentsRect();
    if (scrollView->viewport()->geometry() != area)
        scrollView->viewport()->setGeometry(area);
}

XJZoomingScrollView::XJZoomingScrollView(XJPhotoBrowser* photoBrowser, QWidget* parent)
    : platform::ScrollView(parent), m_photoBrowser(photoBrowser), m_zoomTarget(new QObject(this)) {
    m_tapView = new XJTapDetectingView;
    m_tapView->setTapDelegate(this);
    addSubview(m_tapView, bounds());

    // Drawn scaled to its frame: the frame is what the zoom changes.
    m_photoImageView = new XJTapDetectingImageView;
    m_photoImageView->setTapDelegate(this);
    m_photoImageView->setContentMode(platform::ImageView::ContentMode::ScaleToFill);
    m_photoImageView->setBackgroundColor(Qt::black);
    addSubview(m_photoImageView, QRectF());

    m_loadingIndicator = new platform::CircularProgressView;
    m_loadingIndicator->setThicknessRatio(0.1);
    m_loadingIndicator->setRoundedCorners(false);
    addSubview(m_loadingIndicator, QRectF(140, 30, 40, 40));

    platform::NotificationCenter::defaultCenter().addObserver(
        this, XJPHOTO_PROGRESS_NOTIFICATION,
        [this](const platform::Notification& n) { setProgressFromNotification(n); });

    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::black);
    viewport()->setPalette(pal);
    setDelegate(this);
}

XJZoomingScrollView::~XJZoomingScrollView() { setDelegate(nullptr); }

QImage XJZoomingScrollView::imageForPhoto() const {
    if (m_photoBrowser)
        return m_photoBrowser->imageForPhoto(m_photo);
    return m_photo ? m_photo->underlyingImage() : QImage();
}

QSizeF XJZoomingScrollView::pictureSize() const { return m_photoImageView->image().deviceIndependentSize(); }

void XJZoomingScrollView::prepareForReuse() {
    hideImageFailure();
    m_photo.reset();
    m_captionView = nullptr;
    m_selectedButton = nullptr;
    m_photoImageView->setImage({});
    m_index = NoIndex;
}

void XJZoomingScrollView::setPhoto(const XJPhoto::Ptr& photo) {
    if (!photo && m_photo)
        m_photo->cancelAnyLoading();
    m_photo = photo;
    if (!imageForPhoto().isNull())
        displayImage();
    else
        showLoadingIndicator();
}

void XJZoomingScrollView::displayImage() {
    if (!m_photo || !m_photoImageView->image().isNull())
        return;
    m_maximumZoomScale = 1;
    m_minimumZoomScale = 0.9;
    m_zoomScale = 1;
    setContentSize(QSizeF(0, 0));
    const QImage image = imageForPhoto();
    if (!image.isNull()) {
        hideLoadingIndicator();
        m_photoImageView->setImage(image);
        m_photoImageView->show();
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
    if (!m_loadingError) {
        m_loadingError = new platform::ImageView;
        m_loadingError->setImage(platform::Images::named(QStringLiteral("loading-error1")));
        m_loadingError->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_loadingError->resize(m_loadingError->sizeHint());
    }
    const QSizeF own = m_loadingError->size();
    const QSizeF page = boundsSize();
    addSubview(m_loadingError, QRectF(QPointF(std::floor((page.width() - own.width()) / 2),
                                              std::floor((page.height() - own.height()) / 2)),
                                      own));
}

void XJZoomingScrollView::hideImageFailure() {
    delete m_loadingError;
    m_loadingError = nullptr;
}

void XJZoomingScrollView::setProgressFromNotification(const platform::Notification& notification) {
    if (!m_photo || XJPhoto::fromNotificationObject(notification.object) != m_photo.get())
        return;
    m_loadingIndicator->setProgress(notification.object.toMap().value(QStringLiteral("progress")).toFloat());
}

void XJZoomingScrollView::showLoadingIndicator() {
    m_zoomScale = 0;
    m_minimumZoomScale = 0;
    m_maximumZoomScale = 0;
    m_loadingIndicator->setProgress(0);
    m_loadingIndicator->show();
    hideImageFailure();
}

void XJZoomingScrollView::hideLoadingIndicator() { m_loadingIndicator->hide(); }

bool XJZoomingScrollView::isShowingLoadingIndicator() const { return !m_loadingIndicator->isHidden(); }

qreal XJZoomingScrollView::initialZoomScaleWithMinScale() const {
    qreal zoom = m_minimumZoomScale;
    const QSizeF image = pictureSize();
    if (m_photoBrowser && m_photoBrowser->zoomPhotosToFill() && !image.isEmpty()) {
        const QSizeF page = boundsSize();
        if (page.height() > 0) {
            const qreal xScale = page.width() / image.width();
            const qreal yScale = page.height() / image.height();
            const qreal pageRatio = page.width() / page.height();
            const qreal imageRatio = image.width() / image.height();
            if (std::abs(pageRatio - imageRatio) < 0.17)
                zoom = qMin(qMax(qMax(xScale, yScale), m_minimumZoomScale), m_maximumZoomScale);
        }
    }
    return zoom;
}

void XJZoomingScrollView::setMaxMinZoomScalesForCurrentBounds() {
    m_maximumZoomScale = 1;
    m_minimumZoomScale = 0.9;
    applyZoom(1);
    const QSizeF image = pictureSize();
    if (image.isEmpty())
        return;
    setSubviewFrame(m_photoImageView, QRectF(QPointF(0, 0), subviewFrame(m_photoImageView).size()));
    const QSizeF page = boundsSize();
    const qreal xScale = page.width() / image.width();
    const qreal yScale = page.height() / image.height();
    qreal minScale = qMin(xScale, yScale);
    if (xScale >= 1 && yScale >= 1)
        minScale = 0.9;
    m_maximumZoomScale = kPhoneMaxScale;
    m_minimumZoomScale = minScale;
    applyZoom(initialZoomScaleWithMinScale());
    if (m_zoomScale != minScale) {
        setContentOffset(QPointF((image.width() * m_zoomScale - page.width()) / 2,
                                 (image.height() * m_zoomScale - page.height()) / 2));
        setScrollEnabled(false);
    }
    layoutSubviews();
}

void XJZoomingScrollView::layoutSubviews() {
    const QSizeF page = boundsSize();
    setSubviewFrame(m_tapView, bounds());
    const auto centred = [&page](QWidget* view) {
        return QPointF(std::floor((page.width() - view->width()) / 2), std::floor((page.height() - view->height()) / 2));
    };
    if (!m_loadingIndicator->isHidden())
        setSubviewFrame(m_loadingIndicator, QRectF(centred(m_loadingIndicator), QSizeF(m_loadingIndicator->size())));
    if (m_loadingError)
        setSubviewFrame(m_loadingError, QRectF(centred(m_loadingError), QSizeF(m_loadingError->size())));
    const QRectF frame = subviewFrame(m_photoImageView);
    QRectF centredFrame = frame;
    centredFrame.moveLeft(frame.width() < page.width() ? std::floor((page.width() - frame.width()) / 2) : 0);
    centredFrame.moveTop(frame.height() < page.height() ? std::floor((page.height() - frame.height()) / 2) : 0);
    if (centredFrame != frame)
        setSubviewFrame(m_photoImageView, centredFrame);
}

// ---------------------------------------------------------------- zooming

QWidget* XJZoomingScrollView::viewForZoomingInScrollView() const { return m_photoImageView; }

void XJZoomingScrollView::applyZoom(qreal scale) {
    m_zoomScale = scale;
    const QSizeF image = pictureSize();
    if (image.isEmpty())
        return;
    const QRectF frame = subviewFrame(m_photoImageView);
    setSubviewFrame(m_photoImageView, QRectF(frame.topLeft(), image * scale));
    setContentSize(image * scale);
}

QPointF XJZoomingScrollView::clampedOffset(const QPointF& offset, qreal scale) const {
    const QSizeF content = pictureSize() * scale;
    const QSizeF page = boundsSize();
    return QPointF(qBound<qreal>(0, offset.x(), qMax<qreal>(0, content.width() - page.width())),
                   qBound<qreal>(0, offset.y(), qMax<qreal>(0, content.height() - page.height())));
}

void XJZoomingScrollView::setZoomScale(qreal scale, bool animated) {
    // Keeps the middle of the visible area where it is in the picture.
    const QPointF middle(boundsSize().width() / 2, boundsSize().height() / 2);
    const QPointF offset = m_zoomScale > 0 ? (contentOffset() + middle) / m_zoomScale * scale - middle : contentOffset();
    if (animated) {
        animateZoom(scale, clampedOffset(offset, scale));
        return;
    }
    platform::ViewAnimation::removeAnimations(m_zoomTarget);
    applyZoom(scale);
    setContentOffset(clampedOffset(offset, scale));
    scrollViewDidZoom();
}

void XJZoomingScrollView::zoomToRect(const QRectF& rect, bool animated) {
    const QSizeF page = boundsSize();
    if (rect.width() <= 0 || rect.height() <= 0 || page.isEmpty())
        return;
    const qreal scale = qBound(m_minimumZoomScale, qMin(page.width() / rect.width(), page.height() / rect.height()),
                               m_maximumZoomScale);
    const QPointF offset = clampedOffset(
        QPointF(rect.center().x() * scale - page.width() / 2, rect.center().y() * scale - page.height() / 2), scale);
    if (animated) {
        animateZoom(scale, offset);
        return;
    }
    platform::ViewAnimation::removeAnimations(m_zoomTarget);
    applyZoom(scale);
    setContentOffset(offset);
    scrollViewDidZoom();
}

void XJZoomingScrollView::animateZoom(qreal scale, const QPointF& offset) {
    // Zoom and offset move as one value so that each frame shows a consistent pair.
    const QRectF from(contentOffset(), QSizeF(m_zoomScale, 0));
    const QRectF to(offset, QSizeF(scale, 0));
    QPointer<XJZoomingScrollView> self(this);
    platform::ViewAnimation::animate(kZoomAnimationMs, 0, platform::AnimationCurve::EaseInOut, [&] {
        platform::ViewAnimation::setValue(m_zoomTarget, "zoom", from, to, [self](const QVariant& v) {
            if (!self)
                return;
            const QRectF r = v.toRectF();
            self->applyZoom(r.width());
            self->setContentOffset(r.topLeft());
            self->scrollViewDidZoom();
        });
    });
}

bool XJZoomingScrollView::isZooming() const { return platform::ViewAnimation::isAnimating(m_zoomTarget); }

void XJZoomingScrollView::pinch(qreal factor, const QPointF& viewportPoint) {
    if (pictureSize().isEmpty() || m_zoomScale <= 0 || factor <= 0)
        return;
    scrollViewWillBeginZooming(m_photoImageView);
    const qreal scale = qBound(m_minimumZoomScale, m_zoomScale * factor, m_maximumZoomScale);
    const QRectF frame = subviewFrame(m_photoImageView);
    const QPointF inPicture = (contentPoint(viewportPoint) - frame.topLeft()) / m_zoomScale;
    platform::ViewAnimation::removeAnimations(m_zoomTarget);
    applyZoom(scale);
    setContentOffset(clampedOffset(inPicture * scale - viewportPoint, scale));
    scrollViewDidZoom();
}

void XJZoomingScrollView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        pinch(std::pow(1.002, event->angleDelta().y()), event->position());
        event->accept();
        return;
    }
    platform::ScrollView::wheelEvent(event);
}

bool XJZoomingScrollView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            pinch(1 + gesture->value(), viewport()->mapFromGlobal(gesture->globalPosition()));
            return true;
        }
    }
    return platform::ScrollView::event(event);
}

// ---------------------------------------------------------------- delegate

void XJZoomingScrollView::scrollViewWillBeginDragging(platform::ScrollView*) {
    if (m_photoBrowser)
        m_photoBrowser->cancelControlHiding();
}

void XJZoomingScrollView::scrollViewWillBeginZooming(QWidget*) {
    setScrollEnabled(true);
    if (m_photoBrowser)
        m_photoBrowser->cancelControlHiding();
}

void XJZoomingScrollView::scrollViewDidEndDragging(platform::ScrollView*, bool) {
    if (m_photoBrowser)
        m_photoBrowser->hideControlsAfterDelay();
}

void XJZoomingScrollView::scrollViewDidZoom() { layoutSubviews(); }

// ---------------------------------------------------------------- taps

void XJZoomingScrollView::handleSingleTap(const QPointF&) {
    if (!m_photoBrowser)
        return;
    QPointer<XJPhotoBrowser> browser = m_photoBrowser;
    m_photoBrowser->performAfterDelay(kSingleTapDelayMs, [browser] {
        if (browser)
            browser->toggleControls();
    });
}

void XJZoomingScrollView::handleDoubleTap(const QPointF& touchPoint) {
    if (m_photoBrowser)
        m_photoBrowser->cancelPreviousPerformRequests();
    if (m_zoomScale != m_minimumZoomScale && m_zoomScale != initialZoomScaleWithMinScale()) {
        setZoomScale(m_minimumZoomScale, true);
    } else if (m_minimumZoomScale + m_maximumZoomScale > 0) {
        const qreal scale = (m_maximumZoomScale + m_minimumZoomScale) / 2;
        const QSizeF page = boundsSize();
        const qreal w = page.width() / scale;
        const qreal h = page.height() / scale;
        zoomToRect(QRectF(touchPoint.x() - w / 2, touchPoint.y() - h / 2, w, h), true);
    }
    if (m_photoBrowser)
        m_photoBrowser->hideControlsAfterDelay();
}

void XJZoomingScrollView::imageViewSingleTapDetected(XJTapDetectingImageView*, const QPointF& point) {
    handleSingleTap(point);
}

void XJZoomingScrollView::imageViewDoubleTapDetected(XJTapDetectingImageView*, const QPointF& point) {
    handleDoubleTap(point);
}

// A tap on the background: its place in the picture, as the picture would lie
// at the origin of the content.
static QPointF backgroundTapPoint(const QPointF& point, qreal zoom, const QPointF& offset) {
    return (zoom > 0 ? point / zoom : point) + offset;
}

void XJZoomingScrollView::viewSingleTapDetected(XJTapDetectingView*, const QPointF& point) {
    handleSingleTap(backgroundTapPoint(point, m_zoomScale, contentOffset()));
}

void XJZoomingScrollView::viewDoubleTapDetected(XJTapDetectingView*, const QPointF& point) {
    handleDoubleTap(backgroundTapPoint(point, m_zoomScale, contentOffset()));
}
