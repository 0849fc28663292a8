/*
 * Checks that signing in, signing out and refreshing the user reach the session key, the stored
 * user record, the login and logout notices, and the header and query of every later request. It
 * also checks that a slow user reply, or a change to a record taken earlier, is dropped once that
 * user is gone. Each test gets a fresh World whose fake server answers the user refresh and "/a".
 * The notification observer is registered in init and removed in cleanup. A data row sets up a
 * prior user, applies one change through apply(), then checks session state, sends one GET and
 * inspects what arrived.
 */
#include "RequestTestKit.h"
#include "support/Patience.h"

#include "core/CoreRecords.h"
#include "core/Function.h"
#include "core/Session.h"
#include "core/SignedInRecord.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/NotificationCenter.h"
#include "support/TestRegistry.h"

using namespace kit;
using testsupport::FakeReply;

namespace {
// The user a sign-in reply signs in, as the accounts layer reads it.
LMRUserInfoModelPtr signInReply(const QString& ak, qint64 uid) {
    // The fixed nickname "新用户" lets the late-reply test show that a delayed reply renaming user 1
    // never reaches the user signed in after it.
    return std::make_shared<LMRUserInfoModel>(
        QVariantMap{{"ak", ak}, {"uid", uid}, {"nickname", QStringLiteral("新用户")}});
}

LMRUserInfoModelPtr storedUser() {
    // Reads the user saved under KeyUserInfo in the defaults store; the tests take a null result
    // as "nobody stored" and compare it as uid 0.
    return UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
}
} // namespace

// The session: its three changes reach every request's headers and common
// parameters, and a reply that changes the signed-in record applies only to
// the user it was asked for.
class SessionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    // Notification names in arrival order; each row expects either none or exactly one.
    QStringList notices;
    // Only a token for addObserver and removeObserver, so cleanup can drop every subscription made
    // in init with one call.
    QObject observer;

    // Applies `change` and, when it sends the refresh, waits for its answer.
    void apply(const QString& change) {
        // Each branch matches one row's change string, so a string matching none applies nothing;
        // a sign-in reply lacking "ak" must be refused.
        if (change == "sign in") QVERIFY(Session::signIn(signInReply("AK-NEW", 8), "phone"));
        if (change == "sign-in reply without a key")
            QVERIFY(!Session::signIn(std::make_shared<LMRUserInfoModel>(QVariantMap{{"uid", 8}}), "phone"));
        if (change == "sign out") Session::signOut();
        if (change == "refresh") {
            // The default fake reply carries uid 9 but no "ak", so a refresh should keep the key
            // already held.
            auto op = LMRConfigManager::updateUserInfo();
            QVERIFY(op);
            QVERIFY(QTest::qWaitFor([&] { return op->isFinished(); }, testsupport::kPatienceMs));
        }
    }

