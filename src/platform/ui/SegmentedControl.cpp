/*
 * Splits the widget's width into equal segments, one per title, and keeps a selected index plus a
 * pressed index that lasts only from a left-button press to its release. The press records the
 * segment under the pointer. A move tracks whether the pointer is still over that segment. The
 * release selects it if so, and emits valueChanged only when the selection actually changes. Every
 * setter repaints but emits nothing, and painting clips all fills to one rounded outline that is
 * stroked last.
 */
#include "platform/ui/SegmentedControl.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace platform {

namespace {
// Corner radius shared by the clip path and the stroked border, so fills and border follow the
// same curve.
constexpr qreal kRadius = 4;
}

SegmentedControl::SegmentedControl(const QStringList& items, QWidget* parent)
    : QWidget(parent), m_titles(items) {
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    // sizeHint measures the titles in the widget font, so the 13-pixel font must be set before
    // this resize takes its size.
    resize(sizeHint());
}

void SegmentedControl::setTitle(const QString& title, int segment) {
    // An index outside 0 … numberOfSegments()-1 is ignored; this call never adds a segment.
    if (segment < 0 || segment >= numberOfSegments()) return;
    m_titles[segment] = title;
    update();
}

void SegmentedControl::insertSegment(const QString& title, int segment) {
    segment = qBound(0, segment, numberOfSegments());
    m_titles.insert(segment, title);
    // The selection follows its title: with segment 2 selected, inserting at 1 makes it 3; with
    // none selected (-1) the test fails and it stays none.
    if (m_selected >= segment) ++m_selected;
    update();
}

void SegmentedControl::removeAllSegments() {
    m_titles.clear();
    m_selected = kNoSegment;
    update();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    m_selected = (index >= 0 && index < numberOfSegments()) ? index : kNoSegment;
    update();
}

void SegmentedControl::setTintColor(const QColor& color) {
    m_tint = color;
    update();
}

QRect SegmentedControl::segmentRect(int segment) const {
    const int n = numberOfSegments();
    if (segment < 0 || segment >= n) return {};
    // Integer division spreads the remainder, so segments meet without gaps and the last ends at
    // width(): width 100 with 3 segments gives 0–33, 33–66, 66–100.
    const int left = width() * segment / n;
    const int right = width() * (segment + 1) / n;
    return QRect(left, 0, right - left, height());
}

int SegmentedControl::segmentAt(const QPoint& point) const {
    if (!rect().contains(point) || numberOfSegments() == 0) return kNoSegment;
    // Maps x proportionally to a segment, e.g. x 50 of width 100 with 3 segments gives 150 / 100 =
    // 1; qMax avoids dividing by zero and qBound keeps the result a valid index.
    return qBound(0, point.x() * numberOfSegments() / qMax(1, width()), numberOfSegments() - 1);
}

QSize SegmentedControl::sizeHint() const {
    const QFontMetrics fm(font());
    int widest = 0;
    for (const QString& title : m_titles)
        widest = qMax(widest, fm.horizontalAdvance(title));
    // Each segment gets the widest title plus 24 pixels, an empty control is still one segment
    // wide, and the height is fixed at 29.
    return QSize(qMax(1, numberOfSegments()) * (widest + 24), 29);
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressed = segmentAt(event->position().toPoint());
    // A press outside every segment leaves m_pressed at kNoSegment, which makes the move and
    // release handlers ignore the gesture.
    m_pressInside = m_pressed != kNoSegment;
    update();
}

void SegmentedControl::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed == kNoSegment) return;
    const bool inside = segmentAt(event->position().toPoint()) == m_pressed;
    // Repaints only when the pointer crosses the pressed segment's edge, not on every move.
    if (inside != m_pressInside) {
        m_pressInside = inside;
        update();
    }
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int pressed = m_pressed;
    // Cleared and repainted before the checks, so the press highlight goes whether or not this
    // release selects anything.
    m_pressed = kNoSegment;
    update();
    // The release must land on the segment that was pressed; dragging off cancels.
    if (pressed == kNoSegment || segmentAt(event->position().toPoint()) != pressed) return;
    // Tapping the already selected segment emits nothing.
    if (pressed == m_selected) return;
    m_selected = pressed;
    emit valueChanged(m_selected);
}

void SegmentedControl::changeEvent(QEvent* event) {
    // The enabled state changes the tint alpha used when painting.
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = m_tint;
    // Disabled, all fills, text and lines use the tint at 40 % opacity.
    if (!isEnabled()) tint.setAlphaF(0.4f);
    // Inset by half a pixel so the one-pixel outline falls on pixel centres inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, kRadius, kRadius);
    p.setClipPath(outline);
    p.setFont(font());
    for (int i = 0; i < numberOfSegments(); ++i) {
        const QRect r = segmentRect(i);
        QColor text = tint;
        // Selected: solid tint with white text; otherwise a 15 % tint fill only while this segment
        // is pressed and the pointer is still over it.
        if (i == m_selected) {
            p.fillRect(r, tint);
            text = Qt::white;
        } else if (i == m_pressed && m_pressInside) {
            QColor pressed = tint;
            pressed.setAlphaF(0.15f);
            p.fillRect(r, pressed);
        }
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, m_titles[i]);
        // Divider on the left edge of every segment but the first.
        if (i > 0) {
            p.setPen(QPen(tint, 1));
            p.drawLine(QPointF(r.left() + 0.5, 0), QPointF(r.left() + 0.5, height()));
        }
    }
    // Clipping is turned off so the border is stroked whole rather than half cut away by its own
    // path.
    p.setClipping(false);
    p.setPen(QPen(tint, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

} // namespace platform
