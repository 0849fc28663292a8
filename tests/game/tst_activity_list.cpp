/*
 * Tests the activity list screen and the guess leaderboard screen against the World's fake API,
 * each test starting from a new World. Helpers build listed-activity JSON, wrap items in the reply
 * envelope and read ids back from the models. The list tests seed the cache, then open the screen
 * with a chosen first-page reply. They drive scrolling, pulls, taps and late replies, checking the
 * list data, the cache, the request state, the footer and the refresh spinner. The leaderboard
 * tests feed replies of many shapes and check the own-place panel, the rows, the failure tip,
 * where rows sit against the panel, a pull that starts on the panel, and a reply arriving after
 * the screen has gone.
 */
#include "GameTestKit.h"
#include "support/Patience.h"

#include "core/CacheManager.h"
#include "game/GameModule.h"
#include "game/LMRGameListViewController.h"
#include "game/LMRGuessLeaderboardViewController.h"
#include "platform/base/Configuration.h"
#include "platform/base/Images.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/LMRTipView.h"
#include "support/TestRegistry.h"

using testsupport::FakeReply;

namespace {

// The image address is the API base plus /img/a<id>.jpg, which init serves for ids 1 to 50.
QJsonObject listedActivity(qint64 id, int status) {
    return {{"id", id},
            {"title", QStringLiteral("活动%1").arg(id)},
            {"image",
             QStringLiteral("%1/img/a%2.jpg").arg(platform::Configuration::instance().apiBase()).arg(id)},
            {"status", status}};
}

// Puts the items in a JSON array inside the reply envelope; an empty list gives an envelope with
// an empty array.
QByteArray page(const QList<QJsonObject>& items) {
    QJsonArray data;
    for (const auto& a : items)
        data.append(a);
    return testsupport::envelope(data);
}

// Gives n activities with ids counting down from first and status id mod 3. For example,
// activities(20, 8) gives ids 20 to 13 with statuses 2, 1, 0, 2 and so on, and 13 is the last id
// sent on as lastId.
QList<QJsonObject> activities(qint64 first, int n) {
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out << listedActivity(first - i, int((first - i) % 3));
    return out;
}

// Reads each model's aid back as an integer, so lists can be compared with plain id lists.
QList<qint64> ids(const QList<game::LMRActivityListModelPtr>& list) {
    QList<qint64> out;
    for (const auto& a : list)
        out << a->aid.toInt();
    return out;
}

} // namespace

class ActivityListTest : public QObject {
    Q_OBJECT

    std::unique_ptr<gamekit::World> w;
    LMRGameListViewController* screen = nullptr;

    LMRGameListCollectionView* list() const { return screen->collectionView(); }

