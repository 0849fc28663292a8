/*
 * Tests the news records and the news tab's feed list against a fake API that answers "/api/news"
 * with JSON built by the helpers below. The record tests parse JSON maps straight into
 * LMRNewsDataModel and its sibling models, then round-trip them through CacheManager. The feed
 * tests show the list through a fresh dailykit::World and follow one path: the cached groups show
 * first, then the first-page reply replaces them and rewrites the cache. Later pages, empty pages,
 * bad replies, the 30-second timeout and pull-to-refresh change what the list holds and its
 * LoadState. init() and cleanup() give every test function, and every data row, its own World.
 */
#include "DailyTestKit.h"
#include "support/Patience.h"

#include "core/LMRConstant.h"
#include "core/LMRNewsCarouselModel.h"
#include "daily_news/LMRNewsListCollectionView.h"
#include "daily_news/LMRNewsViewController.h"
#include "daily_news/NewsRecords.h"
#include "shell/Function.h"
#include "shell/LMRWebViewController.h"
#include "shell/ScreenRegistry.h"
#include "support/ListTestHelpers.h"
#include "support/TestRegistry.h"

using dailykit::FakeReply;
using testsupport::RecordedRequest;

namespace {
// Every fake reply is registered under this path, and every recorded request is looked up by it.
const QString kNews = QStringLiteral("/api/news");

// The title is "文章" followed by the id as text, so article(3) gets "文章3" and article("b") gets
// "文章b". The cover URL is built on the configured API base, so cover loads go to the test server.
QJsonObject article(const QJsonValue& id, const QString& category = QStringLiteral("漫画情报")) {
    return {
        {"id", id},
        {"title", QStringLiteral("文章%1").arg(id.toVariant().toString())},
        {"coverImage",
         QStringLiteral("%1/img/p_w600_h1000_s1000.jpg").arg(platform::Configuration::instance().apiBase())},
        {"category", category}};
}
// The group's id and time are the same value, and its articles have consecutive ids starting at
// firstId. For example, group(300, 2) holds articles 1 and 2 with time 300.
QJsonObject group(qint64 time, int articles, int firstId = 1) {
    QJsonArray list;
    for (int i = 0; i < articles; ++i)
        list.append(article(firstId + i));
    return {{"type", "post"}, {"time", time}, {"list", list}, {"id", time}};
}
// An ad has a url, an id and a create_time string, but no "time" and no "list".
QJsonObject ad(qint64 id) {
    return {
        {"type", "post_ad"},
        {"id", id},
        {"url", QStringLiteral("http://127.0.0.1:1/web/ad-%1.html").arg(id)},
        {"coverImage",
         QStringLiteral("%1/img/p_w600_h1000_s1000.jpg").arg(platform::Configuration::instance().apiBase())},
        {"create_time", "1600000000"}};
}
// Wraps the entries as {"code": code, "post": {"data": [...]}}. Code 1 is the normal reply; the
// "code 0" row below passes 0 to get a reply that is not a page.
QByteArray feed(const QList<QJsonObject>& groups, int code = 1) {
    QJsonArray data;
    for (const auto& g : groups)
        data.append(g);
    return QJsonDocument(QJsonObject{{"code", code}, {"post", QJsonObject{{"data", data}}}})
        .toJson(QJsonDocument::Compact);
}
// Gives one comparable number per entry: a group's time, or the negated id for type 1 (post_ad,
// per recordsReadTheirJson). For example, feed({group(900,1), ad(3)}) reads as {900, -3}.
QList<qint64> times(const QList<LMRNewsDataModelPtr>& groups) {
    QList<qint64> out;
    for (const auto& g : groups)
        out << (g->type == 1 ? -g->aid.toLongLong() : g->time);
    return out;
}
} // namespace

// The news records and the news tab's feed.
class NewsFeedTest : public QObject {
    Q_OBJECT
    std::unique_ptr<dailykit::World> w;
    // Points at a view owned by the current World. It is set by showFeed() or, in the tap test,
    // taken from the pushed screen.
    LMRNewsListCollectionView* list = nullptr;

