/*
 * Describes how each community record is read from one JSON object. Every type has a static field
 * table, built on the first call to fields(), which maps JSON keys to members; the constructors
 * hand the JSON to that table. All entries are jsonOnly. The public profile reuses the signed-in
 * user's table and adds a follow flag. A task group reads its nested task array through a custom
 * field that builds one sub-record per element.
 */
#include "LMRSocialModels.h"

using namespace records;

const Fields<LMRGetUserInfoModel>& LMRGetUserInfoModel::fields() {
    using R = LMRGetUserInfoModel;
    // The parent's table comes first, followed by the extra follow entry.
    static const Fields<R> table{LMRUserInfoModel::fields(), {integer("follow", &R::follow).jsonOnly()}};
    return table;
}

void LMRGetUserInfoModel::initWithModel(const QVariantMap& json) {
    fields().read(*this, json);
    // Cleared after reading, so a profile never carries an access key or a password flag, even if
    // the JSON contains them.
    ak.clear();
    password = false;
}

const Fields<LMRUserFansListModel>& LMRUserFansListModel::fields() {
    using R = LMRUserFansListModel;
    // follow_state is an object; the converter takes its "following" member, so {"following": 1}
    // gives state 1.
    static const Fields<R> table{
        text("uname", &R::uname).jsonOnly(),
        text("avatar_small", &R::avatar).jsonOnly(),
        integer("follow_state", &R::state,
                [](const QVariant& v) { return coerce::toInt(v.toMap().value(QStringLiteral("following"))); })
            .jsonOnly(),
        id("uid", &R::uid, IdForm::Integer).jsonOnly(),
    };
    return table;
}

const Fields<LMRGiftListModel>& LMRGiftListModel::fields() {
    using R = LMRGiftListModel;
    static const Fields<R> table{
        text("name", &R::name).jsonOnly(),      text("image", &R::image).jsonOnly(),
        integer("id", &R::pid).jsonOnly(),      integer("score", &R::score).jsonOnly(),
        integer("stock", &R::stock).jsonOnly(),
    };
    return table;
}

const Fields<LMRMyGiftListModel>& LMRMyGiftListModel::fields() {
    using R = LMRMyGiftListModel;
    static const Fields<R> table{
        text("name", &R::name).jsonOnly(),    text("image_src", &R::image_src).jsonOnly(),
        text("date", &R::date).jsonOnly(),    integer("score", &R::score).jsonOnly(),
        integer("time", &R::time).jsonOnly(), integer("stock", &R::stock).jsonOnly(),
    };
    return table;
}

const Fields<LMRLevelListModel>& LMRLevelListModel::fields() {
    using R = LMRLevelListModel;
    static const Fields<R> table{
        text("name", &R::name).jsonOnly(),      text("image", &R::image).jsonOnly(),
        integer("level", &R::level).jsonOnly(), integer("start", &R::start).jsonOnly(),
        integer("end", &R::end).jsonOnly(),
    };
    return table;
}

const Fields<LMRTasksSubListModel>& LMRTasksSubListModel::fields() {
    using R = LMRTasksSubListModel;
    static const Fields<R> table{
        text("task_name", &R::task_name).jsonOnly(),
        text("task_desc", &R::task_desc).jsonOnly(),
        text("progress_rate", &R::progress_rate).jsonOnly(),
        integer("task_level", &R::task_level).jsonOnly(),
        integer("ticket", &R::ticket).jsonOnly(),
        boolean("status", &R::status).jsonOnly(),
        integer("id", &R::task_id).jsonOnly(),
        integer("task_type", &R::task_type).jsonOnly(),
    };
    return table;
}

const Fields<LMRTasksListModel>& LMRTasksListModel::fields() {
    using R = LMRTasksListModel;
    static const Fields<R> table{
        text("task_type_name", &R::task_type_name).jsonOnly(),
        Field<R>("tasks", [](R& r, const QVariant& v) { r.initSubModel(v); }, {}, {}),
    };
    return table;
}

void LMRTasksListModel::initSubModel(const QVariant& list) {
    // Replaces the list with one record built from each element of the array.
    tasks = recordsOfArray<LMRTasksSubListModel>(list);
}
