#pragma once

#include <functional>

namespace shell {

// Work the application delegate starts that belongs to subsystems above the
// shell; each subsystem installs its part at start-up. Unset hooks do nothing.
struct AppHooks {
    // Records running downloads as interrupted and saves the download list
    // (entering the background, quitting, the crash handler).
    static std::function<void()>& handleDownloadList();
    // Starts message polling (it polls only when push is off and a user is signed in).
    static std::function<void()>& startMessagePolling();

    static void call(const std::function<void()>& hook) {
        if (hook) hook();
    }
};

} // namespace shell
