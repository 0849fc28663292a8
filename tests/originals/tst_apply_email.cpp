/*
 * Tests the email application form: its look, sending one application, the alert for each kind of
 * reply, failures, answers that arrive after the screen is gone, the tap that dismisses the
 * keyboard, and its registry entry. Each test gets a fresh World and a fresh alert recorder from
 * init. cleanup resets the shared status bar so the network indicator cannot carry over into the
 * next test. Tests stub the endpoint on w->api, open the form with showForm, type into the field,
 * tap, then wait on the fake API and the recorder.
 */
#include "OriginalsTestKit.h"
#include "originals/LMRApplyViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TextField.h"
#include "shell/Palette.h"
#include "shell/ScreenRegistry.h"
#include "support/HandledReplies.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using namespace originals_kit;
using testsupport::FakeReply;

namespace {
// The one endpoint every stub, wait and count here refers to.
const char kApply[] = "/api/applyUser";
}

class ApplyEmailTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    // init makes a new one for every test, so its alert count starts over each time.
    std::unique_ptr<platform::RecordingAlertPresenter> alerts;
    // A QPointer so that it reads null once the screen is deleted, which
    // anAnswerAfterTheScreenWentShowsNothing relies on.
    QPointer<LMRApplyViewController> screen;

    void showForm() {
        w->showScreen();
        screen = new LMRApplyViewController;
        w->nav->pushViewController(screen, false);
        QVERIFY(screen->view());
    }
    platform::StatusBar& bar() { return platform::StatusBar::shared(); }

