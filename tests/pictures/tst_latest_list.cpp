/*
 * Tests the latest-albums list screen. Each test function gets a fresh albums::World, registers
 * fake replies for the list endpoint (kSpecial) and "/startup/slider", then drives the list
 * through loads, scrolls, pulls, wheel turns and taps. It then checks the shown ids, the albums in
 * the shared holder, the cache, the footer's labels and the recorded requests. cacheAlbums seeds
 * the cache so a test can start from stored albums. firstPage brings the list to a settled first
 * page and clears the request log. A reply must be registered with api.on before the action that
 * sends its request.
 */
#include "AlbumsTestKit.h"
#include "support/Patience.h"

#include "pictures/LMRLikedModel.h"
#include "pictures/LMRPhotoAlbumHelper.h"
#include "pictures/LMRPhotoBrowserViewController.h"
#include "pictures/LMRPhotoListHeaderCollectionReusableView.h"
#include "platform/ui/ImageView.h"
#include "shell/LMRCarouselView.h"
#include "shell/ScreenRegistry.h"
#include "shell/SpringfoldWrapper.h"
#include "support/HandledReplies.h"
#include "support/ListTestHelpers.h"
#include "support/TestRegistry.h"

using albums::album;
using albums::albumsFrom;
using albums::kSpecial;
using albums::page;
using testsupport::FakeReply;
using testsupport::RecordedRequest;

namespace {

// Turns each JSON album into a list model and saves them under KeyPhotoList. The shared holder is
// then reloaded, so held() returns these albums; tests pass them to reloadData to show cached
// cards before any reply.
void cacheAlbums(const QList<QJsonObject>& albums) {
    QList<LMRPhotoListModelPtr> cards;
    for (const auto& a : albums)
        cards << std::make_shared<LMRPhotoListModel>(a.toVariantMap());
    CacheManager::saveRecords(cards, LMRConstant::KeyPhotoList);
    pictures::LatestAlbums::shared().reload();
}

// The albums the shared holder has now. heldIds() in the tests is compared against shownIds() to
// prove that the screen and the holder agree.
QList<LMRPhotoListModelPtr> held() {
    return pictures::LatestAlbums::shared().albums();
}
} // namespace

// Every slot works on the member w, which init replaces and cleanup destroys. No list, reply or
// request log carries over from one test or data row to the next.
class LatestListTest : public QObject {
    Q_OBJECT
    std::unique_ptr<albums::World> w;

    // A list showing a first page of `n` albums, the newest id `first`.
    void firstPage(qint64 first, int n) {
        // albumsFrom(first, n) yields ids counting down from first, so firstPage(20, 2) shows "20"
        // and "19".
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(first, n))));
        w->showList();
        w->list->loadDataWithURL();
        QVERIFY(w->settled());
        QCOMPARE(w->list->dataArray().size(), n);
        // Clears the log so later count() and last() calls see only requests made after the first
        // page. For example, a count of 1 in a test built on firstPage means one further request.
        w->api.clearLog();
    }

