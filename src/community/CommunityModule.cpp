/*
 * Wires the community screens into the application. Each screen name is added to
 * shell::ScreenRegistry with a factory that builds a new view controller from the route's
 * arguments. The message list model is registered for archiving, and the message polling hook is
 * pointed at the shared message helper. Factories that need nothing ignore their arguments; the
 * follow lists and the user comments screen read a user id from them.
 */
#include "CommunityModule.h"

#include "LMRMessageHelper.h"
#include "LMRMessageListModel.h"
#include "LMRMessageViewController.h"
#include "LMROtherUserCenterViewController.h"
#include "LMRShippingAddressViewController.h"
#include "LMRTaskListViewController.h"
#include "LMRTicketAddressViewController.h"
#include "LMRTicketStoreViewController.h"
#include "LMRUserCenterViewController.h"
#include "LMRUserCommentsViewController.h"
#include "LMRUserFansViewController.h"
#include "LMRUserRankDetailViewController.h"
#include "core/Coerce.h"
#include "shell/AppHooks.h"
#include "shell/Routes.h"
#include "shell/ScreenRegistry.h"

namespace {
// Builds the screen with its default constructor; the arguments are ignored.
template <class Screen> platform::ViewController* plain(const shell::ScreenRegistry::Args&) {
    return new Screen;
}

// Serves the attention and fans lists: the `uid` argument goes through coerce::toInt into a
// core::UserId before the list is returned.
template <class List> platform::ViewController* followList(const shell::ScreenRegistry::Args& args) {
    auto* list = new List;
    list->setUid(core::UserId(coerce::toInt(args.value(QStringLiteral("uid")))));
    return list;
}
} // namespace

void community::install() {
    LMRMessageListModel::registerForArchiving();
    // install only stores this lambda; polling starts when the shell calls the hook.
    shell::AppHooks::startMessagePolling() = [] {
        LMRMessageHelper::sharedInstance()->startRunLoopMessage();
    };
    using shell::ScreenRegistry;
    ScreenRegistry::add(QStringLiteral("LMRMessageViewController"),
                        [](const ScreenRegistry::Args&) { return new LMRMessageViewController; });
    ScreenRegistry::add(QStringLiteral("LMROtherUserCenterViewController"),
                        &LMROtherUserCenterViewController::makeFromArgs);
    ScreenRegistry::add(QStringLiteral("LMRUserAttentionViewController"),
                        &followList<LMRUserAttentionViewController>);
    ScreenRegistry::add(QStringLiteral("LMRUserFansViewController"), &followList<LMRUserFansViewController>);
    // The route's own name and parser are used, so both the registry key and the reading of the
    // arguments come from shell::routes::UserComments.
    ScreenRegistry::add(
        QLatin1String(shell::routes::UserComments::kName), [](const ScreenRegistry::Args& args) {
            return LMRUserCommentsViewController::make(shell::routes::UserComments::from(args).uid);
        });
    ScreenRegistry::add(QStringLiteral("LMRUserCenterViewController"),
                        [](const ScreenRegistry::Args&) { return new LMRUserCenterViewController; });
    ScreenRegistry::add(QStringLiteral("LMRUserRankDetailViewController"),
                        &plain<LMRUserRankDetailViewController>);
    ScreenRegistry::add(QStringLiteral("LMRRankListViewController"), &plain<LMRRankListViewController>);
    ScreenRegistry::add(QStringLiteral("LMRTaskListViewController"), &plain<LMRTaskListViewController>);
    ScreenRegistry::add(QStringLiteral("LMRTicketStoreViewController"), &plain<LMRTicketStoreViewController>);
    ScreenRegistry::add(QStringLiteral("LMRMyTickerStoreViewController"),
                        &plain<LMRMyTickerStoreViewController>);
    ScreenRegistry::add(QStringLiteral("LMRTicketAddressViewController"),
                        &LMRTicketAddressViewController::makeFromArgs);
    ScreenRegistry::add(QStringLiteral("LMRShippingAddressViewController"),
                        &plain<LMRShippingAddressViewController>);
}
