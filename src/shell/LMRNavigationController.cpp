/*
 * Gives every stack the shared bar look once its view loads, after the base class has set up the
 * bar: white and opaque, with a black title and theme-coloured items.
 */
#include "LMRNavigationController.h"

#include "Palette.h"
LMRNavigationController::LMRNavigationController(platform::ViewController* root, QObject* parent)
    : platform::NavigationController(root, parent) {}

void LMRNavigationController::viewDidLoad() {
    platform::NavigationController::viewDidLoad();
    platform::NavigationBar* bar = navigationBar();
    bar->setBarTintColor(Qt::white);
    bar->setTranslucent(false);
    bar->setTitleColor(Qt::black);
    bar->setTintColor(palette::Theme);
}
