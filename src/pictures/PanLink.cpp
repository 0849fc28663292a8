/*
 * Copies an extraction code to the pasteboard, then opens the link only when it strictly parses as
 * an http or https address with a host, else shows the failure tip.
 */
#include "PanLink.h"

#include "platform/services/Services.h"
#include "shell/Function.h"

#include <QUrl>

namespace pictures {

void copyCodeAndOpenLink(const QString& link, const QString& code, QWidget* over) {
    platform::Services::pasteboard().setString(code);
    const QString failure = QStringLiteral("链接无法打开，提取码已复制");
    // Only web addresses are handed on.
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty())
        Function::openURL(url, failure, over);
    else
        Function::tellUnopened(failure, over);
}

} // namespace pictures
