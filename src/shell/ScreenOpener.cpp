/*
 * Opens registered screens from a tab bar and reports whether the app has settled, with no
 * requests, image loads or visible web pages still loading. openScreen chooses between modal
 * presentation and a push on the selected tab from the screen's registered presentation.
 * webPagesLoaded polls: each call asks every page by script whether its pictures are in and stores
 * the answer on the page, but judges only by the answer an earlier call stored, so it must be
 * called repeatedly until it returns true.
 */
#include "ScreenOpener.h"

#include "Function.h"
#include "LMRNavigationController.h"
#include "ScreenRegistry.h"
#include "core/RequestLayer.h"
#include "platform/base/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/web/WebView.h"

#include <QPointer>

namespace shell {

platform::ViewController* openScreen(platform::TabBarController* tabs, const QString& name,
                                     const QVariantMap& args, bool animated) {
    if (!tabs) return nullptr;
    platform::ViewController* screen = ScreenRegistry::make(name, args);
    if (ScreenRegistry::presentation(name) == ScreenRegistry::Presentation::Modal) {
        platform::ViewController* top = Function::topViewControllerWithRootViewController(tabs);
        auto* stack = qobject_cast<platform::NavigationController*>(screen);
        // A screen that is already a navigation controller is presented itself; any other screen
        // is wrapped in a new one.
        if (!stack) stack = new LMRNavigationController(screen);
        if (top) top->presentViewController(stack, animated);
        // With no top screen, or when presenting did not take, the stack is deleted and null
        // returned; on success the screen, not its wrapper, is returned.
        if (!stack->presentingViewController()) {
            delete stack;
            return nullptr;
        }
        return screen;
    }
    auto* navigation = qobject_cast<platform::NavigationController*>(tabs->selectedViewController());
    // A selected tab that is not a navigation stack cannot take a push, so the screen is deleted.
    if (!navigation) {
        delete screen;
        return nullptr;
    }
    navigation->pushViewController(screen, animated);
    return screen;
}

bool nothingLoading() {
    // True only when both are idle at once.
    return requests::nothingInFlight() && platform::ImageLoader::shared().isIdle();
}

namespace {
// A picture that failed also counts as complete: only those still coming hold
// the page back.
const QString kPicturesInScript = QStringLiteral("(function() {"
                                                 "  if (document.readyState !== 'complete') return false;"
                                                 "  var pictures = document.images;"
                                                 "  for (var i = 0; i < pictures.length; ++i)"
                                                 "    if (!pictures[i].complete) return false;"
                                                 "  return true;"
                                                 "})()");
const char kPicturesInProperty[] = "lumoraPicturesIn";
} // namespace

bool webPagesLoaded(QWidget* window) {
    // Without a window there is nothing to wait for.
    if (!window) return true;
    bool loaded = true;
    for (platform::WebView* page : window->findChildren<platform::WebView*>()) {
        // The page-view counters are one-point pages nobody sees.
        if (!page->isVisible() || page->width() <= 1 || page->height() <= 1) continue;
        if (page->isLoading()) {
            // Clears any earlier answer, so a reloading page must be checked again after it
            // finishes.
            page->setProperty(kPicturesInProperty, false);
            loaded = false;
            continue;
        }
        // Judges by the answer stored by an earlier call: the first call after a page finishes
        // loading always reports false.
        if (!page->property(kPicturesInProperty).toBool()) loaded = false;
        // The page may be destroyed before the answer arrives; the guard then drops the answer.
        QPointer<platform::WebView> guard(page);
        page->evaluateScript(kPicturesInScript, [guard](const QVariant& answer) {
            if (guard) guard->setProperty(kPicturesInProperty, answer.toBool());
        });
    }
    return loaded;
}

} // namespace shell
