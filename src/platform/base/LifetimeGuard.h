#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <utility>

namespace platform {

// "Run only while this object lives", for callbacks that outlive the call that
// scheduled them. Made without an owner (or with none) it stays alive; made
// with one, it is alive until the owner starts being destroyed. That moment
// counts: a widget announces its destruction before its guarded pointers are
// cleared, while its children still go, and nothing may reach it then.
//
// Copies share one watch on the owner, dropped with the last copy, so a guard
// that is made and let go costs a long-lived owner nothing. Check it on the
// owner's thread.
class LifetimeGuard {
public:
    LifetimeGuard() = default;
    explicit LifetimeGuard(QObject* owner) {
        if (!owner) return;
        auto watch = std::make_shared<Watch>();
        watch->owner = owner;
        watch->connection =
            QObject::connect(owner, &QObject::destroyed, [gone = watch->gone] { gone->store(true); });
        m_watch = std::move(watch);
    }

    // Whether it was made with an owner.
    bool isBound() const { return m_watch != nullptr; }
    bool alive() const { return !m_watch || (!m_watch->gone->load() && m_watch->owner); }
    // The owner while it is alive; null when unbound or gone.
    QObject* owner() const { return m_watch && alive() ? m_watch->owner.data() : nullptr; }

    // `fn` wrapped to do nothing once the owner has gone.
    template <typename F> auto wrap(F fn) const {
        return [guard = *this, fn = std::move(fn)](auto&&... args) mutable {
            if (guard.alive()) fn(std::forward<decltype(args)>(args)...);
        };
    }

private:
    struct Watch {
        QPointer<QObject> owner;
        std::shared_ptr<std::atomic_bool> gone = std::make_shared<std::atomic_bool>(false);
        QMetaObject::Connection connection;
        ~Watch() { QObject::disconnect(connection); }
    };
    std::shared_ptr<const Watch> m_watch;
};

} // namespace platform
