/*
 * Defers tasks either on real Qt timers or, in manual mode, on a clock that only advance() moves.
 * schedule() records each task as an Entry under a rising id. When an application object exists,
 * outside manual mode it also starts a timer on the shared TimerOwner and maps that timer id back
 * to the task, so timerEvent, timerFired and fire() find it. fire() drops tasks whose context is
 * gone, cancels one-shots before running them and moves a repeating task's due time forward. In
 * manual mode advance() picks the due entries itself and interleaves frame steps for a
 * FrameClient.
 */
#include "platform/base/Scheduler.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <utility>

namespace platform {

// The object every real timer runs on: one timer id per task, so scheduling
// costs no object, connection or deferred delete of its own. It goes with the
// application object, and with it every timer still running then (a repeating
// one), so that none outlives the event loop.
class TimerOwner : public QObject {
public:
    // Created on first use once an application object exists, and null before that. The post
    // routine runs as the application goes: it cancels every task, which kills each timer, before
    // the owner is deleted.
    static TimerOwner* instance() {
        static TimerOwner* owner = nullptr;
        if (!owner && QCoreApplication::instance()) {
            owner = new TimerOwner;
            qAddPostRoutine([] {
                Scheduler::instance().reset();
                delete std::exchange(owner, nullptr);
            });
        }
        return owner;
    }

protected:
    void timerEvent(QTimerEvent* event) override { Scheduler::instance().timerFired(event->timerId()); }
};

Scheduler& Scheduler::instance() {
    static Scheduler s;
    return s;
}

Scheduler::TaskId Scheduler::post(Task task, QObject* context) {
    // A delay of 0 gives a zero-interval Qt timer, so the task runs on a later pass of the event
    // loop and never inside post().
    return schedule(0, 0, std::move(task), context);
}

Scheduler::TaskId Scheduler::postAfter(qint64 delayMs, Task task, QObject* context) {
    return schedule(qMax<qint64>(0, delayMs), 0, std::move(task), context);
}

Scheduler::TaskId Scheduler::repeat(qint64 intervalMs, Task task, QObject* context) {
    // Interval 0 marks a one-shot in Entry, so a repeat of 0 or less becomes 1 ms; otherwise it
    // would run only once.
    intervalMs = qMax<qint64>(1, intervalMs);
    return schedule(intervalMs, intervalMs, std::move(task), context);
}

Scheduler::TaskId Scheduler::schedule(qint64 delayMs, qint64 interval, Task task, QObject* context) {
    // Ids start at 1 and only grow, so 0 never names a task and callers can keep it to mean none.
    const TaskId id = m_nextId++;
    Entry e;
    e.due = nowMs() + delayMs;
    e.interval = interval;
    e.task = std::move(task);
    e.guard = LifetimeGuard(context);
    // order breaks ties in advance() between entries that are due at the same moment.
    e.order = m_order++;
    if (!m_manual) {
        if (TimerOwner* owner = TimerOwner::instance()) {
            // A Qt timer repeats on its own, and a one-shot stops only because fire() cancels it
            // and kills the timer. startTimer returns 0 on failure, and such an entry gets no
            // mapping.
            e.timer = owner->startTimer(int(interval ? interval : delayMs), Qt::PreciseTimer);
            if (e.timer) m_timers.emplace(e.timer, id);
        }
    }
    m_entries.emplace(id, std::move(e));
    return id;
}

void Scheduler::timerFired(int timer) {
    const auto it = m_timers.find(timer);
    if (it != m_timers.end()) fire(it->second);
}

void Scheduler::fire(TaskId id) {
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    Entry& e = it->second;
    if (!e.guard.alive()) {
        cancel(id);
        return;
    }
    Task task = e.task; // the task may cancel itself or schedule more work
    if (e.interval == 0) {
        cancel(id);
    } else {
        // Only the manual clock reads due; in real mode the repeating timer keeps the pace.
        e.due += e.interval;
    }
    task();
}

void Scheduler::cancel(TaskId id) {
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    if (const int timer = it->second.timer) {
        m_timers.erase(timer);
        if (TimerOwner* owner = TimerOwner::instance()) owner->killTimer(timer);
    }
    m_entries.erase(it);
}

bool Scheduler::isScheduled(TaskId id) const {
    return m_entries.count(id) != 0;
}

qint64 Scheduler::nowMs() const {
    return m_manual ? m_manualNow : QDateTime::currentMSecsSinceEpoch();
}

QDateTime Scheduler::now() const {
    return QDateTime::fromMSecsSinceEpoch(nowMs());
}

void Scheduler::setManual(bool manual, qint64 startMs) {
    // Everything is dropped first, so no real timer or earlier task runs under the new mode.
    reset();
    m_manual = manual;
    // A startMs of 0 starts the manual clock at the wall clock.
    m_manualNow = startMs ? startMs : QDateTime::currentMSecsSinceEpoch();
}

void Scheduler::setNow(qint64 ms) {
    m_manualNow = ms;
}

void Scheduler::advance(qint64 ms) {
    // Example: with frames requested and the clock at 1000, advance(40) steps to 1016, 1032 and
    // 1040, calling frame() at each step. A task due at 1020 runs before the 1032 frame, with the
    // clock at 1020.
    const qint64 target = m_manualNow + ms;
    qint64 lastFrame = m_manualNow;
    for (;;) {
        // earliest due entry (ties in scheduling order)
        TaskId best = 0;
        qint64 bestDue = 0;
        quint64 bestOrder = 0;
        for (const auto& [id, e] : m_entries) {
            // Entries on a real timer are left to it; only tasks scheduled in manual mode run
            // here.
            if (e.timer || e.due > target) continue;
            if (!best || e.due < bestDue || (e.due == bestDue && e.order < bestOrder)) {
                best = id;
                bestDue = e.due;
                bestOrder = e.order;
            }
        }
        const bool frames = m_framesRequested && m_frameClient && lastFrame < target;
        const qint64 nextFrame = frames ? qMin(qMax(lastFrame, m_manualNow) + kFrameMs, target) : target + 1;
        if (best && bestDue <= nextFrame) {
            // An entry that was already overdue runs at the current time; the clock never moves
            // back.
            m_manualNow = qMax(m_manualNow, bestDue);
            // A fresh order puts a repeating task behind others that come due at the same moment
            // later on.
            m_entries[best].order = m_order++;
            fire(best);
            continue;
        }
        if (!frames) break;
        m_manualNow = nextFrame;
        lastFrame = nextFrame;
        m_frameClient->frame(m_manualNow);
    }
    m_manualNow = target;
}

int Scheduler::pendingCount() const {
    return int(m_entries.size());
}

void Scheduler::reset() {
    // Tasks go one at a time through cancel(), so each real timer is killed as well.
    while (!m_entries.empty())
        cancel(m_entries.begin()->first);
    if (m_frameClient) m_frameClient->reset();
}

} // namespace platform
