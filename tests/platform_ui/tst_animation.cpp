/*
 * Tests ViewAnimation against Scheduler's manual clock: init switches manual mode on, and each
 * advance(ms) moves animation time forward, so completions can be checked at exact millisecond
 * edges. A host widget with one child view is rebuilt for every test. Setters called inside an
 * animate block take their final model value at once, as alpha(view) shows, while the visible
 * change runs over the duration. Completions get true when an animation runs to its end and false
 * when it is removed or its target is destroyed, and are dropped entirely when their context
 * object is gone. A partly transparent or scaled view shows a graphicsEffect that is removed again
 * at full opacity and scale 1.
 */
#include "platform/base/Scheduler.h"
#include "platform/ui/ViewAnimation.h"
#include "support/Patience.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <QWidget>

using namespace platform;

// Animations follow the manual clock: Scheduler::advance() moves them.
class AnimationTest : public QObject {
    Q_OBJECT

    QWidget* host = nullptr;
    QWidget* view = nullptr;
    // Completion flags in the order the animations reported them.
    QList<bool> finished;

    // Returns a completion that appends its flag to finished.
    ViewAnimation::Completion record() {
        return [this](bool f) { finished << f; };
    }

private slots:
    void init() {
        Scheduler::instance().setManual(true, 1'000'000);
        finished.clear();
        host = new QWidget;
        host->resize(375, 667);
        view = new QWidget(host);
        view->setGeometry(100, 100, 100, 50);
        host->show();
    }

    void cleanup() {
        // Deleting the host also deletes the view and any widgets the test added under it.
        delete host;
        Scheduler::instance().setManual(false);
    }

    void plainAnimationMovesOverItsDurationAndCompletesOnce_data() {
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("curve");
        QTest::newRow("ease in and out") << 0 << int(AnimationCurve::EaseInOut);
        QTest::newRow("linear after a delay") << 500 << int(AnimationCurve::Linear);
    }

    void plainAnimationMovesOverItsDurationAndCompletesOnce() {
        QFETCH(int, delay);
        QFETCH(int, curve);
        setAlpha(view, 0);
        ViewAnimation::animate(
            300, delay, AnimationCurve(curve), [&] { setAlpha(view, 1); }, record());
        // Model value is final at once even though nothing has been drawn yet.
        QCOMPARE(alpha(view), 1.0); // the model value is the final one at once
        Scheduler::instance().advance(delay);
        QVERIFY(ViewAnimation::isAnimating(view));
        // 150 ms into a 300 ms animation the view is partly transparent, so it carries a graphics
        // effect.
        Scheduler::instance().advance(150);
        // Half way: both curves pass the middle at the middle.
        QVERIFY(view->graphicsEffect());
        QCOMPARE(finished, QList<bool>{});
        // At 299 ms it has not finished; the next millisecond, 300 in all, completes it exactly
        // once.
        Scheduler::instance().advance(149);
        QCOMPARE(finished, QList<bool>{});
        Scheduler::instance().advance(1);
        QCOMPARE(finished, QList<bool>{true});
        QVERIFY(!view->graphicsEffect()); // fully opaque again: drawn plainly
        // A further 1000 ms does not call the completion again.
        Scheduler::instance().advance(1000);
        QCOMPARE(finished, QList<bool>{true});
    }

    void aDelayedFadeOutBlendsWithTheFadeInStillRunning() {
        // Shown with a 0.3 s fade-in, then at once told to fade out 0.5 s later
        // in 0.15 s: it becomes visible, stays, and is gone after 0.65 s.
        setAlpha(view, 0);
        ViewAnimation::animate(
            300, [&] { setAlpha(view, 1); }, record());
        // The second block's alpha 0 is the last value set, so the model reads 0 straight away.
        ViewAnimation::animate(
            150, 500, AnimationCurve::EaseInOut, [&] { setAlpha(view, 0); }, record());
        QCOMPARE(alpha(view), 0.0);
        // 304 ms passes the 300 ms fade-in, so only the first completion has run.
        Scheduler::instance().advance(304);
        QCOMPARE(finished, QList<bool>{true});
        // Visible at full strength until the fade-out begins.
        QVERIFY(!view->graphicsEffect());
        // 304 + 271 = 575 ms: the fade-out started at 500 and is 75 ms into its 150, half faded.
        Scheduler::instance().advance(196 + 75);
        QVERIFY(view->graphicsEffect());
        // 575 + 75 = 650 ms, the end of the fade-out.
        Scheduler::instance().advance(75);
        QCOMPARE(finished, (QList<bool>{true, true}));
        QVERIFY(view->testAttribute(Qt::WA_TransparentForMouseEvents)); // invisible views let clicks through
    }

    void springPassesItsTarget() {
        QWidget* moving = new QWidget(host);
        moving->setGeometry(0, 0, 10, 10);
        setScale(moving, 0.5);
        // A 700 ms spring moving from x 0 to x 100 while the scale grows from 0.5 to 1.
        ViewAnimation::animateSpring(
            700, 0, 0.25, 0,
            [&] {
                setFrame(moving, QRect(100, 0, 10, 10));
                setScale(moving, 1);
            },
            record());
        int furthest = 0;
        // Samples every 8 ms; 88 steps advance 704 ms in all, past the spring's 700 ms end.
        for (int t = 0; t < 700; t += 8) {
            Scheduler::instance().advance(8);
            furthest = qMax(furthest, moving->x());
        }
        // The spring carries the view beyond 100 before settling.
        QVERIFY(furthest > 100);
        QCOMPARE(moving->geometry(), QRect(100, 0, 10, 10));
        QCOMPARE(finished, QList<bool>{true});
        QVERIFY(!moving->graphicsEffect()); // back at scale 1
    }

