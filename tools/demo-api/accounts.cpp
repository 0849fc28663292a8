/*
 * Keeps the demo accounts in memory behind one mutex and serves the sign-in, registration,
 * profile, binding, password and sign-out routes on top of them. Most routes resolve the caller
 * through byAccessKey, which reads the uid back out of the key's own text, then act on the
 * Accounts store and answer with the account record that record() builds. That record mixes the
 * stored account with per-key numbers from VisitorState and counts kept by other areas, so one
 * account looks different to the key that signed in and to everyone else. Numbers a code was sent
 * to are remembered in SentCodes, which phone registration checks.
 */
#include "Catalogue.h"
#include "DemoApi.h"

#include <QCryptographicHash>
#include <QDate>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <mutex>

// Accounts: password and social sign-in, the signed-in user's record. Two
// accounts exist from the start, both with the password "123456": a painter
// (13800000001) and a reader (reader@lumora.test). Each social account signs
// in as an account of its own, made on its first sign-in. Registration and
// password recovery take the code "123456". Access keys name
// their account, so a key still works after the server restarts; a key that
// signed out stays refused until then.
namespace {

// One account's stored fields; Accounts hands out copies, so an Account a route already holds does
// not see later changes to the store.
struct Account {
    qint64 uid = 0;
    QString phone;
    QString email;
    QString nickname;
    QString role;
    int gender = 0;
    QString password;                 // the digest the app sends; empty: none (social accounts)
    QString avatar;                   // empty: a generated picture
    std::optional<QString> signature; // none: the role's sample
};

// The verification code the demo accepts for every phone and e-mail address.
const QString kDemoCode = QStringLiteral("123456");

// A non-empty environment value wins over the built-in default; the seeded accounts' digest is
// made with this salt, and login compares digests as sent, so the client must salt the same way
// for the demo password to match.
QString passwordSalt() {
    const QString salt = qEnvironmentVariable("LUMORA_PASSWORD_SALT");
    return salt.isEmpty() ? QStringLiteral("demosalt") : salt;
}

// Upper-case hex of the MD5 of the UTF-8 text, 32 characters; login compares strings exactly, so
// the case matters.
QString md5(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex())
        .toUpper();
}

// Every method takes the mutex and works on the uid-keyed hash; lookups return copies, so no
// caller keeps a reference into the hash.
class Accounts {
public:
    // Seeds the two starting accounts under the fixed uids 10001 and 10002, both holding the same
    // salted digest, with a generated avatar and the role's sample signature.
    Accounts() {
        const QString demoPassword = md5(QStringLiteral("123456") + passwordSalt());
        m_accounts.insert(
            10001,
            {10001, "13800000001", "", QStringLiteral("雾屿旅人"), "painter", 2, demoPassword, {}, {}});
        m_accounts.insert(
            10002,
            {10002, "", "reader@lumora.test", QStringLiteral("读图的人"), "user", 1, demoPassword, {}, {}});
    }

    // A new account for a phone number or e-mail address not yet in use.
    std::optional<Account> add(const QString& phone, const QString& email, const QString& nickname,
                               const QString& password) {
        std::lock_guard lock(m_mutex);
        // A phone or e-mail is compared only when non-empty, so an e-mail registration never
        // clashes on the empty phone field that every e-mail account has.
        for (const Account& a : m_accounts)
            if ((!phone.isEmpty() && a.phone == phone) || (!email.isEmpty() && a.email == email))
                return std::nullopt;
        // Registered uids count up from 30001: the first registration gets 30001, the next 30002.
        const qint64 uid = 30001 + m_registered++;
        // An empty nickname becomes a generated one that carries the uid.
        const QString name = nickname.isEmpty() ? QStringLiteral("新用户%1").arg(uid) : nickname;
        m_accounts.insert(uid, {uid, phone, email, name, "user", 0, password, {}, {}});
        return m_accounts.value(uid);
    }

    // Overwrites nickname, signature and gender together; the signature becomes present even when
    // empty, so the role's sample stops showing for this account. Nothing for an unknown uid.
    std::optional<Account> updateProfile(qint64 uid, const QString& nickname, const QString& signature,
                                         int gender) {
        std::lock_guard lock(m_mutex);
        if (!m_accounts.contains(uid)) return std::nullopt;
        Account& a = m_accounts[uid];
        a.nickname = nickname;
        a.signature = signature;
        a.gender = gender;
        return a;
    }

