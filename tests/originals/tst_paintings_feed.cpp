/*
 * Tests the original paintings feed, the tag search and the hot tag grid against a fake API and
 * the shared cache. The feed shows the cached paintings first, replaces them with the first page
 * it fetches, then pages on with the id and time of its last painting, storing the pages under the
 * feed key; refused or damaged pages leave list and cache alone. Likes go through the shared
 * reaction store, which writes them into the feed's cached copy; one test runs LikeThenKilledChild
 * in a child process and kills it to find the like already in the file. Tag searches send the tag
 * without its marks, page by id alone and leave the feed cache untouched.
 */
#include "OriginalsTestKit.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "core/ReactionStore.h"
#include "originals/LMROriginalPaintingCollectionView.h"
#include "originals/LMROriginalPaintingViewController.h"
#include "originals/LMROriginalTagCollectionView.h"
#include "originals/LMROriginalTagSearchViewController.h"
#include "originals/LMROriginalTagViewController.h"
#include "originals/LMRPaintingDetailCollectionHeaderView.h"
#include "platform/base/Geometry.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TextField.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/LMRShortcutManager.h"
#include "shell/Palette.h"
#include "shell/PictureSearchBar.h"
#include "shell/ScreenRegistry.h"
#include "support/HandledReplies.h"
#include "support/ListTestHelpers.h"
#include "support/Patience.h"
#include "support/TestChild.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using namespace originals_kit;
using testsupport::FakeReply;

namespace {
using FeedList = LMROriginalPaintingCollectionView;

// The ids of the records cached under the feed key, in their stored order.
QStringList cachedOids() {
    return oids(CacheManager::records<LMROriginalListModel>(LMRConstant::KeyOriginalPaintingList));
}
// Each record is measured for the feed list before it is saved, so the cached records carry the
// heights the feed computes; saving replaces what the key held.
void cachePaintings(const QList<QJsonObject>& items) {
    QList<LMROriginalListModelPtr> records;
    for (const auto& o : items) {
        records << std::make_shared<LMROriginalListModel>(o.toVariantMap());
        originals::measure(*records.last(), originals::PaintingList::Feed);
    }
    CacheManager::saveRecords(records, LMRConstant::KeyOriginalPaintingList);
}

// Name of the environment variable that passes the parent's data folder to the child.
const char kLikeChildHome[] = "LUMORA_LIKE_CHILD_HOME";
} // namespace

// Run only in the child process that PaintingsFeedTest kills: a like tapped
// on the cached feed of the data folder it is given, whose write is never
// answered; the child says so, then runs on until it is killed.
class LikeThenKilledChild : public QObject {
    Q_OBJECT
private slots:
    // The data home is set before anything is installed or signed in, so the reaction store and
    // the cache work in the parent's folder. The tap starts painting 5 as not liked with 3 likes,
    // so the stored like the parent waits for reads 4; the answer callback does nothing.
    void tapThenRunUntilKilled() {
        platform::Configuration::instance().setDataHome(qEnvironmentVariable(kLikeChildHome));
        registerShellRecords();
        originals::install();
        kit::World::signIn("AK-FEED");
        reactions::Store::shared().tap(core::PaintingId("5"), {false, 3}, [](bool, reactions::Answered) {});
        testsupport::tellParent("tapped");
        QCoreApplication::exec();
    }
};

LUMORA_TEST_CHILD(LikeThenKilledChild)

class PaintingsFeedTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;

    // view() forces the view to load, so the feed list exists and already shows the cached
    // paintings on return, as the first test checks at once.
    LMROriginalPaintingViewController* showFeed() {
        auto* screen = new LMROriginalPaintingViewController;
        w->showScreen(screen);
        screen->view();
        return screen;
    }
    // Reads the list of whatever screen the world shows, so it is only meaningful after showFeed.
    FeedList* feed() {
        return static_cast<LMROriginalPaintingViewController*>(w->screen)->paintingCollectionView();
    }
    // The keyword is set before the screen is shown, so the first request already uses it.
    LMROriginalTagSearchViewController* showTag(const QString& keyword) {
        auto* screen = new LMROriginalTagSearchViewController;
        screen->setKeyword(keyword);
        w->showScreen(screen);
        return screen;
    }
    // Lays the list out first so the content size is current, then scrolls to 50 above the bottom
    // end, but at least to 1: content 1000 high in bounds 600 high gives 350, and a list shorter
    // than its bounds gives 1.
    static void scrollNearTheEnd(FeedList* list) {
        list->layoutIfNeeded();
        const qreal end = list->contentSize().height() - list->boundsSize().height();
        list->setContentOffset(QPointF(0, qMax<qreal>(1, end - 50)));
    }
    // Null when the item has no laid out cell or its cell is of another type.
    LMROriginalPaintingCollectionViewCell* cell(FeedList* list, int item) {
        list->layoutIfNeeded();
        return qobject_cast<LMROriginalPaintingCollectionViewCell*>(list->cellForItemAtIndexPath({0, item}));
    }

