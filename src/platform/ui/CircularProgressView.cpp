/*
 * Draws a ring-shaped progress indicator. Each setter clamps or stores its value and schedules a
 * repaint. paintEvent then draws the whole track circle first and the filled arc over it, using
 * the stored progress, colours, thickness ratio and cap style. The ring is always a circle centred
 * in the widget, sized by its shorter side.
 */
#include "platform/ui/CircularProgressView.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

CircularProgressView::CircularProgressView(QWidget* parent) : QWidget(parent) {
    // Mouse events go through to whatever lies beneath, so the indicator never takes a press away
    // from the widgets under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CircularProgressView::setProgress(qreal progress) {
    progress = qBound<qreal>(0, progress, 1);
    // The comparison is made after clamping, so with 1 already stored, setProgress(1.5) changes
    // nothing and does not repaint.
    if (progress == m_progress) return;
    m_progress = progress;
    update();
}

void CircularProgressView::setThicknessRatio(qreal ratio) {
    m_thicknessRatio = qBound<qreal>(0, ratio, 1);
    update();
}

void CircularProgressView::setRoundedCorners(bool rounded) {
    m_roundedCorners = rounded;
    update();
}

void CircularProgressView::setTrackTintColor(const QColor& color) {
    m_track = color;
    update();
}

void CircularProgressView::setProgressTintColor(const QColor& color) {
    m_fill = color;
    update();
}

void CircularProgressView::paintEvent(QPaintEvent*) {
    const qreal side = qMin(width(), height());
    if (side <= 0) return;
    const qreal radius = side / 2;
    // For a 100×60 widget, side is 60 and radius 30, so a ratio of 0.3 gives a stroke 9 wide; the
    // stroke is never thinner than 1. The square is shrunk by half the stroke on each side because
    // a pen is centred on its path, which keeps the stroke inside the square.
    const qreal thickness = qMax<qreal>(1, radius * m_thicknessRatio);
    const QRectF ring = QRectF((width() - side) / 2, (height() - side) / 2, side, side)
                            .adjusted(thickness / 2, thickness / 2, -thickness / 2, -thickness / 2);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(m_track, thickness));
    p.drawEllipse(ring);
    if (m_progress <= 0) return;
    // A start of 90 degrees is twelve o'clock, and a negative span runs clockwise, so progress
    // 0.25 gives a span of -1440, a quarter turn to three o'clock.
    p.setPen(QPen(m_fill, thickness, Qt::SolidLine, m_roundedCorners ? Qt::RoundCap : Qt::FlatCap));
    // Qt counts angles anticlockwise from three o'clock in 1/16 degree.
    p.drawArc(ring, 90 * 16, -int(m_progress * 360 * 16));
}

} // namespace platform
