#pragma once

#include "core/ReplyEnvelope.h"

class LMRWindowLoadingView;
namespace platform {
class ViewController;
}

// Signs in with a sign-in or registration reply through the session
// (`Session::signIn`: the record saved and set, the device token uploaded
// again, NotificationLoginSuccess {"mode": mode} posted when a mode is given),
// then shows it: the screen's presented stack dismissed and the loading view
// hidden. A reply without an `ak` or whose `info` is not an object changes
// nothing and answers false. The state is set even when `screen` has gone;
// only its own views are skipped.
namespace accounts {
bool completeLogin(const ReplyEnvelope& reply, platform::ViewController* screen, const QString& mode,
                   LMRWindowLoadingView* loadingView = nullptr);
} // namespace accounts
