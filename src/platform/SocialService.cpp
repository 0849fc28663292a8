/*
 * The desktop social service is a single recording instance. configure stores the settings, marks
 * the service configured and records the call. reset returns everything to its defaults and drops
 * the recorded calls and the hook.
 */
#include "SocialService.h"

namespace platform {

SocialService& SocialService::shared() {
    static SocialService s;
    return s;
}

void SocialService::configure(const Settings& settings) {
    m_settings = settings;
    m_configured = true;
    // The recorded arguments leave out weChatAppSecret.
    record(QStringLiteral("configure"),
           {{QStringLiteral("appKey"), settings.appKey},
            {QStringLiteral("weChatAppId"), settings.weChatAppId},
            {QStringLiteral("shareUrl"), settings.shareUrl},
            {QStringLiteral("weChatTargetsHidden"), settings.weChatTargetsHidden}});
}

void SocialService::reset() {
    m_settings = {};
    m_configured = false;
    // This matches the member default, so after reset the messaging app counts as installed again.
    m_weChatInstalled = true;
    clearCalls();
    // The hook is cleared so a callback installed by one test does not run in the next.
    onCall = nullptr;
}

} // namespace platform
