/*
 * Exercises the activity detail screen and its comment list against the fake server for activity
 * 9. ActivityDetailListTest puts an LMRGameCollectionView inside a ListHost and calls
 * loadActivityInfo directly. It then checks the detail, comment page and leaderboard requests,
 * paging, bad replies, a sent comment's entry animation and a reply that arrives after the list is
 * gone. ActivityDetailScreenTest pushes the registered LMRGameViewController and checks its title,
 * rules page, likes in the store, cache and file, text and photo comments, sharing and the
 * keyboard. Each test builds a fresh gamekit::World in init and drops it in cleanup, so fake
 * replies, logs and the manual clock never carry over between tests.
 */
#include "GameTestKit.h"
#include "support/Patience.h"

#include "community/CommentsTestKit.h"
#include "core/CacheManager.h"
#include "core/FileManager.h"
#include "core/LMRActivityLikedModel.h"
#include "core/ReactionStore.h"
#include "game/GameModule.h"
#include "game/LMRGameCollectionView.h"
#include "game/LMRGameHeaderCollectionRV.h"
#include "game/LMRGameViewController.h"
#include "platform/base/Images.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/PropertyList.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/LMRCommonLoadingView.h"
#include "shell/LMRSharedView.h"
#include "support/TestRegistry.h"

#include <QDir>

using comments::comment;
using comments::commentsFrom;
using comments::kPage;
using gamekit::kDetail;
using gamekit::kWinners;
using testsupport::FakeReply;
using testsupport::kCommon;
using CommunityThread = community::CommentThread;

namespace {

// Path for sending a comment; no reply is registered in either init, so each test that sends one
// registers its own answer first.
const QString kAdd = QStringLiteral("/comment/add");
const QString kLike = QStringLiteral("/api/updateActivityLike");

// Builds an activity detail object with fixed values: id 9, title 春日插画大赛, the rule HTML and share
// URL the tests compare against, liked 0, and the given type; type 1 makes the list also ask for
// the leaderboard, type 3 does not.
QJsonObject activity(int type, const QJsonObject& extra = {}) {
    QJsonObject a{{"id", 9},
                  {"title", QStringLiteral("春日插画大赛")},
                  {"image", ""},
                  {"status", 1},
                  {"rule", "<p>规则</p>"},
                  {"prize", QStringLiteral("数位板")},
                  {"like", 3},
                  {"liked", 0},
                  {"attr", ""},
                  {"shareUrl", "http://x.test/share/9"},
                  {"type", type}};
    // QJsonObject::insert replaces an existing key, so activity(3, {{"liked", 1}}) yields liked 1
    // instead of 0, and keys the base lacks, such as prizeUser, are added.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

// Serves an activity as an accepted detail reply, wrapped in the comments kit's envelope.
FakeReply detail(const QJsonObject& a) {
    return FakeReply::json(comments::envelope(a));
}

// Winner entries with ids starting at 100 and nicknames numbered from 1; winnersJson(3) gives ids
// 100 to 102 and a third nickname of 得主3.
QJsonArray winnersJson(int n) {
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(
            QJsonObject{{"id", 100 + i}, {"nickname", QStringLiteral("得主%1").arg(i + 1)}, {"avatar", ""}});
    return out;
}

// Returns the text of the first plain form field with this name; file parts are skipped, so
// "upfile" never matches here. An absent field gives an empty string.
QString part(const testsupport::RecordedRequest& r, const QString& name) {
    for (const auto& p : r.parts)
        if (p.name == name && p.fileName.isEmpty()) return QString::fromUtf8(p.data);
    return {};
}

// Unlike part, this matches file parts too, so a false result proves no field of that name was
// sent at all.
bool hasPart(const testsupport::RecordedRequest& r, const QString& name) {
    for (const auto& p : r.parts)
        if (p.name == name) return true;
    return false;
}

// A quoted reply as the server sends it.
QJsonObject quoting(qint64 cid, const QString& content) {
    // The nested reply object is what makes the list pick the reply cell and the quote-aware
    // height for this comment.
    return comment(cid, content, 1'600'000'000,
                   {{"reply", QJsonObject{{"uid", 41},
                                          {"nickname", QStringLiteral("被引用")},
                                          {"content", QStringLiteral("我是被回复的那条评论")},
                                          {"image", ""},
                                          {"role", "user"}}}});
}

// A screen that holds the list the way the detail screen does: the list
// below, a comment text view that a reply starts in.
class ListHost : public platform::ViewController, public LMRGameCommentInput {
public:
    // Both fields stay null until viewDidLoad runs; load() pushes the host and processes events
    // before it touches list().
    LMRGameCollectionView* list = nullptr;
    platform::TextView* textView = nullptr;
    // The list reaches the text view through this LMRGameCommentInput override, because the host
    // is passed to the list's constructor as its second argument.
    platform::TextView* commentTextView() const override { return textView; }

protected:
    void viewDidLoad() override {
        list = new LMRGameCollectionView(view(), this);
        // The list takes the whole view except a 44-high strip at the bottom, which the text view
        // fills below.
        list->setGeometry(view()->rect().adjusted(0, 0, 0, -44));
        list->show();
        textView = new platform::TextView(view());
        textView->setGeometry(0, view()->height() - 44, view()->width(), 44);
        textView->show();
    }
};

} // namespace

// Tests the comment list alone, without the full screen: the host screen supplies only the list
// and the text view.
class ActivityDetailListTest : public QObject {
    Q_OBJECT