private slots:
    void init() {
        w = std::make_unique<World>();
        alerts = std::make_unique<platform::RecordingAlertPresenter>();
    }
    // StatusBar::shared() outlives World, so its indicator state has to be cleared by hand.
    void cleanup() {
        alerts.reset();
        w.reset();
        bar().reset();
    }

    void theFormIsTitledAndTheFieldIndented() {
        showForm();
        QCOMPARE(screen->title(), QString("申请账号"));
        QCOMPARE(screen->emailTextField()->textMargins().left(), LMRApplyViewController::kFieldSpacer);
        QCOMPARE(screen->applyBtn()->backgroundColor(), palette::RegisterBlue);
    }

    // With no email, applyTap must leave the state at NotLoaded, send no request and show no
    // alert.
    void anEmptyFieldSendsNothing() {
        showForm();
        screen->applyTap();
        QCOMPARE(screen->requestStatus(), LoadState::NotLoaded);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);
        QCOMPARE(alerts->count(), 0);
    }

    void aDoubleTapSendsOneApplicationWithTheCommonParameters() {
        // The signed-in key comes back below as the "ak" form value.
        kit::World::signIn("AK-MAIL");
        w->api.on("POST", kApply,
                  FakeReply{200, testsupport::envelope(QJsonValue(), 1, "已收到"), "application/json", 300});
        showForm();
        QTest::keyClicks(screen->emailTextField(), "me@example.com");
        QTest::mouseClick(screen->applyBtn(), Qt::LeftButton);
        // This second click lands while the first request is still Loading; the count of 1 below
        // shows it was ignored.
        QTest::mouseClick(screen->applyBtn(), Qt::LeftButton);
        QCOMPARE(screen->requestStatus(), LoadState::Loading);
        QCOMPARE(screen->applyBtn()->backgroundColor(), palette::ButtonBusy);
        QVERIFY(bar().isNetworkActivityIndicatorVisible());
        QVERIFY(w->api.waitForAnswered(1, kApply));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kApply), 1);
        const auto sent = w->api.last(kApply);
        QCOMPARE(sent.method, QString("POST"));
        QCOMPARE(sent.formValue("email"), QString("me@example.com"));
        QCOMPARE(sent.formValue("ak"), QString("AK-MAIL"));
        // Only presence is checked for these shared parameters, not their values.
        for (const char* key : {"dk", "v", "channel", "os"})
            QVERIFY2(!sent.formValue(key).isEmpty(), key);
        TRY_COMPARE(alerts->count(), 1);
        QCOMPARE(alerts->last().title, QString("申请"));
        QCOMPARE(alerts->last().message, QString("已收到"));
        QCOMPARE(screen->requestStatus(), LoadState::Idle);
        QCOMPARE(screen->applyBtn()->backgroundColor(), palette::RegisterBlue);
        QVERIFY(!bar().isNetworkActivityIndicatorVisible());
        // A successful send keeps the typed address in the field.
        QCOMPARE(screen->emailTextField()->text(), QString("me@example.com"));
    }

    void everyReplyShowsItsMessage_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << testsupport::envelope(QJsonValue(), 0, "邮箱已申请") << "邮箱已申请";
        QTest::newRow("accepted") << testsupport::envelope(QJsonValue(), 1, "申请已提交，请留意邮箱")
                                  << "申请已提交，请留意邮箱";
        // No alert comes up empty: the form's own words stand in.
        QTest::newRow("refused, no msg") << QByteArray("{\"code\":0}") << "申请失败，请重试";
        // A message of only whitespace falls back to the same text as a missing one.
        QTest::newRow("refused, blank msg")
            << QByteArray("{\"code\":0,\"msg\":\" \\n\"}") << "申请失败，请重试";
        // An accepted reply with no message gets its own fallback, different from the refusal's.
        QTest::newRow("accepted, no msg") << QByteArray("{\"code\":1}") << "申请已提交";
    }
    void everyReplyShowsItsMessage() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        w->api.on("POST", kApply, FakeReply::json(body));
        showForm();
        QTest::keyClicks(screen->emailTextField(), "me@example.com");
        screen->applyTap();
        TRY_COMPARE(alerts->count(), 1);
        QCOMPARE(alerts->last().title, QString("申请"));
        QCOMPARE(alerts->last().message, message);
        QCOMPARE(screen->requestStatus(), LoadState::Idle);
    }

    // Both rows must end in the generic failure alert and the Failed state.
    void aFailureSaysSoAndGivesTheFieldBackTheKeyboard_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true};
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html");
    }
    void aFailureSaysSoAndGivesTheFieldBackTheKeyboard() {
        QFETCH(FakeReply, reply);
        w->api.on("POST", kApply, reply);
        showForm();
        // Focus checks only hold in an active window, so the test waits for it before giving the
        // field focus.
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
        screen->emailTextField()->becomeFirstResponder();
        QTest::keyClicks(screen->emailTextField(), "me@example.com");
        // Made before the tap so it can see the reply being handled.
        testsupport::HandledReplies handled;
        screen->applyTap();
        // The tap takes focus from the field right away, before any reply arrives.
        QVERIFY(!screen->emailTextField()->hasFocus());
        QVERIFY(handled.waitFor(1, kApply));
        TRY_COMPARE(alerts->count(), 1);
        QCOMPARE(alerts->last().title, QString("申请"));
        QCOMPARE(alerts->last().message, QString("申请失败，请重试"));
        QCOMPARE(screen->requestStatus(), LoadState::Failed);
        QCOMPARE(screen->applyBtn()->backgroundColor(), palette::RegisterBlue);
        QVERIFY(!bar().isNetworkActivityIndicatorVisible());
        // Focus comes back after the failure alert, not at once, so this check retries.
        TRY_VERIFY(screen->emailTextField()->hasFocus());
        // A new application can be sent.
        w->api.on("POST", kApply, FakeReply::json(testsupport::envelope(QJsonValue(), 1, "ok")));
        // Failed does not block the form: a second tap sends again and the answered count reaches
        // 2.
        screen->applyTap();
        QVERIFY(w->api.waitForAnswered(2, kApply));
    }

    void anAnswerAfterTheScreenWentShowsNothing() {
        w->api.on("POST", kApply,
                  FakeReply{200, testsupport::envelope(QJsonValue(), 1, "ok"), "application/json", 300});
        showForm();
        QTest::keyClicks(screen->emailTextField(), "me@example.com");
        screen->applyTap();
        // Waits only until the request is sent, so the screen is popped while the answer is still
        // pending.
        QVERIFY(w->api.waitFor(1, kApply));
        w->nav->popViewController(false);
        // The pop leaves deletion queued; delivering DeferredDelete events destroys the screen
        // now, so the QPointer goes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!screen);
        QVERIFY(w->api.waitForAnswered(1, kApply));
        TRY_VERIFY(!bar().isNetworkActivityIndicatorVisible());
        // Any queued work runs before the count, so a late alert would show up here.
        w->flush();
        QCOMPARE(alerts->count(), 0);
    }

    void theTapAnywhereComesAndGoesWithTheKeyboard() {
        showForm();
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
        screen->emailTextField()->becomeFirstResponder();
        // The gesture is attached to the view only while the keyboard is up.
        TRY_VERIFY(screen->tapGes()->view() == screen->view());
        // A click at (200, 500), away from the field, must drop focus and detach the gesture.
        QTest::mouseClick(screen->view(), Qt::LeftButton, {}, QPoint(200, 500));
        TRY_VERIFY(!screen->emailTextField()->hasFocus());
        TRY_VERIFY(!screen->tapGes()->view());
    }

    void registeredAndShown() {
        // This instance is never pushed, so unique_ptr owns and deletes it.
        std::unique_ptr<platform::ViewController> made(shell::ScreenRegistry::make("LMRApplyViewController"));
        QVERIFY(qobject_cast<LMRApplyViewController*>(made.get()));
        showForm();
        QTest::keyClicks(screen->emailTextField(), "painter@example.com");
        testsupport::saveScreenshot(w->window, "apply-email");
    }
};

LUMORA_TEST(ApplyEmailTest)
#include "tst_apply_email.moc"
