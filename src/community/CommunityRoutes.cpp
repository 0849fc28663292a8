/*
 * Turns community items into typed shell routes and pushes them from the widget that asked. A user
 * id opens another user's page; a message item's type picks a painting detail, a news article or a
 * daily post, each built from the item's pid.
 */
#include "CommunityRoutes.h"

#include "LMRMessageListModel.h"
#include "shell/Routes.h"

namespace community::routes {

namespace routes = shell::routes;

void pushOtherUserCenter(QWidget* from, const core::UserId& uid) {
    routes::push(from, routes::make(routes::OtherUserPage{uid}));
}

void pushMessageWork(QWidget* from, const LMRMessageListModel& item) {
    switch (item.type) {
    case LMRMessageTypePainting:
        return routes::push(from,
                            routes::make(routes::PaintingDetail{core::PaintingId::fromVariant(item.pid)}));
    case LMRMessageTypeArticle:
        return routes::push(from,
                            routes::make(routes::NewsArticle{core::ArticleId::fromVariant(item.pid), {}}));
    // Any type other than painting or article, unknown values included, opens a daily post.
    default:
        return routes::push(from, routes::make(routes::DailyPost{core::PostId::fromVariant(item.pid)}));
    }
}

} // namespace community::routes
