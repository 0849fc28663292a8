/*
 * Drives the feedback screen, using a fresh accounts::World for each test: the screen is pushed by
 * its registered name, its two inputs are filled, and sendTap() is called directly. An empty input
 * must get the error border and an empty e-mail field must shake, with no request made. A filled
 * form must post a signed form to the fake API and show the spinner item until the reply comes
 * back. On success a thanks alert appears, and its button pops the screen. A failed reply must
 * leave both texts and the send item in place so that the send can be repeated.
 */
#include "AccountsTestKit.h"
#include "support/Patience.h"

#include "accounts/LMRFeedbackViewController.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/Palette.h"
#include "support/TestRegistry.h"

#include <QRegularExpression>

using testsupport::FakeReply;

namespace {
// The path the fake API answers on; tests register replies for it and count the requests made to
// it.
const QString kFeedback = QStringLiteral("/api/feedback");
}

class FeedbackTest : public QObject {
    Q_OBJECT
    std::unique_ptr<accounts::World> w;
    // A QPointer, so that after the pop a test can check the screen was destroyed: the pointer
    // turns null.
    QPointer<LMRFeedbackViewController> screen;

    // Pushes the screen by its registered name, then settles pending events so layout and the push
    // are finished before anything is asserted.
    void open() {
        screen = w->push<LMRFeedbackViewController>("LMRFeedbackViewController");
        QVERIFY(screen);
        accounts::World::settle();
    }
    // Marked means a width of exactly 1 and the error colour; plain means 0.5 and the normal
    // border colour. An input that changed only one of the two properties is neither.
    bool marked(QWidget* input) const {
        return LMRFeedbackViewController::borderWidth(input) == 1 &&
               LMRFeedbackViewController::borderColor(input) == palette::InputError;
    }
    bool plain(QWidget* input) const {
        return LMRFeedbackViewController::borderWidth(input) == 0.5 &&
               LMRFeedbackViewController::borderColor(input) == palette::InputBorder;
    }
    platform::BarButtonItem* rightItem() const { return screen->navigationItem()->rightBarButtonItem(); }

private slots:
    // Each test and data row gets a new World, so fake replies, alerts and navigation never carry
    // over between them.
    void init() { w = std::make_unique<accounts::World>(); }
    void cleanup() { w.reset(); }

    // Three rows cover every way the form can be incomplete; each row checks that only its empty
    // inputs are marked.
    void emptyInputsAreMarkedAndNothingIsSent_data() {
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("content");
        QTest::newRow("both empty") << ""
                                    << "";
        QTest::newRow("no e-mail") << ""
                                   << "很好用";
        QTest::newRow("no text") << "a@b.c"
                                 << "";
    }
    void emptyInputsAreMarkedAndNothingIsSent() {
        QFETCH(QString, mail);
        QFETCH(QString, content);
        open();
        QCOMPARE(screen->title(), QString("反馈建议"));
        QVERIFY(screen->hidesBottomBarWhenPushed());
        QCOMPARE(rightItem()->title(), QString("提交"));
        QVERIFY(plain(screen->emailTextField()));
        QVERIFY(plain(screen->feedbackTextView()));
        QCOMPARE(screen->feedbackTextView()->cornerRadius(), 5.0);
        screen->emailTextField()->setText(mail);
        screen->feedbackTextView()->setText(content);
        // Captured before the tap so the shake can be measured against the resting position, and
        // its end checked against it.
        const QRect start = screen->emailTextField()->geometry();

        screen->sendTap();
        QCOMPARE(marked(screen->emailTextField()), mail.isEmpty());
        QCOMPARE(marked(screen->feedbackTextView()), content.isEmpty());
        // Only an empty e-mail field shakes. At 50 ms its x is 3 left of the start, so a field
        // starting at 20 is at 17.
        if (mail.isEmpty()) {
            QVERIFY(platform::ViewAnimation::isAnimating(screen->emailTextField()));
            platform::Scheduler::instance().advance(50);
            QCOMPARE(screen->emailTextField()->geometry().x(), start.x() - 3);
        }
        // The screenshot is taken only for the row with both inputs empty.
        if (mail.isEmpty() && content.isEmpty()) testsupport::saveScreenshot(w->window, "feedback");
        accounts::World::settle();
        QCOMPARE(screen->emailTextField()->geometry(), start);
        // The send item is still there, so no request was started; waitForQuiet lets any stray
        // request arrive before the count of zero is checked.
        QCOMPARE(rightItem(), screen->sendItem());
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);

