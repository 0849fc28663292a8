/*
 * Tests the account request functions against a fake HTTP server. Each test picks an endpoint by
 * name from a table of launchers and arms the fake server with one reply for every account path,
 * plus a granted write token. It then runs the call and checks both what the callbacks saw and
 * what the server recorded. init installs the accounts module, builds a fresh world and fake
 * services, and signs in "AK-1" with uid 7, so every case starts from that session. The
 * data-driven slots cover what each endpoint sends, how good and bad replies reach the caller, the
 * avatar's write-token step, and what happens when the user or the caller's context changes while
 * a reply is pending.
 */
#include "AccountsTestKit.h"
#include "core/RequestTestKit.h"
#include "support/Patience.h"

#include "accounts/AccountRequests.h"
#include "accounts/AccountsModule.h"
#include "core/Function.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/DeviceIdentifier.h"
#include "support/FakeServices.h"
#include "support/RequestTable.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace kit;
using accounts::storedUser;
using testsupport::FakeReply;
using testsupport::kCommon;
using testsupport::RecordedRequest;
using testsupport::sorted;
namespace ar = accounts;

namespace {

// What the callbacks of one call saw; the result is what success was handed, as text.
using Calls = testsupport::RequestCalls<requests::Error>;
using CallsPtr = std::shared_ptr<Calls>;
using testsupport::failed;
// For endpoints that hand back nothing: only the success is counted, so result stays empty, as the
// "nothing but success" rows expect.
ar::Done done(const CallsPtr& c) {
    return [c] { ++c->successes; };
}
// The result is the signed-in user's ak, so a test can tell which reply produced the user; a
// sign-in reply carrying "AK-9" yields "AK-9".
ar::SignedIn signedIn(const CallsPtr& c) {
    return [c](const LMRUserInfoModelPtr& user) {
        ++c->successes;
        c->result = user->ak;
    };
}
// The result is the confirmation text itself, such as "密码已重置" from a reset reply's info.
ar::Confirmed confirmed(const CallsPtr& c) {
    return [c](const QString& message) {
        ++c->successes;
        c->result = message;
    };
}

// Functions, not constants: the platform names are themselves static objects.
QString kWeChat() {
    return platform::SocialService::kWeChatSession;
}
QString kWeibo() {
    return platform::SocialService::kSinaWeibo;
}

using Launch = std::function<void(const CallsPtr&, QObject* context)>;

// Every endpoint, started with its sample arguments.
const QHash<QString, Launch>& endpoints() {
    // Built once, on first use, inside a function, so kWeChat() and kWeibo() are read only when a
    // test first asks for the table.
    static const QHash<QString, Launch> ops{
        {"login", [](auto c, auto x) { ar::login("13800000001", "secret", signedIn(c), failed(c), x); }},
        {"channelLogin WeChat",
         [](auto c, auto x) {
             // eachEndpointSendsItsRequest expects this profile to go out as openID "oX1",
             // nickname "小白", gender "1" and an avatar ending in /132 where the profile's ends in
             // /0. It also expects unionID "UNION-1", which init gives the fake WeChat account.
             ar::channelLogin(kWeChat(),
                              {{"openid", "oX1"},
                               {"screen_name", "小白"},
                               {"gender", 0},
                               {"profile_image_url", "http://wx.example/head/0"}},
                              signedIn(c), failed(c), x);
         }},
        {"channelLogin Weibo",
         [](auto c, auto x) {
             // Weibo names the account by a number: uid 4242 must be sent as the text "4242" under
             // openID. With no picture, avatar is sent empty, and no unionID key is sent.
             ar::channelLogin(kWeibo(), {{"uid", 4242}, {"screen_name", "数字"}, {"gender", 1}}, signedIn(c),
                              failed(c), x);
         }},
        {"phoneRegister",
         [](auto c, auto x) {
             // Phone, password, code and nickname, in that order; the password is expected on the
             // wire only as its digest.
             ar::phoneRegister({"13800000002", "secret", "123456", "新人"}, signedIn(c), failed(c), x);
         }},
        {"emailRegister",
         [](auto c, auto x) { ar::emailRegister("a@b.test", "secret", signedIn(c), failed(c), x); }},
        {"findPassword",
         [](auto c, auto x) {
             // Type, identity, new password and code; the reply's info text becomes the result.
             ar::findPassword({"email", "a@b.test", "secret", "123456"}, confirmed(c), failed(c), x);
         }},
        {"changePassword",
         [](auto c, auto x) { ar::changePassword("old-one", "new-one", done(c), failed(c), x); }},
        {"bind",
         [](auto c, auto x) {
             // Both flags set and a password given: the expected request goes to /user/bind and
             // carries uid "7" and the digested password.
             ar::bindIdentity({true, true, "phone", "13800000003", "123456", 7, "secret"}, confirmed(c),
                              failed(c), x);
         }},
        {"unbind",
         [](auto c, auto x) {
             // Both flags clear and no password: the expected request goes to /user/unbind with no
             // password key at all.
             ar::bindIdentity({false, false, "email", "a@b.test", "123456", 7, {}}, confirmed(c), failed(c),
                              x);
         }},
        {"updateUserInfo",
         [](auto c, auto x) {
             // Gender 2 is expected as the form text "2".
             ar::updateUserInfo({"新名", "一句话", 2}, done(c), failed(c), x);
         }},
        {"updateAvatar",
         [](auto c, auto x) {
             // The result is the returned url, with " (nobody's)" appended when saved.user is
             // null. This lets aConfirmedChangeGoesIntoTheSendersRecordOnly see that a reply which
             // lands after another sign-in is tied to no user.
             ar::updateAvatar(
                 QByteArray("JPEGDATA"),
                 [c](const ar::SavedAvatar& saved) {
                     ++c->successes;
                     c->result = saved.url + (saved.user ? "" : " (nobody's)");
                 },
                 failed(c), x);
         }},
        {"feedback", [](auto c, auto x) { ar::feedback("a@b.test", "很好用", done(c), failed(c), x); }},
        {"logout", [](auto c, auto x) { ar::logout(done(c), failed(c), x); }},
    };
    return ops;
}

QString digest(const QString& password) {
    // Expected password fields are built with the same digest function, so no hashed text is
    // written into the test.
    return FunctionBase::passwordDigest(password);
}

// Used both as the expected path of the avatar row and to count whether any avatar write was sent.
const QString kAvatarPath = QStringLiteral("/api/updateAvatar");

} // namespace

class AccountsRequestsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    // Supplies the fake social accounts that channelLogin reads; cleanup resets it before the
    // world.
    std::unique_ptr<testsupport::FakeServices> services;

    // Looks op up in the endpoint table and launches it with a fresh Calls, which runOperation
    // returns once it finishes, with 30000 as its limit. An op missing from the table yields an
    // empty std::function, and calling it throws std::bad_function_call.
    CallsPtr run(const QString& op, QObject* context = nullptr) {
        return testsupport::runOperation<Calls>(
            [&](const CallsPtr& calls) { endpoints().value(op)(calls, context); }, 30000);
    }
    // Every path answers `reply`; the write token is granted.
    void serve(const FakeReply& reply) {
        // One reply on every account path, so a single serve covers any op. The token route is
        // registered afterwards, so a test that wants a refused token re-registers /user/atk after
        // calling serve, as aRefusedWriteTokenSendsNoWrite does.
        testsupport::serveEach(w->api, "POST",
                               {"/user/login", "/user/channelLogin", "/user/register", "/user/findPassword",
                                "/api/changePassword", "/user/bind", "/user/unbind", "/api/updateUserInfo",
                                "/api/updateAvatar", "/api/feedback", "/api/logout"},
                               reply);
        w->api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":1,"atk":"tok-7"})")));
    }
    // QHash key order is not defined; sorting gives the data rows a fixed order and fixed names.
    static QStringList allOps() {
        QStringList ops = endpoints().keys();
        ops.sort();
        return ops;
    }

