#pragma once

#include <QString>

namespace platform {

// The web engine's user agent for those who send requests but show no page,
// behind a header that brings in no widget. readWebUserAgent makes a hidden
// web view and returns its user agent without waiting for a page (the text
// WebView::readUserAgent would read from one); defaultWebUserAgent is the
// engine's own text, without a view.
QString readWebUserAgent();
QString defaultWebUserAgent();

} // namespace platform