private slots:
    // Every test has the token and like endpoints answered with success.
    void init() {
        w = std::make_unique<World>();
        w->api.on("POST", "/user/atk", FakeReply::json(kToken));
        w->api.on("POST", "/like", FakeReply::json(QByteArray("{\"code\":1}")));
    }
    void cleanup() { w.reset(); }

    // Cached 90 and 89 are on screen before the first page answers; the page then replaces them
    // both on screen and in the cache.
    void theCacheShowsFirstThenPagesFollowTheLastPainting() {
        cachePaintings(paintingsFrom(90, 2));
        w->api.on("GET", "/painting/originalList",
                  FakeReply{200, page(paintingsFrom(50, 10)), "application/json", 300});
        showFeed();
        QCOMPARE(oids(feed()->originalPaintingArray()), (QStringList{"90", "89"}));
        QVERIFY(w->api.waitForAnswered(1, "/painting/originalList"));
        TRY_COMPARE(feed()->originalPaintingArray().size(), 10);
        const auto first = w->api.last("/painting/originalList");
        QVERIFY(first.paramKeys().isEmpty()); // no paging keys, no common parameters
        QCOMPARE(cachedOids().size(), 10);
        // Heights were computed once, for the feed, and cached with the items.
        QCOMPARE(feed()->originalPaintingArray().first()->pictureHeight, qint64(250));
        QVERIFY(CacheManager::records<LMROriginalListModel>(LMRConstant::KeyOriginalPaintingList)
                    .first()
                    ->contentHeight > 0);

        w->api.on("GET", "/painting/originalList", FakeReply::json(page(paintingsFrom(40, 3))));
        // The first page, 50 down to 41, ended at 41, so the next page asks after id 41 and its
        // time, 1600000000 − 41 × 60; its 3 paintings are appended to list and cache, 13 in all.
        scrollNearTheEnd(feed());
        QVERIFY(w->api.waitFor(2, "/painting/originalList"));
        const auto next = w->api.last("/painting/originalList");
        QCOMPARE(next.param("lastId"), QString("41"));
        QCOMPARE(next.param("lastTime"), QString::number(1600000000 - 41 * 60));
        TRY_COMPARE(feed()->originalPaintingArray().size(), 13);
        QCOMPARE(cachedOids().size(), 13);
    }

    // An empty first page clears the list and leaves the cache key present with no records; the
    // feed marks that there is no more, and the footer's spinner stands still.
    void anEmptyFirstPageEmptiesListAndCache() {
        cachePaintings(paintingsFrom(90, 2));
        w->api.on("GET", "/painting/originalList", FakeReply::json(testsupport::envelope(QJsonArray{})));
        showFeed();
        TRY_VERIFY(feed()->originalPaintingArray().isEmpty());
        QVERIFY(CacheManager::hasCache(LMRConstant::KeyOriginalPaintingList));
        QVERIFY(cachedOids().isEmpty());
        QVERIFY(feed()->noMore());
        feed()->layoutIfNeeded();
        QVERIFY(feed()->footerView());
        QVERIFY(!feed()->footerView()->activityIndicator()->isAnimating());
    }

    // status is the LoadState the feed ends in: one value for a refusal and for data of the wrong
    // shape, another for a reply that is not JSON or is dropped.
    void refusedAndDamagedPagesKeepListAndCache_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        QTest::newRow("code 0") << FakeReply::json(testsupport::envelope(QJsonArray{painting(1)}, 0, "忙"))
                                << 2;
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << 3;
        QTest::newRow("data not a list")
            << FakeReply::json(testsupport::envelope(QJsonObject{{"a", 1}})) << 2;
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true} << 3;
    }
    void refusedAndDamagedPagesKeepListAndCache() {
        QFETCH(FakeReply, reply);
        QFETCH(int, status);
        // Twelve cached paintings, 90 down to 79, so the later page asks after 79 whatever the
        // failed reply was.
        cachePaintings(paintingsFrom(90, 12));
        w->api.on("GET", "/painting/originalList", reply);
        showFeed();
        testsupport::HandledReplies handled;
        QVERIFY(handled.waitFor(1, "/painting/originalList"));
        TRY_COMPARE(feed()->requestStatus(), LoadState(status));
        QCOMPARE(feed()->originalPaintingArray().size(), 12);
        QCOMPARE(cachedOids().size(), 12);
        QVERIFY(!feed()->noMore());
        // The next scroll near the end asks again (a failed state does not block it).
        w->api.on("GET", "/painting/originalList", FakeReply::json(page(paintingsFrom(70, 2))));
        scrollNearTheEnd(feed());
        QVERIFY(w->api.waitFor(2, "/painting/originalList"));
        QCOMPARE(w->api.last("/painting/originalList").param("lastId"), QString("79"));
    }

    // A drag released at −107 does not refresh; at −108 it does, shows the refresh control and
    // sets Loading, and a second release while loading asks for nothing more.
    void aDragRefreshesOnlyFrom108AndNotWhileLoading() {
        w->api.on("GET", "/painting/originalList", FakeReply::json(page(paintingsFrom(50, 10))));
        showFeed();
        QVERIFY(w->api.waitForAnswered(1, "/painting/originalList"));
        TRY_COMPARE(feed()->requestStatus(), LoadState::Idle);
        FeedList* list = feed();
        list->setContentOffset(QPointF(0, -107));
        testsupport::dragEnds(list);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count("/painting/originalList"), 1);

        w->api.on("GET", "/painting/originalList",
                  FakeReply{200, page(paintingsFrom(50, 10)), "application/json", 300});
        list->setContentOffset(QPointF(0, -108));
        testsupport::dragEnds(list);
        QVERIFY(list->refreshControl()->isRefreshing());
        QCOMPARE(list->requestStatus(), LoadState::Loading);
        testsupport::dragEnds(list); // loading: no second request
        QVERIFY(w->api.waitForAnswered(2, "/painting/originalList"));
        TRY_COMPARE(list->requestStatus(), LoadState::Idle);
        QCOMPARE(w->api.count("/painting/originalList"), 2);
        // A refresh asks for the first page again, with no paging keys.
        QVERIFY(w->api.last("/painting/originalList").paramKeys().isEmpty());
        // The refresh control spins for 299 more scheduler ticks and stops at the 300th.
        platform::Scheduler::instance().advance(299);
        QVERIFY(list->refreshControl()->isRefreshing());
        platform::Scheduler::instance().advance(1);
        QVERIFY(!list->refreshControl()->isRefreshing());
    }

    // The window is deleted while the delayed page is out; once that reply is handled the cache
    // still holds the two seeded paintings.
    void aReplyAfterTheListHasGoneTouchesNothing() {
        cachePaintings(paintingsFrom(90, 2));
        w->api.on("GET", "/painting/originalList",
                  FakeReply{200, page(paintingsFrom(50, 3)), "application/json", 300});
        showFeed();
        QVERIFY(w->api.waitFor(1, "/painting/originalList"));
        delete w->window;
        w->window = nullptr;
        QVERIFY(w->handled.waitFor(1, "/painting/originalList"));
        QCOMPARE(cachedOids(), (QStringList{"90", "89"}));
    }

    // Two banners fill the feed's header and are cached under the index banner key; the header is
    // a fifth of the screen width plus 20 high.
    void bannersHeadTheFeedOnlyWhenThereAreSome() {
        const QJsonArray banners{QJsonObject{{"id", 1}, {"type", 1}, {"coverImage", "c.jpg"}, {"attr", "x"}},
                                 QJsonObject{{"id", 2}, {"type", 4}, {"coverImage", "d.jpg"}, {"attr", "7"}}};
        w->api.on("GET", "/startup/banner", FakeReply::json(testsupport::envelope(banners)));
        w->api.on("GET", "/painting/originalList", FakeReply::json(page(paintingsFrom(50, 2))));
        showFeed();
        TRY_COMPARE(feed()->bannerData().size(), 2);
        QCOMPARE(CacheManager::records<LMRBannerModel>(LMRConstant::KeyIndexBanner).size(), 2);
        feed()->layoutIfNeeded();
        auto* header = qobject_cast<LMROriginalPaintingCollectionHeaderView*>(
            feed()->supplementaryView(platform::ElementKind::Header, 0));
        QVERIFY(header);
        QCOMPARE(header->height(), platform::Screen::width() / 5 + 20);
        QCOMPARE(header->bannerData().size(), 2);
    }

    // An offline first start: neither the feed nor its banners come. A pull
    // that fails asks for no banners; the next pull that brings paintings
    // asks for them again, and later pulls do not.
    void anOfflineStartAsksForTheBannersWithTheNextGoodPull() {
        const QString kBanner = QStringLiteral("/startup/banner");
        const QString kFeed = QStringLiteral("/painting/originalList");
        w->api.on("GET", kBanner, FakeReply::json(QByteArray(), 500));
        w->api.on("GET", kFeed, FakeReply::json(QByteArray(), 500));
        showFeed();
        FeedList* list = feed();
        QVERIFY(w->api.waitForAnswered(1, kBanner));
        QVERIFY(w->api.waitForAnswered(1, kFeed));
        TRY_COMPARE(list->requestStatus(), LoadState::Failed);
        // One pull: released at −108, then waited on until the given count of feed requests is
        // answered, loading has ended and the API is quiet, so any banner request it led to has
        // been made.
        const auto pull = [&](int feedRequests) {
            list->setContentOffset(QPointF(0, -108));
            testsupport::dragEnds(list);
            QVERIFY(w->api.waitForAnswered(feedRequests, kFeed));
            TRY_VERIFY(list->requestStatus() != LoadState::Loading);
            QVERIFY(w->api.waitForQuiet());
        };
        // A failed pull asks for no banners: still only the first start's request.
        pull(2);
        QCOMPARE(w->api.count(kBanner), 1);

        const QJsonArray banners{QJsonObject{{"id", 1}, {"type", 1}, {"coverImage", "c.jpg"}, {"attr", "x"}}};
        w->api.on("GET", kBanner, FakeReply::json(testsupport::envelope(banners)));
        w->api.on("GET", kFeed, FakeReply::json(page(paintingsFrom(50, 2))));
        // The first pull that brings paintings asks for the banners a second time, then shows and
        // caches them.
        pull(3);
        QVERIFY(w->api.waitForAnswered(2, kBanner));
        TRY_COMPARE(list->bannerData().size(), 1);
        QCOMPARE(CacheManager::records<LMRBannerModel>(LMRConstant::KeyIndexBanner).size(), 1);

        // A later good pull does not ask for banners again.
        pull(4);
        QCOMPARE(w->api.count(kBanner), 2);
    }

    void aLikeIsSentAndFollowedByTheCache() {
        kit::World::signIn("AK-FEED");
        QList<QJsonObject> items{painting(5, "x", 0, 0), painting(4, "y", 3, 1)};
        w->api.on("GET", "/painting/originalList", FakeReply::json(page(items)));
        showFeed();
        TRY_COMPARE(feed()->originalPaintingArray().size(), 2);
        // The label changes at the tap, before the like is answered.
        cell(feed(), 0)->tapLiked();
        QCOMPARE(cell(feed(), 0)->likedQuantityLabel->text(), QString("+1"));
        QVERIFY(w->api.waitFor(1, "/like"));
        const auto like = w->api.last("/like");
        // The like names the painting, the new state and type 1, and follows its own token
        // request; they are the only POSTs.
        QCOMPARE(like.param("id"), QString("5"));
        QCOMPARE(like.param("liked"), QString("1"));
        QCOMPARE(like.param("type"), QString("1"));
        QStringList paths;
        for (const auto& r : w->api.requests())
            if (r.method == "POST") paths << r.path;
        QCOMPARE(paths, (QStringList{"/user/atk", "/like"}));
        // The cached copy and the file on disk both show painting 5 liked once, while painting 4
        // keeps its 3.
        auto cached = CacheManager::records<LMROriginalListModel>(LMRConstant::KeyOriginalPaintingList);
        QCOMPARE(cached[0]->liked, qint64(1));
        QCOMPARE(cached[0]->likedNum, qint64(1));
        const auto stored = onDisk<LMROriginalListModel>(LMRConstant::KeyOriginalPaintingList);
        QCOMPARE(oids(stored), (QStringList{"5", "4"}));
        QCOMPARE(stored[0]->liked, qint64(1));
        QCOMPARE(stored[0]->likedNum, qint64(1));
        QCOMPARE(stored[1]->likedNum, qint64(3));

        // Unliking a painting liked by 0 (as another screen may have left it) stays at +0.
        reactions::Store::shared().put(core::PaintingId("5"), {true, 0});
        QCOMPARE(cell(feed(), 0)->likedQuantityLabel->text(), QString("+0"));
        QCOMPARE(feed()->originalPaintingArray()[0]->likedNum, qint64(0));
        cell(feed(), 0)->tapLiked();
        QCOMPARE(cell(feed(), 0)->likedQuantityLabel->text(), QString("+0"));
        QVERIFY(w->api.waitFor(2, "/like"));
        QCOMPARE(w->api.last("/like").param("liked"), QString("0"));
        cached = CacheManager::records<LMROriginalListModel>(LMRConstant::KeyOriginalPaintingList);
        QCOMPARE(cached[0]->likedNum, qint64(0));
        QCOMPARE(cached[0]->liked, qint64(0));
        // One token request per like here: two likes, two token requests.
        QCOMPARE(w->api.count("/user/atk"), 2);
    }

    // A like reaches the stored feed at the end of the turn, not only at a
    // flush of the cache (background, quit): a process killed (kill -9, so
    // no quit path) soon after the tap, never having quit, leaves the like
    // in the file.
    void aLikeIsInTheStoredFeedBeforeTheProcessIsKilled() {
        kit::World::signIn("AK-FEED");
        cachePaintings({painting(5, "x", 3, 0), painting(4, "y", 2, 0)});
        // Flushed first so the file exists with painting 5 not liked.
        QVERIFY(CacheManager::flush());
        const QString path = QDir(FileManager::infoPath()).filePath(CacheManager::FileName);
        // Reads the file itself: -1 when it cannot be read, 0 when the first stored painting is
        // not liked, otherwise its like count.
        const auto storedLike = [path]() -> qint64 {
            const auto file = platform::plist::readFile(path);
            if (!file) return -1;
            const auto feed = platform::recordsFrom<LMROriginalListModel>(
                platform::KeyedUnarchiver::unarchive(
                    file->toMap().value(LMRConstant::KeyOriginalPaintingList).toByteArray())
                    .toList());
            return feed.isEmpty() || !feed.first()->liked ? 0 : feed.first()->likedNum;
        };
        QCOMPARE(storedLike(), 0);
        // The child gets the world's home folder as its data folder, so it writes this same cache
        // file.
        testsupport::TestChild child("LikeThenKilledChild", {{kLikeChildHome, w->home.path()}});
        const bool tapped = child.waitForLine("tapped");
        // Stored at once, with no quit to flush it: waited for while the
        // process runs, as long as a busy machine may take to write it.
        const bool written = tapped &&
                             QTest::qWaitFor([&] { return storedLike() == 4 || !child.isRunning(); },
                                             testsupport::kChildPatienceMs) &&
                             storedLike() == 4;
        // The child is killed before the checks, so it never outlives a failing one; a missing
        // line from it reports the child's output.
        QVERIFY(child.kill());
        QVERIFY2(tapped, child.output().constData());
        QVERIFY2(written, "the like was not in the stored feed while the process ran");
        QCOMPARE(storedLike(), 4);
    }

    // Painting 7 measures 500 high in the feed and 375 in the tag results. A like tapped in the
    // results marks the feed's cached copy liked and raises it from 2 to 3, but its height stays
    // the feed's 500.
    void aLikeInATagsResultsChangesOnlyTheLikeOfTheFeedsCopy() {
        kit::World::signIn("AK-FEED");
        cachePaintings({painting(7, "#猫#", 2, 0, 2, 500, 1000)});
        const double feedHeight =
            CacheManager::records<LMROriginalListModel>(LMRConstant::KeyOriginalPaintingList)[0]
                ->pictureHeight;
        w->api.on("GET", "/painting/huatiList",
                  FakeReply::json(page({painting(7, "#猫#", 2, 0, 2, 500, 1000)})));
        showTag("#猫#");
        auto* list = static_cast<LMROriginalTagSearchViewController*>(w->screen)->collectionView();
        TRY_COMPARE(list->originalTagSearchArray().size(), 1);
        QCOMPARE(list->originalTagSearchArray()[0]->pictureHeight, qint64(375));
        cell(list, 0)->tapLiked();
        const auto cached = CacheManager::records<LMROriginalListModel>(LMRConstant::KeyOriginalPaintingList);
        QCOMPARE(cached[0]->liked, qint64(1));
        QCOMPARE(cached[0]->likedNum, qint64(3));
        QCOMPARE(double(cached[0]->pictureHeight), feedHeight);
        QCOMPARE(feedHeight, 500.0);
        QVERIFY(testsupport::tapsAnswered(core::PaintingId("7")));
    }

    // An ASCII and a full-width pair of marks, both stripped to the same bare tag.
    void tagPagesSendTheBareTag_data() {
        QTest::addColumn<QString>("keyword");
        QTest::newRow("ASCII marks") << "#画作#";
        QTest::newRow("full-width marks") << "＃画作＃";
    }
    void tagPagesSendTheBareTag() {
        QFETCH(QString, keyword);
        w->api.on("GET", "/painting/huatiList", FakeReply::json(page(paintingsFrom(30, 10))));
        auto* screen = showTag(keyword);
        QCOMPARE(screen->title(), keyword);
        QVERIFY(w->api.waitFor(1, "/painting/huatiList"));
        const auto first = w->api.last("/painting/huatiList");
        // The first page carries only the tag; the feed cache, banners and feed pages are left
        // alone.
        QCOMPARE(first.paramKeys(), QStringList{"huati"});
        QCOMPARE(first.param("huati"), QString("画作"));
        TRY_COMPARE(screen->collectionView()->originalTagSearchArray().size(), 10);
        QVERIFY(!CacheManager::hasCache(LMRConstant::KeyOriginalPaintingList));
        QCOMPARE(w->api.count("/startup/banner") + w->api.count("/painting/originalList"), 0);
        scrollNearTheEnd(screen->collectionView());
        QVERIFY(w->api.waitFor(2, "/painting/huatiList"));
        const auto next = w->api.last("/painting/huatiList");
        QCOMPARE(next.param("huati"), QString("画作"));
        // The next page asks after 21, the last of 30 down to 21, and sends no time.
        QCOMPARE(next.param("lastId"), QString("21"));
        QVERIFY(!next.hasParam("lastTime"));
    }

    // A link to the tag already shown pushes nothing; another tag pushes a search titled as
    // written, which asks for that tag bare.
    void aTagLinkOpensItsSearchUnlessItIsShownAlready() {
        w->api.on("GET", "/painting/huatiList", FakeReply::json(page({painting(3, "#画作# 和 ＃风景＃")})));
        auto* screen = showTag("#画作#");
        TRY_COMPARE(screen->collectionView()->originalTagSearchArray().size(), 1);
        emit cell(screen->collectionView(), 0)->descriptionLabel->linkTapped("#画作#");
        QCOMPARE(w->nav->viewControllers().size(), 1);
        emit cell(screen->collectionView(), 0)->descriptionLabel->linkTapped("＃风景＃");
        TRY_COMPARE(w->nav->viewControllers().size(), 2);
        auto* pushed = qobject_cast<LMROriginalTagSearchViewController*>(w->nav->topViewController());
        QVERIFY(pushed);
        QCOMPARE(pushed->keyword(), QString("＃风景＃"));
        QVERIFY(w->api.waitFor(2, "/painting/huatiList"));
        QCOMPARE(w->api.last("/painting/huatiList").param("huati"), QString("风景"));
    }

    // The detail a tag's search opens goes back to it with another tag.
    void aPaintingOpenedFromATagSearchTakesItsWayBack() {
        w->api.on("GET", "/painting/huatiList", FakeReply::json(page({painting(3, "#画作# 和 ＃风景＃")})));
        auto* screen = showTag("#画作#");
        TRY_COMPARE(screen->collectionView()->originalTagSearchArray().size(), 1);
        QTest::mouseClick(screen->collectionView()->viewport(), Qt::LeftButton, {},
                          cell(screen->collectionView(), 0)->geometry().center());
        TRY_COMPARE(w->nav->viewControllers().size(), 2);
        QCOMPARE(shell::screenNameOf(w->nav->topViewController()),
                 QString("LMROriginalPaintingDetailViewController"));
        // The detail screen hands out a return function; called with a tag it pops back to the
        // search and gives it that tag, which is then asked for.
        auto* detail = dynamic_cast<LMRPaintingDetailHost*>(w->nav->topViewController());
        QVERIFY(detail);
        const TagSearchReturn back = detail->tagSearchReturn();
        QVERIFY(back);
        QVERIFY(back("＃风景＃"));
        TRY_COMPARE(w->nav->topViewController(), screen);
        QCOMPARE(screen->keyword(), QString("＃风景＃"));
        QVERIFY(w->api.waitFor(2, "/painting/huatiList"));
        QCOMPARE(w->api.last("/painting/huatiList").param("huati"), QString("风景"));
    }

    // A keyword set while another screen covers the search takes effect when it shows again: its
    // title and a new request.
    void aKeywordSetWhileCoveredShowsOnReturn() {
        w->api.on("GET", "/painting/huatiList", FakeReply::json(page(paintingsFrom(30, 2))));
        auto* screen = showTag("#画作#");
        QVERIFY(w->api.waitFor(1, "/painting/huatiList"));
        w->nav->pushViewController(new platform::ViewController, false);
        screen->setKeyword("#猫#");
        w->nav->popViewController(false);
        QCOMPARE(screen->title(), QString("#猫#"));
        QVERIFY(w->api.waitFor(2, "/painting/huatiList"));
        QCOMPARE(w->api.last("/painting/huatiList").param("huati"), QString("猫"));
    }

    // Tags alternate between the left cell and its right subclass; each label shows the tag
    // between ASCII marks, and opening one pushes a search with that title.
    void hotTagsFillTwoColumnsAndOpenTheirSearch() {
        w->api.on("GET", "/topic/getHotTopic",
                  FakeReply::json(testsupport::envelope(QJsonArray{"a", "b", "c"})));
        w->api.on("GET", "/painting/huatiList", FakeReply::json(page({})));
        auto* screen = new LMROriginalTagViewController;
        w->showScreen(screen);
        QCOMPARE(screen->title(), QString("#画作标签#"));
        auto* grid = screen->collectionView();
        TRY_COMPARE(grid->tags(), (QStringList{"a", "b", "c"}));
        QCOMPARE(grid->requestStatus(), LoadState::Idle);
        grid->layoutIfNeeded();
        auto* left = grid->cellForItemAtIndexPath({0, 0});
        auto* right = grid->cellForItemAtIndexPath({0, 1});
        QVERIFY(qobject_cast<LMROriginalTagCollectionViewCell*>(left) &&
                !qobject_cast<LMROriginalTagCollectionViewRightCell*>(left));
        QVERIFY(qobject_cast<LMROriginalTagCollectionViewRightCell*>(right));
        QCOMPARE(static_cast<LMROriginalTagCollectionViewCell*>(right)->tagLabel->text(), QString("#b#"));
        QVERIFY(left->geometry().x() < right->geometry().x());

        grid->openTag("b");
        TRY_COMPARE(w->nav->viewControllers().size(), 2);
        auto* pushed = qobject_cast<LMROriginalTagSearchViewController*>(w->nav->topViewController());
        QVERIFY(pushed);
        QCOMPARE(pushed->title(), QString("#b#"));
        w->nav->popViewController(false);

        // The text typed there is in the search fields' type size.
        QCOMPARE(grid->searchBar()->searchField()->font().pixelSize(), int(palette::TextSize::Body));
        // A search typed without marks gets them added, so b opens #b#; the hot tags are fetched
        // only once through all of it.
        grid->searchBar()->setText("b");
        grid->searchBarSearchButtonClicked();
        TRY_COMPARE(w->nav->viewControllers().size(), 2);
        QCOMPARE(qobject_cast<LMROriginalTagSearchViewController*>(w->nav->topViewController())->keyword(),
                 QString("#b#"));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count("/topic/getHotTopic"), 1);
    }

    // Before the screen appears the grid sits 44 down, past its search bar; once its first layout
    // has passed, an offset of 0 is kept.
    void theSearchBarStartsHiddenUntilTheScreenHasAppeared() {
        QJsonArray many;
        for (int i = 0; i < 30; ++i)
            many.append(QStringLiteral("标签%1").arg(i));
        w->api.on("GET", "/topic/getHotTopic", FakeReply::json(testsupport::envelope(many)));
        auto* screen = new LMROriginalTagViewController;
        // The comma operator loads the view first, then takes the grid.
        auto* grid = (screen->view(), screen->collectionView());
        TRY_COMPARE(grid->tags().size(), 30);
        grid->layoutIfNeeded();
        QCOMPARE(grid->contentOffset().y(), 44.0);
        w->showScreen(screen);
        TRY_VERIFY(!grid->isFirstTimeViewDidLayoutSubviews());
        grid->setContentOffset(QPointF(0, 0));
        grid->layoutIfNeeded();
        QCOMPARE(grid->contentOffset().y(), 0.0);
    }

    // The Original quick action presents the feed in its own navigation controller, with two
    // buttons on the left and one on the right; triggering the first left one dismisses it.
    void theQuickActionScreenKeepsItsWayOut() {
        w->api.on("GET", "/painting/originalList", FakeReply::json(page(paintingsFrom(50, 3))));
        w->showScreen();
        platform::ShortcutItem item;
        item.type = QStringLiteral("Original");
        LMRShortcutManager::handleShortcut(item);
        auto* modal = qobject_cast<platform::NavigationController*>(w->nav->presentedViewController());
        QVERIFY(modal);
        auto* screen = qobject_cast<LMROriginalPaintingViewController*>(modal->viewControllers().value(0));
        QVERIFY(screen);
        screen->view();
        QStringList left;
        for (auto* item : screen->navigationItem()->leftBarButtonItems())
            left << item->title();
        QCOMPARE(left, (QStringList{"取消", "排行"}));
        QCOMPARE(screen->navigationItem()->rightBarButtonItem()->title(), QString("标签"));
        QCOMPARE(screen->title(), QString("画作"));
        screen->navigationItem()->leftBarButtonItems().value(0)->trigger();
        TRY_VERIFY(!w->nav->presentedViewController());
    }

    void screenshots() {
        kit::World::signIn("AK-SHOT");
        const QJsonArray banners{QJsonObject{
            {"id", 1}, {"type", 1}, {"coverImage", w->api.baseUrl() + "/img/banner.jpg"}, {"attr", "x"}}};
        w->servePicture("/img/banner.jpg", QColor("#9B59B6"), 375, 75);
        w->api.on("GET", "/startup/banner", FakeReply::json(testsupport::envelope(banners)));
        w->api.on("GET", "/painting/originalList",
                  FakeReply::json(page(
                      {painting(9, "雨后 #风景# 随手一画", 5, 1, 7), painting(8, "＃猫＃ 午睡", 2, 0, 2)})));
        showFeed();
        TRY_COMPARE(feed()->originalPaintingArray().size(), 2);
        TRY_COMPARE(feed()->bannerData().size(), 1);
        // The screenshot waits until the first cell's picture has loaded.
        QVERIFY(QTest::qWaitFor(
            [&] { return cell(feed(), 0) && !cell(feed(), 0)->originalPainting->image().isNull(); },
            testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "paintings-feed");
    }

    void screenshotsOfTags() {
        w->api.on("GET", "/topic/getHotTopic",
                  FakeReply::json(testsupport::envelope(QJsonArray{"画作", "风景", "猫", "同人", "原创"})));
        auto* screen = new LMROriginalTagViewController;
        w->showScreen(screen);
        TRY_COMPARE(screen->collectionView()->tags().size(), 5);
        screen->collectionView()->layoutIfNeeded();
        testsupport::saveScreenshot(w->window, "paintings-tags");
    }

    void screenshotOfATagSearch() {
        w->api.on("GET", "/painting/huatiList",
                  FakeReply::json(page({painting(3, "练习 #画作# 请多指教", 4, 0, 3)})));
        auto* screen = showTag("#画作#");
        TRY_COMPARE(screen->collectionView()->originalTagSearchArray().size(), 1);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return cell(screen->collectionView(), 0) &&
                       !cell(screen->collectionView(), 0)->originalPainting->image().isNull();
            },
            testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "tag-search");
    }

    // Each screen and the list are known to the registry by name, and the tag search takes its
    // keyword from a parameter.
    void screensAreRegisteredByName() {
        for (const char* name : {"LMROriginalPaintingViewController", "LMROriginalTagViewController",
                                 "LMROriginalTagSearchViewController", "LMROriginalPaintingCollectionView"})
            QVERIFY2(shell::ScreenRegistry::has(name), name);
        std::unique_ptr<platform::ViewController> screen(
            shell::ScreenRegistry::make("LMROriginalTagSearchViewController", {{"keyword", "#猫#"}}));
        QCOMPARE(qobject_cast<LMROriginalTagSearchViewController*>(screen.get())->keyword(), QString("#猫#"));
    }
};

LUMORA_TEST(PaintingsFeedTest)
#include "tst_paintings_feed.moc"
