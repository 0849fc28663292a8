/*
 * Checks that push payloads open the right screen and that the device token upload is signed and
 * sent only when needed. PushRoutingTest builds a two-tab window with Tabs and passes a parsed
 * payload to LMRRemoteNotificationManager. It then advances the manual Scheduler so pushes and
 * presentations finish, and reads the navigation stacks. PushTokenTest builds a fresh World whose
 * fake API answers /user/registerToken, hands tokens to the manager and counts the uploads. It
 * also checks the token and version that CacheManager keeps. init must switch the scheduler to
 * manual before any Tabs is built, and cleanup switches it back.
 */
#include "ShellTestKit.h"
#include "core/RequestTestKit.h"
#include "core/Session.h"
#include "support/Patience.h"

#include "platform/base/Configuration.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/Function.h"
#include "shell/LMRRemoteNotificationManager.h"
#include "shell/ScreenRegistry.h"
#include "support/FakeServices.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>

using namespace kit;
using platform::NavigationController;
using platform::Scheduler;
using platform::ViewController;
using shellkit::json;
using testsupport::FakeReply;

namespace {

// The window of the application: two tabs, each a navigation stack.
struct Tabs {
    platform::Window window;
    platform::TabBarController* tabs = new platform::TabBarController;
    // The tests read this first tab's stack: when nothing is presented over the tabs, a routed
    // screen is expected to land here.
    NavigationController* first = new NavigationController(new ViewController);
    Tabs() {
        tabs->setViewControllers({first, new NavigationController(new ViewController)});
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
    }
    // Lets pushes and presentations run to their end.
    static void settle() { Scheduler::instance().advance(1000); }
};

} // namespace

class PushRoutingTest : public QObject {
    Q_OBJECT

private slots:
    // In manual mode time moves only through advance(), so each test decides when pushes and
    // animations finish.
    void init() { Scheduler::instance().setManual(true, 1'000'000); }
    void cleanup() { Scheduler::instance().setManual(false); }

    // Each row pairs a payload type with its screen and the argument key that carries the id. Ids
    // arriving as a number or as text come out in the kind the screen reads. Album, article and
    // painting ids become text, and a painting's "077" is kept as received rather than read as 77.
    // Activity and painter ids become 64-bit integers, so "8" turns into 8.
    void eachTypeOpensItsScreenWithItsId_data() {
        QTest::addColumn<QByteArray>("aps");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("album, number")
            << QByteArray(R"({"data":{"type":"collection","collection":{"id":123}}})")
            << "LMRPhotoBrowserViewController"
            << "dataID" << QVariant("123");
        QTest::newRow("album, text") << QByteArray(
                                            R"({"data":{"type":"collection","collection":{"id":"123"}}})")
                                     << "LMRPhotoBrowserViewController"
                                     << "dataID" << QVariant("123");
        QTest::newRow("article, text")
            << QByteArray(R"({"data":{"type":"post","post":{"id":"45"}}})") << "LMRNewsDetailViewController"
            << "pid" << QVariant("45");
        QTest::newRow("article, number")
            << QByteArray(R"({"data":{"type":"post","post":{"id":45}}})") << "LMRNewsDetailViewController"
            << "pid" << QVariant("45");
        QTest::newRow("activity") << QByteArray(R"({"data":{"type":"activity","activity":{"id":"8"}}})")
                                  << "LMRGameViewController"
                                  << "activityID" << QVariant(qint64(8));
        QTest::newRow("painting, number")
            << QByteArray(R"({"data":{"type":"painting","painting":{"id":77}}})")
            << "LMROriginalPaintingDetailViewController"
            << "pid" << QVariant("77");
        QTest::newRow("painting, text as received")
            << QByteArray(R"({"data":{"type":"painting","painting":{"id":"077"}}})")
            << "LMROriginalPaintingDetailViewController"
            << "pid" << QVariant("077");
        QTest::newRow("painter") << QByteArray(R"({"data":{"type":"painter","painter":{"id":5}}})")
                                 << "LMRUserOriginalInfoViewController"
                                 << "uid" << QVariant(qint64(5));
    }
    void eachTypeOpensItsScreenWithItsId() {
        QFETCH(QByteArray, aps);
        QFETCH(QString, screen);
        QFETCH(QString, argument);
        QFETCH(QVariant, value);
        Tabs app;
        // The payload is handled at once, but the resulting push only completes once time is
        // advanced.
        LMRRemoteNotificationManager::handleNotification(json(aps));
        Tabs::settle();
        // Two controllers means the root plus exactly one routed screen, pushed onto the first
        // tab.
        QCOMPARE(app.first->viewControllers().size(), 2);
        ViewController* opened = app.first->topViewController();
        QCOMPARE(shell::screenNameOf(opened), screen);
        const QVariant given = shell::screenArgsOf(opened).value(argument);
        // The kinds are compared before the values, so a number given where text is expected fails
        // even if the two would compare equal.
        QCOMPARE(given.typeId(), value.typeId());
        QCOMPARE(given, value);
        // Routing must push onto the stack rather than present a screen modally.
        QCOMPARE(app.first->presentedViewController(), nullptr);
    }

