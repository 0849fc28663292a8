#include "platform/web/WebRequestGuard.h"

#include "platform/base/Configuration.h"

#include <QUrlQuery>
#include <QWebEngineProfile>

namespace platform {

namespace {

QStringList& privateNames() {
    static QStringList names;
    return names;
}

// Requests that leave the machine's engine for a host; others (data, blob,
// the application's own schemes) carry nothing anywhere.
bool isNetworkUrl(const QUrl& url) {
    static const QStringList schemes{"http", "https", "ws", "wss"};
    return schemes.contains(url.scheme().toLower());
}

bool hasPrivateItems(const QUrl& url) {
    if (!url.hasQuery()) return false;
    const QUrlQuery query(url);
    for (const QString& name : std::as_const(privateNames()))
        if (query.hasQueryItem(name)) return true;
    return false;
}

QByteArray originOf(const QUrl& url) {
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
               .toEncoded() +
           '/';
}

} // namespace

void WebRequestGuard::installOn(QWebEngineProfile* profile) {
    if (!profile || profile->findChild<WebRequestGuard*>(QString(), Qt::FindDirectChildrenOnly)) return;
    profile->setUrlRequestInterceptor(new WebRequestGuard(profile));
}

void WebRequestGuard::setPrivateQueryItems(const QStringList& names) {
    privateNames() = names;
}

bool WebRequestGuard::isConfiguredHost(const QUrl& url) {
    return isNetworkUrl(url) && Configuration::instance().isServiceUrl(url);
}

QUrl WebRequestGuard::withoutPrivateItems(const QUrl& url) {
    if (!hasPrivateItems(url)) return url;
    QUrlQuery query(url);
    for (const QString& name : std::as_const(privateNames()))
        query.removeAllQueryItems(name);
    QUrl clean = url;
    if (query.isEmpty())
        clean.setQuery(QString());
    else
        clean.setQuery(query);
    return clean;
}

bool WebRequestGuard::takesItemsAway(const QUrl& url) {
    return isNetworkUrl(url) && !isConfiguredHost(url) && hasPrivateItems(url);
}

void WebRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    if (!isNetworkUrl(url)) return;
    const bool foreign = !isConfiguredHost(url);
    // The engine tells neither the referrer nor whether a request will be
    // redirected, and a redirect's next request takes its referrer from this
    // one's, past this guard. So every request of a page that carries the
    // items gets that page's address without them as its referrer (to
    // another host, its origin only, as browsers send by default), and what
    // a redirect makes of it carries none either.
    const QUrl page = info.firstPartyUrl();
    const QUrl initiator = info.initiator();
    // A load the application asked for (no initiator) sends no referrer.
    if (!initiator.isEmpty()) {
        if (isConfiguredHost(page) && hasPrivateItems(page))
            info.setHttpHeader("Referer", foreign ? originOf(page)
                                                  : withoutPrivateItems(page)
                                                        .adjusted(QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                                                        .toEncoded());
        else if (foreign && isConfiguredHost(initiator))
            info.setHttpHeader("Referer", originOf(initiator));
    }
    if (!foreign) return;
    const QUrl clean = withoutPrivateItems(url);
    if (clean != url) info.redirect(clean);
}

} // namespace platform
