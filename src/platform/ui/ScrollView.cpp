/*
 * Implements ScrollView: the content offset and its range, the pointer drags, wheel runs, glides
 * and bounces that move it, and the subviews placed in content coordinates that move with it. One
 * application-wide event filter, ScrollGestureRouter, sees each left press, tells every scroll
 * view among the pressed widget's ancestors of the touch, and once the pointer passes the slop
 * hands the drag to the innermost view that can scroll that way, feeding it dragBy() and, on
 * release, endDrag() with a velocity from recent samples. endDrag() then rests, snaps to a page,
 * glides or bounces back, the last three as ViewAnimation animations keyed on m_offsetTarget.
 * Every change of m_offset goes through applyOffset(), which moves the viewport's pixels and
 * children, lays out, and tells the delegate and listeners. A run of wheel notches is handled as a
 * drag that ends after kWheelEndMs without a notch.
 */
#include "platform/ui/ScrollView.h"

#include "platform/base/Scheduler.h"
#include "platform/ui/ViewAnimation.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>
#include <deque>

namespace platform {

namespace {
constexpr qreal kDragSlop = 8;        // movement that turns a press into a drag
constexpr qreal kMaxOverscroll = 150; // how far a wheel may pull past an edge
// Only pointer samples from the last 100 ms before the release count toward its velocity; a
// release more than 100 ms after the last move gives zero velocity.
constexpr qint64 kVelocityWindowMs = 100;
constexpr qint64 kWheelEndMs = 150;
constexpr qreal kFlickVelocity = 0.2; // px per ms
constexpr int kGlideMs = 325;         // a flick travels velocity × this
constexpr int kBounceBackMs = 300;
constexpr int kScrollAnimationMs = 300;
} // namespace

// Turns mouse drags anywhere inside a scroll view into scrolling: watches every
// press in the application, and once the pointer has moved past the slop in a
// direction the innermost fitting scroll view can scroll, takes the drag over
// and cancels the press for whatever was under it (a button then does not
// click, a cell is not selected).
class ScrollGestureRouter : public QObject {
public:
    // The first ScrollView constructed installs the single router on the application; later calls
    // find it in place.
    static void ensureInstalled() {
        static ScrollGestureRouter* router = nullptr;
        if (!router) {
            router = new ScrollGestureRouter;
            qApp->installEventFilter(router);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The synthetic release sent by cancelPress() passes through this filter too; skipping it
        // keeps it from ending the gesture it belongs to.
        if (m_sendingCancel) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // press() always returns false, so the press still reaches its widget; the drag is
            // only taken over later, in move().
            return press(watched, static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            return move(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return release(static_cast<QMouseEvent*>(event));
        default:
            return false;
        }
    }

private:
    struct Sample {
        qint64 t;
        QPointF pos;
    };

    // Ignored while a gesture is under way. Candidates are gathered from the pressed widget
    // outward, so the innermost scroll view comes first; touchDown() on each stops any glide or
    // animation it has running.
    bool press(QObject* watched, QMouseEvent* e) {
        if (m_active || e->button() != Qt::LeftButton || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        m_candidates.clear();
        for (QWidget* p = w; p; p = p->parentWidget())
            if (auto* sv = qobject_cast<ScrollView*>(p)) m_candidates << sv;
        if (m_candidates.isEmpty()) return false;
        m_active = true;
        m_target = w;
        m_pressGlobal = e->globalPosition();
        m_lastGlobal = m_pressGlobal;
        m_captured = nullptr;
        m_samples.clear();
        m_samples.push_back({Scheduler::instance().nowMs(), m_pressGlobal});
        for (const auto& sv : std::as_const(m_candidates))
            if (sv) sv->touchDown();
        return false;
    }

    bool move(QMouseEvent* e) {
        if (!m_active || !(e->buttons() & Qt::LeftButton)) return false;
        const QPointF g = e->globalPosition();
        // A move to the same place is swallowed only when a scroll view already owns the drag.
        if (g == m_lastGlobal) return m_captured != nullptr;
        m_lastGlobal = g;
        m_samples.push_back({Scheduler::instance().nowMs(), g});
        // Only the 8 newest samples are kept; at usual move rates they cover the 100 ms velocity
        // window.
        while (m_samples.size() > 8)
            m_samples.pop_front();
        if (m_captured) {
            // The delta is the whole movement since the press, not since the last move; the view
            // adds it to the offset it had when the drag began.
            m_captured->dragBy(g - m_pressGlobal);
            return true;
        }
        const QPointF d = g - m_pressGlobal;
        if (std::hypot(d.x(), d.y()) < kDragSlop) return false;
        // The direction is decided once, by the larger component; an even diagonal counts as
        // vertical. A move of (6, 6) is 8.49 px, past the slop, and vertical.
        const bool vertical = std::abs(d.y()) >= std::abs(d.x());
        for (const auto& sv : std::as_const(m_candidates)) {
            if (!sv || !sv->isScrollEnabled()) continue;
            if (vertical ? sv->canScrollVertically() : sv->canScrollHorizontally()) {
                m_captured = sv;
                break;
            }
        }
        // No view can scroll that way: the gesture ends here, and later moves and the release go
        // through untouched to the widget.
        if (!m_captured) {
            finish();
            return false;
        }
        // The pressed widget's press is ended before the view starts dragging, so it never sees
        // the moves that scroll.
        cancelPress();
        m_captured->beginDrag(ScrollView::DragSource::Pointer);
        m_captured->dragBy(d);
        return true;
    }

    bool release(QMouseEvent* e) {
        if (!m_active || e->button() != Qt::LeftButton) return false;
        QPointer<ScrollView> captured = m_captured;
        QPointF velocity;
        const qint64 now = Scheduler::instance().nowMs();
        if (captured && !m_samples.empty() && now - m_samples.back().t <= kVelocityWindowMs) {
            const Sample last = m_samples.back();
            Sample first = last;
            // The deque runs oldest first, so this finds the oldest sample inside the window. With
            // samples at 0, 40, 90 and 120 ms, the one at 40 ms is 80 ms old, and velocity is the
            // movement from 40 to 120 ms divided by 80.
            for (const Sample& s : m_samples)
                if (last.t - s.t <= kVelocityWindowMs) {
                    first = s;
                    break;
                }
            // At least 1 ms, so a lone sample gives zero velocity rather than a division by zero.
            const qreal dt = qMax<qreal>(1, qreal(last.t - first.t));
            velocity = (last.pos - first.pos) / dt;
        }
        // The router is reset and every candidate untracked before endDrag() runs the view's
        // callbacks. The release is then swallowed: the widget's press was already ended.
        finish();
        if (captured) {
            captured->endDrag(velocity);
            return true;
        }
        return false;
    }

    void cancelPress() {
        if (!m_target) return;
        // A release at a point far outside any widget ends the target's press as if the pointer
        // had left it first.
        const QPointF far(-100000, -100000);
        QMouseEvent cancel(QEvent::MouseButtonRelease, far, far, Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
        m_sendingCancel = true;
        QCoreApplication::sendEvent(m_target, &cancel);
        m_sendingCancel = false;
    }

    // Untracks every candidate, not only the one that took the drag.
    void finish() {
        for (const auto& sv : std::as_const(m_candidates))
            if (sv) sv->touchUp();
        m_active = false;
        m_candidates.clear();
        m_target = nullptr;
        m_captured = nullptr;
    }

    bool m_active = false;
    bool m_sendingCancel = false;
    QPointer<QWidget> m_target;
    QList<QPointer<ScrollView>> m_candidates;
    QPointer<ScrollView> m_captured;
    QPointF m_pressGlobal, m_lastGlobal;
    std::deque<Sample> m_samples;
};

// m_offsetTarget is the key for offset animations only, so they can be found and removed apart
// from anything else animating this view.
ScrollView::ScrollView(QWidget* parent) : QAbstractScrollArea(parent), m_offsetTarget(new QObject(this)) {
    ScrollGestureRouter::ensureInstalled();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
}

ScrollView::~ScrollView() {
    // A pending endWheel() captures this.
    Scheduler::instance().cancel(m_wheelTimer);
    // The subviews die after this object's members.
    for (auto it = m_frames.cbegin(); it != m_frames.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
}

// Neither clamps the current offset nor emits; the new range applies from the next clamp, drag or
// wheel notch.
void ScrollView::setContentSize(const QSizeF& size) {
    m_contentSize = size;
}

void ScrollView::setContentInset(const QMarginsF& inset) {
    if (inset == m_inset) return;
    m_inset = inset;
    emit contentInsetChanged();
}

// The inset lets the offset go negative: with a top inset of 60 the content can rest at y = -60,
// leaving 60 px clear above it.
QPointF ScrollView::minimumContentOffset() const {
    return QPointF(-m_inset.left(), -m_inset.top());
}

// qMax keeps the range non-empty when the content is short. Content 1000 high, bottom inset 20,
// bounds 400: max y = 620. Content 300 high with top inset 60: 300 + 20 - 400 = -80, so max y is
// the min, -60.
QPointF ScrollView::maximumContentOffset() const {
    const QPointF min = minimumContentOffset();
    const QSizeF b = boundsSize();
    return QPointF(qMax(min.x(), m_contentSize.width() + m_inset.right() - b.width()),
                   qMax(min.y(), m_contentSize.height() + m_roomBelow + m_inset.bottom() - b.height()));
}

bool ScrollView::canScrollVertically() const {
    return m_alwaysBounceVertical ||
           m_contentSize.height() + m_roomBelow + m_inset.top() + m_inset.bottom() > boundsSize().height();
}

bool ScrollView::canScrollHorizontally() const {
    return m_alwaysBounceHorizontal ||
           m_contentSize.width() + m_inset.left() + m_inset.right() > boundsSize().width();
}

QPointF ScrollView::clamped(const QPointF& offset) const {
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    return QPointF(qBound(min.x(), offset.x(), max.x()), qBound(min.y(), offset.y(), max.y()));
}

// Past an edge only half the overshoot counts: with max y 620, a drag to 700 shows 660. Without
// bouncing the offset stops at the edge.
QPointF ScrollView::rubberBanded(const QPointF& offset) const {
    const QPointF c = clamped(offset);
    if (!m_bounces) return c;
    return c + (offset - c) * 0.5;
}

// Uses the rounded offset already applied, not m_offset, so a frame set now lines up with children
// that viewport scrolling has moved by whole pixels.
QRect ScrollView::viewportRect(const QRectF& r) const {
    return QRect(qRound(r.x()) - m_applied.x(), qRound(r.y()) - m_applied.y(), qRound(r.width()),
                 qRound(r.height()));
}

void ScrollView::addSubview(QWidget* view, const QRectF& frame) {
    view->setParent(viewport());
    setSubviewFrame(view, frame);
    view->show();
}

void ScrollView::setSubviewFrame(QWidget* view, const QRectF& frame) {
    // Every view with a frame is forgotten when it goes, whether it was framed
    // before or after it was added.
    if (!m_frames.contains(view))
        connect(view, &QObject::destroyed, this, [this, view] { m_frames.remove(view); });
    m_frames.insert(view, frame);
    view->setGeometry(viewportRect(frame));
}

void ScrollView::applyOffset(const QPointF& offset) {
    if (offset == m_offset) return;
    m_offset = offset;
    // Only whole-pixel changes scroll the viewport; m_applied keeps the rounded value, so
    // fractional steps add up without drift.
    const QPoint applied(qRound(offset.x()), qRound(offset.y()));
    const QPoint d = m_applied - applied;
    m_applied = applied;
    if (!d.isNull()) {
        if (viewport()->isVisible()) {
            viewport()->scroll(d.x(), d.y());
        } else {
            // QWidget::scroll() leaves the children of a hidden widget where
            // they are; they move with the content all the same.
            for (QObject* child : viewport()->children())
                if (child->isWidgetType()) {
                    auto* w = static_cast<QWidget*>(child);
                    if (!w->isWindow()) w->move(w->pos() + d);
                }
        }
    }
    // Subviews are laid out before the delegate and the signal hear of the new offset.
    layoutSubviews();
    if (delegate()) delegate()->scrollViewDidScroll(this);
    emit contentOffsetChanged(m_offset);
}

void ScrollView::stopOffsetAnimation() {
    if (!ViewAnimation::isAnimating(m_offsetTarget)) return;
    // While the animation is removed, the setter below ignores any value it delivers, so the
    // offset stays where it was stopped.
    m_stopping = true;
    ViewAnimation::removeAnimations(m_offsetTarget);
    m_stopping = false;
}

void ScrollView::animateOffset(const QPointF& target, int durationMs, bool deceleration) {
    // The callbacks check self because the view may be gone when they run, or may be destroyed by
    // a delegate called from them.
    QPointer<ScrollView> self(this);
    ViewAnimation::animate(
        durationMs, 0, deceleration ? AnimationCurve::EaseOut : AnimationCurve::EaseInOut,
        [&] {
            ViewAnimation::setValue(m_offsetTarget, "contentOffset", m_offset, target,
                                    [self](const QVariant& v) {
                                        if (self && !self->m_stopping) self->applyOffset(v.toPointF());
                                    });
        },
        [self, deceleration](bool finished) {
            if (!self) return;
            // An interrupted deceleration only clears the flag; the end events follow only a
            // finished one, each re-checking self after the delegate ran.
            if (deceleration) {
                self->m_decelerating = false;
                if (!finished) return;
                if (self->delegate()) self->delegate()->scrollViewDidEndDecelerating(self);
                if (self) emit self->deceleratingEnded();
                if (self) emit self->movementEnded();
            } else if (finished && self->delegate()) {
                self->delegate()->scrollViewDidEndScrollingAnimation(self);
            }
        },
        this);
}

// The offset is not clamped: code may set it outside the range the user scrolls in.
void ScrollView::setContentOffset(const QPointF& offset, bool animated) {
    stopOffsetAnimation();
    if (animated)
        animateOffset(offset, kScrollAnimationMs, false);
    else
        applyOffset(offset);
}

void ScrollView::scrollRectToVisible(const QRectF& rect, bool animated) {
    const QSizeF b = boundsSize();
    const qreal roomTop = m_offset.y() + m_inset.top();
    const qreal roomHeight = b.height() - m_inset.top() - m_inset.bottom();
    const qreal roomLeft = m_offset.x() + m_inset.left();
    const qreal roomWidth = b.width() - m_inset.left() - m_inset.right();
    // Visible 100 to 400 and a rect at y 380, 50 high: its bottom 430 is past 400, so the shift is
    // 30. A rect taller than the room gets its top aligned.
    const auto shift = [](qreal start, qreal length, qreal from, qreal size) {
        if (from < start || size > length) return from - start;
        if (from + size > start + length) return from + size - (start + length);
        return qreal(0);
    };
    const QPointF target = clamped(m_offset + QPointF(shift(roomLeft, roomWidth, rect.x(), rect.width()),
                                                      shift(roomTop, roomHeight, rect.y(), rect.height())));
    if (target != m_offset) setContentOffset(target, animated);
}

void ScrollView::touchDown() {
    m_tracking = true;
    // A press that catches the content moving stops it and is remembered, so its release is not
    // taken for a tap.
    m_touchStoppedMovement = m_decelerating || ViewAnimation::isAnimating(m_offsetTarget);
    if (m_touchStoppedMovement) {
        stopOffsetAnimation();
        m_decelerating = false;
    }
}

void ScrollView::touchUp() {
    m_tracking = false;
}

void ScrollView::beginDrag(DragSource source) {
    Scheduler::instance().cancel(m_wheelTimer);
    m_wheelTimer = 0;
    stopOffsetAnimation();
    m_decelerating = false;
    m_dragging = true;
    // A wheel drag within kWheelGestureGapMs of the last notch of a previous wheel drag continues
    // the same gesture and does not count a new one.
    const bool wheelGoesOn = source == DragSource::Wheel && m_drags > 0 &&
                             m_dragSource == DragSource::Wheel && m_lastNotchMs &&
                             Scheduler::instance().nowMs() - *m_lastNotchMs < kWheelGestureGapMs;
    if (!wheelGoesOn) ++m_gestures;
    m_dragSource = source;
    ++m_drags;
    m_dragStartOffset = m_offset;
    m_dragDelta = QPointF();
    if (delegate()) delegate()->scrollViewWillBeginDragging(this);
}

void ScrollView::dragBy(const QPointF& fingerDelta) {
    QPointF d = fingerDelta;
    if (!canScrollVertically()) d.setY(0);
    if (!canScrollHorizontally()) d.setX(0);
    m_dragDelta = d;
    // Dragging the content down 50 px lowers the offset by 50; axes that cannot scroll were zeroed
    // above.
    applyOffset(rubberBanded(m_dragStartOffset - d));
}

void ScrollView::endDrag(const QPointF& fingerVelocity) {
    m_dragging = false;
    const QPointF velocity = -fingerVelocity; // of the offset
    const bool outside = clamped(m_offset) != m_offset;
    const bool flick = std::hypot(velocity.x(), velocity.y()) > kFlickVelocity;
    // Paging always animates to a page, even from a slow release.
    const bool willDecelerate = outside || flick || m_paging;
    if (delegate()) delegate()->scrollViewDidEndDragging(this, willDecelerate);
    emit draggingEnded();
    if (!willDecelerate) {
        // What heard of the drag's end may have moved the content on.
        if (!m_dragging && !m_decelerating && !ViewAnimation::isAnimating(m_offsetTarget))
            emit movementEnded();
        return;
    }
    // The delegate may have moved the edges (a refresh keeps room above the content).
    QPointF target = m_offset;
    int duration = kBounceBackMs;
    if (m_paging) {
        const QSizeF page = boundsSize();
        // Page 400, offset 450: at rest round(1.125) gives page 1 at 400; moving forward past the
        // flick speed, ceil gives 800; moving back, floor gives 400.
        const auto snap = [](qreal offset, qreal v, qreal size) {
            if (size <= 0) return offset;
            qreal index = std::round(offset / size);
            if (v > kFlickVelocity)
                index = std::ceil(offset / size);
            else if (v < -kFlickVelocity)
                index = std::floor(offset / size);
            return index * size;
        };
        target = QPointF(snap(m_offset.x(), velocity.x(), page.width()),
                         snap(m_offset.y(), velocity.y(), page.height()));
    } else if (flick && !outside) {
        // A glide of 1.5 px/ms travels 487.5 px over 650 ms, then is clamped to the range.
        target = m_offset + velocity * kGlideMs;
        duration = 2 * kGlideMs;
    }
    target = clamped(target);
    // Already where it would come to rest: the deceleration is reported as ended at once.
    if (target == m_offset) {
        if (delegate()) delegate()->scrollViewDidEndDecelerating(this);
        emit deceleratingEnded();
        emit movementEnded();
        return;
    }
    m_decelerating = true;
    if (delegate()) delegate()->scrollViewWillBeginDecelerating(this);
    animateOffset(target, duration, true);
}

bool ScrollView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize: {
        const bool r = QAbstractScrollArea::viewportEvent(event);
        layoutSubviews();
        return r;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return false;
        // The press is accepted even when it stopped a movement, so it goes no further up.
        if (!m_touchStoppedMovement) pressBegan(contentPoint(e->position()));
        e->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return false;
        // The far-off release from cancelPress() lands outside the viewport, so a press the router
        // took over never ends as a tap.
        const bool tap = !m_touchStoppedMovement && viewport()->rect().contains(e->position().toPoint());
        m_touchStoppedMovement = false;
        pressEnded(contentPoint(e->position()), tap);
        return true;
    }
    case QEvent::Wheel:
        wheelEvent(static_cast<QWheelEvent*>(event));
        // An ignored wheel event is reported unhandled, so it can reach the widget's parent.
        return event->isAccepted();
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

void ScrollView::wheelEvent(QWheelEvent* event) {
    // One notch of 120 angle units scrolls 48 px; a pixel delta, when the device gives one, is
    // used as it is.
    QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 120.0 * 48.0
                                                 : QPointF(event->pixelDelta());
    if (!m_scrollEnabled || delta.isNull()) {
        event->ignore();
        return;
    }
    const bool vertical = canScrollVertically();
    if (!vertical && !canScrollHorizontally()) {
        event->ignore();
        return;
    }
    // A horizontal-only view turns a plain vertical wheel into horizontal movement.
    if (!vertical && delta.x() == 0) delta = QPointF(delta.y(), 0); // a plain wheel scrolls a horizontal view
    if (vertical)
        delta.setX(canScrollHorizontally() ? delta.x() : 0);
    else
        delta.setY(0);
    event->accept();
    if (!m_dragging) beginDrag(DragSource::Wheel);
    m_lastNotchMs = Scheduler::instance().nowMs();
    // Past an edge the wheel moves the content at half speed, up to a limit.
    const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
    // At max 620 a 100 px step gives 620 + 50 = 670; the next step from outside gives 620 + 50 +
    // 50 = 720. The overshoot never exceeds 150.
    const auto axis = [this](qreal cur, qreal step, qreal min, qreal max) {
        const qreal next = cur + step;
        if (next >= min && next <= max) return next;
        const qreal edge = next < min ? min : max;
        if (!m_bounces) return edge;
        const bool outside = cur < min || cur > max;
        const qreal beyond = (outside ? cur - edge : 0) + (step - (outside ? 0 : edge - cur)) * 0.5;
        return edge + qBound(-kMaxOverscroll, beyond, kMaxOverscroll);
    };
    const QPointF next(axis(m_offset.x(), -delta.x(), lo.x(), hi.x()),
                       axis(m_offset.y(), -delta.y(), lo.y(), hi.y()));
    applyOffset(next);
    // Each notch restarts the timer; 150 ms without one ends the drag with zero velocity, so the
    // content then bounces back, snaps to a page, or rests.
    Scheduler::instance().cancel(m_wheelTimer);
    m_wheelTimer = Scheduler::instance().postAfter(
        kWheelEndMs, [this] { endWheel(); }, this);
}

void ScrollView::endWheel() {
    m_wheelTimer = 0;
    if (m_dragging) endDrag(QPointF());
}

// Ignored: the offset changes only through applyOffset(), never through Qt's scroll bars.
void ScrollView::scrollContentsBy(int, int) {
    // The scroll bars are off; the offset is ours.
}

} // namespace platform
