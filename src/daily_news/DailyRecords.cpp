/*
 * Maps the JSON keys of a daily user's profile onto LMRDailyUserinfoModel, reading its id as text.
 */
#include "DailyRecords.h"

const records::Fields<LMRDailyUserinfoModel>& LMRDailyUserinfoModel::fields() {
    using namespace records;
    using R = LMRDailyUserinfoModel;
    // A function-local static, built once on the first call and shared by every later one.
    static const Fields<R> table{
        id("id", &R::Id, IdForm::Text),
        text("signature", &R::signature),
        text("avatar", &R::avatar),
        text("nickname", &R::nickname),
        text("coverImage", &R::coverImage),
        integer("gender", &R::gender),
        integer("dailyLikes", &R::dailyLikes),
        integer("guessPass", &R::guessPass),
        integer("dailyCount", &R::dailyCount),
    };
    return table;
}
