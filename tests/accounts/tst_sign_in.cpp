/*
 * Drives the sign-in screen against a fake API, a fake social service and an alert recorder, all
 * held by a fresh accounts::World for each test. Each test calls present() to open the screen and
 * keep a guarded pointer to it. It then fills fields or taps buttons and checks the recorded
 * requests, the Session, the stored user record, the login-success notifications and whether the
 * presented stack was dismissed. init builds the World before each test, and cleanup destroys it
 * and removes the screen's registry entry, so no script, session or screen carries into the next
 * test.
 */
#include "AccountsTestKit.h"
#include "support/Patience.h"

#include "accounts/LMRLoginViewController.h"
#include "core/Session.h"
#include "shell/LMRNavigationController.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/Palette.h"
#include "shell/ScreenRegistry.h"
#include "support/TestRegistry.h"

#include <QRegularExpression>

using testsupport::FakeReply;
using testsupport::kCommon;
using testsupport::RecordedRequest;
using testsupport::sorted;

namespace {
// The paths the fake API is scripted for and counted by: password sign-in posts to the first path,
// and the WeChat and Weibo buttons post to the second.
const QString kLogin = QStringLiteral("/user/login");
const QString kChannel = QStringLiteral("/user/channelLogin");
} // namespace

class SignInTest : public QObject {
    Q_OBJECT
    std::unique_ptr<accounts::World> w;
    // A QPointer, so tests can tell that Cancel or a finished sign-in deleted the controller: it
    // reads null once that happens.
    QPointer<LMRLoginViewController> screen;

    // The sign-in screen as every "sign in first" shows it.
    void present() {
        // Settling lets the presentation finish before the presented stack is looked up.
        presentLoginViewController(w->screen);
        accounts::World::settle();
        auto* stack = w->presentedStack();
        QVERIFY(qobject_cast<LMRNavigationController*>(stack));
        // value(0) yields null rather than asserting on an empty stack, so the QVERIFY below
        // reports the problem instead of crashing.
        screen = qobject_cast<LMRLoginViewController*>(stack->viewControllers().value(0));
        QVERIFY(screen);
    }
    void fill(const QString& identity, const QString& password) {
        screen->emailTextField()->setText(identity);
        screen->passwordTextField()->setText(password);
    }
    // The resting look is a theme background with a white title. A press inverts it to a white
    // background with a theme title, and a running request turns the background to ButtonBusy.
    bool showsNormalButton() const {
        return screen->loginBtn()->backgroundColor() == palette::Theme &&
               screen->loginBtn()->titleColor() == QColor(Qt::white);
    }
    // Searches the navigation controller's whole view tree and returns the first match, so it
    // reads null once the loading view has been removed.
    LMRWindowLoadingView* loadingView() const {
        return screen->navigationController()->view()->findChild<LMRWindowLoadingView*>();
    }
    // The user record persisted under KeyUserInfo, or null when nothing was stored, which the
    // failure tests assert.
    static LMRUserInfoModelPtr storedUser() {
        return UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
    }

private slots:
    // A new World per test, so the API scripts, alerts and session start empty.
    void init() { w = std::make_unique<accounts::World>(); }
    void cleanup() {
        w.reset();
        // Removes the screen's registry entry so that no registration carries over into the next
        // test.
        shell::ScreenRegistry::remove("LMRLoginViewController");
    }

    // Checks the fixed layout, that each link pushes its own screen, and that Cancel closes the
    // stack without sending any request.
    void theScreenIsRegisteredAndLaidOut() {
        present();
        QCOMPARE(screen->title(), QString("登录"));
        QCOMPARE(screen->navigationItem()->leftBarButtonItem()->title(), QString("取消"));
        for (platform::Button* b : {screen->loginBtn(), screen->weChatBtn(), screen->weiboBtn()})
            QCOMPARE(b->cornerRadius(), 5.0);
        QVERIFY(screen->passwordTextField()->isSecureTextEntry());
        QVERIFY(showsNormalButton());
        fill("13800000001", "123456");
        // The screenshot is taken after fill so that the image shows filled fields.
        testsupport::saveScreenshot(w->window, "sign-in");

        // Links push their screens on the sign-in stack.
        const QStringList links{"LMRPhoneRegisterViewController", "LMRFindPasswordViewController",
                                "LMRUserAgreementViewController"};
        // Buttons are paired with links by index, so both lists must keep the same order.
        const QList<platform::Button*> buttons{screen->registerBtn(), screen->findPasswordBtn(),
                                               screen->userAgreementBtn()};
        // Each pushed screen is checked by the class name of the top controller. It is then popped
        // without animation so the next tap starts again from the sign-in screen.
        for (int i = 0; i < links.size(); ++i) {
            accounts::tap(buttons[i]);
            accounts::World::settle();
            QCOMPARE(screen->navigationController()->topViewController()->metaObject()->className(),
                     links[i]);
            screen->navigationController()->popViewController(false);
        }

        // Cancel takes the whole stack away and sends nothing.
        screen->navigationItem()->leftBarButtonItem()->trigger();
        accounts::World::settle();
        QVERIFY(!w->presentedStack());
        // The guarded pointer reads null here, which shows the controller itself was deleted and
        // not only hidden.
        QVERIFY(!screen);
        QCOMPARE(w->api.count(), 0);
    }

