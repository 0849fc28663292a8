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
using requests::Write;

// Every accounts request is a POST with the common parameters.
Endpoint post(const char* name, const QString& url, Write write = Write::Plain) {
    Endpoint e;
    e.name = name;
    e.method = "POST";
    e.url = url;
    e.params = Params::Common;
    e.write = write;
    return e;
}

QString password(const QString& plain) {
    return FunctionBase::passwordDigest(plain);
}

QString infoText(const ReplyEnvelope& reply) {
    const QVariant info = reply.info();
    return info.typeId() == QMetaType::QString ? info.toString() : QString();
}

using Reading = requests::Accepted;

// What a confirmed reply hands each kind of caller: the reply itself, the
// text it confirms with, or nothing.
Reading handing(SignedIn success) {
    return success;
}
Reading handing(Confirmed success) {
    return [success = std::move(success)](const ReplyEnvelope& reply) {
        if (success) success(infoText(reply));
    };
}
Reading handing(Done success) {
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
    const bool isWeChat = platformName == weChat();
    const QString openId = coerce::toString(profile.value(isWeChat ? "openid" : "uid"));
    if (openId.isEmpty()) return {};
    QVariantMap fields;
    fields.insert("platform", isWeChat ? "1" : "2");
    fields.insert("openID", openId);
    if (isWeChat) fields.insert("unionID", platform::Services::social().account(weChat()).unionId);
    fields.insert("nickname", coerce::toString(profile.value("screen_name")));
    qint64 gender = coerce::toInt(profile.value("gender"));
    if (gender == 0) gender = isWeChat ? 1 : 2;
    fields.insert("gender", gender);
    QString avatar = coerce::toString(profile.value("profile_image_url"));
    // The last path segment of a WeChat picture URL is its size; 132 is the
    // size the service keeps.
    if (isWeChat && !avatar.isEmpty()) avatar = avatar.chopped(1) + QStringLiteral("132");
    fields.insert("avatar", avatar);
    return fields;
}

QLatin1String key(const char* name) {
    return QLatin1String(name);
}

} // namespace

void login(const QString& identity, const QString& plainPassword, SignedIn success, Failed failure,
           QObject* context) {
    send(post("login", LMRConstant::URLUserLogin()),
         {{key(LMRConstant::ParamIdentity), identity},
          {key(LMRConstant::ParamPassword), password(plainPassword)}},
         context, handing(std::move(success)), std::move(failure));
}

bool channelLogin(const QString& platformName, const QVariantMap& profile, SignedIn success, Failed failure,
                  QObject* context) {
    const QVariantMap fields = channelLoginFields(platformName, profile);
    if (fields.isEmpty()) return false;
    send(post("channelLogin", LMRConstant::URLUserChannelLogin()), fields, context,
         handing(std::move(success)), std::move(failure));
    return true;
}

void phoneRegister(const PhoneRegistration& r, SignedIn success, Failed failure, QObject* context) {
    send(post("phoneRegister", LMRConstant::URLUserPhoneRegister()),
         {{key(LMRConstant::ParamType), QStringLiteral("phone")},
          {key(LMRConstant::ParamIdentity), r.phone},
          {key(LMRConstant::ParamPassword), password(r.password)},
          {key(LMRConstant::ParamCode), r.code},
          {QStringLiteral("nickname"), r.nickname}},
         context, handing(std::move(success)), std::move(failure));
}

void emailRegister(const QString& email, const QString& plainPassword, SignedIn success, Failed failure,
                   QObject* context) {
    send(post("emailRegister", LMRConstant::URLUserEmailRegister()),
         {{key(LMRConstant::ParamIdentity), email},
          {key(LMRConstant::ParamPassword), password(plainPassword)}},
         context, handing(std::move(success)), std::move(failure));
}

void findPassword(const PasswordReset& reset, Confirmed success, Failed failure, QObject* context) {
    send(post("findPassword", LMRConstant::URLUserFindPassword()),
         {{key(LMRConstant::ParamType), reset.type},
          {key(LMRConstant::ParamIdentity), reset.identity},
          {key(LMRConstant::ParamPassword), password(reset.password)},
          {key(LMRConstant::ParamCode), reset.code}},
         context, handing(std::move(success)), std::move(failure));
}

void changePassword(const QString& oldPassword, const QString& newPassword, Done success, Failed failure,
                    QObject* context) {
    send(post("changePassword", LMRConstant::URLApiChangePassword()),
         {{QStringLiteral("oldPassword"), password(oldPassword)},
          {QStringLiteral("newPassword"), password(newPassword)}},
         context, handing(std::move(success)), std::move(failure));
}

