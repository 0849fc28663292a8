/*
 * Drives the user-comments screen against a fake HTTP layer and checks which requests it sends,
 * which of its six lists it shows, and how those lists page, refresh and fail. init builds a fresh
 * world before each test, signs in, and routes both comment paths to pages. pages is a fake server
 * whose replies depend only on the request's type and lastId. The screen is always pushed for uid
 * 10001. The helpers read the visible list and the highlighted kind button from the widgets
 * themselves. Indicator timing is checked by advancing the platform scheduler by hand.
 */
#include "CommentsTestKit.h"
#include "support/Patience.h"

#include "community/CommunityModule.h"
#include "community/LMRMessageCells.h"
#include "community/LMRUserCommentsViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SegmentedControl.h"
#include "shell/LMRTipView.h"
#include "shell/Palette.h"
#include "shell/ScreenRegistry.h"
#include "support/ListTestHelpers.h"
#include "support/TestRegistry.h"

using testsupport::FakeReply;
using testsupport::idsOf;

namespace {

// Segment 0 lists read kReceived and segment 1 lists read kSent, as eachListAsksForItsKind checks.
const QString kReceived = QStringLiteral("/comment/history");
const QString kSent = QStringLiteral("/comment/my");

// A page of `n` comment items with ids `first` downwards, their kinds in
// turn painting, daily post, article.
QByteArray commentItems(qint64 first, int n) {
    // Kinds cycle with the row index, so rows 0, 1 and 2 of any page are a painting, a daily post
    // and an article; rowsOpenTheirWork relies on this order.
    static const char* kinds[] = {"paint", "daily", "article"};
    QJsonArray data;
    for (int i = 0; i < n; ++i) {
        const qint64 id = first - i;
        // Each field follows from the row so tests can predict it: pid is id + 1000, odd rows are
        // painters, and content repeats i % 4 + 1 times, so row 2 holds three copies and row 0
        // one; timestamps drop 900 s per row.
        data.append(QJsonObject{{"id", id},
                                {"pid", id + 1000},
                                {"uid", 40 + i},
                                {"nickname", QStringLiteral("路人%1").arg(id)},
                                {"role", i % 2 ? "painter" : "user"},
                                {"content", QStringLiteral("第%1条评论，").arg(id).repeated(i % 4 + 1)},
                                {"timestamp", 1'700'000'000 - 900 * i},
                                {"type", kinds[i % 3]}});
    }
    return testsupport::envelope(data);
}

// Pages of ten items, ids from 100 × type downwards, until lastId reaches
// 30 items.
FakeReply pages(const testsupport::RecordedRequest& request) {
    // Each kind gets its own id range: type 3 starts at 300, type 1 at 100 and type 6 at 600. A
    // request without lastId is treated as if lastId were top + 1.
    const qint64 type = request.queryValue("type").toLongLong();
    const qint64 top = 100 * type;
    const qint64 last = request.hasQuery("lastId") ? request.queryValue("lastId").toLongLong() : top + 1;
    // n counts the ids left above top - 30, capped at 10. For type 3, no lastId gives 301 - 270 -
    // 1 = 30, so 10 items, ids 300..291. lastId 291 gives ids 290..281, lastId 281 gives 280..271,
    // and lastId 271 gives 0, an empty page; each kind thus has exactly 30 items.
    const int n = int(qBound(qint64(0), last - (top - 30) - 1, qint64(10)));
    return FakeReply::json(commentItems(last - 1, n));
}

} // namespace

// w is rebuilt by init and dropped by cleanup around every test function and data row, so routes,
// request logs and screens never carry over.
class UserCommentsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<comments::World> w;

