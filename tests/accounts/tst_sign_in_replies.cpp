/*
 * Sends each of four forms (password sign-in, WeChat sign-in, phone registration and e-mail
 * registration) a confirmed reply whose info is a list, a number or null. send() opens the sign-in
 * screen and drives the chosen form until its request goes out. The test then waits for the reply
 * and checks where the failure appeared: an alert or the loading view's tip. A fresh World per
 * test keeps scripts and session apart.
 */
#include "AccountsTestKit.h"
#include "support/Patience.h"

#include "accounts/LMRLoginViewController.h"
#include "accounts/LMRPhoneRegisterViewController.h"
#include "accounts/LMRRegisterViewController.h"
#include "core/Session.h"
#include "shell/LMRWindowLoadingView.h"
#include "support/TestRegistry.h"

using testsupport::FakeReply;

// A sign-in or registration the server confirms with a user record that is
// not an object signs nobody in: each form shows its failure, as for a
// refusal without a reason, and nothing is stored.
class SignInRepliesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<accounts::World> w;

    // The form the row names, filled in and sent; the view its loading view
    // shows in, for the forms that have one.
    QWidget* send(const QString& form) {
        presentLoginViewController(w->screen);
        accounts::World::settle();
        platform::NavigationController* stack = w->presentedStack();
        auto* login = qobject_cast<LMRLoginViewController*>(stack->viewControllers().value(0));
        // Each form is filled with values it accepts, so the only thing wrong is the shape of
        // info.
        if (form == "sign-in") {
            login->emailTextField()->setText("13800000001");
            login->passwordTextField()->setText("123456");
            login->loginTap();
        } else if (form == "WeChat sign-in") {
            const QString wx = platform::SocialService::kWeChatSession;
            // The profile has openid but no avatar, which is enough for the channel request to be
            // sent.
            w->services.social->profiles.insert(wx,
                                                {{"openid", "oX1"}, {"screen_name", "小白"}, {"gender", 1}});
            accounts::tap(login->weChatBtn());
        } else if (form == "phone registration") {
            // registerTap pushes the phone registration screen, which is the top controller after
            // settling.
            login->registerTap();
            accounts::World::settle();
            auto* s = qobject_cast<LMRPhoneRegisterViewController*>(stack->topViewController());
            s->phoneTF()->setText("13800000009");
            s->vercodeTF()->setText("123456");
            s->nickTF()->setText("新画师");
            s->passwordTF()->setText("abcdef");
            s->comTF()->setText("abcdef");
            s->gisterTap();
        } else {
            // The e-mail form is made from the screen registry and pushed onto the sign-in stack
            // without animation.
            auto* s = dynamic_cast<LMRRegisterViewController*>(
                shell::ScreenRegistry::make("LMRRegisterViewController"));
            stack->pushViewController(s, false);
            accounts::World::settle();
            s->emailTextField()->setText("new@lumora.test");
            s->passwordTextField()->setText("123456");
            s->registerTap();
        }
        // The stack's view is returned because the loading view is searched for under it.
        return stack->view();
    }

private slots:
    void init() { w = std::make_unique<accounts::World>(); }
    void cleanup() { w.reset(); }

    void aRecordThatIsNoObjectSignsNobodyIn_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("alert");   // empty: none
        QTest::addColumn<QString>("loading"); // what the loading view ends with; empty: none
        // Each form fills in exactly one of alert and loading. Password sign-in and phone
        // registration report by alert; WeChat sign-in and e-mail registration report through the
        // loading view's tip.
        const struct {
            const char* form;
            const char* path;
            const char* alert;
            const char* loading;
        } forms[] = {
            {"sign-in", "/user/login", "登录失败，请重试", ""},
            {"WeChat sign-in", "/user/channelLogin", "", "登录失败"},
            {"phone registration", "/user/register", "注册失败，请重试", ""},
            {"e-mail registration", "/user/register", "", "注册失败，请重试"},
        };
        const struct {
            const char* name;
            const char* info;
        } shapes[] = {{"a list", R"([{"uid":5,"nickname":"甲"}])"}, {"a number", "5"}, {"null", "null"}};
        // The cross product gives 4 forms × 3 shapes = 12 rows, named for example "sign-in, a
        // list".
        for (const auto& f : forms)
            for (const auto& shape : shapes)
                QTest::addRow("%s, %s", f.form, shape.name)
                    << f.form << f.path << QByteArray(shape.info) << f.alert << f.loading;
    }
    void aRecordThatIsNoObjectSignsNobodyIn() {
        QFETCH(QString, form);
        QFETCH(QString, path);
        QFETCH(QByteArray, info);
        QFETCH(QString, alert);
        QFETCH(QString, loading);
        // The raw info is spliced in; for "a number" the reply reads
        // {"code":1,"msg":"ok","ak":"AK-X","info":5}, so the code and ak on their own would pass.
        w->api.on("POST", path, FakeReply::json(R"({"code":1,"msg":"ok","ak":"AK-X","info":)" + info + "}"));
        accounts::NotificationLog logins(LMRConstant::NotificationLoginSuccess);
        QWidget* stack = send(form);
        QVERIFY(w->api.waitForAnswered(1, path));
        // An empty alert means the failure must show as the loading view's tip, with no alert at
        // all.
        if (alert.isEmpty()) {
            TRY_VERIFY(stack->findChild<LMRWindowLoadingView*>());
            TRY_COMPARE(stack->findChild<LMRWindowLoadingView*>()->tipLabel()->text(), loading);
            QCOMPARE(w->alerts.count(), 0);
        } else {
            TRY_COMPARE(w->alerts.count(), 1);
            QCOMPARE(w->alerts.last().message, alert);
        }
        QVERIFY(!Session::anyoneSignedIn());
        QVERIFY(!accounts::storedUser());
        QVERIFY(logins.objects.isEmpty());
        accounts::World::settle();
        QVERIFY(w->presentedStack()); // the form stays for another try
    }
};

LUMORA_TEST(SignInRepliesTest)
#include "tst_sign_in_replies.moc"
