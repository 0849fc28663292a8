#pragma once

#include "core/RecordFields.h"

#include <QString>
#include <QVariantMap>
#include <memory>

namespace game {

// One activity of the activity list; kept under KeyActivityList.
class LMRActivityListModel : public records::Record<LMRActivityListModel> {
public:
    static constexpr const char* ClassName = "LMRActivityListModel";
    static const records::Fields<LMRActivityListModel>& fields();
    LMRActivityListModel() = default;
    explicit LMRActivityListModel(const QVariantMap& json) { initWithModel(json); }

    core::ActivityId aid;
    QString title;
    QString coverImage;
    qint64 status = 0; // 1 running, 0 ended, 2 coming
};
using LMRActivityListModelPtr = std::shared_ptr<LMRActivityListModel>;

// One banner of the game news. `gid` is kept as text (a number as its digits).
class LMRGameNewsADModel : public records::Record<LMRGameNewsADModel> {
public:
    static constexpr const char* ClassName = "LMRGameNewsADModel";
    static const records::Fields<LMRGameNewsADModel>& fields();
    LMRGameNewsADModel() = default;
    explicit LMRGameNewsADModel(const QVariantMap& json) { initWithModel(json); }

    QString pid;
    QString url;
    QString coverImage;
    QString title;
    QString type; // "post", "game", ...
};
using LMRGameNewsADModelPtr = std::shared_ptr<LMRGameNewsADModel>;

// One ranked user of the guess game's leaderboard (not archived).
class LMRGuessLeaderboardModel : public records::Record<LMRGuessLeaderboardModel> {
public:
    static constexpr const char* ClassName = "LMRGuessLeaderboardModel";
    static const records::Fields<LMRGuessLeaderboardModel>& fields();
    LMRGuessLeaderboardModel() = default;
    explicit LMRGuessLeaderboardModel(const QVariantMap& json) { initWithModel(json); }

    core::UserId uid;
    QString avatar;
    qint64 guessPass = 0; // days passed
    QString nickName;
    qint64 ranking = 0; // 0: not ranked
};
using LMRGuessLeaderboardModelPtr = std::shared_ptr<LMRGuessLeaderboardModel>;

} // namespace game
