/*
 * Drives the original-album list screen through a fake API and checks its behaviour end to end. It
 * covers cached entries shown before the first page, paging after the last entry, the
 * pull-to-refresh threshold, failed pages, and likes that update the tile, the in-memory entry and
 * the cached and stored records. Each test gets a fresh World from init, whose fake API answers
 * every like POST with code 1. The usual path is loaded, which answers a first page, shows the
 * screen and waits for Idle, followed by tile, which scrolls a row's cell into view. The list
 * shows ten tiles whatever it holds, so rows past the entries exist but do nothing.
 */
#include "OriginalsTestKit.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "originals/LMROriginalAlbumCollectionView.h"
#include "originals/LMROriginalAlbumDetailViewController.h"
#include "originals/LMRUserOriginalInfoViewController.h"
#include "originals/OriginalLikes.h"
#include "originals/TileColours.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/ScreenRegistry.h"
#include "support/HandledReplies.h"
#include "support/ListTestHelpers.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using namespace originals_kit;
using testsupport::FakeReply;

namespace {
using AlbumList = LMROriginalAlbumCollectionView;
using Cell = LMROriginalAlbumCollectionViewCell;
// The page endpoint the list GETs; a test registers its reply here before the screen is shown.
const char kPage[] = "/painting/originalList";
// The like endpoint, answered once in init for every test.
const char kLiked[] = "/painting/liked";

// Reads back the records stored under the album-list cache key, so tests can compare them with
// what the list shows.
QList<LMROriginalListModelPtr> cached() {
    return CacheManager::records<LMROriginalListModel>(LMRConstant::KeyOriginalAlbumList);
}
// Seeds the cache before the screen exists, so a test can see cached entries shown before any page
// is answered.
void cacheAlbumList(const QList<QJsonObject>& items) {
    QList<LMROriginalListModelPtr> records;
    for (const auto& o : items)
        records << std::make_shared<LMROriginalListModel>(o.toVariantMap());
    CacheManager::saveRecords(records, LMRConstant::KeyOriginalAlbumList);
}
} // namespace

// Holds the world for one test; w is rebuilt in init and reset in cleanup, so screens and
// registered replies never carry over between tests.
class AlbumListTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;

    // Shows a new album screen in the world and returns its collection view; list() later finds
    // the same screen through w->screen.
    AlbumList* showList() {
        auto* screen = new LMROriginalAlbumViewController;
        w->showScreen(screen);
        return screen->collectionView();
    }
    // The static_cast does no check, so this is only valid once showList or loaded has put the
    // album screen in w->screen.
    AlbumList* list() { return static_cast<LMROriginalAlbumViewController*>(w->screen)->collectionView(); }
    // A list holding the entries of one answered first page.
    AlbumList* loaded(const QList<QJsonObject>& entries) {
        w->api.on("GET", kPage, FakeReply::json(page(entries)));
        AlbumList* l = showList();
        // Returns null instead of failing here, so the caller's QVERIFY(l) reports it. Waiting for
        // one answer and then for Idle makes sure the page has been applied, not just received.
        if (!w->api.waitForAnswered(1, kPage)) return nullptr;
        if (!QTest::qWaitFor([&] { return l->requestStatus() == LoadState::Idle; }, testsupport::kPatienceMs))
            return nullptr;
        return l;
    }
    // The tile of a row, scrolled into view.
    Cell* tile(int row) {
        AlbumList* l = list();
        l->layoutIfNeeded();
        if (!l->cellForItemAtIndexPath({0, row})) {
            // The row is not laid out yet, so scroll down by the row index times the tile height
            // plus 15. For example, row 9 with tiles 100 high scrolls to 9 × 115 = 1035.
            l->setContentOffset(QPointF(0, row * (AlbumList::tileSize().height() + 15)));
            l->layoutIfNeeded();
        }
        return qobject_cast<Cell*>(l->cellForItemAtIndexPath({0, row}));
    }
    static void scrollNearTheEnd(AlbumList* l) {
        l->layoutIfNeeded();
        // Stops 50 short of the last offset, but never below 1, so the list reaches its
        // near-the-end point. For example, content 1200 high in a 600 view scrolls to 550.
        const qreal end = l->contentSize().height() - l->boundsSize().height();
        l->setContentOffset(QPointF(0, qMax<qreal>(1, end - 50)));
    }
    // At the very end, with the footer in view.
    static void scrollToTheEnd(AlbumList* l) {
        l->layoutIfNeeded();
        // Goes 10 past the last offset and lays out again, so the footer view exists and its
        // indicator can be checked.
        l->setContentOffset(QPointF(0, l->contentSize().height() - l->boundsSize().height() + 10));
        l->layoutIfNeeded();
    }

