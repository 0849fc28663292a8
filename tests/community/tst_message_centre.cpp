/*
 * Tests for the message centre screen, run in a comments::World whose fake API serves generated
 * comment and like pages and small JPEG images. Each test pushes an LMRMessageViewController onto
 * the world's navigation stack and checks one behaviour: reading records from JSON, the cache
 * round trip, cached rows shown before the first pages, answers to the first page, paging by drag,
 * reloading when a flag is set, opening works from rows, and answers that arrive after the screen
 * is gone. init builds a fresh world before each test and cleanup drops it afterwards.
 */
#include "CommentsTestKit.h"
#include "support/Patience.h"

#include "community/CommunityModule.h"
#include "community/LMRMessageCells.h"
#include "community/LMRMessageViewController.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SegmentedControl.h"
#include "shell/LMRTipView.h"
#include "shell/ScreenRegistry.h"
#include "support/ListTestHelpers.h"
#include "support/Pictures.h"
#include "support/TestRegistry.h"

#include <QImage>

using comments::kComments;
using comments::kLikes;
using testsupport::FakeReply;
using testsupport::idsOf;

namespace {

// Message items with ids `first` downwards, their kinds in turn paint,
// daily, article.
QByteArray items(const QString& base, qint64 first, int n, int code = 1) {
    // Kinds cycle by i % 3, so row 0 is a paint, row 1 a daily and row 2 an article.
    // rowsOpenTheirWork relies on this order.
    static const char* kinds[] = {"paint", "daily", "article"};
    QJsonArray data;
    for (int i = 0; i < n; ++i) {
        // Ids count down from first, so first = 100 and n = 10 give 100 to 91. The pid is the id
        // plus 1000, written as text, so id 200 gets pid "1200".
        const qint64 id = first - i;
        // Role alternates by i % 2, so odd rows are painters. Content repeats i % 3 + 1 times, so
        // row 2 carries three copies of its text and lays out taller than row 0. Timestamps step
        // back 600 s per row.
        data.append(
            QJsonObject{{"id", id},
                        {"pid", QString::number(id + 1000)},
                        {"uid", 40 + i},
                        {"nickname", QStringLiteral("路人%1").arg(id)},
                        {"avatar", base + "/img/avatar.jpg"},
                        {"role", i % 2 ? "painter" : "user"},
                        {"content", QStringLiteral("第%1条评论，说了好些话。").arg(id).repeated(i % 3 + 1)},
                        {"picture", base + "/img/work.jpg"},
                        {"timestamp", 1'700'000'000 - 600 * i},
                        {"type", kinds[i % 3]}});
    }
    // code is passed to the envelope. The tests use 0 for a refused answer.
    return testsupport::envelope(data, code);
}

} // namespace

// w is rebuilt in init and released in cleanup, so no test sees another test's fake API,
// navigation stack or replies.
class MessageCentreTest : public QObject {
    Q_OBJECT
    std::unique_ptr<comments::World> w;

    // Makes the screen by its registered name and pushes it without animation. It needs w, so it
    // only works after init.
    LMRMessageViewController* push() {
        auto* centre =
            static_cast<LMRMessageViewController*>(shell::ScreenRegistry::make("LMRMessageViewController"));
        w->nav->pushViewController(centre, false);
        return centre;
    }

private slots:
    void init() {
        // The module is installed before the world is built. The replies below are registered only
        // after sign-in.
        community::install();
        w = std::make_unique<comments::World>();
        w->signIn("AK-MSG", 7);
        w->api.on("GET", "/img/avatar.jpg",
                  FakeReply::raw(testsupport::jpeg(QColor("#5BC0DE"), 60, 60), "image/jpeg"));
        w->api.on("GET", "/img/work.jpg",
                  FakeReply::raw(testsupport::jpeg(QColor("#F0AD4E"), 60, 60), "image/jpeg"));
        // Default first pages: comments have ids 100 to 91 and likes have ids 200 to 191, ten
        // each.
        w->api.on("GET", kComments, FakeReply::json(items(w->api.baseUrl(), 100, 10)));
        w->api.on("GET", kLikes, FakeReply::json(items(w->api.baseUrl(), 200, 10)));
    }
    void cleanup() { w.reset(); }

