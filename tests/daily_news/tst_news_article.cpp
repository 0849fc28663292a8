/*
 * Tests the news article screen against a fake world that holds a scripted API, a navigation
 * stack, a manual scheduler and a record of alerts. The pure static helpers are called directly:
 * page address, article script, link colour, link judgement, cover geometry and button fade.
 * Screen tests build the screen through the registry, push it, and then either seed the article
 * cache or program the fake detail and comment endpoints. Tests that need the real page wait for
 * it to finish loading and read the DOM back through script evaluation. Timed resets and
 * animations advance only when a test moves the scheduler forward.
 */
#include "DailyTestKit.h"
#include "support/Patience.h"

#include "community/LMRMessageViewController.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "daily_news/LMRNewsDetailViewController.h"
#include "daily_news/NewsRecords.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/Function.h"
#include "shell/LMRSharedView.h"
#include "shell/LMRWebViewController.h"
#include "shell/Palette.h"
#include "shell/ScreenRegistry.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QInputMethodEvent>

using dailykit::FakeReply;
using dailykit::kAdd;
using Nav = platform::WebView::NavigationType;
using Screen = LMRNewsDetailViewController;

namespace {
// Path of the article detail request, used both to program the fake API and to count or inspect
// the requests it answered.
const QString kNewsDetail = QStringLiteral("/api/newsdetail");

// Builds one article as the server would send it. An id that parses to a nonzero integer is stored
// as a JSON number ("77" becomes 77); any other id, such as "a&b", stays a string. The cover sits
// under the configured API base, so image requests reach the fake world, and the share URL embeds
// the id.
QJsonObject articleJson(const QString& id, const QString& content = QStringLiteral("<p>正文</p>"),
                        const QString& category = QStringLiteral("COS鉴赏")) {
    return {
        {"id", id.toInt() ? QJsonValue(id.toInt()) : QJsonValue(id)},
        {"title", QStringLiteral("文章%1").arg(id)},
        {"coverImage",
         QStringLiteral("%1/img/p_w600_h1000_s1000.jpg").arg(platform::Configuration::instance().apiBase())},
        {"category", category},
        {"time", 1'600'000'000},
        {"content", content},
        {"share_url", QStringLiteral("http://127.0.0.1:1/web/article-%1.html").arg(id)}};
}
// Wraps an article in the shared reply envelope; code 1 is the default, and tests pass 0 to build
// a refused reply.
QByteArray reply(const QJsonObject& data, int code = 1) {
    return testsupport::envelope(data, code);
}

// Reads the whole article cache as a map keyed by id; an absent entry converts to an empty map,
// which the tests use to mean that nothing was stored.
QVariantMap cachedArticles() {
    return CacheManager::objectValueForKey(LMRConstant::KeyNewsDetail).toMap();
}
// Seeds the cache the way the screen keeps it: a decoded model stored under its pid as a string,
// merged into whatever entries already exist.
void cache(const QJsonObject& article) {
    QVariantMap all = cachedArticles();
    auto model = std::make_shared<LMRNewsDetailModel>(article.toVariantMap());
    all.insert(model->pid.toString(), QVariant::fromValue<platform::CodablePtr>(model));
    CacheManager::saveObjectValue(all, LMRConstant::KeyNewsDetail);
}

// The strings a showArticle script hands over, read back as JSON.
QPair<QString, QString> argumentsOf(const QString& script) {
    const QString prefix = QStringLiteral("showArticle(");
    if (!script.startsWith(prefix) || !script.endsWith(u')')) return {};
    const QString json = script.mid(prefix.size(), script.size() - prefix.size() - 1);
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    return {o.value("title").toString(QStringLiteral("<none>")),
            o.value("content").toString(QStringLiteral("<none>"))};
}
} // namespace

// The news article page.
class NewsArticleTest : public QObject {
    Q_OBJECT
    std::unique_ptr<dailykit::World> w;

