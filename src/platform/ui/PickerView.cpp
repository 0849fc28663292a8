/*
 * A wheel of text rows whose fractional scroll position, m_position, is the row index drawn at the
 * vertical centre. Drags, taps, wheel notches and arrow keys all end in settleOn, which cancels
 * any running motion, records the selection and eases the position onto that row. didSelectRow
 * fires only for changes the user caused, and, when animated, only if the animation runs to its
 * end. Every animation hangs on m_animationTarget, so removing its animations stops motion from
 * any source.
 */
#include "platform/ui/PickerView.h"

#include "platform/ui/ViewAnimation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace platform {

namespace {
constexpr qreal kPickerSlop = 4;
}

PickerView::PickerView(QWidget* parent) : QWidget(parent), m_animationTarget(new QObject(this)) {
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    f.setPixelSize(21);
    setFont(f);
    resize(sizeHint());
}

PickerView::~PickerView() {
    ViewAnimation::removeAnimations(m_animationTarget);
}

void PickerView::setRows(const QStringList& rows) {
    ViewAnimation::removeAnimations(m_animationTarget);
    m_rows = rows;
    // The old selection is kept and clamped to the new rows, so selection 5 with three new rows
    // becomes 2; no rows gives -1 and position 0.
    m_selected = rows.isEmpty() ? -1 : qBound(0, m_selected, int(rows.size()) - 1);
    setPosition(qMax(0, m_selected));
}

void PickerView::selectRow(int row, bool animated) {
    if (m_rows.isEmpty()) return;
    settleOn(qBound(0, row, numberOfRows() - 1), animated, false);
}

void PickerView::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

qreal PickerView::clampedPosition(qreal position) const {
    // qMax keeps the range 0..0 with no rows instead of inverted.
    return qBound<qreal>(0, position, qMax(0, numberOfRows() - 1));
}

int PickerView::rowAtCentre() const {
    if (m_rows.isEmpty()) return -1;
    // Rounds to the nearest row, so position 2.5 gives row 3.
    return qBound(0, int(std::lround(m_position)), numberOfRows() - 1);
}

QRectF PickerView::rectForRow(int row) const {
    // Rows are kRowHeight apart with row m_position centred, so at position 1.5 rows 1 and 2 sit
    // half a row either side of the middle.
    const qreal centreY = height() / 2.0 + (row - m_position) * kRowHeight;
    return QRectF(0, centreY - kRowHeight / 2.0, width(), kRowHeight);
}

void PickerView::setPosition(qreal position) {
    m_position = position;
    update();
}

void PickerView::settleOn(int row, bool animated, bool byUser) {
    ViewAnimation::removeAnimations(m_animationTarget);
    const bool changed = row != m_selected;
    m_selected = row;
    const auto announce = [this, row, changed, byUser] {
        if (changed && byUser) emit didSelectRow(row);
    };
    // Already at the row: no animation, but a change is still announced.
    if (!animated || m_position == row) {
        setPosition(row);
        announce();
        return;
    }
    ViewAnimation::animate(
        kSettleMs, 0, AnimationCurve::EaseOut,
        [&] {
            ViewAnimation::setValue(m_animationTarget, "position", m_position, qreal(row),
                                    [this](const QVariant& v) { setPosition(v.toDouble()); });
        },
        [announce](bool finished) {
            // An animation cut short by a press or a new settle reports false, so nothing is
            // announced.
            if (finished) announce();
        },
        this);
}

void PickerView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_rows.isEmpty()) return;
    // A press stops a settle midway, so the drag starts from where the wheel is.
    ViewAnimation::removeAnimations(m_animationTarget);
    m_pressed = true;
    m_dragged = false;
    m_pressY = event->position().y();
    m_pressPosition = m_position;
}

void PickerView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) return;
    const qreal dy = event->position().y() - m_pressY;
    // Moves under 4 px are not a drag, so a tap stays a tap.
    if (!m_dragged && std::abs(dy) < kPickerSlop) return;
    m_dragged = true;
    // Dragging down makes dy positive and the position smaller, bringing earlier rows to the
    // centre.
    setPosition(clampedPosition(m_pressPosition - dy / kRowHeight));
}

void PickerView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return;
    m_pressed = false;
    if (m_dragged) {
        settleOn(rowAtCentre(), true, true);
        return;
    }
    // A tap: the row under it comes to the band.
    const qreal offset = (event->position().y() - height() / 2.0) / kRowHeight;
    // At position 2, a tap 1.5 rows below the middle gives lround(3.5) = 4; taps beyond the rows
    // settle on the centre row.
    const int row = int(std::lround(m_position + offset));
    if (row >= 0 && row < numberOfRows())
        settleOn(row, true, true);
    else
        settleOn(rowAtCentre(), true, true);
}

void PickerView::wheelEvent(QWheelEvent* event) {
    if (m_rows.isEmpty()) return;
    // Integer division drops deltas under one 120-unit notch; a positive delta moves to earlier
    // rows.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) return;
    event->accept();
    settleOn(qBound(0, m_selected - notches, numberOfRows() - 1), true, true);
}

void PickerView::keyPressEvent(QKeyEvent* event) {
    if (m_rows.isEmpty() || (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int step = event->key() == Qt::Key_Up ? -1 : 1;
    settleOn(qBound(0, m_selected + step, numberOfRows() - 1), true, true);
}

void PickerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    const qreal mid = height() / 2.0;
    const qreal half = height() / 2.0;
    for (int row = 0; row < numberOfRows(); ++row) {
        const QRectF r = rectForRow(row);
        if (r.bottom() < 0 || r.top() > height()) continue;
        // Rows fade and shrink towards the edges, as on a turning wheel.
        const qreal distance = qMin<qreal>(1, std::abs(r.center().y() - mid) / half);
        QColor c = m_textColor;
        // Rows within half a row of the middle are fully opaque; elsewhere alpha falls from 0.75,
        // down to 0.25 at the edge.
        c.setAlphaF(float(distance < 0.5 / (half / kRowHeight) ? 1.0 : 0.75 - 0.5 * distance));
        p.save();
        p.translate(r.center());
        // Height shrinks with distance squared, to 0.65 at the edge.
        p.scale(1, 1 - 0.35 * distance * distance);
        p.setPen(c);
        p.drawText(QRectF(-r.width() / 2, -r.height() / 2, r.width(), r.height()), Qt::AlignCenter,
                   m_rows[row]);
        p.restore();
    }
    p.setPen(QPen(QColor(0xD1, 0xD1, 0xD6), 1));
    // The two lines frame the centre band, half a row above and below the middle.
    p.drawLine(QPointF(0, mid - kRowHeight / 2.0), QPointF(width(), mid - kRowHeight / 2.0));
    p.drawLine(QPointF(0, mid + kRowHeight / 2.0), QPointF(width(), mid + kRowHeight / 2.0));
}

} // namespace platform
