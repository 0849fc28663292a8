/*
 * Implements each community request as an endpoint and a field map, both handed to the shared
 * request layer. Three helpers shape the replies: action folds success and failure into a single
 * ended callback, write reports a bare success, and listRequest reads records at a key path. Typed
 * public overloads build the raw field maps that the private map-taking overloads send. Every
 * operation passes its context to the request layer unchanged.
 */
#include "LMRConnectionHelper.h"

#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"
#include "core/RequestLayer.h"
#include "core/Session.h"
#include "shell/Function.h"

namespace {

using requests::Endpoint;
using requests::Params;

// An action: nothing when the server took it, else why not.
void action(const Endpoint& endpoint, const QVariantMap& fields, LMRConnectionHelper::Ended ended,
            QObject* context) {
    // Both outcomes end in the same callback: std::nullopt means the server took the action and an
    // Error says why not. An empty ended is allowed and is simply not called.
    requests::send(
        endpoint, fields, context,
        [ended](const ReplyEnvelope&) {
            if (ended) ended(std::nullopt);
        },
        [ended](const requests::Error& error) {
            if (ended) ended(error);
        });
}

// The rows under `info`.
template <class T> auto infoRecords() {
    // The reader is built on each call from a key path; the follow lists, the levels and the tasks
    // are read one level deep, under info.
    return requests::itemRecordsAt<T>({QStringLiteral("info")});
}

// The prizes under `info.data`: an empty one is a store without prizes,
// anything else that is no list a reply that cannot be read.
template <class T> auto prizeRecords() {
    // Prizes sit one level deeper, under info and then data.
    return requests::itemRecordsAt<T>({QStringLiteral("info"), QStringLiteral("data")});
}

template <class T, class Read>
void listRequest(const Endpoint& endpoint, const QVariantMap& fields, Read read,
                 LMRConnectionHelper::Records<T> success, requests::Failed failure, QObject* context) {
    // The read step turns the reply envelope into the value that success receives.
    requests::sendFor(endpoint, fields, context, std::move(read), std::move(success), std::move(failure));
}

// A POST whose success carries nothing.
void write(const Endpoint& endpoint, const QVariantMap& fields, LMRConnectionHelper::Done success,
           requests::Failed failure, QObject* context) {
    requests::send(
        endpoint, fields, context,
        [success](const ReplyEnvelope&) {
            // The envelope is dropped, so callers of write learn only that the POST succeeded.
            if (success) success();
        },
        failure);
}

QVariantMap userField(const core::UserId& uid) {
    // The id goes in its integer form under user_id, the key shared by follow, unfollow and both
    // follow lists.
    return {{QStringLiteral("user_id"), uid.toInt()}};
}

} // namespace

void LMRConnectionHelper::getAuthCode(const QVariantMap& fields, Done success, requests::Failed failure,
                                      QObject* context) {
    // Posted with the common parameters; success carries nothing back.
    write(Endpoint::post("sendCode", LMRConstant::URLUserSendCode(), Params::Common), fields, success,
          failure, context);
}

void LMRConnectionHelper::getAuthCode(const AuthCode& code, Done success, requests::Failed failure,
                                      QObject* context) {
    // The keys for type and identity come from shared constants, while send keeps the value the
    // form gave it.
    getAuthCode({{QLatin1String(LMRConstant::ParamType), code.type},
                 {QLatin1String(LMRConstant::ParamIdentity), code.identity},
                 {QStringLiteral("send"), code.send}},
                std::move(success), std::move(failure), context);
}

void LMRConnectionHelper::getUserinfo(const core::UserId& uid,
                                      std::function<void(const LMRGetUserInfoModelPtr&)> success,
                                      requests::Failed failure, QObject* context) {
    // The whole request and the reading of its reply are delegated to community::fetchProfile with
    // this model type.
    community::fetchProfile<LMRGetUserInfoModel>(uid, context, std::move(success), std::move(failure));
}

void LMRConnectionHelper::attentionUser(const core::UserId& uid, Ended ended, QObject* context) {
    action(Endpoint::post("follow_create", LMRConstant::URLSnsFollowCreate(), Params::Common), userField(uid),
           std::move(ended), context);
}

void LMRConnectionHelper::unattentionUser(const core::UserId& uid, Ended ended, QObject* context) {
    // Unfollow differs from follow only in its endpoint; both carry nothing but user_id.
    action(Endpoint::post("follow_destroy", LMRConstant::URLSnsFollowDestroy(), Params::Common),
           userField(uid), std::move(ended), context);
}

