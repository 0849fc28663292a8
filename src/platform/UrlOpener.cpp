/*
 * Records each URL, then opens it with the test handler if set, else the desktop's.
 */
#include "UrlOpener.h"

#include <QDesktopServices>

namespace platform {

UrlOpener& UrlOpener::shared() {
    static UrlOpener s;
    return s;
}

bool UrlOpener::openURL(const QUrl& url) {
    record(QStringLiteral("openURL"), {{QStringLiteral("url"), url}});
    return m_handler ? m_handler(url) : QDesktopServices::openUrl(url);
}

} // namespace platform