    // Every row lacks a usable target: no data, an unknown type, or a painter_liked payload, which
    // only the painter handler reads. The others have the object missing, an id that is missing,
    // null, zero, empty or not a number, or the object sent as text instead of an object. A zero
    // id counts as no id.
    void payloadsThatNameNothingOpenNothing_data() {
        QTest::addColumn<QByteArray>("aps");
        QTest::newRow("no data") << QByteArray(R"({"alert":"你好"})");
        QTest::newRow("unknown type") << QByteArray(R"({"data":{"type":"news","news":{"id":3}}})");
        QTest::newRow("painter like")
            << QByteArray(R"({"data":{"type":"painter_liked","content":{"type":1,"id":7}}})");
        QTest::newRow("object missing") << QByteArray(R"({"data":{"type":"collection"}})");
        QTest::newRow("id missing") << QByteArray(R"({"data":{"type":"painting","painting":{}}})");
        QTest::newRow("id null") << QByteArray(R"({"data":{"type":"post","post":{"id":null}}})");
        QTest::newRow("id zero") << QByteArray(R"({"data":{"type":"activity","activity":{"id":0}}})");
        QTest::newRow("id empty") << QByteArray(R"({"data":{"type":"painter","painter":{"id":""}}})");
        QTest::newRow("id not a number")
            << QByteArray(R"({"data":{"type":"collection","collection":{"id":"abc"}}})");
        QTest::newRow("object is a text") << QByteArray(R"({"data":{"type":"post","post":"45"}})");
    }
    void payloadsThatNameNothingOpenNothing() {
        QFETCH(QByteArray, aps);
        Tabs app;
        LMRRemoteNotificationManager::handleNotification(json(aps));
        Tabs::settle();
        // Only the root remains, and nothing is presented over the tabs either.
        QCOMPARE(app.first->viewControllers().size(), 1);
        QCOMPARE(app.tabs->presentedViewController(), nullptr);
    }

    // The sign-in screen presented over the tabs is the screen on top: the
    // routed screen goes on its stack.
    void routedScreenGoesOnTheStackOfTheScreenOnTop() {
        Tabs app;
        auto* signIn = new ViewController;
        auto* signInStack = new NavigationController(signIn);
        app.tabs->presentViewController(signInStack, false);
        // Precondition: the presented sign-in screen, not the selected tab's root, counts as the
        // screen on top.
        QCOMPARE(Function::topViewController(), signIn);
        LMRRemoteNotificationManager::handleNotification(json(R"({"data":{"type":"post","post":{"id":9}}})"));
        Tabs::settle();
        QCOMPARE(signInStack->viewControllers().size(), 2);
        QCOMPARE(shell::screenNameOf(signInStack->topViewController()),
                 QString("LMRNewsDetailViewController"));
        // The tab underneath the sign-in screen must stay untouched.
        QCOMPARE(app.first->viewControllers().size(), 1);
    }

