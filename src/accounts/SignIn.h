#pragma once

#include "core/LMRUserInfoModel.h"

class LMRWindowLoadingView;
namespace platform {
class ViewController;
}

// Signs in the user a sign-in or registration reply was read into, through
// the session (`Session::signIn`: the record saved and set, the device token
// uploaded again, NotificationLoginSuccess {"mode": mode} posted when a mode
// is given), then shows it: the screen's presented stack dismissed and the
// loading view hidden. The state is set even when `screen` has gone; only its
// own views are skipped.
namespace accounts {
void completeLogin(const LMRUserInfoModelPtr& user, platform::ViewController* screen, const QString& mode,
                   LMRWindowLoadingView* loadingView = nullptr);
} // namespace accounts
