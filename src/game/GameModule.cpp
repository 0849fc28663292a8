/*
 * Wires the games and activities feature into the application. install registers its records for
 * archiving, sets the reaction store to keep the liked-activity list, and adds each screen to the
 * screen registry under its class name. Some screens are made with no arguments, while the rule,
 * guess-game and game screens are built from the registry's arguments by their own makeFromArgs.
 */
#include "GameModule.h"

#include "core/LMRConstant.h"

#include "core/ReactionStore.h"

#include "LMRActivityInfoModel.h"
#include "LMRGameGuessViewController.h"
#include "LMRGameHeaderCollectionRV.h"
#include "LMRGameHomeViewController.h"
#include "LMRGameListViewController.h"
#include "LMRGameViewController.h"
#include "LMRGuessLeaderboardViewController.h"
#include "LMRGuessViewController.h"
#include "core/LMRActivityLikedModel.h"
#include "daily_news/NewsRecords.h"
#include "shell/ScreenRegistry.h"

void game::keepLikedActivities() {
    // The activities liked on their detail screens, newest first: an unlike
    // takes out only the record a like of this run made.
    reactions::Store::shared().keepLikedList<LMRActivityLikedModel>(
        QString::fromLatin1(LMRConstant::KeyActivityLiked),
        [](const LMRActivityLikedModel& a) { return a.aid; }, reactions::Store::Unlike::OwnRecord);
}

void game::install() {
    // The record classes, LMRActivityLikedModel included, are registered before
    // keepLikedActivities sets up the store that keeps liked-activity records.
    game::registerActivityRecords();
    LMRActivityLikedModel::registerForArchiving(); // the liked activities' list is the game's
    game::keepLikedActivities();
    game::LMRActivityListModel::registerForArchiving();
    game::LMRGameNewsADModel::registerForArchiving();
    daily::registerNewsRecords(); // the game tab keeps the news records too
    // These lambdas ignore the arguments and make a fresh screen on each call.
    shell::ScreenRegistry::add(
        QStringLiteral("LMRGameHomeViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRGameHomeViewController; });
    shell::ScreenRegistry::add(
        QStringLiteral("LMRGameListViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRGameListViewController; });
    shell::ScreenRegistry::add(
        QStringLiteral("LMRGuessLeaderboardViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRGuessLeaderboardViewController; });
    shell::ScreenRegistry::add(QStringLiteral("LMRGameRuleViewController"),
                               &LMRGameRuleViewController::makeFromArgs);
    shell::ScreenRegistry::add(QStringLiteral("LMRGameGuessViewController"),
                               &LMRGameGuessViewController::makeFromArgs);
    shell::ScreenRegistry::add(QStringLiteral("LMRGameViewController"), &LMRGameViewController::makeFromArgs);
    shell::ScreenRegistry::add(QStringLiteral("LMRGuessViewController"),
                               [](const shell::ScreenRegistry::Args&) { return new LMRGuessViewController; });
}