    // The root here is a bare screen with no navigation stack. The routed screen must therefore
    // arrive presented inside a new NavigationController, as its only screen.
    void screenWithoutAStackGetsTheRoutedScreenInANewOne() {
        platform::Window window;
        auto* bare = new ViewController;
        window.setRootViewController(bare);
        window.makeKeyAndVisible();
        LMRRemoteNotificationManager::handleNotification(
            json(R"({"data":{"type":"painter","painter":{"id":5}}})"));
        Tabs::settle();
        // qobject_cast yields null if nothing is presented or the presented screen is not a stack,
        // and QVERIFY then fails.
        auto* stack = qobject_cast<NavigationController*>(bare->presentedViewController());
        QVERIFY(stack);
        QCOMPARE(stack->viewControllers().size(), 1);
        QCOMPARE(shell::screenNameOf(stack->topViewController()),
                 QString("LMRUserOriginalInfoViewController"));
    }

    // Rows vary whether the app is in use and the signed-in role. "opened" is the painting id
    // expected on the stack, empty meaning nothing opens. "flag" is the expected hasNewMessage.
    // From the background, a painting notification opens the painting whatever the role. While in
    // use, only role 1 gets the new-message flag, and nothing opens. Content type 3 or a missing
    // id opens nothing.
    void painterNotifications_data() {
        QTest::addColumn<QByteArray>("aps");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("role"); // -1: nobody signed in
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("flag");

        // The content type is given as the text "1" here and as the number 1 in the like payload,
        // and both count as a painting. The id, a number here and text there, is expected as text
        // either way ("77", "78").
        const QByteArray comment = R"({"data":{"type":"painter_comment","content":{"type":"1","id":77}}})";
        const QByteArray like = R"({"data":{"type":"painter_liked","content":{"type":1,"id":"78"}}})";
        QTest::newRow("comment from the background") << comment << false << 1 << "77" << false;
        QTest::newRow("like from the background") << like << false << -1 << "78" << false;
        QTest::newRow("comment while in use, painter") << comment << true << 1 << "" << true;
        QTest::newRow("like while in use, not a painter") << like << true << 0 << "" << false;
        QTest::newRow("like while in use, signed out") << like << true << -1 << "" << false;
        QTest::newRow("not a painting")
            << QByteArray(R"({"data":{"type":"painter_liked","content":{"type":3,"id":7}}})") << false << 1
            << "" << false;
        QTest::newRow("painting without id")
            << QByteArray(R"({"data":{"type":"painter_comment","content":{"type":1}}})") << false << 1 << ""
            << false;
    }
    void painterNotifications() {
        QFETCH(QByteArray, aps);
        QFETCH(bool, active);
        QFETCH(int, role);
        QFETCH(QString, opened);
        QFETCH(bool, flag);
        testsupport::FreshHome home;
        auto* config = LMRConfigManager::sharedInstance();
        // The session is cleared first so a user left by an earlier row cannot leak in. A role of
        // -1 leaves nobody signed in, and the current access key is kept throughout.
        Session::restore(nullptr, Session::currentAccessKey());
        if (role >= 0) {
            auto user = std::make_shared<LMRUserInfoModel>();
            user->role = role;
            Session::restore(user, Session::currentAccessKey());
        }
        // The flag is reset so the comparison reflects only this notification.
        config->setHasNewMessage(false);
        Tabs app;
        LMRRemoteNotificationManager::handleNotificationForPainter(json(aps), active);
        Tabs::settle();
        QCOMPARE(config->hasNewMessage(), flag);
        // With an expected id the stack holds the root plus the painting screen. Otherwise only
        // the root is there.
        QCOMPARE(app.first->viewControllers().size(), opened.isEmpty() ? 1 : 2);
        if (!opened.isEmpty()) {
            QCOMPARE(shell::screenNameOf(app.first->topViewController()),
                     QString("LMROriginalPaintingDetailViewController"));
            QCOMPARE(shell::screenArgsOf(app.first->topViewController()).value("pid"), QVariant(opened));
        }
        // Signs out again so later tests start with nobody signed in.
        Session::restore(nullptr, Session::currentAccessKey());
    }
};