private slots:
    // The stored user is read back through the unarchiver.
    void initTestCase() { registerCoreRecords(); }
    // A new World for each test, and notices emptied, so rows see only their own notices and
    // server state.
    void init() {
        w = std::make_unique<World>();
        notices.clear();
        auto& centre = platform::NotificationCenter::defaultCenter();
        for (const char* name :
             {LMRConstant::NotificationLoginSuccess, LMRConstant::NotificationLogoutSuccess})
            centre.addObserver(&observer, QLatin1String(name),
                               [this, name](const auto&) { notices << QString::fromLatin1(name); });
        // Answers code 1 with uid 9 and a new nickname; the late-reply test replaces this route
        // with a delayed reply.
        w->api.on("POST", "/user/getUserInfo",
                  FakeReply::json(QByteArray(R"({"code":1,"info":{"uid":9,"nickname":"新名字"}})")));
        // Any success will do: only the outgoing headers and query of this request are checked.
        w->api.on("GET", "/a", FakeReply::json(QByteArray(R"({"code":1})")));
    }
    // The observer goes first, so the sign-out that resets the session for the next test adds
    // nothing to notices.
    void cleanup() {
        platform::NotificationCenter::defaultCenter().removeObserver(&observer);
        World::signOut();
        w.reset();
    }

    void changesReachHeadersAndParameters_data() {
        QTest::addColumn<QString>("signedInAs"); // before the change; empty: nobody
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("ak"); // after it
        QTest::addColumn<qint64>("uid"); // of the record after it; 0: none
        QTest::addColumn<QString>("notice");
        QTest::newRow("sign in") << ""
                                 << "sign in"
                                 << "AK-NEW" << qint64(8) << LMRConstant::NotificationLoginSuccess;
        QTest::newRow("sign in over another user")
            << "AK-OLD"
            << "sign in"
            << "AK-NEW" << qint64(8) << LMRConstant::NotificationLoginSuccess;
        QTest::newRow("sign-in reply without a key") << ""
                                                     << "sign-in reply without a key"
                                                     << "" << qint64(0) << "";
        QTest::newRow("sign out") << "AK-OLD"
                                  << "sign out"
                                  << "" << qint64(0) << LMRConstant::NotificationLogoutSuccess;
        // Worked case: signed in as AK-OLD with uid 1, the refresh reply sets uid 9, the key stays
        // AK-OLD and no notice is sent.
        QTest::newRow("refresh keeps the key") << "AK-OLD"
                                               << "refresh"
                                               << "AK-OLD" << qint64(9) << "";
    }
    void changesReachHeadersAndParameters() {
        QFETCH(QString, signedInAs);
        QFETCH(QString, change);
        QFETCH(QString, ak);
        QFETCH(qint64, uid);
        QFETCH(QString, notice);
        // The prior user is also saved to defaults, so the stored record matches the signed-in
        // user before the change is applied.
        if (!signedInAs.isEmpty()) {
            World::signIn(signedInAs, 1);
            UserDefaultsManager::saveObjectValue(platform::recordVariant(Session::currentUser()),
                                                 LMRConstant::KeyUserInfo);
        }
        apply(change);

        const Session session = Session::current();
        QCOMPARE(session.accessKey, ak);
        // Uid 0 means no user; the record's key must equal the session key whenever a user exists.
        QCOMPARE(session.user ? session.user->uid.toInt() : qint64(0), uid);
        QCOMPARE(session.user ? session.user->ak : QString(), uid ? ak : QString());
        const auto stored = storedUser();
        QCOMPARE(stored ? stored->uid.toInt() : qint64(0), uid);
        QCOMPARE(notices, notice.isEmpty() ? QStringList{} : QStringList{notice});

        auto out = std::make_shared<Outcome>();
        // After sign-out the header reads "ak=&dk=<device>&v=1.7&channel=AppStore"; the key field
        // stays present but empty.
        HTTPManager::manager()->GET(w->url("/a"), FunctionBase::commonParameters(), onSuccess(out),
                                    onFailure(out));
        QVERIFY(out->wait());
        const auto sent = w->api.last("/a");
        const QString dk = platform::DeviceIdentifier::value();
        QCOMPARE(sent.header("lumora"), QString("ak=%1&dk=%2&v=1.7&channel=AppStore").arg(ak, dk));
        QCOMPARE(sent.header("user-agent"), kAgent);
        QCOMPARE(sent.queryValue("ak"), ak);
        QCOMPARE(sent.queryValue("dk"), dk);
        QCOMPARE(sent.queryValue("v"), QString("1.7"));
    }

    // The agent is read from the cache file by the run's first request and
    // kept; another data folder is another installation with its own.
    void userAgentIsReadOnceAndFollowsTheDataFolder() {
        // Registers a route, sends one GET and returns the user-agent it carried, or "(no answer)"
        // so a failed request shows up in the comparison.
        const auto sentAgent = [&](const QString& path) {
            w->api.on("GET", path, FakeReply::json(QByteArray(R"({"code":1})")));
            auto out = std::make_shared<Outcome>();
            HTTPManager::manager()->GET(w->url(path), {}, onSuccess(out), onFailure(out));
            return out->wait() ? w->api.last(path).header("user-agent") : QString("(no answer)");
        };
        QCOMPARE(sentAgent("/first"), kAgent);
        // Deleting the cached agent changes nothing: it was already read by the first request.
        CacheManager::removeObjectForKey(LMRConstant::KeyUserAgent);
        QCOMPARE(sentAgent("/second"), kAgent);
        {
            // A new data folder counts as a new installation, so its own cached agent is read and
            // sent.
            testsupport::FreshHome other;
            CacheManager::saveValue(QStringLiteral("Mozilla/5.0 (Other)"), LMRConstant::KeyUserAgent);
            QCOMPARE(sentAgent("/third"), QString("Mozilla/5.0 (Other)"));
            // Handed over by the shell for this run only: sent, not saved.
            CacheManager::removeObjectForKey(LMRConstant::KeyUserAgent);
            Session::setUserAgent(QStringLiteral("Mozilla/5.0 (Run)"), false);
            QCOMPARE(sentAgent("/fourth"), QString("Mozilla/5.0 (Run)"));
            QVERIFY(!CacheManager::valueForKey(LMRConstant::KeyUserAgent).isValid());
        }
    }

    void lateRepliesApplyOnlyToTheirUser_data() {
        QTest::addColumn<bool>("refresh"); // else a record change taken before
        QTest::addColumn<bool>("anotherSignsIn");
        QTest::newRow("refresh, then sign-out") << true << false;
        QTest::newRow("refresh, then another user") << true << true;
        QTest::newRow("record change, then sign-out") << false << false;
        QTest::newRow("record change, then another user") << false << true;
    }
    void lateRepliesApplyOnlyToTheirUser() {
        QFETCH(bool, refresh);
        QFETCH(bool, anotherSignsIn);
        QVERIFY(Session::signIn(signInReply("AK-FIRST", 1)));
        // Delayed by 300 ms so the reply is still in flight while the user changes.
        FakeReply slow = FakeReply::json(QByteArray(R"({"code":1,"info":{"uid":1,"nickname":"回来了"}})"));
        slow.delayMs = 300;
        w->api.on("POST", "/user/getUserInfo", slow);
        // Captures the record of user 1 before any change, for the later isCurrent and change
        // checks.
        const SignedInRecord sentFor = SignedInRecord::current();
        HTTPOperationPtr op;
        if (refresh) {
            op = LMRConfigManager::updateUserInfo();
            // Waits until the server has received the request, so the sign-out really happens
            // after it was sent.
            QVERIFY(w->api.waitFor(1, "/user/getUserInfo"));
        }
        Session::signOut();
        if (anotherSignsIn) QVERIFY(Session::signIn(signInReply("AK-SECOND", 2)));
        if (refresh)
            QVERIFY(QTest::qWaitFor([&] { return op->isFinished(); }, testsupport::kPatienceMs));
        else
            QVERIFY(!sentFor.change([](LMRUserInfoModel& user) { user.nickName = "回来了"; }));

        QVERIFY(!sentFor.isCurrent());
        QCOMPARE(Session::currentAccessKey(), anotherSignsIn ? QString("AK-SECOND") : QString(""));
        const auto user = Session::currentUser();
        QCOMPARE(user ? user->uid.toInt() : 0, qint64(anotherSignsIn ? 2 : 0));
        const auto stored = storedUser();
        QCOMPARE(stored ? stored->uid.toInt() : 0, qint64(anotherSignsIn ? 2 : 0));
        // Only a remaining second user is checked: it keeps its own nickname, not the late "回来了".
        if (user) QCOMPARE(user->nickName, QString("新用户"));
    }
};

LUMORA_TEST(SessionTest)
#include "tst_session.moc"