    // The happy path of password sign-in: the form that is sent, the device token sent again with
    // the new key, the session and the stored user, exactly one notification, and the dismissal.
    void aPasswordSignInSendsTheDigestAndSignsIn() {
        // A saved device token makes a successful sign-in also post /user/registerToken, and the
        // test waits on that second request as its sign that the sign-in finished.
        CacheManager::saveValue("a1b2c3", LMRConstant::KeyDeviceToken);
        w->api.on("POST", kLogin, FakeReply::json(accounts::signedInReply("AK-NEW")));
        w->api.on("POST", "/user/registerToken", FakeReply::json(QByteArray(R"({"code":1})")));
        accounts::NotificationLog logins(LMRConstant::NotificationLoginSuccess);
        present();
        // The leading space and the non-ASCII password show that the identity is sent untrimmed
        // and that the digest is taken over the exact typed text.
        fill(" 13800000001", "pa55 密码");
        accounts::tap(screen->loginBtn());

        // While it runs: grey, the activity sign on, and no second request or pressed look.
        QCOMPARE(screen->requestStatus(), LoadState::Loading);
        QCOMPARE(screen->loginBtn()->backgroundColor(), palette::ButtonBusy);
        QVERIFY(platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        // A second touch-down and tap while loading must neither restyle the button nor send
        // again; count(kLogin) below must still be 1.
        screen->loginTouchDown();
        QCOMPARE(screen->loginBtn()->backgroundColor(), palette::ButtonBusy);
        accounts::tap(screen->loginBtn());

        // The token registration only follows a handled login reply, so waiting for it also waits
        // for the sign-in.
        QVERIFY(w->api.waitFor(1, "/user/registerToken"));
        QCOMPARE(w->api.count(kLogin), 1);
        const RecordedRequest sent = w->api.last(kLogin);
        QCOMPARE(sent.method, QString("POST"));
        // Sorted on both sides so that field order does not matter; only the common keys plus
        // identity and password may appear.
        QCOMPARE(sorted(sent.formKeys()), sorted(kCommon + QStringList{"identity", "password"}));
        QCOMPARE(sent.formValue("identity"), QString(" 13800000001"));
        const QString digest = sent.formValue("password");
        QVERIFY(QRegularExpression("^[0-9A-F]{32}$").match(digest).hasMatch());
        // The exact digest is fixed here, so any change to how the password is hashed fails this
        // line.
        QCOMPARE(digest, QString("7E7B1084192BFDE1F8217E1531510292")); // "pa55 密码", salted
        // ak is empty because nobody is signed in yet when the request is built.
        QCOMPARE(sent.formValue("ak"), QString(""));
        QCOMPARE(sent.formValue("channel"), QString("AppStore"));
        QCOMPARE(sent.formValue("os"), QString("iOS"));
        // The token goes up again with the new access key.
        QCOMPARE(w->api.last("/user/registerToken").formValue("ak"), QString("AK-NEW"));
        QCOMPARE(w->api.last("/user/registerToken").formValue("token"), QString("a1b2c3"));

        QVERIFY(Session::anyoneSignedIn());
        QCOMPARE(Session::currentAccessKey(), QString("AK-NEW"));
        const auto user = storedUser();
        QVERIFY(user);
        QCOMPARE(user->ak, QString("AK-NEW"));
        QCOMPARE(user->uid, core::UserId(10001));
        QCOMPARE(user->nickName, QString("雾屿旅人"));
        QCOMPARE(Session::currentUser()->phone, QString("13800000001"));
        // Exactly one login-success notification, with mode "email" for a password sign-in, even
        // though this identity is a phone number.
        QCOMPARE(logins.objects, (QVariantList{QVariantMap{{"mode", "email"}}}));
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        // Settling lets the dismissal animation finish before the stack is checked.
        accounts::World::settle();
        QVERIFY(!w->presentedStack());
        QCOMPARE(w->alerts.count(), 0);
    }

    // An access key that comes as a number is taken as its decimal text.
    void aNumericAccessKeySignsIn() {
        // The access key arrives as a JSON number, not a string.
        w->api.on("POST", kLogin,
                  FakeReply::json(QByteArray(R"({"code":1,"msg":"ok","ak":8412337,"info":{"uid":10001}})")));
        present();
        fill("13800000001", "123456");
        accounts::tap(screen->loginBtn());
        // waitForAnswered only says the fake has replied; TRY_VERIFY then polls until the screen
        // has processed that reply.
        QVERIFY(w->api.waitForAnswered(1, kLogin));
        TRY_VERIFY(Session::anyoneSignedIn());
        QCOMPARE(Session::currentAccessKey(), QString("8412337"));
        QCOMPARE(storedUser()->ak, QString("8412337"));
        QCOMPARE(w->alerts.count(), 0);
        accounts::World::settle();
        QVERIFY(!w->presentedStack());
    }

    // One row for each way a required field can be empty.
    void anEmptyFieldSendsNothing_data() {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("password");
        QTest::newRow("no password") << "13800000001"
                                     << "";
        QTest::newRow("no identity") << ""
                                     << "123456";
        QTest::newRow("neither") << ""
                                 << "";
    }
    void anEmptyFieldSendsNothing() {
        QFETCH(QString, identity);
        QFETCH(QString, password);
        present();
        fill(identity, password);
        // Touch-down still shows the pressed look with empty fields, because the fields are
        // checked only on tap.
        screen->loginTouchDown();
        QCOMPARE(screen->loginBtn()->backgroundColor(), QColor(Qt::white));
        QCOMPARE(screen->loginBtn()->titleColor(), palette::Theme);
        // A tap with an empty field restores the resting look and sends nothing, and the state
        // stays NotLoaded.
        screen->loginTap();
        QVERIFY(showsNormalButton());
        QCOMPARE(screen->requestStatus(), LoadState::NotLoaded);
        // Waiting until the fake API is quiet lets any stray request arrive before the count of
        // zero is asserted.
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);
        QCOMPARE(w->alerts.count(), 0);
    }

