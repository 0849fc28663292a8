#include "SignIn.h"

#include "core/Session.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRWindowLoadingView.h"

bool accounts::completeLogin(const ReplyEnvelope& reply, platform::ViewController* screen,
                             const QString& mode, LMRWindowLoadingView* loadingView) {
    if (!Session::signIn(reply, mode)) return false;
    if (screen) screen->dismissViewController(true);
    if (loadingView) loadingView->hideAnimated();
    return true;
}