    std::optional<Account> newAvatar(qint64 uid, const demo::Context& ctx) {
        std::lock_guard lock(m_mutex);
        if (!m_accounts.contains(uid)) return std::nullopt;
        Account& a = m_accounts[uid];
        // The seed joins the uid with a counter shared by all accounts, e.g. avatar-10001-1, then
        // avatar-10001-2 on the next upload, so every upload yields a new URL.
        a.avatar = demo::pictureUrl(ctx, QStringLiteral("avatar-%1-%2").arg(uid).arg(++m_avatars), 200, 200);
        return a;
    }

    // Resets the password of an account whose phone or e-mail equals the identity; an empty
    // identity matches nothing rather than the empty fields.
    bool setPassword(const QString& identity, const QString& password) {
        std::lock_guard lock(m_mutex);
        for (Account& a : m_accounts)
            if (!identity.isEmpty() && (a.phone == identity || a.email == identity)) {
                a.password = password;
                return true;
            }
        return false;
    }

    // Binds (a non-empty value) or unbinds (empty) the account's phone number
    // or e-mail address; a bind may also set the first password. Refused when
    // another account holds the value.
    std::optional<Account> setIdentity(qint64 uid, bool phone, const QString& value,
                                       const QString& password) {
        std::lock_guard lock(m_mutex);
        if (!m_accounts.contains(uid)) return std::nullopt;
        for (const Account& a : m_accounts)
            if (a.uid != uid && !value.isEmpty() && (phone ? a.phone : a.email) == value) return std::nullopt;
        Account& a = m_accounts[uid];
        (phone ? a.phone : a.email) = value;
        // An empty password keeps the current one, so an unbinding changes only the identity.
        if (!password.isEmpty()) a.password = password;
        return a;
    }

    bool changePassword(qint64 uid, const QString& oldPassword, const QString& newPassword) {
        std::lock_guard lock(m_mutex);
        if (!m_accounts.contains(uid)) return false;
        Account& a = m_accounts[uid];
        // Fails for an account without a password, such as a social account that has not bound
        // one, and when the old digest differs.
        if (a.password.isEmpty() || a.password != oldPassword) return false;
        a.password = newPassword;
        return true;
    }

    std::optional<Account> byUid(qint64 uid) const {
        std::lock_guard lock(m_mutex);
        if (!m_accounts.contains(uid)) return std::nullopt;
        return m_accounts.value(uid);
    }

    // Matches either phone or e-mail; an empty identity matches nothing.
    std::optional<Account> byIdentity(const QString& identity) const {
        std::lock_guard lock(m_mutex);
        for (const Account& a : m_accounts)
            if (!identity.isEmpty() && (a.phone == identity || a.email == identity)) return a;
        return std::nullopt;
    }

    Account bySocial(const QString& platform, const QString& openId, const QString& nickname, int gender,
                     const QString& avatar) {
        std::lock_guard lock(m_mutex);
        // Platform and open id together form the key, so the same open id on the two platforms
        // makes two accounts.
        const QString key = platform + QLatin1Char(':') + openId;
        if (!m_social.contains(key)) {
            // Social uids count from 20001 by the number of social accounts made so far: the first
            // gets 20001, the second 20002.
            const qint64 uid = 20001 + m_social.size();
            m_social.insert(key, uid);
            // Made without a password and with the nickname, gender and avatar of the first
            // sign-in; later sign-ins with other values return the account unchanged.
            m_accounts.insert(uid, {uid,
                                    "",
                                    "",
                                    nickname.isEmpty() ? QStringLiteral("新用户") : nickname,
                                    "user",
                                    gender,
                                    {},
                                    avatar,
                                    {}});
        }
        return m_accounts.value(m_social.value(key));
    }

    QString signIn(qint64 uid) {
        // The key is AK, the uid in decimal, a dash and a random 64-bit number in lower-case hex;
        // nothing is stored, because byAccessKey reads the uid back from this form.
        return QStringLiteral("AK%1-%2").arg(uid).arg(QRandomGenerator::global()->generate64(), 0, 16);
    }

