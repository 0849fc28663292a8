#include "CoreHooks.h"

#include "AnalyticsSocialManager.h"
#include "Function.h"
#include "LMRRemoteNotificationManager.h"
#include "core/CacheManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "platform/services/Services.h"
#include "platform/web/WebUserAgent.h"

namespace {

// The shell's part of what the core does: a sign-in sends the device token
// again, the start-up starts the outside services and reads the user agent
// before its first request, the update alert opens the store through the
// platform. Put in place as the program starts, wherever
// the shell is linked (the link options of lumora_shell keep this file in),
// so that no subsystem or test has to know to install them.
const bool kInstalled = [] {
    Session::addSignedInHook([] { LMRRemoteNotificationManager::reregisterDeviceToken(); });
    LMRConfigManager::setStartUpHook([] {
        AnalyticsSocialManager::analytics();
        AnalyticsSocialManager::social();
        shell::loadWebUserAgent();
    });
    // The store's page; where nothing opens it, a tip says so.
    LMRConfigManager::setUrlOpener(
        [](const QUrl& url) { Function::openURL(url, QStringLiteral("无法打开应用商店页面")); });
    return true;
}();

} // namespace

// Named by lumora_shell's link options, so the linker takes this file out of
// the archive even though nothing calls into it.
extern "C" const bool lumoraShellCoreHooks = kInstalled;

void shell::loadWebUserAgent() {
    if (!CacheManager::valueForKey(LMRConstant::KeyUserAgent).toString().isEmpty()) return;
    // Taken from a new web view's profile at once: no page is loaded and no
    // event loop runs, so nothing else can happen in between. When no agent
    // can be read, the engine's default is sent this run and none is kept.
    const QString agent = platform::readWebUserAgent();
    if (agent.isEmpty())
        Session::setUserAgent(platform::defaultWebUserAgent(), false);
    else
        Session::setUserAgent(agent);
}
