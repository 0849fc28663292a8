/*
 * Drives the daily wall's post cell through a fake network and checks what each tap shows and
 * sends. Every test gets a fresh dailykit::World from init, and most reach a cell through
 * firstCell, which answers the list request, shows the list and lays it out. A like or a quick
 * comment is expected to change the cell at once, then the records CacheManager holds under every
 * list key that has the post, and the files on disk only after a flush. Requests are checked
 * afterwards from the fake API's log, and sign-in state is set per test with kit::World::signIn.
 */
#include "DailyTestKit.h"

#include "core/LMRConstant.h"
#include "daily_news/LMRDailyDetailModel.h"
#include "daily_news/LMRDailyLists.h"
#include "daily_news/LMRDailyTagViewController.h"
#include "daily_news/LMRDalilyCollectionDetailHeaderView.h"
#include "daily_news/LMRDalilyCollectionViewCell.h"
#include "platform/base/Images.h"
#include "shell/LMRTipView.h"
#include "shell/ScreenRegistry.h"
#include "support/HandledReplies.h"
#include "support/TestRegistry.h"

using dailykit::FakeReply;
using testsupport::RecordedRequest;

// The post cell: its likes and quick comments, with the other hosts and the
// cached lists that show them, and its links to the poster and to topics.
class DailyCellTest : public QObject {
    Q_OBJECT
    std::unique_ptr<dailykit::World> w;
    // Set by firstCell to the list it showed; tests read its posts through it, and cleanup clears
    // it together with the world.
    LMRDailyAllCollectionView* list = nullptr;

    // The everyday list showing `posts`, and its first cell.
    LMRDalilyCollectionViewCell* firstCell(const QList<QJsonObject>& posts) {
        // The reply is registered before the list is shown, so the first page load already finds
        // it.
        w->api.on("GET", dailykit::kAll, FakeReply::json(dailykit::page(posts)));
        list = w->show<LMRDailyAllCollectionView>();
        list->loadPage(0, false);
        // Returns null when the list never settles; each caller QVERIFYs the cell, so a slow or
        // failed load fails the test there rather than crashing it.
        if (!w->settled(list)) return nullptr;
        // Lays the list out so that a cell exists at row 0 of section 0 before it is asked for.
        list->layoutIfNeeded();
        return qobject_cast<LMRDalilyCollectionViewCell*>(list->cellForItemAtIndexPath({0, 0}));
    }
    // The two heart images a cell can show, red when liked and gray otherwise; tests compare the
    // image view's image with these.
    static QImage heart(bool red) {
        return platform::Images::named(red ? "liked-red-small" : "liked-gray-small");
    }

private slots:
    // A fresh world per test, so fake replies, alerts and request logs never carry over from one
    // test to the next.
    void init() { w = std::make_unique<dailykit::World>(); }
    // The list pointer is dropped before the world is reset, so no later test can reach a list
    // from an earlier one.
    void cleanup() {
        list = nullptr;
        w.reset();
    }

