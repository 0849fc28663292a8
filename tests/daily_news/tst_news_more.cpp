/*
 * Tests the more-news screen's two lists, the recent news and the topics, each of which asks
 * "/news/more" with a "cat" query of kRecent or kTopics. It also tests the carousel card and the
 * "News" quick action. One ByCategory handler serves every "/news/more" request from a queue per
 * category, which each test fills before opening the screen; an empty queue answers with an empty
 * page. The lists show their cached articles first, then replace them with the first page and
 * write it back. Next pages, pulls and bad replies then change the list, the cache and the state.
 * init() builds a fresh World and fresh queues and registers the handler, so no queue outlives its
 * test.
 */
#include "DailyTestKit.h"
#include "support/Patience.h"

#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "core/LMRNewsCarouselModel.h"
#include "daily_news/LMRNewsCarouselView.h"
#include "daily_news/LMRNewsMoreCollectionView.h"
#include "daily_news/LMRNewsMoreViewController.h"
#include "daily_news/LMRRecentNewsCollectionView.h"
#include "daily_news/LMRWonderfulTopicCollectionView.h"
#include "pictures/LMRPhotoListCollectionView.h"
#include "shell/Function.h"
#include "shell/LMRShortcutManager.h"
#include "shell/LMRWebViewController.h"
#include "shell/ScreenRegistry.h"
#include "support/ListTestHelpers.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using dailykit::FakeReply;
using testsupport::RecordedRequest;