private slots:
    void init() {
        w = std::make_unique<World>();
        // Every like is answered with code 1, so like tests need only check what was sent and what
        // changed.
        w->api.on("POST", kLiked, FakeReply::json(QByteArray("{\"code\":1}")));
    }
    void cleanup() { w.reset(); }

    void theCacheShowsFirstThenTheFirstPageWithoutParameters() {
        cacheAlbumList(paintingsFrom(90, 2));
        kit::World::signIn("AK-ALBUM");
        // The cached pair 90 and 89 must still be showing right after showList, before this first
        // page is applied.
        w->api.on("GET", kPage, FakeReply{200, page(paintingsFrom(50, 3)), "application/json", 300});
        AlbumList* l = showList();
        QCOMPARE(oids(l->originalAlbumArray()), (QStringList{"90", "89"}));
        QVERIFY(w->api.waitForAnswered(1, kPage));
        const auto first = w->api.last(kPage);
        QCOMPARE(first.method, QString("GET"));
        QVERIFY(first.paramKeys().isEmpty()); // no paging keys, no common parameters
        // The signed-in key travels in the Lumora header, which begins with ak= and the key.
        QVERIFY(first.header("Lumora").startsWith("ak=AK-ALBUM&"));
        TRY_COMPARE(oids(l->originalAlbumArray()), (QStringList{"50", "49", "48"}));
        // The first page replaces the cache outright; the two cached entries are not kept
        // alongside it.
        QCOMPARE(oids(cached()), (QStringList{"50", "49", "48"}));
    }

    // Zero, three and twelve entries all give ten tiles: with fewer entries some tiles are blank,
    // and with more the extras get no tile.
    void tenTilesWithFreshColoursWhateverIsHeld_data() {
        QTest::addColumn<int>("entries");
        QTest::newRow("none") << 0;
        QTest::newRow("three") << 3;
        QTest::newRow("twelve") << 12;
    }
    void tenTilesWithFreshColoursWhateverIsHeld() {
        QFETCH(int, entries);
        // Seeds the tile colour source before any tile is drawn.
        originals::seedTileColours(11);
        AlbumList* l = loaded(paintingsFrom(50, entries));
        QVERIFY(l);
        QCOMPARE(l->originalAlbumArray().size(), entries);
        QCOMPARE(l->dataSource()->numberOfItemsInSection(l, 0), 10);
        Cell* cell = tile(0);
        QVERIFY(cell);
        QCOMPARE(cell->size(), AlbumList::tileSize().toSize());
        const QColor before = cell->originalPainting1->backgroundColor();
        // The two paintings of one tile get different colours.
        QVERIFY(before.isValid() && before != cell->originalPainting2->backgroundColor());
        l->reloadData();
        // Colours are picked again on reload, so the same tile's first painting changes colour.
        QVERIFY(tile(0)->originalPainting1->backgroundColor() != before);
        QVERIFY(tile(9)); // the last tile exists, entry or not
    }

    // Row 5 is past the three entries, so a tap, an avatar tap and a like tap must push no screen,
    // change no like state, start no animation and send no like request.
    void tapsOnARowWithoutAnEntryDoNothing() {
        kit::World::signIn("AK-ALBUM");
        AlbumList* l = loaded(paintingsFrom(50, 3));
        QVERIFY(l);
        Cell* cell = tile(5);
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(5, cell->height() / 2));
        cell->tapAvatarImage();
        cell->tapLiked();
        QCOMPARE(w->nav->viewControllers().size(), 1);
        QVERIFY(!cell->liked());
        QCOMPARE(cell->likedQuantityLabel->text(), QString("+0"));
        QVERIFY(!platform::ViewAnimation::isAnimating(cell->likedImageView));
        // Waits until the API is quiet before counting, so a late like request would still be
        // seen.
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kLiked), 0);
    }

    void aTileOpensItsAlbumAndTheAvatarItsPainter() {
        // Row 1 holds album 6: its tile opens that album's detail screen, and its avatar opens the
        // painter screen, which for this entry expects user 106.
        AlbumList* l = loaded({painting(7), painting(6)});
        QVERIFY(l);
        Cell* cell = tile(1);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(5, cell->height() / 2));
        auto* detail = qobject_cast<LMROriginalAlbumDetailViewController*>(w->nav->topViewController());
        QVERIFY(detail);
        QCOMPARE(detail->pid(), core::OriginalAlbumId(qint64(6)));
        // Pops without animation so the list is on top again before the avatar tap.
        w->nav->popViewController(false);
        tile(1)->tapAvatarImage();
        auto* painter = qobject_cast<LMRUserOriginalInfoViewController*>(w->nav->topViewController());
        QVERIFY(painter);
        QCOMPARE(painter->uid(), core::UserId(qint64(106)));
    }

    // Ten entries counting down from 50 end at 41, so the next page must carry lastId 41 and the
    // lastTime of that entry, and no other keys. The two new entries are appended and cached.
    void theNextPageFollowsTheLastEntry() {
        AlbumList* l = loaded(paintingsFrom(50, 10));
        QVERIFY(l);
        w->api.on("GET", kPage, FakeReply::json(page(paintingsFrom(40, 2))));
        scrollNearTheEnd(l);
        QVERIFY(w->api.waitForAnswered(2, kPage));
        const auto next = w->api.last(kPage);
        QCOMPARE(next.param("lastId"), QString("41"));
        QCOMPARE(next.param("lastTime"), QString::number(1600000000 - 41 * 60));
        QCOMPARE(next.paramKeys().size(), 2);
        TRY_COMPARE(l->originalAlbumArray().size(), 12);
        QCOMPARE(cached().size(), 12);
    }

    // With no entry held there is nothing to page after, so the request carries no keys and its
    // answer becomes the whole list.
    void aNextPageWithNoEntryHeldIsSentBare() {
        AlbumList* l = loaded({});
        QVERIFY(l);
        w->api.on("GET", kPage, FakeReply::json(page(paintingsFrom(30, 2))));
        l->loadPage(true);
        QVERIFY(w->api.waitForAnswered(2, kPage));
        QVERIFY(w->api.last(kPage).paramKeys().isEmpty());
        TRY_COMPARE(oids(l->originalAlbumArray()), (QStringList{"30", "29"}));
    }

    // A pulled empty page sets noMore but keeps the ten entries and the cache, and reloads the
    // tiles with fresh colours. The refresh control stays on until the scheduler advances 300.
    void anEmptyPageEndsTheListButKeepsTheEntries() {
        AlbumList* l = loaded(paintingsFrom(50, 10));
        QVERIFY(l);
        w->api.on("GET", kPage, FakeReply::json(testsupport::envelope(QJsonArray{})));
        const QColor shown = tile(0)->originalPainting1->backgroundColor();
        // Fires the refresh control's value-changed path directly, as a pull does.
        l->controlEventValueChanged();
        QVERIFY(w->api.waitForAnswered(2, kPage));
        TRY_VERIFY(l->noMore());
        QCOMPARE(l->requestStatus(), LoadState::Idle);
        QCOMPARE(l->originalAlbumArray().size(), 10);
        QCOMPARE(cached().size(), 10);
        QVERIFY(tile(0)->originalPainting1->backgroundColor() != shown); // reloaded
        QVERIFY(l->refreshControl()->isRefreshing());
        platform::Scheduler::instance().advance(300);
        QVERIFY(!l->refreshControl()->isRefreshing());
        // Scrolling asks nothing more and the footer is still; a pull still loads the first page.
        scrollToTheEnd(l);
        QVERIFY(l->footerView());
        QVERIFY(!l->footerView()->activityIndicator()->isAnimating());
        // Even with noMore set, a drag ending 108 above the top still requests the first page with
        // no paging keys.
        l->setContentOffset(QPointF(0, -108));
        testsupport::dragEnds(l);
        QVERIFY(w->api.waitForAnswered(3, kPage));
        QVERIFY(w->api.last(kPage).paramKeys().isEmpty());
    }

    // A drag released at -107 does nothing, while one at -108 starts a refresh and sets Loading. A
    // further release while Loading sends nothing, so only two page requests are counted. After
    // the answer the control is still on at 299 and off one unit later.
    void aDragRefreshesOnlyFrom108AndNotWhileLoading() {
        AlbumList* l = loaded(paintingsFrom(50, 10));
        QVERIFY(l);
        l->setContentOffset(QPointF(0, -107));
        testsupport::dragEnds(l);
        QVERIFY(!l->refreshControl()->isRefreshing());
        w->api.on("GET", kPage, FakeReply{200, page(paintingsFrom(50, 10)), "application/json", 300});
        l->setContentOffset(QPointF(0, -108));
        testsupport::dragEnds(l);
        QVERIFY(l->refreshControl()->isRefreshing());
        QCOMPARE(l->requestStatus(), LoadState::Loading);
        testsupport::dragEnds(l);
        QVERIFY(w->api.waitForAnswered(2, kPage));
        TRY_COMPARE(l->requestStatus(), LoadState::Idle);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kPage), 2);
        platform::Scheduler::instance().advance(299);
        QVERIFY(l->refreshControl()->isRefreshing());
        platform::Scheduler::instance().advance(1);
        QVERIFY(!l->refreshControl()->isRefreshing());
    }

    // Three ways a page can fail: an envelope with code 0, a body that is not JSON, and a dropped
    // reply.
    void failedPagesKeepTheEntries_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("code 0") << FakeReply::json(testsupport::envelope(QJsonArray{painting(1)}, 0, "忙"));
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html");
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true};
    }
    void failedPagesKeepTheEntries() {
        QFETCH(FakeReply, reply);
        AlbumList* l = loaded(paintingsFrom(50, 10));
        QVERIFY(l);
        w->api.on("GET", kPage, reply);
        // Waits on replies the list has handled, whatever their outcome, since none of these
        // succeeds.
        testsupport::HandledReplies handled;
        scrollToTheEnd(l);
        QVERIFY(handled.waitFor(1, kPage));
        TRY_COMPARE(l->requestStatus(), LoadState::Failed);
        // A failure leaves the ten entries and the cache untouched.
        QCOMPARE(l->originalAlbumArray().size(), 10);
        QCOMPARE(cached().size(), 10);
        l->layoutIfNeeded();
        QVERIFY(l->footerView());
        // After a failure the footer's indicator is stopped.
        QVERIFY(!l->footerView()->activityIndicator()->isAnimating());
        // A failed pull ends its refreshing too.
        l->controlEventValueChanged();
        QVERIFY(handled.waitFor(2, kPage));
        TRY_COMPARE(l->requestStatus(), LoadState::Failed);
        platform::Scheduler::instance().advance(300);
        QVERIFY(!l->refreshControl()->isRefreshing());
    }

    // Liking row 1 (album 49) flips the tile at once, raises its count from 3 to 4, animates the
    // liked image and posts id, liked and type. The entry and row 1 of the cache and store take
    // the new values while row 0 keeps its own. A second tap sends liked 0 and shows 3 again.
    void aLikeFlipsTheTileTheEntryAndItsCachedRow() {
        kit::World::signIn("AK-ALBUM");
        AlbumList* l = loaded(paintingsFrom(50, 3));
        QVERIFY(l);
        Cell* cell = tile(1);
        QVERIFY(!cell->liked());
        QCOMPARE(cell->likedQuantityLabel->text(), QString("+3")); // the entry's count
        cell->tapLiked();
        QVERIFY(cell->liked());
        QCOMPARE(cell->likedQuantityLabel->text(), QString("+4"));
        QVERIFY(platform::ViewAnimation::isAnimating(cell->likedImageView));
        QVERIFY(w->api.waitForAnswered(1, kLiked));
        const auto sent = w->api.last(kLiked);
        QCOMPARE(sent.method, QString("POST"));
        QCOMPARE(sent.formValue("id"), QString("49"));
        QCOMPARE(sent.formValue("liked"), QString("1"));
        QCOMPARE(sent.formValue("type"), QString("1"));
        QCOMPARE(sent.formKeys().size(), 3); // no common parameters, no write token
        QVERIFY(sent.header("Lumora").startsWith("ak=AK-ALBUM&"));
        // No write token is requested before the like is sent.
        QCOMPARE(w->api.count("/user/atk"), 0);
        QCOMPARE(l->originalAlbumArray().at(1)->likedNum, qint64(4));
        QCOMPARE(cached().at(1)->liked, qint64(1));
        QCOMPARE(cached().at(1)->likedNum, qint64(4));
        QCOMPARE(cached().at(0)->liked, qint64(0));
        // Reads the stored records rather than the cache, to check the change reached storage in
        // the same order.
        const auto stored = onDisk<LMROriginalListModel>(LMRConstant::KeyOriginalAlbumList);
        QCOMPARE(oids(stored), (QStringList{"50", "49", "48"}));
        QCOMPARE(stored.at(1)->liked, qint64(1));
        QCOMPARE(stored.at(1)->likedNum, qint64(4));
        QCOMPARE(stored.at(0)->likedNum, qint64(3));

        cell->tapLiked();
        QVERIFY(w->api.waitForAnswered(2, kLiked));
        QCOMPARE(w->api.last(kLiked).formValue("liked"), QString("0"));
        QCOMPARE(cell->likedQuantityLabel->text(), QString("+3"));
        QCOMPARE(cached().at(1)->liked, qint64(0));
    }

    // The reaction store marks album 48 liked with a count of 0, and the tile shows that. Unliking
    // keeps both the tile and the entry at 0 instead of going below it. The cache, reseeded with
    // only album 80, has no row for 48, so the cache and its stored copy are left unchanged.
    void unlikingAtZeroStaysAtZeroAndAShortCacheIsLeft() {
        kit::World::signIn("AK-ALBUM");
        AlbumList* l = loaded(paintingsFrom(50, 3));
        QVERIFY(l);
        cacheAlbumList({painting(80)}); // the cache has no album 48
        Cell* cell = tile(2);
        // Liked by 0, as another screen may have left it.
        reactions::Store::shared().put(core::OriginalAlbumId("48"), {true, 0});
        QVERIFY(cell->liked());
        QCOMPARE(cell->likedQuantityLabel->text(), QString("+0"));
        cell->tapLiked();
        QVERIFY(!cell->liked());
        QCOMPARE(cell->likedQuantityLabel->text(), QString("+0"));
        QCOMPARE(l->originalAlbumArray().at(2)->likedNum, qint64(0));
        QVERIFY(w->api.waitForAnswered(1, kLiked));
        QCOMPARE(oids(cached()), QStringList{"80"});
        QCOMPARE(oids(onDisk<LMROriginalListModel>(LMRConstant::KeyOriginalAlbumList)), QStringList{"80"});
    }

    // The registry knows the screen by the collection-view name but builds the album view
    // controller; the screenshot is taken after ten entries load with seeded colours.
    void registeredAndShown() {
        QVERIFY(shell::ScreenRegistry::has("LMROriginalAlbumCollectionView"));
        std::unique_ptr<platform::ViewController> made(
            shell::ScreenRegistry::make("LMROriginalAlbumCollectionView"));
        QVERIFY(qobject_cast<LMROriginalAlbumViewController*>(made.get()));
        originals::seedTileColours(5);
        AlbumList* l = loaded(paintingsFrom(50, 10));
        QVERIFY(l);
        l->layoutIfNeeded();
        testsupport::saveScreenshot(w->window, "album-list");
    }
};

// Registers the class with the test runner; the moc include supplies the Q_OBJECT code for a class
// declared in a .cpp file.
LUMORA_TEST(AlbumListTest)
#include "tst_album_list.moc"
