#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace platform {

// Queues `fn` on the main thread's event loop (callable from any thread). With a
// context, `fn` is dropped when the context is destroyed before it runs. This is
// not a timer: it runs on the next turn of the loop, also when the Scheduler's
// clock is manual.
inline void postToMain(std::function<void()> fn, QObject* context = nullptr) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    QMetaObject::invokeMethod(
        app,
        [fn = std::move(fn), guard, hasContext] {
            if (hasContext && !guard)
                return;
            fn();
        },
        Qt::QueuedConnection);
}

// Runs `work` on a worker of `pool` and hands its result to `then` on the main
// thread, unless `context` has gone away by then.
template <typename R>
void runInBackground(QThreadPool& pool, std::function<R()> work, std::function<void(R)> then,
                     QObject* context = nullptr) {
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    pool.start([work = std::move(work), then = std::move(then), guard, hasContext]() mutable {
        auto result = std::make_shared<R>(work());
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [then = std::move(then), guard, hasContext, result] {
                if (hasContext && !guard)
                    return;
                then(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace platform
