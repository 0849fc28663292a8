/*
 * Tests the album detail screen: opening it without a record, filling its header from one, liking,
 * deleting, opening the painter's page, commenting, sharing, lookup by name and a screenshot. Each
 * test gets a fresh World (fake API, window, navigation stack), fake services and a recording
 * alert presenter from init, and cleanup drops them again. showAlbum pushes the screen above a
 * bare root, and header() waits for the collection header before a test drives it. Checks read the
 * fake API's request log, the CacheManager records and the archived user, and timed behaviour is
 * stepped by advancing the platform Scheduler by hand.
 */
#include "OriginalsTestKit.h"
#include "community/CommentBar.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "originals/LMROriginalAlbumDetailSubCollection.h"
#include "originals/LMROriginalAlbumDetailViewController.h"
#include "originals/LMRUserOriginalInfoViewController.h"
#include "platform/base/Geometry.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/TextView.h"
#include "shell/LMRSharedView.h"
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

// Builds a detail record from the kit's painting JSON, whose first liker is marked as painter,
// then swaps in the owner's uid and a fixed local creation time so the header's date label has one
// exact expected text.
LMROriginalDetailModelPtr album(qint64 oid, qint64 uid, int likers, int likedNum = 3, int liked = 0) {
    QJsonObject o = painting(oid, QStringLiteral("一本画集"), likedNum, liked, likers);
    o["uid"] = uid;
    o["createTime"] = QDateTime(QDate(2023, 3, 7), QTime(9, 0)).toSecsSinceEpoch();
    return std::make_shared<LMROriginalDetailModel>(o.toVariantMap());
}

// Rows a list's data source gives its only section.
// Requests other than the pictures the header loads.
int requestsSent(const testsupport::FakeApi& api) {
    // Counts logged requests whose path does not start with "/img/", so the header's picture,
    // avatar and liker loads never count; 0 means the screen made no API call.
    int n = 0;
    for (const auto& r : api.requests())
        if (!r.path.startsWith("/img/")) ++n;
    return n;
}

// Asks the list, through its data-source interface, for the item count of section 0; works for any
// list that is also a CollectionViewDataSource.
template <class List> int items(List* list) {
    return static_cast<platform::CollectionViewDataSource*>(list)->numberOfItemsInSection(list, 0);
}

// Caches one list record per oid, each built from painting(oid) with likedNum 3 and liked 0, under
// the given key; tests read these two fields back to see which record an action touched.
void cacheAlbums(const QList<qint64>& oids, const char* key = LMRConstant::KeyOriginalAlbumList) {
    QList<LMROriginalListModelPtr> out;
    for (qint64 oid : oids)
        out << std::make_shared<LMROriginalListModel>(painting(oid, "x", 3, 0).toVariantMap());
    CacheManager::saveRecords(out, QString::fromLatin1(key));
}
} // namespace

class AlbumDetailTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    // Fake services live from init to cleanup.
    std::unique_ptr<testsupport::FakeServices> services;
    // Records each presented alert so tests can read its title, message and buttons and tap one.
    std::unique_ptr<platform::RecordingAlertPresenter> alerts;
    // A QPointer turns null once the controller is destroyed, which shareAndALateReply relies on
    // after popping it.
    QPointer<LMROriginalAlbumDetailViewController> screen;

    // Leaves two controllers on the stack, the bare root and the album screen, which is why later
    // counts expect 3 after one more push and 1 after a pop.
    void showAlbum(qint64 pid = 7) {
        w->showScreen();
        screen = new LMROriginalAlbumDetailViewController;
        screen->setPid(core::OriginalAlbumId(pid));
        w->nav->pushViewController(screen, false);
        // Reading view() forces the screen to load before any test touches its parts.
        QVERIFY(screen->view());
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
    }
    // On timeout this only warns and returns null, so callers wrap the first use in QVERIFY.
    LMROriginalAlbumDetailCollectionHeader* header() {
        if (!QTest::qWaitFor([this] { return screen->albumDetailCollectionView()->headerView() != nullptr; },
                             testsupport::kPatienceMs))
            qWarning("no album header");
        return screen->albumDetailCollectionView()->headerView();
    }
    community::CommentBar* bar() const { return screen->commentBar(); }
    // Sets the text and then emits didChange as typing would, so the comment bar reacts to the new
    // text.
    void type(const QString& text) {
        bar()->textView()->setText(text);
        emit bar()->textView()->didChange();
    }
    // Widths of the first five liker slots; a shown liker is 30 wide and an empty slot 0.
    QList<int> widths() {
        QList<int> out;
        for (int i = 0; i < 5; ++i)
            out << header()->likerWidth(i);
        return out;
    }