    void showFeed() { list = w->show<LMRNewsListCollectionView>(); }
    // Every test checks this after a request goes out, before it looks at the list's data or
    // state.
    bool settled() { return w->settled(list); }
    // Lays out first so the footer exists. The result is true only while the footer's indicator
    // animates, which is while a page request is out.
    bool footerRuns() {
        list->layoutIfNeeded();
        return list->footerView() && list->footerView()->activityIndicator()->isAnimating();
    }
    // Puts the offset 50 points above the bottom end, but never below 1, so it can't count as a
    // pull at the top. For example, content 800 with bounds 667 gives end 133 and offset 83.
    void scrollNearTheEnd() {
        list->layoutIfNeeded();
        const qreal end = list->contentSize().height() - list->boundsSize().height();
        list->setContentOffset(QPointF(0, qMax<qreal>(1, end - 50)));
    }

private slots:
    void init() { w = std::make_unique<dailykit::World>(); }
    // list is cleared before the World goes, so no later test can use a pointer into a destroyed
    // world.
    void cleanup() {
        list = nullptr;
        w.reset();
    }

    // Feed type is 1 only for "post_ad" and 0 for anything else. Slide type is 0 for "post", 2 for
    // "ad", and 1 for everything else, including an empty or missing type. The id is read from a
    // number or from text; a null or missing id gives an empty id.
    void recordsReadTheirJson_data() {
        QTest::addColumn<QVariantMap>("json");
        QTest::addColumn<qint64>("feedType");
        QTest::addColumn<qint64>("slideType");
        QTest::addColumn<QString>("id");
        QTest::newRow("post, number id")
            << QVariantMap{{"type", "post"}, {"id", 1024}} << qint64(0) << qint64(0) << "1024";
        QTest::newRow("post_ad, text id")
            << QVariantMap{{"type", "post_ad"}, {"id", "1024"}} << qint64(1) << qint64(1) << "1024";
        QTest::newRow("ad") << QVariantMap{{"type", "ad"}, {"id", 5}} << qint64(0) << qint64(2) << "5";
        QTest::newRow("activity") << QVariantMap{{"type", "activity"}} << qint64(0) << qint64(1) << "";
        QTest::newRow("empty type, null id")
            << QVariantMap{{"type", ""}, {"id", QVariant::fromValue(nullptr)}} << qint64(0) << qint64(1)
            << "";
        QTest::newRow("nothing") << QVariantMap{} << qint64(0) << qint64(1) << "";
    }
    void recordsReadTheirJson() {
        QFETCH(QVariantMap, json);
        QFETCH(qint64, feedType);
        QFETCH(qint64, slideType);
        QFETCH(QString, id);
        // None of the maps has a "list" key, so the group's article list stays empty in every row.
        const LMRNewsDataModel group(json);
        QCOMPARE(group.type, feedType);
        QCOMPARE(group.aid, id);
        QVERIFY(group.list.isEmpty());
        QCOMPARE(LMRNewsCarouselModel(json).type, slideType);
        QCOMPARE(LMRNewsCarouselModel(json).pid, id);
        // The list models hold the same id wrapped as core::ArticleId, so the comparison is made
        // against the wrapped value.
        QCOMPARE(LMRNewsListModel(json).pid, core::ArticleId(id));
        QCOMPARE(LMRNewsMoreListModel(json).pid, core::ArticleId(id));
    }

    // "time" and "create_time" arrive as strings and must parse as numbers. The articles mix
    // number ids with the text id "b".
    void numericTextsAndArchivesKeepTheirValues() {
        const QVariantMap json{{"type", "post"},
                               {"time", "1600000000"},
                               {"create_time", "1600000100"},
                               {"id", 9},
                               {"url", "http://x/"},
                               {"coverImage", "http://x/c.jpg"},
                               {"list", QVariantList{article(1).toVariantMap(), article("b").toVariantMap(),
                                                     article(3, "COS鉴赏").toVariantMap()}}};
        auto g = std::make_shared<LMRNewsDataModel>(json);
        QCOMPARE(g->time, 1600000000);
        QCOMPARE(g->createTime, 1600000100);
        QCOMPARE(g->list.size(), 3);
        QCOMPARE(g->list[1]->pid, core::ArticleId(QString("b")));
        auto more = std::make_shared<LMRNewsMoreListModel>(QVariantMap{
            {"id", 4}, {"title", "t"}, {"category", "c"}, {"coverImage", "u"}, {"postTime", "77"}});
        QCOMPARE(more->postTime, 77);
        // The activity id "12" arrives as text and is read as ActivityId 12.
        QCOMPARE(LMRNewsCarouselModel(QVariantMap{{"aid", "12"}}).aid, core::ActivityId(12));

        // The two model types are saved under separate keys and read back. Every field is compared
        // to show the archive keeps the values, including the nested articles.
        CacheManager::saveRecords(QList{g}, "KeyA");
        CacheManager::saveRecords(QList{more}, "KeyB");
        const auto back = CacheManager::records<LMRNewsDataModel>("KeyA").first();
        QCOMPARE(back->type, g->type);
        QCOMPARE(back->time, g->time);
        QCOMPARE(back->aid, g->aid);
        QCOMPARE(back->url, g->url);
        QCOMPARE(back->createTime, g->createTime);
        QCOMPARE(back->coverImage, g->coverImage);
        QCOMPARE(back->list.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(back->list[i]->pid, g->list[i]->pid);
            QCOMPARE(back->list[i]->title, g->list[i]->title);
            QCOMPARE(back->list[i]->category, g->list[i]->category);
            QCOMPARE(back->list[i]->coverImage, g->list[i]->coverImage);
        }
        const auto moreBack = CacheManager::records<LMRNewsMoreListModel>("KeyB").first();
        QCOMPARE(moreBack->pid, core::ArticleId(QString("4")));
        QCOMPARE(moreBack->postTime, 77);
        QCOMPARE(moreBack->coverImage, QString("u"));
    }