    std::unique_ptr<gamekit::World> w;
    // Set by load() or by a test that pushes its own host; cleanup clears it before the world is
    // reset, so no later test sees a stale pointer.
    ListHost* host = nullptr;
    // Count how often the success and failure callbacks of loadActivityInfo ran; init zeroes both.
    int succeeded = 0;
    int failed = 0;
    // The model passed to the success callback, compared with the list's own model to show both
    // are the same pointer.
    game::LMRActivityInfoModelPtr given;

    // Dereferences host, so it may only be called after a ListHost has been pushed.
    LMRGameCollectionView* list() const { return host->list; }
    // Loads activity 9 on a host screen; returns once the detail has been
    // handled and, when it was accepted, the first comment page too.
    void load(const FakeReply& detailReply, bool expectPage = true) {
        // The detail reply is registered before the host is made, so the request that
        // loadActivityInfo sends finds it.
        w->api.on("GET", kDetail, detailReply);
        host = new ListHost;
        w->nav->pushViewController(host, false);
        QCoreApplication::processEvents();
        // Made before the request goes out; the waits below count the detail reply and the first
        // comment page reply.
        testsupport::HandledReplies handled;
        list()->loadActivityInfo(
            core::ActivityId(9),
            [this](const game::LMRActivityInfoModelPtr& a) {
                ++succeeded;
                given = a;
            },
            [this] { ++failed; });
        // A failed QVERIFY returns only from load, not from the calling test, which keeps running
        // with the failure already recorded.
        QVERIFY(handled.waitFor(1, kDetail));
        // A rejected detail sends no page request, so tests of bad details pass false; waiting
        // here would otherwise time out.
        if (expectPage) QVERIFY(handled.waitFor(1, kPage));
        QCoreApplication::processEvents();
        // Lays the list out so header and cell frames exist for the checks that follow.
        list()->layoutIfNeeded();
    }
    // Scrolls 10 past the bottom edge, at least to offset 1; with content 500 high in a list 600
    // high, 500 − 600 + 10 = −90 is clamped to 1, so the offset still moves when the content is
    // short.
    void scrollToEnd() {
        list()->layoutIfNeeded();
        list()->setContentOffset(
            QPointF(0, qMax<qreal>(1, list()->contentSize().height() - list()->height() + 10)));
        QCoreApplication::processEvents();
    }
    // Lays out first so that cellForItemAtIndexPath finds an on-screen cell; the result is null
    // when the item is off screen or its cell is not a comment cell.
    community::CommentCellBase* cell(int item) const {
        list()->layoutIfNeeded();
        return dynamic_cast<community::CommentCellBase*>(list()->cellForItemAtIndexPath({0, item}));
    }

private slots:
    // Every test starts from a new World, with game::install run once the world exists and the
    // callback counters and stored model cleared.
    void init() {
        w = std::make_unique<gamekit::World>();
        game::install();
        succeeded = failed = 0;
        given.reset();
    }
    // Drops the host pointer before the world, and with it the window and navigation stack, is
    // torn down.
    void cleanup() {
        host = nullptr;
        w.reset();
    }

    // With no winners the header for width 375 is 382.5 high, which is exactly where the first
    // comment row starts; there is no leaderboard request, so only two requests are logged.
    void aType3ActivityLoadsItsCommentsAndNoWinners() {
        w->api.on("GET", kPage, FakeReply::json(comments::page(commentsFrom(30, 3))));
        load(detail(activity(3)));
        QCOMPARE(LMRGameCollectionView::headerHeight(375, 0), 382.5);

        const auto requests = w->api.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].path, kDetail);
        QCOMPARE(requests[0].queryKeys(), QStringList{"id"});
        QCOMPARE(requests[0].queryValue("id"), QString("9"));
        QCOMPARE(requests[1].path, kPage);
        QCOMPARE(requests[1].method, QString("GET"));
        // The first page carries only id and type; lastId appears only on later pages, as the
        // paging test shows.
        QCOMPARE(requests[1].paramKeys(), (QStringList{"id", "type"}));
        QCOMPARE(requests[1].queryValue("id"), QString("9"));
        QCOMPARE(requests[1].queryValue("type"), QString("5"));

