/*
 * Walks the two-step password recovery that opens from the sign-in screen's forgot-password link.
 * The first step picks phone or e-mail by tab, asks for a code with send 3, and enables its next
 * button only while the identity and the code are both filled. Tapping next pushes the second
 * step, carrying the identity, code and type. The second step enables its commit button only for
 * equal, non-empty passwords and sends a single reset while loading. A text confirmation is shown,
 * then the screen returns to sign-in without signing anyone in. Refused or malformed replies keep
 * the screen and allow another try.
 */
#include "AccountsTestKit.h"
#include "support/Patience.h"

#include "accounts/LMRFindPasswordViewController.h"
#include "accounts/LMRLoginViewController.h"
#include "accounts/LMRVerificationCode.h"
#include "core/Session.h"
#include "shell/Palette.h"
#include "support/TestRegistry.h"

using accounts::advance;
using accounts::kSendCode;
using testsupport::FakeReply;

namespace {
// The reset path answered by the fake API.
const QString kFind = QStringLiteral("/user/findPassword");
} // namespace

class FindPasswordTest : public QObject {
    Q_OBJECT
    std::unique_ptr<accounts::World> w;
    // Kept so the tests can check that the stack comes back to this same sign-in screen.
    QPointer<LMRLoginViewController> login;

    // The first step on the sign-in stack, as the forgot-password link shows it.
    QPointer<LMRFindPasswordViewController> openFirstStep() {
        // Sign-in is presented on its own stack, whose root is the login screen; returning null
        // lets the caller's QVERIFY fail instead of crashing.
        presentLoginViewController(w->screen);
        accounts::World::settle();
        login = qobject_cast<LMRLoginViewController*>(w->presentedStack()->viewControllers().value(0));
        if (!login) return nullptr;
        login->findPasswordTap();
        accounts::World::settle();
        return qobject_cast<LMRFindPasswordViewController*>(w->presentedStack()->topViewController());
    }
    // Both steps: identity and code typed, "下一步" tapped.
    QPointer<LMRModPasswordViewController> openSecondStep(const QString& type) {
        auto first = openFirstStep();
        if (!first) return nullptr;
        // Phone is the default tab, so only e-mail needs a tap before the identity is typed.
        if (type == "email") first->emailTap();
        first->phoneTF()->setText(type == "email" ? "reader@lumora.test" : "13800000001");
        first->vercodeTF()->setText("123456");
        // Goes through the button, so the push happens only while it is enabled; both fields are
        // filled first for that reason.
        accounts::tap(first->nextBtn());
        accounts::World::settle();
        return qobject_cast<LMRModPasswordViewController*>(w->presentedStack()->topViewController());
    }

private slots:
    void init() { w = std::make_unique<accounts::World>(); }
    void cleanup() { w.reset(); }

    void tabsKeepTheTextAndNextNeedsBothFields() {
        auto screen = openFirstStep();
        QVERIFY(screen);
        QCOMPARE(screen->title(), QString("忘记密码"));
        // The 300-wide tab row is centred: on a 375-wide view x0 is (375-300)/2 = 37, and each tab
        // takes half, 150.
        const int x0 = (screen->view()->width() - 300) / 2;
        QCOMPARE(screen->zxBtn()->geometry(), QRect(x0, 9, 150, 35));
        QCOMPARE(screen->nextBtn()->geometry(), QRect(x0, 170, 300, 33));
        QCOMPARE(screen->type(), QString("phone"));
        // Phone is the starting tab, and next starts disabled while both fields are empty.
        QVERIFY(!screen->nextBtn()->isEnabled());

        screen->phoneTF()->setText("13800000001");
        QVERIFY(!screen->nextBtn()->isEnabled());
        // The button's colour follows its enabled state: grey while disabled, blue once enabled.
        QCOMPARE(screen->nextBtn()->backgroundColor(), palette::FormGrey);
        // A single character of code is enough to enable next.
        screen->vercodeTF()->setText("1");
        QVERIFY(screen->nextBtn()->isEnabled());
        QCOMPARE(screen->nextBtn()->backgroundColor(), palette::FormBlue);
        testsupport::saveScreenshot(w->window, "find-password");

        // Switching tabs changes the type, placeholder and tab colours, but keeps the identity
        // already typed.
        screen->emailTap();
        QCOMPARE(screen->type(), QString("email"));
        QCOMPARE(screen->phoneTF()->placeholderText(), QString("邮箱号"));
        QCOMPARE(screen->ztBtn()->backgroundColor(), palette::CodeOrange);
        QCOMPARE(screen->zxBtn()->backgroundColor(), palette::FormGrey);
        QCOMPARE(screen->phoneTF()->text(), QString("13800000001"));
        screen->phoneTap();
        QCOMPARE(screen->type(), QString("phone"));
        QCOMPARE(screen->phoneTF()->placeholderText(), QString("手机号"));

        screen->vercodeTF()->clear();
        QVERIFY(!screen->nextBtn()->isEnabled());
        // Typing and switching tabs never makes a request.
        QCOMPARE(w->api.count(), 0);
    }