        // Editing an input takes its mark away; the other keeps its own.
        w->window->activateWindow();
        // The window must be active for becomeFirstResponder to take the focus whose arrival
        // clears the mark.
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
        screen->emailTextField()->becomeFirstResponder();
        // Polled, because the mark may clear only after events are handled.
        TRY_VERIFY(plain(screen->emailTextField()));
        QCOMPARE(marked(screen->feedbackTextView()), content.isEmpty());
    }

    void aSignedRequestThenThanksAndBack() {
        // Registered before open() so the reply is in place when the send fires; code 1 is the
        // accepted reply.
        w->api.on("POST", kFeedback, FakeReply::json(QByteArray(R"({"code":1})")));
        open();
        // The e-mail's form is not checked: this text, trailing space included, must arrive
        // exactly as typed.
        screen->emailTextField()->setText("not an address ");
        screen->feedbackTextView()->setText("希望多些壁纸\n谢谢");
        screen->sendTap();
        QCOMPARE(rightItem(), screen->activityItem());
        screen->sendTap(); // the spinner shows: nothing more is sent

        // One answered request is awaited here; the count check at the end proves the second tap
        // added none.
        QVERIFY(w->api.waitForAnswered(1, kFeedback));
        const auto sent = w->api.last(kFeedback);
        QCOMPARE(sent.method, QString("POST"));
        // Sorted so that the comparison ignores the order in which the form was built.
        QStringList keys = sent.formKeys();
        keys.sort();
        QCOMPARE(keys,
                 (QStringList{"ak", "channel", "content", "dk", "mail", "os", "osv", "sign", "ts", "v"}));
        QCOMPARE(sent.formValue("mail"), QString("not an address "));
        QCOMPARE(sent.formValue("content"), QString("希望多些壁纸\n谢谢"));
        const QString ts = sent.formValue("ts");
        QVERIFY(QRegularExpression("^\\d+$").match(ts).hasMatch());
        // The signature is the MD5 of the mail text, the timestamp and the sign key, joined in
        // that order with no separator.
        QCOMPARE(sent.formValue("sign"), Function::md5("not an address " + ts + LMRConstant::signKey()));
        // osv must be "iOS-" followed by a number with exactly six decimals.
        QVERIFY(QRegularExpression("^iOS-\\d+\\.\\d{6}$").match(sent.formValue("osv")).hasMatch());

        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().title, QString("感谢"));
        QCOMPARE(w->alerts.last().message, QString("成功提交反馈"));
        // The spinner stays while the thanks alert is up, so no second send can start.
        QCOMPARE(rightItem(), screen->activityItem());
        QVERIFY(w->alerts.tap("确定"));
        // At 90 ms after the alert button the screen is still on top, and by 110 ms it is gone;
        // the pop waits somewhere between the two.
        platform::Scheduler::instance().advance(90);
        QCOMPARE(w->nav->topViewController(), screen.data());
        platform::Scheduler::instance().advance(20);
        accounts::World::settle();
        // The QPointer is null, so the popped screen was destroyed, not merely hidden.
        QVERIFY(!screen);
        QCOMPARE(w->api.count(kFeedback), 1);
    }

    void aFailedSendKeepsTheTextsAndCanBeRepeated_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("shown");
        // A refusal with code 0 shows the server's msg; a dropped reply and a body that is not
        // JSON both show the fixed retry text.
        QTest::newRow("refused") << FakeReply::json(QByteArray(R"({"code":0,"msg":"bad"})")) << "bad";
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true} << "提交失败，请重新尝试";
        QTest::newRow("not JSON") << FakeReply::raw("oops", "text/plain") << "提交失败，请重新尝试";
    }
    void aFailedSendKeepsTheTextsAndCanBeRepeated() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, shown);
        w->api.on("POST", kFeedback, reply);
        open();
        screen->emailTextField()->setText("a@b.c");
        screen->feedbackTextView()->setText("文字");
        screen->sendTap();
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().title, QString("Oh"));
        QCOMPARE(w->alerts.last().message, shown);
        // After a failure the send item is back and the texts are untouched, so a second tap can
        // resend without retyping.
        QCOMPARE(rightItem(), screen->sendItem());
        QCOMPARE(screen->emailTextField()->text(), QString("a@b.c"));
        QCOMPARE(screen->feedbackTextView()->text(), QString("文字"));
        w->alerts.tap("确定");
        accounts::World::settle();
        // Unlike success, dismissing a failure alert keeps the screen.
        QVERIFY(screen);

        // The reply is swapped for an accepted one; two answered requests prove the retry reached
        // the API.
        w->api.on("POST", kFeedback, FakeReply::json(QByteArray(R"({"code":1})")));
        screen->sendTap();
        QVERIFY(w->api.waitForAnswered(2, kFeedback));
        TRY_COMPARE(w->alerts.last().title, QString("感谢"));
    }
};

LUMORA_TEST(FeedbackTest)
#include "tst_feedback.moc"
