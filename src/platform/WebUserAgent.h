#pragma once

#include <QString>

namespace platform {

// The web engine's user agent for those who send requests but show no page:
// the same texts as WebView::readUserAgent and WebView::defaultUserAgent,
// behind a header that brings in no widget.
QString readWebUserAgent();
QString defaultWebUserAgent();

} // namespace platform
