/*
 * Tests the shell's transient views on the manual clock that shellkit::advance drives: the
 * full-screen and common loading overlays, the coloured tip, the start screen's teardown, the
 * failure alert helper and the list footer. Each test gets a fresh World and a shown window the
 * size of the screen, and cleanup deletes the window, and so anything still parented to it, before
 * the World. Timings are checked by advancing the clock just before and just after a step.
 * drawnPlainly says whether a view is at full strength, and gone whether it has been deleted.
 * Views that delete themselves are held in QPointer so their deletion can be seen.
 */
#include "ShellTestKit.h"
#include "platform/base/Geometry.h"
#include "platform/base/LifetimeGuard.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "shell/ActionFeedback.h"
#include "shell/LMRCommonLoadingView.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/LMROpenScreenView.h"
#include "shell/LMRTipView.h"
#include "shell/LMRWindowLoadingView.h"
#include "support/TestRegistry.h"

#include <QGlyphRun>
#include <QTest>
#include <QTextLayout>

using namespace platform;
using shellkit::advance;
using shellkit::drawnPlainly;

// The waiting overlays, the tip and the list footer: when they appear, how
// long they stay and that they take themselves away, on the manual clock.
class OverlaysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<shellkit::World> world;
    // Created in init and deleted in cleanup; views parented to it and still present are deleted
    // with it.
    QWidget* window = nullptr;

    // Gone: taken out of its parent and deleted.
    // Centred to within the half point that whole-point frames leave.
    static bool closeTo(const QPointF& a, const QPointF& b) {
        // Each coordinate may differ by up to 0.5. For example, a 28-wide tip on the 375-wide
        // screen sits at x 173, so its centre is 187 against the screen's 187.5.
        return qAbs(a.x() - b.x()) <= 0.5 && qAbs(a.y() - b.y()) <= 0.5;
    }

    // Views added to a view show themselves on the next turn of the loop.
    static void nextTurn() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    // Runs pending deferred deletions first, so a deleteLater already issued counts; the QPointer
    // then tells whether the view still exists.
    template <class T> static bool gone(const QPointer<T>& view) {
        shellkit::flushDeletes();
        return !view;
    }

