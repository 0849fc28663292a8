/*
 * Tests the game tab's home screen. It shows cached news groups and topics first, then replaces
 * them with the first pages from the news and topics endpoints. Further tests cover cell and
 * header sizes, paging by the last group's time or the last topic, and that bad replies change
 * nothing. They also cover where the banner, ad tiles and topics lead, and that replies arriving
 * after the screen has gone change no cache. Helpers in the anonymous namespace build the JSON
 * fixtures. init() installs default replies before each slot pushes the screen.
 */
#include "GameTestKit.h"
#include "support/Patience.h"

#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "daily_news/LMRNewsListViews.h"
#include "daily_news/LMRWonderfulTopicCollectionView.h"
#include "game/GameModule.h"
#include "game/LMRGameHomeViewController.h"
#include "shell/Function.h"
#include "shell/LMRWebViewController.h"
#include "support/TestRegistry.h"

using testsupport::FakeReply;
using testsupport::sorted;
using Home = LMRGameHomeViewController;

namespace {

// News endpoint; it also carries the banners under "carousel".
const QString kNews = QStringLiteral("/api/gamenews");
// Topics endpoint, asked with cat, and with lastId and lastTime when paging.
const QString kTopics = QStringLiteral("/news/more");

// Builds one article group whose id equals its time. For example, group(300, 2) holds articles 1
// and 2, titled 文章1 and 文章2.
QJsonObject group(qint64 time, int articles, qint64 firstId = 1) {
    QJsonArray list;
    for (int i = 0; i < articles; ++i)
        list.append(QJsonObject{{"id", firstId + i},
                                {"title", QStringLiteral("文章%1").arg(firstId + i)},
                                {"coverImage", ""},
                                {"category", QStringLiteral("游戏相关")}});
    return {{"type", "post"}, {"time", time}, {"id", time}, {"list", list}};
}

// An ad tile among the groups. Tapping it opens its url in the web view.
QJsonObject adTile(const QString& url = "http://x.test/ad") {
    return {{"type", "post_ad"}, {"id", 900}, {"url", url}, {"coverImage", ""}};
}

// gid is a JSON value so tests can give it as a number or as text.
QJsonObject banner(const QJsonValue& gid, const QString& type, const QString& title = "横幅") {
    return {
        {"gid", gid}, {"url", "http://x.test/banner"}, {"coverImage", ""}, {"title", title}, {"type", type}};
}

// The news envelope: code 1, banners under carousel.data and groups under post.data.
QByteArray news(const QJsonArray& groups, const QJsonArray& banners = {}) {
    return gamekit::json(
        {{"code", 1}, {"carousel", QJsonObject{{"data", banners}}}, {"post", QJsonObject{{"data", groups}}}});
}

// Topic paging uses the last topic's id and postTime.
QJsonObject topic(qint64 id, qint64 postTime, const QString& title = "专题") {
    return {{"id", id},
            {"title", title},
            {"coverImage", ""},
            {"category", QStringLiteral("动画情报")},
            {"postTime", postTime}};
}

QByteArray topics(const QJsonArray& items) {
    return gamekit::json({{"code", 1}, {"data", items}});
}

} // namespace

class GameHomeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<gamekit::World> w;
    // Owned by the navigation stack; cleared in cleanup() and after the screen is popped.
    Home* home = nullptr;

    // Opens the tab's screen and waits for both first pages to be handled.
    void open() {
        testsupport::HandledReplies handled;
        // Both requests go out as the screen opens, so one handled reply of each is awaited.
        home = w->push<Home>("LMRGameHomeViewController");
        QVERIFY(home);
        QVERIFY(handled.waitFor(1, kNews));
        QVERIFY(handled.waitFor(1, kTopics));
        QCoreApplication::processEvents();
    }
    // The target offset is content height minus list height plus 10, and at least 1. This scrolls
    // even a short list past its end, which is what asks for the next page.
    void scrollToEnd(platform::CollectionView* list) {
        list->layoutIfNeeded();
        list->setContentOffset(
            QPointF(0, qMax<qreal>(1, list->contentSize().height() - list->height() + 10)));
        QCoreApplication::processEvents();
    }
    // A pull beyond 108 pt, released.
    static void pull(platform::CollectionView* list) {
        // -120 is past 108. The delegate call and the draggingEnded signal stand in for the
        // release the framework would report.
        list->setContentOffset(QPointF(0, -120));
        list->delegate()->scrollViewDidEndDragging(list, false);
        emit list->draggingEnded();
    }
    platform::ViewController* top() const { return w->nav->topViewController(); }