void bindIdentity(const Binding& b, Confirmed success, Failed failure, QObject* context) {
    QVariantMap fields{{key(LMRConstant::ParamType), b.type},
                       {key(LMRConstant::ParamIdentity), b.identity},
                       {key(LMRConstant::ParamCode), b.code},
                       {QStringLiteral("uid"), b.uid}};
    if (!b.password.isEmpty()) fields.insert(key(LMRConstant::ParamPassword), password(b.password));
    const SignedInRecord sentFor = SignedInRecord::current();
    send(
        b.bind ? post("bind", LMRConstant::URLUserBind()) : post("unbind", LMRConstant::URLUserUnbind()),
        fields, context,
        [b, sentFor, success = std::move(success)](const ReplyEnvelope& reply) {
            sentFor.change([&b](LMRUserInfoModel& user) {
                (b.isPhone ? user.phone : user.email) = b.bind ? b.identity : QString();
                if (b.bind) user.password = true;
            });
            if (success) success(infoText(reply));
        },
        std::move(failure));
}

void updateUserInfo(const Profile& profile, Done success, Failed failure, QObject* context) {
    const SignedInRecord sentFor = SignedInRecord::current();
    send(
        post("updateUserInfo", LMRConstant::URLApiUpdateUserInfo()),
        {{QStringLiteral("nickname"), profile.nickname},
         {QStringLiteral("signature"), profile.signature},
         {QStringLiteral("gender"), profile.gender}},
        context,
        [sentFor, success = std::move(success)](const ReplyEnvelope& reply) {
            const QVariant info = reply.info();
            if (info.typeId() == QMetaType::QVariantMap) {
                const QVariantMap saved = info.toMap();
                sentFor.change([&saved](LMRUserInfoModel& user) {
                    user.nickName = coerce::toString(saved.value(QStringLiteral("nickname")));
                    user.signature = coerce::toString(saved.value(QStringLiteral("signature")));
                    user.gender = coerce::toInt(saved.value(QStringLiteral("gender")));
                });
            } else {
                qCWarning(lcAccountRequests) << "a confirmed profile save without the saved values";
            }
            if (success) success();
        },
        std::move(failure));
}

void updateAvatar(const QByteArray& jpeg, std::function<void(const SavedAvatar&)> success, Failed failure,
                  QObject* context) {
    const SignedInRecord sentFor = SignedInRecord::current();
    requests::sendFor(
        post("updateAvatar", LMRConstant::URLApiUpdateAvatar(), Write::Protected), {}, context,
        [](const ReplyEnvelope& reply) -> std::optional<QString> {
            const QVariant avatar = reply.value(QStringLiteral("avatar"));
            if (avatar.typeId() == QMetaType::QString && !avatar.toString().isEmpty())
                return avatar.toString();
            qCWarning(lcAccountRequests) << "a confirmed avatar upload without the new avatar";
            return std::nullopt;
        },
        [sentFor, success = std::move(success)](const QString& url) {
            SavedAvatar saved;
            saved.url = url;
            if (sentFor.change([&saved](LMRUserInfoModel& user) { user.avatar = saved.url; }))
                saved.user = sentFor.user();
            saved.keepPicture = [sentFor](const QImage& picture) {
                sentFor.change([&picture](LMRUserInfoModel& user) { user.avatarImage = picture; });
            };
            if (success) success(saved);
        },
        std::move(failure),
        [jpeg](MultipartFormData& form) {
            form.appendPartWithFileData(jpeg, QStringLiteral("upfile"), QStringLiteral("img.jpg"),
                                        QStringLiteral("image/jpeg"));
        });
}

void feedback(const QString& mail, const QString& content, Done success, Failed failure, QObject* context) {
    const QString ts = FunctionBase::timestampSince1970();
    send(post("feedback", LMRConstant::URLApiFeedback()),
         {{key(LMRConstant::ParamMail), mail},
          {key(LMRConstant::ParamContent), content},
          {key(LMRConstant::ParamTs), ts},
          {key(LMRConstant::ParamSign), FunctionBase::signWithMainParameter(mail, ts)},
          {key(LMRConstant::ParamOsv), QString::asprintf("iOS-%f", QSysInfo::productVersion().toDouble())}},
         context, handing(std::move(success)), std::move(failure));
}

void logout(Done success, Failed failure, QObject* context) {
    send(post("logout", LMRConstant::URLApiLogout()), {}, context, handing(std::move(success)),
         std::move(failure));
}

} // namespace accounts