    // The first reply is held back 200 ms, so the cached group (time 500) must be on screen while
    // the state is Loading.
    void theCacheShowsBeforeTheFirstPageReplacesIt() {
        CacheManager::saveRecords(QList{std::make_shared<LMRNewsDataModel>(group(500, 2).toVariantMap())},
                                  LMRConstant::KeyNewsList);
        FakeReply slow = FakeReply::json(feed({group(900, 1), ad(3)}));
        slow.delayMs = 200;
        w->api.on("GET", kNews, slow);
        showFeed();
        QCOMPARE(times(list->newsData()), QList<qint64>{500});
        QCOMPARE(list->requestStatus(), LoadState::Loading);
        QVERIFY(settled());
        // The reply replaces the cache on screen and is then written to the cache: two records,
        // one group and one ad.
        QCOMPARE(times(list->newsData()), (QList<qint64>{900, -3}));
        QCOMPARE(CacheManager::records<LMRNewsDataModel>(LMRConstant::KeyNewsList).size(), 2);
        const RecordedRequest r = w->api.last(kNews);
        // The first-page request carries exactly these query keys and no "lastTime".
        QCOMPARE(r.queryKeys(), (QStringList{"ak", "channel", "dk", "os", "v"}));
        QCOMPARE(r.queryValue("channel"), QString("AppStore"));
        QCOMPARE(r.queryValue("os"), QString("iOS"));
    }

