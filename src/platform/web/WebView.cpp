#include "platform/web/WebView.h"

#include "platform/web/WebRequestGuard.h"

#include <QAction>
#include <QEventLoop>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace platform {

namespace {
int g_created = 0;

QList<QByteArray>& linkSchemes() {
    static QList<QByteArray> s;
    return s;
}

// Requests of a link scheme that the hook let through have nowhere to go.
class RefusingSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    }
};

// Without a handler the engine drops links of an unknown scheme before the
// page is asked about them.
void installSchemeHandlers(QWebEngineProfile* profile) {
    for (const QByteArray& scheme : linkSchemes())
        if (!profile->urlSchemeHandler(scheme))
            profile->installUrlSchemeHandler(scheme, new RefusingSchemeHandler(profile));
}
} // namespace

class WebViewPage : public QWebEnginePage {
public:
    WebViewPage(WebView* owner) : QWebEnginePage(owner), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (type == NavigationTypeRedirect && WebRequestGuard::takesItemsAway(url)) {
            // The page goes there afresh, without the items and without a
            // referrer; a frame does not go.
            if (isMainFrame)
                QTimer::singleShot(
                    0, this, [this, clean = WebRequestGuard::withoutPrivateItems(url)] { load(clean); });
            return false;
        }
        if (type == NavigationTypeTyped || type == NavigationTypeBackForward || !isMainFrame) return true;
        return m_owner->shouldStart(url, type == NavigationTypeLinkClicked
                                             ? WebView::NavigationType::LinkClicked
                                             : WebView::NavigationType::Other);
    }

private:
    WebView* m_owner;
};

WebView::WebView(QWidget* parent) : QWidget(parent) {
    ++g_created;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QWebEngineView* WebView::engineView() const {
    if (m_view) return m_view;
    auto* self = const_cast<WebView*>(this);
    m_view = new QWebEngineView(self);
    auto* page = new WebViewPage(self);
    installSchemeHandlers(page->profile());
    WebRequestGuard::installOn(page->profile());
    m_view->setPage(page);
    // The page's menu offers no saving to the desktop's download folder nor
    // a source window: the app has neither, and a phone's page offers them
    // not. What is left (back, forward, reload, copy) works.
    for (const QWebEnginePage::WebAction kept :
         {QWebEnginePage::SavePage, QWebEnginePage::ViewSource, QWebEnginePage::DownloadLinkToDisk,
          QWebEnginePage::DownloadImageToDisk, QWebEnginePage::DownloadMediaToDisk,
          QWebEnginePage::OpenLinkInNewWindow, QWebEnginePage::OpenLinkInNewTab,
          QWebEnginePage::OpenLinkInNewBackgroundTab, QWebEnginePage::InspectElement}) {
        QAction* action = page->action(kept);
        action->setVisible(false);
        action->setEnabled(false);
    }
    layout()->addWidget(m_view);
    connect(page, &QWebEnginePage::titleChanged, self, &WebView::titleChanged);
    connect(page, &QWebEnginePage::loadStarted, self, [self] {
        self->m_loading = true;
        emit self->loadStarted();
    });
    connect(page, &QWebEnginePage::scrollPositionChanged, self, &WebView::scrollPositionChanged);
    connect(page, &QWebEnginePage::loadFinished, self, [self](bool ok) {
        self->m_loading = false;
        emit self->loadFinished(ok);
    });
    return m_view;
}

WebView::~WebView() {
    // The page must go before the view that shows it; it answers pending
    // scripts as it goes, which must not reach this half-destroyed view.
    m_destroying = true;
    if (m_view) delete m_view->page();
}

void WebView::loadUrl(const QUrl& url) {
    engineView()->page()->load(url);
}

void WebView::loadHtml(const QString& html, const QUrl& baseUrl) {
    engineView()->page()->setHtml(html, baseUrl);
}

void WebView::evaluateScript(const QString& script, ScriptResult done) {
    QPointer<WebView> guard(this);
    engineView()->page()->runJavaScript(script, [guard, done](const QVariant& result) {
        if (guard && !guard->m_destroying && done) done(result);
    });
}

void WebView::setShouldStartLoad(LinkHook hook) {
    if (!hook) {
        m_hook = nullptr;
        return;
    }
    m_hook = [hook = std::move(hook)](const QUrl& url, NavigationType) { return hook(url); };
}

void WebView::setShouldStartLoad(NavigationHook hook) {
    m_hook = std::move(hook);
}

bool WebView::shouldStart(const QUrl& url, NavigationType type) {
    return m_hook ? m_hook(url, type) : true;
}

QPointF WebView::scrollPosition() const {
    return engineView()->page()->scrollPosition();
}

void WebView::setScrollPosition(const QPointF& position) {
    evaluateScript(QStringLiteral("window.scrollTo(%1, %2)").arg(position.x()).arg(position.y()));
}

bool WebView::canGoBack() const {
    return engineView()->page()->history()->canGoBack();
}
void WebView::goBack() {
    engineView()->page()->history()->back();
}
QString WebView::title() const {
    return engineView()->page()->title();
}
QUrl WebView::url() const {
    return engineView()->page()->url();
}

void WebView::addLinkScheme(const QByteArray& scheme) {
    if (linkSchemes().contains(scheme)) return;
    linkSchemes().append(scheme);
    if (!QWebEngineUrlScheme::schemeByName(scheme).name().isEmpty()) return;
    QWebEngineUrlScheme s(scheme);
    s.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(s);
}

void WebView::composeWithoutGpu() {
    // The engine's view is a Qt Quick scene inside a widget.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

QString WebView::readUserAgent() {
    WebView view;
    view.resize(0, 0);
    QString agent;
    QEventLoop loop;
    // A bound on real work, not application timing: the manual test clock must
    // not be able to hold it up.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&view, &WebView::loadFinished, &loop, [&](bool) {
        view.evaluateScript(QStringLiteral("navigator.userAgent"), [&](const QVariant& v) {
            agent = v.toString();
            loop.quit();
        });
    });
    view.loadHtml(QStringLiteral("<html><body></body></html>"), QUrl(QStringLiteral("about:blank")));
    guard.start(10'000);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return agent;
}

QString WebView::userAgent() const {
    return engineView()->page()->profile()->httpUserAgent();
}

QString WebView::defaultUserAgent() {
    return QWebEngineProfile::defaultProfile()->httpUserAgent();
}

int WebView::createdCount() {
    return g_created;
}

} // namespace platform