    void aPressDraggedOffTheButtonRestoresIt() {
        present();
        auto* button = screen->loginBtn();
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(button->backgroundColor(), QColor(Qt::white));
        // (-20, -20) lies outside the button's rect, so the release is not a tap and only restores
        // the look.
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(showsNormalButton());
        QCOMPARE(w->api.count(), 0);
    }

    // Each row gives the reply, the expected alert text and the LoadState the screen ends in, as
    // an int. Only a refusal that carries msg shows the server's text; every other case shows the
    // generic message.
    void aFailedSignInShowsWhyAndATapRetries_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        // Rows whose JSON was parsed but rejected expect state 2; the dropped connection, HTTP 500
        // and non-JSON rows expect 3.
        QTest::newRow("refused") << FakeReply::json(QByteArray(R"({"code":0,"msg":"密码错误"})"))
                                 << "密码错误" << 2;
        QTest::newRow("connection dropped")
            << FakeReply{200, {}, "application/json", 0, true} << "登录失败，请重试" << 3;
        QTest::newRow("server error") << FakeReply::json(QByteArray("oops"), 500) << "登录失败，请重试" << 3;
        QTest::newRow("not JSON") << FakeReply::raw("<html>维护中</html>", "text/html") << "登录失败，请重试"
                                  << 3;
        // code 1 alone does not sign anyone in: a missing or empty ak, or an info that is not an
        // object, is treated as a failure.
        QTest::newRow("no access key")
            << FakeReply::json(QByteArray(R"({"code":1,"info":{"uid":5}})")) << "登录失败，请重试" << 2;
        QTest::newRow("empty access key")
            << FakeReply::json(QByteArray(R"({"code":1,"ak":"","info":{"uid":5}})")) << "登录失败，请重试"
            << 2;
        QTest::newRow("record not an object")
            << FakeReply::json(QByteArray(R"({"code":1,"ak":"AK-X","info":"uid=5"})")) << "登录失败，请重试"
            << 2;
    }
    void aFailedSignInShowsWhyAndATapRetries() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QFETCH(int, status);
        w->api.on("POST", kLogin, reply);
        accounts::NotificationLog logins(LMRConstant::NotificationLoginSuccess);
        present();
        // An e-mail identity, which must still be in the field after the failure.
        fill("reader@lumora.test", "123456");
        accounts::tap(screen->loginBtn());
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, message);
        // The alert has no title and a single confirm button.
        QCOMPARE(w->alerts.last().title, QString());
        QCOMPARE(w->alerts.last().buttons, QStringList{"确定"});
        QCOMPARE(screen->requestStatus(), LoadState(status));
        QVERIFY(showsNormalButton());
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        QCOMPARE(screen->emailTextField()->text(), QString("reader@lumora.test"));
        QVERIFY(!Session::anyoneSignedIn());
        QVERIFY(!storedUser());
        QVERIFY(logins.objects.isEmpty());
        accounts::World::settle();
        // The stack stays presented after settling, so the user can try again.
        QVERIFY(w->presentedStack());

        // The alert is dismissed and a good reply is scripted, and the next tap must send a second
        // request, which shows the failure left the screen usable.
        w->alerts.tap("确定");
        w->api.on("POST", kLogin, FakeReply::json(accounts::signedInReply("AK-AGAIN")));
        accounts::tap(screen->loginBtn());
        TRY_VERIFY(Session::anyoneSignedIn());
        QCOMPARE(w->api.count(kLogin), 2);
    }

    // After Cancel the screen is gone; a sign-in the server confirmed still counts.
    void aReplyAfterCancelTouchesNoScreen_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("success") << FakeReply::json(accounts::signedInReply("AK-LATE")) << true;
        QTest::newRow("refused") << FakeReply::json(QByteArray(R"({"code":0,"msg":"密码错误"})")) << false;
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true} << false;
    }
    // Cancel comes straight after the tap, while the request is still in flight.
    void aReplyAfterCancelTouchesNoScreen() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, signedIn);
        w->api.on("POST", kLogin, reply);
        accounts::NotificationLog logins(LMRConstant::NotificationLoginSuccess);
        present();
        fill("13800000001", "123456");
        accounts::tap(screen->loginBtn());
        screen->cancelTap();
        accounts::World::settle();
        QVERIFY(!screen);
        QVERIFY(w->api.waitForAnswered(1, kLogin));
        // The activity indicator is turned off even though no screen is left to handle the reply.
        TRY_VERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        // A success still signs in, stores the user and posts one notification; failures leave
        // nothing behind and show no alert.
        QCOMPARE(Session::anyoneSignedIn(), signedIn);
        QCOMPARE(bool(storedUser()), signedIn);
        QCOMPARE(logins.objects.size(), signedIn ? 1 : 0);
        QCOMPARE(w->alerts.count(), 0);
        QVERIFY(!w->presentedStack());
    }

    // profile is what the fake social service returns, and fields is the exact form that the
    // channel login must post besides the common keys.
    void aSocialSignInSendsTheProfile_data() {
        QTest::addColumn<QString>("platformName");
        QTest::addColumn<QVariantMap>("profile");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("mode");
        const QString wx = platform::SocialService::kWeChatSession;
        const QString sina = platform::SocialService::kSinaWeibo;
        // WeChat sends platform "1", takes openID from openid and unionID from the registered
        // account, and maps gender 0 to "1". The avatar's last character becomes 132, so /head/0
        // becomes /head/132.
        QTest::newRow("WeChat, gender 0, avatar size 0")
            << wx
            << QVariantMap{{"openid", "oX1"},
                           {"screen_name", "小白"},
                           {"gender", 0},
                           {"profile_image_url", "http://wx.example/head/0"}}
            << QVariantMap{{"platform", "1"},    {"openID", "oX1"}, {"unionID", "UNION-1"},
                           {"nickname", "小白"}, {"gender", "1"},   {"avatar", "http://wx.example/head/132"}}
            << "wechat";
        // A gender given as the text "2" is sent as "2". The avatar rule still replaces only the
        // last character: /h/46 becomes /h/4132.
        QTest::newRow("WeChat, gender 2 as text")
            << wx
            << QVariantMap{{"openid", "oX2"},
                           {"screen_name", "小红"},
                           {"gender", "2"},
                           {"profile_image_url", "http://wx.example/h/46"}}
            << QVariantMap{{"platform", "1"},    {"openID", "oX2"}, {"unionID", "UNION-1"},
                           {"nickname", "小红"}, {"gender", "2"},   {"avatar", "http://wx.example/h/4132"}}
            << "wechat";
        // With no profile_image_url, avatar is sent as an empty string.
        QTest::newRow("WeChat, no avatar")
            << wx << QVariantMap{{"openid", "oX3"}, {"screen_name", "无图"}, {"gender", 1}}
            << QVariantMap{{"platform", "1"},    {"openID", "oX3"}, {"unionID", "UNION-1"},
                           {"nickname", "无图"}, {"gender", "1"},   {"avatar", ""}}
            << "wechat";
        // Weibo sends platform "2" and no unionID, takes openID from uid, maps gender 0 to "2",
        // and sends the avatar unchanged.
        QTest::newRow("Weibo, gender 0") << sina
                                         << QVariantMap{{"uid", "98765"},
                                                        {"screen_name", "微博君"},
                                                        {"gender", 0},
                                                        {"profile_image_url", "http://wb.example/a/180/0"}}
                                         << QVariantMap{{"platform", "2"},
                                                        {"openID", "98765"},
                                                        {"nickname", "微博君"},
                                                        {"gender", "2"},
                                                        {"avatar", "http://wb.example/a/180/0"}}
                                         << "weibo";
        // A numeric uid is sent as its text, "4242", and gender 1 stays "1".
        QTest::newRow("Weibo, numeric uid, gender 1")
            << sina
            << QVariantMap{{"uid", 4242},
                           {"screen_name", "数字"},
                           {"gender", 1},
                           {"profile_image_url", "http://wb.example/b.jpg"}}
            << QVariantMap{{"platform", "2"},
                           {"openID", "4242"},
                           {"nickname", "数字"},
                           {"gender", "1"},
                           {"avatar", "http://wb.example/b.jpg"}}
            << "weibo";
    }
    void aSocialSignInSendsTheProfile() {
        QFETCH(QString, platformName);
        QFETCH(QVariantMap, profile);
        QFETCH(QVariantMap, fields);
        QFETCH(QString, mode);
        w->services.social->profiles.insert(platformName, profile);
        // Every row registers the WeChat account. Weibo rows must still send no unionID, which the
        // exact key check below enforces.
        w->services.social->accounts.insert(platform::SocialService::kWeChatSession,
                                            platform::SocialAccount{"wx", "oX1", "UNION-1", "tok"});
        w->api.on("POST", kChannel, FakeReply::json(accounts::signedInReply("AK-SOCIAL")));
        accounts::NotificationLog logins(LMRConstant::NotificationLoginSuccess);
        present();
        accounts::tap(mode == "wechat" ? screen->weChatBtn() : screen->weiboBtn());
        // Exactly one authorization, for the tapped platform, requested in view.
        QCOMPARE(w->services.social->authorizations.size(), 1);
        QCOMPARE(w->services.social->authorizations[0].platform, platformName);
        QCOMPARE(w->services.social->authorizations[0].inView, true);
        // The loading view appears with its tip while the channel request runs.
        TRY_VERIFY(loadingView());
        QCOMPARE(loadingView()->tipLabel()->text(), QString("登录中"));

        QVERIFY(w->api.waitForAnswered(1, kChannel));
        const RecordedRequest sent = w->api.last(kChannel);
        // An exact key set: the common keys plus the row's fields, so any extra field fails.
        QCOMPARE(sorted(sent.formKeys()), sorted(kCommon + fields.keys()));
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            QCOMPARE(sent.formValue(it.key()), it.value().toString());
        TRY_VERIFY(Session::anyoneSignedIn());
        QCOMPARE(Session::currentAccessKey(), QString("AK-SOCIAL"));
        QCOMPARE(logins.objects, (QVariantList{QVariantMap{{"mode", mode}}}));
        accounts::World::settle();
        QVERIFY(!w->presentedStack());
    }

    // requests is the number of channel posts expected. Every failure is reported in the loading
    // view's tip, never in an alert, and shown is the text expected there.
    void aSocialSignInThatFailsSaysSo_data() {
        QTest::addColumn<int>("authCode");
        QTest::addColumn<QVariantMap>("profile");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("shown"); // in the loading view; empty: none shown
        const QVariantMap good{{"openid", "oX1"},
                               {"screen_name", "小白"},
                               {"gender", 0},
                               {"profile_image_url", "http://wx.example/0"}};
        const FakeReply ok = FakeReply::json(accounts::signedInReply("AK"));
        // A refused authorization (code 0) sends nothing, shows no loading view and never asks for
        // the profile.
        QTest::newRow("authorisation refused") << 0 << good << ok << 0 << "";
        QTest::newRow("profile without openid")
            << 200 << QVariantMap{{"screen_name", "小白"}, {"gender", 0}} << ok << 0 << "登录失败";
        QTest::newRow("refused by the server")
            << 200 << good << FakeReply::json(QByteArray(R"({"code":-1,"msg":"账号已冻结"})")) << 1
            << "账号已冻结";
        QTest::newRow("connection dropped")
            << 200 << good << FakeReply{200, {}, "application/json", 0, true} << 1 << "登录失败";
        QTest::newRow("not JSON") << 200 << good << FakeReply::raw("busy", "text/plain") << 1 << "登录失败";
        QTest::newRow("no access key")
            << 200 << good << FakeReply::json(QByteArray(R"({"code":1,"info":{"uid":3}})")) << 1
            << "登录失败";
    }
    void aSocialSignInThatFailsSaysSo() {
        QFETCH(int, authCode);
        QFETCH(QVariantMap, profile);
        QFETCH(FakeReply, reply);
        QFETCH(int, requests);
        QFETCH(QString, shown);
        const QString wx = platform::SocialService::kWeChatSession;
        w->services.social->authResponseCode = authCode;
        w->services.social->profiles.insert(wx, profile);
        w->api.on("POST", kChannel, reply);
        present();
        accounts::tap(screen->weChatBtn());
        // Waits for a reply only when a request is expected, then polls until the screen's social
        // sign-in flag clears.
        if (requests) QVERIFY(w->api.waitForAnswered(requests, kChannel));
        TRY_VERIFY(!screen->socialSignInRunning());
        // Waiting until quiet makes sure no late request arrives before the count is checked.
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kChannel), requests);
        if (shown.isEmpty()) {
            QVERIFY(!loadingView());
            QVERIFY(w->services.social->profileRequests.isEmpty());
        } else {
            QVERIFY(loadingView());
            QCOMPARE(loadingView()->tipLabel()->text(), shown);
            // The failure tip is taken away once the screen settles.
            accounts::World::settle();
            QVERIFY(!loadingView());
        }
        QVERIFY(!Session::anyoneSignedIn());
        QVERIFY(!storedUser());
        QVERIFY(w->presentedStack());
        QCOMPARE(w->alerts.count(), 0);
    }

    // One sign-in at a time: completeLogin never runs twice for one sign-in.
    void aSocialTapWhileSigningInDoesNothing() {
        w->services.social->profiles.insert(platform::SocialService::kWeChatSession,
                                            {{"openid", "oX1"}, {"gender", 1}, {"profile_image_url", "u/0"}});
        w->api.on("POST", kChannel, FakeReply::json(accounts::signedInReply("AK-ONCE")));
        w->api.on("POST", kLogin, FakeReply::json(accounts::signedInReply("AK-TWICE")));
        accounts::NotificationLog logins(LMRConstant::NotificationLoginSuccess);
        present();
        // The second WeChat tap, the Weibo tap and the password sign-in all come while the first
        // WeChat sign-in is still running, so each must be ignored.
        accounts::tap(screen->weChatBtn());
        accounts::tap(screen->weChatBtn());
        accounts::tap(screen->weiboBtn());
        fill("13800000001", "123456");
        screen->loginTap();
        // Only the first tap reached the social service.
        QCOMPARE(w->services.social->authorizations.size(), 1);
        QVERIFY(w->api.waitForAnswered(1, kChannel));
        TRY_VERIFY(Session::anyoneSignedIn());
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kChannel), 1);
        // kLogin is scripted, yet it must never be hit.
        QCOMPARE(w->api.count(kLogin), 0);
        QCOMPARE(logins.objects.size(), 1);
    }

    // The keyboard brings a tap-anywhere that ends editing; it goes with the keyboard.
    void aTapAnywhereEndsEditing() {
        present();
        // Keyboard focus needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
        screen->emailTextField()->becomeFirstResponder();
        // Focusing a field attaches the tap gesture to the screen's view.
        TRY_VERIFY(screen->tapGes()->view() == screen->view());
        screen->didTapAnywhere();
        TRY_VERIFY(!screen->emailTextField()->hasFocus());
        // Ending editing detaches the gesture again.
        TRY_VERIFY(!screen->tapGes()->view());
    }
};

LUMORA_TEST(SignInTest)
#include "tst_sign_in.moc"