    // Opens the list with the first page's reply, and waits until it was handled.
    void open(const FakeReply& firstPage) {
        // Any request that carries lastId gets an empty page. Only the first page therefore holds
        // items, and a scroll cannot add more behind a test's back.
        w->api.on("GET", "/Activity/all", [firstPage](const testsupport::RecordedRequest& r) {
            return r.hasQuery("lastId") ? FakeReply::json(testsupport::envelope(QJsonArray())) : firstPage;
        });
        // The handled-replies counter is made before the push, so the first reply is counted.
        testsupport::HandledReplies handled;
        screen = w->push<LMRGameListViewController>("LMRGameListViewController");
        QVERIFY(screen);
        QVERIFY(handled.waitFor(1, "/Activity/all"));
        QCoreApplication::processEvents();
    }
    // A failed save fails the test; since the function returns void, QVERIFY returns from it at
    // once.
    static void cache(const QList<QJsonObject>& items) {
        QList<game::LMRActivityListModelPtr> records;
        for (const auto& a : items)
            records << std::make_shared<game::LMRActivityListModel>(a.toVariantMap());
        QVERIFY(CacheManager::saveRecords(records, LMRConstant::KeyActivityList));
    }
    static QList<qint64> cachedIds() {
        return ids(CacheManager::records<game::LMRActivityListModel>(LMRConstant::KeyActivityList));
    }
    // Sets the offset to 50 above the bottom, but never below 1, so a list shorter than the screen
    // still gets a positive offset.
    void scrollNearTheEnd() {
        list()->layoutIfNeeded();
        const qreal end = list()->contentSize().height() - list()->boundsSize().height();
        list()->setContentOffset(QPointF(0, qMax<qreal>(1, end - 50)));
    }
    // A pull released `distance` beyond the top.
    void pull(qreal distance) {
        // A negative offset stands for a pull. The delegate is told that dragging ended and
        // draggingEnded is emitted, as a real release would do.
        list()->setContentOffset(QPointF(0, -distance));
        list()->delegate()->scrollViewDidEndDragging(list(), false);
        emit list()->draggingEnded();
    }
    LMRGameListCollectionViewCell* cell(int item) {
        // Lays out first, so the cell for a visible item exists when it is asked for.
        list()->layoutIfNeeded();
        return qobject_cast<LMRGameListCollectionViewCell*>(list()->cellForItemAtIndexPath({0, item}));
    }

private slots:
    void init() {
        w = std::make_unique<gamekit::World>();
        game::install();
        // Each cover is 375×190 with a hue derived from its id (id × 37 mod 360), so neighbouring
        // covers differ in screenshots.
        for (int id = 1; id <= 50; ++id)
            w->servePicture(QStringLiteral("/img/a%1.jpg").arg(id), QColor::fromHsv(id * 37 % 360, 160, 220),
                            375, 190);
    }
    void cleanup() {
        screen = nullptr;
        w.reset();
    }

    void cachedActivitiesShowAtOnceAndPageOneReplacesThem() {
        cache(activities(50, 2));
        // The cached ids 50 and 49 must show before the first page is handled; page one then
        // replaces them and is written back to the cache.
        w->api.on("GET", "/Activity/all", FakeReply{200, page(activities(20, 8)), "application/json", 200});
        testsupport::HandledReplies handled;
        screen = w->push<LMRGameListViewController>("LMRGameListViewController");
        QCOMPARE(screen->title(), QString("活动"));
        QVERIFY(screen->hidesBottomBarWhenPushed());
        QCOMPARE(ids(list()->listData()), (QList<qint64>{50, 49}));
        QVERIFY(handled.waitFor(1, "/Activity/all"));
        QCoreApplication::processEvents();
        QCOMPARE(list()->listData().size(), 8);
        QCOMPARE(list()->listData().first()->aid, core::ActivityId(20));
        QCOMPARE(cachedIds(), ids(list()->listData()));
        const auto first = w->api.last("/Activity/all");
        QCOMPARE(first.method, QString("GET"));
        // The first request carries no query keys at all, so no lastId either.
        QVERIFY(first.queryKeys().isEmpty());

        // Layout: full-width items of W/2 + 14, 15 apart.
        QCOMPARE(list()->layoutAttributesForItem({0, 0})->frame.size(), QSizeF(375, 375 * 0.5 + 14));
        QCOMPARE(list()->layoutAttributesForItem({0, 1})->frame.top() -
                     list()->layoutAttributesForItem({0, 0})->frame.bottom(),
                 15.0);
        TRY_VERIFY(cell(0) && !cell(0)->coverImage()->image().isNull() && cell(1) &&
                   !cell(1)->coverImage()->image().isNull());
        testsupport::saveScreenshot(w->window, "activity-list");

        // The next page sends the last id as a number and appends.
        w->api.on("GET", "/Activity/all", FakeReply::json(page(activities(12, 4))));
        scrollNearTheEnd();
        QVERIFY(handled.waitFor(2, "/Activity/all"));
        QCoreApplication::processEvents();
        QCOMPARE(w->api.last("/Activity/all").queryValue("lastId"), QString("13"));
        QCOMPARE(list()->listData().size(), 12);
        QCOMPARE(list()->listData().last()->aid, core::ActivityId(9));
        QCOMPARE(cachedIds().size(), 12);
        // A page that held items leaves noMore false.
        QVERIFY(!list()->noMore());
    }