    // Post 77 starts at 7 likes, not liked; loading the list caches it under KeyDailyAllRCList,
    // the test adds copies under two more keys and flushes, so the disk holds 7 before the tap.
    void aLikeShowsAtOnceAndInEveryCachedListHoldingThePost() {
        using namespace LMRConstant;
        kit::World::signIn("AK-D");
        auto* cell = firstCell({dailykit::post(77, "x", 7)});
        QVERIFY(cell);
        // The same post in the day leaderboard and the type 5 list.
        CacheManager::saveRecords(
            QList{std::make_shared<LMRDailyWallListModel>(dailykit::post(77).toVariantMap())},
            KeyDailyDayLearboardList);
        CacheManager::saveRecords(
            QList{std::make_shared<LMRDailyWallListModel>(dailykit::post(77).toVariantMap())},
            KeyDailyAllTCList);
        QCOMPARE(cell->likedCountLabel()->text(), QString("+7"));
        QCOMPARE(cell->likedImageView()->image(), heart(false));
        QVERIFY(CacheManager::flush());

        // One tap takes the label from +7 to +8 and turns the heart red before any reply, and the
        // list's own record changes with it.
        cell->tapLiked();
        QCOMPARE(cell->likedCountLabel()->text(), QString("+8"));
        QCOMPARE(cell->likedImageView()->image(), heart(true));
        QCOMPARE(list->posts().first()->likedNum, 8);
        // Every cached list holding the post reads it liked, the type 5 list too.
        for (const char* key : {KeyDailyAllRCList, KeyDailyDayLearboardList, KeyDailyAllTCList}) {
            const auto cached = CacheManager::records<LMRDailyWallListModel>(key).first();
            QCOMPARE(cached->likedNum, 8);
            QCOMPARE(cached->liked, 1);
        }
        // The file gets it when the cache is flushed (before background or quit).
        QCOMPARE(dailykit::onDisk(KeyDailyDayLearboardList).first()->likedNum, 7);
        QVERIFY(CacheManager::flush());
        for (const char* key : {KeyDailyAllRCList, KeyDailyDayLearboardList, KeyDailyAllTCList}) {
            const auto stored = dailykit::onDisk(key).first();
            QCOMPARE(stored->likedNum, 8);
            QCOMPARE(stored->liked, 1);
        }
        // The like request carries the post id, liked 1, type 3 and a t field whose value isn't
        // checked.
        QVERIFY(w->api.waitFor(1, "/like"));
        const RecordedRequest like = w->api.last("/like");
        QCOMPARE(like.formValue("id"), QString("77"));
        QCOMPARE(like.formValue("liked"), QString("1"));
        QCOMPARE(like.formValue("type"), QString("3"));
        QVERIFY(like.hasForm("t"));

        // A second tap undoes the first: back to +7 and gray, and a request with liked 0.
        cell->tapLiked();
        QCOMPARE(cell->likedCountLabel()->text(), QString("+7"));
        QCOMPARE(cell->likedImageView()->image(), heart(false));
        QVERIFY(w->api.waitFor(2, "/like"));
        QCOMPARE(w->api.last("/like").formValue("liked"), QString("0"));
        // Waiting until both replies are handled lets the checks below see the state after them:
        // one /user/atk call per like, and the cached record stays at 7.
        QVERIFY(w->handled.waitFor(2, "/like"));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count("/user/atk"), 2);
        QCOMPARE(w->api.count("/like"), 2);
        QCOMPARE(CacheManager::records<LMRDailyWallListModel>(KeyDailyDayLearboardList).first()->likedNum, 7);
        QVERIFY(CacheManager::flush());
        // After the second flush the file reads not liked again.
        QCOMPARE(dailykit::onDisk(KeyDailyDayLearboardList).first()->liked, 0);
    }

    // Two hosts showing one post, the wall cell and the detail header: a tap
    // on either shows on the other at once, without showing it again.
    // A quick comment on the cell counts on the cell and leaves the like that
    // the post's header shows too; a like leaves the comment count.
    void aQuickCommentLeavesTheLikeOnEveryHost() {
        kit::World::signIn("AK-D");
        // These arguments give the cell 7 likes and 2 comments.
        auto* cell = firstCell({dailykit::post(77, "x", 7, 0, 2)});
        QVERIFY(cell);
        // The header is a second host for post 77, built from a detail record with the same oid
        // and the same like state as the cell.
        auto* header = new LMRDalilyCollectionDetailHeaderView(w->screen->view());
        header->setDetailModel(std::make_shared<LMRDailyDetailModel>(
            QVariantMap{{"oid", "77"}, {"liked", 0}, {"likedNum", 7}, {"content", "x"}}));
        cell->tapLiked();
        QCOMPARE(header->likeCountLabel()->text(), QString("+8"));
        QCOMPARE(cell->commentCountLabel()->text(), QString("+2"));
        // Picking the first quick comment raises only the comment count, to +3; the header keeps
        // its +8.
        cell->commentViewTap();
        QVERIFY(w->alerts.tap("大大求抱大腿！🍗"));
        QCOMPARE(cell->commentCountLabel()->text(), QString("+3"));
        QCOMPARE(header->likeCountLabel()->text(), QString("+8"));
        // A tap on the header reaches the cell: +7 there, while the comment count stays +3.
        header->likedBtnTap();
        QCOMPARE(cell->likedCountLabel()->text(), QString("+7"));
        QCOMPARE(cell->commentCountLabel()->text(), QString("+3"));
        // Both like requests are waited for before the header is deleted.
        QVERIFY(w->api.waitFor(2, "/like"));
        delete header;
    }

    // A list shown again, or a new list's cell, shows the store's state
    // over an older record of the post.
    void aCellShowsTheStoresStateOverItsRecord() {
        kit::World::signIn("AK-D");
        auto* cell = firstCell({dailykit::post(77, "x", 7, 0, 2)});
        QVERIFY(cell);
        // Collects the replies handled during this test, for the wait at the end.
        testsupport::HandledReplies handled;
        cell->tapLiked();
        cell->commentViewTap();
        QVERIFY(w->alerts.tap("大大求抱大腿！🍗"));
        // A fresh record with the post's first numbers: 7 likes, 2 comments, not liked.
        auto stale = std::make_shared<LMRDailyWallListModel>(dailykit::post(77, "x", 7, 0, 2).toVariantMap());
        LMRDalilyCollectionViewCell other;
        // Setting it on another cell shows the store's state, liked with +8 and +3 comments, and
        // writes those numbers back into the record itself.
        other.setModel(stale);
        QCOMPARE(other.likedCountLabel()->text(), QString("+8"));
        QCOMPARE(other.commentCountLabel()->text(), QString("+3"));
        QCOMPARE(other.likedImageView()->image(), heart(true));
        QCOMPARE(stale->likedNum, 8);
        QCOMPARE(stale->comments, 3);
        // Waits until the like and the comment are answered, so no request is left running when
        // the test ends.
        QVERIFY(testsupport::tapsAnswered(core::PostId("77")));
        QVERIFY(handled.waitFor(1, "/comment/add"));
    }

    // With nobody signed in, a like presents the login screen inside a navigation controller and
    // changes nothing, and a comment tap shows no sheet.
    void signedOutLikesAndCommentsAskToSignIn() {
        auto* cell = firstCell({dailykit::post(5)});
        QVERIFY(cell);
        cell->tapLiked();
        QVERIFY(w->screen->presentedViewController());
        auto* signIn = qobject_cast<platform::NavigationController*>(w->screen->presentedViewController());
        QVERIFY(signIn);
        QCOMPARE(shell::screenNameOf(signIn->topViewController()), QString("LMRLoginViewController"));
        w->screen->dismissViewController(false);
        cell->commentViewTap();
        QCOMPARE(w->alerts.count(), 0);
        QCOMPARE(cell->likedCountLabel()->text(), QString("+7"));
        QVERIFY(w->api.waitForQuiet());
        // Not one of the three endpoints is called, /user/atk included.
        QCOMPARE(w->api.count("/user/atk") + w->api.count("/like") + w->api.count("/comment/add"), 0);
    }

    void aQuickCommentSendsTheChosenText() {
        using namespace LMRConstant;
        kit::World::signIn("AK-D");
        auto* cell = firstCell({dailykit::post(31, "x", 7, 0, 2)});
        QVERIFY(cell);
        cell->commentViewTap();
        // The quick comments come as an action sheet of three fixed texts, followed by the cancel
        // button.
        QCOMPARE(w->alerts.last().style, platform::AlertController::Style::ActionSheet);
        QCOMPARE(w->alerts.last().buttons, (QStringList{"大大求抱大腿！🍗", "献上一年份的膝盖_(:з」∠)_",
                                                        "大大您还缺给您擦屏幕的么？", "取消"}));
        // Cancelling sends nothing and leaves the count at +2.
        QVERIFY(w->alerts.tap("取消"));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count("/comment/add"), 0);
        QCOMPARE(cell->commentCountLabel()->text(), QString("+2"));

        cell->commentViewTap();
        QVERIFY(w->alerts.tap("献上一年份的膝盖_(:з」∠)_"));
        // The count rises at once, the record cached under KeyDailyAllRCList follows, and the file
        // gets it on flush.
        QCOMPARE(cell->commentCountLabel()->text(), QString("+3"));
        QCOMPARE(CacheManager::records<LMRDailyWallListModel>(KeyDailyAllRCList).first()->comments, 3);
        QVERIFY(CacheManager::flush());
        QCOMPARE(dailykit::onDisk(KeyDailyAllRCList).first()->comments, 3);
        auto* tip = w->nav->view()->findChild<LMRTipView*>();
        QVERIFY(tip);
        // The tip of type 3 is already shown over the navigation view before the request is
        // answered.
        QCOMPARE(tip->content(), QString("评论已发送(•̀ᴗ•́)و"));
        QCOMPARE(tip->type(), 3);
        // The request carries id 31, type 3, the chosen text as content, and a t field.
        QVERIFY(w->api.waitForAnswered(1, "/comment/add"));
        const RecordedRequest sent = w->api.last("/comment/add");
        QCOMPARE(sent.formValue("id"), QString("31"));
        QCOMPARE(sent.formValue("type"), QString("3"));
        QCOMPARE(sent.formValue("content"), QString("献上一年份的膝盖_(:з」∠)_"));
        QVERIFY(sent.hasForm("t"));
    }

    // The fake server refuses the comment with code 0 and a message.
    void aRefusedQuickCommentIsNotTold() {
        kit::World::signIn("AK-D");
        w->api.on("POST", "/comment/add", FakeReply::json(QByteArray(R"({"code":0,"msg":"太快了"})")));
        auto* cell = firstCell({dailykit::post(31)});
        QVERIFY(cell);
        cell->commentViewTap();
        QVERIFY(w->alerts.tap("大大求抱大腿！🍗"));
        // Once the refusal is handled, no alert beyond the sheet has appeared, and the count keeps
        // the +3 it took at the tap.
        QVERIFY(w->handled.waitFor(1, "/comment/add"));
        QCOMPARE(w->alerts.count(), 1); // the sheet only
        QCOMPARE(cell->commentCountLabel()->text(), QString("+3"));
    }

    // The text has one topic between ASCII hashes and one between full-width hashes; both become
    // links whose payloads keep the marks.
    void topicLinksOpenTheTopicScreenUnlessItIsShown() {
        auto* cell = firstCell({dailykit::post(8, QStringLiteral("去了#漫展#和＃猫＃"))});
        QVERIFY(cell);
        QCOMPARE(cell->descriptionLabel()->linkPayloads(), (QStringList{"#漫展#", "＃猫＃"}));
        emit cell->descriptionLabel()->linkTapped("#漫展#");
        platform::ViewController* topic = w->nav->topViewController();
        QCOMPARE(shell::screenNameOf(topic), QString("LMRDailyTagViewController"));
        QCOMPARE(qobject_cast<LMRDailyTagViewController*>(topic)->keyword(), QString("#漫展#"));
        // The tapped topic is pushed as a topic screen that has it both as keyword and as title.
        QCOMPARE(topic->title(), QString("#漫展#"));

        // Inside the topic screen of the same topic, its link does nothing.
        auto* inner = qobject_cast<LMRDailyTagViewController*>(topic);
        // The topic screen's own list must settle and be laid out before its first cell can be
        // read.
        QVERIFY(w->settled(inner->tagCollectionView()));
        inner->tagCollectionView()->layoutIfNeeded();
        auto* innerCell = qobject_cast<LMRDalilyCollectionViewCell*>(
            inner->tagCollectionView()->cellForItemAtIndexPath({0, 0}));
        QVERIFY(innerCell);
        // Inside its own screen the same topic pushes nothing, while the other topic pushes a new
        // screen for that topic.
        emit innerCell->descriptionLabel()->linkTapped("#漫展#");
        QCOMPARE(w->nav->topViewController(), topic);
        emit innerCell->descriptionLabel()->linkTapped("＃猫＃");
        QVERIFY(w->nav->topViewController() != topic);
        QCOMPARE(qobject_cast<LMRDailyTagViewController*>(w->nav->topViewController())->keyword(),
                 QString("＃猫＃"));
    }

    // The cell shows the default avatar image here, and a tap pushes the poster's page with uid
    // 1001.
    void theAvatarOpensThePostersPage() {
        auto* cell = firstCell({dailykit::post(8)});
        QVERIFY(cell);
        QCOMPARE(cell->avatarImage()->image(), platform::Images::named("avatar-default"));
        cell->tapAvatarImage();
        platform::ViewController* page = w->nav->topViewController();
        QCOMPARE(shell::screenNameOf(page), QString("LMROtherUserCenterViewController"));
        QCOMPARE(shell::screenArgsOf(page).value("uid").toLongLong(), 1001);
    }
};

// Registers the test class; the moc include after it is needed because the Q_OBJECT class is
// declared in this .cpp file.
LUMORA_TEST(DailyCellTest)
#include "tst_daily_cell.moc"
