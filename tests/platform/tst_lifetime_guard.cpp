#include "platform/base/LifetimeGuard.h"
#include "platform/base/MainThread.h"
#include "platform/base/Scheduler.h"
#include "support/Patience.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <QThreadPool>
#include <QWidget>

using platform::LifetimeGuard;

namespace {
// Counts who listens for its end.
class Owner : public QObject {
public:
    int watchers() const { return receivers(SIGNAL(destroyed(QObject*))); }
};

// A child that asks, while its parent widget is being destroyed, whether the
// parent still counts as alive.
class Witness : public QObject {
public:
    Witness(QObject* parent, LifetimeGuard guard, bool* seenAlive)
        : QObject(parent), m_guard(std::move(guard)), m_seenAlive(seenAlive) {}
    ~Witness() override { *m_seenAlive = m_guard.alive(); }

private:
    LifetimeGuard m_guard;
    bool* m_seenAlive;
};
} // namespace

class LifetimeGuardTest : public QObject {
    Q_OBJECT
private slots:
    void anOwnerlessGuardStaysAliveAndAnOwnedOneEndsWithItsOwner() {
        int runs = 0;
        const LifetimeGuard ownerless;
        QVERIFY(!ownerless.isBound());
        ownerless.wrap([&] { ++runs; })();
        QCOMPARE(runs, 1);
        QVERIFY(LifetimeGuard(nullptr).alive());

        auto* owner = new QObject;
        const LifetimeGuard guard(owner);
        const LifetimeGuard copy = guard;
        auto call = guard.wrap([&](int n) { runs += n; });
        QVERIFY(guard.isBound() && guard.alive());
        QCOMPARE(guard.owner(), owner);
        call(10);
        QCOMPARE(runs, 11);
        delete owner;
        QVERIFY(!guard.alive());
        QVERIFY(!copy.alive());
        QVERIFY(!guard.owner());
        call(100);
        QCOMPARE(runs, 11);
    }

    // A widget's children go after it has announced its end but before its
    // guarded pointers are cleared: by then it no longer counts as alive.
    void aWidgetBeingDestroyedNoLongerCounts() {
        auto* widget = new QWidget;
        bool seenAlive = true;
        new Witness(widget, LifetimeGuard(widget), &seenAlive);
        delete widget;
        QVERIFY(!seenAlive);
    }

    // Guards made and let go leave no watch behind on a long-lived owner.
    void theWatchGoesWithTheLastCopy() {
        Owner owner;
        const int before = owner.watchers();
        const int pending = platform::Scheduler::instance().pendingCount();
        {
            LifetimeGuard a(&owner);
            LifetimeGuard b = a;
            QCOMPARE(owner.watchers(), before + 1);
        }
        for (int i = 0; i < 50; ++i)
            platform::Scheduler::instance().postAfter(
                0, [] {}, &owner);
        TRY_COMPARE(platform::Scheduler::instance().pendingCount(), pending);
        QCOMPARE(owner.watchers(), before);
    }

    // Work handed back from a worker or posted to the main loop skips an
    // owner that went meanwhile.
    void deferredWorkSkipsAnOwnerThatWent() {
        int ran = 0;
        auto* owner = new QObject;
        platform::postToMain([&] { ++ran; }, owner);
        platform::runInBackground<int>(
            *QThreadPool::globalInstance(), [] { return 1; }, [&](int n) { ran += n; }, owner);
        delete owner;
        platform::postToMain([&] { ran += 100; });
        TRY_COMPARE(platform::backgroundWorkPending(), 0);
        TRY_COMPARE(ran, 100);
    }
};

LUMORA_TEST(LifetimeGuardTest)
#include "tst_lifetime_guard.moc"
