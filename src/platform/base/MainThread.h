#pragma once

#include "platform/base/LifetimeGuard.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

namespace platform {

// Queues `fn` on the main thread's event loop (callable from any thread). With a
// context, `fn` is dropped when the context is destroyed before it runs. This is
// not a timer: it runs on the next turn of the loop, also when the Scheduler's
// clock is manual.
inline void postToMain(std::function<void()> fn, QObject* context = nullptr) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, LifetimeGuard(context).wrap(std::move(fn)), Qt::QueuedConnection);
}

namespace detail {
inline std::atomic<int>& backgroundPending() {
    static std::atomic<int> pending{0};
    return pending;
}
} // namespace detail

// Work started by runInBackground whose result has not yet been handed over
// (or dropped) on the main thread.
inline int backgroundWorkPending() {
    return detail::backgroundPending().load();
}

// Runs `work` on a worker of `pool` and hands its result to `then` on the main
// thread, unless `context` has gone away by then.
template <typename R>
void runInBackground(QThreadPool& pool, std::function<R()> work, std::function<void(R)> then,
                     QObject* context = nullptr) {
    const LifetimeGuard guard(context);
    ++detail::backgroundPending();
    pool.start([work = std::move(work), then = std::move(then), guard]() mutable {
        auto result = std::make_shared<R>(work());
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) {
            --detail::backgroundPending();
            return;
        }
        QMetaObject::invokeMethod(
            app,
            [then = std::move(then), guard, result] {
                --detail::backgroundPending();
                if (guard.alive()) then(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace platform