    // An empty first page keeps the cached items and sets noMore; the state goes back to idle and
    // the footer's spinner stops.
    void anEmptyFirstPageKeepsTheCacheAndStopsTheFooter() {
        cache(activities(50, 2));
        open(FakeReply::json(page({})));
        QCOMPARE(ids(list()->listData()), (QList<qint64>{50, 49}));
        QVERIFY(list()->noMore());
        QCOMPARE(list()->requestStatus(), LoadState::Idle);
        QCOMPARE(cachedIds(), (QList<qint64>{50, 49}));
        list()->layoutIfNeeded();
        QVERIFY(list()->footerView());
        QVERIFY(!list()->footerView()->activityIndicator()->isAnimating());
    }

    // Refused or failed: nothing changes, the spinner of a pull still ends.
    void aPageThatIsNotAccepted_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        // A refusal and a reply whose data is not a list both end in state 2; a server failure and
        // a non-JSON body end in state 3, the Failed state checked below.
        QTest::newRow("refused") << FakeReply::json(QByteArray(R"({"code":0,"msg":"busy"})")) << 2;
        QTest::newRow("failed") << FakeReply::json(QByteArray("{}"), 500) << 3;
        QTest::newRow("not JSON") << FakeReply::raw("<html/>", "text/html") << 3;
        // Not a page, but an answer: idle, and the next scroll asks again.
        QTest::newRow("data not a list") << FakeReply::json(QByteArray(R"({"code":1,"data":{"id":1}})")) << 2;
    }
    void aPageThatIsNotAccepted() {
        QFETCH(FakeReply, reply);
        QFETCH(int, status);
        cache(activities(50, 2));
        open(reply);
        QCOMPARE(list()->requestStatus(), LoadState(status));
        QCOMPARE(ids(list()->listData()), (QList<qint64>{50, 49}));
        QCOMPARE(cachedIds(), (QList<qint64>{50, 49}));

        testsupport::HandledReplies handled;
        // A 120 pt pull is past the 108 pt threshold, so refreshing starts.
        pull(120);
        QVERIFY(list()->refreshControl()->isRefreshing());
        QVERIFY(handled.waitFor(1, "/Activity/all"));
        QCoreApplication::processEvents();
        // The spinner still shows 290 ms after the reply is handled and is gone by 310 ms, so it
        // ends between the two.
        platform::Scheduler::instance().advance(290);
        QVERIFY(list()->refreshControl()->isRefreshing());
        platform::Scheduler::instance().advance(20);
        QVERIFY(!list()->refreshControl()->isRefreshing());
        QCOMPARE(ids(list()->listData()), (QList<qint64>{50, 49}));
    }

    void anEmptyListSendsNothingOnScrollingAndStillRefreshes() {
        // With nothing listed, a scroll sends no request: the count stays at the one first
        // request.
        open(FakeReply::json(QByteArray("{}"), 500));
        QVERIFY(list()->listData().isEmpty());
        list()->setContentOffset(QPointF(0, 30));
        list()->delegate()->scrollViewDidScroll(list());
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count("/Activity/all"), 1);
        QCOMPARE(list()->requestStatus(), LoadState::Failed);

        // A short pull does nothing; one of 108 pt refreshes.
        pull(100);
        QVERIFY(!list()->refreshControl()->isRefreshing());
        w->api.on("GET", "/Activity/all", FakeReply::json(page(activities(5, 5))));
        testsupport::HandledReplies handled;
        // The refresh asks for the first page again, without lastId, and its five items fill the
        // list.
        pull(108);
        QVERIFY(handled.waitFor(1, "/Activity/all"));
        QCoreApplication::processEvents();
        QCOMPARE(list()->listData().size(), 5);
        QVERIFY(!w->api.last("/Activity/all").hasQuery("lastId"));
    }

    void theBadgeFollowsTheStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("image");
        QTest::newRow("running") << 1 << "进行中"
                                 << "game-list-status-begin";
        QTest::newRow("ended") << 0 << "已结束"
                               << "game-list-status-end";
        QTest::newRow("coming") << 2 << "预告"
                                << "game-list-status-coming";
        // An unknown status gives no label text and no badge image.
        QTest::newRow("unknown") << 7 << ""
                                 << "";
    }
    void theBadgeFollowsTheStatus() {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(QString, image);
        // A cell that showed a badge first, then this status.
        open(FakeReply::json(page({listedActivity(3, 1)})));
        LMRGameListCollectionViewCell* c = cell(0);
        QVERIFY(c);
        QCOMPARE(c->statusLabel()->text(), QString("进行中"));
        // The same cell is given a second activity, so each status must set the badge and label
        // anew rather than keep the running one.
        c->setActivity(game::LMRActivityListModel(listedActivity(4, status).toVariantMap()));
        QCOMPARE(c->statusLabel()->text(), text);
        if (image.isEmpty()) {
            QVERIFY(c->statusImage()->image().isNull());
        } else {
            // Checking that the image exists keeps the comparison from passing on two null images.
            QVERIFY(platform::Images::exists(image));
            QCOMPARE(c->statusImage()->image(), platform::Images::named(image));
        }
    }

    void aTapOpensTheActivityWhateverItsStatus() {
        // Statuses 0 and 7 are both opened, so the status does not decide whether a tap opens the
        // activity.
        open(FakeReply::json(page({listedActivity(3, 0), listedActivity(2, 7)})));
        for (int item : {0, 1}) {
            list()->delegate()->scrollViewDidScroll(list()); // nothing to page: no item is far enough
            static_cast<platform::CollectionViewDelegate*>(list())->didSelectItemAtIndexPath(list(),
                                                                                             {0, item});
            platform::Scheduler::instance().advance(1000);
            auto* top = w->nav->topViewController();
            QCOMPARE(shell::screenNameOf(top), QString("LMRGameViewController"));
            // The tapped item's id is passed as activityID: item 0 is id 3, item 1 is id 2.
            QCOMPARE(shell::screenArgsOf(top).value("activityID").toLongLong(), item == 0 ? 3 : 2);
            w->nav->popViewController(false);
            // After the pop, the scheduler is advanced so the stack has settled before the next
            // item is tapped.
            platform::Scheduler::instance().advance(100);
        }
    }

    void aReplyAfterTheListHasGoneDoesNothing() {
        cache(activities(50, 2));
        // The screen is popped after the request has gone out but before its reply is handled; the
        // late page must not be written over the cached 50 and 49.
        w->api.on("GET", "/Activity/all", FakeReply{200, page(activities(9, 3)), "application/json", 300});
        testsupport::HandledReplies handled;
        screen = w->push<LMRGameListViewController>("LMRGameListViewController");
        QVERIFY(w->api.waitFor(1, "/Activity/all"));
        w->nav->popViewController(false);
        QCoreApplication::processEvents();
        QVERIFY(handled.waitFor(1, "/Activity/all"));
        QCoreApplication::processEvents();
        QCOMPARE(cachedIds(), (QList<qint64>{50, 49}));
    }
};

class GuessLeaderboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<gamekit::World> w;
    LMRGuessLeaderboardViewController* screen = nullptr;

    // Waits for the reply to be handled, then advances the scheduler by 600 ms so timed work
    // started by the reply has run before checks.
    void open(const FakeReply& reply) {
        w->api.on("GET", "/api/guessLeaderboard", reply);
        testsupport::HandledReplies handled;
        screen = w->push<LMRGuessLeaderboardViewController>("LMRGuessLeaderboardViewController");
        QVERIFY(screen);
        QVERIFY(handled.waitFor(1, "/api/guessLeaderboard"));
        QCoreApplication::processEvents();
        platform::Scheduler::instance().advance(600);
    }
    // Builds one leaderboard entry whose id is ranking × 10 + 1 and whose guess_pass is the number
    // of days.
    static QJsonObject ranked(int ranking, int days, const QString& name) {
        return {{"id", ranking * 10 + 1},
                {"avatar", ""},
                {"guess_pass", days},
                {"nickname", name},
                {"ranking", ranking}};
    }
    // Joins the ranking, name and days of each row whose cell exists, as in "1 甲 30天"; rows
    // without a cell are skipped.
    QStringList rows() {
        QStringList out;
        auto* list = screen->collectionView();
        list->layoutIfNeeded();
        for (int i = 0; i < list->leaderboardData().size(); ++i) {
            auto* c =
                qobject_cast<LMRGuessLeaderboardCollectionViewCell*>(list->cellForItemAtIndexPath({0, i}));
            if (c)
                out << QStringList{c->rankingLabel()->text(), c->nameLabel()->text(),
                                   c->guessPassLabel()->text()}
                           .join(' ');
        }
        return out;
    }

