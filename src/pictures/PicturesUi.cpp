/*
 * View helpers: presenting the sign-in screen from whichever controller owns a view, and a spring
 * scale animation.
 */
#include "PicturesUi.h"

#include "platform/NavigationController.h"
#include "platform/ViewAnimation.h"
#include "platform/ViewController.h"
#include "shell/ScreenRegistry.h"

namespace pictures {

void presentLogin(const QWidget* view) {
    platform::ViewController* owner = platform::ViewController::viewControllerOf(view);
    // A view outside any controller's hierarchy presents nothing.
    if (!owner) return;
    auto* nav = new platform::NavigationController(shell::ScreenRegistry::make("LMRLoginViewController"));
    owner->presentViewController(nav, true);
}

void springWithView(QWidget* view, double fromScale) {
    // The scale jumps first, so the spring animates from it back to 1.
    platform::setScale(view, fromScale);
    platform::ViewAnimation::animateSpring(700, 0, 0.25, 0, [view] { platform::setScale(view, 1); });
}

} // namespace pictures
