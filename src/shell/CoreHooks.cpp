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

#include <utility>

void shell::installCoreHooks() {
    // A second call would send the device token twice after a sign-in.
    static bool installed = false;
    if (std::exchange(installed, true)) return;
    Session::addSignedInHook([] { LMRRemoteNotificationManager::reregisterDeviceToken(); });
    LMRConfigManager::setStartUpHook([] {
        AnalyticsSocialManager::analytics();
        AnalyticsSocialManager::social();
        shell::loadWebUserAgent();
    });
    // The store's page; where nothing opens it, a tip says so.
    LMRConfigManager::setUrlOpener(
        [](const QUrl& url) { Function::openURL(url, QStringLiteral("无法打开应用商店页面")); });
}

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