    std::optional<Account> byAccessKey(const QString& ak) const {
        // Only the exact form signIn produces names an account; any other string, the empty one
        // included, names none.
        static const QRegularExpression form(QStringLiteral("^AK(\\d+)-[0-9a-f]+$"));
        const auto match = form.match(ak);
        if (!match.hasMatch()) return std::nullopt;
        std::lock_guard lock(m_mutex);
        // Checked before the uid, so a signed-out key stays refused although its account still
        // exists.
        if (m_signedOut.contains(ak)) return std::nullopt;
        const qint64 uid = match.captured(1).toLongLong();
        if (!m_accounts.contains(uid)) return std::nullopt;
        return m_accounts.value(uid);
    }

    // Remembers the key itself, not the uid, so other keys of the same account keep working.
    void signOut(const QString& ak) {
        std::lock_guard lock(m_mutex);
        m_signedOut.insert(ak);
    }

private:
    mutable std::mutex m_mutex;
    QHash<qint64, Account> m_accounts;
    QHash<QString, qint64> m_social;
    QSet<QString> m_signedOut;
    int m_registered = 0;
    int m_avatars = 0;
};

// A function-local static, built once on first use even when routes on several threads reach it
// together.
Accounts& accounts() {
    static Accounts a;
    return a;
}

// Tickets an account has before its visitor claims, checks in or exchanges.
int ticketsAtStart(const Account& a) {
    // Painters start with 80 tickets, every other role with 20.
    return a.role == "painter" ? 80 : 20;
}

// The local date in ISO form, the day under which check-ins are looked up.
QString today() {
    return QDate::currentDate().toString(Qt::ISODate);
}

// The account's record as the visitor signed in with `ak` sees it: tickets,
// the day's check-in and guess game, and the likes are that visitor's; the
// posts and paintings are counted on the wall and in the gallery.
QJsonObject record(const demo::Context& ctx, const Account& a, const QString& ak) {
    const bool painter = a.role == "painter";
    const auto& visitors = demo::VisitorState::instance();
    // Visitor changes are kept per access key, not per account, so two keys of one account can
    // show different balances; with an empty key nothing is added, e.g. a painter always shows 80
    // to others.
    const int tickets = ticketsAtStart(a) + (ak.isEmpty() ? 0 : visitors.ticketChange(ak));
    const int likes = ak.isEmpty() ? 0 : visitors.likeCount(ak);
    const int guessed = !ak.isEmpty() && demo::guessPassedToday(ak) ? 1 : 0;
    // Some values appear twice under different keys: liked as a string beside likedNum, ticket
    // beside ticketNum; each pair is taken from one computed value.
    return {
        {"uid", a.uid},
        {"nickname", a.nickname},
        {"avatar", a.avatar.isEmpty()
                       ? demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(a.uid), 200, 200)
                       : a.avatar},
        {"email", a.email},
        {"phone", a.phone},
        {"gender", a.gender},
        {"guess_pass", guessed},
        {"liked", QString::number(likes)},
        {"picture", 0},
        {"role", a.role},
        {"signature", a.signature.value_or(painter ? QStringLiteral("画画的人") : QString())},
        {"likedNum", likes},
        {"originalNum", painter ? demo::paintingCount(a.uid) : 0},
        {"ticketNum", tickets},
        {"dailyCount", demo::dailyPostCount(a.uid)},
        {"password", a.password.isEmpty() ? 0 : 1},
        {"leveltitle", painter ? QStringLiteral("初级画师") : QStringLiteral("见习")},
        {"next_leveltitle", painter ? QStringLiteral("中级画师") : QStringLiteral("初级")},
        {"next_ticket", painter ? "30/100" : "5/20"},
        {"signed", !ak.isEmpty() && visitors.checkedIn(ak, today()) ? 1 : 0},
        {"levelnum", painter ? 2 : 1},
        {"ticket", tickets},
    };
}

void sendSignedIn(httplib::Response& res, const demo::Context& ctx, const Account& a) {
    // Each sign-in issues a new key and builds the record with it, so the answer shows that key's
    // own tickets, likes and check-in.
    const QString ak = accounts().signIn(a.uid);
    demo::sendJson(
        res, QJsonObject{
                 {"code", 1}, {"msg", QStringLiteral("登录成功")}, {"ak", ak}, {"info", record(ctx, a, ak)}});
}

