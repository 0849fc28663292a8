/*
 * Reads the user agent from a zero-sized WebView's profile, or the default profile's.
 */
#include "platform/web/WebUserAgent.h"

#include "platform/web/WebView.h"

namespace platform {

QString readWebUserAgent() {
    WebView view;
    view.resize(0, 0);
    return view.userAgent();
}

QString defaultWebUserAgent() {
    return WebView::defaultUserAgent();
}

} // namespace platform
