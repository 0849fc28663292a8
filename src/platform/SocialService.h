#pragma once

#include "ServiceRecording.h"

namespace platform {

// The social-sharing service (messaging app chat and timeline, microblog). On
// the desktop it keeps its configuration and the calls it was given.
class SocialService : public ServiceRecording {
public:
    struct Settings {
        QString appKey;
        QString weChatAppId;
        QString weChatAppSecret;
        QString shareUrl;
        bool weChatTargetsHidden = false;
    };

    static SocialService& shared();

    void configure(const Settings& settings);
    bool isConfigured() const { return m_configured; }
    Settings settings() const { return m_settings; }

    // Whether the messaging app is there to share to; the desktop stand-in
    // answers yes unless told otherwise.
    bool isWeChatInstalled() const { return m_weChatInstalled; }
    void setWeChatInstalled(bool installed) { m_weChatInstalled = installed; }

    void reset(); // tests

private:
    SocialService() = default;
    Settings m_settings;
    bool m_configured = false;
    bool m_weChatInstalled = true;
};

} // namespace platform
