#pragma once

#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

namespace platform {

// Keeps what the configured hosts' pages carry in their addresses (the query
// items named by setPrivateQueryItems) on those hosts, whatever referrer
// policy a page asks for: a request from a web page to any other host never
// carries them in its address, and one that comes from a page of the
// configured hosts has that page's origin as its Referer. While the page
// shown carries the items, its requests to the configured hosts name it
// without them as their Referer, so that a redirect elsewhere cannot pass
// them on. The configured hosts are the API and web bases of the
// Configuration, read at each request. The one gap: a picture or script
// whose request a configured host redirects to an address naming the items
// is followed there (the engine asks no one); a page's or a frame's is not.
class WebRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // Installed once on the profile (the profile owns it).
    static void installOn(QWebEngineProfile* profile);
    static void setPrivateQueryItems(const QStringList& names);

    // Whether `url` is of one of the configured hosts (scheme, host and port).
    static bool isConfiguredHost(const QUrl& url);
    // `url` without the private query items.
    static QUrl withoutPrivateItems(const QUrl& url);
    // Whether `url` is of another host and carries private items: a redirect
    // there is followed past the guard, so its page refuses it (WebView).
    static bool takesItemsAway(const QUrl& url);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

} // namespace platform
