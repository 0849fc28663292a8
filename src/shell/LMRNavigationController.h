#pragma once

#include "platform/ui/NavigationController.h"

// Every navigation stack of the application: the tabs, the sign-in screen and
// the screens of quick actions share this bar (white, opaque, black title,
// blue items).
class LMRNavigationController : public platform::NavigationController {
    Q_OBJECT
public:
    explicit LMRNavigationController(platform::ViewController* root = nullptr, QObject* parent = nullptr);

protected:
    void viewDidLoad() override;
};
