#pragma once

class QWidget;
namespace platform {
class ViewController;
}

// The sign-in presentation that every screen and every view offers: the same
// as Function::presentLogin, from the screen itself or from the screen that
// owns the view.
void presentLoginViewController(platform::ViewController* screen);
void presentLoginViewController(QWidget* view);
