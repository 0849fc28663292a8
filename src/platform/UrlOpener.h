#pragma once

#include "ServiceRecording.h"

#include <QUrl>

namespace platform {

// Hands a URL to the system (browser, store, another application). The
// desktop opens it with the desktop's handler; tests replace the handler.
class UrlOpener : public ServiceRecording {
public:
    using Handler = std::function<bool(const QUrl&)>;

    static UrlOpener& shared();
    bool openURL(const QUrl& url);
    // nullptr restores the desktop handler.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

private:
    UrlOpener() = default;
    Handler m_handler;
};

} // namespace platform