    // The code is asked for recovery (send 3) with the tab's type and length;
    // a tab switch does not change a running countdown.
    void theCodeFollowsTheChosenTab_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("first");
        // A phone code counts down from one minute, an e-mail code from five.
        QTest::newRow("phone") << "phone"
                               << "1分00秒";
        QTest::newRow("email") << "email"
                               << "5分00秒";
    }
    void theCodeFollowsTheChosenTab() {
        QFETCH(QString, type);
        QFETCH(QString, first);
        w->api.on("POST", kSendCode, FakeReply::json(QByteArray(R"({"code":1})")));
        auto screen = openFirstStep();
        QVERIFY(screen);
        if (type == "email") screen->emailTap();
        // The identity is not validated on this screen; the text goes to the API unchanged.
        screen->phoneTF()->setText("someone");
        screen->vercodeTap();
        QVERIFY(w->api.waitForAnswered(1, kSendCode));
        QCOMPARE(w->api.last(kSendCode).formValue("type"), type);
        QCOMPARE(w->api.last(kSendCode).formValue("identity"), QString("someone"));
        QCOMPARE(w->api.last(kSendCode).formValue("send"), QString("3"));
        // advance(0) runs due timers before each read, so polling sees the countdown's first
        // title.
        TRY_COMPARE((advance(0), screen->vercodeBtn()->title()), first);
        // Switching to the other tab while the countdown runs must not change its length.
        type == "email" ? screen->phoneTap() : screen->emailTap();
        // After 60 s a phone countdown that began at 1分00秒 has ended and shows the idle title,
        // while an e-mail one that began at 5分00秒 reads 4分00秒.
        advance(60000);
        QCOMPARE(screen->vercodeBtn()->title(),
                 type == "email" ? QString("4分00秒") : LMRVerificationCode::kIdleTitle);
    }

    void theSecondStepSendsEverythingAndReturnsToSignIn() {
        // An accepted reply whose info text is the message the alert must show.
        w->api.on("POST", kFind,
                  FakeReply::json(QByteArray(R"({"code":1,"info":"密码已重置，请重新登录"})")));
        auto screen = openSecondStep("email");
        QVERIFY(screen);
        QCOMPARE(screen->title(), QString("忘记密码"));
        QCOMPARE(screen->identity(), QString("reader@lumora.test"));
        QCOMPARE(screen->vercode(), QString("123456"));
        QCOMPARE(screen->type(), QString("email"));
        QVERIFY(screen->passwordTF()->isSecureTextEntry());
        // Commit starts disabled because both password fields are empty.
        QVERIFY(!screen->comitBtn()->isEnabled());

        // Enabled only while both are equal and not empty; one character will do.
        screen->passwordTF()->setText("x");
        QVERIFY(!screen->comitBtn()->isEnabled());
        screen->verwordTF()->setText("y");
        QVERIFY(!screen->comitBtn()->isEnabled());
        screen->verwordTF()->setText("x");
        QVERIFY(screen->comitBtn()->isEnabled());
        QCOMPARE(screen->comitBtn()->backgroundColor(), palette::FormBlue);
        testsupport::saveScreenshot(w->window, "mod-password");

        screen->comitTap();
        // The first tap puts the screen into Loading, and the second tap is ignored while it
        // lasts.
        QCOMPARE(screen->requestStatus(), LoadState::Loading);
        screen->comitTap(); // under way: nothing more
        // One answered request here, and a count of 1 at the end, prove the tap during loading
        // sent nothing.
        QVERIFY(w->api.waitForAnswered(1, kFind));
        const auto sent = w->api.last(kFind);
        QStringList keys = sent.formKeys();
        keys.sort();
        QCOMPARE(keys,
                 (QStringList{"ak", "channel", "code", "dk", "identity", "os", "password", "type", "v"}));
        QCOMPARE(sent.formValue("type"), QString("email"));
        QCOMPARE(sent.formValue("identity"), QString("reader@lumora.test"));
        QCOMPARE(sent.formValue("code"), QString("123456"));
        QCOMPARE(sent.formValue("password"), QString("C502CAE37AC1164117C2F3BEAAF16E8C")); // "x", salted

        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, QString("密码已重置，请重新登录"));
        // While the alert is up the second step stays on top; only the alert's button leaves it.
        QCOMPARE(w->presentedStack()->topViewController(), screen.data());
        QVERIFY(w->alerts.tap("确定"));
        accounts::World::settle();
        QVERIFY(!screen);
        // Dismissing pops back to the sign-in screen kept from the first step, and the reset
        // leaves no one signed in.
        QCOMPARE(w->presentedStack()->topViewController(), login.data());
        QVERIFY(!Session::anyoneSignedIn());
        QCOMPARE(w->api.count(kFind), 1);
    }

    void aRefusedOrFailedResetKeepsTheScreen_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        // status is the LoadState value expected after the reply, given as an int: 2 for the
        // refusal and for accepted replies without usable info, 3 for dropped and non-JSON
        // replies.
        QTest::addColumn<int>("status");
        QTest::newRow("refused") << FakeReply::json(QByteArray(R"({"code":0,"msg":"验证码错误"})"))
                                 << "验证码错误" << 2;
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true} << "提交失败，请重试"
                                 << 3;
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << "提交失败，请重试" << 3;
        // An accepted reply without the confirmation's text is no
        // confirmation: never an empty alert, nor back to sign-in.
        QTest::newRow("info not a text")
            << FakeReply::json(QByteArray(R"({"code":1,"info":{"a":1}})")) << "提交失败，请重试" << 2;
        QTest::newRow("no info") << FakeReply::json(QByteArray(R"({"code":1,"msg":"ok"})"))
                                 << "提交失败，请重试" << 2;
        QTest::newRow("info empty") << FakeReply::json(QByteArray(R"({"code":1,"info":""})"))
                                    << "提交失败，请重试" << 2;
    }
    void aRefusedOrFailedResetKeepsTheScreen() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QFETCH(int, status);
        w->api.on("POST", kFind, reply);
        auto screen = openSecondStep("phone");
        QVERIFY(screen);
        screen->passwordTF()->setText("abcdef");
        screen->verwordTF()->setText("abcdef");
        screen->comitTap();
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, message);
        QCOMPARE(screen->requestStatus(), LoadState(status));
        // Whatever the outcome, the network activity indicator must be off again.
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        QVERIFY(w->alerts.tap("确定"));
        accounts::World::settle();
        QCOMPARE(w->presentedStack()->topViewController(), screen.data());
        // A second commit must go out, which shows the loading guard was released after the
        // failure.
        screen->comitTap();
        QVERIFY(w->api.waitFor(2, kFind));
    }

    // Typed texts that differ when tapped (the button bypassed) are caught.
    void differentPasswordsAreNotSent() {
        // comitTap is called directly, so the button's disabled state cannot stop it; the screen's
        // own comparison must.
        auto screen = openSecondStep("phone");
        QVERIFY(screen);
        screen->passwordTF()->setText("abc");
        screen->verwordTF()->setText("abd");
        screen->comitTap();
        // The mismatch is reported in an alert, and waitForQuiet before the count makes sure no
        // request slipped out.
        QCOMPARE(w->alerts.last().message, QString("确认密码不一致"));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kFind), 0);
    }

    void theSecondStepOpensByNameWithItsArguments() {
        // Opening by registered name with an argument map must fill identity, vercode and type the
        // same way the first step does.
        auto* screen = w->push<LMRModPasswordViewController>(
            "LMRModPasswordViewController",
            {{"identity", "13800000000"}, {"vercode", "123456"}, {"type", "phone"}});
        QVERIFY(screen);
        QCOMPARE(screen->identity(), QString("13800000000"));
        QCOMPARE(screen->vercode(), QString("123456"));
        QCOMPARE(screen->type(), QString("phone"));
    }
};

LUMORA_TEST(FindPasswordTest)
#include "tst_find_password.moc"
