/*
 * Hosts a platform::WebView and routes every navigation through shouldStartLoad, which either lets
 * it load or sends a share link to the shared LMRSharedView panel instead. viewDidLoad creates the
 * web view and loads m_requestURL only if isWebPageAddress accepts it. It also adds a back item
 * and, with an activity, a share item. Load signals drive the status bar's activity indicator, and
 * a finished load reads document.title into the navigation title. The request address must be set
 * before the view loads, since viewDidLoad reads it only once.
 */
#include "LMRWebViewController.h"

#include "Function.h"
#include "LMRSharedView.h"
#include "platform/base/Images.h"
#include "platform/base/LogQuote.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/web/WebView.h"

#include <QLoggingCategory>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcWebScreen, "lumora.web")

namespace {

// Pages of the service carry the access key and device key in their query.
QString forLog(const QUrl& url) {
    // Keeps scheme, host and path, so keys carried in the query never reach the log.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

} // namespace

LMRWebViewController::LMRWebViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

LMRWebViewController::~LMRWebViewController() {
    // A screen torn down mid-load gets no finish signal, so the shared indicator is turned off
    // here.
    if (m_webView && m_webView->isLoading())
        platform::StatusBar::shared().setNetworkActivityIndicatorVisible(false);
}

void LMRWebViewController::viewDidLoad() {
    m_webView = new platform::WebView(view());
    // The hook also runs for the first load below; returning false cancels that navigation.
    m_webView->setShouldStartLoad([this](const QUrl& url) { return shouldStartLoad(url); });
    connect(m_webView, &platform::WebView::loadStarted, this, &LMRWebViewController::webViewDidStartLoad);
    connect(m_webView, &platform::WebView::loadFinished, this, &LMRWebViewController::webViewDidFinishLoad);
    // Lays the web view out once now; later layout passes repeat it.
    viewDidLayoutSubviews();
    // For a refused address nothing loads and m_loadedURL stays empty.
    if (isWebPageAddress(m_requestURL)) {
        m_loadedURL = QUrl(m_requestURL.trimmed());
        m_webView->loadUrl(m_loadedURL);
    } else {
        // Only the scheme is logged, quoted, never the whole address.
        qCWarning(lcWebScreen).noquote()
            << "refused a page address of scheme" << logQuote(QUrl(m_requestURL.trimmed()).scheme());
    }

    m_backItem = new platform::BarButtonItem(
        platform::Images::named(QStringLiteral("back-icon-blue")), [this] { backItemTap(); }, this);
    navigationItem()->setLeftBarButtonItem(m_backItem);
    // The share item is added only if an activity was set before the view loaded.
    if (m_activity) {
        navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(
            platform::Images::named(QStringLiteral("shared-icon-blue")), [this] { sharedItemTap(); }, this));
    }
}

void LMRWebViewController::viewDidLayoutSubviews() {
    // Layout can run before viewDidLoad has made the web view.
    if (!m_webView) return;
    // Under a translucent bar the page starts below it.
    const int top = topBarHeight();
    m_webView->setGeometry(0, top, view()->width(), view()->height() - top);
}

void LMRWebViewController::viewWillDisappear(bool) {
    // Leaving mid-load turns the indicator off, so it does not stay on over the next screen.
    platform::StatusBar::shared().setNetworkActivityIndicatorVisible(false);
}

void LMRWebViewController::webViewDidStartLoad() {
    platform::StatusBar::shared().setNetworkActivityIndicatorVisible(true);
}

void LMRWebViewController::webViewDidFinishLoad() {
    platform::StatusBar::shared().setNetworkActivityIndicatorVisible(false);
    // The title arrives asynchronously; until it does, sharedItemTap falls back to the activity's
    // title.
    m_webView->evaluateScript(QStringLiteral("document.title"), [this](const QVariant& result) {
        m_documentTitle = result.toString();
        navigationItem()->setTitle(m_documentTitle);
    });
}

