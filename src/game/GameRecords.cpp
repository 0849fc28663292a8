/*
 * Gives the field tables of the three game records, each built once on first use. Activities and
 * leaderboard entries take an integer id, while a news banner reads gid as plain text into pid.
 */
#include "GameRecords.h"

namespace game {

const records::Fields<LMRActivityListModel>& LMRActivityListModel::fields() {
    using namespace records;
    using R = LMRActivityListModel;
    static const Fields<R> table{
        id("id", &R::aid, IdForm::Integer),
        text("title", &R::title),
        text("image", &R::coverImage),
        integer("status", &R::status),
    };
    return table;
}

const records::Fields<LMRGameNewsADModel>& LMRGameNewsADModel::fields() {
    using namespace records;
    using R = LMRGameNewsADModel;
    static const Fields<R> table{
        text("gid", &R::pid),     text("url", &R::url),   text("coverImage", &R::coverImage),
        text("title", &R::title), text("type", &R::type),
    };
    return table;
}

const records::Fields<LMRGuessLeaderboardModel>& LMRGuessLeaderboardModel::fields() {
    using namespace records;
    using R = LMRGuessLeaderboardModel;
    static const Fields<R> table{
        id("id", &R::uid, IdForm::Integer),   text("avatar", &R::avatar),
        integer("guess_pass", &R::guessPass), text("nickname", &R::nickName),
        integer("ranking", &R::ranking),
    };
    return table;
}

} // namespace game
