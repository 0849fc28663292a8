#include "LMRSocialModels.h"

#include "core/Coerce.h"

using coerce::toInt;
using coerce::toString;

void LMRGetUserInfoModel::initWithModel(const QVariantMap& json) {
    LMRUserInfoModel::initWithModel(json);
    ak.clear();
    password = false;
    follow = toInt(json.value("follow"));
}

LMRUserFansListModel::LMRUserFansListModel(const QVariantMap& j)
    : uname(toString(j.value("uname"))), avatar(toString(j.value("avatar_small"))),
      state(toInt(j.value("follow_state").toMap().value("following"))), uid(toInt(j.value("uid"))) {}

LMRGiftListModel::LMRGiftListModel(const QVariantMap& j)
    : name(toString(j.value("name"))), image(toString(j.value("image"))), pid(toInt(j.value("id"))),
      score(toInt(j.value("score"))), stock(toInt(j.value("stock"))) {}

LMRMyGiftListModel::LMRMyGiftListModel(const QVariantMap& j)
    : name(toString(j.value("name"))), image_src(toString(j.value("image_src"))),
      date(toString(j.value("date"))), score(toInt(j.value("score"))), time(toInt(j.value("time"))),
      stock(toInt(j.value("stock"))) {}

LMRLevelListModel::LMRLevelListModel(const QVariantMap& j)
    : name(toString(j.value("name"))), image(toString(j.value("image"))), level(toInt(j.value("level"))),
      start(toInt(j.value("start"))), end(toInt(j.value("end"))) {}

LMRTasksSubListModel::LMRTasksSubListModel(const QVariantMap& j)
    : task_name(toString(j.value("task_name"))), task_desc(toString(j.value("task_desc"))),
      progress_rate(toString(j.value("progress_rate"))), task_level(toInt(j.value("task_level"))),
      ticket(toInt(j.value("ticket"))), status(coerce::toBool(j.value("status"))),
      task_id(toInt(j.value("id"))), task_type(toInt(j.value("task_type"))) {}

LMRTasksListModel::LMRTasksListModel(const QVariantMap& j)
    : task_type_name(toString(j.value("task_type_name"))) {
    initSubModel(j.value("tasks"));
}

void LMRTasksListModel::initSubModel(const QVariant& list) {
    tasks = recordsOfArray<LMRTasksSubListModel>(list);
}
