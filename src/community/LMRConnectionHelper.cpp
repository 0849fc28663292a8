#include "LMRConnectionHelper.h"

#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"
#include "core/RequestLayer.h"
#include "core/Session.h"
#include "shell/Function.h"

namespace {

using requests::Endpoint;
using requests::Params;
using Error = requests::Error;

Endpoint get(const char* name, const QString& url, Params params = Params::Common) {
    return {.name = name, .method = "GET", .url = url, .params = params};
}
Endpoint post(const char* name, const QString& url) {
    return {.name = name, .method = "POST", .url = url, .params = Params::Common};
}

// An action: nothing when the server took it, else why not.
void action(const Endpoint& endpoint, const QVariantMap& fields, LMRConnectionHelper::Ended ended,
            QObject* context) {
    requests::send(
        endpoint, fields, context,
        [ended](const ReplyEnvelope&) {
            if (ended) ended(std::nullopt);
        },
        [ended](const Error& error) {
            if (ended) ended(error);
        });
}

template <class T>
void listRequest(const Endpoint& endpoint, const QVariantMap& fields, QVariant (*array)(const ReplyEnvelope&),
                 LMRConnectionHelper::Records<T> success, LMRConnectionHelper::Failed failure,
                 QObject* context) {
    requests::send(
        endpoint, fields, context,
        [=](const ReplyEnvelope& reply) {
            if (success) success(recordsOfArray<T>(array(reply)));
        },
        failure);
}

// A POST whose success carries nothing.
void write(const Endpoint& endpoint, const QVariantMap& fields, LMRConnectionHelper::Done success,
           LMRConnectionHelper::Failed failure, QObject* context) {
    requests::send(
        endpoint, fields, context,
        [success](const ReplyEnvelope&) {
            if (success) success();
        },
        failure);
}

QVariant info(const ReplyEnvelope& reply) {
    return reply.info();
}
QVariant infoData(const ReplyEnvelope& reply) {
    return reply.info().toMap().value(QStringLiteral("data"));
}

QVariantMap userField(const core::UserId& uid) {
    return {{QStringLiteral("user_id"), uid.toInt()}};
}

} // namespace

void LMRConnectionHelper::getAuthCode(const QVariantMap& fields, Done success, Failed failure,
                                      QObject* context) {
    write(post("sendCode", LMRConstant::URLUserSendCode()), fields, success, failure, context);
}

void LMRConnectionHelper::getAuthCode(const AuthCode& code, Done success, Failed failure, QObject* context) {
    getAuthCode({{QLatin1String(LMRConstant::ParamType), code.type},
                 {QLatin1String(LMRConstant::ParamIdentity), code.identity},
                 {QStringLiteral("send"), code.send}},
                std::move(success), std::move(failure), context);
}

void LMRConnectionHelper::getUserinfo(const core::UserId& uid,
                                      std::function<void(const LMRGetUserInfoModelPtr&)> success,
                                      Failed failure, QObject* context) {
    requests::send(
        get("userinfo", LMRConstant::URLUserUserinfo(), Params::Bare), {{QStringLiteral("id"), uid.toInt()}},
        context,
        [success](const ReplyEnvelope& reply) {
            if (success) success(std::make_shared<LMRGetUserInfoModel>(reply.data().toMap()));
        },
        std::move(failure));
}

void LMRConnectionHelper::attentionUser(const core::UserId& uid, Ended ended, QObject* context) {
    action(post("follow_create", LMRConstant::URLSnsFollowCreate()), userField(uid), std::move(ended),
           context);
}

void LMRConnectionHelper::unattentionUser(const core::UserId& uid, Ended ended, QObject* context) {
    action(post("follow_destroy", LMRConstant::URLSnsFollowDestroy()), userField(uid), std::move(ended),
           context);
}

void LMRConnectionHelper::checkinSuccess(Ended ended, QObject* context) {
    action(post("checkin", LMRConstant::URLSnsCheckin()), {}, std::move(ended), context);
}

void LMRConnectionHelper::completetaskUser(qint64 taskId, qint64 type, qint64 level, Ended ended,
                                           QObject* context) {
    const QVariantMap fields{{QStringLiteral("taskid"), taskId},
                             {QStringLiteral("tasktype"), type},
                             {QStringLiteral("tasklevel"), level}};
    action(post("completetask", LMRConstant::URLSnsCompletetask()), fields, std::move(ended), context);
}

void LMRConnectionHelper::getAttentionListUser(const core::UserId& uid, Records<LMRUserFansListModel> success,
                                               Failed failure, QObject* context) {
    listRequest(post("user_following", LMRConstant::URLSnsUserFollowing()), userField(uid), info, success,
                failure, context);
}

void LMRConnectionHelper::getFansListUser(const core::UserId& uid, Records<LMRUserFansListModel> success,
                                          Failed failure, QObject* context) {
    listRequest(post("user_followers", LMRConstant::URLSnsUserFollowers()), userField(uid), info, success,
                failure, context);
}

void LMRConnectionHelper::getGiftListSuccess(Records<LMRGiftListModel> success, Failed failure,
                                             QObject* context) {
    listRequest(get("gifts", LMRConstant::URLSnsGifts()), {}, infoData, success, failure, context);
}

void LMRConnectionHelper::getMyGiftListUser(qint64 type, Records<LMRMyGiftListModel> success, Failed failure,
                                            QObject* context) {
    listRequest(get("used_gifts", LMRConstant::URLSnsUsedGifts()), {{QStringLiteral("type"), type}}, infoData,
                success, failure, context);
}

void LMRConnectionHelper::buyGiftWithInfo(const QVariantMap& order, Done success, Failed failure,
                                          QObject* context) {
    write(post("buy_gift", LMRConstant::URLSnsBuyGift()), order, success, failure, context);
}

void LMRConnectionHelper::buyGiftWithInfo(const GiftOrder& order, Done success, Failed failure,
                                          QObject* context) {
    const LMRUserInfoModelPtr user = Session::currentUser();
    buyGiftWithInfo({{QStringLiteral("id"), order.giftId},
                     {QStringLiteral("uid"), user ? user->uid.toInt() : 0},
                     {QStringLiteral("num"), order.num},
                     {QStringLiteral("type"), 1},
                     {QStringLiteral("addres"), order.address},
                     {QStringLiteral("say"), order.say},
                     {QStringLiteral("name"), order.addressee},
                     {QStringLiteral("phone"), order.phone}},
                    std::move(success), std::move(failure), context);
}

void LMRConnectionHelper::getLevelListSuccess(Records<LMRLevelListModel> success, Failed failure,
                                              QObject* context) {
    listRequest(get("get_level", LMRConstant::URLSnsGetLevel()), {}, info, success, failure, context);
}

void LMRConnectionHelper::getTasksListSuccess(Records<LMRTasksListModel> success, Failed failure,
                                              QObject* context) {
    listRequest(get("tasks", LMRConstant::URLSnsTasks()), {}, info, success, failure, context);
}

void LMRConnectionHelper::getUserAddressSuccess(std::function<void(const QVariant&)> success, Done failure,
                                                QObject* context) {
    requests::sendFor(
        get("shippingAddress", LMRConstant::URLUserShippingAddress(), Params::Bare), {}, context,
        [](const ReplyEnvelope& reply) -> std::optional<QVariant> {
            // No address yet, or the address object.
            const QVariant data = reply.data();
            if (data.isNull() || data.typeId() == QMetaType::QVariantMap) return data;
            return std::nullopt;
        },
        [success](const QVariant& address) {
            if (success) success(address);
        },
        [failure](const Error&) {
            if (failure) failure();
        });
}
