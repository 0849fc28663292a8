#include "LMRAnalysisWebView.h"

#include "platform/ui/Window.h"

#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
// Addresses of the two services' scripts with the product's site id at each.
// The first is written without a scheme: it takes the base URL's.
constexpr char kFirstScript[] = "//count.analytics.invalid/counter.js?site=5c1e0b7a9d3f4e2a";
constexpr char kSecondScript[] = "https://views.analytics.invalid/view.js?site=1260000000";
} // namespace

LMRAnalysisWebView::LMRAnalysisWebView(const QRect& frame, QWidget* parent) : platform::WebView(parent) {
    setGeometry(frame);
}

QString LMRAnalysisWebView::pageHtml() {
    return QStringLiteral("<!DOCTYPE html>\n"
                          "<html lang=\"en\">\n"
                          "<head><meta charset=\"UTF-8\"><title></title></head>\n"
                          "<body>\n"
                          "<script>\n"
                          "(function() {\n"
                          "  var counter = document.createElement(\"script\");\n"
                          "  counter.src = \"%1\";\n"
                          "  var s = document.getElementsByTagName(\"script\")[0];\n"
                          "  s.parentNode.insertBefore(counter, s);\n"
                          "})();\n"
                          "</script>\n"
                          "<div style=\"display:none\"><script src=\"%2\"></script></div>\n"
                          "</body>\n"
                          "</html>\n")
        .arg(QLatin1String(kFirstScript), QLatin1String(kSecondScript));
}

void LMRAnalysisWebView::setRequestURL(const QString& url) {
    m_requestURL = url;
    // Nobody sees the counter: at launch its page, and the engine with it,
    // waits until the first frame is on screen.
    platform::Window::afterFirstFrame(this, [this] {
        // The page borrows the screen's address only as its location: nothing,
        // not even an icon, is to be fetched from that host.
        engineView()->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        loadHtml(pageHtml(), QUrl(m_requestURL));
    });
}

LMRAnalysisWebView* LMRAnalysisWebView::addTo(QWidget* view, const QString& url) {
    auto* counter = new LMRAnalysisWebView(QRect(-1, -1, 1, 1), view);
    counter->setRequestURL(url);
    counter->show();
    return counter;
}
