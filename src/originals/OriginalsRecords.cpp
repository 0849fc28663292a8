/*
 * Defines the field tables that map JSON and archive keys to the members of the originals records,
 * along with record registration and cache cleanup. Each fields() builds its table once in a
 * function-local static and returns it by reference. The two post records extend shell::postFields
 * with their own id and extra fields, while the others list every field. forgetCachedOriginal
 * reads two cached lists, drops the matching record from each and saves both.
 */
#include "OriginalsRecords.h"

#include "core/CacheManager.h"
#include "core/Coerce.h"
#include "core/Function.h"
#include "shell/PostFields.h"

namespace originals {

// These four records must be registered before any archived list holding them is decoded.
void registerRecords() {
    LMROriginalListModel::registerForArchiving();
    LMROriginalDetailModel::registerForArchiving();
    LMRUserOriginalModel::registerForArchiving();
    LMRPaintingInfoModel::registerForArchiving();
}

// Ids are compared through toInt on both sides, so "07" and "7" match. Only the first match in
// each list is removed, and both lists are saved even when nothing was removed.
void forgetCachedOriginal(const core::PaintingId& id, const QString& worksKey, const QString& listKey) {
    auto works = CacheManager::records<LMRUserOriginalModel>(worksKey);
    for (qsizetype i = 0; i < works.size(); ++i)
        if (works.at(i)->pid.toInt() == id.toInt()) {
            works.removeAt(i);
            break;
        }
    auto list = CacheManager::records<LMROriginalListModel>(listKey);
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i)->oid.toInt() == id.toInt()) {
            list.removeAt(i);
            break;
        }
    CacheManager::saveRecords(works, worksKey);
    CacheManager::saveRecords(list, listKey);
}

} // namespace originals

namespace {

QString likeCount(const QVariant& value) {
    const QString text = coerce::toString(value);
    // An absent, empty or blank value becomes "0", so 5 gives "5" and null gives "0".
    return FunctionBase::empty(value) || text.isEmpty() ? QStringLiteral("0") : text;
}

// An array kept as received; anything else is no array.
QVariantList listOf(const QVariant& value) {
    // A map or a string gives an empty list instead of being converted.
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

// Builds a field from three closures: one reads JSON, one encodes and one decodes. Both reading
// paths go through listOf, so a non-array value stores an empty list.
template <class R> records::Field<R> list(const char* key, QVariantList R::*m) {
    return {key, [m](R& r, const QVariant& v) { r.*m = listOf(v); },
            [m](const R& r, platform::KeyedEncoder& c, const QString& k) { c.encode(k, r.*m); },
            [m](R& r, const platform::KeyedDecoder& c, const QString& k) { r.*m = listOf(c.decode(k)); }};
}

} // namespace

const records::Fields<LMROriginalListModel>& LMROriginalListModel::fields() {
    using namespace records;
    using R = LMROriginalListModel;
    // pictureHeight and contentHeight are marked archiveOnly, so they travel with the archived
    // record alongside the post fields and the text id.
    static const Fields<R> table = shell::postFields<R>(
        id("oid", &R::oid, IdForm::Text), {
                                              list("likedUsers", &R::likedUsers),
                                              integer("pictureHeight", &R::pictureHeight).archiveOnly(),
                                              number("contentHeight", &R::contentHeight).archiveOnly(),
                                          });
    return table;
}

const records::Fields<LMROriginalDetailModel>& LMROriginalDetailModel::fields() {
    using namespace records;
    using R = LMROriginalDetailModel;
    static const Fields<R> table =
        shell::postFields<R>(id("oid", &R::oid, IdForm::Text), {
                                                                   integer("author", &R::author),
                                                                   list("likedUsers", &R::likedUsers),
                                                               });
    return table;
}

const records::Fields<LMRUserOriginalModel>& LMRUserOriginalModel::fields() {
    using namespace records;
    using R = LMRUserOriginalModel;
    // This record does not use postFields: its table lists every key, and "id" maps to pid.
    static const Fields<R> table{
        id("id", &R::pid, IdForm::Text),
        text("picture", &R::picture),
        integer("createTime", &R::createTime),
        text("like", &R::like, &likeCount),
    };
    return table;
}

const records::Fields<LMRPaintingInfoModel>& LMRPaintingInfoModel::fields() {
    using namespace records;
    using R = LMRPaintingInfoModel;
    static const Fields<R> table{
        id("id", &R::uid, IdForm::Integer),      text("avatar", &R::avatar, &shell::avatarOrDefault),
        text("nickname", &R::nickname),          integer("gender", &R::gender),
        integer("likedNum", &R::likedNum),       integer("guessPass", &R::guessPass),
        integer("originalNum", &R::originalNum),
    };
    return table;
}

// Built straight from the JSON map with no field table, so it is never archived. Each value is
// coerced from its key.
LMRPaintingLeaderboardModel::LMRPaintingLeaderboardModel(const QVariantMap& json)
    : uid(coerce::toInt(json.value("id"))), avatar(coerce::toString(json.value("avatar"))),
      nickName(coerce::toString(json.value("nickname"))), num(coerce::toInt(json.value("num"))),
      ranking(coerce::toInt(json.value("ranking"))) {}