    // Builds the screen by its registered name with a pid and, only when the colour is valid, a
    // mainColor override. It returns null if the registry produced something else, and pushes
    // without animation so the screen is on top at once.
    Screen* open(const QString& pid, const QColor& color = {}) {
        QVariantMap args{{"pid", pid}};
        if (color.isValid()) args.insert("mainColor", color);
        auto* screen =
            qobject_cast<Screen*>(shell::ScreenRegistry::make("LMRNewsDetailViewController", args));
        if (!screen) return nullptr;
        w->nav->pushViewController(screen, false);
        return screen;
    }
    // True once the screen reports that its page has finished loading, within the shared patience
    // limit.
    static bool pageShown(Screen* s) {
        return QTest::qWaitFor([s] { return s->finishLoadPage(); }, testsupport::kPatienceMs);
    }
    // A tap where the user would tap: on whatever lies at that point.
    static void tapAt(QWidget* view, const QPoint& p) {
        // childAt returns the deepest widget under the point, so the click lands on the widget
        // that would really receive it; the view itself is the fallback. The point is remapped
        // into that widget's coordinates.
        QWidget* target = view->childAt(p);
        if (!target) target = view;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(view, p));
    }
    // Runs a script in the screen's web view and returns its result, so page state can be read
    // without going through the screen.
    static QVariant js(Screen* s, const QString& script) {
        return testsupport::evaluate(*s->webView(), script);
    }

private slots:
    // Each test function gets a fresh world, and cleanup destroys it, so fakes, navigation and
    // alerts do not carry over between tests.
    void init() { w = std::make_unique<dailykit::World>(); }
    void cleanup() { w.reset(); }

