#include "ScreenOpener.h"

#include "Function.h"
#include "LMRNavigationController.h"
#include "ScreenRegistry.h"
#include "core/HTTPManager.h"
#include "platform/ImageLoader.h"
#include "platform/NavigationController.h"
#include "platform/TabBarController.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace shell {

platform::ViewController* openScreen(platform::TabBarController* tabs, const QString& name,
                                     const QVariantMap& args, bool animated) {
    if (!tabs) return nullptr;
    platform::ViewController* screen = ScreenRegistry::make(name, args);
    if (ScreenRegistry::presentation(name) == ScreenRegistry::Presentation::Modal) {
        platform::ViewController* top = Function::topViewControllerWithRootViewController(tabs);
        auto* stack = qobject_cast<platform::NavigationController*>(screen);
        if (!stack) stack = new LMRNavigationController(screen);
        if (top) top->presentViewController(stack, animated);
        if (!stack->presentingViewController()) {
            delete stack;
            return nullptr;
        }
        return screen;
    }
    auto* navigation = qobject_cast<platform::NavigationController*>(tabs->selectedViewController());
    if (!navigation) {
        delete screen;
        return nullptr;
    }
    navigation->pushViewController(screen, animated);
    return screen;
}

bool nothingLoading() {
    const auto replies = HTTPManager::network().findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
    for (const QNetworkReply* reply : replies)
        if (!reply->isFinished()) return false;
    return platform::ImageLoader::shared().isIdle();
}

} // namespace shell