    // lastTime is the time of the last article group, skipping trailing ads: 300, 200, then an ad
    // sends "200", and a page of only ads sends no lastTime at all. groupsAfter is the first page
    // plus the one group appended, so 3+1 and 2+1.
    void aNextPageSendsTheTimeOfTheLastArticleGroup_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QString>("lastTime"); // empty: none sent
        QTest::addColumn<int>("groupsAfter");
        QTest::newRow("A, B, ad C") << feed({group(300, 1), group(200, 2), ad(7)}) << "200" << 4;
        QTest::newRow("only ads") << feed({ad(7), ad(8)}) << "" << 3;
    }
    void aNextPageSendsTheTimeOfTheLastArticleGroup() {
        QFETCH(QByteArray, first);
        QFETCH(QString, lastTime);
        QFETCH(int, groupsAfter);
        // The first call answers with the row's page and the second with a single group of time
        // 100.
        w->api.onSequence("GET", kNews, {FakeReply::json(first), FakeReply::json(feed({group(100, 1)}))});
        showFeed();
        QVERIFY(settled());
        QVERIFY(!footerRuns()); // nothing is out
        // true asks for the next page rather than a refresh.
        list->loadPage(true);
        QVERIFY(footerRuns()); // the indicator runs while the page is out
        QVERIFY(settled());
        QVERIFY(!footerRuns());
        const RecordedRequest next = w->api.last(kNews);
        QCOMPARE(next.hasQuery("lastTime"), !lastTime.isEmpty());
        if (!lastTime.isEmpty()) QCOMPARE(next.queryValue("lastTime"), lastTime);
        QCOMPARE(list->newsData().size(), groupsAfter);
        // The next page's group is appended after the first page, not put in front of it.
        QCOMPARE(list->newsData().last()->time, 100);
    }

    // A first page with no groups keeps the cached group 500 and marks the feed as ended.
    void anEmptyPageKeepsTheGroupsAndEndsTheFeed() {
        CacheManager::saveRecords(QList{std::make_shared<LMRNewsDataModel>(group(500, 4).toVariantMap())},
                                  LMRConstant::KeyNewsList);
        w->api.onSequence("GET", kNews, {FakeReply::json(feed({})), FakeReply::json(feed({group(800, 4)}))});
        showFeed();
        QVERIFY(settled());
        QCOMPARE(times(list->newsData()), QList<qint64>{500});
        QVERIFY(list->noMore());
        QVERIFY(!footerRuns());
        scrollNearTheEnd();
        // Waits for the fake API to go quiet before counting, so any request set off by the scroll
        // would already be recorded. The count staying at 1 shows an ended feed does not ask
        // again.
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kNews), 1);
        // -108 is the pull depth that refreshes (see aPullRefreshesFrom108Points). The refresh
        // gets the second reply, which replaces the group and reopens the feed.
        list->setContentOffset(QPointF(0, -108));
        testsupport::dragEnds(list);
        QVERIFY(settled());
        QCOMPARE(times(list->newsData()), QList<qint64>{800});
        QVERIFY(!list->noMore());
        QVERIFY(!footerRuns());
    }

    // Code 0 and an HTML body each end in a different LoadState, given here as its number.
    void repliesThatAreNotAPageChangeOnlyTheState_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        QTest::newRow("code 0") << FakeReply::json(feed({group(1, 1)}, 0)) << 2;
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << 3;
    }
    // In both rows the cached group stays on screen and in the cache, and noMore stays false, so
    // only the state changes.
    void repliesThatAreNotAPageChangeOnlyTheState() {
        QFETCH(FakeReply, reply);
        QFETCH(int, status);
        CacheManager::saveRecords(QList{std::make_shared<LMRNewsDataModel>(group(500, 1).toVariantMap())},
                                  LMRConstant::KeyNewsList);
        w->api.on("GET", kNews, reply);
        showFeed();
        QVERIFY(settled());
        QCOMPARE(list->requestStatus(), LoadState(status));
        QCOMPARE(times(list->newsData()), QList<qint64>{500});
        QCOMPARE(CacheManager::records<LMRNewsDataModel>(LMRConstant::KeyNewsList).first()->time, 500);
        QVERIFY(!list->noMore());
    }

    // The reply is held back longer than the test runs, so only the scheduler's clock decides the
    // timeout.
    void noAnswerIn30SecondsFails() {
        CacheManager::saveRecords(QList{std::make_shared<LMRNewsDataModel>(group(500, 1).toVariantMap())},
                                  LMRConstant::KeyNewsList);
        FakeReply never = FakeReply::json(feed({group(1, 1)}));
        never.delayMs = 3000;
        w->api.on("GET", kNews, never);
        showFeed();
        // The clock is advanced only after the request is out, so the timeout is counted from the
        // request.
        QVERIFY(w->api.waitFor(1, kNews));
        platform::Scheduler::instance().advance(29'999);
        // Lets anything the advance made due run before the state is read. At 29,999 ms the
        // request must still be Loading.
        QCoreApplication::processEvents();
        QCOMPARE(list->requestStatus(), LoadState::Loading);
        // One more millisecond reaches 30,000 and the request fails, while the cached group stays.
        platform::Scheduler::instance().advance(1);
        QVERIFY(QTest::qWaitFor([this] { return list->requestStatus() == LoadState::Failed; },
                                testsupport::kPatienceMs));
        QCOMPARE(times(list->newsData()), QList<qint64>{500});
    }

    // A pull to -100 does nothing, and a pull to -108 starts a refresh.
    void aPullRefreshesFrom108Points_data() {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("-100") << qreal(-100) << false;
        QTest::newRow("-108") << qreal(-108) << true;
    }
    void aPullRefreshesFrom108Points() {
        QFETCH(qreal, offset);
        QFETCH(bool, refreshes);
        w->api.on("GET", kNews, FakeReply::json(feed({group(1, 1)})));
        showFeed();
        QVERIFY(settled());
        list->setContentOffset(QPointF(0, offset));
        testsupport::dragEnds(list);
        QCOMPARE(list->refreshControl()->isRefreshing(), refreshes);
        QVERIFY(settled());
        QVERIFY(w->api.waitForQuiet());
        // A refresh sends a second request to the same path.
        QCOMPARE(w->api.count(kNews), refreshes ? 2 : 1);
        // Advancing 300 ms on the scheduler ends the refreshing state in both rows.
        platform::Scheduler::instance().advance(300);
        QVERIFY(!list->refreshControl()->isRefreshing());
    }

    // Width is 375 in every case. The height is 335 for four articles, 35 for none, and 65 for an
    // ad.
    void groupsAreSizedByTheirArticles() {
        QCOMPARE(daily::newsGroupSize(LMRNewsDataModel(group(1, 4).toVariantMap())), QSizeF(375, 335));
        QCOMPARE(daily::newsGroupSize(LMRNewsDataModel(group(1, 0).toVariantMap())), QSizeF(375, 35));
        QCOMPARE(daily::newsGroupSize(LMRNewsDataModel(ad(1).toVariantMap())), QSizeF(375, 65));
    }

    // The second article gets its own id and category, so the tap on it can be told apart by pid
    // and colour.
    void tapsOpenArticlesAdsAndTheHeaderEntries() {
        QJsonObject g = group(1'600'000'000, 3);
        QJsonArray articles = g.value("list").toArray();
        articles[1] = article("p-2", "COS鉴赏");
        g.insert("list", articles);
        w->api.on("GET", kNews, FakeReply::json(feed({g, ad(4)})));
        auto* screen =
            qobject_cast<LMRNewsViewController*>(shell::ScreenRegistry::make("LMRNewsViewController"));
        QVERIFY(screen);
        w->nav->pushViewController(screen, false);
        QCOMPARE(screen->title(), QString("资讯"));
        QCOMPARE(screen->navigationItem()->leftBarButtonItem()->title(), QString("更多"));
        list = screen->newsListCollectionView();
        QVERIFY(settled());
        list->layoutIfNeeded();
        // Item 0 is the article group and item 1 the ad. The cell's time label uses the MMdd
        // formatting of the group's time.
        auto* cell = qobject_cast<LMRNewsListCollectionViewCell*>(list->cellForItemAtIndexPath({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->timeLabel()->text(), Function::formatterTimeMMdd(1'600'000'000));
        QCOMPARE(cell->tableView()->list().size(), 3);

        // The date opens nothing; the second row its article in its colour.
        list->didSelectItemAtIndexPath(list, {0, 0});
        QCOMPARE(w->nav->topViewController(), screen);
        cell->tableView()->didSelectRowAtIndexPath(cell->tableView(), {0, 1});
        platform::ViewController* opened = w->nav->topViewController();
        QCOMPARE(shell::screenNameOf(opened), QString("LMRNewsDetailViewController"));
        QCOMPARE(shell::screenArgsOf(opened).value("pid").toString(), QString("p-2"));
        QCOMPARE(shell::screenArgsOf(opened).value("mainColor").value<QColor>(), QColor("#6665FF"));
        w->nav->popViewController(false);

        // Tapping the ad item opens a web screen on the ad's own url.
        list->didSelectItemAtIndexPath(list, {0, 1});
        auto* web = qobject_cast<LMRWebViewController*>(w->nav->topViewController());
        QVERIFY(web);
        QCOMPARE(web->requestURL(), QString("http://127.0.0.1:1/web/ad-4.html"));
        w->nav->popViewController(false);

        auto* header = list->findChild<LMRNewsListHeaderCollectionReusableView*>();
        QVERIFY(header);
        header->hotTap();
        QCOMPARE(shell::screenNameOf(w->nav->topViewController()), QString("LMRGameListViewController"));
        w->nav->popViewController(false);
        header->guessTap();
        QCOMPARE(shell::screenNameOf(w->nav->topViewController()), QString("LMRGuessViewController"));
        w->nav->popViewController(false);
        screen->moreNewsTap();
        QCOMPARE(shell::screenNameOf(w->nav->topViewController()), QString("LMRNewsMoreViewController"));
        w->nav->popViewController(false);

        // Waits for the image loader to go idle so the screenshot shows the covers.
        QVERIFY(QTest::qWaitFor([] { return platform::ImageLoader::shared().isIdle(); },
                                testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "news-feed");
    }
};

// Registers the test class with the test runner. The moc include that follows is needed because
// the Q_OBJECT class is defined in this .cpp file.
LUMORA_TEST(NewsFeedTest)
#include "tst_news_feed.moc"
