/*
 * Each accessor returns a function-local static, so a hook exists from its first use, starts
 * empty, and keeps whatever a subsystem assigns for the rest of the process.
 */
#include "AppHooks.h"

namespace shell {

std::function<void()>& AppHooks::handleDownloadList() {
    static std::function<void()> hook;
    return hook;
}

std::function<void()>& AppHooks::readDownloadList() {
    static std::function<void()> hook;
    return hook;
}

std::function<QStringList()>& AppHooks::downloadedAlbumIds() {
    static std::function<QStringList()> hook;
    return hook;
}

std::function<void()>& AppHooks::startMessagePolling() {
    static std::function<void()> hook;
    return hook;
}

} // namespace shell