void LMRConnectionHelper::checkinSuccess(Ended ended, QObject* context) {
    // Check-in sends no fields beyond the common parameters.
    action(Endpoint::post("checkin", LMRConstant::URLSnsCheckin(), Params::Common), {}, std::move(ended),
           context);
}

void LMRConnectionHelper::completetaskUser(qint64 taskId, qint64 type, qint64 level, Ended ended,
                                           QObject* context) {
    const QVariantMap fields{{QStringLiteral("taskid"), taskId},
                             {QStringLiteral("tasktype"), type},
                             {QStringLiteral("tasklevel"), level}};
    action(Endpoint::post("completetask", LMRConstant::URLSnsCompletetask(), Params::Common), fields,
           std::move(ended), context);
}

void LMRConnectionHelper::getAttentionListUser(const core::UserId& uid, Records<LMRUserFansListModel> success,
                                               requests::Failed failure, QObject* context) {
    // The following and follower lists share the row model and the info path; only the endpoint
    // differs.
    listRequest(Endpoint::post("user_following", LMRConstant::URLSnsUserFollowing(), Params::Common),
                userField(uid), infoRecords<LMRUserFansListModel>(), std::move(success), std::move(failure),
                context);
}

void LMRConnectionHelper::getFansListUser(const core::UserId& uid, Records<LMRUserFansListModel> success,
                                          requests::Failed failure, QObject* context) {
    listRequest(Endpoint::post("user_followers", LMRConstant::URLSnsUserFollowers(), Params::Common),
                userField(uid), infoRecords<LMRUserFansListModel>(), std::move(success), std::move(failure),
                context);
}

void LMRConnectionHelper::getGiftListSuccess(Records<LMRGiftListModel> success, requests::Failed failure,
                                             QObject* context) {
    // The gift catalogue is a GET with no fields of its own.
    listRequest(Endpoint::get("gifts", LMRConstant::URLSnsGifts(), Params::Common), {},
                prizeRecords<LMRGiftListModel>(), std::move(success), std::move(failure), context);
}

void LMRConnectionHelper::getMyGiftListUser(qint64 type, Records<LMRMyGiftListModel> success,
                                            requests::Failed failure, QObject* context) {
    // type is passed through unchanged to pick which of the user's gifts are listed.
    listRequest(Endpoint::get("used_gifts", LMRConstant::URLSnsUsedGifts(), Params::Common),
                {{QStringLiteral("type"), type}}, prizeRecords<LMRMyGiftListModel>(), std::move(success),
                std::move(failure), context);
}

void LMRConnectionHelper::buyGiftWithInfo(const QVariantMap& order, Done success, requests::Failed failure,
                                          QObject* context) {
    write(Endpoint::post("buy_gift", LMRConstant::URLSnsBuyGift(), Params::Common), order, success, failure,
          context);
}

void LMRConnectionHelper::buyGiftWithInfo(const GiftOrder& order, Done success, requests::Failed failure,
                                          QObject* context) {
    // With no signed-in user the order is still sent, with uid 0.
    const LMRUserInfoModelPtr user = Session::currentUser();
    // type is fixed at 1. The form's texts go unchanged, with the addressee under name and the
    // address under the addres key.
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

void LMRConnectionHelper::getLevelListSuccess(Records<LMRLevelListModel> success, requests::Failed failure,
                                              QObject* context) {
    listRequest(Endpoint::get("get_level", LMRConstant::URLSnsGetLevel(), Params::Common), {},
                infoRecords<LMRLevelListModel>(), std::move(success), std::move(failure), context);
}

void LMRConnectionHelper::getTasksListSuccess(Records<LMRTasksListModel> success, requests::Failed failure,
                                              QObject* context) {
    listRequest(Endpoint::get("tasks", LMRConstant::URLSnsTasks(), Params::Common), {},
                infoRecords<LMRTasksListModel>(), std::move(success), std::move(failure), context);
}

void LMRConnectionHelper::getUserAddressSuccess(std::function<void(const QVariant&)> success,
                                                requests::Failed failure, QObject* context) {
    // Built without a Params argument, unlike every other endpoint in this file.
    requests::sendFor(
        Endpoint::get("shippingAddress", LMRConstant::URLUserShippingAddress()), {}, context,
        [](const ReplyEnvelope& reply) -> std::optional<QVariant> {
            // No address yet, or the address object.
            const QVariant data = reply.data();
            // A null data (no address stored) and an object both succeed; any other shape yields
            // std::nullopt, which the caller receives as a failure.
            if (data.isNull() || data.typeId() == QMetaType::QVariantMap) return data;
            return std::nullopt;
        },
        [success](const QVariant& address) {
            if (success) success(address);
        },
        std::move(failure));
}
