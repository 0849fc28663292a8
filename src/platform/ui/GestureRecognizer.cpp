/*
 * Recognises taps and long presses on widgets from left-button mouse events. A hidden GestureHost,
 * made a child of a view on first use, filters that view's presses and releases and hands them to
 * each enabled recogniser attached to it. Each recogniser runs its own Scheduler timers and
 * reports through fire. fire sets the state, emits recognized for Began and Ended, runs the
 * action, and returns to Possible after a final state. Two helpers build a tap: one is attached at
 * once, the other only while the keyboard shows.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/base/NotificationCenter.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/TextField.h"

#include <QMouseEvent>
#include <QWidget>
#include <cmath>

namespace platform {

namespace {
// The largest distance between press and release that still counts as a tap: 6 right and 8 down is
// exactly 10 and counts, 11 does not.
constexpr qreal kGestureTapSlop = 10;
} // namespace

// One per view: hands the view's presses and releases to every recogniser
// attached to it.
class GestureHost : public QObject {
public:
    // The host is found among the view's children, so a view gets only one host through this
    // function.
    static GestureHost* of(QWidget* view, bool create) {
        for (QObject* c : view->children())
            if (auto* h = dynamic_cast<GestureHost*>(c)) return h;
        if (!create) return nullptr;
        auto* h = new GestureHost(view);
        view->installEventFilter(h);
        return h;
    }

    QList<QPointer<GestureRecognizer>> recognizers;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent()) return false;
        const QEvent::Type t = event->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick &&
            t != QEvent::MouseButtonRelease)
            return false;
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return false;
        bool any = false;
        // The list is copied because an action may add or remove recognisers while the loop runs.
        const auto list = recognizers;
        for (const auto& r : list) {
            if (!r || !r->isEnabled()) continue;
            any = true;
            if (t == QEvent::MouseButtonRelease)
                r->release(e->position());
            else
                r->press(e->position());
        }
        // The event is consumed only when some enabled recogniser took it. A double click counts
        // as a press, so the second tap of a pair still arrives.
        return any;
    }

private:
    // Only of() creates a host. Its parent is the view, so it is destroyed along with the view.
    explicit GestureHost(QWidget* view) : QObject(view) {}
};

GestureRecognizer::GestureRecognizer(Action action, QObject* parent)
    : QObject(parent), m_action(std::move(action)) {}

GestureRecognizer::~GestureRecognizer() {
    removeFromView();
}

void GestureRecognizer::addToView(QWidget* view) {
    // Adding a recogniser to a view first detaches it from any earlier view.
    removeFromView();
    if (!view) return;
    m_view = view;
    // A recogniser with no parent is given the view as parent, so it is destroyed with the view.
    if (!parent()) setParent(view);
    GestureHost::of(view, true)->recognizers.append(this);
}

void GestureRecognizer::removeFromView() {
    if (!m_view) return;
    if (GestureHost* h = GestureHost::of(m_view, false)) h->recognizers.removeAll(this);
    reset();
    m_view = nullptr;
}

QPointF GestureRecognizer::locationInView(const QWidget* view) const {
    // The location is kept in the attached view's coordinates and is mapped only when another view
    // is asked for.
    if (!m_view || !view || view == m_view) return m_location;
    return view->mapFrom(m_view, m_location);
}

void GestureRecognizer::fire(State state) {
    m_state = state;
    if (state == State::Ended || state == State::Began) emit recognized();
    if (m_action) m_action(this);
    // The action still sees the final state, and only afterwards does the recogniser become
    // Possible again.
    if (state == State::Ended || state == State::Cancelled || state == State::Failed)
        m_state = State::Possible;
}

// ---------------------------------------------------------------- tap

TapGestureRecognizer::~TapGestureRecognizer() {
    reset();
}

void TapGestureRecognizer::requireGestureRecognizerToFail(TapGestureRecognizer* other) {
    // When the other recogniser fires, this one's delayed Ended is dropped, so a single tap gives
    // way to a double tap.
    m_mustFail = other;
    if (other)
        connect(other, &GestureRecognizer::recognized, this, [this] {
            Scheduler::instance().cancel(m_pending);
            m_pending = 0;
        });
}

void TapGestureRecognizer::press(const QPointF& pos) {
    m_pressAt = pos;
    // A new press stops the timer that would reset the tap count, so a multi-tap sequence goes on.
    Scheduler::instance().cancel(m_timer);
    m_timer = 0;
}

void TapGestureRecognizer::release(const QPointF& pos) {
    const QPointF d = pos - m_pressAt;
    // Moving too far abandons the whole sequence, including any taps already counted.
    if (std::hypot(d.x(), d.y()) > kGestureTapSlop) {
        reset();
        return;
    }
    m_location = pos;
    // With two taps required, the first release leaves m_taps at 1, and the timer resets the count
    // unless another press comes within kMultiTapMs.
    if (++m_taps < m_required) {
        // The next tap must come soon.
        m_timer = Scheduler::instance().postAfter(
            kMultiTapMs, [this] { reset(); }, this);
        return;
    }
    m_taps = 0;
    // When the other recogniser needs several taps, firing waits kMultiTapMs so that it can
    // recognise first and cancel this one.
    if (m_mustFail && m_mustFail->numberOfTapsRequired() > 1) {
        Scheduler::instance().cancel(m_pending);
        m_pending = Scheduler::instance().postAfter(
            kMultiTapMs,
            [this] {
                m_pending = 0;
                fire(State::Ended);
            },
            this);
        return;
    }
    fire(State::Ended);
}

void TapGestureRecognizer::reset() {
    m_taps = 0;
    Scheduler::instance().cancel(m_timer);
    Scheduler::instance().cancel(m_pending);
    m_timer = m_pending = 0;
}

// ---------------------------------------------------------------- long press

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    reset();
}

void LongPressGestureRecognizer::press(const QPointF& pos) {
    reset();
    m_location = pos;
    m_timer = Scheduler::instance().postAfter(
        m_duration,
        [this] {
            m_timer = 0;
            m_began = true;
            fire(State::Began);
        },
        this);
}

void LongPressGestureRecognizer::release(const QPointF& pos) {
    // Read before reset, which clears it.
    const bool began = m_began;
    reset();
    // A release before the duration has run out cancels the timer, and nothing fires.
    if (began) {
        m_location = pos;
        fire(State::Ended);
    }
}

void LongPressGestureRecognizer::reset() {
    Scheduler::instance().cancel(m_timer);
    m_timer = 0;
    m_began = false;
}

TapGestureRecognizer* onTap(QWidget* view, std::function<void()> action) {
    auto* tap =
        new TapGestureRecognizer([action = std::move(action)](GestureRecognizer*) { action(); }, view);
    tap->addToView(view);
    return tap;
}

TapGestureRecognizer* tapWhileKeyboardShows(QWidget* view, std::function<void()> action, QObject* owner) {
    // The owner, not the view, owns the tap. It is attached when the keyboard is about to show and
    // detached when it is about to hide; if the view is gone by then, showing attaches nothing.
    auto* tap =
        new TapGestureRecognizer([action = std::move(action)](GestureRecognizer*) { action(); }, owner);
    QPointer<QWidget> target(view);
    auto& centre = NotificationCenter::defaultCenter();
    centre.addObserver(tap, Keyboard::WillShowNotification, [tap, target](const Notification&) {
        if (target) tap->addToView(target);
    });
    centre.addObserver(tap, Keyboard::WillHideNotification,
                       [tap](const Notification&) { tap->removeFromView(); });
    return tap;
}

} // namespace platform