private slots:
    void init() {
        accounts::install();
        w = std::make_unique<World>();
        services = std::make_unique<testsupport::FakeServices>();
        // The WeChat row expects unionID "UNION-1", which is not in the profile the launcher
        // passes, so it must come from this account.
        services->social->accounts[kWeChat()].unionId = "UNION-1";
        // The uid 7 and "AK-1" here are what the bind rows' uid field and every request's ak field
        // are compared with.
        World::signIn("AK-1", 7);
    }
    void cleanup() {
        services.reset();
        w.reset();
    }

    void eachEndpointSendsItsRequest_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isProtected");
        QTest::addColumn<QVariantMap>("fields");

        QTest::newRow("login") << "login"
                               << "/user/login" << false
                               << QVariantMap{{"identity", "13800000001"}, {"password", digest("secret")}};
        // The platform is sent as a number in text: "1" for WeChat, "2" for Weibo.
        QTest::newRow("WeChat") << "channelLogin WeChat"
                                << "/user/channelLogin" << false
                                << QVariantMap{
                                       {"platform", "1"},      {"openID", "oX1"},
                                       {"unionID", "UNION-1"}, {"nickname", "小白"},
                                       {"gender", "1"},        {"avatar", "http://wx.example/head/132"}};
        QTest::newRow("Weibo") << "channelLogin Weibo"
                               << "/user/channelLogin" << false
                               << QVariantMap{{"platform", "2"},
                                              {"openID", "4242"},
                                              {"nickname", "数字"},
                                              {"gender", "1"},
                                              {"avatar", ""}};
        QTest::newRow("phone registration") << "phoneRegister"
                                            << "/user/register" << false
                                            << QVariantMap{{"type", "phone"},
                                                           {"identity", "13800000002"},
                                                           {"password", digest("secret")},
                                                           {"code", "123456"},
                                                           {"nickname", "新人"}};
        QTest::newRow("e-mail registration")
            << "emailRegister"
            << "/user/register" << false
            << QVariantMap{{"identity", "a@b.test"}, {"password", digest("secret")}};
        QTest::newRow("password reset") << "findPassword"
                                        << "/user/findPassword" << false
                                        << QVariantMap{{"type", "email"},
                                                       {"identity", "a@b.test"},
                                                       {"password", digest("secret")},
                                                       {"code", "123456"}};
        QTest::newRow("password change")
            << "changePassword"
            << "/api/changePassword" << false
            << QVariantMap{{"oldPassword", digest("old-one")}, {"newPassword", digest("new-one")}};
        QTest::newRow("bind, first password") << "bind"
                                              << "/user/bind" << false
                                              << QVariantMap{{"type", "phone"},
                                                             {"identity", "13800000003"},
                                                             {"code", "123456"},
                                                             {"uid", "7"},
                                                             {"password", digest("secret")}};
        QTest::newRow("unbind, no password")
            << "unbind"
            << "/user/unbind" << false
            << QVariantMap{{"type", "email"}, {"identity", "a@b.test"}, {"code", "123456"}, {"uid", "7"}};
        QTest::newRow("profile") << "updateUserInfo"
                                 << "/api/updateUserInfo" << false
                                 << QVariantMap{
                                        {"nickname", "新名"}, {"signature", "一句话"}, {"gender", "2"}};
        // The only protected row. Its fields map is empty because its text parts are expected to
        // be just the common keys plus t.
        QTest::newRow("avatar") << "updateAvatar" << kAvatarPath << true << QVariantMap{};
        // ts, sign and osv are checked below.
        QTest::newRow("feedback") << "feedback"
                                  << "/api/feedback" << false
                                  << QVariantMap{{"mail", "a@b.test"}, {"content", "很好用"}};
        QTest::newRow("sign-out") << "logout"
                                  << "/api/logout" << false << QVariantMap{};
    }
    void eachEndpointSendsItsRequest() {
        QFETCH(QString, op);
        QFETCH(QString, path);
        QFETCH(bool, isProtected);
        QFETCH(QVariantMap, fields);
        // A sign-in's `info` is the user's record, a confirmation's its text.
        const bool confirms = op == "findPassword" || op == "bind" || op == "unbind";
        serve(FakeReply::json(confirms ? QByteArray(R"({"code":1,"msg":"ok","info":"已确认"})")
                                       : QByteArray(R"({"code":1,"msg":"ok","ak":"AK-9","info":{},)"
                                                    R"("avatar":"avatars/b.png"})")));
        const auto calls = run(op);
        QCOMPARE(calls->failures, 0);
        QCOMPARE(calls->successes, 1);

        // A protected write asks for its token first and sends it as `t`.
        const QList<RecordedRequest> sent = w->api.requests();
        // A protected write is preceded by a POST to /user/atk, so two requests are recorded and
        // the write is the last.
        QCOMPARE(sent.size(), isProtected ? 2 : 1);
        if (isProtected) QCOMPARE(sent.first().path, QString("/user/atk"));
        const RecordedRequest r = sent.last();
        QCOMPARE(r.method, QString("POST"));
        QCOMPARE(r.path, path);
        // Every field must travel in the body; none goes in the query string.
        QVERIFY(r.query.isEmpty());

        // Expected keys are the caller's fields plus kCommon, plus t for a protected write and ts,
        // sign and osv for feedback.
        QStringList expected = fields.keys() + kCommon;
        if (isProtected) expected << "t";
        if (op == "feedback")
            expected << "ts"
                     << "sign"
                     << "osv";
        QStringList keys;
        if (isProtected) {
            // Fields as the text parts of a multipart body, the picture as its file part.
            QVERIFY(r.header("content-type").startsWith("multipart/form-data"));
            QList<testsupport::MultipartPart> files;
            for (const auto& part : r.parts) {
                // Parts without a file name are form fields; those with one are uploads, and
                // exactly one upload is allowed.
                if (part.fileName.isEmpty())
                    keys << part.name;
                else
                    files << part;
            }
            QCOMPARE(files.size(), 1);
            QCOMPARE(files.first().name, QString("upfile"));
            QCOMPARE(files.first().fileName, QString("img.jpg"));
            QCOMPARE(files.first().contentType, QString("image/jpeg"));
            QCOMPARE(files.first().data, QByteArray("JPEGDATA"));
            // Only the signed form of the granted token may appear as t; the raw "tok-7" must not
            // be sent.
            for (const auto& part : r.parts)
                if (part.name == "t")
                    QCOMPARE(QString::fromUtf8(part.data),
                             QString("79F47F356CFCD34421632C11310BD798")); // "tok-7", signed
        } else {
            QVERIFY(r.header("content-type").startsWith("application/x-www-form-urlencoded"));
            keys = r.formKeys();
            // Each key once: the caller's fields are not sent beside a common one.
            QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
            for (auto it = fields.begin(); it != fields.end(); ++it)
                QCOMPARE(r.formValue(it.key()), it.value().toString());
            // ak comes from the session signed in by init, and dk from the device identifier, on
            // every urlencoded request.
            QCOMPARE(r.formValue("ak"), QString("AK-1"));
            QCOMPARE(r.formValue("dk"), platform::DeviceIdentifier::value());
        }
        QCOMPARE(sorted(keys), sorted(expected));
        if (op == "feedback") {
            // The signature is recomputed from the mail address and the ts actually sent, so the
            // test need not know the clock.
            QCOMPARE(r.formValue("sign"), FunctionBase::signWithMainParameter("a@b.test", r.formValue("ts")));
            QVERIFY(r.formValue("osv").startsWith("iOS-"));
        }
        // The lumora header carries ak and dk on every request, multipart included.
        QVERIFY(r.header("lumora").startsWith("ak=AK-1&dk="));
        QCOMPARE(r.header("user-agent"), kAgent);
        QCOMPARE(r.header("x-requested-with"), QString("XMLHttpRequest"));
    }

    // What each endpoint hands its caller from a good reply.
    void aGoodReplyIsReadForTheCaller_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");
        // Each sign-in endpoint reads this reply's ak, so every such row expects "AK-9".
        const QByteArray signIn = R"({"code":1,"ak":"AK-9","info":{"uid":9,"nickname":"九"}})";
        for (const char* op : {"login", "channelLogin WeChat", "phoneRegister", "emailRegister"})
            QTest::addRow("%s: the whole reply", op) << op << signIn << "AK-9";
        QTest::newRow("reset: info as the text")
            << "findPassword" << QByteArray(R"({"code":1,"info":"密码已重置"})") << "密码已重置";
        QTest::newRow("bind: info as the text")
            << "bind" << QByteArray(R"({"code":1,"info":"绑定成功"})") << "绑定成功";
        QTest::newRow("avatar: the new address")
            << "updateAvatar" << QByteArray(R"({"code":1,"avatar":"avatars/new.png"})") << "avatars/new.png";
        for (const char* op : {"changePassword", "updateUserInfo", "feedback", "logout"})
            QTest::addRow("%s: nothing but success", op) << op << QByteArray(R"({"code":1})") << "";
    }
    void aGoodReplyIsReadForTheCaller() {
        QFETCH(QString, op);
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        serve(FakeReply::json(reply));
        const auto calls = run(op);
        QCOMPARE(calls->failures, 0);
        QCOMPARE(calls->successes, 1);
        QCOMPARE(calls->result, result);
    }

    // Every endpoint: a refusal carries the server's reason; a reply that is
    // not JSON, or none, is unanswered.
    void aBadReplyIsATypedError_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("cause");
        // code 0 is a refusal: the server's msg becomes the message, and the transport cause stays
        // None.
        const FakeReply refused = FakeReply::json(QByteArray(R"({"code":0,"msg":"验证码错误"})"));
        // A 200 answer whose body is not JSON fails with cause Content and no message.
        const FakeReply html = FakeReply::json(QByteArray("<html>busy</html>"));
        // An empty 502 answer fails with cause Status.
        const FakeReply down = FakeReply::json(QByteArray(), 502);
        for (const QString& op : allOps()) {
            const QByteArray name = op.toUtf8();
            QTest::addRow("%s refused", name.constData())
                << op << refused << int(requests::Error::Kind::Refused) << "验证码错误"
                << int(HTTPError::None);
            QTest::addRow("%s not JSON", name.constData())
                << op << html << int(requests::Error::Kind::Failed) << "" << int(HTTPError::Content);
            QTest::addRow("%s server error", name.constData())
                << op << down << int(requests::Error::Kind::Failed) << "" << int(HTTPError::Status);
        }
        // code 1 with an empty avatar is a success the caller cannot use, so it counts as Damaged.
        QTest::newRow("avatar confirmed without the address")
            << "updateAvatar" << FakeReply::json(QByteArray(R"({"code":1,"avatar":""})"))
            << int(requests::Error::Kind::Damaged) << "" << int(HTTPError::None);
        // A confirmation is its text: without one there is nothing to tell the user.
        QTest::newRow("reset confirmed, info not a text")
            << "findPassword" << FakeReply::json(QByteArray(R"({"code":"1","info":{"a":1}})"))
            << int(requests::Error::Kind::Damaged) << "" << int(HTTPError::None);
        QTest::newRow("bind confirmed without info")
            << "bind" << FakeReply::json(QByteArray(R"({"code":1,"msg":"ok"})"))
            << int(requests::Error::Kind::Damaged) << "" << int(HTTPError::None);
    }
    void aBadReplyIsATypedError() {
        QFETCH(QString, op);
        QFETCH(FakeReply, reply);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, cause);
        serve(reply);
        const auto calls = run(op);
        QCOMPARE(calls->successes, 0);
        QCOMPARE(calls->failures, 1);
        QCOMPARE(int(calls->error.kind), kind);
        QCOMPARE(calls->error.message, message);
        QCOMPARE(int(calls->error.cause.kind), cause);
    }

    // With the token refused, the avatar must never be sent: the error is Failed with cause
    // Refused, and the avatar path is hit zero times.
    void aRefusedWriteTokenSendsNoWrite() {
        serve(FakeReply::json(QByteArray(R"({"code":1,"avatar":"avatars/new.png"})")));
        w->api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":0})")));
        const auto calls = run("updateAvatar");
        QCOMPARE(calls->failures, 1);
        QCOMPARE(int(calls->error.kind), int(requests::Error::Kind::Failed));
        QCOMPARE(int(calls->error.cause.kind), int(HTTPError::Refused));
        QCOMPARE(w->api.count(kAvatarPath), 0);
    }

    // A WeChat profile without openid names no account: channelLogin returns false at once, sends
    // nothing, and calls neither callback.
    void aProfileThatNamesNoAccountSendsNothing() {
        auto calls = std::make_shared<Calls>();
        QVERIFY(!ar::channelLogin(kWeChat(), {{"screen_name", "无号"}}, signedIn(calls), failed(calls)));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);
        QCOMPARE(calls->total(), 0);
    }

    // The replies that write the signed-in record: into the sender's record,
    // and into nobody's once the sender has gone.
    void aConfirmedChangeGoesIntoTheSendersRecordOnly_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("record"); // phone|email|password|nickname|signature|gender|avatar
        QTest::newRow("bind") << "bind" << QByteArray(R"({"code":1,"info":"ok"})")
                              << "13800000003|a@b.test|1|小明||0|";
        // Unbinding email clears it; the phone stays, and the password flag stays 0 because unbind
        // sends none.
        QTest::newRow("unbind") << "unbind" << QByteArray(R"({"code":1,"info":"解绑成功"})")
                                << "13800000001||0|小明||0|";
        QTest::newRow("profile")
            << "updateUserInfo"
            << QByteArray(R"({"code":1,"info":{"nickname":"新名","signature":"一句话","gender":"2"}})")
            << "13800000001|a@b.test|0|新名|一句话|2|";
        // info as text instead of an object carries no values, so the record keeps its old values
        // and nothing is archived.
        QTest::newRow("profile confirmed without the values")
            << "updateUserInfo" << QByteArray(R"({"code":1,"info":"ok"})")
            << "13800000001|a@b.test|0|小明||0|";
        QTest::newRow("avatar") << "updateAvatar" << QByteArray(R"({"code":1,"avatar":"avatars/new.png"})")
                                << "13800000001|a@b.test|0|小明||0|avatars/new.png";
    }
    void aConfirmedChangeGoesIntoTheSendersRecordOnly() {
        QFETCH(QString, op);
        QFETCH(QByteArray, reply);
        QFETCH(QString, record);
        // Flattens the fields a reply may change into one line, in the order of the record column.
        const auto describe = [](const LMRUserInfoModelPtr& u) {
            return QStringList{u->phone,    u->email,     u->password ? "1" : "0",
                               u->nickName, u->signature, QString::number(u->gender),
                               u->avatar}
                .join('|');
        };
        // World::signIn leaves phone and email empty (see the other user's record below), so they
        // are set here to give bind and unbind something to replace or clear.
        const auto signInSender = [] {
            World::signIn("AK-1", 7);
            auto user = Session::currentUser();
            user->phone = "13800000001";
            user->email = "a@b.test";
        };

        signInSender();
        serve(FakeReply::json(reply));
        auto calls = run(op);
        QCOMPARE(calls->successes, 1);
        QCOMPARE(describe(Session::currentUser()), record);
        // A change is archived; a reply that changes nothing writes nothing.
        const bool changed = record != "13800000001|a@b.test|0|小明||0|";
        QCOMPARE(bool(storedUser()), changed);
        if (changed) QCOMPARE(describe(storedUser()), record);

        // Another user signs in while the reply is on its way.
        UserDefaultsManager::removeObjectForKey(LMRConstant::KeyUserInfo);
        signInSender();
        // The same reply, built with a 300 in its last field, so there is time to sign in uid 8
        // between sending and answering.
        serve(FakeReply{200, reply, "application/json", 300});
        calls = std::make_shared<Calls>();
        endpoints().value(op)(calls, nullptr);
        // Waits until the request has been sent. Update ops live under /api/ and the rest under
        // /user/; bind and unbind map to /user/bind and /user/unbind.
        QVERIFY(w->api.waitFor(1, op.startsWith("update") ? "/api/" + op : "/user/" + op));
        // The switch happens after sending and before the answer, so the reply belongs to a user
        // who is no longer signed in.
        World::signIn("AK-2", 8);
        QVERIFY(QTest::qWaitFor([&] { return calls->total() > 0; }, testsupport::kPatienceMs));
        // The caller still hears of the success, but the new user's record keeps the defaults and
        // nothing is archived.
        QCOMPARE(calls->successes, 1);
        const auto other = Session::currentUser();
        QCOMPARE(other->uid, core::UserId(qint64(8)));
        QCOMPARE(describe(other), QString("||0|小明||0|"));
        QVERIFY(!storedUser());
        if (op == "updateAvatar") QCOMPARE(calls->result, QString("avatars/new.png (nobody's)"));
    }

    // keepPicture stores the image on the uploader's user while that user is signed in; after uid
    // 8 signs in, a new picture must not reach the current user.
    void theAvatarPictureIsKeptOnlyForTheUploader() {
        serve(FakeReply::json(QByteArray(R"({"code":1,"avatar":"avatars/new.png"})")));
        ar::SavedAvatar saved;
        auto calls = std::make_shared<Calls>();
        ar::updateAvatar(
            "JPEGDATA",
            [&saved, calls](const ar::SavedAvatar& s) {
                saved = s;
                ++calls->successes;
            },
            failed(calls));
        QVERIFY(QTest::qWaitFor([&] { return calls->total() > 0; }, testsupport::kPatienceMs));
        // Set only because the uploader was still signed in when the reply arrived.
        QVERIFY(saved.user);
        QImage red(2, 2, QImage::Format_RGB32);
        red.fill(Qt::red);
        saved.keepPicture(red);
        QCOMPARE(Session::currentUser()->avatarImage, red);

        World::signIn("AK-2", 8);
        saved.keepPicture(QImage(3, 3, QImage::Format_RGB32));
        QVERIFY(Session::currentUser()->avatarImage.isNull());
    }

    // The context is deleted after the request is sent and before it is answered; after the answer
    // arrives and the world is flushed, neither callback may run.
    void noCallbackReachesAGoneContext() {
        w->api.on("POST", "/api/feedback",
                  FakeReply{200, QByteArray(R"({"code":1})"), "application/json", 100});
        auto calls = std::make_shared<Calls>();
        auto* screen = new QObject;
        endpoints().value("feedback")(calls, screen);
        QVERIFY(w->api.waitFor(1, "/api/feedback"));
        delete screen;
        QVERIFY(w->api.waitForAnswered(1, "/api/feedback"));
        // Delivers whatever the answered request queued, so a callback that was wrongly kept would
        // show up in total().
        w->flush();
        QCOMPARE(calls->total(), 0);
    }
};

LUMORA_TEST(AccountsRequestsTest)
#include "tst_accounts_requests.moc"
