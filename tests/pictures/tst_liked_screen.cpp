#include "AlbumsTestKit.h"
#include "support/Patience.h"

#include "pictures/LMRLikedViewController.h"
#include "pictures/LMRPhotoAlbumHelper.h"
#include "pictures/LMRPhotoBrowserViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"
#include "shell/ScreenRegistry.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using testsupport::FakeReply;
using testsupport::RecordedRequest;

namespace {
const QString kMine = QStringLiteral("/like/my");

// Items with ids `firstAid` downwards; item aid n likes album n + 100.
QByteArray likedPage(int firstAid, int n, int code = 1) {
    QJsonArray data;
    for (int i = 0; i < n; ++i) {
        const int aid = firstAid - i;
        data.append(QJsonObject{{"id", aid},
                                {"pid", aid + 100},
                                {"title", QStringLiteral("喜欢%1").arg(aid)},
                                {"coverImage", QStringLiteral("%1/img/%2.jpg")
                                                   .arg(platform::Configuration::instance().apiBase())
                                                   .arg(aid % 40 + 1)},
                                {"like", 3}});
    }
    return testsupport::envelope(data, code);
}

void likeOnDevice(const QString& id) {
    albums::likedOnDevice(id);
}
} // namespace

class LikedScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<albums::World> w;
    LMRLikedListCollectionView* list = nullptr;

    void showScreen(const QByteArray& firstPage) {
        w->api.on("GET", kMine, FakeReply::json(firstPage));
        w->showStack();
        auto* screen = shell::ScreenRegistry::make("LMRLikedViewController");
        w->nav->pushViewController(screen, false);
        list = static_cast<LMRLikedViewController*>(screen)->listView();
        QVERIFY(list);
        QVERIFY(settled());
    }
    bool settled() const {
        return QTest::qWaitFor([this] { return list->requestStatus() != LoadState::Loading; },
                               testsupport::kPatienceMs);
    }
    QStringList aids() const {
        QStringList out;
        for (const auto& item : list->likedData())
            out << item->aid;
        return out;
    }
    void scrollNearTheEnd() {
        list->layoutIfNeeded();
        const qreal end = list->contentSize().height() - list->boundsSize().height();
        list->setContentOffset(QPointF(0, qMax<qreal>(1, end - 50)));
    }
    LMRLikedListCollectionViewCell* cell(int item) const {
        list->layoutIfNeeded();
        return qobject_cast<LMRLikedListCollectionViewCell*>(list->cellForItemAtIndexPath({0, item}));
    }
    // What the footer shows at its next redraw.
    bool footerSpins() const {
        list->platform::CollectionView::reloadData();
        list->layoutIfNeeded();
        return list->footerView() && list->footerView()->activityIndicator()->isAnimating();
    }