private slots:
    void init() {
        world = std::make_unique<shellkit::World>();
        window = new QWidget;
        window->resize(Screen::bounds().size());
        window->show();
    }
    // The window goes first, so views parented to it are deleted while the World still exists.
    void cleanup() {
        delete window;
        world.reset();
    }

    // Parents that cover the whole screen, a small offset panel, and a frame shorter than the
    // screen.
    void windowOverlayCoversTheScreenUnderAnyParent_data() {
        QTest::addColumn<QRect>("parentFrame");
        QTest::newRow("the window") << Screen::bounds();
        QTest::newRow("a panel's superview") << QRect(20, 300, 335, 200);
        QTest::newRow("a navigation stack's view") << QRect(0, 0, 375, 618);
    }

    // The overlay is shown before it is parented. After the next turn its geometry equals the
    // screen bounds whatever the parent's frame, and it stays so when the parent shrinks to 100 x
    // 100.
    void windowOverlayCoversTheScreenUnderAnyParent() {
        QFETCH(QRect, parentFrame);
        auto* parent = new QWidget(window);
        parent->setGeometry(parentFrame);
        parent->show();
        LMRWindowLoadingView* overlay = LMRWindowLoadingView::instanceWindowLoadingView();
        overlay->show(QStringLiteral("登录中"));
        overlay->setParent(parent);
        nextTurn();
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->geometry(), Screen::bounds());
        parent->resize(100, 100);
        QCOMPARE(overlay->geometry(), Screen::bounds());
        QCOMPARE(overlay->tipLabel()->text(), QStringLiteral("登录中"));
    }

    // Shown and ended in one go, the result is at full strength at 0 ms and at 304 ms. At 580 ms
    // it is fading but still exists. By 660 ms it has been deleted.
    void windowOverlayShowsThenEndsWithItsResult() {
        QPointer<LMRWindowLoadingView> overlay = LMRWindowLoadingView::instanceWindowLoadingView();
        overlay->setParent(window);
        nextTurn();
        QVERIFY(!drawnPlainly(overlay)); // transparent until shown
        overlay->show(QStringLiteral("关注中"));
        overlay->hide(QStringLiteral("关注成功"));
        QCOMPARE(overlay->tipLabel()->text(), QStringLiteral("关注成功"));
        // The result reads at full strength from the start.
        QVERIFY(drawnPlainly(overlay) && drawnPlainly(overlay->loadingView()));
        advance(304);
        QVERIFY(drawnPlainly(overlay) && drawnPlainly(overlay->loadingView()));
        testsupport::saveScreenshot(window, "shell-window-loading");
        QCOMPARE(overlay->loadingView()->cornerRadius(), 6.0);
        advance(196 + 80); // the fade began at 0.5 s
        QVERIFY(!drawnPlainly(overlay));
        QVERIFY(!gone(overlay));
        advance(80);
        QVERIFY(gone(overlay));
    }

    // Why a wait failed (a refusal's reason) stays as long as a tip does.
    void windowOverlayKeepsAFailureAsLongAsATip() {
        QPointer<LMRWindowLoadingView> overlay = LMRWindowLoadingView::instanceWindowLoadingView();
        overlay->setParent(window);
        overlay->show(QStringLiteral("删除中"));
        advance(100);
        overlay->hideFailure(QStringLiteral("帖子正在审核"));
        QCOMPARE(overlay->tipLabel()->text(), QStringLiteral("帖子正在审核"));
        QVERIFY(drawnPlainly(overlay) && drawnPlainly(overlay->loadingView()));
        advance(LMRTipView::kStayMs - 4);
        QVERIFY(drawnPlainly(overlay) && drawnPlainly(overlay->loadingView()));
        advance(4 + 80);
        QVERIFY(!drawnPlainly(overlay));
        QVERIFY(!gone(overlay));
        advance(80);
        QVERIFY(gone(overlay));
    }

    // What an overlay ends with is on the screen when the call returns,
    // whether the overlay had been drawn with its progress or is told in the
    // turn it was shown: the time it stays counts from there, so a main loop
    // held up before its next paint (a busy machine) cannot use it up unseen.
    void anOverlaysResultIsOnTheScreenAtOnce_data() {
        // Three ways to end crossed with two states of drawing, six rows in all.
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<bool>("drawnBefore");
        for (const char* overlay : {"window: result", "window: failure", "common"}) {
            QTest::addRow("%s, drawn with its progress", overlay) << overlay << true;
            QTest::addRow("%s, told at once", overlay) << overlay << false;
        }
    }
    // shown copies the box's area out of what the screen shows, not a fresh grab, so it tells what
    // has really been painted.
    void anOverlaysResultIsOnTheScreenAtOnce() {
        QFETCH(QString, overlay);
        QFETCH(bool, drawnBefore);
        QCoreApplication::processEvents(); // the window is on the screen
        QWidget* box = nullptr;
        QPointer<LMRWindowLoadingView> windowOverlay;
        QPointer<LMRCommonLoadingView> commonOverlay;
        if (overlay == "common") {
            commonOverlay = LMRCommonLoadingView::instanceCommonLoadingView();
            commonOverlay->show(QStringLiteral("正在退出"));
            commonOverlay->setParent(window);
            box = commonOverlay->containerView();
        } else {
            windowOverlay = LMRWindowLoadingView::instanceWindowLoadingView();
            windowOverlay->setParent(window);
            windowOverlay->show(QStringLiteral("删除中"));
            box = windowOverlay->loadingView();
        }
        const QRect area = box->geometry();
        const auto shown = [&] { return testsupport::drawnOnScreen(window).copy(area); };
        // After 400 ms and a turn of the loop, the screen must match a fresh grab, so the progress
        // state has been painted before the overlay is ended.
        if (drawnBefore) {
            nextTurn();
            advance(400);
            QCoreApplication::processEvents();
            QCOMPARE(shown(), window->grab(area).toImage().convertToFormat(QImage::Format_RGB32));
        }
        // Captured before the ending call. after must differ from it and equal a fresh grab with
        // no processEvents in between, so the call itself painted the result.
        const QImage before = shown();
        const QString reason = QStringLiteral("退出被拒：账号正在同步");
        if (commonOverlay) commonOverlay->hide(reason);
        if (windowOverlay && overlay.endsWith("failure")) windowOverlay->hideFailure(reason);
        if (windowOverlay && overlay.endsWith("result")) windowOverlay->hide(reason);
        // No turn of the loop since: what the screen shows was drawn by the call.
        QVERIFY(box->isVisible());
        QVERIFY(drawnPlainly(box) && drawnPlainly(box->parentWidget()));
        const QImage after = shown();
        QVERIFY(after != before);
        // The grab is converted so both images are in the same format before they are compared.
        QCOMPARE(after, window->grab(area).toImage().convertToFormat(QImage::Format_RGB32));
    }

    // hideAnimated keeps the progress text. Called at 320 ms, the overlay still exists 140 ms
    // later and is deleted by 160 ms later.
    void windowOverlayEndsSilently() {
        QPointer<LMRWindowLoadingView> overlay = LMRWindowLoadingView::instanceWindowLoadingView();
        overlay->setParent(window);
        overlay->show(QStringLiteral("获取中"));
        advance(320);
        overlay->hideAnimated();
        QCOMPARE(overlay->tipLabel()->text(), QStringLiteral("获取中"));
        advance(140);
        QVERIFY(!gone(overlay));
        advance(20);
        QVERIFY(gone(overlay));
    }

    // The overlay shows a four-colour animating indicator whose first colour is #ff912a. At 260 ms
    // it is at full strength. hide replaces the 42.5% progress text with the result, which stays
    // readable for 1390 ms, is fading 160 ms later, and has been deleted within a further 170 ms.
    void commonOverlayKeepsItsResultReadableForASpellThenGoes() {
        auto* nav = new QWidget(window);
        nav->setGeometry(0, 0, 375, 667);
        nav->show();
        QPointer<LMRCommonLoadingView> overlay = LMRCommonLoadingView::instanceCommonLoadingView();
        overlay->show(QStringLiteral("0%"));
        overlay->setParent(nav);
        nextTurn();
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->geometry(), Screen::bounds());
        QVERIFY(overlay->loadingView()->isAnimating());
        QCOMPARE(overlay->loadingView()->colors().size(), 4);
        QCOMPARE(overlay->loadingView()->colors().first().name(), QString("#ff912a"));
        advance(260);
        QVERIFY(drawnPlainly(overlay) && drawnPlainly(overlay->containerView()));
        testsupport::saveScreenshot(window, "shell-common-loading");
        overlay->tipLabel()->setText(QStringLiteral("42.5%"));
        overlay->hide(QStringLiteral("保存成功"));
        QCOMPARE(overlay->tipLabel()->text(), QStringLiteral("保存成功"));
        advance(1390);
        QVERIFY(drawnPlainly(overlay));
        advance(160);
        QVERIFY(!drawnPlainly(overlay));
        // The indicator is held separately so it can be checked after the overlay's fade: it must
        // have stopped before the deferred deletion runs.
        QPointer<LMRMultiColorLoadingIndicator> indicator = overlay->loadingView();
        advance(170);
        QVERIFY(indicator && !indicator->isAnimating()); // stopped on the way out
        QVERIFY(gone(overlay));
    }

    // Removing the overlay at once stops the indicator, clears the parent and leaves no step
    // waiting in the Scheduler.
    void commonOverlayStopsItsIndicatorWhenRemovedAtOnce() {
        LMRCommonLoadingView* overlay = LMRCommonLoadingView::instanceCommonLoadingView();
        overlay->setParent(window);
        overlay->show(QStringLiteral("正在退出"));
        QPointer<LMRMultiColorLoadingIndicator> indicator = overlay->loadingView();
        overlay->removeFromSuperview();
        QVERIFY(!indicator->isAnimating());
        QVERIFY(!overlay->parentWidget());
        QCOMPARE(Scheduler::instance().pendingCount(), 0);
    }

    // Types 1 and 2 have their own colours. 0, 3 and the unknown 7 all get black. Every type has
    // 0.95 alpha and a corner radius of 5.
    void tipColoursByType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("colour");
        QTest::newRow("0") << 0 << "#000000";
        QTest::newRow("success") << 1 << "#009a5b"; // darker than #00ab65, to read
        QTest::newRow("failure") << 2 << "#ed342a";
        QTest::newRow("plain") << 3 << "#000000";
        QTest::newRow("7") << 7 << "#000000";
    }

    void tipColoursByType() {
        QFETCH(int, type);
        QFETCH(QString, colour);
        LMRTipView tip(QStringLiteral("保存成功"), type);
        QCOMPARE(tip.backgroundColor().name(), colour);
        QVERIFY(qAbs(tip.backgroundColor().alphaF() - 0.95) < 0.01);
        QCOMPARE(tip.cornerRadius(), 5.0);
    }

    void tipIsCentredByTheScreenWhateverItsParent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("parentFrame");
        QTest::newRow("empty text") << "" << Screen::bounds();
        QTest::newRow("in an offset view") << "" << QRect(0, 64, 375, 554);
        QTest::newRow("two lines") << "保存成功\n(๑•ᴗ•๑)" << Screen::bounds();
    }

    // Empty text gives a 28 x 32 tip, and any text makes it taller than 32. Its centre matches the
    // screen's centre within half a point, even inside a parent offset by 64. The label fills the
    // tip.
    void tipIsCentredByTheScreenWhateverItsParent() {
        QFETCH(QString, text);
        QFETCH(QRect, parentFrame);
        auto* parent = new QWidget(window);
        parent->setGeometry(parentFrame);
        parent->show();
        auto* tip = new LMRTipView(text, LMRTipTypeSuccess, parent);
        nextTurn();
        QVERIFY(tip->isVisible());
        if (text.isEmpty()) QCOMPARE(tip->size(), QSize(28, 32));
        QVERIFY(tip->height() > 32 || text.isEmpty());
        QVERIFY(closeTo(QRectF(tip->geometry()).center(), QRectF(Screen::bounds()).center()));
        QCOMPARE(tip->label()->geometry(), QRect(QPoint(), tip->size()));
    }

    // The tip pops in, so it is not at full strength at first. It is at 304 ms and still at 1700
    // ms. It is fading at 1900 ms but still exists, and is deleted by 2116 ms.
    void tipPopsInStaysAndTakesItselfAway() {
        QPointer<LMRTipView> tip = new LMRTipView(QStringLiteral("获取失败！"), LMRTipTypeFailure);
        tip->setParent(window);
        nextTurn();
        QVERIFY(tip->isVisible());
        QVERIFY(!drawnPlainly(tip));
        advance(304);
        QVERIFY(drawnPlainly(tip));
        testsupport::saveScreenshot(window, "shell-tip-failure");
        advance(1396);
        QVERIFY(drawnPlainly(tip)); // 1.4 s in full view
        advance(200);
        QVERIFY(!drawnPlainly(tip));
        QVERIFY(!gone(tip));
        advance(216);
        QVERIFY(gone(tip));
    }

    // What the tip's pop-in draws beyond its frame (it starts at 1.3 times its
    // size) is repainted as the animation goes on, also over an opaque view
    // that does not repaint itself: once the tip has gone, the window's
    // pixels are the picture's again. Every frame is drawn as on a screen.
    void aTipLeavesNothingBehindOverAStillPicture() {
        // An opaque blue widget covers the window and paints only its own colour, so any pixel the
        // tip leaves behind stays visible.
        const QColor blue(0x20, 0x40, 0xC0);
        auto* picture = new QWidget(window);
        picture->setAutoFillBackground(true);
        QPalette pal = picture->palette();
        pal.setColor(QPalette::Window, blue);
        picture->setPalette(pal);
        picture->setGeometry(window->rect());
        picture->show();
        QPointer<LMRTipView> tip = new LMRTipView(QStringLiteral("(•﹏•๑)发布失败！"), LMRTipTypeFailure);
        tip->setParent(window);
        nextTurn();
        // Frames are 16 ms apart, up to 200 of them (3.2 s). Each is painted and its deferred
        // deletions run, and the loop stops as soon as the tip is gone.
        for (int frames = 0; tip && frames < 200; ++frames) {
            advance(16);
            QCoreApplication::processEvents(); // draws the frame into the window
            shellkit::flushDeletes();
        }
        QVERIFY(!tip);
        QCoreApplication::processEvents();
        const QImage shown = testsupport::drawnOnScreen(window);
        QCOMPARE(shown.size(), window->size());
        int wrong = 0;
        // Every pixel of what the screen shows must be the picture's blue.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixelColor(x, y) != blue) ++wrong;
        QCOMPARE(wrong, 0);
    }

    // Every character of the texts the tips show has a glyph in some
    // installed font, found by fallback from the tip's own font: none is
    // drawn as the missing-glyph box.
    void tipTextsHaveAGlyphForEveryCharacter_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("posted") << QStringLiteral("发布成功！");
        QTest::newRow("post failed") << QStringLiteral("(•﹏•๑)发布失败！");
        QTest::newRow("face") << QStringLiteral("(๑•ᴗ•๑)");
    }
    // Lays the text out in one line with the tip's font, so fallback fonts are chosen as when
    // drawing.
    void tipTextsHaveAGlyphForEveryCharacter() {
        QFETCH(QString, text);
        LMRTipView tip(text, LMRTipTypeSuccess);
        QTextLayout layout(text, tip.label()->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            // Glyph index 0 is a font's missing-glyph box, so every index must be non-zero.
            for (quint32 index : run.glyphIndexes()) {
                QVERIFY2(index != 0, qPrintable(run.rawFont().familyName() + " lacks a glyph of " + text));
                ++glyphs;
            }
        }
        // The count must reach at least the text's length less one, so characters are not silently
        // dropped from the layout.
        QVERIFY(glyphs >= text.size() - 1);
    }

    // The tip's text is painted, in white, whatever way the tip is drawn:
    // while it pops in and once it is in full view.
    void tipPaintsItsText_data() {
        // 150 ms falls within the pop-in; 600 ms is after it.
        QTest::addColumn<int>("after");
        QTest::newRow("popping in") << 150;
        QTest::newRow("in full view") << 600;
    }
    void tipPaintsItsText() {
        QFETCH(int, after);
        auto* tip = new LMRTipView(QStringLiteral("(•﹏•๑)发布失败！"), LMRTipTypeFailure, window);
        nextTurn();
        advance(after);
        const QImage shot = window->grab(tip->geometry()).toImage();
        int white = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 200 && c.blue() > 200) ++white;
            }
        // More than 40 pixels with every channel above 200 count as the white text having been
        // painted.
        QVERIFY2(white > 40, qPrintable(QString::number(white)));
    }

    // The pop-in is cut off at 100 ms, and the tip must then be at full strength. Its stay and
    // fade timers still run, so after 1400 + 400 + 16 ms it has been deleted.
    void tipWhosePopInWasCutShortStillLeaves() {
        QPointer<LMRTipView> tip = new LMRTipView(QStringLiteral("保存成功"), LMRTipTypeSuccess, window);
        nextTurn();
        advance(100);
        ViewAnimation::removeAnimations(tip);
        QVERIFY(drawnPlainly(tip));
        advance(1400 + 400 + 16);
        QVERIFY(gone(tip));
    }

    // A tip, an overlay ending with a result, and a start screen being hidden are all deleted
    // before their scheduled steps. Four seconds later none of those steps has started an
    // animation.
    void overlaysThatGoAwayEarlyLeaveNothingBehind() {
        QPointer<LMRTipView> tip = new LMRTipView(QStringLiteral("x"), 1, window);
        QPointer<LMRWindowLoadingView> overlay = LMRWindowLoadingView::instanceWindowLoadingView();
        overlay->setParent(window);
        overlay->show(QStringLiteral("上传中"));
        overlay->hide(QStringLiteral("上传失败"));
        QPointer<LMROpenScreenView> start = LMROpenScreenView::instanceScreenView();
        start->hideOpenScreen();
        start->setParent(window);
        delete tip;
        delete overlay;
        delete start;
        advance(4000); // their delayed steps must not reach them
        QCOMPARE(ViewAnimation::runningCount(), 0);
    }

    // A request that brought nothing is told in an alert with "确定", after
    // the screen's own steps, and even when the screen has gone.
    void failureAlertSaysWhyEvenAfterTheScreenWent_data() {
        // The server's reason is shown only for a refusal with text that is not blank. An empty or
        // blank reason, and any Failed or Damaged error, show the fallback text given to
        // alertFailure.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason"); // the server's msg
        QTest::addColumn<QString>("message");
        QTest::newRow("refused: the server's reason") << int(requests::Error::Refused) << "请先登录"
                                                      << "请先登录";
        // An alert never comes up empty.
        QTest::newRow("refused without a reason") << int(requests::Error::Refused) << ""
                                                  << "获取失败！";
        QTest::newRow("refused with blanks") << int(requests::Error::Refused) << " \n"
                                             << "获取失败！";
        QTest::newRow("failed") << int(requests::Error::Failed) << "ignored"
                                << "获取失败！";
        QTest::newRow("damaged") << int(requests::Error::Damaged) << "ignored"
                                 << "获取失败！";
    }
    // alertFailure returns a handler that runs the given step and then presents the alert.
    // alertsAtStep being 0 shows the step ran before any alert was recorded.
    void failureAlertSaysWhyEvenAfterTheScreenWent() {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        RecordingAlertPresenter alerts;
        auto* screen = new QObject;
        int steps = 0, alertsAtStep = -1;
        const auto failed = shell::alertFailure(QStringLiteral("获取失败！"), [&] {
            ++steps;
            alertsAtStep = alerts.count();
        });
        const auto guarded =
            shell::alertFailure(QStringLiteral("获取失败！"), LifetimeGuard(screen).wrap([&] { ++steps; }));
        requests::Error error;
        error.kind = requests::Error::Kind(kind);
        error.message = reason;
        failed(error);
        QCOMPARE(steps, 1);
        QCOMPARE(alertsAtStep, 0);
        // With the screen deleted, the LifetimeGuard-wrapped step is skipped, so steps stays 1,
        // yet the second alert is still presented.
        delete screen;
        guarded(error);
        QCOMPARE(steps, 1);
        QCOMPARE(alerts.count(), 2);
        for (const auto& alert : alerts.records()) {
            QCOMPARE(alert.title, QString());
            QCOMPARE(alert.message, message);
            QCOMPARE(alert.buttons, QStringList{"确定"});
        }
    }

    // Calling start twice and stop twice does no harm. While running, the indicator animates and
    // is centred in the footer; stop halts it and hides it.
    void footerStartsAndStops() {
        LMRLoadingFooterCollectionReusableView footer;
        footer.resize(375, 40);
        footer.show();
        footer.start();
        footer.start();
        QVERIFY(footer.activityIndicator()->isAnimating());
        QVERIFY(
            closeTo(QRectF(footer.activityIndicator()->geometry()).center(), QRectF(footer.rect()).center()));
        footer.stop();
        QVERIFY(!footer.activityIndicator()->isAnimating());
        QVERIFY(footer.activityIndicator()->isHidden());
        footer.stop();
        QVERIFY(!footer.activityIndicator()->isAnimating());
    }
};

LUMORA_TEST(OverlaysTest)
#include "tst_overlays.moc"
