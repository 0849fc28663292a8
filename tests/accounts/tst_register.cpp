/*
 * Tests the phone and e-mail registration screens and the user agreement against the fake API and
 * a manual clock. openPhoneRegistration() presents the sign-in stack, taps its register link and
 * returns the phone screen weakly, or null when a step does not produce the expected controller.
 * Tests fill the fields, tap, and check the requests to the send-code and register endpoints, the
 * alerts and the load state. They also check whether a success signs in and dismisses the
 * presented stack. advance() drives the code button's countdown, so its titles are checked at
 * exact times.
 */
#include "AccountsTestKit.h"
#include "support/Patience.h"

#include "accounts/LMRFindPasswordViewController.h"
#include "accounts/LMRLoginViewController.h"
#include "accounts/LMRPhoneRegisterViewController.h"
#include "accounts/LMRRegisterViewController.h"
#include "accounts/LMRUserAgreementViewController.h"
#include "accounts/LMRVerificationCode.h"
#include "core/Session.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/Palette.h"
#include "support/TestRegistry.h"

#include <QScrollBar>

using accounts::advance;
using accounts::kSendCode;
using testsupport::FakeReply;
using testsupport::kCommon;
using testsupport::sorted;

namespace {
const QString kRegister = QStringLiteral("/user/register");
// The code button's idle title, back after a countdown ends and kept after a failed send.
const QString kIdle = QStringLiteral("获取验证码");
} // namespace

// The code button, phone and e-mail registration and the agreement.
class RegisterTest : public QObject {
    Q_OBJECT
    std::unique_ptr<accounts::World> w;

    // Phone registration on the sign-in stack, as the register link shows it.
    QPointer<LMRPhoneRegisterViewController> openPhoneRegistration() {
        presentLoginViewController(w->screen);
        accounts::World::settle();
        // value(0) yields null on an empty stack, which the cast passes on as null.
        auto* login = qobject_cast<LMRLoginViewController*>(w->presentedStack()->viewControllers().value(0));
        if (!login) return nullptr;
        login->registerTap();
        accounts::World::settle();
        // Null when the top of the stack is not the phone screen.
        return qobject_cast<LMRPhoneRegisterViewController*>(w->presentedStack()->topViewController());
    }
    // All five fields are set each time; empty strings leave a field empty.
    static void fill(LMRPhoneRegisterViewController* s, const QString& phone, const QString& code,
                     const QString& nick, const QString& password, const QString& confirmation) {
        s->phoneTF()->setText(phone);
        s->vercodeTF()->setText(code);
        s->nickTF()->setText(nick);
        s->passwordTF()->setText(password);
        s->comTF()->setText(confirmation);
    }

private slots:
    void init() { w = std::make_unique<accounts::World>(); }
    void cleanup() { w.reset(); }