// The device token's upload: signed, once per token and version.
class PushTokenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    // Fake platform services. Their push service counts registrations and can be told to refuse.
    std::unique_ptr<testsupport::FakeServices> services;
    // The token the fake push service hands back on registration, as hex text. The registration
    // test expects exactly this text in the upload and in the cache.
    const QString kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

    // Installs the reply for every following POST to /user/registerToken. init installs a success
    // (code 1), and tests call this again to switch the answer partway through.
    void answer(const char* reply) {
        w->api.on("POST", "/user/registerToken", FakeReply::json(QByteArray(reply)));
    }
    // Waits up to the shared patience limit and returns false on a timeout.
    static bool finish(const HTTPOperationPtr& op) {
        return QTest::qWaitFor([&] { return op->isFinished(); }, testsupport::kPatienceMs);
    }
    // Hands a token to the manager the way registration does, and lets any upload finish.
    int uploadsAfterToken(const QByteArray& token) {
        // Counting the difference keeps earlier uploads out of the result. registerSuccess returns
        // no operation when it decides not to upload, which yields 0. A timeout returns -1 so it
        // cannot pass as 0 or 1.
        const int before = w->api.count("/user/registerToken");
        if (const HTTPOperationPtr op = LMRRemoteNotificationManager::registerSuccess(token))
            if (!finish(op)) return -1;
        return w->api.count("/user/registerToken") - before;
    }
    QString storedVersion() const {
        // Empty when no upload has been recorded as successful.
        return CacheManager::valueForKey(LMRConstant::KeyDeviceTokenRegisterVersion).toString();
    }

