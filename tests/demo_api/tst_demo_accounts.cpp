/*
 * Checks the demo backend's account endpoints end to end, against one server started for the whole
 * class. Each slot posts form bodies to it through post() and code(), sending the access key as an
 * `ak` parameter rather than a header. The slots run in declaration order against that same
 * server, so state one slot makes stays for the next: a signed-out key, a registered phone, a
 * renamed account, a bound address. Passwords go out as digest() of the clear text, and a reply's
 * `code` of 1 means accepted and 0 means refused.
 */
#include "DemoServer.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

// The demo backend's accounts: sign-in, sign-out, the user refresh and the
// signed feedback, asked of the built server.
class DemoAccountsTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;
    // Copied from server.base in initTestCase; post() builds every URL from it, so no request may
    // run before that.
    QString base;
    // A manager of the class's own, separate from the one inside server; post() sends through this
    // one.
    QNetworkAccessManager net;

    // Sends a form-encoded POST with no product header and waits for it, bounded by
    // demokit::waitFor. A reply that did not finish, or is not a JSON object, gives an empty
    // object, whose `code` then reads as 0, the same as a refusal.
    QJsonObject post(const QString& path, const QUrlQuery& params) {
        QNetworkRequest request(QUrl(base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply = net.post(request, params.toString(QUrl::FullyEncoded).toUtf8());
        demokit::waitFor(reply);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }
    // Takes the parameters already in query form, such as "ak=K&nickname=x", and returns only the
    // reply's `code`, 0 when it has none.
    int code(const QString& path, const QString& params) {
        return post(path, QUrlQuery(params)).value("code").toInt();
    }

    // MD5 of the password followed by "demosalt", as 32 uppercase hex digits; for example,
    // digest("123456") hashes the bytes of "123456demosalt".
    static QString digest(const QString& password) {
        return QString::fromLatin1(
                   QCryptographicHash::hash((password + "demosalt").toUtf8(), QCryptographicHash::Md5)
                       .toHex())
            .toUpper();
    }

private slots:
    // QVERIFY2 shows what the backend printed if it fails to start; base is set only after a
    // successful start.
    void initTestCase() {
        QVERIFY2(server.start(), server.output.constData());
        base = server.base;
    }

    // stop() returns at once when the process is already gone, so the server's destructor calling
    // it again does nothing.
    void cleanupTestCase() { server.stop(); }

    // The demo accounts sign in with "123456" salted as the app salts it; the
    // key answers the user refresh until it signs out.
    void demoAccountsSignInAndOut_data() {
        // Each row is a seeded account and the uid it must have; one signs in by phone number, the
        // other by e-mail address.
        QTest::addColumn<QString>("identity");
        QTest::addColumn<qint64>("uid");
        QTest::newRow("painter") << "13800000001" << qint64(10001);
        QTest::newRow("reader") << "reader@lumora.test" << qint64(10002);
    }
    void demoAccountsSignInAndOut() {
        QFETCH(QString, identity);
        QFETCH(qint64, uid);
        // A wrong password is tried first, so the refusal is checked before any key for the
        // account exists.
        QUrlQuery wrong;
        wrong.addQueryItem("identity", identity);
        wrong.addQueryItem("password", digest("654321"));
        QCOMPARE(post("/user/login", wrong).value("code").toInt(), 0);

        QUrlQuery right;
        right.addQueryItem("identity", identity);
        right.addQueryItem("password", digest("123456"));
        const QJsonObject signedIn = post("/user/login", right);
        QCOMPARE(signedIn.value("code").toInt(), 1);
        // The key from this sign-in is the one used for the refresh and sign-out below; each row
        // gets its own.
        const QString ak = signedIn.value("ak").toString();
        QVERIFY(!ak.isEmpty());
        QCOMPARE(signedIn.value("info").toObject().value("uid").toInteger(), uid);

        QCOMPARE(post("/user/getUserInfo", QUrlQuery("ak=" + ak))
                     .value("info")
                     .toObject()
                     .value("uid")
                     .toInteger(),
                 uid);
        // After sign-out the same key is refused by the user refresh; the account itself still
        // signs in later, in profileEditsAreKept.
        QCOMPARE(code("/api/logout", "ak=" + ak), 1);
        QCOMPARE(code("/user/getUserInfo", "ak=" + ak), 0);
    }

    // Social sign-in makes an account the first time an openID is seen and returns that same uid
    // for it later; a second openID gets another uid.
    void aSocialAccountIsMadeOncePerOpenId() {
        const auto signIn = [&](const QString& openId) {
            return post("/user/channelLogin", QUrlQuery("platform=1&openID=" + openId +
                                                        "&nickname=wx&gender=1&avatar=http://a/132"));
        };
        const QJsonObject first = signIn("oDemo1");
        QCOMPARE(first.value("code").toInt(), 1);
        QVERIFY(!first.value("ak").toString().isEmpty());
        const qint64 uid = first.value("info").toObject().value("uid").toInteger();
        QCOMPARE(signIn("oDemo1").value("info").toObject().value("uid").toInteger(), uid);
        QVERIFY(signIn("oDemo2").value("info").toObject().value("uid").toInteger() != uid);
        // A social account starts without a password, reported as `password` 0;
        // bindingAndPasswordChange sees it turn to 1 once one is set.
        QCOMPARE(first.value("info").toObject().value("password").toInt(), 0);
    }

    // A registered account signs in at once and again with its password; a
    // reset password replaces the old one. A phone number registers only
    // after a code went to it: not one whose code request was refused.
    void registrationAndRecovery() {
        // The server lives for the whole class, so this phone number registers once; a second
        // registration meets the already-registered message checked below.
        const QString phone = "13900000077";
        QUrlQuery byPhone("type=phone&identity=" + phone +
                          "&code=123456&nickname=n&password=" + digest("abcdef"));
        // Registering before any code was sent is refused with the code-error message, even with
        // 123456, the code accepted later.
        QCOMPARE(post("/user/register", byPhone).value("msg").toString(), QString("验证码错误"));
        // sendCode refuses 12345 as a phone number, and the registration that follows for it fails
        // too, since no code went to it.
        QCOMPARE(code("/user/sendCode", "type=phone&send=1&identity=12345"), 0);
        QCOMPARE(code("/user/register",
                      "type=phone&identity=12345&code=123456&nickname=n&password=" + digest("abcdef")),
                 0);
        // Only now has a code gone to the number; registration then fails with the wrong code
        // 000000 and succeeds with 123456.
        QCOMPARE(code("/user/sendCode", "type=phone&send=1&identity=" + phone), 1);
        QUrlQuery wrongCode("type=phone&identity=" + phone +
                            "&code=000000&nickname=n&password=" + digest("abcdef"));
        QCOMPARE(post("/user/register", wrongCode).value("code").toInt(), 0);
        const QJsonObject registered = post("/user/register", byPhone);
        QCOMPARE(registered.value("code").toInt(), 1);
        QVERIFY(!registered.value("ak").toString().isEmpty());
        QCOMPARE(registered.value("info").toObject().value("phone").toString(), phone);
        // The same registration a second time is refused with the already-registered message.
        const QJsonObject again = post("/user/register", byPhone);
        QCOMPARE(again.value("msg").toString(), QString("该账号已注册"));

        // With no type given, an identity that is not an e-mail address is refused, while an
        // address registers without a code and signs in at once.
        QCOMPARE(code("/user/register", "identity=not-an-address&password=" + digest("abcdef")), 0);
        QCOMPARE(post("/user/register", QUrlQuery("identity=new@lumora.test&password=" + digest("abcdef")))
                     .value("code")
                     .toInt(),
                 1);
        QCOMPARE(code("/user/login", "identity=new@lumora.test&password=" + digest("abcdef")), 1);

        // Recovery with a wrong code is refused; with 123456 it replaces the password, after which
        // the old digest fails and the new one signs in.
        QCOMPARE(code("/user/findPassword",
                      "type=phone&identity=" + phone + "&code=1&password=" + digest("654321")),
                 0);
        const QJsonObject reset =
            post("/user/findPassword",
                 QUrlQuery("type=phone&identity=" + phone + "&code=123456&password=" + digest("654321")));
        QCOMPARE(reset.value("code").toInt(), 1);
        QCOMPARE(reset.value("info").toString(), QString("密码已重置，请重新登录"));
        QCOMPARE(code("/user/login", "identity=" + phone + "&password=" + digest("abcdef")), 0);
        QCOMPARE(code("/user/login", "identity=" + phone + "&password=" + digest("654321")), 1);
        // Recovery for an address with no account is refused even with the accepted code.
        QCOMPARE(
            code("/user/findPassword", "type=email&identity=nobody@x.y&code=123456&password=" + digest("1")),
            0);
    }

    // Profile edits land on the account of the key and show in its record.
    void profileEditsAreKept() {
        // Signs the seeded phone account in again; its earlier key was signed out in
        // demoAccountsSignInAndOut.
        const QJsonObject signedIn =
            post("/user/login", QUrlQuery("identity=13800000001&password=" + digest("123456")));
        const QString ak = signedIn.value("ak").toString();
        QVERIFY(!ak.isEmpty());
        // The signature is sent empty, and the refresh below expects it empty as well.
        const QJsonObject saved =
            post("/api/updateUserInfo", QUrlQuery("ak=" + ak + "&nickname=新名字&signature=&gender=2"));
        QCOMPARE(saved.value("code").toInt(), 1);
        QCOMPARE(saved.value("info").toObject().value("nickname").toString(), QString("新名字"));
        const QJsonObject info = post("/user/getUserInfo", QUrlQuery("ak=" + ak)).value("info").toObject();
        QCOMPARE(info.value("nickname").toString(), QString("新名字"));
        QCOMPARE(info.value("signature").toString(), QString());
        QCOMPARE(info.value("gender").toInt(), 2);
        // An unknown key is refused, and so is an avatar update that carries no picture.
        QCOMPARE(code("/api/updateUserInfo", "ak=nobody&nickname=x&gender=1"), 0);
        QCOMPARE(code("/api/updateAvatar", "ak=" + ak), 0); // no picture
    }

    // Binding changes the account of the key; a password-less account sets
    // its password with it; the new password replaces the old one.
    void bindingAndPasswordChange() {
        // A fresh password-less social account, so binding has to supply a password.
        const QJsonObject social = post("/user/channelLogin", QUrlQuery("platform=1&openID=bind-test"));
        const QString ak = social.value("ak").toString();
        const QString uid = QString::number(social.value("info").toObject().value("uid").toInteger());
        QVERIFY(!ak.isEmpty());
        // The base of every bind request: the key, the account's uid as a number, and the address
        // to bind.
        const QString bind = "ak=" + ak + "&uid=" + uid + "&type=email&identity=bind@lumora.test";
        // The order matters: a wrong code is refused first, the right code without a password then
        // draws the set-password message, and only code and password together bind.
        QCOMPARE(code("/user/bind", bind + "&code=000000&password=" + digest("abcdef")), 0);
        QCOMPARE(post("/user/bind", QUrlQuery(bind + "&code=123456")).value("msg").toString(),
                 QString("请设置密码"));
        const QJsonObject bound =
            post("/user/bind", QUrlQuery(bind + "&code=123456&password=" + digest("abcdef")));
        QCOMPARE(bound.value("code").toInt(), 1);
        QCOMPARE(bound.value("info").toString(), QString("绑定成功"));
        // The refresh shows the bound address, and `password` 1 now that binding has set one.
        QJsonObject info = post("/user/getUserInfo", QUrlQuery("ak=" + ak)).value("info").toObject();
        QCOMPARE(info.value("email").toString(), QString("bind@lumora.test"));
        QCOMPARE(info.value("password").toInt(), 1);
        QCOMPARE(code("/user/login", "identity=bind@lumora.test&password=" + digest("abcdef")), 1);

        // A wrong old password is refused; the right one changes the password, and the address
        // then signs in with the new digest.
        QCOMPARE(code("/api/changePassword",
                      "ak=" + ak + "&oldPassword=" + digest("x") + "&newPassword=" + digest("ghijkl")),
                 0);
        QCOMPARE(code("/api/changePassword",
                      "ak=" + ak + "&oldPassword=" + digest("abcdef") + "&newPassword=" + digest("ghijkl")),
                 1);
        QCOMPARE(code("/user/login", "identity=bind@lumora.test&password=" + digest("ghijkl")), 1);

        // Unbinding an address the account does not hold is refused; unbinding its own clears
        // `email` but leaves the password set.
        QCOMPARE(code("/user/unbind", "ak=" + ak + "&type=email&identity=other@x.y&code=123456"), 0);
        const QJsonObject unbound =
            post("/user/unbind", QUrlQuery("ak=" + ak + "&type=email&identity=bind@lumora.test&code=123456"));
        QCOMPARE(unbound.value("info").toString(), QString("解绑成功"));
        info = post("/user/getUserInfo", QUrlQuery("ak=" + ak)).value("info").toObject();
        QCOMPARE(info.value("email").toString(), QString());
        QCOMPARE(info.value("password").toInt(), 1);
        // Another account's number cannot be bound.
        QCOMPARE(
            code("/user/bind", "ak=" + ak + "&uid=" + uid + "&type=phone&identity=13800000001&code=123456"),
            0);
    }

    void feedbackIsSigned() {
        // A `sign` of 32 A's with a `ts` is accepted; the refusal rows show that "abc" as the
        // sign, or a missing ts, is not.
        QCOMPARE(code("/api/feedback", "mail=a@b.c&content=hi&ts=1700000000&sign=" + QString(32, 'A')), 1);
    }

    // Bad requests get code 0 and a text to show.
    void refusals_data() {
        // Each row is a path and its parameters in query form, and every one must be refused.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("params");
        QTest::newRow("sign-in without password") << "/user/login"
                                                  << "identity=13800000001";
        QTest::newRow("sign-in of nobody") << "/user/login"
                                           << "identity=nobody&password=AB";
        QTest::newRow("social sign-in without openID") << "/user/channelLogin"
                                                       << "platform=1";
        QTest::newRow("user refresh with an unknown key") << "/user/getUserInfo"
                                                          << "ak=visitor-c";
        // An empty parameter string posts an empty body, so this sign-out carries no key at all.
        QTest::newRow("sign-out signed out") << "/api/logout"
                                             << "";
        QTest::newRow("feedback with a bad sign") << "/api/feedback"
                                                  << "mail=a@b.c&content=x&ts=1&sign=abc";
        QTest::newRow("feedback without ts") << "/api/feedback"
                                             << "mail=a@b.c&content=x&sign=00000000000000000000000000000000";
    }
    // Requires both a 0 code and a non-empty `msg`, the text to show.
    void refusals() {
        QFETCH(QString, path);
        QFETCH(QString, params);
        const QJsonObject answer = post(path, QUrlQuery(params));
        QCOMPARE(answer.value("code").toInt(), 0);
        QVERIFY(!answer.value("msg").toString().isEmpty());
    }
};

LUMORA_TEST(DemoAccountsTest)
#include "tst_demo_accounts.moc"
