/*
 * Qt Test cases that drive LMRPaintingDetailCollectionHeaderView and LMROriginalLikedListView
 * against a fake API, fake services and a recording alert presenter. Each test gets a fresh World
 * in init, with canned replies for the token fetch and the like endpoint. showHeader then places
 * the header on a StandInHost, either alone or pushed above another screen so that pops and pushes
 * show up in the navigation stack. The tests call header actions directly (likeTap,
 * deleteBtnClick, tagTapped, imageViewTap, avatarLikedCountLabelTap) and check labels, recorded
 * requests, cache contents and the top view controller. Scheduler advances make the timed steps,
 * such as the pop after a delete and the tip's stay, deterministic.
 */
#include "OriginalsTestKit.h"
#include "community/LMRMessageViewController.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "originals/LMROriginalLikedListView.h"
#include "originals/LMROriginalPaintingCollectionView.h"
#include "originals/LMROriginalPaintingViewController.h"
#include "originals/LMROriginalTagSearchViewController.h"
#include "originals/LMRPaintingDetailCollectionHeaderView.h"
#include "platform/base/Geometry.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "shell/KVLImageViewController.h"
#include "shell/LMRTipView.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/ScreenRegistry.h"
#include "support/FakeServices.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDateTime>

using namespace originals_kit;
using testsupport::FakeReply;

namespace {
// A detail screen as far as the header sees it: a hidden comment bar with its text.
class StandInHost : public platform::ViewController, public LMRPaintingDetailHost {
public:
    // Null until viewDidLoad builds it, so commentView returns null before the host's view is
    // loaded.
    QWidget* bar = nullptr;
    platform::TextView* text = nullptr;
    QWidget* commentView() const override { return bar; }
    platform::TextView* commentTextView() const override { return text; }
    // Returns whatever the test stored in back; a default-constructed value unless a test assigns
    // a search's wayBack.
    TagSearchReturn tagSearchReturn() const override { return back; }
    TagSearchReturn back;

protected:
    // Builds the comment bar hidden, 375×44 at y=500, with the text view inside it;
    // fillsFromTheRecord checks that filling the header unhides it.
    void viewDidLoad() override {
        view()->setStyleSheet({});
        bar = new QWidget(view());
        bar->setGeometry(0, 500, 375, 44);
        bar->hide();
        text = new platform::TextView(bar);
        text->setGeometry(10, 5, 300, 34);
    }
};

// Wraps a JSON painting as a shared detail model by way of its variant map, which is the form the
// header consumes.
LMROriginalDetailModelPtr detail(const QJsonObject& o) {
    return std::make_shared<LMROriginalDetailModel>(o.toVariantMap());
}

// Keeps POST paths in recorded order, so a test can assert a sequence such as the token fetch
// coming before the like.
QStringList postPaths(const testsupport::FakeApi& api) {
    QStringList out;
    for (const auto& r : api.requests())
        if (r.method == "POST") out << r.path;
    return out;
}

// Builds one liked-list row: uid is 200 plus id and the nickname carries the id, so liker(50,
// true) gives uid 250. painter=true sets role "painter", which the popup rows show as a visible
// badge.
QJsonObject liker(qint64 id, bool painter) {
    return {{"id", id},
            {"pid", 5},
            {"uid", 200 + id},
            {"nickname", QStringLiteral("用户%1").arg(id)},
            {"avatar", platform::Configuration::instance().apiBase() + "/img/liker.jpg"},
            {"role", painter ? "painter" : "user"},
            {"timestamp", 1699990000},
            {"type", "paint"}};
}
} // namespace

class PaintingHeaderTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    std::unique_ptr<testsupport::FakeServices> services;
    std::unique_ptr<platform::RecordingAlertPresenter> alerts;
    // QPointer fields go null on their own when the widgets are deleted, for example when the
    // world is reset midway through the tag test.
    QPointer<StandInHost> host;
    QPointer<LMRPaintingDetailCollectionHeaderView> header;

    // The header on a stand-in detail screen pushed above `below` (or alone).
    void showHeader(const LMROriginalDetailModelPtr& model, platform::ViewController* below = nullptr) {
        host = new StandInHost;
        if (below) {
            w->showScreen(below);
            w->nav->pushViewController(host, false);
        } else {
            w->showScreen(host);
        }
        // The header is parented to the host's view only after the host is on screen.
        // setDetailHost comes before setOriginalDetailModel, so filling the header can already
        // reach the host's comment bar.
        header = new LMRPaintingDetailCollectionHeaderView(host->view());
        header->setDetailHost(host);
        // The height comes from headerHeight, which is the picture height plus 265 (see
        // heightsFollowThePicture).
        header->setGeometry(0, 0, platform::Screen::width(),
                            int(LMRPaintingDetailCollectionHeaderView::headerHeight(*model)));
        header->show();
        header->setOriginalDetailModel(model);
    }
    // Reads all five avatar slots, filled or not; an empty slot reports 0.
    QList<int> widths() const {
        QList<int> out;
        for (int i = 0; i < 5; ++i)
            out << header->likerWidth(i);
        return out;
    }
    QList<int> spaces() const {
        QList<int> out;
        for (int i = 0; i < 5; ++i)
            out << header->likerSpace(i);
        return out;
    }
    // Searches the whole window, so it finds a popup wherever it was opened, and returns null once
    // the popup is closed and deleted.
    LMROriginalLikedListView* popup() const { return w->window->findChild<LMROriginalLikedListView*>(); }

