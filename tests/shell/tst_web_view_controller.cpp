/*
 * Tests the web screen. Each test serves HTML from a FakeApi and pushes an LMRWebViewController
 * onto a navigation stack in its own window. The tests check the back and close items, share links
 * and the share panel, activity sharing, what is logged, which addresses are loaded, the network
 * indicator, and when a page counts as loaded. open() is the common path: it sets the address,
 * pushes the screen, advances manual time through the push and waits for the page's title. init
 * builds the services, fake server and window for each test; cleanup deletes the window and
 * flushes deferred deletes before the fakes go.
 */
#include "ShellTestKit.h"
#include "support/Patience.h"

#include "platform/base/Scheduler.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "shell/LMRSharedView.h"
#include "shell/LMRWebViewController.h"
#include "shell/ScreenOpener.h"
#include "support/FakeApi.h"
#include "support/FakeServices.h"
#include "support/Pictures.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace platform;
using shellkit::flushDeletes;
using testsupport::FakeApi;
using testsupport::FakeReply;

namespace {

// Builds an HTML reply with the given title and body, declared and encoded as UTF-8 so the Chinese
// texts reach the page intact.
FakeReply page(const QString& title, const QString& body) {
    FakeReply r = FakeReply::raw(
        QStringLiteral("<html><head><meta charset='utf-8'><title>%1</title></head><body>%2</body></html>")
            .arg(title, body)
            .toUtf8(),
        "text/html; charset=utf-8");
    r.headers = {{"Connection", "close"}}; // the engine would keep it open past the test
    return r;
}

// Collects every message while captureLog is installed; theLogNamesPagesWithoutTheirKeys clears it
// before installing.
QStringList g_log;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_log << message;
}

const QString kNick = "%E9%9B%BE%E5%B1%BF%E7%94%BB%E5%B8%88"; // 雾屿画师

} // namespace

class WebViewControllerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::FakeServices> services;
    std::unique_ptr<FakeApi> api;
    // Deleted in cleanup; the test never deletes nav or web on their own.
    Window* window = nullptr;
    NavigationController* nav = nullptr;
    // A QPointer, so a popped and deleted screen reads as null rather than dangling.
    QPointer<LMRWebViewController> web;

    // Prefixes the fake server's base address to a served path.
    QString url(const QString& path) const { return api->baseUrl() + path; }

    // Pushes a web screen for the page and waits until its title is read.
    void open(const QString& path, std::optional<LMRWebViewController::ActivityInfo> activity = {},
              const QString& expectedTitle = "A") {
        web = new LMRWebViewController;
        web->setRequestURL(url(path));
        if (activity) web->setActivityInfoModel(*activity);
        nav->pushViewController(web, true);
        // Advances 400 ms of manual time past the animated push, then waits for the title and for
        // loading to stop.
        Scheduler::instance().advance(400);
        TRY_COMPARE(web->documentTitle(), expectedTitle);
        TRY_VERIFY(!web->webView()->isLoading());
    }
    void click(const QString& id) {
        // The click runs inside the page, so any navigation it causes starts from the page itself.
        web->webView()->evaluateScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
    }
    // Searches the whole tree under the stack's view, and returns null while no panel is shown.
    LMRSharedView* panel() const { return nav->view()->findChild<LMRSharedView*>(); }

