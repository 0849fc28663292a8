/*
 * Tests liking and unliking albums from the cards of the latest list. A tap changes the heart, the
 * count, the device's liked list and its cache at once, then sends a signed POST /like after one
 * token request to /user/atk. Each test gets a fresh albums::World with the token and like
 * endpoints faked, and showCards serves two albums before clearing the request log. Further
 * checks: an unlike never shows a count below zero, the cached latest list and its flushed file
 * mark the like while keeping the server's count, a late reload keeps each card's own state, and a
 * newer like goes first. Each test ends by checking testsupport::tapsAnswered for the albums it
 * tapped.
 */
#include "AlbumsTestKit.h"

#include "core/FileManager.h"
#include "pictures/LMRLikedModel.h"
#include "pictures/LMRPhotoAlbumHelper.h"
#include "platform/base/Images.h"
#include "platform/base/PropertyList.h"
#include "platform/ui/ImageView.h"
#include "shell/Function.h"
#include "shell/ScreenRegistry.h"
#include "support/HandledReplies.h"
#include "support/Patience.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <future>

using albums::album;
using albums::kSpecial;
using albums::kToken;
using albums::page;
using testsupport::FakeReply;
using testsupport::RecordedRequest;

namespace {

// Reads the liked list through the helper, in its stored order.
QStringList likedIds() {
    QStringList ids;
    for (const auto& r : LMRPhotoAlbumHelper::likedRecords())
        ids << r->dataID.toString();
    return ids;
}

// Reads the cache directly, so comparing it with likedIds shows the cache was written at once.
QStringList cachedLikedIds() {
    QStringList ids;
    for (const auto& r : CacheManager::records<LMRLikedModel>(LMRConstant::KeyUserLiked))
        ids << r->dataID.toString();
    return ids;
}

// Tells which heart a card shows by comparing its image with the named one.
bool showsHeart(LMRPhotoListCollectionViewCell* cell, const char* name) {
    return cell->likedImageView->image() == platform::Images::named(name);
}
} // namespace

class AlbumLikesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<albums::World> w;

    // Cards of albums 20 ("7" likes) and 19 ("0" likes).
    void showCards() {
        // Both albums arrive not liked, with server counts "7" and "0".
        w->api.on("GET", kSpecial, FakeReply::json(page({album(20, 900, "7", 0), album(19, 800, "0", 0)})));
        w->showList();
        w->list->loadDataWithURL();
        QVERIFY(w->settled());
        // Clears the log, so later counts and waits see only the requests made after a tap.
        w->api.clearLog();
    }