        QCOMPARE(succeeded, 1);
        QCOMPARE(given, list()->activityInfoModel());
        QCOMPARE(list()->numberOfItemsInSection(0), 3);
        auto* header = list()->headerView();
        QVERIFY(header);
        QCOMPARE(header->activityInfoModel(), given);
        QCOMPARE(list()->layoutAttributesForItem({0, 0})->frame.top(), 382.5);
        QCOMPARE(header->leaderViewConstraintHeight(), 0);
    }

    // Two rows of data: three winners fill the leaderboard view, and zero winners show the
    // no-leaderboard view instead.
    void aType1ActivityShowsItsWinners_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("three winners") << 3;
        QTest::newRow("no winner") << 0;
    }
    // A type 1 activity fetches the leaderboard after the detail. Whichever list the leaderboard
    // returns replaces the five winners in the detail.
    void aType1ActivityShowsItsWinners() {
        QFETCH(int, count);
        w->api.on("GET", kWinners, FakeReply::json(comments::envelope(winnersJson(count))));
        w->api.on("GET", kPage, FakeReply::json(comments::page({quoting(31, "看这里"), comment(30, "一")})));
        // Winners in the detail are replaced by the leaderboard's.
        load(detail(activity(1, {{"prizeUser", winnersJson(5)}})));
        QVERIFY(w->api.waitForAnswered(1, kWinners));
        // Polled, because the leaderboard list reaches the model only once its reply has been
        // handled.
        TRY_COMPARE(list()->activityInfoModel()->prizeUser.size(), count);
        QCOMPARE(w->api.last(kWinners).queryKeys(), QStringList{"id"});
        QCOMPARE(w->api.last(kWinners).queryValue("id"), QString("9"));
        // The first row starts at 498.5 in both rows of data, 116 below the 382.5 of a type 3
        // header, so the header keeps the same room whether it shows winners or the empty view.
        QCOMPARE(list()->layoutAttributesForItem({0, 0})->frame.top(), 498.5);

        list()->layoutIfNeeded();
        auto* header = list()->headerView();
        QVERIFY(header);
        QCOMPARE(header->leaderboardView()->isVisibleTo(header), count > 0);
        QCOMPARE(header->noLeaderboardView()->isVisibleTo(header), count == 0);
        if (count) QCOMPARE(header->nickName(3)->text(), QString("得主3"));

        // The quoted reply: the reply cell, measured with the quote's width.
        list()->setContentOffset(QPointF(0, 300));
        // Scrolls past most of the header so the first two rows are on screen and their cells
        // exist.
        auto* quoted = cell(0);
        QVERIFY(quoted);
        QCOMPARE(quoted->reuseIdentifier(), QString("LMRReplyCommentCollectionViewCell"));
        QVERIFY(cell(1));
        QCOMPARE(cell(1)->reuseIdentifier(), QString("gameCommentCVCell"));
        const auto model = list()->thread()->commentAt(0);
        // The third field marks a quoted comment; the expected height comes from the same height
        // function with widths 375 − 62 = 313 and 375 − 80 = 295, so the check is on the inputs
        // the list measures with, not on a fixed pixel height.
        CommentHeightInput input{model->image, model->content, true, model->replyModel->image,
                                 model->replyModel->content};
        QCOMPARE(list()->layoutAttributesForItem({0, 0})->frame.height(),
                 Function::commentCellHeight(input, 375 - 62, 375 - 80));
        // The screenshot is taken once, for the three-winner row, after a second of manual clock
        // time.
        if (count == 3) {
            list()->setContentOffset(QPointF(0, 120));
            platform::Scheduler::instance().advance(1000);
            testsupport::saveScreenshot(w->window, "activity-detail-list");
        }
    }

    // The first page holds ten comments counting down from id 50, so the last one held has id 41.
    void pagesGoByTheLastIdUntilAnEmptyPage() {
        w->api.on("GET", kPage, FakeReply::json(comments::page(commentsFrom(50, 10))));
        load(detail(activity(3)));
        QCOMPARE(list()->numberOfItemsInSection(0), 10);

        w->api.on("GET", kPage, FakeReply::json(comments::page(commentsFrom(40, 4))));
        testsupport::HandledReplies handled;
        scrollToEnd();
        // The handled helper is made before scrolling so the reply caused by the scroll is the one
        // waited for.
        QVERIFY(handled.waitFor(1, kPage));
        const auto next = w->api.last(kPage);
        QStringList keys = next.paramKeys();
        keys.sort();
        // Keys are sorted because the order of parameters is not fixed; a later page adds lastId
        // to id and type.
        QCOMPARE(keys, (QStringList{"id", "lastId", "type"}));
        // lastId is the id of the last comment held, 41, not a page number.
        QCOMPARE(next.queryValue("lastId"), QString("41"));
        TRY_COMPARE(list()->numberOfItemsInSection(0), 14);

        // An empty page ends paging: noMore turns on and the count stays at 14.
        w->api.on("GET", kPage, FakeReply::json(comments::page({})));
        scrollToEnd();
        QVERIFY(handled.waitFor(2, kPage));
        TRY_VERIFY(list()->noMore());
        QCOMPARE(list()->numberOfItemsInSection(0), 14);
        w->api.clearLog();
        scrollToEnd();
        // Jumping back to offset 1 and then to the end again makes a fresh scroll to the end, not
        // a repeat of the same offset.
        list()->setContentOffset(QPointF(0, 1));
        scrollToEnd();
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kPage), 0);
        list()->layoutIfNeeded();
        QVERIFY(list()->footerView());
        // With no more pages the footer's spinner is stopped.
        QVERIFY(!list()->footerView()->activityIndicator()->isAnimating());
    }

    // With no comment held a next page is never asked for: after an empty or
    // failed first page scrolling sends nothing.
    void anEmptyListAsksForNoNextPage_data() {
        // Three first pages that yield no comment: a server error, data that is an object and not
        // a list, and HTML.
        QTest::addColumn<FakeReply>("firstPage");
        QTest::newRow("failed") << FakeReply{500, "down"};
        QTest::newRow("not a list") << FakeReply::json(comments::envelope(QJsonObject{{"a", 1}}));
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html");
    }
    // Passing true makes load wait for the first page reply even though it holds no comment.
    void anEmptyListAsksForNoNextPage() {
        QFETCH(FakeReply, firstPage);
        w->api.on("GET", kPage, firstPage);
        load(detail(activity(1)), true);
        QCOMPARE(list()->numberOfItemsInSection(0), 0);
        w->api.clearLog();
        list()->setContentOffset(QPointF(0, 20));
        QCoreApplication::processEvents();
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kPage), 0);
        // A broken comment page leaves the activity and its header in place.
        QVERIFY(list()->headerView()); // the activity itself stays
    }

    // A refused detail and data that is not an object are answers the list rejects without calling
    // the failure callback; unreadable text and a 500 call it once.
    void aBadDetailShowsNothing_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("failure");
        QTest::newRow("refused") << FakeReply::json(comments::envelope(activity(1), 0, "活动不存在"))
                                 << false;
        QTest::newRow("data not an object") << FakeReply::json(comments::envelope(QJsonArray{1, 2})) << false;
        QTest::newRow("not JSON") << FakeReply::raw("oops", "text/plain") << true;
        QTest::newRow("server error") << FakeReply{500, "down"} << true;
    }
    // In all four cases no page or leaderboard request follows, the list ends in the Failed state,
    // and it keeps no model and no header.
    void aBadDetailShowsNothing() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, failure);
        load(reply, false);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kPage), 0);
        QCOMPARE(w->api.count(kWinners), 0);
        QCOMPARE(succeeded, 0);
        QCOMPARE(failed, failure ? 1 : 0);
        // Nothing is loading any more, whatever the answer.
        QCOMPARE(list()->requestStatus(), LoadState::Failed);
        QVERIFY(!list()->activityInfoModel());
        QVERIFY(!list()->headerView());
        // No header's room either: an empty header is no activity, and the
        // list shows nothing.
        list()->layoutIfNeeded();
        // Without a model there are no header layout attributes, so the list takes no room for an
        // empty header.
        QVERIFY(!list()->collectionViewLayout()->layoutAttributesForSupplementaryView(
            platform::ElementKind::Header, {0, 0}));
    }

    // A leaderboard reply that is not a list leaves the two winners from the detail untouched.
    void winnersThatAreNotAListChangeNothing() {
        w->api.on("GET", kWinners, FakeReply::json(comments::envelope(QJsonObject{{"id", 1}})));
        w->api.on("GET", kPage, FakeReply::json(comments::page({})));
        load(detail(activity(1, {{"prizeUser", winnersJson(2)}})));
        QVERIFY(w->api.waitForAnswered(1, kWinners));
        QCoreApplication::processEvents();
        QCOMPARE(list()->activityInfoModel()->prizeUser.size(), 2);
    }

    // A sent comment on an empty list: the only row, the reply ended, the row
    // moving in from the list's lower edge to its place.
    void anAddedCommentMovesIntoPlace() {
        // Starts from an empty first page so the sent comment becomes the only row.
        w->api.on("GET", kPage, FakeReply::json(comments::page({})));
        load(detail(activity(3)));
        list()->setReplyCID(core::CommentId(55));
        auto sent = std::make_shared<LMRCommentModel>(comment(99, "新评论").toVariantMap());
        // Adding a comment also ends the reply set on the line before, so replyCID is no longer
        // valid.
        list()->addComment(sent);
        QCOMPARE(list()->numberOfItemsInSection(0), 1);
        QVERIFY(!list()->replyCID().isValid());
        auto* row = cell(0);
        QVERIFY(row);
        // The row's final place, as viewportRect gives it for the item's layout frame.
        const QRect place = list()->viewportRect(list()->layoutAttributesForItem({0, 0})->frame);
        QVERIFY(row->geometry() != place);
        // The row starts with its centre at the list's lower edge, within a pixel, and reaches its
        // place once 400 ms of manual clock time have passed.
        QVERIFY(qAbs(row->geometry().center().y() - list()->height()) <= 1);
        platform::Scheduler::instance().advance(400);
        QCOMPARE(row->geometry(), place);
        // Once the animation ends the layout holds no index paths waiting to animate.
        QVERIFY(list()->collectionViewFL()->indexPathsToAnimate().isEmpty());
    }

    // The detail reply is held back 300 ms so the list can be deleted while its request is still
    // open.
    void repliesAfterTheListWentDoNothing() {
        FakeReply late = detail(activity(1));
        late.delayMs = 300;
        w->api.on("GET", kDetail, late);
        host = new ListHost;
        w->nav->pushViewController(host, false);
        QCoreApplication::processEvents();
        bool called = false;
        list()->loadActivityInfo(
            core::ActivityId(9), [&called](const game::LMRActivityInfoModelPtr&) { called = true; }, [] {});
        QVERIFY(w->api.waitFor(1, kDetail));
        // Deleting the list mid-request; the host's pointer is cleared next so that it does not
        // dangle.
        delete list();
        host->list = nullptr;
        // Waits on the world's own handled-reply log, since the reply is handled after the list is
        // gone.
        QVERIFY(w->handled.waitFor(1, kDetail));
        QVERIFY(w->api.waitForQuiet());
        // The late reply reaches neither the success callback nor the page request a live list
        // would send.
        QCOMPARE(called, false);
        QCOMPARE(w->api.count(kPage), 0);
    }
};