// The numbers and addresses a code went to, as "type:identity".
class SentCodes {
public:
    // Type and identity are joined, so the same string sent as phone and as email counts
    // separately.
    void add(const QString& type, const QString& identity) {
        std::lock_guard lock(m_mutex);
        m_sent.insert(type + QLatin1Char(':') + identity);
    }
    bool contains(const QString& type, const QString& identity) const {
        std::lock_guard lock(m_mutex);
        return m_sent.contains(type + QLatin1Char(':') + identity);
    }

private:
    mutable std::mutex m_mutex;
    QSet<QString> m_sent;
};

SentCodes& sentCodes() {
    static SentCodes s;
    return s;
}

} // namespace

std::optional<QJsonObject> demo::accountProfile(const Context& ctx, qint64 uid, const QString& viewerAk) {
    // The viewer's key counts only when it names the very account shown; then the record carries
    // that key's tickets, likes and check-in, otherwise none of them.
    const auto own = accounts().byAccessKey(viewerAk);
    const bool mine = own && own->uid == uid;
    std::optional<Account> account = mine ? own : accounts().byUid(uid);
    if (!account) return std::nullopt;
    QJsonObject fields = record(ctx, *account, mine ? viewerAk : QString());
    // A public profile does not give away how to reach its user.
    for (const char* key : {"email", "phone", "password"})
        fields.remove(QLatin1String(key));
    // guessPass is added as a copy of guess_pass, which stays in the object as well.
    fields.insert("guessPass", fields.value("guess_pass"));
    return fields;
}

int demo::startingTickets(const QString& ak) {
    // Read through the key, so a malformed or signed-out key yields 0 rather than the account's
    // tickets.
    const auto account = accounts().byAccessKey(ak);
    return account ? ticketsAtStart(*account) : 0;
}

void demo::codeSent(const QString& type, const QString& identity) {
    // Records only the pair; the code accepted is always kDemoCode.
    sentCodes().add(type, identity);
}