private slots:
    // Every test starts with a token reply for /user/atk and a success reply for /like, so
    // sign-in-gated posts go through without per-test setup.
    void init() {
        w = std::make_unique<World>();
        services = std::make_unique<testsupport::FakeServices>();
        alerts = std::make_unique<platform::RecordingAlertPresenter>();
        w->api.on("POST", "/user/atk", FakeReply::json(QByteArray("{\"code\":1,\"atk\":\"tok\"}")));
        w->api.on("POST", "/like", FakeReply::json(QByteArray("{\"code\":1}")));
    }
    // Alerts are released first, then the world that shows them, and services last.
    void cleanup() {
        alerts.reset();
        w.reset();
        services.reset();
    }

    void fillsFromTheRecord_data() {
        // A uid of 0 means the row skips sign-in entirely.
        QTest::addColumn<qint64>("signedInUid"); // 0: signed out
        QTest::addColumn<QJsonObject>("painting");
        QTest::addColumn<bool>("deleteShown");
        QTest::addColumn<QList<int>>("likerWidths");
        QTest::addColumn<QList<int>>("likerSpaces");
        QTest::addColumn<QList<bool>>("badges");

        QJsonObject own = painting(5, "x", 3, 0, 4);
        own["uid"] = 7;
        QJsonObject noUid = painting(5, "x", 0, 0, 0);
        // Without a uid no viewer can match the owner, so the delete button stays hidden even when
        // the viewer's uid is 0.
        noUid.remove("uid");
        // Each filled slot is expected to be 30 wide with a spacing of 7; empty slots are 0 and 0.
        const QList<int> four{30, 30, 30, 30, 0};
        const QList<int> fourSpaces{7, 7, 7, 7, 0};
        QTest::newRow("own painting, 4 likers") << qint64(7) << own << true << four << fourSpaces
                                                << QList<bool>{true, false, false, false, false};
        // Seven likers still fill only five slots; the sixth and seventh get no slot.
        QTest::newRow("another's, 7 likers show five")
            << qint64(7) << painting(5, "x", 9, 0, 7) << false << QList<int>{30, 30, 30, 30, 30}
            << QList<int>{7, 7, 7, 7, 7} << QList<bool>{true, false, false, false, false};
        QTest::newRow("signed out, no uid, no likers")
            << qint64(0) << noUid << false << QList<int>{0, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0, 0}
            << QList<bool>{false, false, false, false, false};
    }
    void fillsFromTheRecord() {
        QFETCH(qint64, signedInUid);
        QFETCH(QJsonObject, painting);
        QFETCH(bool, deleteShown);
        QFETCH(QList<int>, likerWidths);
        QFETCH(QList<int>, likerSpaces);
        QFETCH(QList<bool>, badges);
        // Signs in only when a uid is given, which leaves the third row signed out.
        if (signedInUid) kit::World::signIn("AK-HEAD", signedInUid);
        // A fixed creation time lets the date label be compared with an exact month-day string.
        painting["createTime"] = QDateTime(QDate(2023, 3, 7), QTime(12, 0)).toSecsSinceEpoch();
        showHeader(detail(painting));

        // The delete button is shown only when the painting's uid equals the signed-in user's.
        QCOMPARE(!header->deleteBtn->isHidden(), deleteShown);
        QCOMPARE(widths(), likerWidths);
        QCOMPARE(spaces(), likerSpaces);
        QList<bool> shownBadges;
        for (auto* badge : header->avatarVIcons)
            shownBadges << !badge->isHidden();
        QCOMPARE(shownBadges, badges);
        QCOMPARE(header->dateLabel->text(), QString("03月07日"));
        // The count label is "+" followed by the record's likedNum.
        QCOMPARE(header->likeCountLabel->text(), QString("+%1").arg(painting["likedNum"].toInt()));
        QVERIFY(!host->bar->isHidden()); // the comment bar shows once there is a painting
    }

    // Worked sizes at a 375 screen width: 750×500 gives 500·375/750 = 250; 100×1000 gives
    // 1000·375/100 = 3750, with no cap; a file name without the size marker gives 0.
    void heightsFollowThePicture_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<double>("pictureHeight");
        QTest::newRow("750 × 500 at 375") << "/img/p_w750_h500_s1000.jpg" << 250.0;
        QTest::newRow("tall, no cap") << "/img/p_w100_h1000_s1.jpg" << 3750.0;
        QTest::newRow("no size marker") << "/img/plain.jpg" << 0.0;
    }
    void heightsFollowThePicture() {
        QFETCH(QString, picture);
        QFETCH(double, pictureHeight);
        QCOMPARE(LMRPaintingDetailCollectionHeaderView::pictureHeight(picture), pictureHeight);
        LMROriginalDetailModel model;
        model.picture = picture;
        // Shows that headerHeight adds a fixed 265 to the picture height, even when the picture
        // height is 0.
        QCOMPARE(LMRPaintingDetailCollectionHeaderView::headerHeight(model), pictureHeight + 265);
    }

    void likeAndUnlikeFollowTheServersCount() {
        kit::World::signIn("AK-HEAD");
        // Two cached list records; only the second shares oid 5 with the detail, so it alone
        // should change, while painting 6 keeps its count.
        CacheManager::saveRecords(
            QList<LMROriginalListModelPtr>{
                std::make_shared<LMROriginalListModel>(painting(6).toVariantMap()),
                std::make_shared<LMROriginalListModel>(painting(5, "x", 3, 0).toVariantMap())},
            LMRConstant::KeyOriginalPaintingList);
        // A message centre below the host, so the test can check that a like sets its
        // isLikedChange flag.
        auto* centre = new LMRMessageViewController;
        showHeader(detail(painting(5, "x", 3, 0)), centre);

        // The label moves from +3 to +4 at once, before any reply arrives.
        header->likeTap();
        QCOMPARE(header->likeCountLabel->text(), QString("+4"));
        QVERIFY(w->api.waitFor(1, "/like"));
        // The token fetch is posted before the like itself.
        QCOMPARE(postPaths(w->api), (QStringList{"/user/atk", "/like"}));
        const auto like = w->api.last("/like");
        QCOMPARE(like.param("id"), QString("5"));
        // liked is "1" for a like and "0" for an unlike; type is "1" and dk stays empty.
        QCOMPARE(like.param("liked"), QString("1"));
        QCOMPARE(like.param("type"), QString("1"));
        QVERIFY(like.param("dk").isEmpty());
        auto cached = CacheManager::records<LMROriginalListModel>(LMRConstant::KeyOriginalPaintingList);
        QCOMPARE(cached[1]->likedNum, qint64(4));
        QCOMPARE(cached[1]->liked, qint64(1));
        QCOMPARE(cached[0]->likedNum, qint64(3)); // another painting
        QVERIFY(centre->isLikedChange());

        // A refill from the record keeps the like.
        header->setOriginalDetailModel(header->originalDetailModel());
        QVERIFY(header->patintingLiked());
        header->likeTap();
        QCOMPARE(header->likeCountLabel->text(), QString("+3"));
        QVERIFY(w->api.waitFor(2, "/like"));
        QCOMPARE(w->api.last("/like").param("liked"), QString("0"));
        cached = CacheManager::records<LMROriginalListModel>(LMRConstant::KeyOriginalPaintingList);
        QCOMPARE(cached[1]->likedNum, qint64(3));
        QCOMPARE(cached[1]->liked, qint64(0));
    }

    void deleting_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<qint64>("paintingsBefore");
        // An empty expected text marks the row where deletion succeeds; otherwise it holds the tip
        // that should be shown.
        QTest::addColumn<QString>("shown"); // empty: deleted
        QTest::newRow("deleted") << FakeReply::json(QByteArray("{\"code\":1}")) << true << qint64(4)
                                 << QString();
        // The count check below uses qMax(before − 1, 0), so this row verifies that a count of 0
        // is not driven negative.
        QTest::newRow("in neither cache, count at 0")
            << FakeReply::json(QByteArray("{\"code\":1}")) << false << qint64(0) << QString();
        QTest::newRow("refused") << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "不能删除"))
                                 << true << qint64(4) << "不能删除";
        // A reply marked as dropped must end with the generic failure tip rather than a server
        // message.
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true} << true << qint64(4)
                                 << "糟了，删除失败！";
    }
    void deleting() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, cached);
        QFETCH(qint64, paintingsBefore);
        QFETCH(QString, shown);
        kit::World::signIn("AK-HEAD", 7);
        // Seeds the user's painting count that archivedPaintings is compared against after a
        // successful delete.
        Session::currentUser()->originalNum = paintingsBefore;
        if (cached) {
            // Both caches get a record for painting 5; the user-original id is given as the text
            // "05", yet a successful delete still empties that list.
            CacheManager::saveRecords(QList<LMRUserOriginalModelPtr>{std::make_shared<LMRUserOriginalModel>(
                                          json(R"({"id":"05","picture":"p"})"))},
                                      LMRConstant::KeyUserOriginalList);
            CacheManager::saveRecords(QList<LMROriginalListModelPtr>{std::make_shared<LMROriginalListModel>(
                                          painting(5).toVariantMap())},
                                      LMRConstant::KeyOriginalPaintingList);
        }
        w->api.on("POST", "/user/originalDelete", reply);
        QJsonObject own = painting(5);
        own["uid"] = 7;
        // A plain screen sits below the host, so the pop after a successful delete shows up as the
        // stack shrinking to one.
        showHeader(detail(own), new platform::ViewController);
        const bool deleted = shown.isEmpty();

        // The delete first asks for confirmation with a cancel button and a confirm button, in
        // that order.
        header->deleteBtnClick();
        QCOMPARE(alerts->last().title, QString("删除画作"));
        QCOMPARE(alerts->last().buttons, (QStringList{"取消", "确定"}));
        QVERIFY(alerts->tap("确定"));
        // Confirming puts a loading view with a "deleting" tip on the navigation view; the same
        // view then displays the outcome.
        auto* loading = w->nav->view()->findChild<LMRWindowLoadingView*>();
        QVERIFY(loading);
        QCOMPARE(loading->tipLabel()->text(), QString("删除中"));
        QVERIFY(w->api.waitForAnswered(1, "/user/originalDelete"));
        const auto sent = w->api.last("/user/originalDelete");
        QCOMPARE(sent.param("id"), QString("5"));
        QVERIFY(sent.param("dk").isEmpty());
        // On failure the tip switches to the expected text, archivedPaintings stays at -1 and the
        // user-original cache keeps its one record.
        if (!deleted) {
            TRY_COMPARE(loading->tipLabel()->text(), shown);
            QCOMPARE(archivedPaintings(), qint64(-1));
            QCOMPARE(CacheManager::records<LMRUserOriginalModel>(LMRConstant::KeyUserOriginalList).size(), 1);
            // Read, at full strength, as long as a tip.
            platform::Scheduler::instance().advance(LMRTipView::kStayMs - 16);
            QVERIFY(loading->isVisible() && !loading->graphicsEffect() &&
                    !loading->loadingView()->graphicsEffect());
            QCOMPARE(loading->tipLabel()->text(), shown);
            QCOMPARE(w->nav->topViewController(), host.data());
            return;
        }
        // On success the count drops by one, floored at zero, and both cache keys remain but hold
        // no records.
        TRY_COMPARE(archivedPaintings(), qMax<qint64>(paintingsBefore - 1, 0));
        QVERIFY(CacheManager::hasCache(LMRConstant::KeyUserOriginalList));
        QVERIFY(CacheManager::hasCache(LMRConstant::KeyOriginalPaintingList));
        QVERIFY(CacheManager::records<LMRUserOriginalModel>(LMRConstant::KeyUserOriginalList).isEmpty());
        QVERIFY(CacheManager::records<LMROriginalListModel>(LMRConstant::KeyOriginalPaintingList).isEmpty());
        // The pop is due 100 ms after success: at 99 ms the host is still on top, and one more
        // millisecond leaves only the screen below.
        platform::Scheduler::instance().advance(99);
        QCOMPARE(w->nav->topViewController(), host.data());
        platform::Scheduler::instance().advance(1);
        TRY_COMPARE(w->nav->viewControllers().size(), 1);
    }

    // Cancelling the confirmation sends no delete request at all; waitForQuiet makes sure nothing
    // is still pending.
    void cancelDeletesNothing() {
        kit::World::signIn("AK-HEAD", 7);
        QJsonObject own = painting(5);
        own["uid"] = 7;
        showHeader(detail(own));
        header->deleteBtnClick();
        QVERIFY(alerts->tap("取消"));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count("/user/originalDelete"), 0);
    }

    // Back to the tag's search that handed the screen its way back; with
    // none, or once that search is gone, a search is pushed.
    void aTagLinkGoesBackToTheTagSearchThatOpenedItElsePushes() {
        auto* search = new LMROriginalTagSearchViewController;
        search->setKeyword("#猫#");
        w->api.on("GET", "/painting/huatiList", FakeReply::json(page({})));
        showHeader(detail(painting(5, "#春天# #猫#")), search);
        // With the search's wayBack on the host, tapping a tag returns to that search and changes
        // its keyword instead of pushing a new screen.
        host->back = search->wayBack();
        header->tagTapped("#春天#");
        TRY_COMPARE(w->nav->topViewController(), search);
        QCOMPARE(search->keyword(), QString("#春天#"));
        // The return value is kept, then the world is reset, which destroys the search it points
        // to.
        const TagSearchReturn gone = search->wayBack();

        w.reset();
        w = std::make_unique<World>();
        showHeader(detail(painting(5, "#春天#")), new platform::ViewController);
        host->back = gone;
        // With its search gone, the old return value cannot be followed, so a new tag search is
        // pushed.
        header->tagTapped("#春天#");
        auto* pushed = qobject_cast<LMROriginalTagSearchViewController*>(w->nav->topViewController());
        QVERIFY(pushed);
        QCOMPARE(pushed->keyword(), QString("#春天#"));
        // Three screens: the one below, the host, and the pushed search.
        QCOMPARE(w->nav->viewControllers().size(), 3);
    }

    void onePictureTapPresentsOneViewer() {
        showHeader(detail(painting(5)));
        // Before the picture has loaded, a tap does nothing and no viewer is created.
        header->imageViewTap(); // no picture yet: nothing
        QVERIFY(!host->findChild<KVLImageViewController*>());
        TRY_VERIFY(!header->paintingImage->image().isNull());
        // The list refills the header on every reload.
        header->setOriginalDetailModel(header->originalDetailModel());
        header->setOriginalDetailModel(header->originalDetailModel());
        QTest::mouseClick(header->paintingImage, Qt::LeftButton, {}, QPoint(20, 20));
        TRY_COMPARE(host->findChildren<KVLImageViewController*>().size(), 1);
    }

    void theCountOpensThePopupUnlessItIsZero() {
        w->api.on("GET", "/like/paintingList", FakeReply::json(page({liker(50, true), liker(49, false)})));
        QJsonObject none = painting(5, "x", 0);
        showHeader(detail(none));
        // Focus goes to the comment text so the test can later check that opening the popup takes
        // it away.
        host->text->setFocus();
        // With a count of zero the tap opens no popup and sends no list request.
        header->avatarLikedCountLabelTap();
        QVERIFY(!popup());
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count("/like/paintingList"), 0);

        // With two likes the tap drops the text focus, opens the popup and requests likers for
        // painting 5, which fill two rows.
        header->setOriginalDetailModel(detail(painting(5, "x", 2)));
        header->avatarLikedCountLabelTap();
        QVERIFY(!host->text->isFirstResponder());
        TRY_VERIFY(popup());
        QVERIFY(w->api.waitForAnswered(1, "/like/paintingList"));
        QCOMPARE(w->api.last("/like/paintingList").param("id"), QString("5"));
        TRY_COMPARE(popup()->tableView()->rows().size(), 2);
    }

    void theFeedsCountOpensThePopup() {
        w->api.on("GET", "/painting/originalList",
                  FakeReply::json(page({painting(5, "x", 0, 0, 0), painting(4, "y", 3)})));
        w->api.on("GET", "/like/paintingList", FakeReply::json(page({liker(50, false)})));
        auto* screen = new LMROriginalPaintingViewController;
        w->showScreen(screen);
        auto* feed = screen->paintingCollectionView();
        // The first feed item has no likes and the second has some; only a tap on the second opens
        // the popup, and its request carries id 4.
        TRY_COMPARE(feed->originalPaintingArray().size(), 2);
        feed->tapLikedQuantityView(
            static_cast<LMROriginalPaintingCollectionViewCell*>(feed->cellForItemAtIndexPath({0, 0})));
        QVERIFY(!popup());
        feed->tapLikedQuantityView(
            static_cast<LMROriginalPaintingCollectionViewCell*>(feed->cellForItemAtIndexPath({0, 1})));
        TRY_VERIFY(popup());
        QVERIFY(w->api.waitForAnswered(1, "/like/paintingList"));
        QCOMPARE(w->api.last("/like/paintingList").param("id"), QString("4"));
    }

    void thePopupPagesByTheLastLike() {
        QList<QJsonObject> first;
        // Ten likers with ids 100 down to 91; only the first is a painter.
        for (int i = 0; i < 10; ++i)
            first << liker(100 - i, i == 0);
        int pages = 0;
        // The handler counts calls: the first page returns the ten likers and every later page
        // returns one liker, id 80.
        w->api.on("GET", "/like/paintingList", [&](const testsupport::RecordedRequest&) {
            ++pages;
            return FakeReply::json(pages == 1 ? page(first) : page({liker(80, false)}));
        });
        w->showScreen();
        auto* shown = LMROriginalLikedListView::open(w->screen->view(), core::PaintingId("5"));
        QVERIFY(shown->activity()->isAnimating());
        TRY_COMPARE(shown->tableView()->rows().size(), 10);
        QVERIFY(!shown->activity()->isAnimating());
        // The first request has no lastId.
        QVERIFY(w->api.last("/like/paintingList").param("lastId").isEmpty());
        TRY_VERIFY(shown->isVisible());

        auto* table = shown->tableView();
        auto* painterRow =
            qobject_cast<LMROriginalLikedListTableViewCell*>(table->cellForRowAtIndexPath({0, 0}));
        auto* userRow =
            qobject_cast<LMROriginalLikedListTableViewCell*>(table->cellForRowAtIndexPath({0, 1}));
        QVERIFY(painterRow && userRow);
        QVERIFY(!painterRow->avatarVIcon->isHidden());
        QVERIFY(userRow->avatarVIcon->isHidden());
        QCOMPARE(painterRow->nickNameLabel->text(), QString("用户100"));
        QCOMPARE(table->height() > 0, true);

        // Scrolling to the bottom loads the next page, with lastId set to the id of the last row
        // shown, 91; one more row arrives, giving 11.
        table->setContentOffset(QPointF(0, 1000));
        QVERIFY(w->api.waitForAnswered(2, "/like/paintingList"));
        const auto next = w->api.last("/like/paintingList");
        QCOMPARE(next.param("id"), QString("5"));
        QCOMPARE(next.param("lastId"), QString("91"));
        TRY_COMPARE(table->rows().size(), 11);

        // A tap anywhere, the list included, closes it.
        QPointer<LMROriginalLikedListView> guard(shown);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(30, 20));
        TRY_VERIFY(!guard);
    }

    void anEmptyFirstPageEndsThePopup() {
        w->api.on("GET", "/like/paintingList", FakeReply::json(page({})));
        w->showScreen();
        auto* shown = LMROriginalLikedListView::open(w->screen->view(), core::PaintingId("5"));
        QVERIFY(w->api.waitForAnswered(1, "/like/paintingList"));
        TRY_VERIFY(!shown->activity()->isAnimating());
        // An empty first page marks the table as having no more pages, so a later scroll sends no
        // second request and the count stays at 1.
        QVERIFY(shown->tableView()->noMore());
        shown->tableView()->setContentOffset(QPointF(0, 10));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count("/like/paintingList"), 1);
    }

    void aBadPageKeepsTheRowsAndTheSpinner_data() {
        QTest::addColumn<FakeReply>("reply");
        // A refused reply, a non-JSON body and a dropped reply must all be handled as one failed
        // page.
        QTest::newRow("refused") << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "no"));
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html");
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true};
    }
    void aBadPageKeepsTheRowsAndTheSpinner() {
        QFETCH(FakeReply, reply);
        QList<QJsonObject> first;
        for (int i = 0; i < 10; ++i)
            first << liker(100 - i, false);
        int pages = 0;
        w->api.on("GET", "/like/paintingList", [&](const testsupport::RecordedRequest&) {
            return ++pages == 1 ? FakeReply::json(page(first)) : reply;
        });
        w->showScreen();
        auto* shown = LMROriginalLikedListView::open(w->screen->view(), core::PaintingId("5"));
        TRY_COMPARE(shown->tableView()->rows().size(), 10);
        // The spinner is restarted by hand; the failed page must leave it animating, keep the ten
        // rows and set the status to Failed.
        shown->activity()->startAnimating(); // as if still waiting
        shown->tableView()->setContentOffset(QPointF(0, 1000));
        QVERIFY(w->api.waitForAnswered(2, "/like/paintingList"));
        TRY_COMPARE(shown->tableView()->requestStatus(), LoadState::Failed);
        QCOMPARE(shown->tableView()->rows().size(), 10);
        QVERIFY(shown->activity()->isAnimating());
    }

    void screenshots() {
        kit::World::signIn("AK-HEAD", 7);
        QJsonObject own = painting(6, "午后的猫 #猫# 窗边的光 ＃日常＃ 画了一个下午，欢迎评论", 12, 1, 4);
        own["uid"] = 7;
        showHeader(detail(own));
        // Waits until the painting, the author's avatar and the fourth liker avatar have all
        // finished loading, so the screenshot shows no placeholders.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !header->paintingImage->image().isNull() && !header->avatarImage->isLoading() &&
                       !header->avatars[3]->isLoading();
            },
            testsupport::kPatienceMs));
        testsupport::saveScreenshot(header, "painting-header");

        QList<QJsonObject> rows;
        // Six rows whose roles alternate between painter and user, so the screenshot shows both
        // badge states.
        for (int i = 0; i < 6; ++i)
            rows << liker(100 - i, i % 2 == 0);
        w->api.on("GET", "/like/paintingList", FakeReply::json(page(rows)));
        // The popup is opened on the header itself, yet the capture below is taken of the whole
        // window.
        auto* shown = LMROriginalLikedListView::open(header, core::PaintingId("6"));
        TRY_COMPARE(shown->tableView()->rows().size(), 6);
        TRY_VERIFY(shown->isVisible());
        auto* row = qobject_cast<LMROriginalLikedListTableViewCell*>(
            shown->tableView()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(
            QTest::qWaitFor([&] { return row && !row->avatarImage->isLoading(); }, testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "liked-users");
    }
};

LUMORA_TEST(PaintingHeaderTest)
#include "tst_painting_header.moc"