    void phoneRegistrationIsLaidOutByItsTable() {
        auto screen = openPhoneRegistration();
        QVERIFY(screen);
        QCOMPARE(screen->title(), QString("注册"));
        const int width = screen->view()->width();
        QCOMPARE(screen->phoneTF()->geometry(), QRect(0, 42, width, 30));
        // The code button sits 90 from the right edge and is 80 wide.
        QCOMPARE(screen->vercodeBtn()->geometry(), QRect(width - 90, 122, 80, 30));
        QCOMPARE(screen->registerBtn()->geometry(), QRect(0, 320, width, 35));
        QCOMPARE(screen->vercodeBtn()->title(), kIdle);
        QCOMPARE(screen->vercodeBtn()->backgroundColor(), palette::CodeOrange);
        QCOMPARE(screen->registerBtn()->backgroundColor(), palette::FormBlue);
        QVERIFY(screen->passwordTF()->isSecureTextEntry());
        QVERIFY(screen->comTF()->isSecureTextEntry());
        QCOMPARE(screen->phoneTF()->placeholderText(), QString("138*****666"));
        fill(screen, "13800000009", "123456", "新画师", "abcdef", "abcdef");
        testsupport::saveScreenshot(w->window, "phone-register");

        // The agreement opens on the same presented stack.
        accounts::tap(screen->userBtn());
        accounts::World::settle();
        auto* agreement =
            qobject_cast<LMRUserAgreementViewController*>(w->presentedStack()->topViewController());
        QVERIFY(agreement);
        QCOMPARE(agreement->title(), QString("用户协议"));
        QVERIFY(!agreement->textView()->isEditable());
        QCOMPARE(agreement->textView()->textContainerInset(), QMargins(8, 14, 8, 8));
        QCOMPARE(agreement->textView()->text(), LMRUserAgreementViewController::agreementText());
        // The agreement opens at its start: its first line 14 pt below the bar.
        platform::TextView* text = agreement->textView();
        QCOMPARE(text->verticalScrollBar()->value(), 0);
        QCOMPARE(text->geometry().top(), agreement->topBarHeight());
        // Rendered onto white, so any pixel with gray below 200 is taken as ink.
        QImage drawn(text->size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        text->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        int firstInk = -1;
        // Rows are scanned top-down; break leaves the inner loop and the outer condition stops at
        // the first inked row.
        for (int y = 0; y < drawn.height() && firstInk < 0; ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qGray(drawn.pixel(x, y)) < 200) {
                    firstInk = y;
                    break;
                }
        // The first ink must lie 14 to 20 px below the text view's top: the 14 pt top inset plus
        // up to 6 px of slack.
        QVERIFY2(firstInk >= 14 && firstInk <= 14 + 6, qPrintable(QString::number(firstInk)));
        testsupport::saveScreenshot(w->window, "user-agreement");
    }

    // One request however often it is tapped; the countdown on the manual clock.
    void theCodeButtonSendsOnceThenCountsDown() {
        w->api.on("POST", kSendCode, FakeReply::json(QByteArray(R"({"code":1,"msg":"ok"})")));
        auto screen = openPhoneRegistration();
        QVERIFY(screen);
        // With an empty phone the tap sends nothing.
        screen->vercodeTap(); // empty phone: nothing
        screen->phoneTF()->setText("13800000009");
        // Three taps make one request, as the final count checks.
        for (int i = 0; i < 3; ++i)
            screen->vercodeTap();
        QVERIFY(w->api.waitForAnswered(1, kSendCode));
        const auto sent = w->api.last(kSendCode);
        QCOMPARE(sent.method, QString("POST"));
        QCOMPARE(sorted(sent.formKeys()), sorted(kCommon + QStringList{"type", "identity", "send"}));
        QCOMPARE(sent.formValue("type"), QString("phone"));
        QCOMPARE(sent.formValue("identity"), QString("13800000009"));
        QCOMPARE(sent.formValue("send"), QString("1"));
        // advance(0) inside the comma expression runs due timers before each poll; the count
        // starts at one minute.
        TRY_COMPARE((advance(0), screen->vercodeBtn()->title()), QString("1分00秒"));
        advance(1000);
        QCOMPARE(screen->vercodeBtn()->title(), QString("0分59秒"));
        // A tap while counting sends nothing.
        screen->vercodeTap();
        // 1000 + 58000 ms makes 59 s elapsed, leaving one second.
        advance(58000);
        QCOMPARE(screen->vercodeBtn()->title(), QString("0分01秒"));
        screen->vercodeTap();
        // At 60 s the button returns to its idle title.
        advance(1000);
        QCOMPARE(screen->vercodeBtn()->title(), kIdle);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kSendCode), 1);
        QCOMPARE(w->alerts.count(), 0);

