/*
 * Finishes a sign-in: the screen is dismissed and the loading view hidden only when
 * Session::signIn succeeds.
 */
#include "SignIn.h"

#include "core/Session.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRWindowLoadingView.h"

void accounts::completeLogin(const LMRUserInfoModelPtr& user, platform::ViewController* screen,
                             const QString& mode, LMRWindowLoadingView* loadingView) {
    if (!Session::signIn(user, mode)) return;
    if (screen) screen->dismissViewController(true);
    if (loadingView) loadingView->hideAnimated();
}