namespace {
// Both lists request this one path and are told apart only by the "cat" query value.
const QString kMore = QStringLiteral("/news/more");
const QString kRecent = QStringLiteral("动漫资讯");
const QString kTopics = QStringLiteral("LMR精品文章");

// Each "more" article is built with a postTime, the value a next-page request sends as "lastTime".
QJsonObject moreArticle(int id, qint64 postTime = 1'700'000'000,
                        const QString& category = QStringLiteral("COS鉴赏")) {
    return {
        {"id", id},
        {"title", QStringLiteral("文章%1").arg(id)},
        {"coverImage",
         QStringLiteral("%1/img/p_w600_h1000_s1000.jpg").arg(platform::Configuration::instance().apiBase())},
        {"category", category},
        {"postTime", postTime}};
}
// postTime is 1,700,000,000 minus the id, so id 812 gets 1,699,999,188. envelope wraps the
// articles with the code.
QByteArray page(const QList<int>& ids, int code = 1) {
    QJsonArray data;
    for (int id : ids)
        data.append(moreArticle(id, 1'700'000'000 - id));
    return testsupport::envelope(data, code);
}
QStringList ids(const QList<LMRNewsMoreListModelPtr>& articles) {
    QStringList out;
    for (const auto& a : articles)
        out << a->pid.toString();
    return out;
}
// Reads the ids straight from the cache key, so a test can compare the cache to the list.
QStringList cachedIds(const char* key) {
    return ids(CacheManager::records<LMRNewsMoreListModel>(QString::fromLatin1(key)));
}
// Answers each list by its category, from a queue per category.
struct ByCategory {
    // The lock and the queues live in shared_ptrs, so the handler's copies and this struct reach
    // the same queues. An add() after handler() still feeds it, and the mutex guards the queues
    // between the two.
    std::shared_ptr<QMutex> lock = std::make_shared<QMutex>();
    std::shared_ptr<QHash<QString, QList<FakeReply>>> replies =
        std::make_shared<QHash<QString, QList<FakeReply>>>();
    void add(const QString& cat, const FakeReply& reply) {
        QMutexLocker locker(lock.get());
        (*replies)[cat].append(reply);
    }
    // Replies are taken in order, but the last one stays and answers every later request. A queue
    // [A, B] answers A, B, B, B and so on, and an empty queue answers with an empty page.
    testsupport::FakeApi::Handler handler() const {
        return [lock = lock, replies = replies](const RecordedRequest& r) {
            QMutexLocker locker(lock.get());
            // operator[] makes an empty queue for an unseen category, so that request gets an
            // empty page.
            QList<FakeReply>& queue = (*replies)[r.queryValue("cat")];
            if (queue.isEmpty()) return FakeReply::json(page({}));
            return queue.size() == 1 ? queue.first() : queue.takeFirst();
        };
    }
};
} // namespace

// The more-news screen, its two lists and the carousel card.
class NewsMoreTest : public QObject {
    Q_OBJECT
    std::unique_ptr<dailykit::World> w;
    // Reassigned in init(), so each test starts with new shared queues that the new handler
    // captures.
    ByCategory replies;

    // Builds the screen through the registry and pushes it only if the cast succeeds. Tests check
    // the returned pointer for null.
    LMRNewsMoreViewController* openScreen() {
        auto* screen = qobject_cast<LMRNewsMoreViewController*>(
            shell::ScreenRegistry::make(QStringLiteral("LMRNewsMoreViewController")));
        if (screen) w->nav->pushViewController(screen, false);
        return screen;
    }
    // Lays out first so the footer exists. The result is true only while a page request is out and
    // the footer's indicator animates.
    static bool footerRuns(LMRNewsMoreCollectionView* list) {
        list->layoutIfNeeded();
        return list->footerView() && list->footerView()->activityIndicator()->isAnimating();
    }

private slots:
    void init() {
        w = std::make_unique<dailykit::World>();
        // The reset must come before handler(), or the handler would capture the previous test's
        // queues.
        replies = ByCategory();
        w->api.on("GET", kMore, replies.handler());
    }
    void cleanup() { w.reset(); }

    // A card is 20 narrower than the screen, and its height is (width - 20) / 71 * 30, as the row
    // loop below spells out for 375. At 320 that gives 300 / 71 * 30, about 126.76. Rows 0 and 4
    // are cards, and row 1 is a 67-high row.
    void sizesFollowTheScreenWidth() {
        const QSizeF card = LMRRecentNewsCollectionView::itemSize(0, 320);
        QCOMPARE(card.width(), 300.0);
        QVERIFY(qAbs(card.height() - 126.76) < 0.005);
        QCOMPARE(LMRRecentNewsCollectionView::itemSize(1, 320), QSizeF(300, 67));
        QCOMPARE(LMRRecentNewsCollectionView::itemSize(4, 320), card);
        const QSizeF tile = LMRWonderfulTopicCollectionView::tileSize(320);
        QCOMPARE(tile.width(), 147.5);
        QVERIFY(qAbs(tile.height() - 110.41) < 0.005);
        // A reuser that makes the layout in code sets its own values.
        LMRWonderfulTopicCollectionViewFlowLayout bare;
        QCOMPARE(bare.footerReferenceSize(), QSizeF());
        // Passing true gives the spacing and footer a list needs. The bare layout leaves its
        // footer size empty.
        LMRWonderfulTopicCollectionViewFlowLayout listed(true);
        QCOMPARE(listed.minimumLineSpacing(), 5.0);
        QCOMPARE(listed.minimumInteritemSpacing(), 5.0);
        QCOMPARE(listed.footerReferenceSize(), QSizeF(375, 50));
    }

    void bothListsStartWithTheirCacheAndAskForTheirFirstPage() {
        CacheManager::saveRecords(
            QList{std::make_shared<LMRNewsMoreListModel>(moreArticle(1).toVariantMap())},
            LMRConstant::KeyRecentNewsList);
        // The recent page is held back 200 ms, so its cached article "1" must still be on screen
        // after opening.
        FakeReply slow = FakeReply::json(page({10, 11, 12, 13, 14}));
        slow.delayMs = 200;
        replies.add(kRecent, slow);
        replies.add(kTopics, FakeReply::json(page({20, 21, 22})));
        auto* screen = openScreen();
        QVERIFY(screen);
        QCOMPARE(screen->title(), QString());
        QCOMPARE(screen->segmentedControl()->selectedSegmentIndex(), 0);
        QCOMPARE(screen->segmentedControl()->titleForSegment(1), QString("精彩专题"));
        QCOMPARE(screen->segmentedControl()->size(), QSize(187, 30));
        QVERIFY(screen->hidesBottomBarWhenPushed());
        auto* recent = screen->recentNewsCollectionView();
        auto* topics = screen->wonderfulTopicCollectionView();
        QCOMPARE(ids(recent->articles()), QStringList{"1"});
        // Waits for two answers, one per list, because both lists ask when the screen opens.
        QVERIFY(w->api.waitForAnswered(2, kMore));
        QVERIFY(testsupport::pageSettled(recent) && testsupport::pageSettled(topics));
        QStringList cats;
        for (const RecordedRequest& r : w->api.requests(kMore)) {
            // First-page requests carry only "cat", with no lastId or lastTime.
            QCOMPARE(r.queryKeys(), QStringList{"cat"});
            cats << r.queryValue("cat");
        }
        // Sorted so the check doesn't depend on which list asked first.
        cats.sort();
        QCOMPARE(cats, (QStringList{kTopics, kRecent}));
        QCOMPARE(ids(recent->articles()), (QStringList{"10", "11", "12", "13", "14"}));
        // The first page replaces the cache as well as the list, for both keys.
        QCOMPARE(cachedIds(LMRConstant::KeyRecentNewsList), ids(recent->articles()));
        QCOMPARE(cachedIds(LMRConstant::KeyWonderfulToppicList), (QStringList{"20", "21", "22"}));

        // Rows 0 and 4 are cards, 1-3 rows with the time since posting.
        recent->layoutIfNeeded();
        for (int row = 0; row < 5; ++row) {
            platform::CollectionViewCell* cell = recent->cellForItemAtIndexPath({0, row});
            // row % 4 == 0 picks rows 0 and 4 as cards. Rows 1 to 3 are plain rows 67 high.
            QCOMPARE(qobject_cast<LMRRecentNewsCollectionViewOneCell*>(cell) != nullptr, row % 4 == 0);
            QCOMPARE(recent->sizeForItemAtIndexPath(recent, {0, row})->height(),
                     row % 4 == 0 ? (375.0 - 20) / 71 * 30 : 67.0);
        }
        auto* row = qobject_cast<LMRRecentNewsCollectionViewTwoCell*>(recent->cellForItemAtIndexPath({0, 1}));
        QCOMPARE(row->titleLabel()->text(), QString("文章11"));
        // The row's time label shows the time since the article's postTime, 1,700,000,000 - 11 for
        // article 11.
        QCOMPARE(row->timeLabel()->text(), Function::intervalSinceNowWithTimestamp(1'700'000'000 - 11));
        QVERIFY(QTest::qWaitFor([] { return platform::ImageLoader::shared().isIdle(); },
                                testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "news-more-recent");

        // The first choice of the topics reloads what they hold, no request.
        w->api.clearLog();
        // The index is set and segmentAction(1) is then called by hand. The topics were already
        // loaded at open, so the first choice only shows them and clears the first-choice flag.
        screen->segmentedControl()->setSelectedSegmentIndex(1);
        screen->segmentAction(1);
        QVERIFY(topics->isVisible() && !recent->isVisible());
        QVERIFY(!screen->isFirstSelectWonderfulTopic());
        screen->segmentAction(0);
        screen->segmentAction(1);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kMore), 0);
        topics->layoutIfNeeded();
        auto* tile =
            qobject_cast<LMRWonderfulTopicCollectionViewCell*>(topics->cellForItemAtIndexPath({0, 0}));
        QVERIFY(tile);
        QCOMPARE(tile->nameLabel()->text(), QString("文章20"));
        QCOMPARE(tile->size(), LMRWonderfulTopicCollectionView::tileSize(375).toSize());
        QVERIFY(QTest::qWaitFor([] { return platform::ImageLoader::shared().isIdle(); },
                                testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "news-more-topics");
    }

    // The recent queue answers the first page with 900 and 812 and the next page with 700. The
    // topics list gets empty pages.
    void aNextPageGoesByTheLastArticle() {
        replies.add(kRecent, FakeReply::json(page({900, 812})));
        replies.add(kRecent, FakeReply::json(page({700})));
        auto* screen = openScreen();
        auto* recent = screen->recentNewsCollectionView();
        QVERIFY(w->api.waitForAnswered(2, kMore));
        QVERIFY(testsupport::pageSettled(recent));
        recent->loadPage(true);
        QVERIFY(testsupport::pageSettled(recent));
        const RecordedRequest next = w->api.last(kMore);
        QCOMPARE(next.queryValue("cat"), kRecent);
        // The next page goes by the last article shown: lastId "812" and lastTime 1,700,000,000 -
        // 812 = 1,699,999,188.
        QCOMPARE(next.queryValue("lastId"), QString("812"));
        QCOMPARE(next.queryValue("lastTime"), QString::number(1'700'000'000 - 812));
        QCOMPARE(ids(recent->articles()), (QStringList{"900", "812", "700"}));
        QCOMPARE(cachedIds(LMRConstant::KeyRecentNewsList), (QStringList{"900", "812", "700"}));
    }

    // The topics queue is empty, so the list opens with no articles.
    void aNextPageWhileEmptyAsksForTheFirst() {
        auto* screen = openScreen();
        auto* topics = screen->wonderfulTopicCollectionView();
        QVERIFY(w->api.waitForAnswered(2, kMore));
        QVERIFY(testsupport::pageSettled(topics));
        QVERIFY(topics->articles().isEmpty());
        // With nothing to follow, a next-page call asks for the first page again: only "cat" is
        // sent.
        topics->loadPage(true);
        QVERIFY(w->api.waitForAnswered(3, kMore));
        QCOMPARE(w->api.last(kMore).queryKeys(), QStringList{"cat"});
    }

    // The first page is 5, 4, 3, and the pull's refresh gets an empty page.
    void aPullWithAnEmptyFirstPageEmptiesListAndCache() {
        replies.add(kRecent, FakeReply::json(page({5, 4, 3})));
        replies.add(kRecent, FakeReply::json(page({})));
        auto* screen = openScreen();
        auto* recent = screen->recentNewsCollectionView();
        QVERIFY(w->api.waitForAnswered(2, kMore));
        QVERIFY(testsupport::pageSettled(recent));
        QVERIFY(!footerRuns(recent)); // nothing is out
        recent->setContentOffset(QPointF(0, -108));
        testsupport::dragEnds(recent);
        // During the pull, both the refresh control and the footer indicator run.
        QVERIFY(recent->refreshControl()->isRefreshing());
        QVERIFY(footerRuns(recent));
        QVERIFY(testsupport::pageSettled(recent));
        // An empty first page from a refresh empties the list and the cache and ends the list.
        QVERIFY(recent->articles().isEmpty());
        QVERIFY(cachedIds(LMRConstant::KeyRecentNewsList).isEmpty());
        QVERIFY(recent->noMore());
        QVERIFY(!footerRuns(recent));
        // Advancing 300 ms on the scheduler ends the refreshing state.
        platform::Scheduler::instance().advance(300);
        QVERIFY(!recent->refreshControl()->isRefreshing());
    }

    // A code 0 reply and a dropped reply each end in a different LoadState, given by number.
    void repliesThatAreNotAPageKeepTheArticles_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        QTest::newRow("code 0") << FakeReply::json(page({9}, 0)) << 2;
        FakeReply dropped;
        dropped.drop = true;
        QTest::newRow("dropped") << dropped << 3;
    }
    void repliesThatAreNotAPageKeepTheArticles() {
        QFETCH(FakeReply, reply);
        QFETCH(int, status);
        CacheManager::saveRecords(
            QList{std::make_shared<LMRNewsMoreListModel>(moreArticle(1).toVariantMap())},
            LMRConstant::KeyWonderfulToppicList);
        replies.add(kTopics, reply);
        auto* screen = openScreen();
        // Showing the topics segment here doesn't change what is requested, since both lists ask
        // at open.
        screen->segmentAction(1);
        auto* topics = screen->wonderfulTopicCollectionView();
        // Waits only for the two requests to be made.
        QVERIFY(w->api.waitFor(2, kMore));
        QVERIFY(testsupport::pageSettled(topics));
        QCOMPARE(topics->requestStatus(), LoadState(status));
        // In both rows the cached article "1" stays in the list and in the cache.
        QCOMPARE(ids(topics->articles()), QStringList{"1"});
        QCOMPARE(cachedIds(LMRConstant::KeyWonderfulToppicList), QStringList{"1"});
        QVERIFY(!footerRuns(topics)); // nothing is out, whatever the answer
    }

    // Both lists' replies are held back 300 ms, so the screen is closed and deleted while they are
    // out.
    void aReplyAfterTheScreenClosedDoesNothing() {
        FakeReply slow = FakeReply::json(page({5}));
        slow.delayMs = 300;
        replies.add(kRecent, slow);
        replies.add(kTopics, slow);
        QPointer<LMRNewsMoreViewController> screen = openScreen();
        QVERIFY(w->api.waitFor(2, kMore));
        w->nav->popViewController(false);
        // The QPointer lets data() hand over the screen for deletion after the pop.
        delete screen.data();
        QVERIFY(w->api.waitForAnswered(2, kMore));
        // Lets queued work run after the replies arrive. The recent cache stays empty, so the late
        // reply was not stored.
        w->flush();
        QVERIFY(cachedIds(LMRConstant::KeyRecentNewsList).isEmpty());
    }

    void aTapOpensTheArticleInItsColour() {
        replies.add(kTopics,
                    FakeReply::json(testsupport::envelope(QJsonArray{moreArticle(31, 1, "漫画情报")}, 1)));
        auto* screen = openScreen();
        auto* topics = screen->wonderfulTopicCollectionView();
        QVERIFY(w->api.waitForAnswered(2, kMore));
        QVERIFY(testsupport::pageSettled(topics));
        topics->didSelectItemAtIndexPath(topics, {0, 0});
        platform::ViewController* opened = w->nav->topViewController();
        QCOMPARE(shell::screenNameOf(opened), QString("LMRNewsDetailViewController"));
        QCOMPARE(shell::screenArgsOf(opened).value("pid").toString(), QString("31"));
        // The colour is whatever Function::newsCategoryViewColor gives for the article's category.
        QCOMPARE(shell::screenArgsOf(opened).value("mainColor").value<QColor>(),
                 Function::newsCategoryViewColor("漫画情报"));
    }

    void theQuickActionPresentsItUntilCancelled() {
        // The "News" shortcut presents a navigation stack with the more-news screen on top, not a
        // push onto the current stack.
        LMRShortcutManager::handleShortcut({QStringLiteral("News"), {}, {}});
        QVERIFY(QTest::qWaitFor([this] { return w->nav->presentedViewController() != nullptr; },
                                testsupport::kPatienceMs));
        auto* stack = qobject_cast<platform::NavigationController*>(w->nav->presentedViewController());
        QVERIFY(stack);
        QVERIFY(qobject_cast<LMRNewsMoreViewController*>(stack->topViewController()));
        platform::BarButtonItem* cancel = stack->topViewController()->navigationItem()->leftBarButtonItem();
        QVERIFY(cancel);
        QCOMPARE(cancel->title(), QString("取消"));
        // The "取消" button on the presented screen dismisses the whole stack.
        cancel->trigger();
        QVERIFY(QTest::qWaitFor([this] { return w->nav->presentedViewController() == nullptr; },
                                testsupport::kPatienceMs));
    }

    // A post opens the detail screen with its id as text ("301"). An activity with an aid opens
    // the game screen with the number 12. An activity without an aid, and an ad, open a web screen
    // on the slide's url, shown by an empty screen name.
    void theCardShowsItsSlideAndOpensIt_data() {
        QTest::addColumn<QVariantMap>("slide");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("article") << QVariantMap{{"type", "post"}, {"id", 301}}
                                 << "LMRNewsDetailViewController"
                                 << "pid" << QVariant("301");
        QTest::newRow("activity") << QVariantMap{{"type", "activity"}, {"aid", 12}} << "LMRGameViewController"
                                  << "activityID" << QVariant(12);
        QTest::newRow("activity without id")
            << QVariantMap{{"type", "activity"}, {"url", "http://127.0.0.1:1/a.html"}} << ""
            << "url" << QVariant("http://127.0.0.1:1/a.html");
        QTest::newRow("ad") << QVariantMap{{"type", "ad"}, {"url", "http://127.0.0.1:1/ad.html"}} << ""
                            << "url" << QVariant("http://127.0.0.1:1/ad.html");
    }
    void theCardShowsItsSlideAndOpensIt() {
        QFETCH(QVariantMap, slide);
        QFETCH(QString, screen);
        QFETCH(QString, arg);
        QFETCH(QVariant, value);
        // Every slide gets a cover on the test server, so the picture has something to load.
        slide.insert("coverImage", moreArticle(1).value("coverImage").toString());
        // The registry builds a host screen around a card made from the slide map.
        auto* host = shell::ScreenRegistry::make(QStringLiteral("LMRNewsCarouselView"), slide);
        w->nav->pushViewController(host, false);
        auto* card = host->view()->findChild<LMRNewsCarouselView*>();
        QVERIFY(card);
        QCOMPARE(card->size(), QSize(300, 160));
        QCOMPARE(card->pictureView()->geometry(), QRect(0, 0, 300, 150));
        // The shadow reaches 2 past the picture on the left, on the right and at the bottom: 304 x
        // 152 from x = -2.
        QCOMPARE(card->shadowView()->geometry(), QRect(-2, 0, 304, 152));
        QCOMPARE(card->pictureView()->backgroundColor(), QColor(0xFA, 0xFA, 0xFA));
        QVERIFY(!card->shadowView()->image().isNull());
        // Only the article row takes the screenshot, after the covers have loaded.
        if (QTest::currentDataTag() == QByteArray("article")) {
            QVERIFY(QTest::qWaitFor([] { return platform::ImageLoader::shared().isIdle(); },
                                    testsupport::kPatienceMs));
            testsupport::saveScreenshot(w->window, "news-carousel-card");
        }
        // A click in the middle of the picture opens the slide.
        QTest::mouseClick(card->pictureView(), Qt::LeftButton, {}, QPoint(150, 75));
        platform::ViewController* opened = w->nav->topViewController();
        QVERIFY(opened != host);
        // An empty screen name in the row means the slide opens a web screen on its url.
        if (screen.isEmpty()) {
            auto* web = qobject_cast<LMRWebViewController*>(opened);
            QVERIFY(web);
            QCOMPARE(web->requestURL(), value.toString());
        } else {
            QCOMPARE(shell::screenNameOf(opened), screen);
            QCOMPARE(shell::screenArgsOf(opened).value(arg), value);
        }
    }

    // Two slides are cached. The card without arguments must take the first one, id 7.
    void theCardShowsTheFirstCachedSlideWithoutArguments() {
        CacheManager::saveRecords(
            QList{std::make_shared<LMRNewsCarouselModel>(QVariantMap{{"type", "post"}, {"id", 7}}),
                  std::make_shared<LMRNewsCarouselModel>(QVariantMap{{"type", "post"}, {"id", 8}})},
            LMRConstant::KeyNewsCarousel);
        auto* host = shell::ScreenRegistry::make(QStringLiteral("LMRNewsCarouselView"));
        w->nav->pushViewController(host, false);
        auto* card = host->view()->findChild<LMRNewsCarouselView*>();
        QVERIFY(card && card->model());
        QCOMPARE(card->model()->pid, QString("7"));
    }

    // Made before any slide is cached (a first start), the card is an empty
    // box until the slides the picture home asks for at start-up come; then
    // it shows the first of them.
    void aCardMadeBeforeTheSlidesFillsWhenTheyCome() {
        auto* host = shell::ScreenRegistry::make(QStringLiteral("LMRNewsCarouselView"));
        w->nav->pushViewController(host, false);
        auto* card = host->view()->findChild<LMRNewsCarouselView*>();
        // With no slide cached and none given, the card starts without a model.
        QVERIFY(card && !card->model());

        const QString cover = moreArticle(1).value("coverImage").toString();
        // The slider reply is registered only after the card exists, so the card can only get its
        // slide when this answer comes.
        w->api.on("GET", "/startup/slider",
                  FakeReply::json(testsupport::envelope(
                      QJsonArray{QJsonObject{{"type", "post"}, {"id", 301}, {"coverImage", cover}},
                                 QJsonObject{{"type", "post"}, {"id", 302}, {"coverImage", cover}}})));
        // Making the photo list is what sends "/startup/slider". It is deleted at the end of the
        // test.
        auto* albums = new LMRPhotoListCollectionView; // the picture home's list asks for the slides
        QVERIFY(w->api.waitForAnswered(1, "/startup/slider"));
        TRY_VERIFY(card->model());
        // The card takes the first slide of the answer, id 301.
        QCOMPARE(card->model()->pid, QString("301"));
        TRY_VERIFY(!card->pictureView()->image().isNull());
        testsupport::saveScreenshot(w->window, "news-carousel-card-filled");
        delete albums;
    }
};

// Registers the test class with the test runner. The moc include that follows is needed for the
// Q_OBJECT class in this .cpp file.
LUMORA_TEST(NewsMoreTest)
#include "tst_news_more.moc"
