/*
 * Runs the recommended-album list against the fake server of albums::World and checks what it asks
 * for and what it shows and caches. Every request must carry the gender group of the stored
 * property-test result. Load-more must add lastId and lastTime taken from the last card. Each test
 * builds a new World in init() and sets the fake reply with w->api.on() before showList(), because
 * the list asks for its first page as it is made. settled() waits for each load to finish. Other
 * tests cover the cache shown before the first page, failed and empty pages, pruning of the
 * device's liked list, retry after a failed later page, and pull-to-refresh.
 */
#include "AlbumsTestKit.h"
#include "support/Patience.h"

#include "pictures/LMRLikedModel.h"
#include "pictures/LMRPhotoAlbumHelper.h"
#include "pictures/LMRRecommendListCollectionView.h"
#include "platform/ui/ImageView.h"
#include "shell/ScreenRegistry.h"
#include "shell/SpringfoldWrapper.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using albums::album;
using albums::albumsFrom;
using albums::kSpecial;
using albums::page;
using testsupport::FakeReply;
using testsupport::RecordedRequest;

namespace {

QStringList cachedIds() {
    // Reads the cards cached under the recommended-list key, so tests can check that the cache
    // holds exactly the cards on screen.
    return albums::World::ids(CacheManager::records<LMRPhotoListModel>(LMRConstant::KeyRecommendPhotoList));
}
} // namespace

class RecommendedListTest : public QObject {
    Q_OBJECT
    std::unique_ptr<albums::World> w;
    LMRRecommendListCollectionView* list = nullptr;

    // The list on a screen; it asks for its first page as it is made.
    void showList() { list = w->show<LMRRecommendListCollectionView>(); }
    bool settled() const {
        // Returns false if the list is still loading after the patience timeout, so
        // QVERIFY(settled()) fails instead of hanging.
        return QTest::qWaitFor([this] { return list->loadStatus() != LoadState::Loading; },
                               testsupport::kPatienceMs);
    }
    QStringList shownIds() const { return albums::World::ids(list->dataArray()); }
    // An invalid value removes the key rather than storing it, so the "no result" row really has
    // no stored result.
    void storeTestResult(const QVariant& result) {
        if (result.isValid())
            QVERIFY(CacheManager::saveValue(result, LMRConstant::KeyPropertyGender));
        else
            CacheManager::removeObjectForKey(LMRConstant::KeyPropertyGender);
    }

private slots:
    void init() { w = std::make_unique<albums::World>(); }
    void cleanup() {
        // The list pointer is cleared before the World goes, so a later test cannot reach a list
        // from an earlier one.
        list = nullptr;
        w.reset();
    }

