/*
 * Forwards both user-agent queries unchanged to WebView's static functions.
 */
#include "WebUserAgent.h"

#include "WebView.h"

namespace platform {

QString readWebUserAgent() {
    return WebView::readUserAgent();
}

QString defaultWebUserAgent() {
    return WebView::defaultUserAgent();
}

} // namespace platform