private slots:
    void init() { w = std::make_unique<albums::World>(); }
    void cleanup() { w.reset(); }

    // Cached albums 30 and 29 show at once. The first-page reply of 20, 19 and 18 then replaces
    // them on screen, in the holder and in the cache.
    void aCachedListShowsBeforeTheReplyAndIsReplacedByIt() {
        cacheAlbums(albumsFrom(30, 2));
        auto reply = FakeReply::json(page(albumsFrom(20, 3)));
        // The delay keeps the request outstanding long enough to check the Loading state and the
        // cached cards before the reply lands.
        reply.delayMs = 300;
        w->api.on("GET", kSpecial, reply);
        w->showList();
        w->list->reloadData(held());
        w->list->loadDataWithURL();
        QCOMPARE(w->list->loadStatus(), LoadState::Loading);
        QCOMPARE(w->shownIds(), (QStringList{"30", "29"}));
        QCOMPARE(w->cell(1)->photoTitle->text(), QString("图集29"));

        QVERIFY(w->settled());
        QCOMPARE(w->list->loadStatus(), LoadState::Idle);
        QCOMPARE(w->shownIds(), (QStringList{"20", "19", "18"}));
        QCOMPARE(w->heldIds(), w->shownIds());
        QCOMPARE(w->cachedIds(), w->shownIds());
        // A first page that holds albums leaves the list open for more.
        QVERIFY(!w->list->noMore());

        const RecordedRequest r = w->api.last(kSpecial);
        QCOMPARE(r.method, QString("GET"));
        // A first-page request carries no lastId or lastTime; the next-page test below expects
        // both added to these keys.
        QCOMPARE(r.queryKeys(), (QStringList{"ak", "channel", "dk", "os", "v"}));
        QCOMPARE(r.queryValue("channel"), QString("AppStore"));
        QVERIFY(r.header("lumora").startsWith("ak=&dk="));
        QCOMPARE(r.header("x-requested-with"), QString("XMLHttpRequest"));
        QCOMPARE(w->cell(0)->photoTitle->text(), QString("图集20"));
        QCOMPARE(w->cell(0)->picLabel->text(), QString("12"));
    }

    // The stores cannot keep U+0000; a title holding one is shown as it is
    // kept, whether the reply escapes it or holds the raw byte.
    void aTitleHoldingUPlus0000IsShownAsItIsStored_data() {
        QTest::addColumn<bool>("rawByte");
        QTest::newRow("escaped") << false;
        QTest::newRow("raw byte") << true;
    }
    void aTitleHoldingUPlus0000IsShownAsItIsStored() {
        QFETCH(bool, rawByte);
        QJsonObject a = album(7, 1);
        // The title holds a NUL between its first character and the rest. Both rows expect the
        // screen and the cache to hold "图集七", the same text without it.
        a["title"] = QStringLiteral("图") + QChar(0) + QStringLiteral("集七");
        QByteArray body = page({a});
        QVERIFY(body.contains("\\u0000"));
        if (rawByte) body.replace("\\u0000", QByteArray(1, '\0'));
        w->api.on("GET", kSpecial, FakeReply::json(body));
        w->showList();
        w->list->loadDataWithURL();
        QVERIFY(w->settled());
        QCOMPARE(w->cell(0)->photoTitle->text(), QString("图集七"));
        const auto cached = CacheManager::records<LMRPhotoListModel>(LMRConstant::KeyPhotoList);
        QCOMPARE(cached.size(), 1);
        QCOMPARE(cached.first()->title, QString("图集七"));
    }

    // After a first page of 20 and 19, the next request carries keys taken from 19, the last album
    // held. The returned 18 and 17 are appended after it.
    void theNextPageSendsTheKeysOfTheLastAlbumAndAppends() {
        firstPage(20, 2);
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(18, 2))));
        w->scrollNearTheEnd();
        QVERIFY(w->settled());
        const RecordedRequest r = w->api.last(kSpecial);
        QCOMPARE(r.queryValue("lastId"), QString("19"));
        QCOMPARE(r.queryValue("lastTime"), QString::number(1'600'000'000 - 190));
        QCOMPARE(r.queryKeys(), (QStringList{"ak", "channel", "dk", "lastId", "lastTime", "os", "v"}));
        // The two pages join in order: 20, 19 from the first, then 18, 17 from the next.
        QCOMPARE(w->shownIds(), (QStringList{"20", "19", "18", "17"}));
        QCOMPARE(w->cachedIds(), w->shownIds());
        QCOMPARE(w->heldIds(), w->shownIds());
        QVERIFY(w->list->infoLabel()->isHidden());
    }

    // While a slow next page is out, the offset is jiggled within a few pixels near the end twenty
    // times. Only one request may go out, and the 3 + 3 albums end up held.
    void scrollingNearTheEndAsksForExactlyOnePageWhileItLoads() {
        firstPage(20, 3);
        auto slow = FakeReply::json(page(albumsFrom(17, 3)));
        slow.delayMs = 400;
        w->api.on("GET", kSpecial, slow);
        w->scrollNearTheEnd();
        const qreal y = w->list->contentOffset().y();
        for (int i = 1; i <= 20; ++i)
            w->list->setContentOffset(QPointF(0, y + (i % 5)));
        QVERIFY(w->settled());
        QCOMPARE(w->api.count(kSpecial), 1);
        QCOMPARE(w->list->dataArray().size(), 6);
    }

    // A later page with an empty data list marks the list as having no more. The albums already
    // held stay, and later scrolling sends nothing further.
    void anEmptyLaterPageEndsTheListAndKeepsTheAlbums() {
        firstPage(20, 2);
        w->api.on("GET", kSpecial, FakeReply::json(QByteArray(R"({"code":1,"data":[]})")));
        w->scrollNearTheEnd();
        QVERIFY(w->settled());
        QVERIFY(w->list->noMore());
        QCOMPARE(w->shownIds(), (QStringList{"20", "19"}));
        QCOMPARE(w->cachedIds(), w->shownIds());
        QVERIFY(w->list->infoLabel()->isHidden());
        for (int i = 0; i < 5; ++i)
            w->list->setContentOffset(QPointF(0, 3 + i));
        QVERIFY(w->api.waitForQuiet());
        // The one request counted is the empty page itself, because firstPage cleared the log.
        QCOMPARE(w->api.count(kSpecial), 1);
    }

    // A first page whose data is null clears both the screen and the cached albums. The cache key
    // itself is kept, as hasCache shows.
    void anEmptyFirstPageEmptiesTheListUntilAPageWithAlbums() {
        cacheAlbums(albumsFrom(30, 2));
        w->api.on("GET", kSpecial, FakeReply::json(QByteArray(R"({"code":1,"data":null})")));
        w->showList();
        w->list->reloadData(held());
        w->list->loadDataWithURL();
        QVERIFY(w->settled());
        QVERIFY(w->list->noMore());
        QVERIFY(w->shownIds().isEmpty());
        QVERIFY(w->cachedIds().isEmpty());
        // The key still exists even though cachedIds() is empty.
        QVERIFY(CacheManager::hasCache(LMRConstant::KeyPhotoList));
        // The footer's loading look goes with the answer; nothing further is asked for.
        QVERIFY(w->list->infoLabel()->isHidden());
        QVERIFY(!w->list->activityIndicatorView()->isAnimating());
        w->list->setContentOffset(QPointF(0, 5));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kSpecial), 1);

        // A later first page that holds albums lifts noMore again.
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(20, 2))));
        w->list->loadDataWithURL();
        QVERIFY(w->settled());
        QVERIFY(!w->list->noMore());
        QCOMPARE(w->shownIds(), (QStringList{"20", "19"}));
    }

    // Whatever the failure, the albums on screen and in the cache stay; a
    // `data` that is no list leaves the list idle.
    void aFailedFirstPageKeepsTheAlbums_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        // A 500 status fails even with a well-formed page body, so albums 9 and 8 never appear.
        QTest::newRow("server error") << FakeReply::json(page(albumsFrom(9, 2)), 500) << 3;
        QTest::newRow("not JSON") << FakeReply::raw("<html>busy</html>", "text/html") << 3;
        // These rows are JSON but have no object at the top.
        QTest::newRow("JSON array") << FakeReply::json(QByteArray("[1,2]")) << 3;
        QTest::newRow("JSON text") << FakeReply::json(QByteArray("\"ok\"")) << 3;
        QTest::newRow("data is no list") << FakeReply::json(QByteArray(R"({"code":1,"data":"x"})")) << 2;
    }
    void aFailedFirstPageKeepsTheAlbums() {
        QFETCH(FakeReply, reply);
        cacheAlbums(albumsFrom(30, 2));
        w->api.on("GET", kSpecial, reply);
        w->showList();
        w->list->reloadData(held());
        w->list->loadDataWithURL();
        QVERIFY(w->settled());
        {
            QFETCH(int, status);
            QCOMPARE(w->list->loadStatus(), LoadState(status));
        }
        QCOMPARE(w->shownIds(), (QStringList{"30", "29"}));
        QCOMPARE(w->heldIds(), w->shownIds());
        QCOMPARE(w->cachedIds(), w->shownIds());
        QVERIFY(!w->list->noMore());
    }

    // A failed next page shows the error label and the retry button. Tapping the button sends the
    // same page again, with the same lastId, and appends its album.
    void aFailedLaterPageOffersARetryOfTheSamePage() {
        firstPage(20, 2);
        w->api.on("GET", kSpecial, FakeReply::json(QByteArray("oops"), 502));
        w->scrollNearTheEnd();
        QVERIFY(w->settled());
        QCOMPARE(w->list->loadStatus(), LoadState::Failed);
        QVERIFY(!w->list->errorLabel()->isHidden());
        QCOMPARE(w->list->errorLabel()->text(), QString("加载失败，点击重新加载"));
        QVERIFY(!w->list->clearBtn()->isHidden());
        QVERIFY(w->list->infoLabel()->isHidden());
        QCOMPARE(w->shownIds(), (QStringList{"20", "19"}));

        auto slow = FakeReply::json(page(albumsFrom(18, 1)));
        // The delay keeps the retry loading, so the state, the hidden error label and the shown
        // footer text can be checked, and the second tap lands mid-load.
        slow.delayMs = 200;
        w->api.on("GET", kSpecial, slow);
        w->list->clearBtn()->click();
        QCOMPARE(w->list->loadStatus(), LoadState::Loading);
        QVERIFY(w->list->errorLabel()->isHidden());
        QVERIFY(!w->list->infoLabel()->isHidden());
        w->list->clearBtn()->click(); // ignored while loading
        QVERIFY(w->settled());
        const auto sent = w->api.requests(kSpecial);
        // Two requests: the failed one and a single retry. The tap made during loading sent
        // nothing.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].queryValue("lastId"), sent[0].queryValue("lastId"));
        QCOMPARE(w->shownIds(), (QStringList{"20", "19", "18"}));
    }

    // After a failure the list does not ask again while its end stays in
    // sight, however it moves; the end coming back into sight asks, once.
    void scrollingBackToTheEndAfterAFailureTriesAgain() {
        firstPage(20, 2);
        w->api.on("GET", kSpecial, FakeReply::json(QByteArray(), 500));
        w->scrollNearTheEnd();
        QVERIFY(w->settled());
        QCOMPARE(w->api.count(kSpecial), 1);
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(18, 1))));
        // A one-pixel nudge while the end is still in sight sends no new request; the count stays
        // at 1.
        w->list->setContentOffset(w->list->contentOffset() + QPointF(0, 1));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kSpecial), 1);
        // Going to the top and back near the end brings the end into sight again. That asks once,
        // so two requests, and album 18 joins 20 and 19.
        w->list->setContentOffset(QPointF(0, 0));
        w->scrollNearTheEnd();
        QVERIFY(w->settled());
        QCOMPARE(w->api.count(kSpecial), 2);
        QCOMPARE(w->list->dataArray().size(), 3);
    }

    // With no album to page after, load-more asks for the first page; the
    // footer's loading text shows until it answers.
    void loadMoreWithNoAlbumHeldAsksForTheFirstPage() {
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(20, 1))));
        w->showList();
        w->list->loadMoreData();
        QCOMPARE(w->list->loadStatus(), LoadState::Loading);
        QVERIFY(!w->list->infoLabel()->isHidden());
        QVERIFY(w->settled());
        QCOMPARE(w->api.count(kSpecial), 1);
        QVERIFY(!w->api.last(kSpecial).hasQuery("lastId"));
        QCOMPARE(w->list->loadStatus(), LoadState::Idle);
        QCOMPARE(w->list->dataArray().size(), 1);
    }

    // The device's liked list decides the hearts; albums that arrive not
    // liked leave it (saved only with the next change of the list).
    void pagesReconcileTheLikedListAndCardsShowTheirHearts() {
        // Both 20 and 19 start as liked on the device. In the reply only 19 comes back liked, so
        // 20 leaves the liked list.
        for (const char* id : {"20", "19"})
            albums::likedOnDevice(id);
        w->api.on("GET", kSpecial, FakeReply::json(page({album(20, 900, "7", 0), album(19, 800, "7", 1)})));
        w->showList();
        w->list->loadDataWithURL();
        QVERIFY(w->settled());
        QVERIFY(!LMRPhotoAlbumHelper::likedRecordWithDataID(core::AlbumId("20")));
        QVERIFY(LMRPhotoAlbumHelper::likedRecordWithDataID(core::AlbumId("19")));
        // The stored liked list still counts 2, because saving waits for the next change of the
        // list.
        QCOMPARE(CacheManager::objectArrayCountForKey(LMRConstant::KeyUserLiked), 2);
        QVERIFY(!w->cell(0)->liked());
        // Both albums arrive with "7"; the card that is not liked shows 7 and the liked card shows
        // 8.
        QCOMPARE(w->cell(0)->likedLabel->text(), QString("7"));
        QVERIFY(w->cell(1)->liked());
        QCOMPARE(w->cell(1)->likedLabel->text(), QString("8"));
    }

    // Pulling to -90 starts a refresh that replaces 20 and 19 with 25 and 24. The refresh look
    // holds 300 ms past the reply: still on at 290 ms and off at 310 ms.
    void aPullRefreshesAndEndsThreeTenthsOfASecondAfterTheReply() {
        firstPage(20, 2);
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(25, 2))));
        w->list->setContentOffset(QPointF(0, -90));
        SpringfoldWrapper* wrapper = w->list->bounceWrapper();
        QVERIFY(wrapper->isRefreshing());
        QCOMPARE(w->list->loadStatus(), LoadState::Loading);
        QVERIFY(w->settled());
        QCOMPARE(w->shownIds(), (QStringList{"25", "24"}));
        platform::Scheduler::instance().advance(290);
        QVERIFY(wrapper->isRefreshing());
        platform::Scheduler::instance().advance(20);
        QVERIFY(!wrapper->isRefreshing());
        // A further second lets the list settle back to a bottom-only inset of 10.
        platform::Scheduler::instance().advance(1000);
        QCOMPARE(w->list->contentInset(), QMarginsF(0, 0, 0, 10));
    }

    // An older reply never lands on a list that a newer first page replaced.
    void aNextPageThatAnswersAfterARefreshIsDropped() {
        firstPage(20, 2);
        auto slow = FakeReply::json(page(albumsFrom(18, 2)));
        slow.delayMs = 600;
        w->api.on("GET", kSpecial, slow);
        // HandledReplies counts the replies the app has handled, so waiting for two ensures that
        // the slow next page landed before the final checks.
        testsupport::HandledReplies handled;
        w->scrollNearTheEnd();
        // The next-page request must be out before the refresh starts; otherwise there would be no
        // older reply to drop.
        QVERIFY(w->api.waitFor(1, kSpecial));
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(30, 2))));
        w->list->loadDataWithURL();
        QVERIFY(QTest::qWaitFor([&] { return w->shownIds().value(0) == "30"; }, testsupport::kPatienceMs));
        QVERIFY(handled.waitFor(2, kSpecial));
        // The slow page of 18 and 17 arrived after the refresh and was not appended.
        QCOMPARE(w->shownIds(), (QStringList{"30", "29"}));
        QCOMPARE(w->list->loadStatus(), LoadState::Idle);
    }

    // A first start with the service out of reach: the failed first page
    // ends the footer's loading look and shows its failed look in its place;
    // a drag and a run of wheel notches over the empty list each ask once.
    // Back online, a pull brings the albums and asks for the banners again.
    void anOfflineStartShowsNoLoadingAndThePullAfterItBringsTheBanners() {
        w->api.on("GET", "/startup/slider", FakeReply::json(QByteArray(), 500));
        w->api.on("GET", kSpecial, FakeReply::json(QByteArray(), 500));
        w->showList();
        w->list->loadDataWithURL();
        QVERIFY(!w->list->infoLabel()->isHidden()); // while the page is out
        QVERIFY(w->settled());
        QVERIFY(w->api.waitForAnswered(1, "/startup/slider"));
        QVERIFY(w->list->infoLabel()->isHidden());
        QVERIFY(!w->list->activityIndicatorView()->isAnimating());
        QVERIFY(!w->list->errorLabel()->isHidden()); // the empty list says that it failed
        QVERIFY(!w->list->clearBtn()->isHidden());

        const auto settled = [&] { QVERIFY(w->settled()); };
        // Dragging up 400 pixels in 8 steps over the empty failed list asks for the first page
        // once.
        testsupport::pointerDrag(w->list, QPoint(187, 500), QPoint(187, 100), 8, settled);
        platform::Scheduler::instance().advance(1000);
        testsupport::wheelNotches(w->list, -3, settled);
        platform::Scheduler::instance().advance(1000);
        QVERIFY(w->api.waitForQuiet());
        // Three requests in all: the first load, the drag, and the run of wheel notches.
        QCOMPARE(w->api.count(kSpecial), 3);
        QVERIFY(w->list->infoLabel()->isHidden());
        QVERIFY(!w->list->activityIndicatorView()->isAnimating());

        w->api.on("GET", "/startup/slider",
                  FakeReply::json(QByteArray(R"({"code":1,"data":[{"type":"post","id":301}]})")));
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(20, 2))));
        // Dragging down 300 pixels pulls to refresh. That fetches the albums and asks for the
        // banners a second time.
        testsupport::pointerDrag(w->list, QPoint(187, 100), QPoint(187, 400));
        QVERIFY(w->list->bounceWrapper()->isRefreshing());
        QVERIFY(w->settled());
        QCOMPARE(w->shownIds(), (QStringList{"20", "19"}));
        QVERIFY(w->api.waitForAnswered(2, "/startup/slider"));
        QVERIFY(
            QTest::qWaitFor([&] { return w->list->carouselData().size() == 1; }, testsupport::kPatienceMs));
        QCOMPARE(w->list->carouselData().first()->pid, QString("301"));
    }

    // The wheel turned past the top of the list only scrolls: no refresh.
    void aWheelPastTheTopDoesNotRefresh() {
        // Eight wheel notches push the offset above -100 without refreshing. A second later the
        // offset is back at 0, and no list request has been sent.
        firstPage(20, 2);
        SpringfoldWrapper* wrapper = w->list->bounceWrapper();
        testsupport::wheelNotches(w->list, 8);
        QVERIFY(w->list->contentOffset().y() < -100);
        QVERIFY(!wrapper->isRefreshing());
        platform::Scheduler::instance().advance(1000);
        QCOMPARE(w->list->contentOffset().y(), 0.0);
        QVERIFY(!wrapper->isRefreshing());
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kSpecial), 0);
    }

    void bannersShowFromTheCacheAndOnlyAGoodReplyReplacesThem_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("pids");
        const QByteArray two = R"({"code":1,"data":[{"type":"post","id":301},{"type":"ad","id":302}]})";
        QTest::newRow("code 1") << two << QStringList{"301", "302"};
        // A reply with code 0, or a reply whose data is an object, leaves the cached banner 7 in
        // place. Only the code 1 row replaces it with 301 and 302.
        QTest::newRow("code 0") << QByteArray(R"({"code":0,"msg":"x","data":[{"id":9}]})")
                                << QStringList{"7"};
        QTest::newRow("data no list") << QByteArray(R"({"code":1,"data":{"id":9}})") << QStringList{"7"};
    }
    void bannersShowFromTheCacheAndOnlyAGoodReplyReplacesThem() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, pids);
        // Seeds the cache with one banner, id 7, which should show before any reply arrives.
        CacheManager::saveRecords(QList<LMRNewsCarouselModelPtr>{std::make_shared<LMRNewsCarouselModel>(
                                      QVariantMap{{"type", "post"}, {"id", 7}})},
                                  LMRConstant::KeyNewsCarousel);
        auto slow = FakeReply::json(reply);
        // The delay lets the list and header be checked with the cached banner before the reply
        // lands.
        slow.delayMs = 200;
        w->api.on("GET", "/startup/slider", slow);
        testsupport::HandledReplies handled;
        w->showList();
        QCOMPARE(w->list->carouselData().size(), 1);
        auto* header = qobject_cast<LMRPhotoListHeaderCollectionReusableView*>(
            w->list->supplementaryView(platform::ElementKind::Header, 0));
        QVERIFY(header);
        QCOMPARE(header->carousel().size(), 1);
        QVERIFY(handled.waitFor(1, "/startup/slider"));
        QStringList shown, cached;
        for (const auto& s : w->list->carouselData())
            shown << s->pid;
        for (const auto& s : CacheManager::records<LMRNewsCarouselModel>(LMRConstant::KeyNewsCarousel))
            cached << s->pid;
        QCOMPARE(shown, pids);
        QCOMPARE(cached, pids);
        // Lays out the list so the header picks up the banners from the reply before its carousel
        // is checked.
        w->list->layoutIfNeeded();
        QCOMPARE(header->carousel().size(), pids.size());
        QCOMPARE(header->carouselView->carouseData().size(), pids.size());
        QCOMPARE(header->carouselView->dataType(), int(LMRCarouselDataNews));
        QCOMPARE(header->carouselView->itemSize(), QSize(240, 145));
        const RecordedRequest r = w->api.last("/startup/slider");
        QCOMPARE(r.method, QString("GET"));
        // The banner request is a bare GET with no query.
        QVERIFY(r.query.isEmpty());
    }

    void cardsAndTilesOpenTheirScreens() {
        firstPage(20, 2);
        w->list->layoutIfNeeded();
        const QRect cardRect = w->list->viewportRect(w->cell(1)->contentFrame());
        // The click lands 40 pixels above the centre of card 1. It opens the photo browser for
        // album 19 with the same model object the list holds.
        QTest::mouseClick(w->list->viewport(), Qt::LeftButton, {}, cardRect.center() - QPoint(0, 40));
        auto* viewer = qobject_cast<LMRPhotoBrowserViewController*>(w->nav->topViewController());
        QVERIFY(viewer);
        QCOMPARE(viewer->dataID(), core::AlbumId(QString("19")));
        QCOMPARE(viewer->listModel(), w->list->dataArray().at(1));
        // Pops without animation so the next tap's screen becomes the top controller at once.
        w->nav->popViewController(false);

        auto* header = qobject_cast<LMRPhotoListHeaderCollectionReusableView*>(
            w->list->supplementaryView(platform::ElementKind::Header, 0));
        header->hotTap();
        QCOMPARE(shell::screenNameOf(w->nav->topViewController()), QString("LMRGameListViewController"));
        w->nav->popViewController(false);
        header->guessTap();
        QCOMPARE(shell::screenNameOf(w->nav->topViewController()), QString("LMRGuessViewController"));
    }

    void screenshotOfTheLatestList() {
        w->api.on("GET", "/startup/slider", FakeReply::json(albums::sliderShowing(6)));
        firstPage(12, 4);
        // Waits until three cards show their covers before the pixel checks.
        QVERIFY(w->coversShown(3));
        QVERIFY(testsupport::looksLike(w->cell(0)->frontCover->image(), QColor("#D9534F")));
        // The banner's picture is in the screenshot too.
        auto* header = qobject_cast<LMRPhotoListHeaderCollectionReusableView*>(
            w->list->supplementaryView(platform::ElementKind::Header, 0));
        QVERIFY(header);
        // Passes once any banner image view in the carousel has a loaded picture.
        TRY_VERIFY([&] {
            for (auto* banner : header->carouselView->findChildren<platform::ImageView*>())
                if (!banner->image().isNull()) return true;
            return false;
        }());
        // The card's texts are white on its dark bar.
        const QImage card = w->cell(0)->grab().toImage();
        // Counts the pixels with lightness above 200 in the title's rows, over its first 60
        // pixels. More than 20 such pixels are taken as white text on the dark bar.
        int light = 0;
        for (int y = w->cell(0)->photoTitle->y(); y < w->cell(0)->photoTitle->geometry().bottom(); ++y)
            for (int x = w->cell(0)->photoTitle->x(); x < w->cell(0)->photoTitle->x() + 60; ++x)
                light += card.pixelColor(x, y).lightness() > 200 ? 1 : 0;
        // On failure, the message gives the count that was found.
        QVERIFY2(light > 20, qPrintable(QString::number(light)));
        QVERIFY(!testsupport::saveScreenshot(w->window, "albums-latest-list").isEmpty());
    }
};

LUMORA_TEST(LatestListTest)
#include "tst_latest_list.moc"