DEMO_ROUTES(accounts) {
    server.Post("/user/login", [ctx](const httplib::Request& req, httplib::Response& res) {
        const QString identity = demo::param(req, "identity").trimmed();
        const QString password = demo::param(req, "password");
        if (identity.isEmpty() || password.isEmpty())
            return demo::sendError(res, QStringLiteral("请输入账号和密码"));
        const auto account = accounts().byIdentity(identity);
        if (!account) return demo::sendError(res, QStringLiteral("账号不存在"));
        // An account without a password, such as a social one, can never sign in this way,
        // whatever is sent.
        if (account->password.isEmpty() || password != account->password)
            return demo::sendError(res, QStringLiteral("密码错误"));
        sendSignedIn(res, ctx, *account);
    });

    server.Post("/user/channelLogin", [ctx](const httplib::Request& req, httplib::Response& res) {
        const QString platform = demo::param(req, "platform");
        const QString openId = demo::param(req, "openID");
        // Only the platforms "1" and "2" are accepted.
        if ((platform != "1" && platform != "2") || openId.isEmpty())
            return demo::sendError(res, QStringLiteral("参数错误"));
        bool ok = true;
        // A missing or non-numeric gender falls back to 0 instead of failing the request.
        const auto gender = demo::intParam(req, "gender", &ok);
        sendSignedIn(res, ctx,
                     accounts().bySocial(platform, openId, demo::param(req, "nickname"),
                                         ok && gender ? int(*gender) : 0, demo::param(req, "avatar")));
    });

    server.Post("/user/getUserInfo", [ctx](const httplib::Request& req, httplib::Response& res) {
        // Reads ak only from the parameters, not through accessKey, so a key carried only in the
        // header is refused here.
        const QString ak = demo::param(req, "ak");
        const auto account = accounts().byAccessKey(ak);
        if (!account) return demo::sendError(res, QStringLiteral("请先登录"));
        demo::sendJson(
            res, QJsonObject{{"code", 1}, {"msg", "ok"}, {"ak", ak}, {"info", record(ctx, *account, ak)}});
    });

    // Phone registration needs the demo code, sent to that very number;
    // e-mail registration sends only the address and the password, and takes
    // an address of the usual form.
    server.Post("/user/register", [ctx](const httplib::Request& req, httplib::Response& res) {
        static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        const QString identity = demo::param(req, "identity").trimmed();
        const QString password = demo::param(req, "password");
        const bool phone = demo::param(req, "type") == "phone";
        if (identity.isEmpty() || password.isEmpty())
            return demo::sendError(res, QStringLiteral("请填写账号和密码"));
        // Besides the code matching, the number must be one a code was sent to as type phone.
        if (phone && (demo::param(req, "code") != kDemoCode || !sentCodes().contains("phone", identity)))
            return demo::sendError(res, QStringLiteral("验证码错误"));
        if (!phone && !email.match(identity).hasMatch())
            return demo::sendError(res, QStringLiteral("邮箱格式不正确"));
        // Only one identity is set and the other left empty, which add skips when it checks for
        // clashes.
        const auto account = accounts().add(phone ? identity : QString(), phone ? QString() : identity,
                                            demo::param(req, "nickname").trimmed(), password);
        if (!account) return demo::sendError(res, QStringLiteral("该账号已注册"));
        sendSignedIn(res, ctx, *account);
    });

    server.Post("/user/findPassword", [](const httplib::Request& req, httplib::Response& res) {
        const QString password = demo::param(req, "password");
        if (password.isEmpty()) return demo::sendError(res, QStringLiteral("请填写新密码"));
        // Needs only the demo code, not a record of a code sent to that identity.
        if (demo::param(req, "code") != kDemoCode) return demo::sendError(res, QStringLiteral("验证码错误"));
        if (!accounts().setPassword(demo::param(req, "identity").trimmed(), password))
            return demo::sendError(res, QStringLiteral("账号不存在"));
        demo::sendJson(res, {{"code", 1}, {"msg", "ok"}, {"info", QStringLiteral("密码已重置，请重新登录")}});
    });

    // Profile edits of the signed-in account, answered as stored.
    server.Post("/api/updateUserInfo", [](const httplib::Request& req, httplib::Response& res) {
        const auto account = accounts().byAccessKey(demo::accessKey(req));
        if (!account) return demo::sendError(res, QStringLiteral("请先登录"));
        bool ok = true;
        const auto gender = demo::intParam(req, "gender", &ok);
        // The gender may be absent, keeping the stored one, but when given must be 0, 1 or 2; a
        // non-numeric value fails.
        if (!ok || (gender && *gender != 1 && *gender != 2 && *gender != 0))
            return demo::sendError(res, QStringLiteral("参数错误"));
        const QString nickname = demo::param(req, "nickname").trimmed();
        if (nickname.isEmpty()) return demo::sendError(res, QStringLiteral("昵称不能为空"));
        // The signature is stored as sent, empty included, while the nickname is trimmed and must
        // not be empty.
        const auto saved = accounts().updateProfile(account->uid, nickname, demo::param(req, "signature"),
                                                    gender ? int(*gender) : account->gender);
        demo::sendJson(res, {{"code", 1},
                             {"msg", "ok"},
                             {"info", QJsonObject{{"nickname", saved->nickname},
                                                  {"signature", saved->signature.value_or(QString())},
                                                  {"gender", saved->gender}}}});
    });

    // Takes the picture in "upfile" and answers a new avatar of the account.
    server.Post("/api/updateAvatar", [ctx](const httplib::Request& req, httplib::Response& res) {
        const auto account = accounts().byAccessKey(demo::accessKey(req));
        if (!account) return demo::sendError(res, QStringLiteral("请先登录"));
        // The file only has to be present and non-empty; the new avatar is a generated picture
        // URL, not the upload.
        if (!req.has_file("upfile") || req.get_file_value("upfile").content.empty())
            return demo::sendError(res, QStringLiteral("图片上传失败"));
        const auto saved = accounts().newAvatar(account->uid, ctx);
        demo::sendJson(res, {{"code", 1}, {"msg", "ok"}, {"avatar", saved->avatar}});
    });

    // Binding needs the demo code; a password-less account must set its
    // password with it. Unbinding needs the bound value itself.
    server.Post("/user/bind", [](const httplib::Request& req, httplib::Response& res) {
        const auto account = accounts().byAccessKey(demo::accessKey(req));
        if (!account) return demo::sendError(res, QStringLiteral("请先登录"));
        const QString type = demo::param(req, "type");
        const QString identity = demo::param(req, "identity").trimmed();
        if ((type != "phone" && type != "email") || identity.isEmpty())
            return demo::sendError(res, QStringLiteral("参数错误"));
        if (demo::param(req, "code") != kDemoCode) return demo::sendError(res, QStringLiteral("验证码错误"));
        // The uid parameter must repeat the signed-in account's uid.
        if (demo::param(req, "uid") != QString::number(account->uid))
            return demo::sendError(res, QStringLiteral("参数错误"));
        const QString password = demo::param(req, "password");
        // A password-less account must send a password, which becomes its first; an account that
        // has one may still send one, and setIdentity stores it.
        if (account->password.isEmpty() && password.isEmpty())
            return demo::sendError(res, QStringLiteral("请设置密码"));
        // Refused when another account already holds the identity.
        if (!accounts().setIdentity(account->uid, type == "phone", identity, password))
            return demo::sendError(res, QStringLiteral("该账号已被绑定"));
        demo::sendJson(res, {{"code", 1}, {"msg", "ok"}, {"info", QStringLiteral("绑定成功")}});
    });

    server.Post("/user/unbind", [](const httplib::Request& req, httplib::Response& res) {
        const auto account = accounts().byAccessKey(demo::accessKey(req));
        if (!account) return demo::sendError(res, QStringLiteral("请先登录"));
        const QString type = demo::param(req, "type");
        const QString identity = demo::param(req, "identity").trimmed();
        if (type != "phone" && type != "email") return demo::sendError(res, QStringLiteral("参数错误"));
        if (demo::param(req, "code") != kDemoCode) return demo::sendError(res, QStringLiteral("验证码错误"));
        const QString bound = type == "phone" ? account->phone : account->email;
        // The identity sent must equal the one bound; the password stays, so the account can still
        // change it here afterwards.
        if (bound.isEmpty() || bound != identity) return demo::sendError(res, QStringLiteral("账号未绑定"));
        // Empty value and password clear only that field.
        accounts().setIdentity(account->uid, type == "phone", QString(), QString());
        demo::sendJson(res, {{"code", 1}, {"msg", "ok"}, {"info", QStringLiteral("解绑成功")}});
    });

    server.Post("/api/changePassword", [](const httplib::Request& req, httplib::Response& res) {
        const auto account = accounts().byAccessKey(demo::accessKey(req));
        if (!account) return demo::sendError(res, QStringLiteral("请先登录"));
        const QString newPassword = demo::param(req, "newPassword");
        if (newPassword.isEmpty()) return demo::sendError(res, QStringLiteral("请填写新密码"));
        // The old digest is compared by changePassword itself; a password-less account always
        // fails here.
        if (!accounts().changePassword(account->uid, demo::param(req, "oldPassword"), newPassword))
            return demo::sendError(res, QStringLiteral("旧密码错误"));
        demo::sendJson(res, {{"code", 1}, {"msg", QStringLiteral("修改成功")}});
    });

    // The key is refused from now on.
    server.Post("/api/logout", [](const httplib::Request& req, httplib::Response& res) {
        const QString ak = demo::accessKey(req);
        // Checked first, so an unknown or already signed-out key gets the sign-in error instead of
        // being recorded again.
        if (!accounts().byAccessKey(ak)) return demo::sendError(res, QStringLiteral("请先登录"));
        accounts().signOut(ak);
        demo::sendJson(res, {{"code", 1}, {"msg", QStringLiteral("已退出")}});
    });

    // Signed as the push-token upload is; the demo accepts any key, so it
    // checks the form of the signature, not its value.
    server.Post("/api/feedback", [](const httplib::Request& req, httplib::Response& res) {
        static const QRegularExpression signature(QStringLiteral("^[0-9A-F]{32}$"));
        bool ok = true;
        const auto ts = demo::intParam(req, "ts", &ok);
        // The timestamp must be present and numeric; its value is never compared with the clock.
        if (!ok || !ts) return demo::sendError(res, QStringLiteral("参数错误"));
        // Any 32 upper-case hex characters pass, the form of a digest like the one md5() makes.
        if (!signature.match(demo::param(req, "sign")).hasMatch())
            return demo::sendError(res, QStringLiteral("签名错误"));
        if (demo::param(req, "mail").trimmed().isEmpty() || demo::param(req, "content").trimmed().isEmpty())
            return demo::sendError(res, QStringLiteral("请填写邮箱和内容"));
        // Nothing is stored; the reply only acknowledges the feedback.
        demo::sendJson(res, {{"code", 1}, {"msg", QStringLiteral("感谢反馈")}});
    });
}
