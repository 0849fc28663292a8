/*
 * Drives platform::WebView against the real engine. It covers loading HTML under a base URL,
 * running script, the navigation hook with back history, script callbacks after a view is gone,
 * lazy creation of the inner QWebEngineView, which page-menu actions stay offered, and the user
 * agent. Each load is awaited through a QSignalSpy on loadFinished before any script runs, and
 * links are followed by clicking them from script. initTestCase registers the link scheme once,
 * before any test loads a page.
 */
#include "platform/web/WebView.h"
#include "support/FakeApi.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using platform::WebView;
using testsupport::evaluate;
using testsupport::FakeApi;
using testsupport::FakeReply;

class WebViewTest : public QObject {
    Q_OBJECT
private slots:
    // The hook test below clicks a link on this scheme and checks the scheme and host as the hook
    // received them.
    void initTestCase() { WebView::addLinkScheme("lumora"); }

    void loadsHtmlWithItsBaseAndEvaluatesScript() {
        WebView view;
        QSignalSpy finished(&view, &WebView::loadFinished);
        QSignalSpy titles(&view, &WebView::titleChanged);
        // The page comes from the string, not the network; the base URL only becomes
        // location.href, read back below as that URL followed by '|3' from 1 + 2.
        view.loadHtml("<html><head><title>标题</title></head><body>x</body></html>",
                      QUrl("http://127.0.0.1:1/base/page.html"));
        QVERIFY(finished.wait(testsupport::kChildPatienceMs));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!view.isLoading());
        QCOMPARE(view.title(), QString("标题"));
        QVERIFY(!titles.isEmpty());
        QCOMPARE(evaluate(view, "location.href + '|' + (1 + 2)").toString(),
                 QString("http://127.0.0.1:1/base/page.html|3"));
        QVERIFY(evaluate(view, "navigator.userAgent").toString().startsWith("Mozilla/"));
    }

    void linksAskTheHookAndBackHistoryWorks() {
        FakeApi api;
        FakeReply next =
            FakeReply::raw("<html><head><title>next</title></head><body>n</body></html>", "text/html");
        next.headers = {{"Connection", "close"}}; // the engine would keep it open past the test
        api.on("GET", "/next.html", next);
        WebView view;
        QList<QUrl> asked;
        // The hook records every URL it is asked about and refuses only the registered scheme, so
        // that link reaches the app while the page stays on start.html.
        view.setShouldStartLoad([&](const QUrl& url) {
            asked << url;
            return url.scheme() != "lumora";
        });
        QSignalSpy finished(&view, &WebView::loadFinished);
        const QUrl base(api.baseUrl() + "/start.html");
        view.loadHtml("<html><head><title>start</title></head><body>"
                      "<a id='share' href='lumora://rozivuvoze/share?title=%E5%9B%BE'>share</a>"
                      "<a id='next' href='/next.html'>next</a></body></html>",
                      base);
        QVERIFY(finished.wait(testsupport::kChildPatienceMs));
        QVERIFY(asked.isEmpty()); // our own load does not ask

        evaluate(view, "document.getElementById('share').click()");
        // Clicks resolve asynchronously, so the test polls until the hook has been asked.
        QVERIFY(QTest::qWaitFor([&] { return asked.size() == 1; }, testsupport::kPatienceMs));
        QCOMPARE(asked[0].scheme(), QString("lumora"));
        QCOMPARE(asked[0].host(), QString("rozivuvoze"));
        QCOMPARE(view.title(), QString("start"));
        // The refused navigation leaves the title and history as they were: nothing was pushed, so
        // canGoBack stays false.
        QVERIFY(!view.canGoBack());

        finished.clear();
        evaluate(view, "document.getElementById('next').click()");
        QVERIFY(QTest::qWaitFor([&] { return view.title() == "next"; }, testsupport::kPatienceMs));
        // The relative href resolves against the base given to loadHtml, so the hook sees
        // /next.html on the fake server, which counts exactly one fetch.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].path(), QString("/next.html"));
        QCOMPARE(api.count("/next.html"), 1);
        QVERIFY(view.canGoBack());
        view.goBack();
        QVERIFY(QTest::qWaitFor([&] { return view.url() == base; }, testsupport::kPatienceMs));
        QCOMPARE(view.title(), QString("start"));
        // Going back is not a link click, so the hook count stays at 2.
        QCOMPARE(asked.size(), 2);
    }

    // Queues a script, deletes its view before the result can arrive, then runs a full load and
    // script on another view so the event loop turns long enough for a stale callback to fire;
    // called must stay false.
    void scriptResultNeverReachesAGoneView() {
        auto* view = new WebView;
        QSignalSpy finished(view, &WebView::loadFinished);
        view->loadHtml("<html><body></body></html>", QUrl("http://127.0.0.1:1/"));
        QVERIFY(finished.wait(testsupport::kChildPatienceMs));
        bool called = false;
        view->evaluateScript("1 + 1", [&](const QVariant&) { called = true; });
        delete view;
        WebView other;
        QSignalSpy otherFinished(&other, &WebView::loadFinished);
        other.loadHtml("<html><body></body></html>", QUrl("http://127.0.0.1:1/"));
        QVERIFY(otherFinished.wait(testsupport::kChildPatienceMs));
        QCOMPARE(evaluate(other, "2 + 2").toInt(), 4);
        QVERIFY(!called);
    }

    // A view that has loaded nothing has not started the engine.
    void theEngineViewIsMadeOnFirstUse() {
        WebView view;
        QVERIFY(!view.findChild<QWebEngineView*>());
        // The first call to engineView() builds the QWebEngineView as a child, later calls return
        // that same one, so exactly one such child exists.
        QWebEngineView* engine = view.engineView();
        QVERIFY(engine);
        QCOMPARE(view.engineView(), engine);
        QCOMPARE(view.findChildren<QWebEngineView*>().size(), 1);
    }

    // Nothing in a page's menu saves to the desktop or opens a window the
    // app does not have: such items did nothing, or wrote outside the data
    // folder.
    void thePagesMenuOffersNothingTheAppCannotDo_data() {
        // Each row pairs an engine action with whether the page's menu may show it; only Reload is
        // kept.
        QTest::addColumn<QWebEnginePage::WebAction>("action");
        QTest::addColumn<bool>("offered");
        QTest::newRow("save the page") << QWebEnginePage::SavePage << false;
        QTest::newRow("view its source") << QWebEnginePage::ViewSource << false;
        QTest::newRow("download a link") << QWebEnginePage::DownloadLinkToDisk << false;
        QTest::newRow("download an image") << QWebEnginePage::DownloadImageToDisk << false;
        QTest::newRow("download a video") << QWebEnginePage::DownloadMediaToDisk << false;
        QTest::newRow("a link in a new window") << QWebEnginePage::OpenLinkInNewWindow << false;
        QTest::newRow("a link in a new tab") << QWebEnginePage::OpenLinkInNewTab << false;
        QTest::newRow("a link in a tab behind") << QWebEnginePage::OpenLinkInNewBackgroundTab << false;
        QTest::newRow("inspect an element") << QWebEnginePage::InspectElement << false;
        QTest::newRow("reload, which it can") << QWebEnginePage::Reload << true;
    }
    void thePagesMenuOffersNothingTheAppCannotDo() {
        QFETCH(QWebEnginePage::WebAction, action);
        QFETCH(bool, offered);
        WebView view;
        const QAction* item = view.engineView()->page()->action(action);
        QCOMPARE(item->isVisible(), offered);
        // Hiding alone would leave a refused action triggerable, so it must be disabled as well.
        if (!offered) QVERIFY(!item->isEnabled());
    }

    void readsTheUserAgentOfARealPage() {
        // readUserAgent builds exactly one WebView to learn the agent, seen as createdCount rising
        // by one, and its answer equals defaultUserAgent.
        const int before = WebView::createdCount();
        const QString agent = WebView::readUserAgent();
        QCOMPARE(WebView::createdCount(), before + 1);
        QCOMPARE(agent, WebView::defaultUserAgent());
        // What a view reports without loading a page is what its pages say.
        WebView view;
        QCOMPARE(view.userAgent(), agent);
    }
};

LUMORA_TEST(WebViewTest)
#include "tst_webview.moc"
