/*
 * Builds the endpoints for the shell's three requests and sends them through the requests layer.
 * Only the start-picture request parses its reply, through `startPictureOf`. The token upload
 * ignores the body, and the statistic passes no callback at all.
 */
#include "ShellRequests.h"

#include "Function.h"
#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"

namespace shell {

namespace {

requests::Endpoint startPictureEndpoint() {
    return requests::Endpoint::get("openScreen", LMRConstant::URLStartupOpenScreen());
}

// within(30) gives this request the 30-second limit that the header promises.
requests::Endpoint deviceTokenEndpoint() {
    return requests::Endpoint::post("registerToken", LMRConstant::URLUserRegisterToken(),
                                    requests::Params::Common)
        .within(30);
}

requests::Endpoint statisticsEndpoint() {
    return requests::Endpoint::post("statistics", LMRConstant::URLApiStatistics(), requests::Params::Common);
}

// The picture `data` names; a null record when it names none.
std::optional<LMROpenScreenModelPtr> startPictureOf(const ReplyEnvelope& reply) {
    // There are three outcomes. No value at all when `data` is not an object or `image` is not
    // text; the header calls this Damaged. An empty pointer when `image` is empty, which withdraws
    // the picture. Otherwise a record built from the whole `data` map.
    const std::optional<QVariantMap> data = requests::dataObject(reply);
    if (!data) return std::nullopt;
    const QVariant image = data->value(QStringLiteral("image"));
    // The emptiness check comes before the type check, so an `image` that Function::empty counts
    // as empty withdraws the picture whatever its type.
    if (Function::empty(image)) return LMROpenScreenModelPtr();
    if (image.typeId() != QMetaType::QString) return std::nullopt;
    return std::make_shared<LMROpenScreenModel>(*data);
}

} // namespace

void nextStartPicture(QObject* context, std::function<void(const LMROpenScreenModelPtr& next)> loaded,
                      requests::Failed failed) {
    requests::sendFor(startPictureEndpoint(), {}, context, startPictureOf, std::move(loaded),
                      std::move(failed));
}

requests::Operation uploadDeviceToken(const QString& token, std::function<void()> uploaded) {
    // The same timestamp is both sent as `ts` and signed together with the token, so the two must
    // come from this one value.
    const QString ts = Function::timestampSince1970();
    const QVariantMap fields{{QStringLiteral("token"), token},
                             {QStringLiteral("ts"), ts},
                             {QStringLiteral("sign"), Function::signWithMainParameter(token, ts)}};
    // With no context object, `uploaded` is tied to no object's lifetime and can run after its
    // caller has gone.
    return requests::send(deviceTokenEndpoint(), fields, nullptr,
                          [uploaded = std::move(uploaded)](const ReplyEnvelope&) {
                              if (uploaded) uploaded();
                          });
}

void sendStatistic(const QVariantMap& fields) {
    // Sent with no context and no callback, so the answer is dropped.
    requests::send(statisticsEndpoint(), fields, nullptr, {});
}

} // namespace shell
