/*
 * Tests the leaderboard list against a faked API. Each test builds a fresh albums::World,
 * registers canned replies for the board path, shows the list and calls reload. It then checks the
 * request's shape, the load states, the footer spinner and what each row shows. The helpers wait
 * until the status has moved past Loading, scroll a row into place before taking its cell, and lay
 * the list out before reading the footer. Further tests cover liking from a row, the prompt shown
 * when signed out, retrying after a failed load, and the home screen loading the board once with
 * rows sliding in.
 */
#include "AlbumsTestKit.h"
#include "support/Patience.h"

#include "pictures/LMRLeaderboardListCollectionView.h"
#include "pictures/LMRLikedModel.h"
#include "pictures/LMRMainViewController.h"
#include "pictures/LMRPhotoAlbumHelper.h"
#include "platform/base/Images.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/ScreenRegistry.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using albums::album;
using testsupport::FakeReply;
using testsupport::RecordedRequest;

namespace {
// Used both to register the reply and to count or fetch the recorded requests.
const QString kBoard = QStringLiteral("/api/leaderboard");

// Rows 1..n, row i having "10" likes.
QByteArray board(int n, int code = 1) {
    QJsonArray data;
    for (int i = 1; i <= n; ++i) {
        QJsonObject row = album(i, 0, "10", 0);
        // Rows are sent without a postTime field.
        row.remove("postTime");
        data.append(row);
    }
    // A code other than 1 gives a refused reply, as in board(2, 0) below.
    return testsupport::envelope(data, code);
}
} // namespace

class LeaderboardTest : public QObject {
    Q_OBJECT
    std::unique_ptr<albums::World> w;
    LMRLeaderboardListCollectionView* list = nullptr;

    void showBoard() { list = w->show<LMRLeaderboardListCollectionView>(); }
    // Any state ordered after Loading counts as done: the Idle of a refused reply as well as the
    // failure state (3). On timeout this returns false, so the QVERIFY fails instead of hanging.
    bool loaded() const {
        return QTest::qWaitFor([this] { return list->requestStatus() > LoadState::Loading; },
                               testsupport::kPatienceMs);
    }
    // Scrolls without animation and lays out so the lookup sees a placed row. The cast yields null
    // for a cell of another type, which the callers' QVERIFY catches.
    LMRLeaderboardListCollectionViewCell* row(int item) const {
        list->scrollToItemAtIndexPath({0, item}, platform::ScrollPosition::Top, false);
        list->layoutIfNeeded();
        return qobject_cast<LMRLeaderboardListCollectionViewCell*>(list->cellForItemAtIndexPath({0, item}));
    }
    // A missing footer or activity view counts as not spinning.
    bool footerSpins() const {
        list->layoutIfNeeded();
        auto* footer = list->footerView();
        return footer && footer->activityView() && footer->activityView()->isAnimating();
    }

private slots:
    // A new world per test keeps replies, request logs and stored likes from carrying over between
    // tests.
    void init() { w = std::make_unique<albums::World>(); }
    void cleanup() {
        // list points into views held by the world, so it is dropped before the world is
        // destroyed.
        list = nullptr;
        w.reset();
    }

