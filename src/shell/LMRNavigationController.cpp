#include "LMRNavigationController.h"

#include "ViewCategories.h"

LMRNavigationController::LMRNavigationController(platform::ViewController* root, QObject* parent)
    : platform::NavigationController(root, parent) {}

void LMRNavigationController::viewDidLoad() {
    platform::NavigationController::viewDidLoad();
    platform::NavigationBar* bar = navigationBar();
    bar->setBarTintColor(Qt::white);
    bar->setTranslucent(false);
    bar->setTitleColor(Qt::black);
    bar->setTintColor(HexToRGB::colorWithHexString(QStringLiteral("#0596EB"), 1.0));
}
