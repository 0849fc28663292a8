/*
 * Drives the daily post lists against a fake server held by a new dailykit::World per test, made
 * in init and dropped in cleanup. Most tests stub the all-posts or wall endpoint, show a list,
 * start a page load and wait until the list settles. They then check the recorded request, the
 * posts shown, the records CacheManager keeps under the list's key, the load state and whether the
 * footer spinner runs. Other tests cover a like reaching the cache file through reactions::Store,
 * pull-to-refresh timed by a hand-advanced scheduler, opening a post, and the topic and host
 * screens made through shell::ScreenRegistry.
 */
#include "DailyTestKit.h"
#include "support/Patience.h"

#include "core/LMRConstant.h"
#include "core/ReactionStore.h"
#include "core/RecordFields.h"
#include "daily_news/DailyCache.h"
#include "daily_news/LMRDailyLists.h"
#include "daily_news/LMRDailyTagViewController.h"
#include "daily_news/LMRDalilyCollectionViewCell.h"
#include "shell/ScreenRegistry.h"
#include "support/ListTestHelpers.h"
#include "support/TestRegistry.h"

using dailykit::FakeReply;
using dailykit::kAll;
using testsupport::RecordedRequest;

// The daily lists: their requests, pages, cache, state and footer, the
// load-more and pull rules, and the topic screen.
class DailyListsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<dailykit::World> w;

    // Shows an all-posts list set to type 0; tests that need another kind call setType again
    // afterwards, as with 3 and 5 below.
    LMRDailyAllCollectionView* everyday() {
        auto* list = w->show<LMRDailyAllCollectionView>();
        list->setType(0);
        return list;
    }
    // Lays out first so a footer due from the last change is in place; the footer counts as
    // running only if it exists and its spinner animates.
    static bool footerRuns(LMRDailyListView* list) {
        list->layoutIfNeeded();
        return list->footerView() && list->footerView()->activityIndicator()->isAnimating();
    }
    // Scrolls to 50 points above the last full screen, but never below offset 1: content 1000 high
    // in bounds 800 gives end 200 and offset 150, while content 500 in bounds 800 gives end -300
    // and offset 1.
    static void scrollNearTheEnd(LMRDailyListView* list) {
        list->layoutIfNeeded();
        const qreal end = list->contentSize().height() - list->boundsSize().height();
        list->setContentOffset(QPointF(0, qMax<qreal>(1, end - 50)));
    }

