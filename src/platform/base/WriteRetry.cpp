/*
 * Retries an owner's write with a doubling delay on the Scheduler. The owner holds the State
 * strongly and each scheduled lambda holds it weakly, so once the WriteRetry is destroyed a due
 * lambda finds nothing and returns. The State's mutex covers the attempt, the delay and the
 * pending task id, because wrote() may be called from any thread. schedule() moves to the
 * application's thread before it touches the Scheduler.
 */
#include "platform/base/WriteRetry.h"

#include "platform/base/Scheduler.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <algorithm>

namespace platform {

struct WriteRetry::State {
    QMutex mutex;
    std::function<void()> attempt;
    qint64 nextMs = kFirstMs;
    Scheduler::TaskId task = 0;
};

WriteRetry::WriteRetry(std::function<void()> attempt) : m_state(std::make_shared<State>()) {
    m_state->attempt = std::move(attempt);
}

WriteRetry::~WriteRetry() {
    // A task still due finds the state gone and does nothing.
    QMutexLocker lock(&m_state->mutex);
    m_state->attempt = nullptr;
}

void WriteRetry::wrote(DataFolder::WriteResult result) {
    if (result == DataFolder::WriteResult::NoRoom)
        schedule();
    else
        stop();
}

void WriteRetry::schedule() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown()) return;
    std::weak_ptr<State> weak = m_state;
    const auto due = [weak] {
        const auto state = weak.lock();
        if (!state) return;
        QMutexLocker lock(&state->mutex);
        // At most one try waits at a time: further NoRoom results add none while it waits, and
        // none is added after destruction.
        if (!state->attempt || (state->task && Scheduler::instance().isScheduled(state->task))) return;
        const qint64 delay = state->nextMs;
        // The delays run 2000, 4000, 8000, 16000 and 32000 ms, then 60000 ms each time after that.
        state->nextMs = std::min(state->nextMs * 2, kLongestMs);
        state->task = Scheduler::instance().postAfter(delay, [weak] {
            const auto state = weak.lock();
            if (!state) return;
            // The attempt is copied out and run outside the lock, because it writes again and
            // reports through wrote(), which takes this mutex. Clearing task first lets a new
            // NoRoom report schedule the next try.
            std::function<void()> attempt;
            {
                QMutexLocker lock(&state->mutex);
                state->task = 0;
                attempt = state->attempt;
            }
            if (attempt) attempt();
        });
    };
    if (QThread::currentThread() == app->thread())
        due();
    else
        QMetaObject::invokeMethod(app, due, Qt::QueuedConnection);
}

void WriteRetry::stop() {
    QMutexLocker lock(&m_state->mutex);
    m_state->nextMs = kFirstMs;
    // Off the main thread the task is left to run: its owner finds nothing
    // to write, or nothing new.
    QCoreApplication* app = QCoreApplication::instance();
    if (!m_state->task || (app && QThread::currentThread() != app->thread())) return;
    Scheduler::instance().cancel(m_state->task);
    m_state->task = 0;
}

} // namespace platform