    void recordsReadTheirJson_data() {
        QTest::addColumn<QVariantMap>("json");
        QTest::addColumn<qint64>("type");
        QTest::addColumn<qint64>("role");
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<double>("contentHeight");
        // Expected mapping: "paint" gives type 1, "daily" 2 and "article" 3, and "painter" gives
        // role 1. A uid given as text reads the same as a number.
        QTest::newRow("painting by a painter")
            << QVariantMap{{"type", "paint"}, {"role", "painter"}, {"uid", 12}} << 1ll << 1ll << 12ll << 0.0;
        QTest::newRow("article, uid as text")
            << QVariantMap{{"type", "article"}, {"role", "user"}, {"uid", "12"}} << 3ll << 0ll << 12ll << 0.0;
        // Matching is case-sensitive: "Paint" and "Painter" fall through to type 2 and role 0, as
        // does an empty or missing kind.
        QTest::newRow("other kinds are daily posts")
            << QVariantMap{{"type", "Paint"}, {"role", "Painter"}} << 2ll << 0ll << 0ll << 0.0;
        QTest::newRow("daily") << QVariantMap{{"type", "daily"}} << 2ll << 0ll << 0ll << 0.0;
        QTest::newRow("empty kind") << QVariantMap{{"type", ""}} << 2ll << 0ll << 0ll << 0.0;
        QTest::newRow("nothing") << QVariantMap{{"uid", QVariant()}} << 2ll << 0ll << 0ll << 0.0;
        // A textual height of "95.7" is expected to read as 95.0.
        QTest::newRow("height as a whole number")
            << QVariantMap{{"contentHeight", "95.7"}} << 2ll << 0ll << 0ll << 95.0;
    }
    void recordsReadTheirJson() {
        QFETCH(QVariantMap, json);
        // Each QTEST below compares a field of the record with the column of the same name in the
        // current data row.
        const LMRMessageListModel m(json);
        QTEST(m.type, "type");
        QTEST(m.role, "role");
        QTEST(m.uid.toInt(), "uid");
        QTEST(m.contentHeight, "contentHeight");
    }

    // Ids keep their kind, the height its fraction, role and type their numbers.
    void recordsSurviveTheirArchive() {
        // The first record uses numeric ids and the second uses text ids. This checks that the
        // archive keeps each id's variant type.
        auto number = std::make_shared<LMRMessageListModel>(QVariantMap{
            {"id", 7}, {"pid", 3001}, {"type", "article"}, {"role", "painter"}, {"timestamp", 9}});
        number->contentHeight = 95.7;
        auto text = std::make_shared<LMRMessageListModel>(
            QVariantMap{{"id", "a7"}, {"pid", "p9"}, {"nickname", "乙"}});
        // saveRecords reports success, and records() reads the list back in the order it was
        // saved.
        QVERIFY(CacheManager::saveRecords(QList<LMRMessageListModelPtr>{number, text},
                                          LMRConstant::KeyMessageCommentList));
        const auto back = CacheManager::records<LMRMessageListModel>(LMRConstant::KeyMessageCommentList);
        QCOMPARE(back.size(), 2);
        // The id was given as an int, but it comes back as a LongLong.
        QCOMPARE(back[0]->Id.typeId(), QMetaType::LongLong);
        QCOMPARE(back[0]->Id.toLongLong(), 7);
        QCOMPARE(back[0]->pid.toLongLong(), 3001);
        QCOMPARE(back[0]->contentHeight, 95.7);
        QCOMPARE(back[0]->type, 3);
        QCOMPARE(back[0]->role, 1);
        QCOMPARE(back[0]->timestamp, 9);
        QCOMPARE(back[1]->Id, QVariant(QStringLiteral("a7")));
        QCOMPARE(back[1]->pid, QVariant(QStringLiteral("p9")));
        QCOMPARE(back[1]->nickname, QStringLiteral("乙"));
    }