private slots:
    // Default news gives groups 300 (two articles) and 200 (three) around one ad tile, so three
    // items, plus one "post" banner with gid 12. Default topics are id 21 at 500 and id 20 at 400.
    void init() {
        w = std::make_unique<gamekit::World>();
        game::install();
        w->api.on("GET", kNews,
                  FakeReply::json(news({group(300, 2), adTile(), group(200, 3)}, {banner(12, "post")})));
        w->api.on("GET", kTopics, FakeReply::json(topics({topic(21, 500), topic(20, 400)})));
    }
    void cleanup() {
        home = nullptr;
        w.reset();
    }

    // Caches are seeded before the push, and both replies are delayed 300 ms. This leaves time to
    // check that the screen first shows the cached group (time 50) and the single cached topic.
    void theCacheFirstThenTheFirstPages() {
        auto cachedGroup = std::make_shared<LMRNewsDataModel>(group(50, 1).toVariantMap());
        CacheManager::saveRecords(QList<LMRNewsDataModelPtr>{cachedGroup}, LMRConstant::KeyGameNewsList);
        auto cachedTopic = std::make_shared<LMRNewsMoreListModel>(topic(7, 70).toVariantMap());
        CacheManager::saveRecords(QList<LMRNewsMoreListModelPtr>{cachedTopic},
                                  LMRConstant::KeyGameSpecialList);
        FakeReply late = FakeReply::json(news({group(300, 2)}, {banner(12, "post")}));
        late.delayMs = 300;
        w->api.on("GET", kNews, late);
        FakeReply lateTopics = FakeReply::json(topics({topic(21, 500)}));
        lateTopics.delayMs = 300;
        w->api.on("GET", kTopics, lateTopics);

        home = w->push<Home>("LMRGameHomeViewController");
        QVERIFY(home);
        QCOMPARE(home->title(), QString("游戏"));
        QCOMPARE(home->newsData().size(), 1);
        QCOMPARE(home->newsData()[0]->time, 50);
        QCOMPARE(home->wonderfulTopicArray().size(), 1);
        // The news tab is selected at first: its button is filled blue and the topics view is
        // hidden.
        QVERIFY(!home->ztView()->isVisibleTo(home->view()));
        QCOMPARE(home->zxBtn()->backgroundColor(), QColor("#44A8EF"));
        QCOMPARE(home->ztBtn()->titleColor(), QColor("#44A8EF"));

        QVERIFY(w->api.waitForAnswered(1, kNews));
        QVERIFY(w->api.waitForAnswered(1, kTopics));
        const auto asked = w->api.last(kNews);
        QCOMPARE(asked.method, QString("GET"));
        // News asks with five fixed query keys. Topics asks with cat alone.
        QCOMPARE(sorted(asked.queryKeys()), sorted({"dk", "ak", "v", "channel", "os"}));
        const auto askedTopics = w->api.last(kTopics);
        QCOMPARE(askedTopics.queryKeys(), QStringList{"cat"});
        QCOMPARE(askedTopics.queryValue("cat"), QString("游戏资讯"));

        // The first page replaces the cached list instead of appending to it, so the size stays 1
        // while the time becomes 300.
        TRY_COMPARE(home->newsData().size(), 1);
        TRY_COMPARE(home->newsData()[0]->time, 300);
        TRY_COMPARE(home->wonderfulTopicArray()[0]->pid, core::ArticleId(QString("21")));
        QCOMPARE(home->carouselData().size(), 1);
        // All three caches are rewritten from the new pages. The banner is stored with pid "12"
        // from its gid.
        QCOMPARE(CacheManager::records<game::LMRGameNewsADModel>(LMRConstant::KeyGameNewsADList)[0]->pid,
                 QString("12"));
        QCOMPARE(CacheManager::records<LMRNewsDataModel>(LMRConstant::KeyGameNewsList)[0]->time, 300);
        QCOMPARE(CacheManager::records<LMRNewsMoreListModel>(LMRConstant::KeyGameSpecialList)[0]->pid,
                 core::ArticleId(QString("21")));
    }

    void sizesAndCells() {
        open();
        platform::CollectionView* list = home->gameNews();
        list->layoutIfNeeded();
        const auto first = list->layoutAttributesForItem({0, 0});
        // On a 375-wide screen, a group cell is 355 wide with a 10 pt left margin, and its height
        // is 75 per article plus 35. Two articles give 185, while an ad tile is 65 high.
        QCOMPARE(first->frame.size(), QSizeF(355, 75 * 2 + 35));
        QCOMPARE(first->frame.left(), 10.0);
        QCOMPARE(list->layoutAttributesForItem({0, 1})->frame.size(), QSizeF(355, 65));
        auto* header = home->newsHeader();
        QVERIFY(header);
        // The banner header is half the screen width high; 375 / 2 is integer division, giving
        // 187.
        QCOMPARE(header->height(), 375 / 2);
        QCOMPARE(header->titleLabe()->text(), QString("横幅"));
        auto* cell = qobject_cast<LMRNewsListCollectionViewCell*>(list->cellForItemAtIndexPath({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->tableView()->list().size(), 2);
        QCOMPARE(cell->timeLabel()->text(), Function::formatterTimeMMdd(300));
        platform::Scheduler::instance().advance(1000);
        testsupport::saveScreenshot(w->window, "game-tab-news");

        w->api.clearLog();
        home->ztBtn()->click();
        QVERIFY(home->ztView()->isVisibleTo(home->view()));
        QCOMPARE(home->ztBtn()->backgroundColor(), QColor("#44A8EF"));
        QCOMPARE(home->zxBtn()->backgroundColor(), QColor(Qt::white));
        platform::CollectionView* grid = home->wonderulView();
        grid->layoutIfNeeded();
        // Topic tiles are (375 - 30) / 2 = 172.5 wide, with height 172.5 / 71 * 50, about 121.5.
        // Two tiles share each row.
        const qreal w2 = (375 - 30) * 0.5;
        QCOMPARE(grid->layoutAttributesForItem({0, 0})->frame.size(), QSizeF(w2, w2 / 71 * 50));
        QCOMPARE(grid->layoutAttributesForItem({0, 1})->frame.top(),
                 grid->layoutAttributesForItem({0, 0})->frame.top());
        auto* topicCell =
            qobject_cast<LMRWonderfulTopicCollectionViewCell*>(grid->cellForItemAtIndexPath({0, 0}));
        QVERIFY(topicCell);
        QCOMPARE(topicCell->nameLabel()->text(), QString("专题"));
        platform::Scheduler::instance().advance(1000);
        testsupport::saveScreenshot(w->window, "game-tab-topics");
        home->zxBtn()->click();
        QVERIFY(w->api.waitForQuiet());
        // The log was cleared before switching. Going to topics and back sends no request.
        QCOMPARE(w->api.count(), 0); // switching re-reads the cache only
    }

    // lastTime is the time of the last article group, skipping a trailing ad: 200 in the first
    // row. With only ads there is no group, and the lastTime query is left out.
    void theNextPageGoesByTheLastArticleGroup_data() {
        QTest::addColumn<QJsonArray>("firstPage");
        QTest::addColumn<QString>("lastTime");
        QTest::newRow("groups then an ad") << QJsonArray{group(300, 2), group(200, 2), adTile()} << "200";
        QTest::newRow("only ads") << QJsonArray{adTile(), adTile()} << "";
    }
    void theNextPageGoesByTheLastArticleGroup() {
        QFETCH(QJsonArray, firstPage);
        QFETCH(QString, lastTime);
        w->api.on("GET", kNews, FakeReply::json(news(firstPage)));
        open();
        const int held = int(home->newsData().size());
        w->api.on("GET", kNews, FakeReply::json(news({group(100, 4), group(90, 4)})));
        testsupport::HandledReplies handled;
        scrollToEnd(home->gameNews());
        QVERIFY(handled.waitFor(1, kNews));
        const auto next = w->api.last(kNews);
        QCOMPARE(next.queryValue("lastTime"), lastTime);
        QCOMPARE(next.hasQuery("lastTime"), !lastTime.isEmpty());
        // The next page is appended, adding its two groups and ending with time 90.
        TRY_COMPARE(home->newsData().size(), held + 2);
        QCOMPARE(home->newsData().last()->time, 90);
    }

    // A pull that returns no groups and no banners keeps the three groups but sets noMore. The
    // banners are cleared both on screen and in the cache.
    void anEmptyNewsPageKeepsTheGroupsAndSavesTheBanners() {
        open();
        QCOMPARE(home->newsData().size(), 3);
        w->api.on("GET", kNews, FakeReply::json(news({}, {})));
        testsupport::HandledReplies handled;
        pull(home->gameNews());
        QVERIFY(handled.waitFor(1, kNews));
        QCoreApplication::processEvents();
        QCOMPARE(home->newsData().size(), 3);
        QVERIFY(home->noMore());
        QVERIFY(home->carouselData().isEmpty());
        QVERIFY(CacheManager::records<game::LMRGameNewsADModel>(LMRConstant::KeyGameNewsADList).isEmpty());
        // The withdrawn banner leaves the header blank and inert.
        home->gameNews()->setContentOffset(QPointF(0, 0));
        home->gameNews()->layoutIfNeeded();
        QVERIFY(home->newsHeader()->titleLabe()->text().isEmpty());
        // With the banner gone, tapping the header pushes nothing.
        home->newsHeader()->adTap();
        QCOMPARE(top(), home);
        w->api.clearLog();
        scrollToEnd(home->gameNews());
        QVERIFY(w->api.waitForQuiet());
        // Because noMore is set, reaching the end asks for no further page.
        QCOMPARE(w->api.count(kNews), 0);
    }

    // The next topics page is asked with lastId 20 and lastTime 400, taken from the last topic
    // held (id 20 at 400). Its one topic is appended, making three.
    void topicsPageByTheLastTopic() {
        open();
        w->api.on("GET", kTopics, FakeReply::json(topics({topic(19, 300, "")})));
        home->ztTap();
        testsupport::HandledReplies handled;
        home->loadPage2(true);
        QVERIFY(handled.waitFor(1, kTopics));
        const auto next = w->api.last(kTopics);
        QCOMPARE(sorted(next.queryKeys()), sorted({"cat", "lastId", "lastTime"}));
        QCOMPARE(next.queryValue("lastId"), QString("20"));
        QCOMPARE(next.queryValue("lastTime"), QString("400"));
        TRY_COMPARE(home->wonderfulTopicArray().size(), 3);
        // An untitled topic on a reused cell shows no name.
        home->wonderulView()->layoutIfNeeded();
        auto* cell = qobject_cast<LMRWonderfulTopicCollectionViewCell*>(
            home->wonderulView()->cellForItemAtIndexPath({0, 2}));
        QVERIFY(cell);
        QVERIFY(cell->nameLabel()->text().isEmpty());
    }

    // A refused or unreadable reply of either list keeps the lists and the
    // banners (also in the cache), and ends the pull's spinner 0.3 s later.
    // A banner list that is no list, or one beside news that cannot be read,
    // is such a reply.
    void aBadReplyChangesNothing_data() {
        // Rows differ in expected requestStatus: replies read as JSON but rejected expect 2, while
        // the HTML body and HTTP 500 expect 3.
        QTest::addColumn<bool>("newsList");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        const FakeReply refused = FakeReply::json(QByteArray(R"({"code":0,"msg":"忙"})"));
        QTest::newRow("news refused") << true << refused << 2;
        QTest::newRow("news not JSON") << true << FakeReply::raw("<html>", "text/html") << 3;
        QTest::newRow("news post not an object")
            << true << FakeReply::json(QByteArray(R"({"code":1,"post":"x"})")) << 2;
        QTest::newRow("news data not a list")
            << true
            << FakeReply::json(QByteArray(R"({"code":1,"post":{"data":{"a":1}},"carousel":{"data":[]}})"))
            << 2;
        QTest::newRow("news page of no records beside an empty banner list")
            << true
            << FakeReply::json(QByteArray(R"({"code":1,"carousel":{"data":[]},"post":{"data":[1,"x"]}})"))
            << 2;
        QTest::newRow("news carousel not an object")
            << true << FakeReply::json(QByteArray(R"({"code":1,"carousel":"x","post":{"data":[]}})")) << 2;
        QTest::newRow("news carousel data not a list")
            << true << FakeReply::json(QByteArray(R"({"code":1,"carousel":{"data":"x"},"post":{"data":[]}})"))
            << 2;
        QTest::newRow("news failed") << true << FakeReply{500, "down"} << 3;
        QTest::newRow("topics refused") << false << refused << 2;
        QTest::newRow("topics data not a list")
            << false << FakeReply::json(QByteArray(R"({"code":1,"data":7})")) << 2;
    }
    void aBadReplyChangesNothing() {
        QFETCH(bool, newsList);
        QFETCH(FakeReply, reply);
        QFETCH(int, status);
        open();
        // Switches to topics before pulling that list.
        if (!newsList) home->ztTap();
        w->api.on("GET", newsList ? kNews : kTopics, reply);
        testsupport::HandledReplies handled;
        pull(newsList ? home->gameNews() : home->wonderulView());
        platform::RefreshControl* control = newsList ? home->refreshControl() : home->refreshControl2();
        QVERIFY(control->isRefreshing());
        QVERIFY(handled.waitFor(1, newsList ? kNews : kTopics));
        QCoreApplication::processEvents();
        QCOMPARE(home->newsData().size(), 3);
        QCOMPARE(home->carouselData().size(), 1);
        QCOMPARE(CacheManager::records<game::LMRGameNewsADModel>(LMRConstant::KeyGameNewsADList).size(), 1);
        QCOMPARE(home->wonderfulTopicArray().size(), 2);
        // The status checked is the one for the list that was pulled.
        QCOMPARE(newsList ? home->requestStatus() : home->requestStatus2(), LoadState(status));
        platform::Scheduler::instance().advance(250);
        // The spinner is still on at 250 ms and off by 350 ms.
        QVERIFY(control->isRefreshing());
        platform::Scheduler::instance().advance(100);
        QVERIFY(!control->isRefreshing());
    }

    // post and game banners with a non-empty, non-zero gid open the article detail with pid "12"
    // and no mainColor. An empty gid, "0" or another type open the banner's url in the web view.
    // With no banner, nothing opens.
    void theBanner_data() {
        QTest::addColumn<QJsonArray>("banners");
        QTest::addColumn<QString>("opens"); // "web", "article" or ""
        QTest::newRow("post with an id") << QJsonArray{banner(12, "post")} << "article";
        QTest::newRow("game with an id as text") << QJsonArray{banner("12", "game")} << "article";
        QTest::newRow("empty id") << QJsonArray{banner("", "post")} << "web";
        QTest::newRow("id 0") << QJsonArray{banner("0", "post")} << "web";
        QTest::newRow("another type") << QJsonArray{banner(12, "topic")} << "web";
        QTest::newRow("no banner") << QJsonArray{} << "";
    }
    void theBanner() {
        QFETCH(QJsonArray, banners);
        QFETCH(QString, opens);
        w->api.on("GET", kNews, FakeReply::json(news({group(300, 1)}, banners)));
        open();
        home->gameNews()->layoutIfNeeded();
        auto* header = home->newsHeader();
        QVERIFY(header);
        gamekit::World::tap(header->bgImgView());
        // Advancing the scheduler lets a push finish before top() is read.
        platform::Scheduler::instance().advance(1000);
        QCoreApplication::processEvents();
        if (opens.isEmpty()) {
            QCOMPARE(top(), home);
        } else if (opens == "web") {
            auto* web = qobject_cast<LMRWebViewController*>(top());
            QVERIFY(web);
            QCOMPARE(web->requestURL(), QString("http://x.test/banner"));
        } else {
            QCOMPARE(shell::screenNameOf(top()), QString("LMRNewsDetailViewController"));
            const QVariantMap args = shell::screenArgsOf(top());
            QCOMPARE(args.value("pid").toString(), QString("12"));
            QVERIFY(!args.contains("mainColor"));
        }
    }

    void tapsOnTheLists() {
        // The ad comes first, so item 0 is the ad and item 1 is the group.
        w->api.on("GET", kNews, FakeReply::json(news({adTile("http://x.test/ad"), group(300, 1)})));
        open();
        home->gameNews()->delegate()->didSelectItemAtIndexPath(home->gameNews(), {0, 1});
        QCOMPARE(top(), home); // a group opens nothing itself
        home->gameNews()->delegate()->didSelectItemAtIndexPath(home->gameNews(), {0, 0});
        platform::Scheduler::instance().advance(1000);
        auto* web = qobject_cast<LMRWebViewController*>(top());
        QVERIFY(web);
        QCOMPARE(web->requestURL(), QString("http://x.test/ad"));
        w->nav->popViewController(false);
        QCoreApplication::processEvents();

        home->ztTap();
        // Topic item 1 is id 20, so its detail opens with pid "20" and the colour of its category.
        home->wonderulView()->delegate()->didSelectItemAtIndexPath(home->wonderulView(), {0, 1});
        platform::Scheduler::instance().advance(1000);
        QCOMPARE(shell::screenNameOf(top()), QString("LMRNewsDetailViewController"));
        const QVariantMap args = shell::screenArgsOf(top());
        QCOMPARE(args.value("pid").toString(), QString("20"));
        QCOMPARE(args.value("mainColor").value<QColor>(),
                 Function::newsCategoryViewColor(QStringLiteral("动画情报")));
    }

    void repliesAfterTheScreenWentDoNothing() {
        FakeReply late = FakeReply::json(news({group(300, 2)}, {banner(12, "post")}));
        late.delayMs = 300;
        // A news reply delayed 300 ms, so that it arrives after the pop below.
        w->api.on("GET", kNews, late);
        home = w->push<Home>("LMRGameHomeViewController");
        QVERIFY(w->api.waitFor(1, kNews));
        w->nav->popViewController(false);
        QCoreApplication::processEvents();
        // Flushes deleteLater so the screen is destroyed before the reply is handled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        home = nullptr;
        QVERIFY(w->handled.waitFor(1, kNews));
        platform::Scheduler::instance().advance(1000);
        // The banner cache stays empty, showing the late reply was not applied.
        QVERIFY(CacheManager::records<game::LMRGameNewsADModel>(LMRConstant::KeyGameNewsADList).isEmpty());
    }
};

LUMORA_TEST(GameHomeTest)
#include "tst_game_home.moc"