void LMRWebViewController::backItemTap() {
    if (m_webView && m_webView->canGoBack()) {
        m_webView->goBack();
        // The close item is made on the first back step through history; later taps reuse it.
        if (!m_closeItem) {
            m_closeItem = new platform::BarButtonItem(
                QStringLiteral("关闭"), [this] { closeItemTap(); }, this);
            navigationItem()->setLeftBarButtonItems({m_backItem, m_closeItem});
        }
        return;
    }
    // With no page history left, the back item leaves the screen.
    if (platform::NavigationController* nav = navigationController()) nav->popViewController(true);
}

void LMRWebViewController::closeItemTap() {
    if (platform::NavigationController* nav = navigationController()) nav->popViewController(true);
}

void LMRWebViewController::sharedItemTap() {
    if (!m_activity) return;
    // Until the page has given a title, the activity's title is used and kept.
    if (Function::empty(m_documentTitle)) m_documentTitle = m_activity->title;
    LMRSharedView* panel = LMRSharedView::instanceLMRSharedView();
    // This item gets one text: the title, a space, then the share address.
    panel->sinaImageURL(m_activity->coverImage,
                        m_documentTitle + QStringLiteral(" %1").arg(m_activity->shareUrl));
    panel->wechatSessionImageURL(m_activity->coverImage, m_activity->shareUrl, m_documentTitle,
                                 LMRShareTypeWebPage);
    panel->wechatFriendImageURL(m_activity->coverImage, m_activity->shareUrl, m_documentTitle,
                                LMRShareTypeWebPage);
    panel->showOver(this);
}

bool LMRWebViewController::isWebPageAddress(const QString& url) {
    // Trimmed the same way viewDidLoad trims before loading, so the check and the load see the
    // same address.
    const QUrl u(url.trimmed());
    const QString scheme = u.scheme().toLower();
    return u.isValid() && !u.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::optional<LMRWebViewController::ShareLink> LMRWebViewController::shareLinkFrom(const QUrl& url) {
    // Uses the encoded form, so the items keep their percent-encoding as they appear in the link.
    const QString text = QString::fromUtf8(url.toEncoded());
    // Only a link that is one of ours: a page whose address merely mentions
    // the prefix (say, in its query) is an ordinary page.
    const QString prefix = QString::fromLatin1(kSharePrefix);
    // Both the encoded text and its decoded form must begin with the prefix.
    if (!QUrl::fromPercentEncoding(text.toUtf8()).startsWith(prefix) || !text.startsWith(prefix))
        return std::nullopt;
    ShareLink link;
    // Example: prefix + "title=A&nickname=B" yields title "A", nickname "B" and a null pictureUrl.
    // Unknown keys are ignored, and a repeated key keeps its last value.
    const QStringList items = text.mid(prefix.size()).split(QLatin1Char('&'));
    for (const QString& item : items) {
        if (item.startsWith(QLatin1String("title=")))
            link.title = item.mid(6);
        else if (item.startsWith(QLatin1String("nickname=")))
            link.nickname = item.mid(9);
        else if (item.startsWith(QLatin1String("pictureUrl=")))
            link.pictureUrl = item.mid(11);
    }
    return link;
}

bool LMRWebViewController::shouldStartLoad(const QUrl& url) {
    qCInfo(lcWebScreen).noquote() << QStringLiteral("url===%1").arg(logQuote(forLog(url), 400));
    const std::optional<ShareLink> link = shareLinkFrom(url);
    if (!link) return true;
    // The link opens the panel and the navigation is cancelled, so the current page stays.
    shareHuashi(link->title, link->nickname, link->pictureUrl);
    return false;
}

void LMRWebViewController::shareHuashi(const QString&, const QString& nick, const QString& pic) {
    // Only the nickname is decoded here; pic goes to the panel as it stood in the link.
    const QString nickname = QUrl::fromPercentEncoding(nick.toUtf8());
    const QString text = QStringLiteral("来自「%1」画师 #雾屿#").arg(nickname);
    LMRSharedView* panel = LMRSharedView::instanceLMRSharedView();
    panel->sinaImageURL(pic, text);
    // A picture share carries no page address.
    panel->wechatSessionImageURL(pic, QString(), text, LMRShareTypePicture);
    panel->wechatFriendImageURL(pic, QString(), text, LMRShareTypePicture);
    panel->showOver(this);
}