private slots:
    void init() {
        w = std::make_unique<gamekit::World>();
        game::install();
    }
    void cleanup() {
        screen = nullptr;
        w.reset();
    }

    // An own ranking of 0 shows as the unranked label, yet a ranked row with 0 shows "0" as it
    // stands.
    void theRankingAndTheOwnPlace() {
        w->signIn("ak-lb");
        const QJsonObject reply{
            {"code", 1},
            {"user", ranked(0, 0, "小明")},
            {"rank", QJsonArray{ranked(1, 30, "甲"), ranked(2, 21, "乙"), ranked(0, 3, "丙")}}};
        open(FakeReply::json(gamekit::json(reply)));
        QCOMPARE(screen->title(), QString("猜图排行榜"));
        QVERIFY(screen->hidesBottomBarWhenPushed());
        const auto sent = w->api.last("/api/guessLeaderboard");
        QCOMPARE(sent.method, QString("GET"));
        auto keys = sent.queryKeys();
        keys.sort();
        // The request carries exactly these five keys, with ak taken from the sign-in.
        QCOMPARE(keys, (QStringList{"ak", "channel", "dk", "os", "v"}));
        QCOMPARE(sent.queryValue("ak"), QString("ak-lb"));

        QCOMPARE(screen->rankingLabel()->text(), QString("未上榜"));
        QCOMPARE(screen->nameLabel()->text(), QString("小明"));
        QCOMPARE(screen->guessPassLabel()->text(), QString("0天"));
        QCOMPARE(platform::alpha(screen->myRankingView()), 1.0);
        QCOMPARE(screen->avatarImage()->cornerRadius(), 16.0);
        QCOMPARE(screen->avatarImage()->borderColor(), QColor("#D2D2D2"));
        QCOMPARE(rows(), (QStringList{"1 甲 30天", "2 乙 21天", "0 丙 3天"}));
        QCOMPARE(screen->collectionView()->layoutAttributesForItem({0, 0})->frame.size(), QSizeF(375, 52));
        testsupport::saveScreenshot(w->window, "guess-leaderboard");
    }

    // An empty rank list still fills the panel from the user entry: ranking 7 and 2 days.
    void anEmptyRankStillFillsThePanel() {
        open(FakeReply::json(
            gamekit::json({{"code", 1}, {"user", ranked(7, 2, "我")}, {"rank", QJsonArray()}})));
        QCOMPARE(screen->rankingLabel()->text(), QString("7"));
        QCOMPARE(screen->guessPassLabel()->text(), QString("2天"));
        QCOMPARE(platform::alpha(screen->myRankingView()), 1.0);
        QVERIFY(rows().isEmpty());
    }

    // Without an entry of the visitor's own (none, null, or the empty list
    // that stands for an empty object) the panel shows them unranked,
    // nameless, with no day.
    void noOwnEntryShowsTheVisitorUnranked_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no user") << QByteArray(R"({"code":1,"rank":[]})");
        QTest::newRow("user null") << QByteArray(R"({"code":1,"user":null,"rank":[]})");
        QTest::newRow("user an empty list") << QByteArray(R"({"code":1,"user":[],"rank":[]})");
    }
    void noOwnEntryShowsTheVisitorUnranked() {
        QFETCH(QByteArray, reply);
        open(FakeReply::json(reply));
        QCOMPARE(screen->rankingLabel()->text(), QString("未上榜"));
        QCOMPARE(screen->nameLabel()->text(), QString());
        QCOMPARE(screen->guessPassLabel()->text(), QString("0天"));
        QCOMPARE(platform::alpha(screen->myRankingView()), 1.0);
    }

    // A reply that is no leaderboard shows no ranking and no panel (never
    // an unranked visitor read from nothing): the failure tip says so.
    void repliesThatShowNothing_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("panel");
        // Every row expects no panel: refused, failed, unparsable, or shaped unlike a leaderboard,
        // including ranks made of non-records.
        QTest::newRow("refused") << FakeReply::json(
                                        QByteArray(R"({"code":0,"user":{"ranking":1},"rank":[]})"))
                                 << false;
        QTest::newRow("failed") << FakeReply::json(QByteArray("{}"), 500) << false;
        QTest::newRow("not JSON") << FakeReply::raw("nope", "text/plain") << false;
        QTest::newRow("data a text") << FakeReply::json(QByteArray(R"({"code":1,"data":"x"})")) << false;
        QTest::newRow("rank not a list")
            << FakeReply::json(QByteArray(R"({"code":1,"user":{"ranking":3},"rank":{"a":1}})")) << false;
        QTest::newRow("user not an object")
            << FakeReply::json(QByteArray(R"({"code":1,"user":[1],"rank":[]})")) << false;
        QTest::newRow("rank of no records")
            << FakeReply::json(QByteArray(R"({"code":1,"user":{"ranking":"3"},"rank":[5,"x",null]})"))
            << false;
    }
    void repliesThatShowNothing() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, panel);
        open(reply);
        QCOMPARE(platform::alpha(screen->myRankingView()), panel ? 1.0 : 0.0);
        QVERIFY(rows().isEmpty());
        const QList<LMRTipView*> tips = screen->view()->findChildren<LMRTipView*>();
        QCOMPARE(tips.size(), panel ? 0 : 1);
        if (!panel) {
            QCOMPARE(tips.first()->content(), QStringLiteral("加载失败"));
            // The panel is not filled as an unranked visitor when there was nothing to read.
            QVERIFY(screen->rankingLabel()->text() != QStringLiteral("未上榜"));
        }
    }

    // At rest the first row stands below the own place's panel, whoever
    // looks, and the last one scrolls clear of the panel and of the bottom.
    void everyRowShowsClearOfThePanel_data() {
        QTest::addColumn<QString>("ak"); // empty: signed out
        QTest::addColumn<QJsonValue>("mine");
        QTest::newRow("signed out") << QString() << QJsonValue();
        QTest::newRow("painter") << "ak-painter" << QJsonValue(ranked(3, 12, "画师"));
        QTest::newRow("reader") << "ak-reader" << QJsonValue(ranked(0, 0, "读者"));
    }
    void everyRowShowsClearOfThePanel() {
        QFETCH(QString, ak);
        QFETCH(QJsonValue, mine);
        if (!ak.isEmpty()) w->signIn(ak);
        QJsonArray rank;
        // Twenty rows with days 40 down to 21, enough to need scrolling.
        for (int i = 1; i <= 20; ++i)
            rank.append(ranked(i, 41 - i, QStringLiteral("玩家%1").arg(i)));
        QJsonObject reply{{"code", 1}, {"rank", rank}};
        // The signed-out row sends no user key at all.
        if (!mine.isUndefined()) reply.insert("user", mine);
        open(FakeReply::json(gamekit::json(reply)));
        auto* list = screen->collectionView();
        QWidget* view = screen->view();
        // The panel's rectangle in the screen view's coordinates, for comparison with rows mapped
        // the same way.
        const QRect panel(screen->myRankingView()->mapTo(view, QPoint()), screen->myRankingView()->size());
        const auto row = [&](int item) {
            list->layoutIfNeeded();
            // Maps an item's layout frame through the viewport into view coordinates, at the
            // current offset.
            const QRect at = list->viewportRect(list->layoutAttributesForItem({0, item})->frame);
            return QRect(list->viewport()->mapTo(view, at.topLeft()), at.size());
        };
        QCOMPARE(platform::alpha(screen->myRankingView()), 1.0);
        QVERIFY2(!row(0).intersects(panel), qPrintable(QStringLiteral("row 1 at y %1").arg(row(0).y())));
        QVERIFY(view->rect().contains(row(0)));
        QVERIFY(list->cellForItemAtIndexPath({0, 0})->isVisibleTo(view));
        testsupport::saveScreenshot(
            w->window,
            QStringLiteral("guess-leaderboard-%1").arg(ak.isEmpty() ? QStringLiteral("signed-out") : ak));

        // Scrolled fully down, the last row (index 19) must sit clear of the panel and inside the
        // view.
        list->setContentOffset(list->maximumContentOffset());
        QVERIFY(!row(19).intersects(panel));
        QVERIFY(view->rect().contains(row(19)));
    }

    // After a failure a pull asks again, also one that starts on the own
    // place's panel over the list's top.
    void aPullFromThePanelAsksAgain() {
        // The first reply fails; the handler is then replaced so that the pull gets a real
        // leaderboard.
        open(FakeReply::json(QByteArray("{}"), 500));
        w->api.on("GET", "/api/guessLeaderboard",
                  FakeReply::json(
                      gamekit::json({{"code", 1}, {"user", ranked(4, 2, "我")}, {"rank", QJsonArray()}})));
        QWidget* panel = screen->myRankingView();
        const QPoint from = panel->mapTo(w->window, panel->rect().center());
        // At the panel's centre, childAt must find a widget that is neither the panel nor inside
        // it, and the drag is sent to that widget.
        QWidget* under = w->window->childAt(from);
        QVERIFY(under && !panel->isAncestorOf(under) && under != panel);
        const auto at = [&](int dy) { return under->mapFrom(w->window, from + QPoint(0, dy)); };
        QTest::mousePress(under, Qt::LeftButton, {}, at(0));
        // Drags 300 down in six 50-point steps before releasing.
        for (int i = 1; i <= 6; ++i)
            QTest::mouseMove(under, at(50 * i));
        QTest::mouseRelease(under, Qt::LeftButton, {}, at(300));
        // The pull sends a second request, and its reply sets the own ranking to 4.
        QVERIFY(w->api.waitFor(2, "/api/guessLeaderboard"));
        TRY_COMPARE(screen->rankingLabel()->text(), QString("4"));
    }

    void aReplyAfterTheScreenHasGoneDoesNothing() {
        FakeReply late = FakeReply::json(
            gamekit::json({{"code", 1}, {"user", ranked(1, 1, "a")}, {"rank", QJsonArray()}}));
        // The reply is held back 300 ms so that the pop comes first.
        late.delayMs = 300;
        w->api.on("GET", "/api/guessLeaderboard", late);
        testsupport::HandledReplies handled;
        screen = w->push<LMRGuessLeaderboardViewController>("LMRGuessLeaderboardViewController");
        QVERIFY(w->api.waitFor(1, "/api/guessLeaderboard"));
        w->nav->popViewController(false);
        QCoreApplication::processEvents();
        QVERIFY(handled.waitFor(1, "/api/guessLeaderboard"));
        QCoreApplication::processEvents();
        // After the late reply only the world's base screen remains on the stack: nothing was
        // pushed by the reply.
        QCOMPARE(w->nav->viewControllers(), QList<platform::ViewController*>{w->screen});
    }
};

LUMORA_TEST(ActivityListTest)
LUMORA_TEST(GuessLeaderboardTest)
#include "tst_activity_list.moc"