// Tests the full detail screen as the registry builds it, with the comment bar, like, share and
// rules.
class ActivityDetailScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<gamekit::World> w;
    // Set by open() from the registry; cleanup clears it before the world goes.
    LMRGameViewController* screen = nullptr;

    // Pushes the screen registered as LMRGameViewController with activityID 9, then waits only for
    // the detail reply.
    void open(const FakeReply& detailReply) {
        w->api.on("GET", kDetail, detailReply);
        testsupport::HandledReplies handled;
        screen = w->push<LMRGameViewController>("LMRGameViewController", {{"activityID", 9}});
        QVERIFY(screen);
        QVERIFY(handled.waitFor(1, kDetail));
        QCoreApplication::processEvents();
    }
    // Also waits for the first comment page. The extra 400 ms ends the comment bar's fade-in,
    // which is still running at 160 ms and finished by 360 ms in openingShowsTheActivity.
    void openActivity(const QJsonObject& a = activity(3)) {
        open(detail(a));
        QVERIFY(w->api.waitForAnswered(1, kPage));
        QCoreApplication::processEvents();
        platform::Scheduler::instance().advance(400);
    }
    // Selecting all before inserting replaces whatever text is there, so type("") empties the
    // field; focus is polled because it arrives through the event loop.
    void type(const QString& text) {
        platform::TextView* tv = screen->commentTextView();
        tv->setFocus();
        TRY_VERIFY(tv->hasFocus());
        tv->selectAll();
        tv->insertPlainText(text); // as typed
    }
    // Sends and waits for the comment's reply.
    void send() {
        testsupport::HandledReplies handled;
        screen->sendTap();
        QCOMPARE(screen->sendBtn()->title(), QString("发送中.."));
        QVERIFY(!screen->sendBtn()->isEnabled());
        QVERIFY(screen->commentTextView()->isFirstResponder()); // the keyboard stays while it goes
        QVERIFY(handled.waitFor(1, kAdd));
        QCoreApplication::processEvents();
    }
    static QImage named(const char* name) { return platform::Images::named(QString::fromLatin1(name)); }
    // Counts liked activities held by the reaction store.
    static int likedCount() {
        return int(
            reactions::Store::shared().likedRecords<LMRActivityLikedModel>(reactions::Kind::Activity).size());
    }
    // Counts liked records under the liked-activity key in the cache manager's memory, which may
    // differ from the file until a flush.
    static int storedLikedCount() {
        return CacheManager::objectArrayForKey(LMRConstant::KeyActivityLiked).toList().size();
    }
    // The liked list as the cache file on disk holds it.
    static QList<LMRActivityLikedModelPtr> likedOnDisk() {
        // Reads the cache plist file and unarchives the data stored under the liked-activity key;
        // if the file cannot be read it falls back to an empty byte array.
        const auto file =
            platform::plist::readFile(QDir(FileManager::infoPath()).filePath(CacheManager::FileName));
        const QByteArray archive =
            file ? file->toMap().value(LMRConstant::KeyActivityLiked).toByteArray() : "";
        return platform::recordsFrom<LMRActivityLikedModel>(
            platform::KeyedUnarchiver::unarchive(archive).toList());
    }

