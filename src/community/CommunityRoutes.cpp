#include "CommunityRoutes.h"

#include "LMRMessageListModel.h"

#include "platform/NavigationController.h"
#include "shell/Function.h"
#include "shell/ScreenRegistry.h"

namespace community::routes {

void pushOtherUserCenter(QWidget* from, qint64 uid) {
    // The page is made by name until it is written in this library.
    pushNamed(from, QStringLiteral("LMROtherUserCenterViewController"),
              {{QStringLiteral("uid"), qlonglong(uid)}});
}

void pushNamed(QWidget* from, const QString& name, const QVariantMap& args) {
    platform::ViewController* owner = Function::viewController(from);
    platform::NavigationController* navigation = owner ? owner->navigationController() : nullptr;
    if (!navigation) return;
    navigation->pushViewController(shell::ScreenRegistry::make(name, args), true);
}

QString messageWorkScreenName(qint64 type) {
    switch (type) {
    case LMRMessageTypePainting:
        return QStringLiteral("LMROriginalPaintingDetailViewController");
    case LMRMessageTypeArticle:
        return QStringLiteral("LMRNewsDetailViewController");
    default:
        return QStringLiteral("LMRDalilyDetailViewController");
    }
}

void pushMessageWork(QWidget* from, const LMRMessageListModel& item) {
    pushNamed(from, messageWorkScreenName(item.type), {{QStringLiteral("pid"), item.pid}});
}

} // namespace community::routes