    // Ids with characters that are special in a query must be percent-encoded: "a&b#c" becomes
    // id=a%26b%23c. Left raw, the & would split off a second key and the # would start a fragment.
    void thePageAddressCarriesTheIdAsAQueryValue_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("query");
        QTest::newRow("digits") << "77"
                                << "id=77&from=www";
        QTest::newRow("delimiters") << "a&b#c"
                                    << "id=a%26b%23c&from=www";
        QTest::newRow("blank and plus") << "a b+c"
                                        << "id=a%20b%2Bc&from=www";
    }
    // Beyond the encoded id, the address must stay on the bundled qrc page, always append
    // from=www, and have no fragment.
    void thePageAddressCarriesTheIdAsAQueryValue() {
        QFETCH(QString, id);
        QFETCH(QString, query);
        const QUrl url = Screen::pageUrl(id);
        QCOMPARE(url.scheme(), QString("qrc"));
        QCOMPARE(url.path(), QString("/newsdetail/index.html"));
        QCOMPARE(url.query(QUrl::FullyEncoded), query);
        QVERIFY(!url.hasFragment());
    }

    // Each row holds strings that could end or reshape a script literal if inserted raw: quotes of
    // both kinds, backslashes, a closing script tag, control characters and a NUL, and the two
    // Unicode line separators. The invalid UTF-8 row is decoded by fromUtf8, which yields
    // replacement characters rather than failing.
    void scriptArgumentsParseBackToTheSameStrings_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::newRow("quotes") << R"(他说"你好"，'再见')"
                                << R"(<a href="x">'y'</a>)";
        QTest::newRow("breakout") << "');alert(1);//"
                                  << "\");alert(1);//";
        QTest::newRow("backslashes") << R"(C:\new\table)"
                                     << R"(\u0041\\)";
        QTest::newRow("script end") << "</script><script>alert(1)</script>"
                                    << "</script>";
        QTest::newRow("newlines") << "a\nb\r\nc\td" << QString("x\u0000y");
        QTest::newRow("separators") << QString("a\u2028b") << QString("c\u2029d");
        QTest::newRow("invalid UTF-8") << QString::fromUtf8("\xff\xfe 标题") << QString::fromUtf8("\xc3\x28");
        QTest::newRow("missing") << QString() << QString();
    }
    // Besides the round trip through JSON, the script must hold no raw line feed or U+2028/U+2029.
    // Those characters would break the single line that is evaluated in the page.
    void scriptArgumentsParseBackToTheSameStrings() {
        QFETCH(QString, title);
        QFETCH(QString, content);
        const QString script = Screen::showArticleScript(title, content);
        QVERIFY(!script.contains(QChar(0x2028)) && !script.contains(QChar(0x2029)));
        QVERIFY(!script.contains(u'\n'));
        QCOMPARE(argumentsOf(script), qMakePair(title, content));
    }

    // Only an upper-case #RRGGBB value produces a script; lower case, five digits, appended code,
    // a colour name and an empty string all yield an empty string, which means nothing is sent.
    void onlyAColourOfTheFormReachesThePage() {
        QCOMPARE(Screen::linkColorScript("#F26C75"), QString("setlinkcolor('#F26C75')"));
        for (const char* bad : {"#f26c75", "#F26C7", "#F26C75');alert(1);//", "red", ""})
            QVERIFY2(Screen::linkColorScript(QString::fromUtf8(bad)).isEmpty(), bad);
    }

    // Opening outward depends on the scheme alone, case-insensitively, so an http text inside a
    // javascript, file or lumora URL does not count. Navigations on the article page itself, by
    // anchor or not by click, load in place.
    void linksAreJudgedByScheme_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<bool>("opens");
        const int click = int(Nav::LinkClicked), other = int(Nav::Other);
        QTest::newRow("https") << "https://example.com/a" << click << false << true;
        QTest::newRow("HTTP upper case") << "HTTP://EXAMPLE.com/a" << click << false << true;
        QTest::newRow("http") << "http://example.com/a" << click << false << true;
        QTest::newRow("javascript holding http")
            << "javascript:location='http://x/'" << click << false << false;
        QTest::newRow("file holding http") << "file:///tmp/http://x" << click << false << false;
        QTest::newRow("lumora holding http") << "lumora://x?to=http://y/" << click << false << false;
        QTest::newRow("anchor of the page")
            << "qrc:///newsdetail/index.html?id=7&from=www#more" << click << true << false;
        QTest::newRow("the page itself, not clicked")
            << "qrc:///newsdetail/index.html?id=7&from=www" << other << true << false;
    }
    void linksAreJudgedByScheme() {
        QFETCH(QString, url);
        QFETCH(int, type);
        QFETCH(bool, inPlace);
        QFETCH(bool, opens);
        // Seeded with the opposite of the expected value, so the check below proves that
        // mayLoadInPlace wrote the out-parameter rather than leaving it unchanged.
        bool open = !opens;
        QCOMPARE(Screen::mayLoadInPlace(QUrl(url), Nav(type), Screen::pageUrl("7"), &open), inPlace);
        QCOMPARE(open, opens);
    }

    // Worked values: at offset -273 the cover's top matches the offset, its height is 273 and its
    // scale is 1.5. At the resting offset -203 it is 205.5 high at 205.5 above, unscaled. At -223,
    // pulled 20 further, the scale is still 1.0.
    void theCoverStretchesAndFollowsThePage() {
        const auto pulled = Screen::coverFor(-273);
        QCOMPARE(pulled.top, -273.0);
        QCOMPARE(pulled.height, 273.0);
        QCOMPARE(pulled.scale, 1.5);
        const auto resting = Screen::coverFor(-203); // the page at its top
        QCOMPARE(resting.top, -205.5);
        QCOMPARE(resting.height, 205.5);
        QCOMPARE(resting.scale, 1.0);
        QCOMPARE(Screen::coverFor(-223).scale, 1.0);
        // Its top moves at an eighth of the page's speed.
        QCOMPARE(Screen::coverFor(-123).top - resting.top, 70.0);
    }

    // Trace of the loop with a 10-point threshold: 5 and 10 stay within 10 of 0; 15 fades to 0 and
    // becomes the decision point. 20 and 25 stay within 10 of 15. At 30 the point moves to 30 with
    // no change, since the buttons are already hidden, and 35 and 40 stay within 10 of it.
    void buttonsFadeOnlyPastTenPointsFromTheLastDecision() {
        double last = 0, alpha = 1;
        QList<double> fadedAt;
        for (double y = 0; y <= 40; y += 5) {
            const auto fade = Screen::fadeFor(y, last, alpha);
            last = fade.lastOffset;
            if (fade.alpha) {
                alpha = *fade.alpha;
                fadedAt << y;
            }
        }
        QCOMPARE(fadedAt, QList<double>{15});
        QCOMPARE(alpha, 0.0);
        QCOMPARE(last, 30.0); // 30 moved the decision point without a change
        // Back up: shown again once more than 10 pt above the last decision.
        QVERIFY(!Screen::fadeFor(20, last, alpha).alpha);
        QCOMPARE(*Screen::fadeFor(19, last, alpha).alpha, 1.0);
    }

    // The fake answers with an article built from whatever id the request asked for, so every
    // fetch returns a matching article.
    void anArticleIsFetchedOnceAndKeptUnderItsId() {
        w->api.on("GET", kNewsDetail, [](const testsupport::RecordedRequest& r) {
            return FakeReply::json(reply(articleJson(r.queryValue("id"))));
        });
        Screen* first = open("77");
        QVERIFY(first);
        QVERIFY(w->api.waitForAnswered(1, kNewsDetail));
        QVERIFY(
            QTest::qWaitFor([first] { return first->detailModel() != nullptr; }, testsupport::kPatienceMs));
        const auto r = w->api.last(kNewsDetail);
        // The request carries exactly these query keys, and the id is passed through unchanged.
        QCOMPARE(r.queryKeys(), (QStringList{"ak", "channel", "dk", "id", "os", "v"}));
        QCOMPARE(r.queryValue("id"), QString("77"));
        QCOMPARE(first->analysisWebView()->requestURL(), QString("http://127.0.0.1:1/web/article-77.html"));
        QCOMPARE(first->categoryLabel()->text(), QString("COS鉴赏"));
        QCOMPARE(first->timeLabel()->text(), QString("09/13")); // its time, 1600000000
        QVERIFY(!first->sharedView()->isHidden());
        // The category colour drives the badge, the time text and, at alpha 0.85 and 0.55, the
        // back button and status bar backgrounds.
        const QColor category("#6665FF"); // COS鉴赏's colour
        QCOMPARE(first->mainColor(), category);
        QCOMPARE(first->categoryView()->backgroundColor(), category);
        QCOMPARE(first->timeLabel()->textColor(), category);
        QCOMPARE(first->backView()->backgroundColor(), palette::withAlpha(category, 0.85));
        QCOMPARE(first->statusBarView()->backgroundColor(), palette::withAlpha(category, 0.55));
        w->nav->popViewController(false);

        // Again: from the cache, without a request or a counted visit.
        Screen* again = open("77");
        // The cached model is available at once, without waiting, which shows that the second open
        // did not go through the network.
        QVERIFY(again->detailModel());
        QCOMPARE(again->detailModel()->sharedURL, QString("http://127.0.0.1:1/web/article-77.html"));
        QCOMPARE(again->detailModel()->content, QString("<p>正文</p>"));
        // No request URL on the analysis view means the visit was not counted again for a cached
        // article.
        QVERIFY(again->analysisWebView()->requestURL().isEmpty());
        w->nav->popViewController(false);

        // A second article joins the first; an entry that is no article is
        // fetched again.
        CacheManager::saveObjectValue(
            [] {
                QVariantMap all = cachedArticles();
                all.insert("79", QStringLiteral("not an article"));
                return all;
            }(),
            LMRConstant::KeyNewsDetail);
        Screen* second = open("78");
        QVERIFY(
            QTest::qWaitFor([second] { return second->detailModel() != nullptr; }, testsupport::kPatienceMs));
        w->nav->popViewController(false);
        Screen* damaged = open("79");
        QVERIFY(w->api.waitForAnswered(3, kNewsDetail));
        QVERIFY(QTest::qWaitFor([damaged] { return damaged->detailModel() != nullptr; },
                                testsupport::kPatienceMs));
        QVERIFY(w->api.waitForQuiet());
        // Three fetches in total: 77 once, 78 once, and 79 because its entry was unusable. The
        // second open of 77 added none.
        QCOMPARE(w->api.count(kNewsDetail), 3);
        const QVariantMap all = cachedArticles();
        // After the refetch all three ids are present in the cache, with 78 stored as a decodable
        // article.
        QCOMPARE(all.keys(), (QStringList{"77", "78", "79"}));
        QCOMPARE(platform::recordFrom<LMRNewsDetailModel>(all.value("78"))->title, QString("文章78"));
    }

    // A colour passed by the caller overrides the category colour everywhere, including the share
    // button background at alpha 0.85.
    void aCallersColourWins() {
        cache(articleJson("5"));
        Screen* s = open("5", QColor("#123456"));
        QCOMPARE(s->mainColor(), QColor("#123456"));
        QCOMPARE(s->categoryView()->backgroundColor(), QColor("#123456"));
        QCOMPARE(s->timeLabel()->textColor(), QColor("#123456"));
        QCOMPARE(s->sharedView()->backgroundColor(), palette::withAlpha(QColor("#123456"), 0.85));
    }

    // Four ways a reply can lack an article: a refusal code, an HTML body, data that is an array
    // instead of an object, and a connection that is dropped without an answer.
    void repliesWithoutAnArticleShowNothing_data() {
        QTest::addColumn<FakeReply>("answer");
        QTest::newRow("code 0") << FakeReply::json(reply(articleJson("9"), 0));
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html");
        QTest::newRow("data not an object") << FakeReply::json(QByteArray(R"({"code":1,"data":[1]})"));
        FakeReply dropped;
        dropped.drop = true;
        QTest::newRow("dropped") << dropped;
    }
    void repliesWithoutAnArticleShowNothing() {
        QFETCH(FakeReply, answer);
        w->api.on("GET", kNewsDetail, answer);
        Screen* s = open("9");
        // Waits until the screen has handled the reply, then lets queued events run, so a late UI
        // update would be caught by the checks below.
        QVERIFY(w->handled.waitFor(1, kNewsDetail));
        QCoreApplication::processEvents();
        // With no article there is no model, no share button, no counted visit, no cache entry and
        // no script sent to the page.
        QVERIFY(!s->detailModel());
        QVERIFY(s->sharedView()->isHidden());
        QVERIFY(s->analysisWebView()->requestURL().isEmpty());
        QVERIFY(cachedArticles().isEmpty());
        QVERIFY(s->sentScripts().isEmpty());
    }

    void aReplyAfterTheScreenWentTouchesNothing() {
        // The 300 ms delay lets the screen be popped and deleted while the request is still in
        // flight.
        FakeReply slow = FakeReply::json(reply(articleJson("9")));
        slow.delayMs = 300;
        w->api.on("GET", kNewsDetail, slow);
        QPointer<Screen> s = open("9");
        QVERIFY(w->api.waitFor(1, kNewsDetail));
        w->nav->popViewController(false);
        // The QPointer turns null once the screen is destroyed, so the late reply cannot be handed
        // a pointer to a dead screen.
        delete s.data();
        QVERIFY(w->api.waitForAnswered(1, kNewsDetail));
        // After the delayed answer arrives and pending work is flushed, the cache must still be
        // empty.
        w->flush();
        QVERIFY(cachedArticles().isEmpty());
    }

    // The share panel is added as a child of the screen's view. It uses the category's dark colour
    // at alpha 0.8, and every target shares the article's page as a web page.
    void shareOffersTheArticlesPage() {
        cache(articleJson("5"));
        Screen* s = open("5");
        s->sharedTap();
        auto* panel = s->view()->findChild<LMRSharedView*>();
        QVERIFY(panel);
        QCOMPARE(panel->backgroundColor(),
                 palette::withAlpha(QColor("#25255F"), 0.8)); // COS鉴赏's dark colour
        // One target gets title and link joined in one string with the cover image, while the
        // others get them as separate fields.
        QCOMPARE(panel->SWsharedTitle(), QString("文章5 http://127.0.0.1:1/web/article-5.html"));
        QCOMPARE(panel->SWsharedImageURL(), articleJson("5").value("coverImage").toString());
        QCOMPARE(panel->WSsharedURL(), QString("http://127.0.0.1:1/web/article-5.html"));
        QCOMPARE(panel->WSsharedTitle(), QString("文章5"));
        QCOMPARE(panel->WStype(), int(LMRShareTypeWebPage));
        QCOMPARE(panel->WFsharedURL(), panel->WSsharedURL());
        QCOMPARE(panel->WFtype(), int(LMRShareTypeWebPage));
    }

    // The real page: the article shows once per load, its scripts and
    // handlers do not run, links go by scheme.
    void thePageShowsTheArticleAndRunsNoneOfItsScripts() {
        // The content carries an inline script, an image whose error handler sets a marker, and
        // web, javascript and in-page anchor links. If any script ran, window.marker would be
        // defined.
        const QString hostile = QStringLiteral("<p>正文</p><script>window.marker = 1;</script>"
                                               "<img id='bad' src='missing.png' onerror='window.marker = 2'>"
                                               "<a id='web' href='https://127.0.0.1:1/elsewhere'>web</a>"
                                               "<a id='js' href='javascript:window.marker=3'>js</a>"
                                               "<a id='jump' href='#end'>jump</a><p id='end'>end</p>");
        cache(articleJson("5", hostile));
        Screen* s = open("5");
        QVERIFY(pageShown(s));
        QVERIFY(QTest::qWaitFor([s] { return js(s, "document.title").toString() == "文章5"; },
                                testsupport::kPatienceMs));
        QCOMPARE(js(s, "document.getElementById('title').textContent").toString(), QString("文章5"));
        // Two scripts per load: the article itself, then the link colour built from the category's
        // colour string.
        QCOMPARE(s->sentScripts().size(), 2);
        QCOMPARE(s->sentScripts().at(1),
                 QString("setlinkcolor('%1')").arg(Function::newsCategoryViewColorString("COS鉴赏")));
        const QColor link = Function::newsCategoryViewColor("COS鉴赏");
        // The computed colour of the web link proves that the link colour script took effect in
        // the page.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return js(s, "getComputedStyle(document.getElementById('web')).color").toString() ==
                       QStringLiteral("rgb(%1, %2, %3)").arg(link.red()).arg(link.green()).arg(link.blue());
            },
            testsupport::kPatienceMs));
        // The broken picture has failed by the time its error would have run.
        QVERIFY(QTest::qWaitFor([&] { return js(s, "document.getElementById('bad').complete").toBool(); },
                                testsupport::kPatienceMs));
        js(s, "document.getElementById('js').click()");
        // An undefined marker shows that the inline script, the error handler and the javascript
        // link all stayed inert.
        QCOMPARE(js(s, "typeof window.marker").toString(), QString("undefined"));

        // A jump within the page loads nothing again.
        js(s, "document.getElementById('jump').click()");
        QVERIFY(QTest::qWaitFor([&] { return js(s, "location.hash").toString() == "#end"; },
                                testsupport::kPatienceMs));
        // Still two scripts, so the anchor jump did not trigger a reload and a second showing of
        // the article.
        QCOMPARE(s->sentScripts().size(), 2);
        QCOMPARE(w->nav->topViewController(), s);

        // A web link opens a web page screen instead.
        js(s, "document.getElementById('web').click()");
        // The https link opens a new web screen on top, while the article view stays on its qrc
        // page.
        QVERIFY(QTest::qWaitFor([&] { return w->nav->topViewController() != s; }, testsupport::kPatienceMs));
        auto* web = qobject_cast<LMRWebViewController*>(w->nav->topViewController());
        QVERIFY(web);
        QCOMPARE(web->requestURL(), QString("https://127.0.0.1:1/elsewhere"));
        QVERIFY(s->webView()->url().toString().startsWith("qrc:"));
    }

    // Sending a comment: the plain write, the button's titles and their 2-s
    // resets, and the message centre below told in every answered case.
    void aCommentIsSentAndAnswered_data() {
        // Per row: the reply, the button title shown after it, the title colour, whether the
        // button is enabled once reset, the alert text ("" for none), and whether the message
        // centre below is told of the comment.
        QTest::addColumn<FakeReply>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("enabledAfter");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<bool>("centreTold");
        QTest::newRow("sent") << FakeReply::json(QByteArray(R"({"code":1,"data":{"cid":3}})")) << "发送成功!"
                              << palette::ArticleSendIdle << false << "" << true;
        QTest::newRow("refused") << FakeReply::json(QByteArray(R"({"code":0,"msg":"评论太频繁"})"))
                                 << "发送失败!" << palette::ArticleSendActive << true << "评论太频繁" << true;
        FakeReply dropped;
        dropped.drop = true;
        QTest::newRow("dropped") << dropped << "请重试!" << palette::ArticleSendIdle << true << "" << false;
    }
    void aCommentIsSentAndAnswered() {
        QFETCH(FakeReply, answer);
        QFETCH(QString, title);
        QFETCH(QColor, colour);
        QFETCH(bool, enabledAfter);
        QFETCH(QString, alert);
        QFETCH(bool, centreTold);
        // Signed in first, because the comment field otherwise presents sign-in rather than taking
        // focus.
        kit::World::signIn("AK-N");
        w->api.on("POST", kAdd, answer);
        cache(articleJson("5"));
        // The message centre is pushed beneath the article so that the test can see whether the
        // screen tells it about a comment.
        auto* centre = new LMRMessageViewController;
        w->nav->pushViewController(centre, false);
        Screen* s = open("5");
        // The window must be active before the field can take focus.
        w->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
        const int scriptsBefore = s->sentScripts().size();

        QVERIFY(s->commentTextView()->becomeFirstResponder());
        // An input method commit enters the Chinese text the way an IME would, which key clicks
        // cannot do.
        QInputMethodEvent typed;
        typed.setCommitString("好文");
        QCoreApplication::sendEvent(s->commentTextView(), &typed);
        QVERIFY(s->sendBtn()->isEnabled());
        QCOMPARE(s->sendBtn()->titleColor(), palette::ArticleSendActive);
        // Return sends the comment, and the button turns to its in-progress title and is disabled
        // until the answer arrives.
        QTest::keyClick(s->commentTextView(), Qt::Key_Return);
        QCOMPARE(s->sendBtn()->currentTitle(), QString("发送中..."));
        QVERIFY(!s->sendBtn()->isEnabled());
        QVERIFY(w->api.waitForAnswered(1, kAdd));
        QVERIFY(
            QTest::qWaitFor([&] { return s->sendBtn()->title() != "发送中..."; }, testsupport::kPatienceMs));

        const auto r = w->api.last(kAdd);
        // The form holds exactly content, id and type, with type 6. No request is made to
        // /user/atk.
        QCOMPARE(r.formKeys(), (QStringList{"content", "id", "type"}));
        QCOMPARE(r.formValue("id"), QString("5"));
        QCOMPARE(r.formValue("type"), QString("6"));
        QCOMPARE(r.formValue("content"), QString("好文"));
        QCOMPARE(w->api.count("/user/atk"), 0);

        QCOMPARE(s->sendBtn()->title(), title);
        QCOMPARE(s->sendBtn()->titleColor(), colour);
        QCOMPARE(centre->isCommentChange(), centreTold);
        QCOMPARE(w->alerts.count(), alert.isEmpty() ? 0 : 1);
        if (!alert.isEmpty()) {
            QCOMPARE(w->alerts.last().message, alert);
            QCOMPARE(w->alerts.last().buttons, QStringList{"确定"});
        }
        // Only on success is the field cleared; on failure the text stays so the reader can try
        // again.
        const bool sent = title == "发送成功!";
        QCOMPARE(s->commentTextView()->text(), sent ? QString() : QString("好文"));

        // The title holds for 1999 ms and resets to 发送 at exactly 2000.
        platform::Scheduler::instance().advance(1999);
        QCOMPARE(s->sendBtn()->title(), title);
        platform::Scheduler::instance().advance(1);
        QCOMPARE(s->sendBtn()->title(), QString("发送"));
        QCOMPARE(s->sendBtn()->isEnabled(), enabledAfter);
        if (title == "请重试!") QCOMPARE(s->sendBtn()->titleColor(), palette::ArticleSendActive);
        // A sent comment reloads the page, which sends its two scripts again.
        if (sent) {
            QVERIFY(pageShown(s));
            QVERIFY(QTest::qWaitFor([&] { return s->sentScripts().size() >= scriptsBefore + 2; },
                                    testsupport::kPatienceMs));
        }
    }

    // The reader never saw the article: nothing is sent about it.
    void anArticleThatDidNotLoadTakesNoComment() {
        // A refused detail reply leaves the screen without an article, while a comment endpoint
        // that would accept is still in place.
        kit::World::signIn("AK-N");
        w->api.on("GET", kNewsDetail, FakeReply::json(reply({}, 0)));
        w->api.on("POST", kAdd, FakeReply::json(QByteArray(R"({"code":1})")));
        Screen* s = open("404");
        QVERIFY(w->api.waitForAnswered(1, kNewsDetail));
        QVERIFY(!s->commentView()->isEnabled());
        s->commentTextView()->setText("在吗");
        // Even called directly, bypassing the disabled bar, sending makes no request and leaves
        // the button title unchanged.
        s->sendComment();
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kAdd), 0);
        QCOMPARE(s->sendBtn()->title(), QString("发送"));
        QVERIFY(s->sentScripts().isEmpty());
        QVERIFY(!s->detailModel());
    }

    void theBarAsksForSignInAndFollowsTheKeyboard() {
        cache(articleJson("5"));
        Screen* s = open("5");
        // Without a signed-in user, focusing the field fails and a navigation controller for
        // sign-in is presented instead.
        QVERIFY(!s->commentTextView()->becomeFirstResponder());
        auto* signIn = qobject_cast<platform::NavigationController*>(s->presentedViewController());
        QVERIFY(signIn);
        s->dismissViewController(false);
        QVERIFY(QTest::qWaitFor([s] { return !s->presentedViewController(); }, testsupport::kPatienceMs));

        kit::World::signIn("AK-N");
        QVERIFY(pageShown(s));
        QVERIFY(QTest::qWaitFor([s] { return js(s, "document.title").toString() == "文章5"; },
                                testsupport::kPatienceMs));
        w->window->activateWindow(); // the sign-in screen took it
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
        // The web view shrinks by exactly the keyboard height while the field has focus.
        const int full = s->webView()->height();
        QVERIFY(s->commentTextView()->becomeFirstResponder());
        QVERIFY(platform::Keyboard::instance().isVisible());
        QCOMPARE(s->webView()->height(), full - platform::Keyboard::kHeight);
        // The bar keeps its 44 pt whatever the text's height.
        emit s->commentTextView()->contentSizeChanged(QSizeF(s->commentTextView()->width(), 70));
        QCOMPARE(s->commentView()->height(), 44);
        QCOMPARE(s->webView()->height(), full - platform::Keyboard::kHeight);
        // Typing a character activates the send button; deleting it disables the button and
        // returns it to the idle colour.
        QTest::keyClicks(s->commentTextView(), "x");
        QCOMPARE(s->sendBtn()->titleColor(), palette::ArticleSendActive);
        QTest::keyClick(s->commentTextView(), Qt::Key_Backspace);
        QVERIFY(!s->sendBtn()->isEnabled());
        QCOMPARE(s->sendBtn()->titleColor(), palette::ArticleSendIdle);
        // Lets the keyboard animation finish before the screenshot.
        platform::Scheduler::instance().advance(1000);
        QCoreApplication::processEvents();
        testsupport::saveScreenshot(w->window, "news-article-keyboard");

        // A tap on the screen ends editing, also after a screen came and went.
        tapAt(s->view(), QPoint(200, 100));
        QVERIFY(!s->commentTextView()->hasFocus());
        QCOMPARE(s->webView()->height(), full);
        w->nav->pushViewController(new platform::ViewController, false);
        w->nav->popViewController(false);
        QVERIFY(s->commentTextView()->becomeFirstResponder());
        tapAt(s->view(), QPoint(200, 100));
        QVERIFY(!s->commentTextView()->hasFocus());
    }

    // Reading down the page fades the round buttons out; a tap on the
    // article brings them back, and with them the way out.
    void aTapOnTheArticleBringsBackTheWayOut() {
        cache(articleJson("5"));
        platform::ViewController* below = w->nav->topViewController();
        Screen* s = open("5");
        QVERIFY(pageShown(s));
        QVERIFY(QTest::qWaitFor([s] { return js(s, "document.title").toString() == "文章5"; },
                                testsupport::kPatienceMs));
        // A scroll of 40 points fades both round buttons out, and advancing the scheduler lets the
        // fade complete.
        s->scrollViewDidScroll(40);
        platform::Scheduler::instance().advance(1000);
        QCOMPARE(platform::alpha(s->backView()), 0.0);
        QCOMPARE(platform::alpha(s->sharedView()), 0.0);

        // The article, where the reader taps: the web engine's own widget.
        const QPoint onTheText(187, 450);
        // The widget under the text belongs to the web view, so the tap goes through the web
        // engine's own child, as a real tap would.
        QWidget* page = s->view()->childAt(onTheText);
        QVERIFY(page);
        QVERIFY(s->webView()->isAncestorOf(page));
        tapAt(s->view(), onTheText);
        platform::Scheduler::instance().advance(1000);
        QCOMPARE(platform::alpha(s->backView()), 1.0);
        QCOMPARE(platform::alpha(s->sharedView()), 1.0);
        QCOMPARE(w->nav->topViewController(), s);

        // Once shown again, the back button works: tapping it pops the screen, returning to the
        // controller that was below.
        tapAt(s->view(), s->backView()->geometry().center());
        platform::Scheduler::instance().advance(1000);
        QCOMPARE(w->nav->topViewController(), below);
    }

    void theDemoArticleOpensByName() {
        // The article content embeds an image from the same host as the cover, so the picture in
        // the screenshot is served by the fake world.
        w->api.on("GET", kNewsDetail,
                  FakeReply::json(
                      reply(articleJson("77", QStringLiteral("<p>本季新番观看指南。</p><p><img src='%1'></p>")
                                                  .arg(articleJson("1").value("coverImage").toString())))));
        Screen* s = open("77");
        QVERIFY(pageShown(s));
        QVERIFY(QTest::qWaitFor([s] { return js(s, "document.title").toString() == "文章77"; },
                                testsupport::kPatienceMs));
        // Waits until the image loader is idle and every image in the page is complete, so the
        // screenshot shows loaded pictures.
        QVERIFY(QTest::qWaitFor([] { return platform::ImageLoader::shared().isIdle(); },
                                testsupport::kPatienceMs));
        QVERIFY(QTest::qWaitFor(
            [s] {
                return js(s, "Array.from(document.images).every(function (i) { return i.complete; })")
                    .toBool();
            },
            testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "news-article");
    }
};

// Registers the test class with the test runner.
LUMORA_TEST(NewsArticleTest)
#include "tst_news_article.moc"
