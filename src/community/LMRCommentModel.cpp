/*
 * Defines the JSON field tables that read comments and the comments they quote. Each entry maps a
 * JSON key to a member, and role values pass through a converter. The reply key builds a quote
 * only from a non-empty object. The tables are function-local statics, built on first use and
 * shared by every later read.
 */
#include "LMRCommentModel.h"

#include "shell/Function.h"

namespace {
// A string role goes through userRoleWithString, so "painter" gives 1 and any other text gives 0;
// a value that is not a string gives 0.
qint64 roleOf(const QVariant& value) {
    return value.typeId() == QMetaType::QString ? LMRCommentModel::userRoleWithString(value.toString()) : 0;
}
} // namespace

const records::Fields<LMRReplyCommentModel>& LMRReplyCommentModel::fields() {
    using namespace records;
    using R = LMRReplyCommentModel;
    static const Fields<R> table{
        id("uid", &R::uid, IdForm::Integer).jsonOnly(), text("nickname", &R::nickName).jsonOnly(),
        text("content", &R::content).jsonOnly(),        text("image", &R::image).jsonOnly(),
        integer("role", &R::role, &roleOf).jsonOnly(),
    };
    return table;
}

qint64 LMRCommentModel::userRoleWithString(const QString& role) {
    return role == QLatin1String("painter") ? 1 : 0;
}

const records::Fields<LMRCommentModel>& LMRCommentModel::fields() {
    using namespace records;
    using R = LMRCommentModel;
    // A quote is a non-empty object; anything else (an empty array or object,
    // null, a text or a number) gives a comment without one.
    auto quote = [](R& r, const QVariant& v) {
        // The emptiness check comes first, so an empty map gives nullptr rather than a quote with
        // blank fields.
        r.replyModel = !Function::empty(v) && v.typeId() == QMetaType::QVariantMap
                           ? std::make_shared<LMRReplyCommentModel>(v.toMap())
                           : nullptr;
    };
    static const Fields<R> table{
        id("uid", &R::uid, IdForm::Integer).jsonOnly(),
        id("cid", &R::cid).jsonOnly(),
        text("content", &R::content).jsonOnly(),
        integer("floor", &R::floor).jsonOnly(),
        integer("status", &R::status).jsonOnly(),
        text("nickname", &R::nickName).jsonOnly(),
        text("avatar", &R::avatar).jsonOnly(),
        integer("createTime", &R::createTime).jsonOnly(),
        text("image", &R::image).jsonOnly(),
        integer("role", &R::role, &roleOf).jsonOnly(),
        Field<R>("reply", quote, {}, {}),
    };
    return table;
}
