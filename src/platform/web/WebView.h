#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

class QWebEngineView;

namespace platform {

// A web page inside a screen, on Qt WebEngine. Loads a URL or HTML text with a
// base URL, evaluates script, keeps back history and asks a hook before it
// follows a link. The application object must be made with
// Qt::AA_ShareOpenGLContexts set.
class WebView : public QWidget {
    Q_OBJECT
public:
    // Answers whether a navigation the page started (link, form, script,
    // redirect) may proceed; false cancels it. Loads asked for through
    // loadUrl, loadHtml and goBack do not pass through it.
    using LinkHook = std::function<bool(const QUrl& url)>;
    // The same, told whether the user clicked a link or something else
    // (a form, script, a redirect) started the navigation.
    // Script that sets the page's location counts as a clicked link: the
    // engine does not tell the two apart.
    enum class NavigationType { LinkClicked, Other };
    Q_ENUM(NavigationType)
    using NavigationHook = std::function<bool(const QUrl& url, NavigationType type)>;
    using ScriptResult = std::function<void(const QVariant& result)>;

    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    void loadUrl(const QUrl& url);
    void loadHtml(const QString& html, const QUrl& baseUrl);
    // The callback runs on the main thread, and never after this view is gone.
    void evaluateScript(const QString& script, ScriptResult done = {});
    void setShouldStartLoad(LinkHook hook);
    void setShouldStartLoad(NavigationHook hook);

    // Where the page is scrolled to, in CSS pixels from its top left.
    QPointF scrollPosition() const;
    // Scrolls the page by script; scrollPositionChanged follows when it moved.
    void setScrollPosition(const QPointF& position);

    bool canGoBack() const;
    void goBack();
    QString title() const;
    QUrl url() const;
    bool isLoading() const { return m_loading; }
    // The engine's view, made on first use: a web view that has loaded nothing
    // has not started the engine.
    QWebEngineView* engineView() const;

    // Links of these schemes reach the hook instead of failing as unknown.
    // Call before the first web view is made.
    static void addLinkScheme(const QByteArray& scheme);

    // Pages are composed into the window the way every other widget is
    // drawn, without the platform's GPU interface. A widget that composes
    // through the GPU needs a window whose native surface was made for it,
    // and Qt destroys and remakes the native window of a shown window when
    // the first such widget appears in it: the window vanishes and comes
    // back black. So a window keeps the one native window it was first shown
    // with, whenever its first web view comes. The engine then renders the
    // pages without the GPU too. Call before the application object is made.
    static void composeWithoutGpu();

    // navigator.userAgent of a real, hidden web view. Blocks (running the event
    // loop, user input excluded) until the page answers; empty on failure.
    static QString readUserAgent();
    // The engine's own user-agent text, without a page.
    static QString defaultUserAgent();
    // The user agent this view's pages send and report as navigator.userAgent,
    // taken from its profile at once, without loading a page.
    QString userAgent() const;
    // Web views made so far in this process.
    static int createdCount();

signals:
    void titleChanged(const QString& title);
    void loadStarted();
    void loadFinished(bool ok);
    void scrollPositionChanged(const QPointF& position);

private:
    bool shouldStart(const QUrl& url, NavigationType type);
    mutable QWebEngineView* m_view = nullptr;
    NavigationHook m_hook;
    bool m_loading = false;
    bool m_destroying = false;
    friend class WebViewPage;
};

} // namespace platform
