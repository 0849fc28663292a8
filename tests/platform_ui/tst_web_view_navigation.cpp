/*
 * Checks the navigation hook and the scroll position of platform::WebView against one fixed local
 * page. Each test builds a fresh view through load(), which waits for loadFinished before
 * returning, and cleanup() destroys the view so none outlives its test. The navigation test
 * refuses every request in its hook, then checks the URL and type the hook was given and that the
 * page stayed. The scroll test moves the page from outside and then from the page's own script,
 * and checks that the getter and the change signal agree.
 */
#include "platform/web/WebView.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using platform::WebView;
using testsupport::evaluate;

namespace {
// The tall div makes the page far taller than the 300-pixel view so that it can scroll; the link
// and form point at outside addresses that the navigation test refuses in its hook.
const char* kPage = "<html><body><a id='a' href='https://example.com/a'>a</a>"
                    "<form id='f' action='https://example.com/f'><input name='x' value='1'></form>"
                    "<div style='height:3000px'></div></body></html>";
}

class WebViewNavigationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WebView> view;

    void load() {
        view = std::make_unique<WebView>();
        view->resize(375, 300);
        view->show();
        QSignalSpy finished(view.get(), &WebView::loadFinished);
        // The navigation test compares the view's URL against this base URL after a refused
        // navigation, and the reload row expects the hook to be given the same URL.
        view->loadHtml(kPage, QUrl("http://127.0.0.1:1/"));
        // A failure here returns only from load(); the calling test goes on but has already been
        // marked as failed.
        QVERIFY(finished.wait(testsupport::kChildPatienceMs));
    }

private slots:
    void cleanup() { view.reset(); }

    void theHookHearsHowANavigationStarted_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("url");
        QTest::addColumn<WebView::NavigationType>("type");
        QTest::newRow("link") << "document.getElementById('a').click()"
                              << "https://example.com/a" << WebView::NavigationType::LinkClicked;
        QTest::newRow("form") << "document.getElementById('f').submit()"
                              << "https://example.com/f?x=1" << WebView::NavigationType::Other;
        QTest::newRow("reload") << "location.reload()"
                                << "http://127.0.0.1:1/" << WebView::NavigationType::Other;
    }
    void theHookHearsHowANavigationStarted() {
        QFETCH(QString, script);
        QFETCH(QString, url);
        QFETCH(WebView::NavigationType, type);
        load();
        QList<QPair<QUrl, WebView::NavigationType>> asked;
        // Returning false refuses every navigation; all calls are recorded because more than one
        // may arrive, but only the first is checked.
        view->setShouldStartLoad([&](const QUrl& u, WebView::NavigationType t) {
            asked << qMakePair(u, t);
            return false;
        });
        evaluate(*view, script);
        // The hook runs after evaluate returns, so the test polls until at least one call has come
        // in.
        QVERIFY(QTest::qWaitFor([&] { return !asked.isEmpty(); }, testsupport::kPatienceMs));
        QCOMPARE(asked.first().first, QUrl(url));
        QCOMPARE(asked.first().second, type);
        QCOMPARE(view->url(), QUrl("http://127.0.0.1:1/")); // refused: the page stays
    }

    void theScrollPositionCanBeReadAndObserved() {
        load();
        QCOMPARE(view->scrollPosition(), QPointF(0, 0));
        QSignalSpy scrolled(view.get(), &WebView::scrollPositionChanged);
        // The new position is reported through the signal rather than at once, hence the wait
        // before reading the signal's argument.
        view->setScrollPosition(QPointF(0, 120));
        QVERIFY(scrolled.wait(testsupport::kChildPatienceMs));
        QCOMPARE(scrolled.last().first().toPointF(), QPointF(0, 120));
        QCOMPARE(view->scrollPosition(), QPointF(0, 120));
        // Scrolled by the page itself, too.
        evaluate(*view, "window.scrollBy(0, 30)");
        // The page's scrollBy adds 30 to the 120 set above, giving 150; the comparison retries
        // because the view learns of the move later.
        TRY_COMPARE(view->scrollPosition(), QPointF(0, 150));
        QCOMPARE(scrolled.last().first().toPointF(), QPointF(0, 150));
    }
};

LUMORA_TEST(WebViewNavigationTest)
#include "tst_web_view_navigation.moc"
