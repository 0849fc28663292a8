/*
 * Exercises the message poll of LMRMessageHelper. Once started and signed in, a timer on the
 * platform scheduler fires every kTick and asks kComments. It then asks kLikes only when the
 * comments' answer is usable and holds nothing newer than the cache. The newest polled id is
 * compared with the cached list to raise the new-message flag, post a notification and replace an
 * older cached list. init installs the community module, rebuilds the comments::World and answers
 * both endpoints with empty lists. Slots override replies before starting the helper, advance the
 * clock and settle before asserting, and cleanup stops the shared helper's loop.
 */
#include "CommentsTestKit.h"

#include "community/CommunityModule.h"
#include "community/CommunityRequests.h"
#include "community/LMRMessageHelper.h"
#include "community/LMRMessageListModel.h"
#include "platform/ui/ImageView.h"
#include "shell/AppHooks.h"
#include "shell/LMROpenScreenView.h"
#include "shell/LMRTabBarController.h"
#include "support/TestRegistry.h"

using comments::kComments;
using comments::kLikes;
using testsupport::FakeReply;

namespace {

// One poll interval. After a start, advancing the clock by kTick - 1 sends nothing, and the next
// millisecond sends the first poll, as the first slot checks.
constexpr qint64 kTick = LMRMessageHelper::kIntervalMs;

// Message items with ids `first` downwards, as numbers or as texts.
QByteArray polledItems(qint64 first, int n, bool idsAsText = false) {
    // Ids run newest first, so polledItems(100, 3) yields ids 100, 99 and 98. Their pids are 1100,
    // 1099 and 1098, and their content is repeated 1, 2 and 3 times, so the rows get different
    // heights; idsAsText sends the same ids as JSON strings.
    QJsonArray data;
    for (int i = 0; i < n; ++i) {
        const qint64 id = first - i;
        data.append(
            QJsonObject{{"id", idsAsText ? QJsonValue(QString::number(id)) : QJsonValue(id)},
                        {"pid", id + 1000},
                        {"nickname", QStringLiteral("路人%1").arg(id)},
                        {"content", QStringLiteral("第%1条消息，写得长一些。").arg(id).repeated(i % 3 + 1)},
                        {"type", "paint"}});
    }
    return testsupport::envelope(data);
}
QByteArray empty() {
    // The default answer of both endpoints from init: a well-formed reply with no items, which
    // never raises the flag.
    return testsupport::envelope(QJsonArray());
}

void cache(const char* key, const QList<qint64>& ids) {
    // The placeholder content "旧的" lets the height check in aTickComparesTheNewestIds tell seeded
    // rows from rows a tick wrote.
    QList<LMRMessageListModelPtr> rows;
    for (qint64 id : ids)
        rows << std::make_shared<LMRMessageListModel>(QVariantMap{{"id", id}, {"content", "旧的"}});
    QVERIFY(CacheManager::saveRecords(rows, QLatin1String(key)));
}

QStringList cachedIds(const char* key) {
    // Ids come back as strings in stored order, so rows stored from numeric and from textual ids
    // both compare equal to the same list, e.g. {"100", "99", "98"}.
    QStringList out;
    for (const auto& row : CacheManager::records<LMRMessageListModel>(QLatin1String(key)))
        out << row->Id.toString();
    return out;
}

} // namespace

class MessagePollingTest : public QObject {
    Q_OBJECT
    std::unique_ptr<comments::World> w;
    // Taken from sharedInstance again in every init; cleanup stops its loop explicitly before the
    // comments::World is released.
    LMRMessageHelper* helper = nullptr;

    static void advance(qint64 ms) { platform::Scheduler::instance().advance(ms); }
    static void post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }
    // True once a tick found something newer than what was cached.
    static bool flag() { return LMRConfigManager::sharedInstance()->hasNewMessage(); }
    // Lets every request of a tick be answered and read.
    void settle() {
        // The wait lets every request in flight be answered, and the flush then delivers what
        // those answers queued, so the flag and the caches show the whole tick. A likes request
        // sent only after the comments are read is waited for separately by the callers.
        QVERIFY(w->api.waitForQuiet());
        w->flush();
    }