        // Ready again.
        screen->vercodeTap();
        // Only after the countdown can a second code be requested.
        QVERIFY(w->api.waitFor(2, kSendCode));
    }

    void aCodeNotSentLeavesTheButtonReady_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << FakeReply::json(QByteArray(R"({"code":0,"msg":"手机号已注册"})"))
                                 << "手机号已注册";
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true} << "验证码发送失败！";
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << "验证码发送失败！";
    }
    void aCodeNotSentLeavesTheButtonReady() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        w->api.on("POST", kSendCode, reply);
        auto screen = openPhoneRegistration();
        QVERIFY(screen);
        screen->phoneTF()->setText("13800000009");
        screen->vercodeTap();
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, message);
        // Two seconds later the title is still idle: a failed send starts no countdown.
        advance(2000);
        QCOMPARE(screen->vercodeBtn()->title(), kIdle);
        screen->vercodeTap();
        QVERIFY(w->api.waitFor(2, kSendCode));
    }

    // The countdown ends with its button: closing the screen mid-count is safe.
    void closingTheScreenWhileCountingIsSafe() {
        w->api.on("POST", kSendCode, FakeReply::json(QByteArray(R"({"code":1})")));
        auto screen = openPhoneRegistration();
        QVERIFY(screen);
        screen->phoneTF()->setText("13800000009");
        screen->vercodeTap();
        TRY_COMPARE((advance(0), screen->vercodeBtn()->title()), QString("1分00秒"));
        // The screen is popped mid-count. The clock then runs past the count's end, and the test
        // has no check beyond reaching its last line.
        w->presentedStack()->popViewController(false);
        accounts::World::settle();
        QVERIFY(!screen);
        advance(70000);
    }

    void registrationChecksInOrder_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        // "" means no alert and no request; "sent" means a request is expected.
        QTest::addColumn<QString>("alert"); // "sent": a request
        QTest::newRow("empty password") << ""
                                        << "abc"
                                        << "";
        QTest::newRow("empty confirmation") << "abcdef"
                                            << ""
                                            << "";
        // The mismatch is checked before the length: "abc"/"abd" gets the mismatch alert, not the
        // length one.
        QTest::newRow("different and short") << "abc"
                                             << "abd"
                                             << "确认密码不一致";
        QTest::newRow("five characters") << "abcde"
                                         << "abcde"
                                         << "密码需大于5位数";
        // Five Chinese characters are still five: the length counts characters.
        QTest::newRow("five characters typed as Chinese") << "密码密码密"
                                                          << "密码密码密"
                                                          << "密码需大于5位数";
        QTest::newRow("six characters") << "abcdef"
                                        << "abcdef"
                                        << "sent";
    }
    void registrationChecksInOrder() {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, alert);
        // The server refuses, so a sent registration returns the screen to Idle.
        w->api.on("POST", kRegister, FakeReply::json(QByteArray(R"({"code":0,"msg":"验证码错误"})")));
        auto screen = openPhoneRegistration();
        QVERIFY(screen);
        // Phone, code and nickname are the server's to check.
        fill(screen, "", "", "", password, confirmation);
        screen->gisterTap();
        if (alert == "sent") {
            QVERIFY(w->api.waitForAnswered(1, kRegister));
            const auto sent = w->api.last(kRegister);
            QCOMPARE(sorted(sent.formKeys()),
                     sorted(kCommon + QStringList{"type", "identity", "password", "code", "nickname"}));
            QCOMPARE(sent.formValue("type"), QString("phone"));
            // The empty phone is sent as an empty identity.
            QCOMPARE(sent.formValue("identity"), QString());
            QCOMPARE(sent.formValue("password"),
                     QString("204C7F2D0F05570111050ED2430DC043")); // "abcdef", salted
            TRY_COMPARE(w->alerts.count(), 1);
            QCOMPARE(w->alerts.last().message, QString("验证码错误"));
            // A refusal ends in Idle, unlike a dropped or non-JSON answer, which ends in Failed.
            QCOMPARE(screen->requestStatus(), LoadState::Idle);
            QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
            // The password field keeps its text after a refusal.
            QCOMPARE(screen->passwordTF()->text(), password);
            return;
        }
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);
        QCOMPARE(w->alerts.count(), alert.isEmpty() ? 0 : 1);
        if (!alert.isEmpty()) QCOMPARE(w->alerts.last().message, alert);
    }

    void aPhoneRegistrationSignsInAndLeavesTheStack() {
        w->api.on("POST", kRegister, FakeReply::json(accounts::signedInReply("AK-REG")));
        accounts::NotificationLog logins(LMRConstant::NotificationLoginSuccess);
        auto screen = openPhoneRegistration();
        QVERIFY(screen);
        fill(screen, "13800000009", "123456", "新画师", "abcdef", "abcdef");
        screen->gisterTap();
        // The state is Loading as soon as the tap returns.
        QCOMPARE(screen->requestStatus(), LoadState::Loading);
        QVERIFY(platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        // A second tap while loading sends nothing; the final count is 1.
        screen->gisterTap(); // under way: nothing more
        QVERIFY(w->api.waitForAnswered(1, kRegister));
        TRY_VERIFY(Session::anyoneSignedIn());
        const auto sent = w->api.last(kRegister);
        QCOMPARE(sent.formValue("identity"), QString("13800000009"));
        QCOMPARE(sent.formValue("code"), QString("123456"));
        QCOMPARE(sent.formValue("nickname"), QString("新画师"));
        QCOMPARE(Session::currentAccessKey(), QString("AK-REG"));
        // The login notification carries mode "email" even for a phone registration.
        QCOMPARE(logins.objects, (QVariantList{QVariantMap{{"mode", "email"}}}));
        accounts::World::settle();
        // Success dismisses the whole presented stack.
        QVERIFY(!w->presentedStack());
        QCOMPARE(w->api.count(kRegister), 1);
    }

    void aFailedRegistrationSaysSoAndRetries_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true};
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html");
    }
    void aFailedRegistrationSaysSoAndRetries() {
        QFETCH(FakeReply, reply);
        w->api.on("POST", kRegister, reply);
        auto screen = openPhoneRegistration();
        QVERIFY(screen);
        fill(screen, "13800000009", "1", "n", "abcdef", "abcdef");
        screen->gisterTap();
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, QString("注册失败，请重试"));
        // Here the state is Failed, and a further tap sends a second request.
        QCOMPARE(screen->requestStatus(), LoadState::Failed);
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        screen->gisterTap();
        QVERIFY(w->api.waitFor(2, kRegister));
    }

    // A registration the server accepted counts even when the user has left.
    void aRegistrationAcceptedAfterTheScreenHasGoneStillSignsIn() {
        auto slow = FakeReply::json(accounts::signedInReply("AK-LATE"));
        slow.delayMs = 300;
        w->api.on("POST", kRegister, slow);
        auto screen = openPhoneRegistration();
        QVERIFY(screen);
        fill(screen, "13800000009", "123456", "n", "abcdef", "abcdef");
        screen->gisterTap();
        // The stack is dismissed while the 300 ms reply is still pending.
        w->presentedStack()->dismissViewController(false);
        accounts::World::settle();
        QVERIFY(!screen);
        QVERIFY(w->api.waitForAnswered(1, kRegister));
        TRY_VERIFY(Session::anyoneSignedIn());
        QCOMPARE(Session::currentAccessKey(), QString("AK-LATE"));
        TRY_VERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        // No alert is raised once the screen has gone.
        QCOMPARE(w->alerts.count(), 0);
    }

    // E-mail registration: two fields, a tip that turns red, no announcement.
    void emailRegistration() {
        w->api.on("POST", kRegister, FakeReply::json(accounts::signedInReply("AK-MAIL")));
        accounts::NotificationLog logins(LMRConstant::NotificationLoginSuccess);
        presentLoginViewController(w->screen);
        accounts::World::settle();
        auto* stack = w->presentedStack();
        QVERIFY(stack);
        // Built through the screen registry and pushed onto the presented sign-in stack.
        auto* screen = dynamic_cast<LMRRegisterViewController*>(
            shell::ScreenRegistry::make("LMRRegisterViewController"));
        QVERIFY(screen);
        QPointer<LMRRegisterViewController> alive(screen);
        stack->pushViewController(screen, false);
        accounts::World::settle();
        QCOMPARE(screen->title(), QString("注册"));
        QCOMPARE(screen->emailTextField()->textMargins().left(), 15);

        screen->emailTextField()->setText("new@lumora.test");
        // Five characters turn the tip red, with no request and no alert.
        screen->passwordTextField()->setText("12345");
        screen->registerTap();
        QCOMPARE(screen->passwordTipLabel()->textColor(), palette::TipRed);
        testsupport::saveScreenshot(w->window, "email-register");
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);
        QCOMPARE(w->alerts.count(), 0);

        screen->passwordTextField()->setText("123456");
        screen->registerTap();
        // Six characters turn the tip grey again and start loading.
        QCOMPARE(screen->passwordTipLabel()->textColor(), palette::TipGrey);
        QCOMPARE(screen->requestStatus(), LoadState::Loading);
        auto* loading = stack->view()->findChild<LMRWindowLoadingView*>();
        QVERIFY(loading);
        QCOMPARE(loading->tipLabel()->text(), QString("正在注册"));
        // A tap while loading sends nothing more.
        screen->registerTap();
        QVERIFY(w->api.waitForAnswered(1, kRegister));
        const auto sent = w->api.last(kRegister);
        // E-mail registration sends no "type" field: only the common keys, identity and password.
        QCOMPARE(sorted(sent.formKeys()), sorted(kCommon + QStringList{"identity", "password"}));
        QCOMPARE(sent.formValue("identity"), QString("new@lumora.test"));
        QCOMPARE(sent.formValue("password"), QString("FA2BBECD50C090C9CDE4C136B8BCC171")); // "123456", salted
        TRY_VERIFY(Session::anyoneSignedIn());
        QCOMPARE(Session::currentAccessKey(), QString("AK-MAIL"));
        accounts::World::settle();
        QVERIFY(!w->presentedStack());
        // Unlike phone registration, e-mail registration posts no login notification.
        QVERIFY(logins.objects.isEmpty());
        QCOMPARE(w->api.count(kRegister), 1);
    }

    void aRefusedEmailRegistrationShowsWhy() {
        w->api.on("POST", kRegister, FakeReply::json(QByteArray(R"({"code":0,"msg":"该账号已注册"})")));
        // Pushed on the main navigation stack, not a presented sign-in stack.
        auto* screen = w->push<LMRRegisterViewController>("LMRRegisterViewController");
        QVERIFY(screen);
        screen->emailTextField()->setText("reader@lumora.test");
        screen->passwordTextField()->setText("123456");
        screen->registerTap();
        auto* loading = w->nav->view()->findChild<LMRWindowLoadingView*>();
        QVERIFY(loading);
        TRY_COMPARE(screen->requestStatus(), LoadState::Idle);
        // The refusal reason shows on the loading view's tip, and the state returns to Idle.
        QCOMPARE(loading->tipLabel()->text(), QString("该账号已注册"));
        QCOMPARE(screen->registerBtn()->backgroundColor(), palette::RegisterBlue);
        QVERIFY(!Session::anyoneSignedIn());
    }
};

LUMORA_TEST(RegisterTest)
#include "tst_register.moc"