    // Builds the screen through the registry with the uid argument and pushes it without
    // animation, so it is on top at once.
    LMRUserCommentsViewController* push(qint64 uid = 10001) {
        auto* screen = static_cast<LMRUserCommentsViewController*>(
            shell::ScreenRegistry::make("LMRUserCommentsViewController", {{"uid", uid}}));
        w->nav->pushViewController(screen, false);
        return screen;
    }
    // nullptr means either no list or more than one is visible, so comparing against a table also
    // fails when two lists show at once.
    static LMRCommentsTableView* shown(LMRUserCommentsViewController* screen) {
        LMRCommentsTableView* visible = nullptr;
        for (LMRCommentsTableView* list : screen->tables())
            if (!list->isHidden()) {
                if (visible) return nullptr; // more than one
                visible = list;
            }
        return visible;
    }
    // Returns the index of the button titled in the chosen colour, -1 if none is, or -2 if any
    // button has a colour that is neither chosen nor black; if several are chosen, the last one
    // wins.
    static int chosenButton(LMRUserCommentsViewController* screen) {
        int chosen = -1;
        for (int i = 0; i < screen->headBtns().size(); ++i) {
            const QColor colour = screen->headBtns()[i]->titleColor();
            if (colour == palette::CommentKindChosen)
                chosen = i;
            else if (colour != QColor(Qt::black))
                return -2;
        }
        return chosen;
    }
    // Clicks the centre of the segment's rectangle, so the switch goes through the control's own
    // mouse handling.
    static void choose(LMRUserCommentsViewController* screen, int segment) {
        platform::SegmentedControl* segments = screen->segmentedControl();
        QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(segment).center());
    }
    static void tap(LMRUserCommentsViewController* screen, int button) {
        QTest::mouseClick(screen->headBtns()[button], Qt::LeftButton);
    }

