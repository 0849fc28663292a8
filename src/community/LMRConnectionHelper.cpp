#include "LMRConnectionHelper.h"

#include "core/Session.h"
#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"
#include "core/RequestLayer.h"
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

requests::Failed failing(LMRConnectionHelper::Failed failed) {
    return [failed = std::move(failed)](const HTTPError& error) {
        if (failed) failed(Error::failure(error));
    };
}

// An action: nothing when the server took it, else why not.
void action(const Endpoint& endpoint, const QVariantMap& fields, LMRConnectionHelper::Ended ended,
            QObject* context) {
    requests::send(
        endpoint, fields, context,
        [ended](const ReplyEnvelope& reply) {
            if (!ended) return;
            if (reply.isSuccess())
                ended(std::nullopt);
            else
                ended(Error::refusal(reply));
        },
        [ended](const HTTPError& error) {
            if (ended) ended(Error::failure(error));
        });
}

// A request whose `replied` runs on code 1; a refusal or a failure reaches `failed`.
void request(const Endpoint& endpoint, const QVariantMap& fields,
             std::function<void(const ReplyEnvelope&)> replied, LMRConnectionHelper::Failed failed,
             QObject* context) {
    requests::send(
        endpoint, fields, context,
        [replied = std::move(replied), failed](const ReplyEnvelope& reply) {
            if (reply.isSuccess())
                replied(reply);
            else if (failed)
                failed(Error::refusal(reply));
        },
        failing(failed));
}

template <class T>
void listRequest(const Endpoint& endpoint, const QVariantMap& fields, QVariant (*array)(const ReplyEnvelope&),
                 LMRConnectionHelper::Records<T> success, LMRConnectionHelper::Failed failure,
                 QObject* context) {
    request(
        endpoint, fields,
        [=](const ReplyEnvelope& reply) {
            if (success) success(recordsOfArray<T>(array(reply)));
        },
        failure, context);
}

// A POST whose success carries nothing.
void write(const Endpoint& endpoint, const QVariantMap& fields, LMRConnectionHelper::Done success,
           LMRConnectionHelper::Failed failure, QObject* context) {
    request(
        endpoint, fields,
        [success](const ReplyEnvelope&) {
            if (success) success();
        },
        failure, context);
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

void LMRConnectionHelper::getUserinfo(const core::UserId& uid,
                                      std::function<void(const LMRGetUserInfoModelPtr&)> success,
                                      std::function<void(const HTTPError&)> failure, QObject* context) {
    requests::send(
        get("userinfo", LMRConstant::URLUserUserinfo(), Params::Bare), {{QStringLiteral("id"), uid.toInt()}},
        context,
        [=](const ReplyEnvelope& reply) {
            if (reply.isSuccess()) {
                if (success) success(std::make_shared<LMRGetUserInfoModel>(reply.data().toMap()));
                return;
            }
            HTTPError refused;
            refused.kind = HTTPError::Refused;
            refused.description = QStringLiteral("refused with code %1").arg(reply.code());
            refused.reply = reply.root();
            if (failure) failure(refused);
        },
        [=](const HTTPError& error) {
            if (failure) failure(error);
        });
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
    requests::send(
        get("shippingAddress", LMRConstant::URLUserShippingAddress(), Params::Bare), {}, context,
        [=](const ReplyEnvelope& reply) {
            const QVariant data = reply.data();
            const bool address = data.isNull() || data.typeId() == QMetaType::QVariantMap;
            if (reply.isSuccess() && address) {
                if (success) success(data);
            } else if (failure) {
                failure();
            }
        },
        [=](const HTTPError&) {
            if (failure) failure();
        });
}
