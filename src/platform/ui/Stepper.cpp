/*
 * Splits the widget into a minus half and a plus half that step a double kept between minimum and
 * maximum. A press steps at once through stepBy, the one path that changes the value from input
 * and emits valueChanged. With autorepeat on, a delayed Scheduler task then replaces itself with a
 * repeating one. m_repeat holds the id of whichever task is pending, so stopRepeating can cancel
 * it. Release, disabling, reaching an end that cannot be passed, and destruction all call
 * stopRepeating.
 */
#include "platform/ui/Stepper.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace platform {

Stepper::Stepper(QWidget* parent) : QWidget(parent) {
    resize(sizeHint());
}

Stepper::~Stepper() {
    // Cancels any pending task, since both lambdas capture this.
    stopRepeating();
}

void Stepper::setValue(double value) {
    // qBound needs minimum ≤ maximum, which the two range setters keep.
    m_value = qBound(m_minimum, value, m_maximum);
    update();
}

void Stepper::setMinimumValue(double minimum) {
    m_minimum = minimum;
    // Raising the minimum above the maximum drags the maximum with it: range 0–10 with
    // setMinimumValue(20) becomes 20–20 and the value is clamped to 20.
    if (m_maximum < m_minimum) m_maximum = m_minimum;
    setValue(m_value);
}

void Stepper::setMaximumValue(double maximum) {
    m_maximum = maximum;
    if (m_minimum > m_maximum) m_minimum = m_maximum;
    setValue(m_value);
}

void Stepper::setStepValue(double step) {
    // A step of 0 or less leaves the previous step in place.
    if (step > 0) m_step = step;
}

void Stepper::setWraps(bool wraps) {
    m_wraps = wraps;
    update();
}

void Stepper::setTintColor(const QColor& color) {
    m_tint = color;
    update();
}

bool Stepper::canDecrement() const {
    // A wrapping stepper never disables either button at an end.
    return isEnabled() && (m_wraps || m_value > m_minimum);
}

bool Stepper::canIncrement() const {
    return isEnabled() && (m_wraps || m_value < m_maximum);
}

void Stepper::stepBy(Part part) {
    if (part == Part::Minus ? !canDecrement() : !canIncrement()) {
        // This is also what ends a held button's repeat once it reaches an end it cannot pass.
        stopRepeating();
        return;
    }
    double next = m_value + (part == Part::Minus ? -m_step : m_step);
    // Overshoot is not carried over: range 0–10, step 3, value 9 gives 12, which becomes 10, or 0
    // when wrapping.
    if (next > m_maximum)
        next = m_wraps ? m_minimum : m_maximum;
    else if (next < m_minimum)
        next = m_wraps ? m_maximum : m_minimum;
    // Nothing is emitted when the value cannot move, e.g. minimum equal to maximum with wrapping
    // on.
    if (next == m_value) return;
    m_value = next;
    update();
    emit valueChanged(m_value);
}

void Stepper::stopRepeating() {
    Scheduler::instance().cancel(m_repeat);
    m_repeat = 0;
}

void Stepper::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    m_pressed = decrementRect().contains(at)   ? Part::Minus
                : incrementRect().contains(at) ? Part::Plus
                                               : Part::None;
    if (m_pressed == Part::None) return;
    // The first step happens on the press itself, before any delay.
    stepBy(m_pressed);
    if (!m_autorepeat) return;
    const Part part = m_pressed;
    // After kRepeatDelayMs the delay task swaps m_repeat for the repeating task's id and steps
    // once, so a held button steps at 0, 500, 600, 700 ms and on.
    m_repeat = Scheduler::instance().postAfter(
        kRepeatDelayMs,
        [this, part] {
            m_repeat = Scheduler::instance().repeat(
                kRepeatIntervalMs, [this, part] { stepBy(part); }, this);
            stepBy(part);
        },
        this);
    update();
}

void Stepper::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressed = Part::None;
    // Releasing anywhere, even outside the pressed half, ends the repeat.
    stopRepeating();
    update();
}

void Stepper::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) stopRepeating();
        update();
    }
    QWidget::changeEvent(event);
}

void Stepper::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto shade = [this](bool enabled) {
        QColor c = m_tint;
        if (!enabled) c.setAlphaF(0.3f);
        return c;
    };
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, 4, 4);
    p.setClipPath(outline);
    for (Part part : {Part::Minus, Part::Plus}) {
        const QRect r = part == Part::Minus ? decrementRect() : incrementRect();
        // The pressed half keeps its 15 % tint while held, since no move handler tracks the
        // pointer.
        if (m_pressed == part) {
            QColor pressed = m_tint;
            pressed.setAlphaF(0.15f);
            p.fillRect(r, pressed);
        }
        // Each sign dims on its own, so at the minimum only the minus turns pale.
        const QColor c = shade(part == Part::Minus ? canDecrement() : canIncrement());
        p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
        const QPointF centre = QRectF(r).center();
        p.drawLine(centre - QPointF(7, 0), centre + QPointF(7, 0));
        if (part == Part::Plus) p.drawLine(centre - QPointF(0, 7), centre + QPointF(0, 7));
    }
    p.setClipping(false);
    p.setPen(QPen(shade(isEnabled()), 1));
    p.drawPath(outline);
    // Divider at width() / 2, the same split decrementRect and incrementRect use.
    p.drawLine(QPointF(width() / 2 + 0.5, 0), QPointF(width() / 2 + 0.5, height()));
}

} // namespace platform