private slots:
    // Both paths share the pages handler because it ignores the path; tests that need other
    // answers override a route after this.
    void init() {
        community::install();
        w = std::make_unique<comments::World>();
        w->signIn("AK-MINE", 7);
        w->api.on("GET", kReceived, &pages);
        w->api.on("GET", kSent, &pages);
    }
    void cleanup() { w.reset(); }

    // Only the first list asks at first; each choice asks its list's path and
    // kind, for the user of the page (not the one signed in), and only that
    // list is shown.
    void eachListAsksForItsKind_data() {
        QTest::addColumn<int>("segment");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        // Button 0 maps to type 3, button 1 to type 1 and button 2 to type 6, the same in both
        // segments; the six rows cover all six lists.
        QTest::newRow("收到 日常") << 0 << 0 << kReceived << "3";
        QTest::newRow("收到 画作") << 0 << 1 << kReceived << "1";
        QTest::newRow("收到 文章") << 0 << 2 << kReceived << "6";
        QTest::newRow("发出 日常") << 1 << 0 << kSent << "3";
        QTest::newRow("发出 画作") << 1 << 1 << kSent << "1";
        QTest::newRow("发出 文章") << 1 << 2 << kSent << "6";
    }
    void eachListAsksForItsKind() {
        QFETCH(int, segment);
        QFETCH(int, button);
        QFETCH(QString, path);
        LMRUserCommentsViewController* screen = push();
        QVERIFY(screen->hidesBottomBarWhenPushed());
        QVERIFY(!w->nav->isNavigationBarHidden());
        // Six lists exist from the start: three kinds under each of two segments.
        QCOMPARE(screen->tables().size(), 6);
        // On push, before any choice, the only request is the received list of type 3.
        QVERIFY(w->api.waitFor(1));
        QCOMPARE(w->api.last().path, kReceived);
        QCOMPARE(w->api.last().queryValue("type"), QString("3"));
        QVERIFY(testsupport::pageSettled(screen->tables()[0]));
        // Segment 1 asks for its first list, table 3, as soon as it is chosen; it must settle
        // before the tap so the counts below are exact.
        if (segment == 1) {
            choose(screen, 1);
            QVERIFY(testsupport::pageSettled(screen->tables()[3]));
        }
        tap(screen, button);
        // Tables are ordered by segment first, so index = segment * 3 + button, and segment 1
        // button 2 is table 5.
        const int index = segment * 3 + button;
        QCOMPARE(shown(screen), screen->tables()[index]);
        QVERIFY(testsupport::pageSettled(screen->tables()[index]));
        QCOMPARE(w->api.last().path, path);
        // A first page carries only type and uid, and uid is the pushed 10001, not the signed-in
        // account.
        QCOMPARE(w->api.last().queryKeys(), (QStringList{"type", "uid"}));
        QTEST(w->api.last().queryValue("type"), "type");
        QCOMPARE(w->api.last().queryValue("uid"), QString("10001"));
        // Each list's cache key equals the static key at its index. Expected request counts:
        // segment 0 button 0 makes only the push request (1); segment 0 buttons 1 and 2 add one
        // (2); segment 1 button 0 reuses table 3, already filled by the switch (2); segment 1
        // buttons 1 and 2 add a third.
        QCOMPARE(screen->tables()[index]->kCache(), LMRCommentsTableView::keys()[index]);
        // A list that received items does not ask again when chosen again.
        QCOMPARE(w->api.count(), segment == 1 && button > 0 ? 3 : index == 0 ? 1 : 2);
    }

    // Title, kind strip and the first list; rows as tall as their text.
    void theScreenAsBuilt() {
        LMRUserCommentsViewController* screen = push();
        LMRCommentsTableView* list = screen->tables().first();
        QVERIFY(testsupport::pageSettled(list));
        QCOMPARE(screen->segmentedControl()->titleForSegment(0), QStringLiteral("收到"));
        QCOMPARE(screen->segmentedControl()->titleForSegment(1), QStringLiteral("发出"));
        // The segmented control takes half of the 375 pt width.
        QCOMPARE(screen->segmentedControl()->width(), 375 / 2);
        QCOMPARE(screen->headBtns()[0]->title(), QStringLiteral("日常"));
        // The three 60 × 40 buttons are centred as a group spanning 180 pt, starting at (375 -
        // 180) / 2 = 97, so button 2 sits at x 217.
        QCOMPARE(screen->headBtns()[2]->geometry(), QRect(2 * 60 + (375 - 180) / 2, 0, 60, 40));
        QCOMPARE(chosenButton(screen), 0);
        // Under this test's translucent bar everything starts below it; the
        // list ends at the screen's foot.
        QCOMPARE(list->geometry(), QRect(0, 64 + 30, 375, 667 - 64 - 30));
        QCOMPARE(idsOf(list).size(), 10);
        // Row 2 must report the height commentRowHeight gives its own content; with three copies
        // of its text it must be taller than row 0.
        const LMRMessageListModelPtr third = list->rows()[2];
        QCOMPARE(*list->delegate()->heightForRowAtIndexPath(list, {0, 2}),
                 LMRMessageListModel::commentRowHeight(third->content));
        QVERIFY(third->contentHeight > list->rows()[0]->contentHeight);
        // The list is laid out first so the cell for row 1 can be fetched.
        list->layoutIfNeeded();
        auto* cell = qobject_cast<LMRMessageCommentTableViewCell*>(list->cellForRowAtIndexPath({0, 1}));
        QVERIFY(cell);
        // Row 1 has id 299 and an odd index, so it is a painter row, and the avatar's V icon is
        // shown.
        QCOMPARE(cell->nickNameLabel()->text(), QStringLiteral("路人299"));
        QVERIFY(!cell->avatarVIcon()->isHidden());
        QVERIFY(!testsupport::saveScreenshot(w->window, "my-comments").isEmpty());
    }

    // Each segment keeps the kind last chosen under it.
    void segmentsKeepTheirKind() {
        LMRUserCommentsViewController* screen = push();
        // Button 1 is chosen under segment 0, then segment 1 shows its own kind, still 0, so table
        // 3 is shown.
        tap(screen, 1);
        choose(screen, 1);
        QVERIFY(!screen->isGet());
        QCOMPARE(shown(screen), screen->tables()[3]);
        QCOMPARE(chosenButton(screen), 0);
        tap(screen, 2);
        QCOMPARE(shown(screen), screen->tables()[5]);
        // Going back to segment 0 restores its button 1 and table 1, and returning to segment 1
        // restores button 2 and table 5, leaving the two indexes at 1 and 2.
        choose(screen, 0);
        QCOMPARE(shown(screen), screen->tables()[1]);
        QCOMPARE(chosenButton(screen), 1);
        choose(screen, 1);
        QCOMPARE(shown(screen), screen->tables()[5]);
        QCOMPARE(chosenButton(screen), 2);
        QCOMPARE(screen->currentGetIndex(), 1);
        QCOMPARE(screen->currentPostIndex(), 2);
    }

    // A list whose first page was empty (or failed) asks again each time it
    // is chosen; one that received items does not.
    void onlyAListWithoutItemsAsksAgain() {
        // Type 1 on the received path now answers with an empty list; every other request still
        // goes to pages.
        w->api.on("GET", kReceived, [](const testsupport::RecordedRequest& request) {
            return request.queryValue("type") == "1" ? FakeReply::json(testsupport::envelope(QJsonArray()))
                                                     : pages(request);
        });
        LMRUserCommentsViewController* screen = push();
        QVERIFY(testsupport::pageSettled(screen->tables()[0]));
        // Two rounds to button 1 and back: table 0 has items and never asks again, while the empty
        // table 1 asks each time, giving 1 + 2 = 3 received requests.
        for (int round = 1; round <= 2; ++round) {
            tap(screen, 1);
            QVERIFY(testsupport::pageSettled(screen->tables()[1]));
            tap(screen, 0);
        }
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kReceived), 3);
        // After two fetches the empty list still reports first enter, while the filled one no
        // longer does.
        QVERIFY(screen->tables()[1]->isFirstEnter());
        QVERIFY(!screen->tables()[0]->isFirstEnter());
    }

    // Later pages: lastId, type and the user under uid and id. Drag ends
    // while a page is under way start nothing; a pull of 108 pt refreshes.
    void pagingAndRefresh() {
        LMRCommentsTableView* list = push()->tables().first();
        QVERIFY(testsupport::pageSettled(list));
        list->show();
        w->api.clearLog();
        // The log is cleared so the count below sees only later requests. A pull ending 107 pt
        // down, one short of the 108 used below, must leave the list idle.
        testsupport::dragEndsAt(list, -107);
        QCOMPARE(list->requestStatus(), LoadState::Idle);

        // Replies now take 300 ms, so the next drags land while the page request is still loading.
        w->api.on("GET", kReceived, [](const testsupport::RecordedRequest& request) {
            FakeReply reply = pages(request);
            reply.delayMs = 300;
            return reply;
        });
        testsupport::dragNearTheEnd(list);
        QCOMPARE(list->requestStatus(), LoadState::Loading);
        // A deep pull and another drag near the end while loading; the count of 1 below shows
        // neither one started a request.
        testsupport::dragEndsAt(list, -200);
        testsupport::dragNearTheEnd(list);
        QVERIFY(testsupport::pageSettled(list));
        QCOMPARE(w->api.count(kReceived), 1);
        const testsupport::RecordedRequest next = w->api.last(kReceived);
        QStringList keys = next.queryKeys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"id", "lastId", "type", "uid"}));
        // lastId is the smallest id of the first page (300..291), so it is 291, and the second
        // page adds 290..281 for 20 rows.
        QCOMPARE(next.queryValue("lastId"), QString("291"));
        QCOMPARE(next.queryValue("type"), QString("3"));
        QCOMPARE(next.queryValue("uid"), QString("10001"));
        // Paging requests carry the page user's uid under both uid and id; the keys were sorted so
        // the comparison ignores their order.
        QCOMPARE(next.queryValue("id"), QString("10001"));
        QCOMPARE(idsOf(list).size(), 20);

        // A pull of exactly 108 pt starts a refresh; it sends only the first-page keys and
        // replaces the 20 rows with a fresh 10.
        testsupport::dragEndsAt(list, -108);
        QVERIFY(list->refreshControl()->isRefreshing());
        QVERIFY(testsupport::pageSettled(list));
        QCOMPARE(w->api.last(kReceived).queryKeys(), (QStringList{"type", "uid"}));
        QCOMPARE(idsOf(list).size(), 10);
    }

    // A list whose first page brings nothing says why: the server's reason,
    // else "加载失败".
    void anEmptyListSaysWhy_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("told");
        QTest::newRow("refused with a reason")
            << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "请先登录")) << "请先登录";
        QTest::newRow("no answer") << FakeReply{200, {}, "application/json", 0, true} << "加载失败";
    }
    void anEmptyListSaysWhy() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, told);
        // The route is set before the push so the very first page fails. Exactly one tip view in
        // the navigation view must carry the expected text, so a second tip would fail the
        // comparison.
        w->api.on("GET", kReceived, reply);
        LMRCommentsTableView* list = push()->tables().first();
        QVERIFY(testsupport::pageSettled(list));
        QVERIFY(list->blankAfterFailure());
        QStringList tips;
        for (auto* tip : w->nav->view()->findChildren<LMRTipView*>())
            tips << tip->content();
        QCOMPARE(tips, QStringList{told});
    }

    // A page that is not accepted keeps the rows; the indicator stops 0.3 s
    // after it.
    void badPagesKeepTheRows_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("refused") << FakeReply::json(testsupport::envelope(QJsonArray(), 0, "失败"));
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html");
        QTest::newRow("server error") << FakeReply::json(QByteArray("{}"), 500);
    }
    void badPagesKeepTheRows() {
        QFETCH(FakeReply, reply);
        LMRCommentsTableView* list = push()->tables().first();
        QVERIFY(testsupport::pageSettled(list));
        // The failing route replaces pages only after the first page has filled the list, so the
        // 120 pt pull is a refresh that fails.
        w->api.on("GET", kReceived, reply);
        testsupport::dragEndsAt(list, -120);
        QVERIFY(testsupport::pageSettled(list));
        QCOMPARE(list->requestStatus(), LoadState::Failed);
        QCOMPARE(idsOf(list).size(), 10);
        // Scheduler time is advanced by hand: the indicator still spins at 299 ms and stops at 300
        // ms.
        platform::Scheduler::instance().advance(299);
        QVERIFY(list->refreshControl()->isRefreshing());
        platform::Scheduler::instance().advance(1);
        QVERIFY(!list->refreshControl()->isRefreshing());
    }

    // Rows open painting, daily post and article with their pid.
    void rowsOpenTheirWork() {
        LMRCommentsTableView* list = push()->tables().first();
        QVERIFY(testsupport::pageSettled(list));
        const QStringList screens{"LMROriginalPaintingDetailViewController", "LMRDalilyDetailViewController",
                                  "LMRNewsDetailViewController"};
        for (int row = 0; row < 3; ++row) {
            // Selection is driven through the delegate. Row r has id 300 - r, so the opened screen
            // must get pid 1300 - r; popping restores the list screen for the next row.
            list->delegate()->didSelectRowAtIndexPath(list, {0, row});
            platform::ViewController* opened = w->nav->topViewController();
            QCOMPARE(shell::screenNameOf(opened), screens[row]);
            QCOMPARE(shell::screenArgsOf(opened).value("pid").toLongLong(), 300 - row + 1000);
            w->nav->popViewController(false);
        }
    }

    // An answer after the screen was popped touches nothing.
    void anAnswerAfterThePopTouchesNothing() {
        // Answers are held back 200 ms, so the pop happens while the first request is still under
        // way.
        w->api.on("GET", kReceived, [](const testsupport::RecordedRequest& request) {
            FakeReply reply = pages(request);
            reply.delayMs = 200;
            return reply;
        });
        QPointer<LMRUserCommentsViewController> screen = push();
        QPointer<LMRCommentsTableView> list = screen->tables().first();
        QVERIFY(w->api.waitFor(1, kReceived));
        w->nav->popViewController(false);
        // TRY_VERIFY retries until both guarded pointers are null, so the screen and its list are
        // destroyed before the answer arrives.
        TRY_VERIFY(!screen && !list);
        QVERIFY(w->api.waitForAnswered(1, kReceived));
        // After the answer is delivered, flush and a 1000 ms scheduler advance run any queued work
        // or timers tied to it while the screen and list are already gone.
        w->flush();
        platform::Scheduler::instance().advance(1000);
    }
};

LUMORA_TEST(UserCommentsTest)
#include "tst_user_comments.moc"
