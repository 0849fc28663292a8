/*
 * Draws a spinner of 12 spokes whose brightest spoke moves one place on each tick of a repeating
 * Scheduler timer. A nonzero m_timer id is the whole animating state. Visibility depends on that
 * state and on hidesWhenStopped, and the widget is only shown once it has a parent, never as a
 * window of its own. event() shows it again after it joins a parent.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/base/Scheduler.h"

#include <QEvent>
#include <QPainter>

namespace platform {

ActivityIndicatorView::ActivityIndicatorView(Style style, QWidget* parent)
    : QWidget(parent), m_style(style),
      m_color(style == Style::Gray ? QColor(0x99, 0x99, 0x99) : QColor(Qt::white)) {
    resize(sizeHint());
    // Clicks pass through to the view underneath the spinner.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Starts hidden, matching the default hidesWhenStopped of true.
    hide();
}

ActivityIndicatorView::~ActivityIndicatorView() {
    // Cancelling here keeps the tick lambda, which captures this, from running after destruction.
    Scheduler::instance().cancel(m_timer);
}

QSize ActivityIndicatorView::sizeHint() const {
    return m_style == Style::WhiteLarge ? QSize(37, 37) : QSize(20, 20);
}

void ActivityIndicatorView::startAnimating() {
    if (m_timer) return;
    // 83 ms per step × 12 steps ≈ one full turn per second.
    m_timer = Scheduler::instance().repeat(
        83,
        [this] {
            m_step = (m_step + 1) % 12;
            update();
        },
        this);
    // Shown as part of a view: one that has none yet shows once it joins one,
    // and never as a window of its own.
    if (parentWidget()) show();
}

bool ActivityIndicatorView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Joining a view hides a widget after this event; it shows on the next turn.
    const auto shows = [this] { return m_timer || !m_hidesWhenStopped; };
    if (event->type() == QEvent::ParentChange && parentWidget() && shows())
        QMetaObject::invokeMethod(
            this,
            [this, shows] {
                if (shows() && parentWidget()) show();
            },
            Qt::QueuedConnection);
    return handled;
}

void ActivityIndicatorView::stopAnimating() {
    if (!m_timer) return;
    Scheduler::instance().cancel(m_timer);
    m_timer = 0;
    if (m_hidesWhenStopped) hide();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    m_hidesWhenStopped = hides;
    // Only acts while stopped. With a parent, visibility becomes !hides; without one, it can only
    // hide, never show.
    if (!m_timer && (parentWidget() || hides)) setVisible(!hides);
}

void ActivityIndicatorView::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ActivityIndicatorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const qreal outer = side / 2, inner = outer * 0.45;
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
        QColor c = m_color;
        // The spoke at m_step is faintest (0.25). The one just before it is opaque, since
        // (step−1−step+12)%12 = 11 gives 1.0; the step that follows gives (1/11) → about 0.32.
        c.setAlphaF(float(0.25 + 0.75 * ((i - m_step + 12) % 12) / 11.0));
        // Pen width is a tenth of the side, at least 2 px; for the 37-px large style that is 3.7.
        p.setPen(QPen(c, qMax(2.0, side / 10), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer + 1));
        p.rotate(30);
    }
}

} // namespace platform
