/*
 * Handles the home-screen quick actions. A table maps each item type to a function that makes its
 * screen. handleShortcut wraps that screen in a new navigation stack with a Cancel item and
 * presents it over the top screen. The Cancel item holds itself only weakly. closeTap finds the
 * owning screen through the item's parent chain and dismisses it.
 */
#include "LMRShortcutManager.h"

#include "Function.h"
#include "LMRNavigationController.h"
#include "Routes.h"

#include <QPointer>

namespace {
struct Shortcut {
    const char* type;
    platform::ViewController* (*make)();
};
constexpr Shortcut kShortcuts[] = {
    {"Original", [] { return shell::routes::make(shell::routes::Paintings{}); }},
    {"News", [] { return shell::routes::make(shell::routes::MoreNews{}); }},
};

// The screen whose navigation item holds the bar item.
platform::ViewController* ownerOf(QObject* item) {
    // The walk goes up the QObject parents, so the item must have a view controller among its
    // ancestors. If none is found, closeTap does nothing.
    for (QObject* o = item; o; o = o->parent())
        if (auto* controller = qobject_cast<platform::ViewController*>(o)) return controller;
    return nullptr;
}
} // namespace

void LMRShortcutManager::handleShortcut(const platform::ShortcutItem& item) {
    platform::ViewController* top = Function::topViewController();
    // With no top screen, nothing is made.
    if (!top) return;
    for (const Shortcut& shortcut : kShortcuts) {
        if (item.type != QLatin1String(shortcut.type)) continue;
        platform::ViewController* screen = shortcut.make();
        auto* navigation = new LMRNavigationController(screen);
        auto* cancel = new platform::BarButtonItem(QStringLiteral("取消"));
        QPointer<platform::BarButtonItem> weak = cancel;
        // The action holds the item weakly, so it does not keep the item alive. If the item is
        // gone, closeTap gets null and finds no owner.
        cancel->setAction([weak] { closeTap(weak); });
        screen->navigationItem()->setLeftBarButtonItem(cancel);
        top->presentViewController(navigation, true);
        // If the presentation did not take, the stack is deleted here, since nothing else holds
        // it.
        if (!navigation->presentingViewController()) delete navigation;
        return;
    }
}

void LMRShortcutManager::closeTap(platform::BarButtonItem* item) {
    if (platform::ViewController* screen = ownerOf(item)) screen->dismissViewController(true);
}