    // Cached rows at once; both first pages, without parameters, at set-up;
    // comment rows as tall as their text, like rows 85.
    void cacheFirstThenBothFirstPages() {
        // One cached row, id 1, is saved before the push. The list shows it at once while the
        // first page is still loading.
        const auto cached =
            std::make_shared<LMRMessageListModel>(QVariantMap{{"id", 1}, {"content", "旧的"}});
        cached->contentHeight = 77;
        CacheManager::saveRecords(QList<LMRMessageListModelPtr>{cached}, LMRConstant::KeyMessageCommentList);
        LMRMessageViewController* centre = push();
        QVERIFY(centre->hidesBottomBarWhenPushed());
        QVERIFY(!w->nav->isNavigationBarHidden());
        LMRMessageListTableView* comments = centre->commentTableView();
        LMRMessageListTableView* likes = centre->likedTableView();
        QCOMPARE(idsOf(comments), QStringList{"1"});
        QCOMPARE(comments->requestStatus(), LoadState::Loading);
        // The liked list starts hidden because the first segment is selected.
        QVERIFY(likes->isHidden());
        QCOMPARE(centre->segmentedControl()->titleForSegment(0), QStringLiteral("评论"));
        QCOMPARE(centre->segmentedControl()->titleForSegment(1), QStringLiteral("Liked"));
        QCOMPARE(centre->segmentedControl()->size(), QSize(150, 30));

        // pageSettled waits until each list's first page has landed, so the request counts below
        // cover set-up only.
        QVERIFY(testsupport::pageSettled(comments) && testsupport::pageSettled(likes));
        QCOMPARE(w->api.count(kComments), 1);
        QCOMPARE(w->api.count(kLikes), 1);
        QVERIFY(w->api.last(kComments).queryKeys().isEmpty());
        QVERIFY(w->api.last(kLikes).queryKeys().isEmpty());
        QCOMPARE(idsOf(comments).size(), 10);
        QCOMPARE(idsOf(comments).first(), QString("100"));
        // After the first page, the liked cache holds exactly that page's ten rows.
        QCOMPARE(CacheManager::records<LMRMessageListModel>(LMRConstant::KeyMessageLikedList).size(), 10);
        const LMRMessageListModelPtr first = comments->rows().first();
        // A comment row's height comes from commentRowHeight of its content. Row 2 has three
        // copies of its text, so it is taller than row 0. Liked rows use a fixed 85.
        QCOMPARE(first->contentHeight, LMRMessageListModel::commentRowHeight(first->content));
        QVERIFY(comments->rows()[2]->contentHeight > first->contentHeight); // a longer text
        QCOMPARE(*comments->delegate()->heightForRowAtIndexPath(comments, {0, 2}),
                 comments->rows()[2]->contentHeight);
        QCOMPARE(*likes->delegate()->heightForRowAtIndexPath(likes, {0, 0}), 85.0);

        comments->layoutIfNeeded();
        // Retries until the avatar image has finished loading, so the screenshot shows the image
        // rather than a placeholder.
        TRY_VERIFY(!qobject_cast<LMRMessageCellBase*>(comments->cellForRowAtIndexPath({0, 0}))
                        ->avatarImage()
                        ->isLoading());
        QVERIFY(!testsupport::saveScreenshot(w->window, "message-centre-comments").isEmpty());
        platform::SegmentedControl* segments = centre->segmentedControl();
        // Clicks the centre of the second segment's rectangle to switch to the liked list.
        QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(1).center());
        QCOMPARE(segments->selectedSegmentIndex(), 1);
        QVERIFY(comments->isHidden() && !likes->isHidden());
        likes->layoutIfNeeded();
        auto* liked = qobject_cast<LMRMessageCellBase*>(likes->cellForRowAtIndexPath({0, 1}));
        TRY_VERIFY(!liked->paintImageView()->isLoading());
        // Rows made while the hidden list was grabbed with the window paint once shown.
        for (platform::TableViewCell* cell : likes->visibleCells())
            QVERIFY(cell->updatesEnabled());
        QVERIFY(!testsupport::saveScreenshot(w->window, "message-centre-likes").isEmpty());
    }

