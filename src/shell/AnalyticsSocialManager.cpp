#include "AnalyticsSocialManager.h"

#include "platform/base/Configuration.h"
#include "platform/services/Services.h"

namespace {
// Identifiers of the application at the two outside services. On the desktop
// the services are stand-ins, so these only need the right form.
constexpr char kAppKey[] = "5f3a9c1e7b2d4068a1c3e5f7";
constexpr char kWeChatAppId[] = "wx0a1b2c3d4e5f6789";
constexpr char kWeChatAppSecret[] = "0123456789abcdef0123456789abcdef";
} // namespace

void AnalyticsSocialManager::analytics() {
    auto& statistics = platform::Services::statistics();
    statistics.start({QString::fromLatin1(kAppKey), 1, QStringLiteral("AppStore")});
    statistics.checkUpdate();
}

void AnalyticsSocialManager::social() {
    auto& social = platform::Services::social();
    platform::SocialService::Settings settings;
    settings.appKey = QString::fromLatin1(kAppKey);
    settings.weChatTargetsHidden = !social.isWeChatInstalled();
    settings.weChatAppId = QString::fromLatin1(kWeChatAppId);
    settings.weChatAppSecret = QString::fromLatin1(kWeChatAppSecret);
    settings.shareUrl = platform::Configuration::instance().webBase() + QStringLiteral("/app");
    social.configure(settings);
}