    void everyPageCarriesTheGroupOfTheStoredResult_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("gender");
        // A missing result and types 0 to 2 all send group 1; types 3 and 4 send group 2.
        QTest::newRow("no result") << QVariant() << "1";
        QTest::newRow("0") << QVariant(0) << "1";
        QTest::newRow("2") << QVariant(2) << "1";
        QTest::newRow("3") << QVariant(3) << "2";
        QTest::newRow("4") << QVariant(4) << "2";
    }
    void everyPageCarriesTheGroupOfTheStoredResult() {
        QFETCH(QVariant, stored);
        QFETCH(QString, gender);
        storeTestResult(stored);
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(20, 2))));
        showList();
        QVERIFY(settled());
        RecordedRequest r = w->api.last(kSpecial);
        QCOMPARE(r.method, QString("GET"));
        // The exact key set is compared, so a first page carrying paging keys, or missing gender,
        // fails here.
        QCOMPARE(r.queryKeys(), (QStringList{"ak", "channel", "dk", "gender", "os", "v"}));
        QCOMPARE(r.queryValue("gender"), gender);

        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(18, 1))));
        list->loadMoreData();
        QVERIFY(settled());
        r = w->api.last(kSpecial);
        QCOMPARE(r.queryKeys(),
                 (QStringList{"ak", "channel", "dk", "gender", "lastId", "lastTime", "os", "v"}));
        QCOMPARE(r.queryValue("gender"), gender);
        // The cursor comes from the last card of the first page: albumsFrom(20, 2) gives 20 and
        // 19, so lastId is 19.
        QCOMPARE(r.queryValue("lastId"), QString("19"));
        // The expected time is the fixed base minus 190, taken from album 19, the last card.
        QCOMPARE(r.queryValue("lastTime"), QString::number(1'600'000'000 - 190));
        QCOMPARE(shownIds(), (QStringList{"20", "19", "18"}));
        // After load-more the cache holds all three cards, not only the first page.
        QCOMPARE(cachedIds(), shownIds());
    }

    // Cache first; the server's first page then replaces both the cards and
    // the cache, and never touches the latest list's albums.
    void cachedAlbumsShowUntilTheFirstPageReplacesThem() {
        QList<LMRPhotoListModelPtr> cards;
        for (const auto& a : albumsFrom(30, 2))
            cards << std::make_shared<LMRPhotoListModel>(a.toVariantMap());
        CacheManager::saveRecords(cards, LMRConstant::KeyRecommendPhotoList);
        auto slow = FakeReply::json(page(albumsFrom(20, 3)));
        // The delay keeps the first request open long enough to see the cached cards while the
        // status is still loading.
        slow.delayMs = 300;
        w->api.on("GET", kSpecial, slow);
        showList();
        QCOMPARE(list->loadStatus(), LoadState::Loading);
        QCOMPARE(shownIds(), (QStringList{"30", "29"}));
        QVERIFY(settled());
        QCOMPARE(list->loadStatus(), LoadState::Idle);
        QCOMPARE(shownIds(), (QStringList{"20", "19", "18"}));
        QCOMPARE(cachedIds(), shownIds());
        // The recommended list must not write into the latest list's albums or its cache key.
        QVERIFY(pictures::LatestAlbums::shared().albums().isEmpty());
        QVERIFY(CacheManager::records<LMRPhotoListModel>(LMRConstant::KeyPhotoList).isEmpty());
        // Layout runs first so the cell for item 0 of section 0 exists when it is looked up.
        list->layoutIfNeeded();
        auto* cell = qobject_cast<LMRPhotoListCollectionViewCell*>(list->cellForItemAtIndexPath({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->photoTitle->text(), QString("图集20"));
        QCOMPARE(cell->likedLabel->text(), QString("3"));
    }

    void aFailedFirstPageKeepsTheCardsAndAnEmptyOneEmptiesThem_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("noMore");
        // A 500 reply and a non-JSON body both give status 3 and keep the two old cards; an empty
        // data array gives status 2, clears them and sets noMore.
        QTest::newRow("server error")
            << FakeReply::json(QByteArray(), 500) << 3 << QStringList{"30", "29"} << false;
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << 3 << QStringList{"30", "29"}
                                  << false;
        QTest::newRow("empty data") << FakeReply::json(QByteArray(R"({"code":1,"data":[]})")) << 2
                                    << QStringList{} << true;
    }
    void aFailedFirstPageKeepsTheCardsAndAnEmptyOneEmptiesThem() {
        QFETCH(FakeReply, reply);
        QFETCH(int, status);
        QFETCH(QStringList, shown);
        QFETCH(bool, noMore);
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(30, 2))));
        showList();
        QVERIFY(settled());
        w->api.on("GET", kSpecial, reply);
        list->loadDataWithURL();
        QVERIFY(settled());
        QCOMPARE(list->loadStatus(), LoadState(status));
        QCOMPARE(shownIds(), shown);
        QCOMPARE(cachedIds(), shown);
        QCOMPARE(list->noMore(), noMore);
        // The cache key stays present even when it has been emptied.
        QVERIFY(CacheManager::hasCache(LMRConstant::KeyRecommendPhotoList));
        if (noMore) { // with nothing to page after, load-more asks for the first page
            list->loadMoreData();
            // The third request (set-up, reload, then load-more) is the one checked; it asks for a
            // first page without lastId.
            QVERIFY(w->api.waitForAnswered(3, kSpecial));
            QVERIFY(!w->api.last(kSpecial).hasQuery("lastId"));
        }
    }

    // Albums that come back not liked leave the device's liked list only on
    // later pages; the first page leaves it alone.
    void onlyLaterPagesForgetAlbumsNotLiked() {
        for (const char* id : {"20", "18"})
            albums::likedOnDevice(id);
        // Album 20 comes back on the first page, so it must stay in the liked list.
        w->api.on("GET", kSpecial, FakeReply::json(page({album(20, 900, "7", 0)})));
        showList();
        QVERIFY(settled());
        QVERIFY(LMRPhotoAlbumHelper::likedRecordWithDataID(core::AlbumId("20")));
        // Album 18 comes back on a later page, so it is dropped from the liked list.
        w->api.on("GET", kSpecial, FakeReply::json(page({album(18, 800, "7", 0)})));
        list->loadMoreData();
        QVERIFY(settled());
        QVERIFY(LMRPhotoAlbumHelper::likedRecordWithDataID(core::AlbumId("20")));
        QVERIFY(!LMRPhotoAlbumHelper::likedRecordWithDataID(core::AlbumId("18")));
    }

    void aFailedLaterPageOffersARetry() {
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(20, 2))));
        showList();
        QVERIFY(settled());
        w->api.on("GET", kSpecial, FakeReply::json(QByteArray(), 500));
        list->loadMoreData();
        QVERIFY(settled());
        QCOMPARE(list->loadStatus(), LoadState::Failed);
        // Two cards leave the footer on screen.
        list->layoutIfNeeded();
        // The error label only exists and shows once layout has placed the footer, which is why
        // layout runs first.
        QVERIFY(list->errorLabel() && list->errorLabel()->isVisible());
        QCOMPARE(list->errorLabel()->text(), QString("加载失败，点击重新加载"));
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(18, 1))));
        // The button retries the failed later page, which adds album 18 after the two shown cards.
        list->clearBtn()->click();
        QVERIFY(settled());
        QCOMPARE(shownIds(), (QStringList{"20", "19", "18"}));
    }

    // The set-up's first page does not hold a pull back; a pull under way does.
    void aPullStartsAFirstPageUnlessAPullIsUnderWay() {
        auto slow = FakeReply::json(page(albumsFrom(20, 2)));
        slow.delayMs = 400;
        w->api.on("GET", kSpecial, slow);
        showList();
        // The set-up request is still pending because of its 400 ms delay when the pull begins.
        QVERIFY(w->api.waitFor(1, kSpecial));
        list->setContentOffset(QPointF(0, -90));
        QVERIFY(list->bounceWrapper()->isRefreshing());
        // A pull past -90 starts a second first-page request even though the set-up one has not
        // answered.
        QVERIFY(w->api.waitFor(2, kSpecial));
        list->setContentOffset(QPointF(0, 0));
        // Releasing and pulling again during that refresh adds no third request, so the count
        // below stays at 2.
        list->setContentOffset(QPointF(0, -90));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kSpecial), 2);
        QVERIFY(settled());
        // After 310 ms the refresh control has closed.
        platform::Scheduler::instance().advance(310);
        QVERIFY(!list->bounceWrapper()->isRefreshing());
    }

    void screenshotOfTheRecommendedList() {
        // Stored type 4 puts the screenshot's requests in group 2.
        storeTestResult(4);
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(9, 4))));
        showList();
        QVERIFY(settled());
        QVERIFY(QTest::qWaitFor(
            [&] {
                list->layoutIfNeeded();
                auto* cell =
                    qobject_cast<LMRPhotoListCollectionViewCell*>(list->cellForItemAtIndexPath({0, 1}));
                // The wait ends only when the second card's cover image has loaded, so the
                // screenshot shows pictures.
                return cell && !cell->frontCover->image().isNull();
            },
            testsupport::kPatienceMs));
        QVERIFY(!testsupport::saveScreenshot(w->window, "recommended").isEmpty());
    }
};

LUMORA_TEST(RecommendedListTest)
#include "tst_recommended_list.moc"
