/*
 * Exercises the pull-to-refresh component wrapped around a scroll view. Pulling sets a negative
 * content offset, and the wrapper's wave fades and bends with the pull. Passing the stop position
 * fires the refresh callback, adds top inset and raises a spinning ball. stopLoadingAnimation then
 * sinks the ball, scrolls the list back and restores its inset, with each step timed by the manual
 * scheduler. Every test starts from init's 375 by 600 list with 2000 points of content and a
 * bottom inset of 10, so the expected insets keep that 10.
 */
#include "platform/base/Scheduler.h"
#include "platform/ui/ScrollView.h"
#include "shell/SpringfoldWrapper.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QPointer>
#include <QTest>
#include <memory>

using platform::Scheduler;
using platform::ScrollView;

class SpringfoldTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> host;
    // Created as a child of host, so host.reset() in cleanup deletes it together with the wrapper.
    ScrollView* list = nullptr;
    // A QPointer, so that after delete aDestroyedComponentNoLongerFollowsItsList can check that it
    // has gone null.
    QPointer<SpringfoldWrapper> wrapper;
    // Counts calls of the refresh callback set in init, and is reset to zero there before every
    // test.
    int refreshes = 0;

    // Pulls the content down to `pull` points beyond the top.
    void pullTo(double pull) { list->setContentOffset(QPointF(0, -pull)); }
    // 90 is past the 85-point stop position, so this single pull is expected to start a refresh;
    // the QVERIFY records a failure if it does not.
    void refresh() {
        pullTo(90);
        QVERIFY(wrapper->isRefreshing());
    }