private slots:
    // The delete path is set on the header class itself, so it is reset here to keep one test's
    // path from reaching the next.
    void init() {
        w = std::make_unique<World>();
        services = std::make_unique<testsupport::FakeServices>();
        alerts = std::make_unique<platform::RecordingAlertPresenter>();
        LMROriginalAlbumDetailCollectionHeader::setDeletePath({});
    }
    // The menu is hidden and the alert recorder dropped before the world that holds the window is
    // torn down.
    void cleanup() {
        platform::MenuController::shared().setMenuVisible(false);
        alerts.reset();
        w.reset();
        services.reset();
    }

    // With no record the header still lays out: screen width by 900, nine inner items and a height
    // constraint of 1.5 × screen width, truncated, e.g. 375 gives 562.
    void openingAsksForNothing() {
        showAlbum();
        auto* list = screen->albumDetailCollectionView();
        QVERIFY(header());
        QCOMPARE(header()->size(), QSize(platform::Screen::width(), 900));
        QCOMPARE(items(header()->collectionView), 9);
        QCOMPARE(header()->collectionViewConstraintHeight(), int(1.5 * platform::Screen::width()));
        QCOMPARE(items(list), 0);
        // Scrolling to contentSize height minus view height reaches the bottom, where the footer
        // must appear.
        list->setContentOffset(QPointF(0, list->contentSize().height() - list->height()));
        TRY_VERIFY(list->footerView());
        QVERIFY(!bar()->isVisible());
        QVERIFY(header()->deleteBtn->isHidden());
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(requestsSent(w->api), 0);
        // Without a record its controls do nothing.
        kit::World::signIn("AK-ALBUM", 7);
        header()->likeBtnClick();
        header()->deleteBtnClick();
        header()->avatarImageTap();
        screen->shareTap();
        QCOMPARE(alerts->count(), 0);
        QCOMPARE(w->nav->topViewController(), screen.data());
        QVERIFY(!w->nav->view()->findChild<LMRSharedView*>());
    }

    // The delete button shows only when the signed-in uid equals the owner; liker slots fill up to
    // five, so 3 likers give three 30s and 7 likers give five.
    void aRecordFillsTheHeader_data() {
        QTest::addColumn<qint64>("signedInUid"); // 0: signed out
        QTest::addColumn<qint64>("owner");
        QTest::addColumn<int>("likers");
        QTest::addColumn<bool>("deleteShown");
        QTest::addColumn<QList<int>>("likerWidths");
        QTest::newRow("own, 3 likers") << qint64(7) << qint64(7) << 3 << true << QList<int>{30, 30, 30, 0, 0};
        QTest::newRow("another's, 7 likers")
            << qint64(7) << qint64(8) << 7 << false << QList<int>{30, 30, 30, 30, 30};
        QTest::newRow("signed out, none")
            << qint64(0) << qint64(0) << 0 << false << QList<int>{0, 0, 0, 0, 0};
    }
    // The record has likedNum 4 and liked 1, so the count reads "+4" and the header counts as
    // liked; each shown liker has a 7-point space beside it and each empty slot none.
    void aRecordFillsTheHeader() {
        QFETCH(qint64, signedInUid);
        QFETCH(qint64, owner);
        QFETCH(int, likers);
        QFETCH(bool, deleteShown);
        QFETCH(QList<int>, likerWidths);
        if (signedInUid) kit::World::signIn("AK-ALBUM", signedInUid);
        showAlbum();
        header()->setOriginalDetailModel(album(7, owner, likers, 4, 1));
        QCOMPARE(!header()->deleteBtn->isHidden(), deleteShown);
        QCOMPARE(widths(), likerWidths);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(header()->likerSpace(i), likerWidths[i] ? 7 : 0);
        QCOMPARE(header()->dateLabel->text(), QString("03月07日"));
        QCOMPARE(header()->likeCountLabel->text(), QString("+4"));
        QVERIFY(header()->albumLiked());
    }

    // The record's oid is "07" while the cache holds 7, so a match at index 1 shows the ids
    // compare as the same album.
    void aLikeGoesIntoTheCachedAlbumOnly_data() {
        QTest::addColumn<QList<qint64>>("cached");
        QTest::addColumn<int>("match"); // index of the album in the cache, -1 none
        QTest::newRow("cached as \"07\"") << QList<qint64>{5, 7} << 1;
        QTest::newRow("not cached") << QList<qint64>{5, 6} << -1;
    }
    // One like turns the count from 3 to 4 and liked from 0 to 1 in the header and in the matching
    // cached record only; the second like brings both back to 3, all without a request.
    void aLikeGoesIntoTheCachedAlbumOnly() {
        QFETCH(QList<qint64>, cached);
        QFETCH(int, match);
        kit::World::signIn("AK-ALBUM", 7);
        cacheAlbums(cached);
        showAlbum();
        auto model = album(7, 8, 2);
        model->oid = core::PaintingId("07");
        header()->setOriginalDetailModel(model);
        header()->likeBtnClick();
        QVERIFY(header()->albumLiked());
        QCOMPARE(header()->likeCountLabel->text(), QString("+4"));
        auto albums = CacheManager::records<LMROriginalListModel>(LMRConstant::KeyOriginalAlbumList);
        for (int i = 0; i < albums.size(); ++i) {
            QCOMPARE(albums[i]->likedNum, i == match ? qint64(4) : qint64(3));
            QCOMPARE(albums[i]->liked, i == match ? qint64(1) : qint64(0));
        }
        header()->likeBtnClick();
        QCOMPARE(header()->likeCountLabel->text(), QString("+3"));
        albums = CacheManager::records<LMROriginalListModel>(LMRConstant::KeyOriginalAlbumList);
        if (match >= 0) QCOMPARE(albums[match]->likedNum, qint64(3));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(requestsSent(w->api), 0);
    }

    // Covers success, success with the count already at 0, a refusal whose server message is
    // shown, a dropped connection and no delete path, the last two showing the generic failure
    // text.
    void deleting_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<qint64>("paintingsBefore");
        QTest::addColumn<QString>("shown"); // empty: deleted
        QTest::newRow("deleted") << "/album/delete" << FakeReply::json(QByteArray("{\"code\":1}"))
                                 << qint64(3) << QString();
        QTest::newRow("deleted, count at 0")
            << "/album/delete" << FakeReply::json(QByteArray("{\"code\":1}")) << qint64(0) << QString();
        QTest::newRow("refused") << "/album/delete"
                                 << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "不能删除"))
                                 << qint64(3) << "不能删除";
        QTest::newRow("dropped") << "/album/delete" << FakeReply{200, {}, "application/json", 0, true}
                                 << qint64(3) << "糟了，删除失败！";
        QTest::newRow("no path") << QString() << FakeReply::json(QByteArray("{\"code\":1}")) << qint64(3)
                                 << "糟了，删除失败！";
    }
    // Before deleting, the user's painting count, the album list (6 and 7) and a user-original
    // record with id 7 are set up so each change can be checked afterwards.
    void deleting() {
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(qint64, paintingsBefore);
        QFETCH(QString, shown);
        kit::World::signIn("AK-ALBUM", 7);
        Session::currentUser()->originalNum = paintingsBefore;
        LMROriginalAlbumDetailCollectionHeader::setDeletePath(path);
        if (!path.isEmpty()) w->api.on("POST", path, reply);
        cacheAlbums({6, 7});
        CacheManager::saveRecords(QList<LMRUserOriginalModelPtr>{std::make_shared<LMRUserOriginalModel>(
                                      json(R"({"id":"7","picture":"p"})"))},
                                  LMRConstant::KeyUserOriginalMoreList);
        showAlbum();
        header()->setOriginalDetailModel(album(7, 7, 1));
        header()->deleteBtnClick();
        QCOMPARE(alerts->last().title, QString("删除画作"));
        QVERIFY(alerts->tap("确定"));
        auto* loading = w->nav->view()->findChild<LMRWindowLoadingView*>();
        QVERIFY(loading);
        // With no delete path the failure text shows at once and nothing is sent.
        if (path.isEmpty()) {
            QCOMPARE(loading->tipLabel()->text(), shown);
            QVERIFY(w->api.waitForQuiet());
            QCOMPARE(requestsSent(w->api), 0);
            return;
        }
        QVERIFY(w->api.waitForAnswered(1, path));
        QCOMPARE(w->api.last(path).param("id"), QString("7"));
        // On failure the caches keep both albums and the user record is not archived (-1), and the
        // tip stays fully visible for its stay time, minus one frame, on the same screen.
        if (!shown.isEmpty()) {
            TRY_COMPARE(loading->tipLabel()->text(), shown);
            QCOMPARE(CacheManager::records<LMROriginalListModel>(LMRConstant::KeyOriginalAlbumList).size(),
                     2);
            QCOMPARE(archivedPaintings(), qint64(-1));
            // Read, at full strength, as long as a tip.
            platform::Scheduler::instance().advance(LMRTipView::kStayMs - 16);
            QVERIFY(loading->isVisible() && !loading->graphicsEffect() &&
                    !loading->loadingView()->graphicsEffect());
            QCOMPARE(loading->tipLabel()->text(), shown);
            QCOMPARE(w->nav->topViewController(), screen.data());
            return;
        }
        // On success the archived count drops by one but not below zero: 3 gives 2, 0 stays 0.
        TRY_COMPARE(archivedPaintings(), qMax<qint64>(paintingsBefore - 1, 0));
        const auto albums = CacheManager::records<LMROriginalListModel>(LMRConstant::KeyOriginalAlbumList);
        QCOMPARE(albums.size(), 1);
        QCOMPARE(albums[0]->oid, core::PaintingId(QString("6")));
        QVERIFY(CacheManager::records<LMRUserOriginalModel>(LMRConstant::KeyUserOriginalMoreList).isEmpty());
        // The screen pops exactly 100 ms after success: still on top at 99 ms, gone at 100 ms,
        // leaving only the root.
        platform::Scheduler::instance().advance(99);
        QCOMPARE(w->nav->topViewController(), screen.data());
        platform::Scheduler::instance().advance(1);
        TRY_COMPARE(w->nav->viewControllers().size(), 1);
    }

    // The painter page opens for the record's uid 8, flagged as pushed from a detail screen, on
    // top of root and album.
    void theAvatarOpensThePainterPage() {
        showAlbum();
        header()->setOriginalDetailModel(album(7, 8, 0));
        header()->avatarImageTap();
        TRY_COMPARE(w->nav->viewControllers().size(), 3);
        auto* page = qobject_cast<LMRUserOriginalInfoViewController*>(w->nav->topViewController());
        QVERIFY(page);
        QCOMPARE(page->uid(), core::UserId(qint64(8)));
        QVERIFY(page->isDetailControllerPush());
        // A painting chosen there comes back to the album screen, which keeps it.
        static_cast<LMRPaintingPidReceiver*>(screen.data())->setPid(core::PaintingId("12"));
        QCOMPARE(screen->pid(), core::OriginalAlbumId(qint64(12)));
    }

    // A sent comment clears the bar; a refused one keeps the text and shows the server's message
    // with one confirm button.
    void aCommentGoesToTheAlbum_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("text"); // left in the bar
        QTest::newRow("sent") << FakeReply::json(testsupport::envelope(QJsonObject{
                                     {"cid", 1}, {"content", "x"}, {"uid", 1}, {"nickname", "谁"}}))
                              << QString() << QString();
        QTest::newRow("refused") << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "请稍后"))
                                 << "请稍后"
                                 << "  ";
    }
    // Text of only spaces is still sent unchanged, with the album id, type 1 and no reply or dk
    // parameter, and no token refresh happens.
    void aCommentGoesToTheAlbum() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, alert);
        QFETCH(QString, text);
        kit::World::signIn("AK-ALBUM", 7);
        w->api.on("POST", "/comment/add", reply);
        showAlbum(7);
        bar()->show();
        type("  ");
        screen->sendTap();
        // Send stays disabled until the reply arrives.
        QVERIFY(!bar()->sendBtn()->isEnabled());
        QVERIFY(w->api.waitForAnswered(1, "/comment/add"));
        const auto add = w->api.last("/comment/add");
        QCOMPARE(add.param("id"), QString("7"));
        QCOMPARE(add.param("type"), QString("1"));
        QCOMPARE(add.param("content"), QString("  "));
        QVERIFY(!add.hasParam("reply"));
        QVERIFY(!add.hasParam("dk"));
        QCOMPARE(w->api.count("/user/atk"), 0);
        TRY_VERIFY(bar()->sendBtn()->isEnabled());
        QCOMPARE(bar()->sendBtn()->title(), QString("发送"));
        QCOMPARE(bar()->textView()->text(), text);
        if (alert.isEmpty()) {
            QCOMPARE(alerts->count(), 0);
            // The new comment takes its nickname and uid from the signed-in user, not from the
            // reply.
            const auto sent = screen->thread()->commentAt(0);
            QVERIFY(sent);
            QCOMPARE(sent->nickName, QString("小明"));
            QCOMPARE(sent->uid, core::UserId(qint64(7)));
            QCOMPARE(sent->content, QString("  "));
        } else {
            QCOMPARE(alerts->last().message, alert);
            QCOMPARE(alerts->last().buttons, QStringList{"确定"});
        }
        // Comments never add items to the album list itself.
        QCOMPARE(items(screen->albumDetailCollectionView()), 0);
    }

    // A dropped send shows the failure title, disabled, for exactly 2000 ms: unchanged at 1999,
    // back to the normal title and enabled at 2000, with the typed text kept.
    void aFailedCommentSaysSoForTwoSeconds() {
        kit::World::signIn("AK-ALBUM", 7);
        w->api.on("POST", "/comment/add", FakeReply{200, {}, "application/json", 0, true});
        showAlbum();
        bar()->show();
        type("留言");
        screen->sendTap();
        QVERIFY(w->api.waitForAnswered(1, "/comment/add"));
        TRY_COMPARE(bar()->sendBtn()->title(), QString("发送失败"));
        QVERIFY(!bar()->sendBtn()->isEnabled());
        platform::Scheduler::instance().advance(1999);
        QCOMPARE(bar()->sendBtn()->title(), QString("发送失败"));
        platform::Scheduler::instance().advance(1);
        QCOMPARE(bar()->sendBtn()->title(), QString("发送"));
        QVERIFY(bar()->sendBtn()->isEnabled());
        QCOMPARE(bar()->textView()->text(), QString("留言"));
    }

    // The share title combines the record's nickname with a fixed tag; the URL is empty, both
    // types are 0 and the image is the record's picture.
    void shareAndALateReply() {
        kit::World::signIn("AK-ALBUM", 7);
        // The comment reply is delayed 300 ms so the screen can be popped and destroyed while the
        // request is still in flight.
        w->api.on("POST", "/comment/add",
                  FakeReply{200, testsupport::envelope(QJsonObject{{"cid", 1}}), "application/json", 300});
        showAlbum();
        screen->setOriginalDetailModel(album(7, 8, 0));
        screen->shareTap();
        auto* panel = w->nav->view()->findChild<LMRSharedView*>();
        QVERIFY(panel);
        QCOMPARE(panel->WSsharedTitle(), QString("来自「画师7」画师 #雾屿#"));
        QCOMPARE(panel->WSsharedURL(), QString());
        QCOMPARE(panel->WStype(), 0);
        QCOMPARE(panel->WFtype(), 0);
        QCOMPARE(panel->SWsharedImageURL(), screen->originalDetailModel()->picture);

        bar()->show();
        type("再见");
        screen->sendTap();
        QVERIFY(w->api.waitFor(1, "/comment/add"));
        w->nav->popViewController(false);
        TRY_VERIFY(!screen);
        // Once the late reply has been handled, no alert may appear for a screen that no longer
        // exists.
        QVERIFY(w->handled.waitFor(1, "/comment/add"));
        QCOMPARE(alerts->count(), 0);
    }

    // The registry builds the screen by class name, and the numeric pid 7.0 becomes album id 7;
    // the unique_ptr deletes it at the end.
    void registeredByName() {
        std::unique_ptr<platform::ViewController> made(
            shell::ScreenRegistry::make("LMROriginalAlbumDetailViewController", {{"pid", 7.0}}));
        auto* detail = qobject_cast<LMROriginalAlbumDetailViewController*>(made.get());
        QVERIFY(detail);
        QCOMPARE(detail->pid(), core::OriginalAlbumId(qint64(7)));
        QVERIFY(detail->hidesBottomBarWhenPushed());
    }

    // Waits for the header and for all requests to finish so the saved image shows a settled
    // screen.
    void screenshot() {
        showAlbum();
        QVERIFY(header());
        QVERIFY(w->api.waitForQuiet());
        testsupport::saveScreenshot(w->window, "album-detail");
    }
};

LUMORA_TEST(AlbumDetailTest)
#include "tst_album_detail.moc"
