/*
 * Checks that WebRequestGuard keeps the ak and dk query items from reaching any host other than
 * the configured one, while the configured host still gets them. Two FakeApi servers play the
 * hosts: home serves the activity page and the redirects, and foreign logs whatever another host
 * is asked for. initTestCase registers the private names and every route once for the class. Each
 * data row loads the activity page with both keys in its address, leaves it by link, script, form,
 * redirect, image or fetch, and searches each request foreign logged for the keys. A last table
 * checks the URL-stripping function on its own.
 */
#include "platform/base/Configuration.h"
#include "platform/web/WebRequestGuard.h"
#include "platform/web/WebView.h"
#include "support/FakeApi.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using platform::WebRequestGuard;
using platform::WebView;
using testsupport::evaluate;
using testsupport::FakeApi;
using testsupport::FakeReply;
using testsupport::RecordedRequest;

namespace {

// Distinctive marker values, so that a plain substring search over a recorded request finds them
// in the path, the query or any header.
const QString kAk = QStringLiteral("AKSECRET0123");
const QString kDk = QStringLiteral("DKSECRET4567");

// The meta tag asks for full referrers including the query, so a referer without the keys shows
// that the guard removed them, not that the default policy dropped them.
FakeReply html(const QByteArray& body) {
    FakeReply reply = FakeReply::raw("<html><head><meta name='referrer' content='unsafe-url'>"
                                     "<title>t</title></head><body>" +
                                         body + "</body></html>",
                                     "text/html");
    reply.headers = {{"Connection", "close"}}; // the engine would keep it open past the test
    return reply;
}

FakeReply redirectTo(const QString& location) {
    // An empty 302 whose Location header carries the target; for /go-keys the target itself names
    // both keys.
    FakeReply reply = FakeReply::raw("", "text/plain", 302);
    reply.headers = {{"Location", location.toUtf8()}, {"Connection", "close"}};
    return reply;
}

FakeReply picture() {
    // A 1 x 1 GIF.
    FakeReply reply = FakeReply::raw(
        QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"), "image/gif");
    reply.headers = {{"Connection", "close"}};
    return reply;
}

// Everything of a request that could carry a key.
QString seen(const RecordedRequest& r) {
    // The path is searched along with every query and header pair, so a key that is moved into the
    // path or into any header is caught too; newlines give one item per line in a failure message.
    QStringList parts{r.path};
    for (const auto& [k, v] : r.query)
        parts << k + '=' + v;
    for (const auto& [k, v] : r.headers)
        parts << k + ": " + v;
    return parts.join(u'\n');
}

} // namespace

// A page of the configured hosts carries the access and device keys in its
// address and asks for full referrers; whatever way it reaches another host,
// that host sees neither key.
class WebRequestGuardTest : public QObject {
    Q_OBJECT
    FakeApi home;    // the configured API and web host
    FakeApi foreign; // any other host

    QString activityUrl() const {
        // os=iosapp is the one item that is not private; the referer check in
        // theConfiguredHostsStillGetTheKeys expects it to survive.
        return home.baseUrl() + "/activity.html?ak=" + kAk + "&dk=" + kDk + "&os=iosapp";
    }

private slots:
    void initTestCase() {
        // The same two names drive the address-stripping rows at the end.
        WebRequestGuard::setPrivateQueryItems({"ak", "dk"});
        home.useForAllHosts();
        const QString away = foreign.baseUrl();
        home.on("GET", "/activity.html", html("<p id='p'>activity</p>"));
        home.on("GET", "/next.html", html("next"));
        home.on("GET", "/go", redirectTo(away + "/away.html"));
        // Here the redirect target names the keys, so stripping them from the page's own address
        // alone would not be enough.
        home.on("GET", "/go-keys", redirectTo(away + "/away.html?ak=" + kAk + "&dk=" + kDk + "&x=1"));
        home.on("GET", "/picture-go", redirectTo(away + "/picture.gif"));
        foreign.on("GET", "/away.html", html("away"));
        foreign.on("GET", "/picture.gif", picture());
        foreign.on("GET", "/data", FakeReply::json("{}"));
    }
    void cleanupTestCase() { platform::Configuration::instance().reload(); }

