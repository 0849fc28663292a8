/*
 * Paints a View's background as a plain or rounded rectangle. When clipping is on with a positive
 * radius, it sets a widget mask of the rounded shape, which cuts the children to it. The mask is
 * in pixels of the current rectangle, so it is rebuilt on each change of radius, clipping or size.
 * removeFromSuperview() hides the widget, detaches it and defers its deletion; the free function
 * sends View instances through the virtual so that overrides run.
 */
#include "platform/ui/View.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

View::View(QWidget* parent) : QWidget(parent) {}

void View::setBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

void View::setCornerRadius(qreal radius) {
    m_radius = radius;
    updateMask();
    update();
}

void View::setClipsToBounds(bool clips) {
    m_clips = clips;
    updateMask();
}

void View::updateMask() {
    if (!m_clips || m_radius <= 0) {
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    // The mask is a polygon of whole pixels, so the clipped edge is not smoothed, unlike the
    // painted background.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateMask();
}

void View::paintEvent(QPaintEvent*) {
    if (m_background.alpha() == 0) return;
    QPainter p(this);
    if (m_radius <= 0) {
        p.fillRect(rect(), m_background);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

void View::removeFromSuperview() {
    hide();
    setParent(nullptr);
    deleteLater();
}

void removeFromSuperview(QWidget* view) {
    if (!view) return;
    if (auto* v = qobject_cast<View*>(view)) {
        v->removeFromSuperview();
        return;
    }
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

} // namespace platform
