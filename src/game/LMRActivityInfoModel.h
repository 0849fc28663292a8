#pragma once

#include "core/RecordFields.h"
#include "shell/LMRWebViewController.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace game {

// One prize winner of an activity.
class LMRActivityPrizeUserModel : public records::Record<LMRActivityPrizeUserModel> {
public:
    static constexpr const char* ClassName = "LMRActivityPrizeUserModel";
    static const records::Fields<LMRActivityPrizeUserModel>& fields();
    LMRActivityPrizeUserModel() = default;
    explicit LMRActivityPrizeUserModel(const QVariantMap& json) { initWithModel(json); }

    core::UserId uid;
    QString nickName;
    QString avatar;
};
using LMRActivityPrizeUserModelPtr = std::shared_ptr<LMRActivityPrizeUserModel>;

// An activity as its detail screen sees it (the reply of /activity/detail).
// Read from JSON, `type` 0 (or missing, or not a number) is 1, `attr` and
// `shareUrl` are never null (empty when the server sends nothing) and
// `prizeUser` is a list (empty when missing). An archive is read back as it
// was written, without those defaults.
class LMRActivityInfoModel : public records::Record<LMRActivityInfoModel> {
public:
    static constexpr const char* ClassName = "LMRActivityInfoModel";
    static const records::Fields<LMRActivityInfoModel>& fields();
    LMRActivityInfoModel() = default;
    explicit LMRActivityInfoModel(const QVariantMap& json) { initWithModel(json); }

    core::ActivityId aid;
    QString title;
    QString coverImage;
    qint64 status = 0; // 0 ended, 1 running, 2 not yet started
    QString rule;      // HTML
    QString prize;
    qint64 createTime = 0;
    QList<LMRActivityPrizeUserModelPtr> prizeUser;
    qint64 like = 0;
    qint64 liked = 0;
    // Type 2: the question set's id; type 4: the text a new daily post starts
    // with; any other type: the address of the activity's web page.
    QString attr;
    QString shareUrl;
    qint64 type = 1; // 1 to 5

    // What the web page screen shares of the activity.
    LMRWebViewController::ActivityInfo activityInfo() const;

protected:
    void didReadJson() override;
};
using LMRActivityInfoModelPtr = std::shared_ptr<LMRActivityInfoModel>;

// One activity comment in the server's form. Nothing is archived; the detail
// list holds its comments as LMRCommentModel.
class LMRActivityCommentModel : public records::Record<LMRActivityCommentModel> {
public:
    static constexpr const char* ClassName = "LMRActivityCommentModel";
    static const records::Fields<LMRActivityCommentModel>& fields();
    LMRActivityCommentModel() = default;
    explicit LMRActivityCommentModel(const QVariantMap& json) { initWithModel(json); }

    core::UserId uid;
    core::ActivityId aid;
    core::CommentId cid;
    QString content;
    qint64 floor = 0;
    qint64 status = 0;
    QString nickName;
    QString avatar;
    qint64 createTime = 0;
    qint64 role = 0; // not sent: stays 0
};

// Lets the unarchiver make the archived activity records.
void registerActivityRecords();

} // namespace game