private slots:
    // Registers the share links' custom scheme once for the whole test case, before any web view
    // is made.
    void initTestCase() { WebView::addLinkScheme("lumora"); }

    void init() {
        Scheduler::instance().setManual(true, 1'000'000);
        services = std::make_unique<testsupport::FakeServices>();
        api = std::make_unique<FakeApi>();
        window = new Window;
        nav = new NavigationController(new ViewController);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }

    void cleanup() {
        delete window;
        // Flushes the deletions queued as the window went away, before manual time is turned off
        // and the fake server and services are torn down.
        flushDeletes();
        Scheduler::instance().setManual(false);
        api.reset();
        services.reset();
    }

    void backStepsThroughThePageHistoryThenLeaves() {
        api->on("GET", "/a.html", page("A", "<a id='next' href='/b.html'>next</a>"));
        api->on("GET", "/b.html", page("B", "b"));
        open("/a.html");
        QVERIFY(web->hidesBottomBarWhenPushed());
        QCOMPARE(web->navigationItem()->title(), QString("A"));
        // With no history yet, only the back item shows on the left.
        QCOMPARE(web->navigationItem()->leftBarButtonItems(), QList<BarButtonItem*>{web->backItem()});
        QVERIFY(!web->navigationItem()->rightBarButtonItem()); // no activity, no share item
        click("next");
        TRY_COMPARE(web->documentTitle(), QString("B"));
        QCOMPARE(api->count("/b.html"), 1);

        // With a page to go back to, back steps through the history instead of leaving, and the
        // close item appears next to it.
        web->backItemTap();
        QVERIFY(web->closeItem());
        QCOMPARE(web->closeItem()->title(), QString("关闭"));
        QCOMPARE(web->navigationItem()->leftBarButtonItems(),
                 (QList<BarButtonItem*>{web->backItem(), web->closeItem()}));
        TRY_COMPARE(web->documentTitle(), QString("A"));
        Scheduler::instance().advance(400);
        // Still two screens: the stack's root and this web screen.
        QCOMPARE(nav->viewControllers().size(), 2);

        // Back at the first page, back now pops the screen.
        web->backItemTap();
        Scheduler::instance().advance(400);
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    void closeLeavesAtOnceWhateverTheHistory() {
        api->on("GET", "/a.html", page("A", "<a id='next' href='/b.html'>next</a>"));
        api->on("GET", "/b.html", page("B", "b"));
        open("/a.html");
        click("next");
        TRY_COMPARE(web->documentTitle(), QString("B"));
        web->backItemTap();
        TRY_COMPARE(web->documentTitle(), QString("A"));
        click("next");
        TRY_COMPARE(web->documentTitle(), QString("B"));
        // Close pops at once, even with history on both sides.
        web->closeItemTap();
        Scheduler::instance().advance(400);
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    void aShareLinkInAPageOpensThePanelAndDoesNotNavigate() {
        const QString pic = url("/pic.jpg");
        const QString link =
            QString("lumora://rozivuvoze/nickname=%1&pictureUrl=%2&title=%E7%81%AF").arg(kNick, pic);
        api->on("GET", "/a.html", page("A", QString("<a id='share' href='%1'>share</a>").arg(link)));
        open("/a.html");
        const QUrl before = web->webView()->url();
        click("share");
        TRY_VERIFY(panel());
        LMRSharedView* p = panel();
        const QString text = "来自「雾屿画师」画师 #雾屿#";
        QCOMPARE(p->SWsharedTitle(), text);
        QCOMPARE(p->SWsharedImageURL(), pic);
        QCOMPARE(p->WSsharedTitle(), text);
        QCOMPARE(p->WSsharedImageURL(), pic);
        // A picture share carries no page address in this variant.
        QVERIFY(p->WSsharedURL().isEmpty());
        QCOMPARE(p->WStype(), int(LMRShareTypePicture));
        QCOMPARE(p->WFsharedTitle(), text);
        QCOMPARE(p->WFsharedImageURL(), pic);
        QCOMPARE(p->WFtype(), int(LMRShareTypePicture));
        // A round trip through the page, which has taken in the click by now.
        QCOMPARE(testsupport::evaluate(*web->webView(), "location.href").toString(), before.toString());
        QCOMPARE(web->webView()->url(), before);
        // The share link added no history entry.
        QVERIFY(!web->webView()->canGoBack());
        Scheduler::instance().advance(800);
        // The screenshot is taken after 800 ms of manual time with the panel up.
        testsupport::saveScreenshot(window, "web-page-share-panel");
    }

    void linksAreShareLinksOnlyWhenTheyBeginWithThePrefix_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("share");
        QTest::addColumn<QString>("text"); // the panel's text
        QTest::addColumn<QString>("picture");
        // A link counts only when it begins with the scheme and that host together. The items
        // after them are name=value pairs split on &; the last value of a repeated name wins, and
        // a missing name gives an empty string.
        QTest::newRow("items in order")
            << QString("lumora://rozivuvoze/title=t&nickname=%1&pictureUrl=http://p/1.jpg").arg(kNick) << true
            << "来自「雾屿画师」画师 #雾屿#"
            << "http://p/1.jpg";
        QTest::newRow("a repeated item counts with its last value")
            << "lumora://rozivuvoze/nickname=a&pictureUrl=http://p/1.jpg&nickname=b&x=y" << true
            << "来自「b」画师 #雾屿#"
            << "http://p/1.jpg";
        QTest::newRow("missing items leave their places empty")
            << "lumora://rozivuvoze/title=t" << true << "来自「」画师 #雾屿#"
            << "";
        QTest::newRow("the prefix inside another page's address")
            << "http://h/page?next=lumora://rozivuvoze/nickname=a" << false << ""
            << "";
        QTest::newRow("the prefix percent-encoded inside another address")
            << "http://h/page?next=lumora%3A%2F%2Frozivuvoze%2Fnickname%3Da" << false << ""
            << "";
        QTest::newRow("another custom scheme") << "other://rozivuvoze/nickname=a" << false << ""
                                               << "";
        QTest::newRow("the scheme with another host") << "lumora://elsewhere/nickname=a" << false << ""
                                                      << "";
        QTest::newRow("an ordinary page") << "http://h/b.html" << false << ""
                                          << "";
    }
    void linksAreShareLinksOnlyWhenTheyBeginWithThePrefix() {
        QFETCH(QString, link);
        QFETCH(bool, share);
        QFETCH(QString, text);
        QFETCH(QString, picture);
        api->on("GET", "/a.html", page("A", ""));
        open("/a.html");
        // shouldStartLoad answers false for a share link, stopping that navigation and opening the
        // panel. It answers true for anything else, which opens nothing.
        QCOMPARE(web->shouldStartLoad(QUrl(link)), !share);
        QCOMPARE(panel() != nullptr, share);
        if (share) {
            QCOMPARE(panel()->SWsharedTitle(), text);
            QCOMPARE(panel()->SWsharedImageURL(), picture);
        }
    }

    void anActivityPageWithoutATitleSharesTheActivity() {
        api->on("GET", "/a.html", page("", "activity"));
        // open() is told to expect the page's own empty title. By the time the share item has been
        // triggered, the document title reads as the activity's.
        open("/a.html",
             LMRWebViewController::ActivityInfo{"夏日活动", "http://p/cover.jpg", "http://s/act/12"},
             QString());
        // An activity gives the screen a share item on the right.
        BarButtonItem* share = web->navigationItem()->rightBarButtonItem();
        QVERIFY(share);
        share->trigger();
        LMRSharedView* p = panel();
        QVERIFY(p);
        QCOMPARE(web->documentTitle(), QString("夏日活动"));
        // The SW variant joins the activity title and its address with a space. The other two
        // share the page as a web page, with the address given on its own.
        QCOMPARE(p->SWsharedTitle(), QString("夏日活动 http://s/act/12"));
        QCOMPARE(p->SWsharedImageURL(), QString("http://p/cover.jpg"));
        QCOMPARE(p->WSsharedURL(), QString("http://s/act/12"));
        QCOMPARE(p->WSsharedTitle(), QString("夏日活动"));
        QCOMPARE(p->WStype(), int(LMRShareTypeWebPage));
        QCOMPARE(p->WFsharedURL(), QString("http://s/act/12"));
        QCOMPARE(p->WFsharedImageURL(), QString("http://p/cover.jpg"));
        QCOMPARE(p->WFtype(), int(LMRShareTypeWebPage));
    }

    void theLogNamesPagesWithoutTheirKeys() {
        api->on("GET", "/a.html",
                page("A", "<a id='next' href='/b.html?ak=SECRETACCESS&dk=DEVICE0123456789&x=1'>next</a>"));
        api->on("GET", "/b.html", page("B", "b"));
        // The service's own pages get the keys, whichever names the guard
        // keeps from other hosts.
        api->useForAllHosts();
        open("/a.html");
        g_log.clear();
        // The handler is installed only around the click, so the log holds just the navigation to
        // the second page; the previous handler is restored afterwards.
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        click("next");
        TRY_COMPARE(web->documentTitle(), QString("B"));
        qInstallMessageHandler(previous);
        // The request itself carried the ak value, so the keys are left out only of what is
        // logged.
        QCOMPARE(api->last("/b.html").queryValue("ak"), QString("SECRETACCESS")); // the page got its keys
        const QString all = g_log.join('\n');
        // The log names the page after url===, and neither key value appears anywhere in it.
        QVERIFY2(all.contains("url===" + url("/b.html")), qPrintable(all));
        QVERIFY(!all.contains("SECRETACCESS"));
        QVERIFY(!all.contains("DEVICE0123456789"));
    }

    // A page address comes from server data (banners, slides, advertisements,
    // activities); only a web address is loaded, anything else is refused and
    // the screen shows no page, as when a page fails to load.
    void onlyWebAddressesAreLoaded_data() {
        QTest::addColumn<QString>("address");
        // Each row is refused for a different reason: a script, file or data scheme, javascript
        // with leading blanks and mixed case, a custom scheme, no scheme at all, or an http
        // address with an empty host.
        QTest::newRow("javascript:") << "javascript:document.title='X'";
        QTest::newRow("JavaScript: with blanks") << "  JavaScript:alert(1)";
        QTest::newRow("file:") << "file:///etc/passwd";
        QTest::newRow("data:") << "data:text/html,<title>X</title>";
        QTest::newRow("another scheme") << "lumora://rozivuvoze/title=x";
        QTest::newRow("no scheme") << "www.example.com/a.html";
        QTest::newRow("no host") << "http:///a.html";
    }
    void onlyWebAddressesAreLoaded() {
        QFETCH(QString, address);
        QVERIFY(!LMRWebViewController::isWebPageAddress(address));
        web = new LMRWebViewController;
        web->setRequestURL(address);
        nav->pushViewController(web, true);
        Scheduler::instance().advance(400);
        // The web view exists even though nothing was loaded into it.
        QVERIFY(web->webView());
        QVERIFY(!web->webView()->isLoading());
        QVERIFY(!StatusBar::shared().isNetworkActivityIndicatorVisible());
        QVERIFY(web->loadedURL().isEmpty());
        QVERIFY(web->documentTitle().isEmpty());
        web->backItemTap(); // and the screen can be left
        Scheduler::instance().advance(400);
        // With no history, back pops the screen straight away.
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    void webAddressesAreLoaded() {
        QVERIFY(LMRWebViewController::isWebPageAddress("https://example.com/a?b=1"));
        // Scheme matching ignores case, as the upper-case HTTP address shows.
        QVERIFY(LMRWebViewController::isWebPageAddress("HTTP://example.com"));
        api->on("GET", "/a.html", page("A", ""));
        open("/a.html");
        QCOMPARE(web->loadedURL(), QUrl(url("/a.html")));
        // Loading the address made exactly one request to the fake server.
        QCOMPARE(api->count("/a.html"), 1);
    }

    void theNetworkIndicatorFollowsTheLoad() {
        FakeReply slow = page("A", "");
        // A 300 ms delay keeps the load open long enough to see the indicator come on before it
        // goes off.
        slow.delayMs = 300;
        api->on("GET", "/a.html", slow);
        web = new LMRWebViewController;
        web->setRequestURL(url("/a.html"));
        nav->pushViewController(web, true);
        TRY_VERIFY(StatusBar::shared().isNetworkActivityIndicatorVisible());
        TRY_VERIFY(!StatusBar::shared().isNetworkActivityIndicatorVisible());
        // The copy is changed and registered again, so the second load waits 2 s.
        slow.delayMs = 2000;
        api->on("GET", "/a.html", slow);
        web->webView()->loadUrl(QUrl(url("/a.html")));
        TRY_VERIFY(StatusBar::shared().isNetworkActivityIndicatorVisible());
        Scheduler::instance().advance(400);
        // Closing the screen 400 ms into that 2 s load turns the indicator off at once, with no
        // further time advanced.
        web->closeItemTap();
        QVERIFY(!StatusBar::shared().isNetworkActivityIndicatorVisible());
    }

    // A screenshot of a page waits for the pictures in it, also those its
    // script puts in after the load, as the article page does.
    void aPageCountsAsLoadedOnlyOnceItsPicturesAre() {
        // A 40 by 30 picture delayed by 1.5 s, requested only by the script the page runs on its
        // load event.
        FakeReply slowPicture = FakeReply::raw(testsupport::png(QColor("#3498DB"), 40, 30), "image/png");
        slowPicture.delayMs = 1500;
        slowPicture.headers = {{"Connection", "close"}};
        api->on("GET", "/late.png", slowPicture);
        api->on("GET", "/a.html",
                page("A", "<div id='body'></div><script>window.addEventListener('load', function() {"
                          "  document.getElementById('body').innerHTML = \"<img id='late' src='/late.png'>\";"
                          "});</script>"));
        open("/a.html");
        QVERIFY(!shell::webPagesLoaded(window)); // not asked yet
        // Waits until the check passes, which the late picture's delay holds back.
        TRY_VERIFY(shell::webPagesLoaded(window));
        // Asked at once: the picture is in the page by now.
        QVariant width;
        web->webView()->evaluateScript(QStringLiteral("document.getElementById('late').naturalWidth"),
                                       [&](const QVariant& v) { width = v; });
        TRY_VERIFY(width.isValid());
        // A naturalWidth of 40 matches the served picture, so the image was really decoded; a
        // broken image would report 0.
        QCOMPARE(width.toInt(), 40);
        QCOMPARE(api->count("/late.png"), 1);
        // A null window also counts as loaded.
        QVERIFY(shell::webPagesLoaded(nullptr));
    }
};

LUMORA_TEST(WebViewControllerTest)
#include "tst_web_view_controller.moc"