    void aSpringFromTheSameValueStillRunsItsCourse() {
        // The view is already at scale 1, yet the spring still completes only at its full 700 ms.
        ViewAnimation::animateSpring(
            700, 0, 0.25, 0, [&] { setScale(view, 1); }, record());
        Scheduler::instance().advance(699);
        QCOMPARE(finished, QList<bool>{});
        Scheduler::instance().advance(1);
        QCOMPARE(finished, QList<bool>{true});
    }

    void removedAnimationsReportUnfinishedAndJumpToTheEnd() {
        ViewAnimation::animate(
            400, [&] { setFrame(view, QRect(0, 0, 10, 10)); }, record());
        Scheduler::instance().advance(100);
        // Removing reports false at once and leaves the view at its final frame.
        ViewAnimation::removeAnimations(view);
        QCOMPARE(finished, QList<bool>{false});
        QCOMPARE(view->geometry(), QRect(0, 0, 10, 10));
        // No second completion follows later.
        Scheduler::instance().advance(1000);
        QCOMPARE(finished, QList<bool>{false});
    }

    void aDestroyedTargetEndsItsAnimationUnfinished() {
        auto* doomed = new QWidget(host);
        ViewAnimation::animate(
            300, [&] { setAlpha(doomed, 0); }, record());
        Scheduler::instance().advance(100);
        // Deleting the target mid-animation reports false immediately.
        delete doomed;
        QCOMPARE(finished, QList<bool>{false});
        Scheduler::instance().advance(500);
        // Nothing is left running after the target is gone.
        QCOMPARE(ViewAnimation::runningCount(), 0);
    }

    void aCompletionWithAGoneContextIsDropped() {
        auto* screen = new QObject;
        ViewAnimation::animate(
            300, [&] { setAlpha(view, 0.5); }, record(), screen);
        // With its context gone the completion is dropped, though the model value keeps the
        // block's 0.5.
        delete screen;
        Scheduler::instance().advance(400);
        QCOMPARE(finished, QList<bool>{});
        QCOMPARE(alpha(view), 0.5);
    }

    // A view destroyed while it animates itself, or while its parent goes,
    // never hears of the animation again: a widget announces its end before
    // its guards are cleared.
    void aCompletionNeverReachesAViewBeingDestroyed_data() {
        QTest::addColumn<bool>("viaParent");
        QTest::newRow("the view itself") << false;
        QTest::newRow("its parent") << true;
    }

    void aCompletionNeverReachesAViewBeingDestroyed() {
        QFETCH(bool, viaParent);
        auto* parent = new QWidget(host);
        auto* doomed = new QWidget(parent);
        // The context is either the view itself or its parent, whose deletion also deletes the
        // view.
        QWidget* context = viaParent ? parent : doomed;
        int calls = 0;
        ViewAnimation::animate(
            300, [&] { setAlpha(doomed, 0); }, [&](bool) { ++calls; }, context);
        Scheduler::instance().advance(100);
        delete context;
        Scheduler::instance().advance(500);
        QCOMPARE(calls, 0);
        // When only the view was deleted its parent is still alive and is deleted here.
        if (!viaParent) delete parent;
    }

    void aBlockWithoutChangesCompletesOnTheNextTurn() {
        // A block that changes nothing still does not complete during the call; the next advance,
        // even by 0 ms, completes it.
        ViewAnimation::animate(
            300, [] {}, record());
        QCOMPARE(finished, QList<bool>{});
        Scheduler::instance().advance(0);
        QCOMPARE(finished, QList<bool>{true});
    }

    void normalRunsUseQtsAnimationTimer() {
        // Leaves manual mode, so the 30 ms animation runs on real time and TRY_COMPARE waits for
        // it.
        Scheduler::instance().setManual(false);
        ViewAnimation::animate(
            30, [&] { setFrame(view, QRect(0, 0, 20, 20)); }, record());
        TRY_COMPARE(finished, QList<bool>{true});
        QCOMPARE(view->geometry(), QRect(0, 0, 20, 20));
    }

    void setsOutsideABlockApplyAtOnce() {
        // Outside an animate block every setter applies at once.
        setFrame(view, QRect(1, 2, 3, 4));
        QCOMPARE(view->geometry(), QRect(1, 2, 3, 4));
        setAlpha(view, 0.25);
        QCOMPARE(alpha(view), 0.25);
        setAlpha(view, 1);
        // Alpha back at 1 removes the graphics effect.
        QVERIFY(!view->graphicsEffect());
        // Turning interaction off makes the view transparent to mouse events, and turning it on
        // clears that again.
        setUserInteractionEnabled(view, false);
        QVERIFY(view->testAttribute(Qt::WA_TransparentForMouseEvents));
        setUserInteractionEnabled(view, true);
        QVERIFY(!view->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
};

LUMORA_TEST(AnimationTest)
#include "tst_animation.moc"
