#pragma once

#include "platform/base/LifetimeGuard.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

namespace platform {

// The one place where work is deferred. In normal runs tasks go through Qt's
// event loop; in manual mode (tests) nothing runs until advance() moves the
// clock, so timing rules can be checked without waiting.
class Scheduler {
public:
    using Task = std::function<void()>;
    using TaskId = quint64;

    static Scheduler& instance();

    // Runs the task on the main loop as soon as possible. A task with a context
    // is dropped when the context has been destroyed before it runs.
    TaskId post(Task task, QObject* context = nullptr);
    TaskId postAfter(qint64 delayMs, Task task, QObject* context = nullptr);
    // First firing after one interval, then every interval until cancelled.
    TaskId repeat(qint64 intervalMs, Task task, QObject* context = nullptr);
    void cancel(TaskId id);
    bool isScheduled(TaskId id) const;

    // Wall clock, in milliseconds since 1970; the manual clock in manual mode.
    qint64 nowMs() const;
    QDateTime now() const;

    // Test support.
    void setManual(bool manual, qint64 startMs = 0);
    bool isManual() const { return m_manual; }
    void advance(qint64 ms);
    void setNow(qint64 ms);
    int pendingCount() const;
    // Drops every pending task (between tests).
    void reset();

    // Something that has to see the clock move smoothly rather than jump from
    // task to task: the view animations. While it asks for frames, advance()
    // moves the manual clock in steps of at most kFrameMs and calls frame() at
    // each step. reset() is passed on so that nothing outlives a test.
    static constexpr qint64 kFrameMs = 16;
    class FrameClient {
    public:
        virtual ~FrameClient() = default;
        virtual void frame(qint64 nowMs) = 0;
        virtual void reset() = 0;
    };
    void setFrameClient(FrameClient* client) { m_frameClient = client; }
    void setFramesRequested(bool requested) { m_framesRequested = requested; }

private:
    struct Entry {
        qint64 due = 0;
        qint64 interval = 0; // 0: one shot
        Task task;
        LifetimeGuard guard;
        int timer = 0; // real mode: the id of the timer on the timer owner
        quint64 order = 0;
    };
    Scheduler() = default;
    TaskId schedule(qint64 delayMs, qint64 interval, Task task, QObject* context);
    void fire(TaskId id);
    friend class TimerOwner;
    void timerFired(int timer);

    bool m_manual = false;
    qint64 m_manualNow = 0;
    quint64 m_nextId = 1;
    quint64 m_order = 0;
    std::map<TaskId, Entry> m_entries;
    std::map<int, TaskId> m_timers; // real mode: timer id to task
    FrameClient* m_frameClient = nullptr;
    bool m_framesRequested = false;
};

} // namespace platform
