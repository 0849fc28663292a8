#include "LMRCommentModel.h"

#include "core/Coerce.h"
#include "shell/Function.h"

namespace {
QString text(const QVariantMap& json, const char* key) {
    return coerce::toString(json.value(QLatin1String(key)));
}
qint64 integer(const QVariantMap& json, const char* key) {
    return coerce::toInt(json.value(QLatin1String(key)));
}
qint64 role(const QVariantMap& json) {
    const QVariant value = json.value(QStringLiteral("role"));
    return value.typeId() == QMetaType::QString ? LMRCommentModel::userRoleWithString(value.toString()) : 0;
}
} // namespace

void LMRReplyCommentModel::initWithModel(const QVariantMap& json) {
    uid = integer(json, "uid");
    nickName = text(json, "nickname");
    content = text(json, "content");
    image = text(json, "image");
    role = ::role(json);
}

qint64 LMRCommentModel::userRoleWithString(const QString& role) {
    return role == QLatin1String("painter") ? 1 : 0;
}

void LMRCommentModel::initWithModel(const QVariantMap& json) {
    uid = integer(json, "uid");
    cid = coerce::asReceived(json.value(QStringLiteral("cid")));
    content = text(json, "content");
    floor = integer(json, "floor");
    status = integer(json, "status");
    nickName = text(json, "nickname");
    avatar = text(json, "avatar");
    createTime = integer(json, "createTime");
    image = text(json, "image");
    role = ::role(json);
    // A quote is a non-empty object; anything else (an empty array or object,
    // null, a text or a number) gives a comment without one.
    const QVariant reply = json.value(QStringLiteral("reply"));
    replyModel = nullptr;
    if (!Function::empty(reply) && reply.typeId() == QMetaType::QVariantMap)
        replyModel = std::make_shared<LMRReplyCommentModel>(reply.toMap());
}
