/*
 * Implements a picture view. Each setter stores its value and schedules a repaint, and a load by
 * URL goes through the shared ImageLoader, which returns a cancellable token. Painting clips to
 * the rounded corners, fills the background, draws the picture into imageRect() and strokes the
 * border last. m_token is the only record of a load in flight: it is cleared before every cancel
 * and in the load's completion, so isLoading() turns false as soon as a load ends or is dropped.
 */
#include "platform/ui/ImageView.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

ImageView::~ImageView() {
    // Cancels any load still in flight, since its completion captures this.
    cancelImageLoad();
}

void ImageView::setImage(const QImage& image) {
    m_image = image;
    update();
    emit imageChanged();
}

void ImageView::setContentMode(ContentMode mode) {
    m_mode = mode;
    update();
}

void ImageView::setBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

void ImageView::setImageWithURL(const QUrl& url, const QImage& placeholder, Progress progress,
                                Completion completion) {
    const ImageLoadToken previous = m_token;
    m_token = {};
    m_url = url;
    // The placeholder replaces the old picture at once, so a recycled view never keeps showing the
    // previous row's picture while loading.
    setImage(placeholder);
    // The new request is made before the old one is cancelled, so that loading
    // the same URL again keeps its fetch alive instead of starting over.
    const ImageLoadToken token = ImageLoader::shared().load(
        url, std::move(progress),
        [this, url, completion = std::move(completion)](const QImage& image, const ImageLoadError& error) {
            m_token = {};
            // A null image means the load failed, so the placeholder stays; the completion still
            // runs with the error.
            if (!image.isNull()) setImage(image);
            // The URL passed on is the one captured for this call, not m_url, which a later call
            // may already have changed.
            if (completion) completion(image, error, url);
        },
        this);
    m_token = token; // empty when the picture was in memory and is already shown
    previous.cancel();
}

void ImageView::cancelImageLoad() {
    const ImageLoadToken token = m_token;
    m_token = {};
    token.cancel();
}

// Sizes in points: a bundled picture drawn at twice its point size counts half.
QRectF ImageView::imageRect() const {
    // deviceIndependentSize() divides the pixel size by the device pixel ratio, so a 2x picture of
    // 200 by 100 pixels counts as 100 by 50.
    return imageRect(m_image.deviceIndependentSize(), QSizeF(size()), m_mode);
}

QRectF ImageView::imageRect(const QSizeF& image, const QSizeF& bounds, ContentMode mode) {
    // With an empty picture or empty bounds the result is a null rect, and nothing is drawn.
    if (image.isEmpty() || bounds.isEmpty()) return {};
    QSizeF drawn = image;
    switch (mode) {
    case ContentMode::ScaleToFill:
        return QRectF(QPointF(0, 0), bounds);
    case ContentMode::AspectFit:
        // Example: a 200 by 100 picture in 100 by 100 bounds is drawn at 100 by 50 with its origin
        // at (0, 25).
        drawn = image.scaled(bounds, Qt::KeepAspectRatio);
        break;
    case ContentMode::AspectFill:
        // The same picture is drawn at 200 by 100 with its origin at (-50, 0); the overflow is cut
        // by the widget's edges.
        drawn = image.scaled(bounds, Qt::KeepAspectRatioByExpanding);
        break;
    case ContentMode::Center:
        // The picture keeps its own size and is centred; it can overflow the bounds on either
        // side.
        break;
    }
    return QRectF(QPointF((bounds.width() - drawn.width()) / 2, (bounds.height() - drawn.height()) / 2),
                  drawn);
}

QSize ImageView::sizeHint() const {
    return m_image.isNull() ? QWidget::sizeHint() : m_image.deviceIndependentSize().toSize();
}

void ImageView::setCornerRadius(qreal radius) {
    m_radius = radius;
    update();
}

void ImageView::setBorder(qreal width, const QColor& color) {
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_radius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.setClipPath(clip);
    }
    if (m_background.isValid()) painter.fillRect(rect(), m_background);
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageRect(), m_image);
    }
    if (m_borderWidth > 0 && m_borderColor.isValid()) {
        // The border is not cut by the rounded clip; the inset below keeps it inside the bounds
        // instead.
        painter.setClipping(false);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_borderColor, m_borderWidth));
        painter.setBrush(Qt::NoBrush);
        const qreal inset = m_borderWidth / 2;
        const QRectF edge = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        // The stroke is centred on its path, so an inset of half the width keeps it inside the
        // bounds, and the radius shrinks by the same amount so that it follows the clipped curve.
        // Example: width 2 and radius 8 give an inset of 1 and a radius of 7.
        painter.drawRoundedRect(edge, qMax<qreal>(0, m_radius - inset), qMax<qreal>(0, m_radius - inset));
    }
}

} // namespace platform