    void rowsCarryRankBadgesInServerOrder_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("five rows: three medals, then the plain badge") << 5;
        QTest::newRow("two rows: only the first two medals") << 2;
    }
    void rowsCarryRankBadgesInServerOrder() {
        QFETCH(int, rows);
        w->api.on("GET", kBoard, FakeReply::json(board(rows)));
        showBoard();
        // Showing the list sends nothing; only reload starts a request.
        QCOMPARE(list->requestStatus(), LoadState::NotLoaded);
        QVERIFY(!footerSpins()); // nothing is out yet
        QCOMPARE(w->api.count(kBoard), 0);
        list->reload();
        QCOMPARE(list->requestStatus(), LoadState::Loading);
        QVERIFY(footerSpins());
        QVERIFY(loaded());
        QCOMPARE(list->requestStatus(), LoadState::Idle);
        QCOMPARE(list->leaderboardData().size(), rows);
        QVERIFY(!footerSpins());

        const RecordedRequest r = w->api.last(kBoard);
        QCOMPARE(r.method, QString("GET"));
        QCOMPARE(r.queryKeys(), (QStringList{"ak", "channel", "dk", "os", "v"}));
        QCOMPARE(r.header("x-requested-with"), QString("XMLHttpRequest"));

        // Entries 3 and 4 share the plain badge. Only the first `rows` entries are read, so two
        // rows see just the first two medals.
        const char* const badges[] = {"no1-icon", "no2-icon", "no3-icon", "no4-icon", "no4-icon"};
        for (int i = 0; i < rows; ++i) {
            auto* cell = row(i);
            QVERIFY(cell);
            QCOMPARE(cell->leaderboardImage->image(), platform::Images::named(badges[i]));
            QCOMPARE(cell->leaderboardLabel->text(), QString::number(i + 1));
            // The top three rank labels are white over their medals, and later ranks use the fixed
            // HSV colour.
            const QColor colour = i < 3 ? QColor(Qt::white) : QColor::fromHsvF(0.9, 0.69, 0.69, 1);
            QCOMPARE(cell->leaderboardLabel->textColor(), colour);
            QCOMPARE(cell->photoTitle->text(), QStringLiteral("图集%1").arg(i + 1));
            QCOMPARE(cell->dataID, core::AlbumId(QString::number(i + 1)));
            QCOMPARE(cell->listModel->dataID, cell->dataID);
        }
    }

    void aLikeShowsTheNewCountAtOnceAndAfterARedraw() {
        kit::World::signIn("AK-BOARD");
        w->api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":1,"atk":"tok"})")));
        w->api.on("POST", "/like", FakeReply::json(QByteArray(R"({"code":1})")));
        w->api.on("GET", kBoard, FakeReply::json(board(3)));
        showBoard();
        list->reload();
        QVERIFY(loaded());
        auto* cell = row(1);
        QCOMPARE(cell->likedLabel->text(), QString("10"));
        // Row 1 holds album id 2. Its count moves from 10 to 11 on both the cell and its model
        // before the /like request is even awaited.
        cell->tapLiked();
        QVERIFY(cell->liked());
        QCOMPARE(cell->likedLabel->text(), QString("11"));
        QCOMPARE(cell->listModel->like, QString("11"));
        QVERIFY(LMRPhotoAlbumHelper::likedRecordWithDataID(core::AlbumId("2")));
        QVERIFY(w->api.waitFor(1, "/like"));
        QCOMPARE(w->api.last("/like").formValue("id"), QString("2"));
        QCOMPARE(w->api.last("/like").formValue("liked"), QString("1"));

        // Calls the base class reloadData, not the list's reload, so cells are redrawn without a
        // new request. The 11 must therefore come from the stored model.
        list->platform::CollectionView::reloadData();
        QCOMPARE(row(1)->likedLabel->text(), QString("11"));
        QVERIFY(row(1)->liked());
        // The neighbouring row keeps its own count.
        QCOMPARE(row(0)->likedLabel->text(), QString("10"));
        QVERIFY(testsupport::tapsAnswered(core::AlbumId("2")));
    }

    void aSignedOutHeartAsksToSignIn() {
        w->api.on("GET", kBoard, FakeReply::json(board(1)));
        showBoard();
        list->reload();
        QVERIFY(loaded());
        row(0)->tapLiked();
        QVERIFY(w->nav->presentedViewController());
        QVERIFY(LMRPhotoAlbumHelper::likedRecords().isEmpty());
        // Waits for the fake API to go idle, so a late request would still be counted.
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count("/user/atk") + w->api.count("/like"), 0);
    }

    // A load that fails or is refused leaves the board empty under the
    // footer's retry (a refusal leaves the list idle).
    void anUnansweredLoadOffersARetry_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        // The status column holds the expected LoadState as an int: 3 for an HTTP error or a
        // non-JSON body, 2 (Idle) for a refused code.
        QTest::newRow("server error") << FakeReply::json(QByteArray("{}"), 500) << 3;
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << 3;
        QTest::newRow("code 0") << FakeReply::json(board(2, 0)) << 2;
    }
    void anUnansweredLoadOffersARetry() {
        QFETCH(FakeReply, reply);
        QFETCH(int, status);
        w->api.on("GET", kBoard, reply);
        showBoard();
        list->reload();
        QVERIFY(loaded());
        QCOMPARE(list->requestStatus(), LoadState(status));
        QVERIFY(list->leaderboardData().isEmpty());
        QVERIFY(!footerSpins());
        auto* retry = list->footerView()->retryButton();
        QVERIFY(!retry->isHidden());
        QCOMPARE(retry->title(), QString("加载失败，点击重新加载"));

        // The good reply is registered before the click, so the retry gets it. The count of 2 is
        // the failed load plus the retry.
        w->api.on("GET", kBoard, FakeReply::json(board(2)));
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(list->requestStatus(), LoadState::Loading);
        QVERIFY(footerSpins());
        QVERIFY(loaded());
        QCOMPARE(w->api.count(kBoard), 2);
        QCOMPARE(list->leaderboardData().size(), 2);
        QVERIFY(retry->isHidden());
    }

    void theHomeLoadsTheBoardOnceAndShowsItSlidingIn() {
        // Stubs the home screen's other feeds so only the board matters here.
        w->api.on("GET", "/picture/special", FakeReply::json(albums::page({})));
        w->api.on("GET", "/picture/theme", FakeReply::json(QByteArray(R"({"code":1,"data":[]})")));
        w->api.on("GET", kBoard, FakeReply::json(board(4)));
        auto* home = new LMRMainViewController;
        w->showStack(home);
        home->leaderBoardTap();
        list = qobject_cast<LMRLeaderboardListCollectionView*>(home->leaderboardCollectionView());
        QVERIFY(list);
        QVERIFY(loaded());
        // The rows start off to the right and their badges small.
        auto* first = row(0);
        QVERIFY(first->contentView()->x() > 0);
        QVERIFY(platform::ViewAnimation::isAnimating(first->leaderboardView));
        // Moves the fake clock well past the slide and the badge-scaling animations.
        platform::Scheduler::instance().advance(2000);
        QCOMPARE(first->contentView()->x(), 0);
        QVERIFY(!platform::ViewAnimation::isAnimating(first->leaderboardView));
        QCOMPARE(platform::scale(first->leaderboardView), 1.0);

        // Leaving the board and coming back must reuse the loaded rows: the count stays at 1.
        home->allTap();
        home->leaderBoardTap();
        w->flush();
        QCOMPARE(w->api.count(kBoard), 1);
        QVERIFY(!testsupport::saveScreenshot(w->window, "leaderboard").isEmpty());
    }
};

LUMORA_TEST(LeaderboardTest)
#include "tst_leaderboard.moc"