    // An empty first page empties the list and its cache; a refused, unreadable
    // or failed page keeps both; the indicator stops 0.3 s after either.
    void firstPageAnswers_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("status");
        // status holds a LoadState value as an int. The empty and not-a-list rows expect one
        // state, while refused, unreadable and server-error pages expect another.
        QTest::newRow("empty") << FakeReply::json(testsupport::envelope(QJsonArray())) << 0 << 2;
        // Two items with code 0 and an empty base. The expected 10 rows show that a refused page's
        // items are not taken.
        QTest::newRow("refused") << FakeReply::json(items("", 5, 2, 0)) << 10 << 3;
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << 10 << 3;
        QTest::newRow("server error") << FakeReply::json(QByteArray("{}"), 500) << 10 << 3;
        // Data that is an object rather than a list keeps the ten rows but ends in the same state
        // as an empty page.
        QTest::newRow("data not a list")
            << FakeReply::json(testsupport::envelope(QJsonObject{{"a", 1}})) << 10 << 2;
    }
    void firstPageAnswers() {
        QFETCH(FakeReply, reply);
        LMRMessageListTableView* list = push()->commentTableView();
        QVERIFY(testsupport::pageSettled(list));
        w->api.on("GET", kComments, reply);
        // A drag ending at -108 starts a refresh. dragEndsPageAndRefresh shows that -107 does not.
        testsupport::dragEndsAt(list, -108);
        QVERIFY(list->refreshControl()->isRefreshing());
        QCOMPARE(list->requestStatus(), LoadState::Loading);
        QVERIFY(testsupport::pageSettled(list));
        QTEST(int(list->rows().size()), "rows");
        QTEST(int(CacheManager::records<LMRMessageListModel>(LMRConstant::KeyMessageCommentList).size()),
              "rows");
        {
            QFETCH(int, status);
            QCOMPARE(list->requestStatus(), LoadState(status));
        }
        // The cache key still exists in every case, including the empty page, which leaves an
        // empty cache behind.
        QVERIFY(CacheManager::hasCache(LMRConstant::KeyMessageCommentList));
        // The indicator is still on after 299 ms and off at 300 ms, counted on the test scheduler
        // from the moment the page settled.
        platform::Scheduler::instance().advance(299);
        QVERIFY(list->refreshControl()->isRefreshing());
        platform::Scheduler::instance().advance(1);
        QVERIFY(!list->refreshControl()->isRefreshing());
    }

    // A list left empty by its first page says why in the failure tip: the
    // server's reason when it gave one, else "加载失败".
    void anEmptyListSaysWhyItsFirstPageFailed_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("told");
        // A refusal with null data, code 0 and a message. That message should appear as the tip
        // text.
        QTest::newRow("refused with a reason")
            << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "请先登录")) << "请先登录";
        // A bare code 0 with no message falls back to "加载失败".
        QTest::newRow("refused without one") << FakeReply::json(QByteArray(R"({"code":0})")) << "加载失败";
        QTest::newRow("server error") << FakeReply::json(QByteArray("{}"), 500) << "加载失败";
        QTest::newRow("data not a list")
            << FakeReply::json(testsupport::envelope(QJsonValue("none"))) << "加载失败";
    }
    void anEmptyListSaysWhyItsFirstPageFailed() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, told);
        w->api.on("GET", kComments, reply);
        LMRMessageViewController* centre = push();
        QVERIFY(testsupport::pageSettled(centre->commentTableView()));
        // There is no cache and the first page failed, so the list is blank and exactly one tip is
        // expected.
        QVERIFY(centre->commentTableView()->blankAfterFailure());
        QStringList tips;
        for (auto* tip : w->nav->view()->findChildren<LMRTipView*>())
            tips << tip->content();
        QCOMPARE(tips, QStringList{told});
    }

    // Drag ends: not quite far enough does nothing; near the end the next
    // page after the last id; nothing while a page is under way; an empty
    // page ends paging.
    void dragEndsPageAndRefresh() {
        // The liked list is shown explicitly, because the first segment keeps it hidden after the
        // push.
        LMRMessageListTableView* list = push()->likedTableView();
        QVERIFY(testsupport::pageSettled(list));
        list->show();
        // The log is cleared so the counts below cover only requests made by dragging.
        w->api.clearLog();
        testsupport::dragEndsAt(list, -107);
        QCOMPARE(list->requestStatus(), LoadState::Idle);

        // The next page has ids 190 to 188 and is delayed 300 ms, so the following drags land
        // while it is still loading.
        FakeReply slow = FakeReply::json(items(w->api.baseUrl(), 190, 3));
        slow.delayMs = 300;
        w->api.on("GET", kLikes, slow);
        testsupport::dragNearTheEnd(list);
        QCOMPARE(list->requestStatus(), LoadState::Loading);
        // Both a refresh drag and a second near-the-end drag during that load are ignored, which
        // is why the count below is 1.
        testsupport::dragEndsAt(list, -200);
        testsupport::dragNearTheEnd(list);
        QVERIFY(testsupport::pageSettled(list));
        QCOMPARE(w->api.count(kLikes), 1);
        QCOMPARE(w->api.last(kLikes).queryKeys(), QStringList{"lastId"});
        // lastId is 191, the last id of the first page (200 to 191).
        QCOMPARE(w->api.last(kLikes).queryValue("lastId"), QString("191"));
        // 10 + 3 = 13 rows, and the cache grows to the same 13.
        QCOMPARE(idsOf(list).size(), 13);
        QCOMPARE(CacheManager::records<LMRMessageListModel>(LMRConstant::KeyMessageLikedList).size(), 13);

        // An empty next page sets noMore. After that, a near-the-end drag sends nothing, so the
        // count stays at 2.
        w->api.on("GET", kLikes, FakeReply::json(testsupport::envelope(QJsonArray())));
        testsupport::dragNearTheEnd(list);
        QVERIFY(testsupport::pageSettled(list));
        QVERIFY(list->noMore());
        QCOMPARE(idsOf(list).size(), 13);
        testsupport::dragNearTheEnd(list);
        QCOMPARE(list->requestStatus(), LoadState::Idle);
        QCOMPARE(w->api.count(kLikes), 2);
    }

    // Once a screen above set the flag, every return reloads that list only.
    void aSetFlagReloadsOnEveryAppearance() {
        LMRMessageViewController* centre = push();
        QVERIFY(testsupport::pageSettled(centre->commentTableView()) &&
                testsupport::pageSettled(centre->likedTableView()));
        // The flag is set once, then the loop pushes and pops a plain screen twice. Each return
        // should bring a further first-page request for comments, making 2 and then 3.
        centre->setIsCommentChange(true);
        for (int visit = 1; visit <= 2; ++visit) {
            w->nav->pushViewController(new platform::ViewController, false);
            w->nav->popViewController(false);
            QVERIFY(w->api.waitFor(1 + visit, kComments));
            QVERIFY(testsupport::pageSettled(centre->commentTableView()));
            // Reloads are first pages, so they carry no lastId.
            QVERIFY(w->api.last(kComments).queryKeys().isEmpty());
        }
        // The liked list is never reloaded, and the flag stays set after both returns.
        QCOMPARE(w->api.count(kLikes), 1);
        QVERIFY(centre->isCommentChange());
    }

    // Rows open the work by its kind, with its pid; like texts by kind.
    void rowsOpenTheirWork() {
        LMRMessageViewController* centre = push();
        LMRMessageListTableView* likes = centre->likedTableView();
        QVERIFY(testsupport::pageSettled(likes));
        centre->selectLiked();
        likes->layoutIfNeeded();
        // Expected texts for paint, daily and article rows; the article row is expected to read
        // the same as a daily row.
        const QStringList texts{"Liked你的画作", "Liked你的日常", "Liked你的日常"};
        const QStringList screens{"LMROriginalPaintingDetailViewController", "LMRDalilyDetailViewController",
                                  "LMRNewsDetailViewController"};
        for (int row = 0; row < 3; ++row) {
            auto* cell = qobject_cast<LMRMessageCellBase*>(likes->cellForRowAtIndexPath({0, row}));
            QCOMPARE(cell->contentLabel()->text(), texts[row]);
            // The V icon shows only on odd rows, which are the painter rows in items.
            QCOMPARE(!cell->avatarVIcon()->isHidden(), row % 2 == 1);
            likes->delegate()->didSelectRowAtIndexPath(likes, {0, row});
            platform::ViewController* opened = w->nav->topViewController();
            QCOMPARE(shell::screenNameOf(opened), screens[row]);
            // The pid arrives as text, 1200, 1199 and 1198, because items writes it as a string.
            QCOMPARE(shell::screenArgsOf(opened).value("pid"), QVariant(QString::number(200 - row + 1000)));
            w->nav->popViewController(false);
        }
    }

    // An answer that arrives after the centre was popped changes nothing.
    void anAnswerAfterThePopTouchesNothing() {
        // Both lists get a reply delayed by 200 ms, and the pop happens before either reply
        // arrives.
        FakeReply slow = FakeReply::json(items(w->api.baseUrl(), 100, 4));
        slow.delayMs = 200;
        w->api.on("GET", kComments, slow);
        w->api.on("GET", kLikes, slow);
        QPointer<LMRMessageViewController> centre = push();
        w->nav->popViewController(false);
        // The QPointer clears once the popped controller is deleted, so this waits until the
        // screen is really gone.
        TRY_VERIFY(!centre);
        QVERIFY(w->api.waitForAnswered(1, kComments));
        QVERIFY(w->api.waitForAnswered(1, kLikes));
        // flush runs any pending work from the late answers before the cache is checked.
        w->flush();
        QVERIFY(!CacheManager::hasCache(LMRConstant::KeyMessageCommentList));
        QVERIFY(!CacheManager::hasCache(LMRConstant::KeyMessageLikedList));
    }
};

// LUMORA_TEST registers the class with the test runner. The moc include below is needed because a
// Q_OBJECT class is declared in this .cpp file.
LUMORA_TEST(MessageCentreTest)
#include "tst_message_centre.moc"