private slots:
    void init() {
        w = std::make_unique<albums::World>();
        w->api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":1,"atk":"tok"})")));
        w->api.on("POST", "/like", FakeReply::json(QByteArray(R"({"code":1})")));
    }
    void cleanup() {
        list = nullptr;
        w.reset();
    }

    void pagesAfterTheLastItemUntilAnEmptyPageAndAPullStartsOver() {
        showScreen(likedPage(50, 6));
        QCOMPARE(w->nav->topViewController()->title(), QString("Liked"));
        QVERIFY(w->nav->topViewController()->hidesBottomBarWhenPushed());
        RecordedRequest r = w->api.last(kMine);
        QCOMPARE(r.method, QString("GET"));
        QCOMPARE(r.queryKeys(), QStringList{"type"});
        QCOMPARE(r.queryValue("type"), QString("4"));
        QCOMPARE(aids(), (QStringList{"50", "49", "48", "47", "46", "45"}));
        QCOMPARE(list->requestStatus(), LoadState::Idle);
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());

        w->api.on("GET", kMine, FakeReply::json(likedPage(44, 2)));
        scrollNearTheEnd();
        QCOMPARE(list->requestStatus(), LoadState::Loading);
        QVERIFY(footerSpins());
        QVERIFY(settled());
        r = w->api.last(kMine);
        QCOMPARE(r.queryKeys(), (QStringList{"lastId", "type"}));
        QCOMPARE(r.queryValue("lastId"), QString("45"));
        QCOMPARE(aids().size(), 8);

        // An empty further page ends paging: scrolling sends nothing more.
        w->api.on("GET", kMine, FakeReply::json(likedPage(0, 0)));
        scrollNearTheEnd();
        QVERIFY(settled());
        QVERIFY(list->noMore());
        QVERIFY(!footerSpins());
        QCOMPARE(aids().size(), 8);
        w->api.clearLog();
        list->setContentOffset(QPointF(0, 1));
        scrollNearTheEnd();
        w->flush();
        QCOMPARE(w->api.count(kMine), 0);

        // A first page with items replaces the list and clears the end. The
        // footer does not run under the two albums: nothing loads until the
        // list is dragged.
        w->api.on("GET", kMine, FakeReply::json(likedPage(60, 2)));
        list->loadPage(false);
        QVERIFY(settled());
        QCOMPARE(aids(), (QStringList{"60", "59"}));
        QVERIFY(!list->noMore());
        QVERIFY(!footerSpins());
    }

    void emptyAndFailedRepliesKeepWhatIsShown_data() {
        QTest::addColumn<bool>("itemsFirst");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("noMore");
        QTest::newRow("first visit without likes") << false << FakeReply::json(likedPage(0, 0)) << 2 << true;
        QTest::newRow("empty refresh keeps the items")
            << true << FakeReply::json(likedPage(0, 0)) << 2 << true;
        QTest::newRow("another code changes nothing")
            << true << FakeReply::json(likedPage(9, 1, 0)) << 2 << false;
        QTest::newRow("server error") << true << FakeReply::json(QByteArray("{}"), 500) << 3 << false;
        // Read raw: a body with no `code` 1 is refused like another code.
        QTest::newRow("not JSON") << true << FakeReply::raw("<html>", "text/html") << 2 << false;
    }
    void emptyAndFailedRepliesKeepWhatIsShown() {
        QFETCH(bool, itemsFirst);
        QFETCH(FakeReply, reply);
        QFETCH(int, status);
        QFETCH(bool, noMore);
        showScreen(itemsFirst ? likedPage(50, 2) : likedPage(0, 0));
        const QStringList before = aids();
        w->api.on("GET", kMine, reply);
        if (itemsFirst) {
            list->loadPage(false);
            QVERIFY(settled());
        }
        QCOMPARE(list->requestStatus(), LoadState(status));
        QCOMPARE(aids(), before);
        QCOMPARE(list->noMore(), noMore);
        QVERIFY(!footerSpins()); // nothing is out
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
    }

    // With no item to page after, a further page asks for the first one.
    void withNoItemAFurtherPageAsksForTheFirst() {
        showScreen(likedPage(0, 0));
        w->api.clearLog();
        w->api.on("GET", kMine, FakeReply::json(likedPage(50, 2)));
        list->loadPage(true);
        QCOMPARE(list->requestStatus(), LoadState::Loading);
        QVERIFY(settled());
        QCOMPARE(w->api.count(kMine), 1);
        QCOMPARE(w->api.last(kMine).queryKeys(), QStringList{"type"});
        QCOMPARE(aids(), (QStringList{"50", "49"}));
    }

    void aHeartUnlikesTheItemOnTheDeviceAndTheServer() {
        kit::World::signIn("AK-LIKED");
        likeOnDevice("151");
        likeOnDevice("7");
        showScreen(likedPage(51, 2));
        cell(0)->tapLiked();
        QCOMPARE(aids(), QStringList{"50"});
        QVERIFY(!LMRPhotoAlbumHelper::likedRecordWithAlbumId(core::AlbumId(151)));
        QVERIFY(LMRPhotoAlbumHelper::likedRecordWithAlbumId(core::AlbumId(7)));
        QCOMPARE(CacheManager::records<LMRLikedModel>(LMRConstant::KeyUserLiked).size(), 1);
        QVERIFY(w->api.waitFor(1, "/like"));
        const RecordedRequest r = w->api.last("/like");
        QCOMPARE(r.method, QString("POST"));
        QCOMPARE(r.formValue("id"), QString("151"));
        QCOMPARE(r.formValue("liked"), QString("0"));
        QCOMPARE(r.formValue("type"), QString("4"));

        // The last item goes too; its album had no record on the device.
        LMRLikedListCollectionViewCell* last = cell(0);
        last->tapLiked();
        QVERIFY(aids().isEmpty());
        QCOMPARE(LMRPhotoAlbumHelper::likedRecords().size(), 1);
        QVERIFY(w->api.waitFor(2, "/like"));

        // A heart tap on a cell that no longer has a row is ignored.
        list->tapLiked(last);
        LMRLikedListCollectionViewCell stranger;
        list->tapLiked(&stranger);
        w->flush();
        QCOMPARE(w->api.count("/like"), 2);
        QCOMPARE(LMRPhotoAlbumHelper::likedRecords().size(), 1);
    }

    // A heart tap takes the item out at once; its card shrinks, turns over
    // and flies off past the top left corner in 0.4 s (the list's 0.3 s at
    // three quarters of the pace) while the cards below close up. A second
    // heart meanwhile, on a card still on its way up, goes the same way.
    void aRemovedItemFliesOutAndTheOthersCloseUp() {
        kit::World::signIn("AK-LIKED");
        likeOnDevice("151");
        likeOnDevice("150");
        likeOnDevice("7");
        showScreen(likedPage(51, 4));
        platform::Scheduler& clock = platform::Scheduler::instance();
        const auto place = [this](int item) { return list->layoutAttributesForItem({0, item})->frame; };
        const auto shownAt = [this](QWidget* view) {
            return QRectF(view->geometry()).translated(list->contentOffset());
        };
        const QRectF top = place(0), second = place(1);
        QPointer<LMRLikedListCollectionViewCell> next = cell(1), third = cell(2);

        cell(0)->tapLiked();
        QCOMPARE(aids(), (QStringList{"50", "49", "48"}));
        QCOMPARE(list->disappearingItems().size(), 1);
        QCOMPARE(list->disappearingItems().first().frame, top);
        clock.advance(100);
        QVERIFY(!testsupport::saveScreenshot(w->window, "liked-removal-leaving").isEmpty());
        clock.advance(100);
        platform::LayoutAttributes out = list->disappearingItems().first();
        QVERIFY(out.frame.width() < top.width() && out.frame.width() > 1);
        QVERIFY(out.frame.center().x() < top.center().x());
        QVERIFY(out.frame.center().y() < top.center().y());
        QVERIFY(out.rotation > 0.5 && out.rotation < M_PI - 0.5);
        // The card below is on its way up to the first place.
        QCOMPARE(next->indexPath().item, 0);
        QVERIFY(shownAt(next).top() < second.top() && shownAt(next).top() > top.top());

        // The second heart, on that card, before it has arrived.
        cell(0)->tapLiked();
        QCOMPARE(aids(), (QStringList{"49", "48"}));
        QCOMPARE(list->disappearingItems().size(), 2);
        clock.advance(120); // the list's 0.3 s are over: the first still flies
        QCOMPARE(list->disappearingItems().size(), 2);
        out = list->disappearingItems().first();
        QVERIFY(out.frame.center().x() < -list->width() * 0.8);
        QVERIFY(out.frame.width() < top.width() * 0.2);
        QVERIFY(out.rotation > M_PI * 0.8);
        clock.advance(100); // 0.42 s after the first heart
        QCOMPARE(list->disappearingItems().size(), 1);
        clock.advance(200);
        QVERIFY(list->disappearingItems().isEmpty());

        // Every card in its place, the third first.
        QCOMPARE(cell(0), third.data());
        QCOMPARE(shownAt(third), top);
        for (int item = 0; item < 2; ++item)
            QCOMPARE(shownAt(cell(item)), place(item));
        QCOMPARE(cell(0)->photoTitle->text(), QStringLiteral("喜欢49"));
        QCOMPARE(cell(1)->photoTitle->text(), QStringLiteral("喜欢48"));
        // The device's liked list and its cache lost both albums, the server
        // heard both unlikes.
        QVERIFY(!LMRPhotoAlbumHelper::likedRecordWithAlbumId(core::AlbumId(151)));
        QVERIFY(!LMRPhotoAlbumHelper::likedRecordWithAlbumId(core::AlbumId(150)));
        QVERIFY(LMRPhotoAlbumHelper::likedRecordWithAlbumId(core::AlbumId(7)));
        QCOMPARE(CacheManager::records<LMRLikedModel>(LMRConstant::KeyUserLiked).size(), 1);
        QVERIFY(w->api.waitFor(2, "/like"));
        QStringList unliked;
        for (const RecordedRequest& r : w->api.requests("/like")) {
            QCOMPARE(r.formValue("liked"), QString("0"));
            unliked << r.formValue("id");
        }
        QCOMPARE(testsupport::sorted(unliked), (QStringList{"150", "151"}));
    }

    // The cover fills the card, so the card's corners only show round when
    // the card cuts what it holds: at each corner the list shows through.
    void theCardsHaveRoundCornersOverTheirCover() {
        showScreen(likedPage(51, 1));
        LMRLikedListCollectionViewCell* c = cell(0);
        QVERIFY(c);
        TRY_VERIFY(!c->frontCover->image().isNull());
        QCOMPARE(c->bgView->cornerRadius(), 8.0);
        const QImage shot = w->window->grab().toImage();
        const QRect card(c->bgView->mapTo(w->window, QPoint(0, 0)), c->bgView->size());
        const auto near = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 40;
        };
        const QColor cover = shot.pixelColor(card.topLeft() + QPoint(card.width() / 2, 20));
        // Between two cards the list shows.
        const QColor list = shot.pixelColor(card.bottomLeft() + QPoint(card.width() / 2, 3));
        QVERIFY(!near(cover, list));
        QVERIFY(near(shot.pixelColor(card.topLeft() + QPoint(10, 10)), cover));
        const QList<QPair<QPoint, QPoint>> corners{{card.topLeft(), {1, 1}},
                                                   {card.topRight(), {-1, 1}},
                                                   {card.bottomLeft(), {1, -1}},
                                                   {card.bottomRight(), {-1, -1}}};
        for (const auto& [corner, inwards] : corners) {
            QVERIFY2(near(shot.pixelColor(corner), list), qPrintable(shot.pixelColor(corner).name()));
            QVERIFY(near(shot.pixelColor(corner + inwards), list));
        }
        testsupport::saveScreenshot(w->window, "liked-card-corners");
    }

    void anItemOpensTheViewerWithItsAlbumId() {
        showScreen(likedPage(51, 3));
        QVERIFY(!testsupport::saveScreenshot(w->window, "liked-screen").isEmpty());
        QTest::mouseClick(cell(1)->contentView(), Qt::LeftButton, {}, QPoint(40, 40));
        platform::Scheduler::instance().advance(1000);
        auto* viewer = qobject_cast<LMRPhotoBrowserViewController*>(w->nav->topViewController());
        QVERIFY(viewer);
        QCOMPARE(viewer->dataID(), core::AlbumId(QString("150")));
        // Coming back redraws without asking the server.
        w->api.clearLog();
        w->nav->popViewController(false);
        w->flush();
        QCOMPARE(w->api.count(kMine), 0);
        QCOMPARE(aids().size(), 3);
    }
};

LUMORA_TEST(LikedScreenTest)
#include "tst_liked_screen.moc"
