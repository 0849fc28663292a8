/*
 * Animates the ring. A repeating scheduler task bumps a step counter every 33 ms and asks for a
 * repaint, and paintEvent works out the arc's colour, length and angle from that counter alone.
 * The task id also serves as the running flag. startAnimating does nothing while a task exists,
 * stopAnimating and the destructor cancel it, and nothing is painted while the id is zero.
 */
#include "LMRMultiColorLoadingIndicator.h"

#include <QPainter>

namespace {
constexpr int kSpinFrameMs = 33;
constexpr int kStepsPerColour = 45; // 1.5 s per colour
} // namespace

LMRMultiColorLoadingIndicator::LMRMultiColorLoadingIndicator(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

LMRMultiColorLoadingIndicator::~LMRMultiColorLoadingIndicator() {
    platform::Scheduler::instance().cancel(m_timer);
}

void LMRMultiColorLoadingIndicator::setLineWidth(qreal width) {
    m_lineWidth = width;
    update();
}

void LMRMultiColorLoadingIndicator::setColors(const QList<QColor>& colors) {
    // An empty list falls back to gray, so the modulo on the colour count in paintEvent never
    // divides by zero.
    m_colors = colors.isEmpty() ? QList<QColor>{Qt::gray} : colors;
    update();
}

void LMRMultiColorLoadingIndicator::startAnimating() {
    if (m_timer) return;
    m_timer = platform::Scheduler::instance().repeat(
        kSpinFrameMs,
        [this] {
            ++m_step;
            update();
        },
        this);
}

void LMRMultiColorLoadingIndicator::stopAnimating() {
    platform::Scheduler::instance().cancel(m_timer);
    m_timer = 0;
    update();
}

void LMRMultiColorLoadingIndicator::paintEvent(QPaintEvent*) {
    // A stopped ring paints nothing at all, not even a still arc.
    if (!m_timer) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal inset = m_lineWidth / 2 + 1;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const int phase = m_step % kStepsPerColour;
    // The colour changes every 45 steps; step 50, for instance, is in phase 5 of colour index 1
    // modulo the colour count.
    const QColor colour = m_colors.at((m_step / kStepsPerColour) % m_colors.size());
    // The arc grows to three quarters and shrinks again while it turns.
    const qreal grow = phase < kStepsPerColour / 2 ? phase : kStepsPerColour - phase;
    // Qt arc angles are in sixteenths of a degree. At phase 5, grow is 5 and the span is (30 +
    // 240·5/22.5)·16 ≈ 1333, about 83°; at phase 22 it reaches about 265°.
    const int span = int((30 + 240 * grow / (kStepsPerColour / 2.0)) * 16);
    // Each step turns the start 12° further; in Qt a negative angle is clockwise.
    const int start = -(m_step * 12 % 360) * 16;
    p.setPen(QPen(colour, m_lineWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(r, start, span);
}