private slots:
    void init() {
        Scheduler::instance().setManual(true, 5'000'000);
        host = std::make_unique<QWidget>();
        host->resize(375, 667);
        list = new ScrollView(host.get());
        list->setGeometry(0, 0, 375, 600);
        list->setContentSize(QSizeF(375, 2000));
        list->setContentInset(QMarginsF(0, 0, 0, 10));
        wrapper = new SpringfoldWrapper(list);
        list->addSubview(wrapper, QRectF());
        refreshes = 0;
        wrapper->setDidPullToRefresh([this] { ++refreshes; });
        host->show();
    }
    void cleanup() {
        host.reset();
        Scheduler::instance().reset();
        Scheduler::instance().setManual(false);
    }

    void defaultsDeriveTheStopPositionAndTheBallTravel() {
        // The expected numbers fit together: 85 is 45 plus 40, and the holder is a 38.5-point
        // square, 19.25 on each side of the centre, centred on x 187.5, the middle of the 375
        // width.
        QCOMPARE(wrapper->pullDist(), 45.0);
        QCOMPARE(wrapper->bendDist(), 40.0);
        QCOMPARE(wrapper->stopPos(), 85.0);
        BallView* ball = wrapper->bounceView()->ballView();
        QCOMPARE(ball->circleLayer()->moveUpDist, 38.5);
        QCOMPARE(ball->frame(), QRectF(0, -81, 375, 50));
        QCOMPARE(ball->holderFrame(), QRectF(187.5 - 19.25, 66 - 19.25, 38.5, 38.5));
        QCOMPARE(wrapper->bounceView()->waveView()->frame(), QRectF(0, -25, 375, 25));
        QVERIFY(ball->isHidden());
        QCOMPARE(wrapper->bounceView()->waveView()->waveAlpha(), 0.0);
    }

    // A run of offsets, then what the wave shows.
    void waveFollowsThePull_data() {
        QTest::addColumn<QList<double>>("pulls");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<double>("bend");
        QTest::addColumn<int>("refreshes");
        // The rows agree with an alpha of (pull − 8) / 45 below the 45-point pull distance: 44
        // gives 36/45 = 0.8 and 5 gives −3/45. Beyond that distance the bend is pull − 45, so 60
        // gives 15, up to the 40-point bend distance. At exactly 85 the bend stays at the 39 left
        // by 84; only 85.5 starts the refresh, with the full 40.
        QTest::newRow("resting with a top inset of 8") << QList<double>{8} << 0.0 << 0.0 << 0;
        QTest::newRow("resting with a top inset of 5") << QList<double>{5} << -3.0 / 45 << 0.0 << 0;
        QTest::newRow("44 points") << QList<double>{44} << 0.8 << 0.0 << 0;
        QTest::newRow("60 keeps the alpha last set") << QList<double>{44, 60} << 0.8 << 15.0 << 0;
        QTest::newRow("exactly the stop position") << QList<double>{44, 84, 85} << 0.8 << 39.0 << 0;
        QTest::newRow("just past it") << QList<double>{44, 85.5} << 0.8 << 40.0 << 1;
        // Once a refresh is running, further pulls fire no second refresh, and the wave reads an
        // alpha of 0 with its bend held at 40.
        QTest::newRow("pulling on while refreshing") << QList<double>{86, 120, 200, 86} << 0.0 << 40.0 << 1;
        // Negative pulls scroll the content up; the alpha stays at the 22/45 set by the pull of
        // 30.
        QTest::newRow("content scrolled up") << QList<double>{30, -50, -400} << 22.0 / 45 << 0.0 << 0;
    }
    void waveFollowsThePull() {
        QFETCH(QList<double>, pulls);
        QFETCH(double, alpha);
        QFETCH(double, bend);
        QFETCH(int, refreshes);
        for (double p : pulls)
            pullTo(p);
        WaveView* wave = wrapper->bounceView()->waveView();
        QCOMPARE(wave->waveAlpha(), alpha);
        QCOMPARE(wave->shownBend(), bend);
        QCOMPARE(this->refreshes, refreshes);
    }

    void aRefreshMakesRoomBouncesTheWaveAndRaisesTheSpinningBall() {
        refresh();
        QCOMPARE(refreshes, 1);
        // The top inset becomes the 85-point stop position, keeping the ball's room open; the
        // bottom 10 is untouched.
        QCOMPARE(list->contentInset(), QMarginsF(0, 85, 0, 10));
        QCOMPARE(wrapper->bounceView()->frame().y(), 0.0);
        WaveView* wave = wrapper->bounceView()->waveView();
        BallView* ball = wrapper->bounceView()->ballView();
        CircleLayer* circle = ball->circleLayer();
        QVERIFY(wave->isBouncing());
        QVERIFY(!ball->isHidden());
        QVERIFY(!circle->spiner()->isHidden());

        // The bend swings through 40, −28, 16, −12, 6 and 0 under an ease-in.
        double lowest = 0;
        double highestBall = 0;
        // 50 steps of 16 ms cover the bounce. offsetY goes negative as the ball rises, so qMin
        // keeps the highest point the ball reaches.
        for (int t = 0; t < 800; t += 16) {
            Scheduler::instance().advance(16);
            lowest = qMin(lowest, wave->shownBend());
            highestBall = qMin(highestBall, circle->offsetY());
        }
        // A last 20 ms carries time past 800, by which point the bounce must have ended at a bend
        // of 0.
        Scheduler::instance().advance(20);
        QVERIFY2(lowest < -20 && lowest >= -28, qPrintable(QString::number(lowest)));
        QVERIFY(!wave->isBouncing());
        QCOMPARE(wave->shownBend(), 0.0);
        // The ball overshoots its 38.5 points and settles there.
        QVERIFY2(highestBall < -38.5, qPrintable(QString::number(highestBall)));
        QCOMPARE(circle->offsetY(), -38.5);
        QVERIFY(circle->spiner()->rotation() > 0);
        QVERIFY(circle->spiner()->isStrokeAnimating());
        QVERIFY(wrapper->isRefreshing());
    }

    void stoppingWhenIdleChangesNothing() {
        pullTo(20);
        const QMarginsF inset = list->contentInset();
        wrapper->stopLoadingAnimation();
        // Nothing is refreshing, so two seconds later the inset and offset are still exactly what
        // the pull of 20 left.
        Scheduler::instance().advance(2000);
        QCOMPARE(list->contentInset(), inset);
        QCOMPARE(list->contentOffset(), QPointF(0, -20));
    }

    // The end scrolls 85 further from wherever the list is, and the list gets
    // its own inset back.
    void endingSinksTheBallScrollsBackAndRestoresTheListsInset_data() {
        QTest::addColumn<double>("offsetAtEnd");
        QTest::newRow("resting in the room") << -85.0;
        QTest::newRow("scrolled down meanwhile") << 40.0;
    }
    void endingSinksTheBallScrollsBackAndRestoresTheListsInset() {
        QFETCH(double, offsetAtEnd);
        refresh();
        // A second of refreshing lets the bounce and the ball's rise finish before the ending
        // starts.
        Scheduler::instance().advance(1000);
        list->setContentOffset(QPointF(0, offsetAtEnd));
        wrapper->stopLoadingAnimation();
        QVERIFY(!wrapper->isRefreshing());
        CircleLayer* circle = wrapper->bounceView()->ballView()->circleLayer();
        QVERIFY(circle->spiner()->isHidden());
        QVERIFY(!wrapper->bounceView()->ballView()->isHidden());
        Scheduler::instance().advance(260); // the ball is down
        QVERIFY(wrapper->bounceView()->ballView()->isHidden());
        QCOMPARE(circle->offsetY(), 0.0);
        QCOMPARE(list->contentInset().top(), 85.0);
        Scheduler::instance().advance(320); // the scroll-back and the inset delay
        // Worked: resting at −85 ends at 0, and scrolled to 40 ends at 125.
        QCOMPARE(list->contentOffset().y(), offsetAtEnd + 85);
        QCOMPARE(list->contentInset(), QMarginsF(0, 0, 0, 10));
    }

    void aPullDuringTheEndingStartsANewRefreshThatKeepsItsRoom() {
        refresh();
        wrapper->stopLoadingAnimation();
        Scheduler::instance().advance(100); // the ball still sinking
        // The pull of 100 passes the stop position while the first ending is still running, so the
        // callback fires a second time.
        pullTo(100);
        QCOMPARE(refreshes, 2);
        Scheduler::instance().advance(2000);
        QVERIFY(wrapper->isRefreshing());
        QVERIFY(!wrapper->bounceView()->ballView()->isHidden());
        QCOMPARE(wrapper->bounceView()->ballView()->circleLayer()->offsetY(), -38.5);
        // The first ending's pending inset reset does not take away the new refresh's room: the
        // top inset is still 85 two seconds later.
        QCOMPARE(list->contentInset(), QMarginsF(0, 85, 0, 10));
        wrapper->stopLoadingAnimation();
        Scheduler::instance().advance(1000);
        QCOMPARE(list->contentInset(), QMarginsF(0, 0, 0, 10));
    }

    // A pull held down with the mouse: the refresh it starts may end while the
    // finger still holds the list, or once it has let go; either way that
    // pull refreshes once and the list comes back to its top.
    void aHeldPullRefreshesOnceAndTheListComesBackToRest_data() {
        QTest::addColumn<int>("endAfterMs");     // from the start of the refresh
        QTest::addColumn<int>("releaseAfterMs"); // likewise
        QTest::newRow("ended while held, let go long after") << 50 << 2000;
        QTest::newRow("let go while the room is still kept") << 50 << 400;
        QTest::newRow("let go before the end") << 1500 << 200;
    }
    void aHeldPullRefreshesOnceAndTheListComesBackToRest() {
        QFETCH(int, endAfterMs);
        QFETCH(int, releaseAfterMs);
        QWidget* vp = list->viewport();
        const QPoint from(100, 100);
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        // Thirty moves of 10 points drag the content 300 past the top, well beyond 85, while the
        // button stays down.
        for (int dy = 10; dy <= 300; dy += 10)
            QTest::mouseMove(vp, from + QPoint(0, dy));
        QCOMPARE(refreshes, 1);
        QVERIFY(list->isDragging());
        int y = 300;
        bool ended = false, released = false;
        // Each 50 ms step first advances time, then may end the refresh, release the button, or
        // jiggle the drag. Because t is checked after the advance, an end set for 50 ms actually
        // happens after 100 ms of time.
        for (int t = 0; t < 3000; t += 50) {
            Scheduler::instance().advance(50);
            if (!ended && t >= endAfterMs) {
                wrapper->stopLoadingAnimation();
                ended = true;
            }
            if (!released && t >= releaseAfterMs) {
                QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(0, y));
                released = true;
            } else if (!released) {
                y = y == 300 ? 290 : 300; // the hand is never quite still
                QTest::mouseMove(vp, from + QPoint(0, y));
            }
        }
        // Holding and jiggling after the end must not fire a second refresh. By 3 s the list must
        // be back at offset 0 with only its own inset.
        QCOMPARE(refreshes, 1);
        QVERIFY(!wrapper->isRefreshing());
        QCOMPARE(list->contentInset(), QMarginsF(0, 0, 0, 10));
        QCOMPARE(list->contentOffset(), QPointF(0, 0));
    }

    void aDestroyedComponentNoLongerFollowsItsList() {
        refresh();
        wrapper->stopLoadingAnimation();
        // 300 ms is past the 260 ms at which the ball is down, but before the scroll-back and the
        // inset reset have run.
        Scheduler::instance().advance(300);
        delete wrapper;
        QVERIFY(!wrapper);
        // With the wrapper gone, a pull of 120 starts nothing, so the count stays at the first
        // refresh.
        pullTo(120);
        Scheduler::instance().advance(1000);
        QCOMPARE(refreshes, 1);
        QCOMPARE(list->contentInset().top(), 85.0); // its reset went with it
    }

    void screenshotWhileRefreshing() {
        // Three 90-point rows at 100-point spacing give the screenshot some content beneath the
        // ball.
        for (int i = 0; i < 3; ++i)
            list->addSubview(new QWidget, QRectF(0, i * 100, 375, 90));
        refresh();
        // Holds the list at −85, where the 85-point room shows in full.
        list->setContentOffset(QPointF(0, -85));
        Scheduler::instance().advance(500);
        QVERIFY(!testsupport::saveScreenshot(host.get(), "pull-to-refresh").isEmpty());
    }
};

LUMORA_TEST(SpringfoldTest)
#include "tst_springfold.moc"
