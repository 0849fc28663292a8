#pragma once

#include "core/RecordFields.h"
#include "shell/PostFields.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

// The painting and painter records of original works. Ids (`oid`, `pid`) are
// kept as text: a number the server sends becomes its decimal digits, and
// every consumer passes or compares them as text.

// One painting of the paintings feed and of a tag's results. The list that
// builds it fills pictureHeight and contentHeight (originals::measure), which
// are archived with it so that sizing a card never measures text.
class LMROriginalListModel : public records::Record<LMROriginalListModel>, public shell::Post {
public:
    static constexpr const char* ClassName = "LMROriginalListModel";
    static const records::Fields<LMROriginalListModel>& fields();
    LMROriginalListModel() = default;
    explicit LMROriginalListModel(const QVariantMap& json) { initWithModel(json); }

    core::PaintingId oid;
    QVariantList likedUsers; // dictionaries with `avatar` and `role`, as received
    qint64 pictureHeight = 0;
    double contentHeight = 0;
};
using LMROriginalListModelPtr = std::shared_ptr<LMROriginalListModel>;

// One painting on its detail screen.
class LMROriginalDetailModel : public records::Record<LMROriginalDetailModel>, public shell::Post {
public:
    static constexpr const char* ClassName = "LMROriginalDetailModel";
    static const records::Fields<LMROriginalDetailModel>& fields();
    LMROriginalDetailModel() = default;
    explicit LMROriginalDetailModel(const QVariantMap& json) { initWithModel(json); }

    core::PaintingId oid;
    qint64 author = 0;
    QVariantList likedUsers;
};
using LMROriginalDetailModelPtr = std::shared_ptr<LMROriginalDetailModel>;

// One painting of a user's own works grid.
class LMRUserOriginalModel : public records::Record<LMRUserOriginalModel> {
public:
    static constexpr const char* ClassName = "LMRUserOriginalModel";
    static const records::Fields<LMRUserOriginalModel>& fields();
    LMRUserOriginalModel() = default;
    explicit LMRUserOriginalModel(const QVariantMap& json) { initWithModel(json); }

    core::PaintingId pid; // JSON and archive key "id"
    QString picture;
    qint64 createTime = 0;
    QString like; // the count as text, "0" when the server sends none
};
using LMRUserOriginalModelPtr = std::shared_ptr<LMRUserOriginalModel>;

// The painter card of a painter page.
class LMRPaintingInfoModel : public records::Record<LMRPaintingInfoModel> {
public:
    static constexpr const char* ClassName = "LMRPaintingInfoModel";
    static const records::Fields<LMRPaintingInfoModel>& fields();
    LMRPaintingInfoModel() = default;
    explicit LMRPaintingInfoModel(const QVariantMap& json) { initWithModel(json); }

    core::UserId uid; // JSON and archive key "id"
    QString avatar;
    QString nickname;
    qint64 gender = 0; // 1 male, anything else shown as female
    qint64 likedNum = 0;
    qint64 guessPass = 0;
    qint64 originalNum = 0;
};
using LMRPaintingInfoModelPtr = std::shared_ptr<LMRPaintingInfoModel>;

// One row of the painter leaderboard (not archived).
class LMRPaintingLeaderboardModel {
public:
    LMRPaintingLeaderboardModel() = default;
    explicit LMRPaintingLeaderboardModel(const QVariantMap& json);

    core::UserId uid;
    QString avatar; // as received, no placeholder name
    QString nickName;
    qint64 num = 0; // likes on list type 1, paintings on type 2
    qint64 ranking = 0;
};
using LMRPaintingLeaderboardModelPtr = std::shared_ptr<LMRPaintingLeaderboardModel>;

namespace originals {

// The name of the placeholder picture, which also stands for a missing avatar.
inline constexpr char kAvatarDefault[] = "avatar-default";

// Takes the original `id` out of the cached list of the user's works under
// `worksKey` (by `pid`) and the cached list under `listKey` (by `oid`), both
// saved again (an absent list as an empty one).
void forgetCachedOriginal(const core::PaintingId& id, const QString& worksKey, const QString& listKey);

// Registers the archived records with the unarchiver.
void registerRecords();

} // namespace originals