private slots:
    void init() {
        w = std::make_unique<World>();
        services = std::make_unique<testsupport::FakeServices>();
        answer(R"({"code":1,"msg":"ok"})");
    }
    void cleanup() {
        // One test raises the version to "1.8". Cleanup puts back "1.7", which the other tests
        // expect as the current version.
        platform::Configuration::instance().setShortVersion("1.7");
        services.reset();
        w.reset();
    }

    void registrationUploadsTheSignedToken() {
        // The token comes back to the application delegate.
        AppDelegate delegate;
        // Asks the fake push service for a token, which comes back through the AppDelegate and
        // triggers the upload.
        LMRRemoteNotificationManager::registerRemoteNotification();
        QCOMPARE(services->pushService->registrations, 1);
        QVERIFY(w->api.waitFor(1, "/user/registerToken"));
        const auto r = w->api.last("/user/registerToken");
        QCOMPARE(r.method, QString("POST"));
        // The exact set of form fields, listed alphabetically, so an added or dropped field fails.
        QCOMPARE(r.formKeys(), (QStringList{"ak", "channel", "dk", "os", "sign", "token", "ts", "v"}));
        QCOMPARE(r.formValue("token"), kToken);
        const QString ts = r.formValue("ts");
        // ts holds seconds since the epoch and must be within 5 seconds of now.
        QVERIFY(qAbs(ts.toLongLong() - QDateTime::currentSecsSinceEpoch()) < 5);
        // The signature is the MD5 of the token, the timestamp and the signing key, joined with no
        // separators.
        QCOMPARE(r.formValue("sign"), Function::md5(kToken + ts + "test-sign-key-0123456789abcd"));
        // The version is stored only after the reply is handled, so the test waits for it instead
        // of reading it at once.
        QVERIFY(QTest::qWaitFor([&] { return storedVersion() == "1.7"; }, testsupport::kPatienceMs));
        QCOMPARE(CacheManager::valueForKey(LMRConstant::KeyDeviceToken).toString(), kToken);
    }

    void refusedRegistrationSendsNothing() {
        services->pushService->refuse = true;
        AppDelegate delegate;
        LMRRemoteNotificationManager::registerRemoteNotification();
        // Flushing lets any pending work run, so a late upload would still be counted.
        w->flush();
        QCOMPARE(w->api.count("/user/registerToken"), 0);
        QVERIFY(!CacheManager::hasCache(LMRConstant::KeyDeviceToken));
    }

    void uploadIsSkippedOnlyForTheSameTokenUnderTheSameVersion() {
        // fromHex gives the raw bytes that registration delivers. The upload then sends them as
        // lowercase hex text.
        const QByteArray token = QByteArray::fromHex(kToken.toLatin1());
        QCOMPARE(uploadsAfterToken(token), 1);
        QCOMPARE(storedVersion(), QString("1.7"));
        // The same token under the same version is skipped.
        QCOMPARE(uploadsAfterToken(token), 0);

        const QByteArray changed = QByteArray::fromHex("00ff00ff");
        // A new token is uploaded and replaces the cached one, for example 00ff00ff.
        QCOMPARE(uploadsAfterToken(changed), 1);
        QCOMPARE(w->api.last("/user/registerToken").formValue("token"), QString("00ff00ff"));
        QCOMPARE(CacheManager::valueForKey(LMRConstant::KeyDeviceToken).toString(), QString("00ff00ff"));
        QCOMPARE(uploadsAfterToken(changed), 0);

        platform::Configuration::instance().setShortVersion("1.8");
        // The same token is uploaded again once the app version changes, and the new version is
        // stored.
        QCOMPARE(uploadsAfterToken(changed), 1);
        QCOMPARE(storedVersion(), QString("1.8"));
    }

    // Without code 1 nothing is recorded, so the next arrival tries again,
    // and a failed upload of a new token is not mistaken for an older success.
    void refusedUploadIsTriedAgainAtTheNextArrival() {
        const QByteArray first = QByteArray::fromHex("0a0b");
        // Trace: 0a0b succeeds and records "1.7". 0c0d is then refused with code 0, which leaves
        // the stored version empty. 0c0d is therefore sent again and, now accepted, records "1.7".
        QCOMPARE(uploadsAfterToken(first), 1);
        answer(R"({"code":0,"msg":"签名错误"})");
        const QByteArray second = QByteArray::fromHex("0c0d");
        QCOMPARE(uploadsAfterToken(second), 1);
        QCOMPARE(storedVersion(), QString());
        answer(R"({"code":1})");
        QCOMPARE(uploadsAfterToken(second), 1);
        QCOMPARE(storedVersion(), QString("1.7"));
    }

    void signInSendsTheStoredTokenAgain() {
        // With no token stored there is nothing to send again, so no operation is returned.
        QVERIFY(!LMRRemoteNotificationManager::reregisterDeviceToken());

        QCOMPARE(uploadsAfterToken(QByteArray::fromHex("beef")), 1);
        // Signing in changes the access key. The next upload carries the new key both in the form
        // and in the first &-separated field of the header.
        World::signIn("AK-NEW");
        QVERIFY(finish(LMRRemoteNotificationManager::reregisterDeviceToken()));
        QCOMPARE(w->api.count("/user/registerToken"), 2);
        const auto r = w->api.last("/user/registerToken");
        QCOMPARE(r.formValue("token"), QString("beef"));
        QCOMPARE(r.formValue("ak"), QString("AK-NEW"));
        QCOMPARE(r.header("lumora").section('&', 0, 0), QString("ak=AK-NEW"));
    }
};

LUMORA_TEST(PushRoutingTest)
LUMORA_TEST(PushTokenTest)
#include "tst_push_routing.moc"