    void anotherHostSeesNoKey_data() {
        QTest::addColumn<QString>("script"); // run on the activity page; {away} is the other host
        QTest::addColumn<QString>("path");   // what the other host is asked for
        const auto click = [](const QString& href) {
            return QStringLiteral("var a = document.createElement('a'); a.href = '%1';"
                                  "document.body.appendChild(a); a.click();")
                .arg(href);
        };
        QTest::newRow("link") << click("{away}/away.html") << "/away.html";
        // The href closes its string literal and appends location.search, so the link itself
        // carries ak and dk to the other host.
        QTest::newRow("link naming the keys")
            << click("{away}/away.html' + location.search + '") << "/away.html";
        QTest::newRow("script navigation") << "location.href = '{away}/away.html' + location.search"
                                           << "/away.html";
        // The form copies ak from the page's address into a field, so a GET submit would put it in
        // the query of /away.html.
        QTest::newRow("form") << "var f = document.createElement('form'); f.action = '{away}/away.html';"
                                 "f.innerHTML = \"<input name='ak' value='\" + new URLSearchParams("
                                 "location.search).get('ak') + \"'>\"; document.body.appendChild(f); "
                                 "f.submit();"
                              << "/away.html";
        QTest::newRow("redirect of a link") << click("/go") << "/away.html";
        QTest::newRow("redirect naming the keys") << click("/go-keys") << "/away.html";
        QTest::newRow("picture") << "var i = new Image(); i.src = '{away}/picture.gif' + location.search;"
                                    "document.body.appendChild(i);"
                                 << "/picture.gif";
        // The image is first asked for from home and redirected, so only the referer could carry
        // the page's address to the other host.
        QTest::newRow("picture through a redirect")
            << "var i = new Image(); i.src = '/picture-go'; document.body.appendChild(i);"
            << "/picture.gif";
        // The fetch sets its own referrer policy to unsafe-url, asking for the full referrer again
        // for this one request.
        QTest::newRow("fetch") << "fetch('{away}/data' + location.search, {mode: 'no-cors', "
                                  "referrerPolicy: 'unsafe-url'});"
                               << "/data";
    }
    void anotherHostSeesNoKey() {
        QFETCH(QString, script);
        QFETCH(QString, path);
        home.clearLog();
        foreign.clearLog();
        WebView view;
        QSignalSpy finished(&view, &WebView::loadFinished);
        view.loadUrl(QUrl(activityUrl()));
        QVERIFY(finished.wait(testsupport::kChildPatienceMs));
        QCOMPARE(home.last("/activity.html").queryValue("ak"), kAk); // the page has its keys
        evaluate(view, script.replace("{away}", foreign.baseUrl()));
        // It waits first for the expected path and then until foreign falls silent, so requests
        // that arrive after the first are checked too.
        QVERIFY(foreign.waitFor(1, path, testsupport::kChildPatienceMs));
        QVERIFY(foreign.waitForQuiet());
        for (const RecordedRequest& r : foreign.requests()) {
            const QString all = seen(r);
            QVERIFY2(!all.contains(kAk) && !all.contains(kDk), qPrintable(all));
            // At most the page that sent it, without its keys.
            const QString referer = r.header("referer");
            // Keys in the referer are already ruled out above; this line also requires any referer
            // to name a page of the home host.
            QVERIFY2(referer.isEmpty() || referer.startsWith(home.baseUrl() + '/'), qPrintable(referer));
        }
    }

    // The keys still travel to the configured hosts in the addresses; the
    // referrer names the page without them, so that no redirect can pass
    // them on.
    void theConfiguredHostsStillGetTheKeys() {
        home.clearLog();
        WebView view;
        QSignalSpy finished(&view, &WebView::loadFinished);
        view.loadUrl(QUrl(activityUrl()));
        QVERIFY(finished.wait(testsupport::kChildPatienceMs));
        evaluate(view, "var a = document.createElement('a'); a.href = '/next.html' + location.search;"
                       "document.body.appendChild(a); a.click();");
        QVERIFY(home.waitFor(1, "/next.html", testsupport::kChildPatienceMs));
        const RecordedRequest next = home.last("/next.html");
        QCOMPARE(next.queryValue("ak"), kAk);
        QCOMPARE(next.queryValue("dk"), kDk);
        // For example, activity.html?ak=…&dk=…&os=iosapp is named as activity.html?os=iosapp: only
        // the private items are dropped.
        QCOMPARE(next.header("referer"), home.baseUrl() + "/activity.html?os=iosapp");
    }

    void addressesLoseOnlyThePrivateItems_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("clean");
        QTest::newRow("both") << "http://h/p?ak=1&dk=2"
                              << "http://h/p";
        // Other items keep their order and their percent-encoding, and the fragment stays.
        QTest::newRow("among others") << "http://h/p?x=1&ak=1&y=%E5%9B%BE&dk=2#f"
                                      << "http://h/p?x=1&y=%E5%9B%BE#f";
        // Names must match exactly, so akx is kept.
        QTest::newRow("none") << "http://h/p?x=1&akx=2"
                              << "http://h/p?x=1&akx=2";
        // Every occurrence of a private name goes, and a query left empty leaves no trailing
        // question mark.
        QTest::newRow("repeated") << "http://h/p?ak=1&ak=2"
                                  << "http://h/p";
    }
    void addressesLoseOnlyThePrivateItems() {
        QFETCH(QString, url);
        QFETCH(QString, clean);
        // FullyEncoded output lets the expected strings be compared with their percent-encoding
        // exactly as written.
        QCOMPARE(WebRequestGuard::withoutPrivateItems(QUrl(url)).toString(QUrl::FullyEncoded), clean);
    }
};

LUMORA_TEST(WebRequestGuardTest)
#include "tst_web_request_guard.moc"
