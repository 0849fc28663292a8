/*
 * Presents the sign-in route in a new navigation stack over a screen, logging a warning and
 * stopping when there is no screen. The widget overload first finds the screen that holds the
 * widget.
 */
#include "FunctionLogin.h"

#include "Function.h"
#include "LMRNavigationController.h"
#include "Routes.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLogin, "lumora.shell.login")

void presentLoginViewController(platform::ViewController* screen) {
    if (!screen) {
        qCWarning(lcLogin) << "no screen to present the sign-in screen from";
        return;
    }
    auto* navigation = new LMRNavigationController(shell::routes::make(shell::routes::SignIn{}));
    screen->presentViewController(navigation, true);
    if (!navigation->presentingViewController())
        navigation->deleteLater(); // refused: something is presented already
}

void presentLoginViewController(QWidget* view) {
    presentLoginViewController(Function::viewController(view));
}
