/*
 * Sets out how each activity record is read from the server's JSON and how it is written to and
 * read back from the archive, as one static field table per record type. A record read from JSON
 * then gets its defaults in didReadJson, so an archive keeps the values it was written with.
 * registerActivityRecords lets the unarchiver make the two archived types.
 */
#include "LMRActivityInfoModel.h"

#include "core/Function.h"

namespace game {

namespace {

// A text kept as it is in the archive: a null text writes nothing and reads
// back null.
template <class R> records::Field<R> nullableText(const char* key, QString R::*m) {
    // Unlike a plain text field, the write step skips a null value entirely, so the archive holds
    // no key for it.
    return {key, [m](R& r, const QVariant& v) { r.*m = coerce::toString(v); },
            [m](const R& r, platform::KeyedEncoder& c, const QString& k) {
                if (!(r.*m).isNull()) c.encode(k, r.*m);
            },
            [m](R& r, const platform::KeyedDecoder& c, const QString& k) { r.*m = c.decodeString(k); }};
}

} // namespace

const records::Fields<LMRActivityPrizeUserModel>& LMRActivityPrizeUserModel::fields() {
    using namespace records;
    using R = LMRActivityPrizeUserModel;
    // Built once, on the first call, and shared by every later call; each key is the server's
    // field name.
    static const Fields<R> table{
        id("id", &R::uid, IdForm::Integer),
        text("nickname", &R::nickName),
        text("avatar", &R::avatar),
    };
    return table;
}

const records::Fields<LMRActivityInfoModel>& LMRActivityInfoModel::fields() {
    using namespace records;
    using R = LMRActivityInfoModel;
    static const Fields<R> table{
        id("id", &R::aid, IdForm::Integer),
        text("title", &R::title),
        text("image", &R::coverImage),
        integer("status", &R::status),
        text("rule", &R::rule),
        text("prize", &R::prize),
        integer("createTime", &R::createTime),
        nestedList("prizeUser", &R::prizeUser),
        integer("like", &R::like),
        integer("liked", &R::liked),
        nullableText("attr", &R::attr),
        nullableText("shareUrl", &R::shareUrl),
        integer("type", &R::type),
    };
    return table;
}

void LMRActivityInfoModel::didReadJson() {
    // Runs only after a JSON read. A type of 0 becomes 1, and a null or empty attr or shareUrl
    // becomes a non-null empty string, which nullableText then writes to the archive rather than
    // leaving out.
    if (type == 0) type = 1;
    if (attr.isEmpty()) attr = QStringLiteral("");
    if (shareUrl.isEmpty()) shareUrl = QStringLiteral("");
}

LMRWebViewController::ActivityInfo LMRActivityInfoModel::activityInfo() const {
    return {title, coverImage, shareUrl};
}

const records::Fields<LMRActivityCommentModel>& LMRActivityCommentModel::fields() {
    using namespace records;
    using R = LMRActivityCommentModel;
    static const Fields<R> table{
        id("uid", &R::uid, IdForm::Integer),   id("aid", &R::aid, IdForm::Integer),
        id("id", &R::cid, IdForm::Integer),    text("content", &R::content),
        integer("floor", &R::floor),           integer("status", &R::status),
        text("nickname", &R::nickName),        text("avatar", &R::avatar),
        integer("createTime", &R::createTime),
    };
    return table;
}

void registerActivityRecords() {
    // LMRActivityCommentModel is not registered, since it is never archived.
    LMRActivityInfoModel::registerForArchiving();
    LMRActivityPrizeUserModel::registerForArchiving();
}

} // namespace game
