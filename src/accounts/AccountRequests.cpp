/*
 * Builds each accounts request by filling a field map for its endpoint and handing it to the
 * request layer's send or sendFor, together with the success and failure callbacks. Every password
 * goes through a one-way digest before it is placed in the fields. For sendFor, a small reader
 * turns a confirmed reply into a value, such as a signed-in user or a confirmation text, or into
 * nothing when the reply lacks it. Requests that change the signed-in record take
 * SignedInRecord::current() before sending, and their success callbacks write through that
 * snapshot rather than through whatever record is current when the reply arrives.
 */
#include "AccountRequests.h"

#include "core/Coerce.h"
#include "core/Function.h"
#include "core/LMRConstant.h"
#include "core/RequestLayer.h"
#include "core/SignedInRecord.h"
#include "platform/services/Services.h"

#include <QLoggingCategory>
#include <QSysInfo>

Q_LOGGING_CATEGORY(lcAccountRequests, "lumora.accounts.requests")

namespace accounts {

namespace {

using requests::Endpoint;
using requests::Params;
using requests::send;

// Every password field in this file is filled with this digest of the plain text, never with the
// plain text itself, so callers always pass plain passwords.
QString password(const QString& plain) {
    return FunctionBase::passwordDigest(plain);
}

// What a confirmation says: the text under `info`. A confirmation without
// one (no text, or an empty one) has nothing to say and is damaged.
std::optional<QString> confirmation(const ReplyEnvelope& reply) {
    const QVariant info = reply.info();
    // An `info` that is an object or a number, or text that is only whitespace such as "  ", gives
    // nullopt, which marks the confirmation as damaged.
    if (info.typeId() != QMetaType::QString || info.toString().trimmed().isEmpty()) return std::nullopt;
    return info.toString();
}

// The user a confirmed sign-in or registration signs in.
std::optional<LMRUserInfoModelPtr> signedInUser(const ReplyEnvelope& reply) {
    // A key that arrives as a number is read as its decimal text, as ids are.
    const QString ak = coerce::toString(reply.value(QLatin1String(LMRConstant::ParamAk)));
    // The access key is read from the root of the reply, while the user record is read from
    // `info`; both must be present.
    std::optional<QVariantMap> record = requests::infoObject(reply);
    if (ak.isEmpty() || !record) {
        qCWarning(lcAccountRequests) << "a sign-in reply without an access key or a user record";
        return std::nullopt;
    }
    // The root key overwrites any access key already inside `info`, so the model is built with the
    // one the reply carries at its root.
    record->insert(QLatin1String(LMRConstant::ParamAk), ak);
    return std::make_shared<LMRUserInfoModel>(*record);
}

// Sends a request that signs in.
void signIn(const Endpoint& endpoint, const QVariantMap& fields, QObject* context, SignedIn success,
            requests::Failed failure) {
    requests::sendFor(endpoint, fields, context, signedInUser, std::move(success), std::move(failure));
}

// A confirmed reply that carries nothing.
requests::Accepted handing(Done success) {
    // The reply's content is ignored, and a null success is allowed and simply skipped.
    return [success = std::move(success)](const ReplyEnvelope&) {
        if (success) success();
    };
}

const QString& weChat() {
    return platform::SocialService::kWeChatSession;
}

// The /user/channelLogin fields for a platform's profile; empty when the
// profile names no account.
QVariantMap channelLoginFields(const QString& platformName, const QVariantMap& profile) {
    // WeChat profiles carry their id under "openid" and are sent as platform "1"; every other
    // platform uses "uid" and platform "2".
    const bool isWeChat = platformName == weChat();
    const QString openId = coerce::toString(profile.value(isWeChat ? "openid" : "uid"));
    // An empty map tells channelLogin to send nothing and return false.
    if (openId.isEmpty()) return {};
    QVariantMap fields;
    fields.insert("platform", isWeChat ? "1" : "2");
    fields.insert("openID", openId);
    // The unionID comes from the social service's stored WeChat session account, not from the
    // profile.
    if (isWeChat) fields.insert("unionID", platform::Services::social().account(weChat()).unionId);
    fields.insert("nickname", coerce::toString(profile.value("screen_name")));
    qint64 gender = coerce::toInt(profile.value("gender"));
    // A gender of 0 is replaced by a per-platform default: 1 for WeChat, 2 for any other platform.
    if (gender == 0) gender = isWeChat ? 1 : 2;
    fields.insert("gender", gender);
    QString avatar = coerce::toString(profile.value("profile_image_url"));
    // The last path segment of a WeChat picture URL is its size; 132 is the
    // size the service keeps.
    if (isWeChat && !avatar.isEmpty()) avatar = avatar.chopped(1) + QStringLiteral("132");
    // For example, ".../0" becomes ".../132", because chopped(1) removes only the final character.
    fields.insert("avatar", avatar);
    return fields;
}

QLatin1String key(const char* name) {
    return QLatin1String(name);
}

} // namespace

void login(const QString& identity, const QString& plainPassword, SignedIn success, requests::Failed failure,
           QObject* context) {
    // The identity is sent as given, whether it is a phone number or an e-mail address; the server
    // tells them apart.
    signIn(Endpoint::post("login", LMRConstant::URLUserLogin(), Params::Common),
           {{key(LMRConstant::ParamIdentity), identity},
            {key(LMRConstant::ParamPassword), password(plainPassword)}},
           context, std::move(success), std::move(failure));
}

bool channelLogin(const QString& platformName, const QVariantMap& profile, SignedIn success,
                  requests::Failed failure, QObject* context) {
    const QVariantMap fields = channelLoginFields(platformName, profile);
    // Nothing is sent and no callback runs when the profile yields no account id.
    if (fields.isEmpty()) return false;
    signIn(Endpoint::post("channelLogin", LMRConstant::URLUserChannelLogin(), Params::Common), fields,
           context, std::move(success), std::move(failure));
    return true;
}

void phoneRegister(const PhoneRegistration& r, SignedIn success, requests::Failed failure, QObject* context) {
    // The type is fixed to "phone" here, while emailRegister sends no type at all.
    signIn(Endpoint::post("phoneRegister", LMRConstant::URLUserPhoneRegister(), Params::Common),
           {{key(LMRConstant::ParamType), QStringLiteral("phone")},
            {key(LMRConstant::ParamIdentity), r.phone},
            {key(LMRConstant::ParamPassword), password(r.password)},
            {key(LMRConstant::ParamCode), r.code},
            {QStringLiteral("nickname"), r.nickname}},
           context, std::move(success), std::move(failure));
}

void emailRegister(const QString& email, const QString& plainPassword, SignedIn success,
                   requests::Failed failure, QObject* context) {
    signIn(Endpoint::post("emailRegister", LMRConstant::URLUserEmailRegister(), Params::Common),
           {{key(LMRConstant::ParamIdentity), email},
            {key(LMRConstant::ParamPassword), password(plainPassword)}},
           context, std::move(success), std::move(failure));
}

void findPassword(const PasswordReset& reset, Confirmed success, requests::Failed failure, QObject* context) {
    // Success gets the server's confirmation text; a reply without usable text fails through the
    // confirmation reader.
    requests::sendFor(Endpoint::post("findPassword", LMRConstant::URLUserFindPassword(), Params::Common),
                      {{key(LMRConstant::ParamType), reset.type},
                       {key(LMRConstant::ParamIdentity), reset.identity},
                       {key(LMRConstant::ParamPassword), password(reset.password)},
                       {key(LMRConstant::ParamCode), reset.code}},
                      context, confirmation, std::move(success), std::move(failure));
}

void changePassword(const QString& oldPassword, const QString& newPassword, Done success,
                    requests::Failed failure, QObject* context) {
    // Both the old and the new password are digested the same way, so the server compares digests
    // with digests.
    send(Endpoint::post("changePassword", LMRConstant::URLApiChangePassword(), Params::Common),
         {{QStringLiteral("oldPassword"), password(oldPassword)},
          {QStringLiteral("newPassword"), password(newPassword)}},
         context, handing(std::move(success)), std::move(failure));
}

void bindIdentity(const Binding& b, Confirmed success, requests::Failed failure, QObject* context) {
    QVariantMap fields{{key(LMRConstant::ParamType), b.type},
                       {key(LMRConstant::ParamIdentity), b.identity},
                       {key(LMRConstant::ParamCode), b.code},
                       {QStringLiteral("uid"), b.uid}};
    // The password is added only when one is given, so binds that set no first password leave the
    // field out.
    if (!b.password.isEmpty()) fields.insert(key(LMRConstant::ParamPassword), password(b.password));
    // The snapshot is taken before the request is sent, so the success callback updates the record
    // of the user who sent it.
    const SignedInRecord sentFor = SignedInRecord::current();
    const Endpoint endpoint = b.bind ? Endpoint::post("bind", LMRConstant::URLUserBind(), Params::Common)
                                     : Endpoint::post("unbind", LMRConstant::URLUserUnbind(), Params::Common);
    requests::sendFor(
        endpoint, fields, context, confirmation,
        [b, sentFor, success = std::move(success)](const QString& message) {
            // A bind stores the identity in the record's phone or e-mail field, and an unbind
            // clears that field; only a bind sets the password flag.
            sentFor.change([&b](LMRUserInfoModel& user) {
                (b.isPhone ? user.phone : user.email) = b.bind ? b.identity : QString();
                if (b.bind) user.password = true;
            });
            if (success) success(message);
        },
        std::move(failure));
}

void updateUserInfo(const Profile& profile, Done success, requests::Failed failure, QObject* context) {
    const SignedInRecord sentFor = SignedInRecord::current();
    send(
        Endpoint::post("updateUserInfo", LMRConstant::URLApiUpdateUserInfo(), Params::Common),
        {{QStringLiteral("nickname"), profile.nickname},
         {QStringLiteral("signature"), profile.signature},
         {QStringLiteral("gender"), profile.gender}},
        context,
        [sentFor, success = std::move(success)](const ReplyEnvelope& reply) {
            // The saved values, when the confirmation carries them.
            if (const std::optional<QVariantMap> saved = requests::infoObject(reply)) {
                // The values the server echoes back are stored, not the values that were sent.
                sentFor.change([&saved](LMRUserInfoModel& user) {
                    user.nickName = coerce::toString(saved->value(QStringLiteral("nickname")));
                    user.signature = coerce::toString(saved->value(QStringLiteral("signature")));
                    user.gender = coerce::toInt(saved->value(QStringLiteral("gender")));
                });
            } else {
                qCWarning(lcAccountRequests) << "a confirmed profile save without the saved values";
            }
            if (success) success();
        },
        std::move(failure));
}

// The request has no fields; its body is the multipart JPEG upload, sent through the protected
// endpoint.
void updateAvatar(const QByteArray& jpeg, std::function<void(const SavedAvatar&)> success,
                  requests::Failed failure, QObject* context) {
    const SignedInRecord sentFor = SignedInRecord::current();
    requests::sendFor(
        Endpoint::protectedPost("updateAvatar", LMRConstant::URLApiUpdateAvatar(), Params::Common), {},
        context,
        [](const ReplyEnvelope& reply) -> std::optional<QString> {
            // The new address is read from the reply's root, not from `info`; a missing, non-text
            // or empty value gives nullopt.
            const QVariant avatar = reply.value(QStringLiteral("avatar"));
            if (avatar.typeId() == QMetaType::QString && !avatar.toString().isEmpty())
                return avatar.toString();
            qCWarning(lcAccountRequests) << "a confirmed avatar upload without the new avatar";
            return std::nullopt;
        },
        [sentFor, success = std::move(success)](const QString& url) {
            SavedAvatar saved;
            saved.url = url;
            // saved.user is filled only when change reports that the sender's record took the new
            // address; otherwise it stays null.
            if (sentFor.change([&saved](LMRUserInfoModel& user) { user.avatar = saved.url; }))
                saved.user = sentFor.user();
            // The returned function keeps the snapshot, so a picture loaded later still goes only
            // into the uploader's record.
            saved.keepPicture = [sentFor](const QImage& picture) {
                sentFor.change([&picture](LMRUserInfoModel& user) { user.avatarImage = picture; });
            };
            if (success) success(saved);
        },
        std::move(failure), requests::jpegUpload(jpeg));
}

void feedback(const QString& mail, const QString& content, Done success, requests::Failed failure,
              QObject* context) {
    // One timestamp is used both as the ts field and inside the signature, so the two always
    // match.
    const QString ts = FunctionBase::timestampSince1970();
    // The osv field is built with %f; for example, a product version of "17.4" becomes
    // "iOS-17.400000".
    send(Endpoint::post("feedback", LMRConstant::URLApiFeedback(), Params::Common),
         {{key(LMRConstant::ParamMail), mail},
          {key(LMRConstant::ParamContent), content},
          {key(LMRConstant::ParamTs), ts},
          {key(LMRConstant::ParamSign), FunctionBase::signWithMainParameter(mail, ts)},
          {key(LMRConstant::ParamOsv), QString::asprintf("iOS-%f", QSysInfo::productVersion().toDouble())}},
         context, handing(std::move(success)), std::move(failure));
}

void logout(Done success, requests::Failed failure, QObject* context) {
    // Logout sends no fields and ignores the reply's content; success runs once the reply is
    // confirmed.
    send(Endpoint::post("logout", LMRConstant::URLApiLogout(), Params::Common), {}, context,
         handing(std::move(success)), std::move(failure));
}

} // namespace accounts