private slots:
    // Each screen test serves a three-comment first page counting down from id 20, so sending one
    // comment makes four rows. It also serves a like reply and the token reply for photo uploads.
    void init() {
        w = std::make_unique<gamekit::World>();
        game::install();
        w->api.on("GET", kPage, FakeReply::json(comments::page(commentsFrom(20, 3))));
        w->api.on("POST", kLike, FakeReply::json(QByteArray(R"({"code":1})")));
        w->api.on("POST", "/user/atk", FakeReply::json(comments::kToken));
    }
    void cleanup() {
        screen = nullptr;
        w.reset();
    }

    // A detail with liked 1 opens with the red like image and a fading-in comment bar.
    void openingShowsTheActivity() {
        open(detail(activity(3, {{"liked", 1}})));
        QVERIFY(screen->hidesBottomBarWhenPushed());
        const auto asked = w->api.last(kDetail);
        QCOMPARE(asked.queryKeys(), QStringList{"id"});
        QCOMPARE(asked.queryValue("id"), QString("9"));
        QCOMPARE(screen->title(), QString("春日插画大赛"));
        QCOMPARE(screen->navigationItem()->rightBarButtonItem()->title(), QString("奖品及规则"));
        QCOMPARE(screen->commentTextView()->placeholder(), QString("快来留言吧 (,,• ₃ •,,) "));
        platform::Scheduler::instance().advance(160);
        QVERIFY(platform::ViewAnimation::isAnimating(screen->commentView()));
        platform::Scheduler::instance().advance(200);
        QVERIFY(!platform::ViewAnimation::isAnimating(screen->commentView()));
        QCOMPARE(platform::alpha(screen->commentView()), 1.0);
        QVERIFY(screen->activityLiked());
        QCOMPARE(screen->likedBtn()->image(), named("game-liked-red"));
        QVERIFY(w->api.waitForAnswered(1, kPage));
        QCoreApplication::processEvents();
        testsupport::saveScreenshot(w->window, "activity-detail");

        // Coming back from the rules page reloads nothing.
        w->api.clearLog();
        screen->navigationItem()->rightBarButtonItem()->trigger();
        platform::Scheduler::instance().advance(600);
        // The rules page receives the detail's rule HTML unchanged.
        auto* rules = qobject_cast<LMRGameRuleViewController*>(w->nav->topViewController());
        QVERIFY(rules);
        QCOMPARE(rules->ruleContent(), QString("<p>规则</p>"));
        w->nav->popViewController(false);
        QCoreApplication::processEvents();
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);
    }

    // A refused detail leaves the title, the rules button and the comment bar empty, even when the
    // user is signed in.
    void aRefusedDetailLeavesTheScreenEmpty() {
        w->signIn("ak-x");
        open(FakeReply::json(comments::envelope(activity(3), 0, "无")));
        platform::Scheduler::instance().advance(1000);
        QVERIFY(screen->title().isEmpty());
        QVERIFY(!screen->navigationItem()->rightBarButtonItem());
        QCOMPARE(platform::alpha(screen->commentView()), 0.0);
        // Like and share taps on an empty screen send nothing, store nothing and open no share
        // view.
        screen->likedTap();
        screen->sharedTap();
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kLike), 0);
        QCOMPARE(likedCount(), 0);
        QVERIFY(!w->nav->view()->findChild<LMRSharedView*>());
    }

    // Each tap flips the like at once in the store, cache and image; each like makes a new model,
    // so the second like's model differs from the first.
    void likeUnlikeLike() {
        w->signIn("ak-like");
        openActivity();
        QCOMPARE(screen->likedBtn()->image(), named("game-liked-gray"));
        screen->likedTap();
        QCOMPARE(likedCount(), 1);
        QCOMPARE(storedLikedCount(), 1);
        const auto first = screen->activityLikedModel();
        QCOMPARE(first->aid, core::ActivityId(9));
        QCOMPARE(first->title, QString("春日插画大赛"));
        QCOMPARE(screen->likedBtn()->image(), named("game-liked-red"));
        QVERIFY(platform::ViewAnimation::isAnimating(screen->likedBtn())); // springs back from half size

        screen->likedTap();
        QCOMPARE(likedCount(), 0);
        QCOMPARE(storedLikedCount(), 0);
        QCOMPARE(screen->likedBtn()->image(), named("game-liked-gray"));

        screen->likedTap();
        QCOMPARE(likedCount(), 1);
        QVERIFY(screen->activityLikedModel() != first);
        QCOMPARE(storedLikedCount(), 1);

        // The unlike posts too, so three taps give three requests, each with the common keys plus
        // aid and the signed-in ak.
        QVERIFY(w->api.waitFor(3, kLike));
        for (const auto& r : w->api.requests(kLike)) {
            QCOMPARE(r.method, QString("POST"));
            QStringList keys = r.formKeys();
            keys.sort();
            QStringList expected = kCommon + QStringList{"aid"};
            expected.sort();
            QCOMPARE(keys, expected);
            QCOMPARE(r.formValue("aid"), QString("9"));
            QCOMPARE(r.formValue("ak"), QString("ak-like"));
        }
    }

    // The liked list reaches the file only when CacheManager::flush runs; after an unlike and
    // another flush the file's list is empty.
    void theLikedListReachesTheFileAtTheFlush() {
        w->signIn("ak-like");
        openActivity();
        screen->likedTap();
        const auto cached = CacheManager::records<LMRActivityLikedModel>(LMRConstant::KeyActivityLiked);
        QCOMPARE(cached.size(), 1);
        QCOMPARE(cached[0]->aid, core::ActivityId(9));
        QVERIFY(CacheManager::flush());
        const auto stored = likedOnDisk();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0]->aid, core::ActivityId(9));
        QCOMPARE(stored[0]->title, QString("春日插画大赛"));
        screen->likedTap();
        QVERIFY(CacheManager::flush());
        QVERIFY(likedOnDisk().isEmpty());
        QVERIFY(testsupport::tapsAnswered(core::ActivityId(9)));
    }

    // The record from an earlier run is in the cache before the screen opens, and the detail also
    // says liked.
    void unlikingAServerLikeRemovesNothing() {
        w->signIn("ak-like");
        auto mine = std::make_shared<LMRActivityLikedModel>();
        mine->aid = core::ActivityId(9); // liked in an earlier run
        CacheManager::saveRecords(QList<LMRActivityLikedModelPtr>{mine}, LMRConstant::KeyActivityLiked);
        openActivity(activity(3, {{"liked", 1}}));
        screen->likedTap();
        // The tap turns the screen's like off, but the store still counts one liked record, and
        // one like request still goes out.
        QVERIFY(!screen->activityLiked());
        QCOMPARE(likedCount(), 1);
        QVERIFY(w->api.waitFor(1, kLike));
        QVERIFY(testsupport::tapsAnswered(core::ActivityId(9)));
    }

    // Signs in through the comments kit as user 77, so the sent comment shows that name and uid
    // without a token request.
    void aTextCommentWithAReply() {
        comments::World::signInAs(QStringLiteral("我自己"), 77);
        openActivity();
        screen->collectionView()->setReplyCID(core::CommentId(19));
        type("你好");
        // While there is text, the action view is hidden and the send view fades in over 600 ms.
        QCOMPARE(platform::alpha(screen->actionView()), 0.0);
        platform::Scheduler::instance().advance(600);
        QCOMPARE(platform::alpha(screen->sendView()), 1.0);

        w->api.on("POST", kAdd, FakeReply::json(comments::envelope(comment(500, "x"))));
        send();
        QCOMPARE(w->api.count("/user/atk"), 0);
        const auto sent = w->api.last(kAdd);
        QStringList keys = sent.paramKeys();
        keys.sort();
        // Text comments go as form fields: the activity id, type 5, the text and the reply id 19
        // set on the list.
        QCOMPARE(keys, (QStringList{"content", "id", "reply", "type"}));
        QCOMPARE(sent.formValue("id"), QString("9"));
        QCOMPARE(sent.formValue("type"), QString("5"));
        QCOMPARE(sent.formValue("content"), QString("你好"));
        QCOMPARE(sent.formValue("reply"), QString("19"));

        LMRGameCollectionView* list = screen->collectionView();
        // The sent comment is added at the top of the three loaded ones.
        QCOMPARE(list->numberOfItemsInSection(0), 4);
        const auto top = list->thread()->commentAt(0);
        QCOMPARE(top->content, QString("你好"));
        QCOMPARE(top->nickName, QString("我自己"));
        QCOMPARE(top->uid, core::UserId(77));
        QVERIFY(!list->replyCID().isValid());
        QVERIFY(screen->commentTextView()->text().isEmpty());
        // After a send the placeholder changes to a shorter text than the one the screen opens
        // with.
        QCOMPARE(screen->commentTextView()->placeholder(), QString("快来留言吧~"));
        QVERIFY(!screen->commentTextView()->isFirstResponder());
        QCOMPARE(screen->sendBtn()->title(), QString("发送"));
        QVERIFY(screen->sendBtn()->isEnabled());
        // The send view hides at once, and the action view takes 600 ms to come back.
        QCOMPARE(platform::alpha(screen->sendView()), 0.0);
        platform::Scheduler::instance().advance(600);
        QCOMPARE(platform::alpha(screen->actionView()), 1.0);
        testsupport::saveScreenshot(w->window, "activity-comment-sent");

        // The next one goes without a reply; an empty text (return key too) sends nothing.
        type("再来");
        send();
        // The reply ended with the first send, so the second one carries no reply field.
        QVERIFY(!w->api.last(kAdd).hasForm("reply"));
        w->api.clearLog();
        type("");
        // With empty text neither the send button nor the return key sends anything.
        screen->sendTap();
        QTest::keyClick(screen->commentTextView(), Qt::Key_Return);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kAdd), 0);
        QVERIFY(screen->commentTextView()->text().isEmpty());
    }

    // One row per outcome of the upload: accepted, refused with the server's message, and a server
    // error; each row gives the tip text expected.
    void aPhotoCommentGoesWithoutTheReply_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("sent") << FakeReply::json(comments::envelope(comment(501, "[图片]")))
                              << "发送成功\n(๑•ᴗ•๑)";
        QTest::newRow("refused") << FakeReply::json(comments::envelope(QJsonValue(), 0, "图片太大"))
                                 << "图片太大\n(｡•ˇ‸ˇ•｡)";
        QTest::newRow("failed") << FakeReply{500, "down"} << "发送失败\n(｡•ˇ‸ˇ•｡)";
    }
    // A photo is sent as a multipart upload after a token request, and never carries the reply id,
    // even with one set on the list.
    void aPhotoCommentGoesWithoutTheReply() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        w->signIn("ak-p");
        openActivity();
        screen->collectionView()->setReplyCID(core::CommentId(19));
        w->api.on("POST", kAdd, reply);
        QImage photo(40, 30, QImage::Format_RGB32);
        photo.fill(QColor("#F0AD4E"));
        // The queued picture is what the fake picker hands back when the photo button is clicked.
        w->services.photoPicker->answers << testsupport::FakePhotoPicker::picture(photo);
        testsupport::HandledReplies handled;
        screen->photoBtn()->click();
        QVERIFY(handled.waitFor(1, kAdd));
        QCoreApplication::processEvents();
        const auto requests = w->api.requests();
        // The request just before the upload is the token request, answered by the reply
        // registered in init.
        QCOMPARE(requests[requests.size() - 2].path, QString("/user/atk"));
        const auto sent = w->api.last(kAdd);
        // The "t" field must be present and non-empty; its value is not checked.
        QVERIFY(!part(sent, "t").isEmpty());
        QCOMPARE(part(sent, "id"), QString("9"));
        QCOMPARE(part(sent, "type"), QString("5"));
        QCOMPARE(part(sent, "content"), QString("[图片]"));
        QVERIFY(!hasPart(sent, "reply"));
        QVERIFY(std::any_of(sent.parts.begin(), sent.parts.end(), [](const testsupport::MultipartPart& p) {
            return p.name == "upfile" && p.fileName == "img.jpg" && p.contentType == "image/jpeg";
        }));
        // The loading view's tip shows the outcome: the server's message on a refusal, a fixed
        // text on a send or a failure.
        auto* loading = w->nav->view()->findChild<LMRCommonLoadingView*>();
        QVERIFY(loading);
        QCOMPARE(loading->tipLabel()->text(), text);
        // Only a photo that went ends the reply.
        QCOMPARE(screen->collectionView()->replyCID().isValid(), text != community::CommentBar::kPhotoSent);
    }

    // The share view gets the cover image, the share URL, and the title followed by a space and
    // the URL for the first share target.
    void theShareCarriesTheActivity() {
        openActivity(activity(3, {{"image", "http://x.test/cover.jpg"}}));
        screen->sharedTap();
        auto* shared = w->nav->view()->findChild<LMRSharedView*>();
        QVERIFY(shared);
        QCOMPARE(shared->SWsharedImageURL(), QString("http://x.test/cover.jpg"));
        QCOMPARE(shared->SWsharedTitle(), QString("春日插画大赛 http://x.test/share/9"));
        QCOMPARE(shared->WSsharedImageURL(), QString("http://x.test/cover.jpg"));
        QCOMPARE(shared->WSsharedURL(), QString("http://x.test/share/9"));
        QCOMPARE(shared->WSsharedTitle(), QString("春日插画大赛"));
        QCOMPARE(shared->WStype(), 3);
        QCOMPARE(shared->WFsharedURL(), QString("http://x.test/share/9"));
        QCOMPARE(shared->WFtype(), 3);
        platform::Scheduler::instance().advance(1500);
        testsupport::saveScreenshot(w->window, "activity-share");
    }

    // A detail without a rule still opens the rules page, with empty content.
    void aMissingRuleOpensAnEmptyPage() {
        QJsonObject a = activity(3);
        a.remove("rule");
        openActivity(a);
        screen->ruleItemTap();
        auto* rules = qobject_cast<LMRGameRuleViewController*>(w->nav->topViewController());
        QVERIFY(rules);
        QVERIFY(rules->ruleContent().isEmpty());
    }

    // The keyboard lifts the bar and the list's inset; after a push and a pop
    // a tap still puts the keyboard away.
    void theKeyboardAndTheTapThatEndsIt() {
        // Signs in before typing so the comment bar takes focus and brings up the keyboard.
        w->signIn("ak-k");
        openActivity();
        type("a");
        TRY_VERIFY(platform::Keyboard::instance().isVisible());
        platform::Scheduler::instance().advance(400);
        // The bar is raised and the list's bottom inset grows by the keyboard's full height.
        const int keyboard = platform::Keyboard::kHeight;
        QCOMPARE(screen->commentViewConstrainBottom(), keyboard);
        QCOMPARE(screen->collectionView()->contentInset().bottom(), qreal(keyboard));
        // QRect::bottom is top + height − 1, hence the + 1 when lining the bar's lower edge up
        // with the keyboard's top.
        QCOMPARE(screen->commentView()->geometry().bottom() + 1, screen->view()->height() - keyboard);
        // The tap gesture is installed only while the keyboard is up, and a tap removes it along
        // with the keyboard.
        QVERIFY(screen->tapGestureInstalled());
        screen->didTapAnywhere();
        TRY_VERIFY(!platform::Keyboard::instance().isVisible());
        platform::Scheduler::instance().advance(400);
        QCOMPARE(screen->commentViewConstrainBottom(), 0);
        QCOMPARE(screen->collectionView()->contentInset().bottom(), 0.0);
        QVERIFY(!screen->tapGestureInstalled());

        // A blank screen is pushed and popped to show the keyboard handling still works on return.
        w->nav->pushViewController(new platform::ViewController, false);
        QCoreApplication::processEvents();
        w->nav->popViewController(false);
        QCoreApplication::processEvents();
        type("b");
        TRY_VERIFY(platform::Keyboard::instance().isVisible());
        QVERIFY(screen->tapGestureInstalled());
        platform::Scheduler::instance().advance(400);
        QCOMPARE(screen->commentViewConstrainBottom(), keyboard);
    }
};

// The moc include after the two registrations is needed because both classes declare Q_OBJECT
// inside this .cpp file.
LUMORA_TEST(ActivityDetailListTest)
LUMORA_TEST(ActivityDetailScreenTest)
#include "tst_activity_detail.moc"
