#include "CommunityRoutes.h"

#include "platform/NavigationController.h"
#include "shell/Function.h"
#include "shell/ScreenRegistry.h"

namespace community::routes {

void pushOtherUserCenter(QWidget* from, qint64 uid) {
    platform::ViewController* owner = Function::viewController(from);
    platform::NavigationController* navigation = owner ? owner->navigationController() : nullptr;
    if (!navigation) return;
    // The page is made by name until it is written in this library.
    navigation->pushViewController(
        shell::ScreenRegistry::make(QStringLiteral("LMROtherUserCenterViewController"),
                                    {{QStringLiteral("uid"), qlonglong(uid)}}),
        true);
}

} // namespace community::routes