private slots:
    void init() {
        community::install();
        w = std::make_unique<comments::World>();
        helper = LMRMessageHelper::sharedInstance();
        // The flag lives in LMRConfigManager and outlasts each slot, so every slot starts from a
        // cleared one.
        LMRConfigManager::sharedInstance()->setHasNewMessage(false);
        // Slots that need other answers register their own reply for the same method and path
        // before the helper starts.
        w->api.on("GET", kComments, FakeReply::json(empty()));
        w->api.on("GET", kLikes, FakeReply::json(empty()));
    }
    void cleanup() {
        // Stopped first so the shared helper's timer cannot fire into the next slot.
        helper->stopRunLoopMessage();
        w.reset();
    }

    // The launch starts it; the first poll 40 s later, without parameters,
    // one per 40 s however often it is started.
    void pollsEveryFortySecondsOnceStarted() {
        w->signIn("AK-POLL", 7);
        // Started twice, through the application hook and directly. Exactly two comment polls
        // after two intervals later show that only one timer runs.
        shell::AppHooks::call(shell::AppHooks::startMessagePolling());
        helper->startRunLoopMessage();
        QVERIFY(helper->isPolling());
        // One millisecond short of the interval nothing has gone out; the following millisecond
        // sends the first poll.
        advance(kTick - 1);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kComments), 0);
        advance(1);
        QVERIFY(w->api.waitFor(1, kComments));
        QVERIFY(w->api.waitFor(1, kLikes)); // nothing among the comments
        // Neither poll carries query keys, and the signed-in ak leads the identifying header.
        QVERIFY(w->api.last(kComments).queryKeys().isEmpty());
        QVERIFY(w->api.last(kLikes).queryKeys().isEmpty());
        QVERIFY(w->api.last(kComments).header("Lumora").startsWith("ak=AK-POLL&"));
        settle();
        // A second interval gives the second poll and no more, and the empty answers leave the
        // flag down.
        advance(kTick);
        QVERIFY(w->api.waitFor(2, kComments));
        settle();
        QCOMPARE(w->api.count(kComments), 2);
        QVERIFY(!flag());
    }

    // Push registered: nothing ever. Signed out: nothing until a sign-in,
    // nothing after a sign-out, one timer again after the next sign-in.
    void pushAndSignInDecide() {
        // With push registered, neither the start nor a sign-in notification starts a timer, even
        // across three intervals.
        w->services.pushService->registered = true;
        w->signIn("AK-POLL", 7);
        helper->startRunLoopMessage();
        post(LMRConstant::NotificationLoginSuccess);
        QVERIFY(!helper->isPolling());
        advance(3 * kTick);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kComments), 0);

        // Unregistered but signed out, a start is refused. The sign-in notification alone then
        // starts the timer, whose first poll comes a full interval after the notification.
        w->services.pushService->registered = false;
        w->signOut();
        helper->startRunLoopMessage();
        QVERIFY(!helper->isPolling());
        w->signIn("AK-POLL", 7);
        post(LMRConstant::NotificationLoginSuccess);
        advance(kTick - 1);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kComments), 0);
        advance(1);
        QVERIFY(w->api.waitFor(1, kComments));
        settle();

        // The sign-out notification stops the timer: the count stays at one after three more
        // intervals.
        w->signOut();
        post(LMRConstant::NotificationLogoutSuccess);
        QVERIFY(!helper->isPolling());
        advance(3 * kTick);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kComments), 1);

        // Two sign-in notifications in a row still give one timer, so one interval adds exactly
        // one poll.
        w->signIn("AK-NEXT", 8);
        post(LMRConstant::NotificationLoginSuccess);
        post(LMRConstant::NotificationLoginSuccess);
        advance(kTick);
        QVERIFY(w->api.waitFor(2, kComments));
        settle();
        QCOMPARE(w->api.count(kComments), 2);
    }

    // One tick against what is cached.
    void aTickComparesTheNewestIds_data() {
        // cachedComments and cachedLikes seed the caches (empty stores nothing), and comments and
        // likes are the replies. likesAsked says whether the tick reached kLikes, flag is the
        // expected flag, and commentCache and likeCache are the ids stored afterwards.
        QTest::addColumn<QList<qint64>>("cachedComments");
        QTest::addColumn<FakeReply>("comments");
        QTest::addColumn<QList<qint64>>("cachedLikes");
        QTest::addColumn<FakeReply>("likes");
        QTest::addColumn<bool>("likesAsked");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QStringList>("commentCache");
        QTest::addColumn<QStringList>("likeCache");
        using L = QList<qint64>;
        const QStringList none;
        const QStringList newPage{"100", "99", "98"};
        const FakeReply page = FakeReply::json(polledItems(100, 3));
        const FakeReply nothing = FakeReply::json(empty());
        // Items polled with nothing cached raise the flag but write no cache, and the likes are
        // not asked.
        QTest::newRow("comments, none cached") << L{} << page << L{} << page << false << true << none << none;
        // 100 is newer than the cached 97, so the flag goes up and the cache becomes the polled
        // page 100, 99, 98.
        QTest::newRow("newer comment")
            << L{97, 96} << page << L{} << page << false << true << newPage << none;
        // Text ids still order by number: "100" is newer than the cached 99.
        QTest::newRow("newer comment, ids as texts") << L{99} << FakeReply::json(polledItems(100, 3, true))
                                                     << L{} << page << false << true << newPage << none;
        // The polled newest 100 equals the cached 100, so there is no flag and the likes are
        // asked. Their newest 100 equals their cache too, so both caches keep their single seeded
        // row.
        QTest::newRow("same newest comment")
            << L{100} << page << L{100} << page << true << false << QStringList{"100"} << QStringList{"100"};
        // A cached 101 is newer than the polled 100, which also counts as nothing new; the empty
        // likes then change nothing.
        QTest::newRow("cached comment newer")
            << L{101} << page << L{} << nothing << true << false << QStringList{"101"} << none;
        // With no comments, the likes decide the same way the comments do.
        QTest::newRow("no comments, likes none cached")
            << L{} << nothing << L{} << page << true << true << none << none;
        QTest::newRow("no comments, newer like")
            << L{} << nothing << L{99} << page << true << true << none << newPage;
        QTest::newRow("no comments, same like")
            << L{} << nothing << L{100} << page << true << false << none << QStringList{"100"};
        // A likes answer with code 0 is ignored although it holds items.
        QTest::newRow("no comments, likes refused")
            << L{} << nothing << L{}
            << FakeReply::json(polledItems(100, 3).replace("\"code\":1", "\"code\":0")) << true << false
            << none << none;
        // Refused, non-JSON, failed or malformed comment answers end the tick before the likes are
        // asked, and they change nothing.
        QTest::newRow("comments refused")
            << L{} << FakeReply::json(polledItems(100, 3).replace("\"code\":1", "\"code\":0")) << L{} << page
            << false << false << none << none;
        QTest::newRow("comments not JSON")
            << L{} << FakeReply::raw("<html>", "text/html") << L{} << page << false << false << none << none;
        QTest::newRow("comments server error") << L{} << FakeReply::json(polledItems(100, 3), 500) << L{}
                                               << page << false << false << none << none;
        QTest::newRow("comment data not a list")
            << L{} << FakeReply::json(testsupport::envelope(QJsonObject{{"id", 1}})) << L{} << page << false
            << false << none << none;
    }
    void aTickComparesTheNewestIds() {
        QFETCH(QList<qint64>, cachedComments);
        QFETCH(FakeReply, comments);
        QFETCH(QList<qint64>, cachedLikes);
        QFETCH(FakeReply, likes);
        // Only non-empty seeds are stored, so an empty seed means the key holds nothing.
        if (!cachedComments.isEmpty()) cache(LMRConstant::KeyMessageCommentList, cachedComments);
        if (!cachedLikes.isEmpty()) cache(LMRConstant::KeyMessageLikedList, cachedLikes);
        w->api.on("GET", kComments, comments);
        w->api.on("GET", kLikes, likes);
        w->signIn("AK-POLL", 7);
        helper->startRunLoopMessage();
        // Counts the notification so the slot can require exactly one post when the flag rises and
        // none otherwise.
        int posts = 0;
        platform::NotificationCenter::defaultCenter().addObserver(
            w->window, QLatin1String(LMRConstant::NotificationNameHasNewMessage),
            [&posts](const platform::Notification&) { ++posts; });
        advance(kTick);
        QVERIFY(w->api.waitFor(1, kComments));
        QFETCH(bool, likesAsked);
        // The likes go out only once the comments' answer is read.
        if (likesAsked) QVERIFY(w->api.waitFor(1, kLikes));
        settle();
        QCOMPARE(w->api.count(kLikes), likesAsked ? 1 : 0);
        QTEST(flag(), "flag");
        QCOMPARE(posts, flag() ? 1 : 0);
        QTEST(cachedIds(LMRConstant::KeyMessageCommentList), "commentCache");
        QTEST(cachedIds(LMRConstant::KeyMessageLikedList), "likeCache");
        // Rows written here are as tall as the message centre makes them.
        for (const auto& row : CacheManager::records<LMRMessageListModel>(LMRConstant::KeyMessageCommentList))
            if (row->content != QStringLiteral("旧的"))
                QCOMPARE(row->contentHeight, LMRMessageListModel::commentRowHeight(row->content));
    }

    // A comment request that outlasts 20 s ends the tick: no likes.
    void aSlowCommentRequestTimesOut() {
        FakeReply slow = FakeReply::json(empty());
        slow.delayMs = 1500;
        w->api.on("GET", kComments, slow);
        w->signIn("AK-POLL", 7);
        helper->startRunLoopMessage();
        advance(kTick);
        QVERIFY(w->api.waitFor(1, kComments));
        // kPollTimeout is in seconds. The clock jumps past it while the reply is held for 1500 ms,
        // so the late empty answer, which would otherwise lead on to the likes, leads to no likes
        // request.
        advance(qint64(community::messages::kPollTimeout * 1000));
        QVERIFY(w->api.waitForAnswered(1, kComments));
        settle();
        QCOMPARE(w->api.count(kLikes), 0);
    }

    void idsOrderByAge_data() {
        // Each row holds an older and a newer id. Digit texts order by number, so "99" comes
        // before "100" although it sorts after it as text, while other texts order as text. Mixed
        // kinds, such as "099" against 100.0, order by numeric value.
        QTest::addColumn<QVariant>("older");
        QTest::addColumn<QVariant>("newer");
        QTest::newRow("numbers") << QVariant(7) << QVariant(8);
        QTest::newRow("texts of digits") << QVariant("99") << QVariant("100");
        QTest::newRow("other texts") << QVariant("a") << QVariant("b");
        QTest::newRow("number and text") << QVariant(qint64(7)) << QVariant("8");
        QTest::newRow("text and number") << QVariant("099") << QVariant(100.0);
    }
    void idsOrderByAge() {
        QFETCH(QVariant, older);
        QFETCH(QVariant, newer);
        // The order is strict: swapped arguments give false, and so does an id against itself.
        QVERIFY(LMRMessageHelper::idOrdersBefore(older, newer));
        QVERIFY(!LMRMessageHelper::idOrdersBefore(newer, older));
        QVERIFY(!LMRMessageHelper::idOrdersBefore(older, older));
    }

    // An answer that comes after the signed-in user changed writes nothing.
    void anAnswerForAnotherUserIsDropped_data() {
        QTest::addColumn<bool>("anotherUser");
        QTest::newRow("signed out") << false;
        QTest::newRow("another user signed in") << true;
    }
    void anAnswerForAnotherUserIsDropped() {
        QFETCH(bool, anotherUser);
        // The seeded 90 is older than the polled 100, so an applied answer would raise the flag
        // and rewrite this cache.
        cache(LMRConstant::KeyMessageCommentList, {90});
        FakeReply slow = FakeReply::json(polledItems(100, 3));
        slow.delayMs = 300;
        w->api.on("GET", kComments, slow);
        w->signIn("AK-POLL", 7);
        helper->startRunLoopMessage();
        advance(kTick);
        QVERIFY(w->api.waitFor(1, kComments));
        // The reply is held 300 ms, so the sign-out, and in one row another sign-in, land while
        // the comments are in flight. The answer that follows must leave no flag, keep the seeded
        // 90 and ask no likes.
        w->signOut();
        post(LMRConstant::NotificationLogoutSuccess);
        if (anotherUser) {
            w->signIn("AK-OTHER", 8);
            post(LMRConstant::NotificationLoginSuccess);
        }
        QVERIFY(w->api.waitForAnswered(1, kComments));
        settle();
        QVERIFY(!flag());
        QCOMPARE(cachedIds(LMRConstant::KeyMessageCommentList), QStringList{"90"});
        QCOMPARE(w->api.count(kLikes), 0);
    }

    // The tab bar shows the raised flag as its dot on "我".
    void theTabBarShowsTheDot() {
        // A tab bar controller in its own window. The clock passes the opening screen's show and
        // fade time, so the dot is checked only once that screen is gone.
        auto* tabs = new LMRTabBarController;
        auto* window = new platform::Window;
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        advance(LMROpenScreenView::kShowMs + LMROpenScreenView::kFadeMs + 100);
        // The dot exists and starts hidden while the flag is down.
        QVERIFY(tabs->settingRedDot() && tabs->settingRedDot()->isHidden());
        w->api.on("GET", kComments, FakeReply::json(polledItems(100, 3)));
        w->signIn("AK-POLL", 7);
        helper->startRunLoopMessage();
        // Nothing is cached, so the polled page raises the flag and the dot shows.
        advance(kTick);
        QVERIFY(w->api.waitFor(1, kComments));
        settle();
        QVERIFY(flag());
        QVERIFY(!tabs->settingRedDot()->isHidden());
        QVERIFY(!testsupport::saveScreenshot(window, "message-red-dot").isEmpty());
        delete window;
    }
};

LUMORA_TEST(MessagePollingTest)
#include "tst_message_polling.moc"
