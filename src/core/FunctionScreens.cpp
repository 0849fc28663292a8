/*
 * Finds the view controller on top of the key window by descending from its root through a tab
 * bar's selected child, a navigation stack's visible one and any presented controller, until none
 * applies.
 */
#include "Function.h"

#include "platform/NavigationController.h"
#include "platform/TabBarController.h"
#include "platform/Window.h"

platform::ViewController* Function::topViewController() {
    platform::Window* window = platform::Window::keyWindow();
    return window ? topViewControllerWithRootViewController(window->rootViewController()) : nullptr;
}

platform::ViewController* Function::topViewControllerWithRootViewController(platform::ViewController* root) {
    if (!root) return nullptr;
    // Containers are checked before presentation, so a controller presented over a tab bar or
    // navigation controller is never followed from the container itself.
    if (auto* tabs = qobject_cast<platform::TabBarController*>(root))
        return topViewControllerWithRootViewController(tabs->selectedViewController());
    if (auto* navigation = qobject_cast<platform::NavigationController*>(root))
        return topViewControllerWithRootViewController(navigation->visibleViewController());
    if (platform::ViewController* presented = root->presentedViewController())
        return topViewControllerWithRootViewController(presented);
    return root;
}
