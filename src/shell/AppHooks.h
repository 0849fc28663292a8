#pragma once

#include <QStringList>
#include <functional>

namespace shell {

// Work the application delegate starts that belongs to subsystems above the
// shell; each subsystem installs its part at start-up. Unset hooks do nothing
// and answer nothing.
struct AppHooks {
    // Records running downloads as interrupted and saves the download list
    // (entering the background, quitting, the crash handler).
    static std::function<void()>& handleDownloadList();
    // Reads the download list from the cache file unless this run already
    // has (once the first frame is up).
    static std::function<void()>& readDownloadList();
    // The album ids of the download list, in list order (the statistics).
    static std::function<QStringList()>& downloadedAlbumIds();
    // Starts message polling (it polls only when push is off and a user is signed in).
    static std::function<void()>& startMessagePolling();

    template <class R> static R call(const std::function<R()>& hook) {
        if (hook) return hook();
        return R();
    }
};

} // namespace shell