private slots:
    // Each test gets its own World; cleanup releases it before the next one starts.
    void init() { w = std::make_unique<dailykit::World>(); }
    void cleanup() { w.reset(); }

    // A like reaches the file in every cached list that holds the post once
    // its turn's write is done, with no flush (a process killed then keeps
    // it); a list without the post is not written again.
    void aLikeIsStoredInEveryListHoldingThePostWithoutAFlush() {
        // Builds 200 posts with ids from 5000 down to 4801, so index 150 holds id 4850 and index
        // 149 holds id 4851.
        QList<LMRDailyWallListModelPtr> posts;
        for (int i = 0; i < 200; ++i)
            posts << std::make_shared<LMRDailyWallListModel>(dailykit::post(5000 - i).toVariantMap());
        // Only the wall key gets the first 100 posts, so it lacks the post liked at index 150 and
        // its stored bytes must not change.
        const QString without = QString::fromLatin1(LMRConstant::KeyDailyWallList);
        for (const QString& key : daily::allListKeys())
            CacheManager::saveRecords(key == without ? posts.mid(0, 100) : posts, key);
        // Writes every list to the file before the like, so withoutBefore holds the wall's bytes
        // as they were.
        QVERIFY(CacheManager::flush());
        // Reads the cache file afresh on each call as a map from list key to stored bytes; a
        // missing or unreadable file gives an empty map.
        const auto file = [] {
            return platform::plist::readFile(QDir(FileManager::infoPath()).filePath(CacheManager::FileName))
                .value_or(QVariant())
                .toMap();
        };
        const QByteArray withoutBefore = file().value(without).toByteArray();

        const LMRDailyWallListModelPtr liked = posts.at(150);
        const reactions::State before = daily::likeState(*liked);
        // Taps from the post's current state; the checks below expect this to store liked as 1 and
        // the count as before.count + 1.
        reactions::Store::shared().tap(liked->Id, before, {});
        auto written = std::make_shared<bool>(false);
        // The test waits for the store's write of this turn to finish instead of calling flush, so
        // the checks show what is on disk without one.
        reactions::Store::shared().whenWritten([written] { *written = true; });
        TRY_VERIFY(*written);

        // Every list except the wall must still hold all 200 posts, with only index 150 changed
        // and its neighbour at 149 keeping its old count.
        for (const QString& key : daily::allListKeys()) {
            if (key == without) continue;
            const auto stored = dailykit::onDisk(key);
            QCOMPARE(stored.size(), 200);
            QCOMPARE(stored.at(150)->Id, liked->Id);
            QCOMPARE(stored.at(150)->liked, 1);
            QCOMPARE(stored.at(150)->likedNum, before.count + 1);
            QCOMPARE(stored.at(149)->likedNum, posts.at(149)->likedNum);
        }
        QCOMPARE(file().value(without).toByteArray(), withoutBefore);
    }

    void theEverydayListAsksForType0AndKeepsItsPages() {
        // The first GET returns 10 posts counting down from id 20 (20 to 11); the second returns 3
        // from id 10 (10 to 8).
        w->api.onSequence(
            "GET", kAll,
            {FakeReply::json(dailykit::postsFrom(20, 10)), FakeReply::json(dailykit::postsFrom(10, 3))});
        auto* list = everyday();
        // false asks for the first page; the status stays Loading until the reply has been
        // handled.
        list->loadPage(0, false);
        QCOMPARE(list->requestStatus(), LoadState::Loading);
        QVERIFY(w->settled(list));
        QCOMPARE(list->requestStatus(), LoadState::Idle);
        const RecordedRequest first = w->api.last(kAll);
        QCOMPARE(first.method, QString("GET"));
        // The first page carries only type, with no lastId.
        QCOMPARE(first.queryKeys(), QStringList{"type"});
        QCOMPARE(first.queryValue("type"), QString("0"));
        QCOMPARE(dailykit::cachedIds(LMRConstant::KeyDailyAllRCList).size(), 10);
        QVERIFY(!footerRuns(list)); // nothing is out
        // Pictures are capped, the badge hidden and the like area moved.
        const auto post = list->posts().first();
        // The everyday list caps picture height at 375 * 4 / 3 = 500; the topic list below keeps
        // 625.
        QCOMPARE(post->pictureHeight, 375 * 4 / 3.0);
        auto* cell = qobject_cast<LMRDalilyCollectionViewCell*>(list->cellForItemAtIndexPath({0, 0}));
        QVERIFY(cell);
        QVERIFY(cell->dailyTypeView()->isHidden());
        // A hidden type badge goes with the like label moved to a leading offset of -56.
        QCOMPARE(cell->likedLabelConstraintsLeading(), -56.0);
        // The cell height is the post's cellHeight cut to a whole number.
        QCOMPARE(cell->height(), int(post->cellHeight()));

        // Many scroll events while the next page is out send one request.
        scrollNearTheEnd(list);
        // Scrolling near the end starts the next page at once.
        QCOMPARE(list->requestStatus(), LoadState::Loading);
        // Five more scroll events while that page is out must not add a request.
        for (int i = 0; i < 5; ++i)
            list->setContentOffset(list->contentOffset() + QPointF(0, 1));
        QVERIFY(w->settled(list));
        QVERIFY(w->api.waitForQuiet());
        // Two requests in all: the first page and a single next page.
        QCOMPARE(w->api.count(kAll), 2);
        // lastId is the id of the last post held: after posts 20 to 11 it is 11.
        QCOMPARE(w->api.last(kAll).queryValue("lastId"), QString("11"));
        QCOMPARE(w->api.last(kAll).queryValue("type"), QString("0"));
        QCOMPARE(list->posts().size(), 13);
        // The cache grows to hold both pages, 10 + 3 = 13 records.
        QCOMPARE(dailykit::cachedIds(LMRConstant::KeyDailyAllRCList).size(), 13);
    }

    void anEmptyFirstPageEmptiesTheListAndStopsTheFooter() {
        // A cached record with id 1 is read into the list before any request goes out.
        CacheManager::saveRecords(QList{std::make_shared<LMRDailyWallListModel>(QVariantMap{{"id", 1}})},
                                  LMRConstant::KeyDailyAllRCList);
        w->api.on("GET", kAll, FakeReply::json(dailykit::page({})));
        auto* list = everyday();
        list->fetchPageDataByCache(list->typeKey());
        QCOMPARE(list->posts().size(), 1);
        // An empty first page replaces the cached post instead of keeping it, sets noMore and
        // leaves the cache key present but with no records.
        list->loadPage(0, false);
        QVERIFY(w->settled(list));
        QVERIFY(list->posts().isEmpty());
        QVERIFY(list->noMore());
        QVERIFY(CacheManager::hasCache(LMRConstant::KeyDailyAllRCList));
        QVERIFY(dailykit::cachedIds(LMRConstant::KeyDailyAllRCList).isEmpty());
        QVERIFY(!footerRuns(list));
        // At the end no next page is asked for.
        scrollNearTheEnd(list);
        // Waits for the fake server to go quiet so a late next-page request would still be
        // counted.
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kAll), 1);
    }

    // A page whose first post has a text of 1 MiB: cut where the reply becomes
    // records, and the list is laid out and drawn within the usual wait.
    void aPageOfLongTextsShows_data() {
        // Each row names the field given 1 MiB of text and the length the record keeps after the
        // cut, taken from records::TextLength.
        QTest::addColumn<QString>("field");
        QTest::addColumn<qsizetype>("kept");
        QTest::newRow("post text") << "content" << qsizetype(records::TextLength::Text);
        QTest::newRow("author's name") << "nickname" << qsizetype(records::TextLength::Name);
    }
    void aPageOfLongTextsShows() {
        QFETCH(QString, field);
        QFETCH(qsizetype, kept);
        QList<QJsonObject> posts;
        for (int i = 0; i < 20; ++i) {
            QJsonObject p = dailykit::post(40 - i);
            // Only the first post gets the long text, 1024 * 1024 copies of one character; the
            // other 19 stay as built.
            if (i == 0) p[field] = QString(1024 * 1024, QChar(u'长'));
            posts << p;
        }
        w->api.on("GET", kAll, FakeReply::json(dailykit::page(posts)));
        auto* list = everyday();
        list->loadPage(0, false);
        QVERIFY(w->settled(list));
        QCOMPARE(list->posts().size(), 20);
        list->layoutIfNeeded();
        // Grabbing the window forces a paint, so drawing the long text falls inside the test's
        // wait.
        list->window()->grab();
        const auto first = list->posts().first();
        // The first post's field must have been cut to exactly kept characters.
        QCOMPARE((field == "content" ? first->content : first->nickname).size(), kept);
    }

    void aNextPageWhileEmptyGoesOutWithoutLastId() {
        w->api.on("GET", kAll, FakeReply::json(dailykit::postsFrom(5, 2)));
        auto* list = everyday();
        // Type 3 stores under KeyDailyAllCOSList, as the last check shows.
        list->setType(3);
        // true asks for a next page; with no posts held there is no last id to send.
        list->loadPage(0, true);
        QVERIFY(w->settled(list));
        QVERIFY(!w->api.last(kAll).hasQuery("lastId"));
        QCOMPARE(w->api.last(kAll).queryValue("type"), QString("3"));
        QCOMPARE(dailykit::ids(list->posts()), (QStringList{"5", "4"}));
        QCOMPARE(dailykit::cachedIds(LMRConstant::KeyDailyAllCOSList), (QStringList{"5", "4"}));
    }

    // Each row is the second reply, after a good first page, with the LoadState number the list
    // must end in.
    void repliesThatAreNotAPageKeepPostsAndCache_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        // The same good page with code changed from 1 to 0, so the server refuses it.
        QTest::newRow("refused") << FakeReply::json(
                                        dailykit::postsFrom(9, 2).replace("\"code\":1", "\"code\":0"))
                                 << 2;
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << 3;
        QTest::newRow("data an object")
            << FakeReply::json(testsupport::envelope(QJsonObject{{"id", 1}})) << 2;
        QTest::newRow("dropped connection") << FakeReply{200, {}, "application/json", 0, true} << 3;
    }
    void repliesThatAreNotAPageKeepPostsAndCache() {
        QFETCH(FakeReply, reply);
        QFETCH(int, status);
        // The first reply fills the list and cache with posts 20, 19 and 18; the second load gets
        // the row's reply.
        w->api.onSequence("GET", kAll, {FakeReply::json(dailykit::postsFrom(20, 3)), reply});
        auto* list = everyday();
        list->loadPage(0, false);
        QVERIFY(w->settled(list));
        // A second first-page load whose reply must leave the first page's posts and cache as they
        // were.
        list->loadPage(0, false);
        QVERIFY(w->settled(list));
        QCOMPARE(list->requestStatus(), LoadState(status));
        QCOMPARE(dailykit::ids(list->posts()), (QStringList{"20", "19", "18"}));
        QCOMPARE(dailykit::cachedIds(LMRConstant::KeyDailyAllRCList), (QStringList{"20", "19", "18"}));
        QVERIFY(!footerRuns(list)); // nothing is out, whatever the answer
    }

    // A data array mixing two posts with a number and a string: the non-objects are dropped and
    // the posts keep their order.
    void elementsThatAreNotObjectsAreSkipped() {
        w->api.on(
            "GET", kAll,
            FakeReply::json(testsupport::envelope(QJsonArray{dailykit::post(3), 7, "x", dailykit::post(2)})));
        auto* list = everyday();
        list->loadPage(0, false);
        QVERIFY(w->settled(list));
        QCOMPARE(dailykit::ids(list->posts()), (QStringList{"3", "2"}));
    }

    void aReplyAfterTheListIsGoneDoesNothing() {
        FakeReply slow = FakeReply::json(dailykit::postsFrom(20, 3));
        // The reply waits 300 ms, which leaves time to delete the list while its request is out.
        slow.delayMs = 300;
        w->api.on("GET", kAll, slow);
        // QPointer so the list can be deleted through it below.
        QPointer<LMRDailyAllCollectionView> list = everyday();
        list->loadPage(0, false);
        // Waits until the request is recorded, so the deletion happens while it is out.
        QVERIFY(w->api.waitFor(1, kAll));
        delete list;
        // Waits until the reply has been handled, so the cache check comes after it.
        QVERIFY(w->handled.waitFor(1, kAll));
        QVERIFY(!CacheManager::hasCache(LMRConstant::KeyDailyAllRCList));
    }

    // The pull threshold lies between 107 and 108 points: -107 does nothing, -108 and -150
    // refresh.
    void aPullRefreshesFrom108PointsAndEndsLater_data() {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("-107") << qreal(-107) << false;
        QTest::newRow("-108") << qreal(-108) << true;
        QTest::newRow("-150") << qreal(-150) << true;
    }
    void aPullRefreshesFrom108PointsAndEndsLater() {
        QFETCH(qreal, offset);
        QFETCH(bool, refreshes);
        w->api.on("GET", kAll, FakeReply::json(dailykit::postsFrom(20, 3)));
        auto* list = everyday();
        list->setType(5);
        list->setContentOffset(QPointF(0, offset));
        // Ends a drag at the offset set above.
        testsupport::dragEnds(list);
        QCOMPARE(list->refreshControl()->isRefreshing(), refreshes);
        if (!refreshes) {
            QVERIFY(w->api.waitForQuiet());
            // A pull short of the threshold sends no request.
            QCOMPARE(w->api.count(kAll), 0);
            return;
        }
        // A second pull while the first is out sends nothing more.
        testsupport::dragEnds(list);
        QVERIFY(w->settled(list));
        QCOMPARE(w->api.count(kAll), 1);
        QCOMPARE(w->api.last(kAll).queryValue("type"), QString("5"));
        QVERIFY(list->refreshControl()->isRefreshing());
        // The refresh control ends 300 ms of scheduler time later: at 299 ms it still runs, after
        // one more it stops.
        platform::Scheduler::instance().advance(299);
        QVERIFY(list->refreshControl()->isRefreshing());
        platform::Scheduler::instance().advance(1);
        QVERIFY(!list->refreshControl()->isRefreshing());
        // The control's tint is a fixed grey.
        QCOMPARE(list->refreshControl()->tintColor(), QColor(0x92, 0x92, 0x92));
    }

    void theWallShowsItsCacheThenItsFirstPage() {
        CacheManager::saveRecords(QList{std::make_shared<LMRDailyWallListModel>(QVariantMap{{"id", 99}})},
                                  LMRConstant::KeyDailyWallList);
        w->api.on("GET", dailykit::kWall, FakeReply::json(dailykit::postsFrom(30, 2)));
        auto* list = w->show<LMRDailyWallCollectionView>();
        // Checked straight after showing, before the reply: the wall shows its cache first.
        QCOMPARE(dailykit::ids(list->posts()), QStringList{"99"});
        QVERIFY(w->settled(list));
        // The wall's first page carries no query keys.
        QVERIFY(w->api.last(dailykit::kWall).queryKeys().isEmpty());
        // The reply replaces the cache, so only 30 and 29 remain and 99 is gone.
        QCOMPARE(dailykit::cachedIds(LMRConstant::KeyDailyWallList), (QStringList{"30", "29"}));
    }

    void aTapOpensThePostsDetail() {
        w->api.on("GET", kAll, FakeReply::json(dailykit::postsFrom(20, 2)));
        auto* list = everyday();
        list->loadPage(0, false);
        QVERIFY(w->settled(list));
        // Item 1 of section 0 is the second post, id 19, since the page holds 20 and 19.
        list->didSelectItemAtIndexPath(list, {0, 1});
        platform::ViewController* top = w->nav->topViewController();
        // The detail screen is pushed with the post id as its pid argument.
        QCOMPARE(shell::screenNameOf(top), QString("LMRDalilyDetailViewController"));
        QCOMPARE(shell::screenArgsOf(top).value("pid").toString(), QString("19"));
    }

    void theTopicScreenAsksForItsTopicOnEveryAppearance() {
        // The stub answers by topic: cosplay gives posts 50 and 49, any other topic gives post 80.
        w->api.on("GET", kAll, [](const RecordedRequest& r) {
            return FakeReply::json(r.queryValue("topic") == "cosplay" ? dailykit::postsFrom(50, 2)
                                                                      : dailykit::postsFrom(80, 1));
        });
        // The keyword with its '#' marks becomes the title; the request's topic is the text
        // between them.
        auto* made = shell::ScreenRegistry::make("LMRDailyTagViewController", {{"keyword", "#cosplay#"}});
        auto* topic = qobject_cast<LMRDailyTagViewController*>(made);
        QVERIFY(topic);
        QVERIFY(topic->hidesBottomBarWhenPushed());
        w->nav->pushViewController(topic, false);
        QCOMPARE(topic->title(), QString("#cosplay#"));
        auto* list = topic->tagCollectionView();
        QVERIFY(w->settled(list));
        QCOMPARE(w->api.last(kAll).queryKeys(), QStringList{"topic"});
        QCOMPARE(w->api.last(kAll).queryValue("topic"), QString("cosplay"));
        QCOMPARE(dailykit::ids(list->posts()), (QStringList{"50", "49"}));
        // Topic lists show pictures at full height and keep nothing.
        QCOMPARE(list->posts().first()->pictureHeight, 625.0);
        // Topic lists write nothing to the everyday cache.
        QVERIFY(!CacheManager::hasCache(LMRConstant::KeyDailyAllRCList));

        // Covered, it gets another keyword; shown again, it shows that topic.
        w->nav->pushViewController(new platform::ViewController, false);
        topic->setKeyword("#猫#");
        w->nav->popViewController(false);
        QCOMPARE(topic->title(), QString("#猫#"));
        // Posts are emptied on appearance, before the new reply arrives.
        QVERIFY(list->posts().isEmpty());
        QVERIFY(w->settled(list));
        QCOMPARE(w->api.last(kAll).queryValue("topic"), QString("猫"));
        QCOMPARE(dailykit::ids(list->posts()), QStringList{"80"});
        list->layoutIfNeeded();
        // Waits for the image loader to go idle so the screenshot shows the pictures.
        QVERIFY(QTest::qWaitFor([&] { return platform::ImageLoader::shared().isIdle(); },
                                testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "daily-topic");
    }

    // A keyword of one character, here "#", sends no request and leaves the list Idle.
    void aKeywordUnderTwoCharactersAsksForNothing() {
        auto* topic = qobject_cast<LMRDailyTagViewController*>(
            shell::ScreenRegistry::make("LMRDailyTagViewController", {{"keyword", "#"}}));
        w->nav->pushViewController(topic, false);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kAll), 0);
        QCOMPARE(topic->tagCollectionView()->requestStatus(), LoadState::Idle);
    }

    void hostScreensShowTheListsNoTabHolds() {
        w->api.on("GET", kAll, FakeReply::json(dailykit::postsFrom(40, 4)));
        w->api.on("GET", dailykit::kWall, FakeReply::json(dailykit::postsFrom(60, 4)));
        auto* cos = qobject_cast<LMRDailyListHostViewController*>(
            shell::ScreenRegistry::make("LMRDailyAllCollectionView", {{"type", 3}}));
        QVERIFY(cos);
        w->nav->pushViewController(cos, false);
        QVERIFY(w->settled(qobject_cast<LMRDailyAllCollectionView*>(cos->list())));
        QCOMPARE(w->api.last(kAll).queryValue("type"), QString("3"));
        QCOMPARE(dailykit::cachedIds(LMRConstant::KeyDailyAllCOSList).size(), 4);
        QVERIFY(QTest::qWaitFor([&] { return platform::ImageLoader::shared().isIdle(); },
                                testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "daily-all-cos");

        auto* wall = qobject_cast<LMRDailyListHostViewController*>(
            shell::ScreenRegistry::make("LMRDailyWallCollectionView"));
        w->nav->pushViewController(wall, false);
        QVERIFY(w->settled(qobject_cast<LMRDailyWallCollectionView*>(wall->list())));
        QCOMPARE(wall->list()->posts().size(), 4);
        testsupport::saveScreenshot(w->window, "daily-wall");
    }
};

LUMORA_TEST(DailyListsTest)
#include "tst_daily_lists.moc"
