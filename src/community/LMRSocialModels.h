#pragma once

#include "core/LMRUserInfoModel.h"
#include "core/RecordFields.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

// Records of the community's account and social replies, built by
// LMRConnectionHelper from one JSON object each. None of them is archived.

// One user's public profile: the fields of the signed-in record plus whether
// the signed-in user follows this one. Readers copy fields from it; it is
// never stored, and never stands for the signed-in user (no access key, no
// password flag).
class LMRGetUserInfoModel : public LMRUserInfoModel {
public:
    static const records::Fields<LMRGetUserInfoModel>& fields();
    LMRGetUserInfoModel() = default;
    explicit LMRGetUserInfoModel(const QVariantMap& json) { initWithModel(json); }
    void initWithModel(const QVariantMap& json);
    QString className() const override { return QStringLiteral("LMRGetUserInfoModel"); }

    qint64 follow = 0; // not 0: the signed-in user follows this user
};

// A row of the following and follower lists.
struct LMRUserFansListModel {
    static const records::Fields<LMRUserFansListModel>& fields();
    explicit LMRUserFansListModel(const QVariantMap& json) { fields().read(*this, json); }
    QString uname;
    QString avatar;   // avatar_small
    qint64 state = 0; // follow_state.following: 1 when the signed-in user follows this user
    core::UserId uid;
    QString role; // never filled
};

// A prize on offer in the ticket store.
struct LMRGiftListModel {
    static const records::Fields<LMRGiftListModel>& fields();
    explicit LMRGiftListModel(const QVariantMap& json) { fields().read(*this, json); }
    QString name;
    QString image;
    qint64 pid = 0; // id
    qint64 score = 0;
    qint64 stock = 0;
};

// A prize the user has exchanged.
struct LMRMyGiftListModel {
    static const records::Fields<LMRMyGiftListModel>& fields();
    explicit LMRMyGiftListModel(const QVariantMap& json) { fields().read(*this, json); }
    QString name;
    QString image_src;
    QString date;
    qint64 score = 0;
    qint64 time = 0;
    qint64 stock = 0;
};

// One level of the level table and its experience range.
struct LMRLevelListModel {
    static const records::Fields<LMRLevelListModel>& fields();
    explicit LMRLevelListModel(const QVariantMap& json) { fields().read(*this, json); }
    QString name;
    QString image;
    qint64 level = 0;
    qint64 start = 0;
    qint64 end = 0;
};

// One task of a task group.
struct LMRTasksSubListModel {
    static const records::Fields<LMRTasksSubListModel>& fields();
    explicit LMRTasksSubListModel(const QVariantMap& json) { fields().read(*this, json); }
    QString task_name;
    QString task_desc;
    QString progress_rate;
    qint64 task_level = 0;
    qint64 ticket = 0;
    bool status = false;
    qint64 task_id = 0; // id
    qint64 task_type = 0;
};

// A group of tasks under its heading.
struct LMRTasksListModel {
    static const records::Fields<LMRTasksListModel>& fields();
    explicit LMRTasksListModel(const QVariantMap& json) { fields().read(*this, json); }
    void initSubModel(const QVariant& tasks);
    QString task_type_name;
    QList<std::shared_ptr<LMRTasksSubListModel>> tasks;
};

using LMRGetUserInfoModelPtr = std::shared_ptr<LMRGetUserInfoModel>;
using LMRUserFansListModelPtr = std::shared_ptr<LMRUserFansListModel>;
using LMRGiftListModelPtr = std::shared_ptr<LMRGiftListModel>;
using LMRMyGiftListModelPtr = std::shared_ptr<LMRMyGiftListModel>;
using LMRLevelListModelPtr = std::shared_ptr<LMRLevelListModel>;
using LMRTasksListModelPtr = std::shared_ptr<LMRTasksListModel>;