private slots:
    void init() {
        w = std::make_unique<albums::World>();
        // The token "tok-42" from here is what the like request's t field is signed from.
        w->api.on("POST", "/user/atk", FakeReply::json(kToken));
        w->api.on("POST", "/like", FakeReply::json(QByteArray(R"({"code":1,"msg":"点赞成功"})")));
    }
    void cleanup() { w.reset(); }

    void aLikeChangesHeartCountListAndCacheAtOnceAndSendsItsProtectedWrite() {
        kit::World::signIn("AK-LIKE");
        showCards();
        auto* cell = w->cell(0);
        QVERIFY(!cell->liked());
        QVERIFY(showsHeart(cell, "liked-gray-small"));
        cell->tapLiked();
        // Before any answer.
        QVERIFY(cell->liked());
        QVERIFY(showsHeart(cell, "liked-red-small"));
        // The server's 7 plus the device's own like makes 8.
        QCOMPARE(cell->likedLabel->text(), QString("8"));
        QCOMPARE(likedIds(), QStringList{"20"});
        QCOMPARE(cachedLikedIds(), QStringList{"20"});
        // The new liked record takes its title and cover from the card's album.
        const auto record = LMRPhotoAlbumHelper::likedRecords().first();
        QCOMPARE(record->title, QString("图集20"));
        QCOMPARE(record->coverImage, w->list->dataArray().first()->coverImage);
        // The card record itself keeps the server's values.
        QCOMPARE(w->list->dataArray().first()->like, QString("7"));

        QVERIFY(w->api.waitFor(1, "/like"));
        // The token is asked for exactly once.
        QCOMPARE(w->api.count("/user/atk"), 1);
        const RecordedRequest like = w->api.last("/like");
        QCOMPARE(like.method, QString("POST"));
        QCOMPARE(like.path, QString("/like"));
        // The form keys are compared in sorted order.
        QCOMPARE(like.formKeys(), (QStringList{"id", "liked", "t", "type"}));
        QCOMPARE(like.formValue("id"), QString("20"));
        QCOMPARE(like.formValue("liked"), QString("1"));
        QCOMPARE(like.formValue("type"), QString("4"));
        QCOMPARE(like.formValue("t"), QString("448FECBB07921AE007B299EF9EAA8F0D")); // "tok-42", signed
        // The header's ak value is the key passed to signIn.
        QVERIFY(like.header("lumora").startsWith("ak=AK-LIKE&dk="));

        // Redrawn, the card shows the server's count plus the device's like.
        w->list->reloadData(w->list->dataArray());
        QCOMPARE(w->cell(0)->likedLabel->text(), QString("8"));
        QVERIFY(w->cell(0)->liked());
        QVERIFY(testsupport::tapsAnswered(core::AlbumId("20")));
    }

    void anUnlikeNeverShowsACountBelowZero_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("after");
        // Item 0 is album 20 (count "7") and item 1 is album 19 (count "0"). Both open liked.
        QTest::newRow("7 liked shows 8, then 7") << 0 << "7";
        QTest::newRow("0 liked shows 1, then 0") << 1 << "0";
    }
    void anUnlikeNeverShowsACountBelowZero() {
        QFETCH(int, item);
        QFETCH(QString, after);
        kit::World::signIn("AK-LIKE");
        // Both albums are put on the device's liked list before the list loads, so both cards open
        // liked.
        for (const char* id : {"20", "19"})
            albums::likedOnDevice(id);
        w->api.on("GET", kSpecial, FakeReply::json(page({album(20, 900, "7", 1), album(19, 800, "0", 1)})));
        w->showList();
        w->list->loadDataWithURL();
        QVERIFY(w->settled());
        auto* cell = w->cell(item);
        QVERIFY(cell->liked());
        cell->tapLiked();
        QVERIFY(!cell->liked());
        QVERIFY(showsHeart(cell, "liked-gray-small"));
        QCOMPARE(cell->likedLabel->text(), after);
        QVERIFY(!likedIds().contains(cell->dataID.toString()));
        QCOMPARE(cachedLikedIds(), likedIds());
        QVERIFY(w->api.waitFor(1, "/like"));
        // An unlike sends liked=0.
        QCOMPARE(w->api.last("/like").formValue("liked"), QString("0"));

        // The banners, asked for when the list was shown, may have arrived
        // meanwhile: their reload hands the cards out to other cells, so the
        // album's card is looked up again.
        cell = w->cell(item);
        QVERIFY(!cell->liked());
        // A count already at 0 stays there, whatever the label says.
        reactions::Store::shared().put(cell->dataID, {true, 0});
        QVERIFY(cell->liked());
        QCOMPARE(cell->likedLabel->text(), QString("0"));
        // The label is set to 5, yet the unlike still shows 0, not 4. So the count comes from the
        // stored state and not from the label text.
        cell->likedLabel->setText("5");
        cell->tapLiked(); // unlike: 0
        QVERIFY(!cell->liked());
        QCOMPARE(cell->likedLabel->text(), QString("0"));
        QVERIFY(testsupport::tapsAnswered(cell->dataID));
    }

    // The cached latest list reads with the like at once and the file holds
    // it after the flush; its `like` leaves out the user's own like, so after
    // a restart the card shows the same count.
    void theCachedListFollowsALikeAndTheFlushWritesIt() {
        kit::World::signIn("AK-LIKE");
        showCards();
        // Flushed before the tap, so the later file can only hold the tap through the second
        // flush.
        QVERIFY(CacheManager::flush());
        w->cell(0)->tapLiked(); // 20: liked, 8
        const auto cached = CacheManager::records<LMRPhotoListModel>(LMRConstant::KeyPhotoList);
        QCOMPARE(cached.value(0)->dataID, core::AlbumId(QString("20")));
        QCOMPARE(cached.value(0)->liked, qint64(1));
        // The cached record is marked liked but keeps the server's "7", without the user's own
        // like.
        QCOMPARE(cached.value(0)->like, QString("7"));

        QVERIFY(CacheManager::flush());
        // Reads the cache file from the info folder and unarchives its latest-list entry.
        const auto file =
            platform::plist::readFile(QDir(FileManager::infoPath()).filePath(CacheManager::FileName));
        QVERIFY(file);
        const auto onDisk = platform::recordsFrom<LMRPhotoListModel>(
            platform::KeyedUnarchiver::unarchive(file->toMap().value(LMRConstant::KeyPhotoList).toByteArray())
                .toList());
        QCOMPARE(onDisk.size(), 2);
        QCOMPARE(onDisk[0]->liked, qint64(1));
        QCOMPARE(onDisk[0]->like, QString("7"));
        QCOMPARE(onDisk[1]->liked, qint64(0));

        QVERIFY(testsupport::tapsAnswered(core::AlbumId("20")));
        // With no stored reaction, the card must take its state from the record alone: liked,
        // shown as 7 + 1 = 8.
        reactions::Store::shared().clear(); // as after a restart
        LMRPhotoListCollectionViewCell card;
        card.showCard(onDisk[0]);
        QVERIFY(card.liked());
        QCOMPARE(card.likedLabel->text(), QString("8"));
    }

    // A reload while a card's write is on its way (here the late banners')
    // shows every card with its own album's state.
    void aReloadAfterATapShowsEachCardItsOwnState() {
        kit::World::signIn("AK-LIKE");
        // The slider answer is held back until release is set, so the banners arrive only after
        // both taps.
        FakeReply late = FakeReply::json(albums::kEmptySlider);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        w->api.on("GET", "/startup/slider", [late, released](const RecordedRequest&) {
            released.wait();
            return late;
        });
        albums::likedOnDevice("19");
        w->api.on("GET", kSpecial, FakeReply::json(page({album(20, 900, "7", 0), album(19, 800, "0", 1)})));
        w->showList();
        w->list->loadDataWithURL();
        QVERIFY(w->settled());
        w->cell(0)->tapLiked(); // 20: liked, 8
        w->cell(1)->tapLiked(); // 19: unliked, 0
        release.set_value();
        QVERIFY(w->api.waitForAnswered(1, "/startup/slider"));
        // A stored carousel cache shows the late slider answer was taken in before the cards are
        // checked.
        TRY_VERIFY(CacheManager::hasCache(LMRConstant::KeyNewsCarousel));
        // Cards are checked by album id, so a card handed to another cell by the reload would show
        // up here.
        QCOMPARE(w->cell(0)->dataID, core::AlbumId(QString("20")));
        QVERIFY(w->cell(0)->liked());
        QCOMPARE(w->cell(0)->likedLabel->text(), QString("8"));
        QCOMPARE(w->cell(1)->dataID, core::AlbumId(QString("19")));
        QVERIFY(!w->cell(1)->liked());
        QCOMPARE(w->cell(1)->likedLabel->text(), QString("0"));
        QVERIFY(testsupport::tapsAnswered(core::AlbumId("20"), core::AlbumId("19")));
    }

    void theLaterOfTwoLikesComesFirst() {
        kit::World::signIn("AK-LIKE");
        showCards();
        // Album 19 is liked first and then 20. Each new like is put at the front, so 20 leads the
        // list.
        w->cell(1)->tapLiked();
        w->cell(0)->tapLiked();
        QCOMPARE(likedIds(), (QStringList{"20", "19"}));
        QCOMPARE(cachedLikedIds(), likedIds());
        QVERIFY(testsupport::tapsAnswered(core::AlbumId("20"), core::AlbumId("19")));
    }
};

LUMORA_TEST(AlbumLikesTest)
#include "tst_album_likes.moc"
