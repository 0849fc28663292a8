/*
 * Drives the daily post's detail screen end to end against the fake API of a per-test
 * detailkit::World. Each test registers canned replies for the detail, comments and add-comment
 * routes, then pushes the screen through the screen registry and waits for its first comments and
 * its comment bar. It then works the bar, keyboard, reply targets, photo picker, notifications and
 * navigation stack. The checks cover the requests the fake API recorded, what the screen shows and
 * the comment counts kept in cached list records and the reaction store.
 */
#include "DetailTestKit.h"
#include "support/Patience.h"

#include "core/LMRConstant.h"
#include "core/ReactionStore.h"
#include "core/Session.h"
#include "daily_news/DailyCache.h"
#include "daily_news/LMRDailyTagViewController.h"
#include "daily_news/LMRDalilyCollectionViewCell.h"
#include "daily_news/LMRDalilyDetailViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "shell/LMRCommonLoadingView.h"
#include "shell/LMRSharedView.h"
#include "shell/ScreenRegistry.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using dailykit::kAdd;
using detailkit::FakeReply;
using detailkit::kComments;
using detailkit::kDetail;
using testsupport::FakePhotoPicker;
using testsupport::RecordedRequest;

namespace {

// Builds the add-comment answer: a comment with the given cid whose nickname, avatar and default
// content differ from anything the test types or signs in with. Checks can then tell whether the
// screen shows the server's values or the local ones; the reply test expects the local ones.
QByteArray added(qint64 cid, const QString& content = QStringLiteral("服务器的话")) {
    QJsonObject c = detailkit::comment(cid, content);
    c.insert("nickname", "服务器上的名字");
    c.insert("avatar", "http://127.0.0.1:1/server.jpg");
    return testsupport::envelope(c);
}

// Focusing first brings up the keyboard the bar tests look for and makes the view the target of
// the key clicks.
void type(platform::TextView* view, const QString& text) {
    view->becomeFirstResponder();
    QTest::keyClicks(view, text);
}
} // namespace

// A daily post's page: when it loads, its comment bar with the keyboard,
// text, reply and photo comments, and sharing.
class DailyDetailScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<detailkit::World> w;
    // Non-owning; set by open() or read back from the nav's top controller, and nulled in cleanup
    // before w is reset.
    LMRDalilyDetailViewController* screen = nullptr;

    // Pushes the post's page as the lists do and waits for its first comments.
    bool open(const QString& pid = QStringLiteral("7"),
              const QByteArray& page = detailkit::commentsFrom(100, 20)) {
        // Echoes the requested id into the detail, so a pid change (to 8 in the first test) shows
        // up as the loaded model's oid and as the last request's id.
        w->api.on("GET", kDetail, [](const RecordedRequest& r) {
            return FakeReply::json(testsupport::envelope(detailkit::detail(r.queryValue("id"), "好看的图")));
        });
        // Only the first page has comments: any request carrying lastId gets an empty array, so
        // paging stops and the count stays at the size of `page`, 20 by default.
        w->api.on("GET", kComments, [page](const RecordedRequest& r) {
            return FakeReply::json(r.hasQuery("lastId") ? testsupport::envelope(QJsonArray{}) : page);
        });
        // Made by name with a pid parameter, as the lists open it; if the name yields another
        // type, the cast fails and open() returns false.
        auto* made = shell::ScreenRegistry::make("LMRDalilyDetailViewController", {{"pid", pid}});
        screen = qobject_cast<LMRDalilyDetailViewController*>(made);
        if (!screen) return false;
        w->nav->pushViewController(screen, false);
        // Ready means the first comments arrived and the bar became visible. The bar stays hidden
        // after a failed load (see the failed-load test), so waiting on both keeps tests off a
        // half-loaded page.
        return QTest::qWaitFor(
            [this] {
                return screen->dalilyDetailCollectionView()->commentCount() > 0 &&
                       screen->commentView()->isVisible();
            },
            testsupport::kPatienceMs);
    }
    // The topic "#猫#" pushed, its list holding `post` and laid out.
    LMRDailyTagViewController* showTopic(const QJsonObject& post) {
        // A single page holding only `post`, so its card is item (0, 0).
        w->api.on("GET", "/Daily/all", FakeReply::json(dailykit::page({post})));
        auto* topic = qobject_cast<LMRDailyTagViewController*>(
            shell::ScreenRegistry::make("LMRDailyTagViewController", {{"keyword", QStringLiteral("#猫#")}}));
        if (!topic) return nullptr;
        w->nav->pushViewController(topic, false);
        // Layout must have settled before the card cell can be fetched; nullptr makes the caller's
        // QVERIFY fail.
        if (!w->settled(topic->tagCollectionView())) return nullptr;
        topic->tagCollectionView()->layoutIfNeeded();
        return topic;
    }
    // Valid only after open() or a test has set screen.
    platform::TextView* input() const { return screen->commentTextView(); }
    platform::Button* send() const { return screen->commentView()->sendBtn(); }

private slots:
    // Each test gets a new World, so replies registered on the old w do not carry over.
    void init() { w = std::make_unique<detailkit::World>(); }
    // screen is cleared first so nothing later reads a pointer into the World being torn down.
    void cleanup() {
        screen = nullptr;
        w.reset();
    }

    // Covering and uncovering the screen must not reload it: one detail request, 20 comments and
    // the 300 offset survive, and the bar hides only while covered.
    void theFirstAppearanceLoadsAndAReturnKeepsThePage() {
        QVERIFY(open());
        QVERIFY(screen->hidesBottomBarWhenPushed());
        QVERIFY(screen->shareItem());
        QCOMPARE(w->api.count(kDetail), 1);
        auto* list = screen->dalilyDetailCollectionView();
        list->setContentOffset(QPointF(0, 300));

        auto* over = new platform::ViewController;
        w->nav->pushViewController(over, false);
        QVERIFY(!screen->commentView()->isVisible());
        w->nav->popViewController(false);
        QVERIFY(screen->commentView()->isVisible());
        // Waiting for quiet lets any reload the pop might start land before the detail count is
        // checked.
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kDetail), 1);
        QCOMPARE(list->commentCount(), 20);
        QCOMPARE(list->contentOffset().y(), 300.0);

        // Another post given while covered is loaded on the way back.
        auto* again = new platform::ViewController;
        w->nav->pushViewController(again, false);
        // A new pid given while covered is loaded only when the screen shows again.
        screen->setPid(core::PostId("8"));
        w->nav->popViewController(false);
        // Right after the pop the load of post 8 is still running, so the bar is hidden until it
        // ends.
        QVERIFY(!screen->commentView()->isVisible());
        QVERIFY(QTest::qWaitFor(
            [&] { return list->detailModel() && list->detailModel()->oid == core::PostId("8"); },
            testsupport::kPatienceMs));
        QCOMPARE(w->api.last(kDetail).queryValue("id"), QString("8"));
        TRY_VERIFY(screen->commentView()->isVisible());
    }

    // A 500 on the first detail request: the bar stays hidden and no share item is made.
    void aFailedFirstLoadLeavesTheBarHiddenAndNoShare() {
        w->api.on("GET", kDetail, FakeReply{500, "oops"});
        screen = qobject_cast<LMRDalilyDetailViewController*>(
            shell::ScreenRegistry::make("LMRDalilyDetailViewController", {{"pid", "7"}}));
        w->nav->pushViewController(screen, false);
        // Waits on handled, not on the request, so the screen has finished with the failure before
        // the checks.
        QVERIFY(w->handled.waitFor(1, kDetail));
        QVERIFY(!screen->commentView()->isVisible());
        QVERIFY(!screen->shareItem());
    }

    void theBarRidesOnTheKeyboard() {
        kit::World::signIn("AK-D");
        QVERIFY(open());
        auto* bar = screen->commentView();
        QWidget* view = screen->view();
        // geometry().bottom() is inclusive, so bottom() + 1 is the bar's lower edge; at rest it
        // lies on the view's bottom.
        QCOMPARE(bar->geometry().bottom() + 1, view->height());
        input()->becomeFirstResponder();
        TRY_VERIFY(platform::Keyboard::instance().isVisible());
        // Runs 500 ms of scheduled work so the bar has followed the keyboard before geometry is
        // read.
        platform::Scheduler::instance().advance(500);
        // The keyboard frame is in window coordinates; mapping its top-left into the view puts it
        // in the same space as the bar's geometry.
        const int keyboardTop =
            view->mapFrom(view->window(), platform::Keyboard::instance().frame().topLeft()).y();
        QCOMPARE(bar->geometry().bottom() + 1, keyboardTop);
        QCOMPARE(bar->barBottom(), platform::Keyboard::kHeight);
        // The list's bottom inset covers the keyboard plus the 44-high bar, e.g. kHeight + 44, so
        // no comment hides under either.
        QCOMPARE(screen->dalilyDetailCollectionView()->contentInset().bottom(),
                 qreal(platform::Keyboard::kHeight + 44));
        testsupport::saveScreenshot(w->window, "daily-detail-keyboard");

        // A tap anywhere puts the keyboard away.
        QVERIFY(bar->tapToDismissInstalled());
        // Point (200, 100) of the list viewport is well above the bar, so the tap lands on the
        // list.
        QTest::mouseClick(screen->dalilyDetailCollectionView()->viewport(), Qt::LeftButton, {},
                          QPoint(200, 100));
        TRY_VERIFY(!platform::Keyboard::instance().isVisible());
        platform::Scheduler::instance().advance(500);
        QCOMPARE(bar->geometry().bottom() + 1, view->height());
        QCOMPARE(screen->dalilyDetailCollectionView()->contentInset().bottom(), 0.0);
        // The dismiss tap is installed only while the keyboard is up.
        QVERIFY(!bar->tapToDismissInstalled());
    }

    // The dismiss tap must still work after the screen has been covered and shown again once.
    void theTapThatEndsEditingOutlivesAPushAndPop() {
        kit::World::signIn("AK-D");
        QVERIFY(open());
        auto* over = new platform::ViewController;
        w->nav->pushViewController(over, false);
        w->nav->popViewController(false);
        input()->becomeFirstResponder();
        TRY_VERIFY(platform::Keyboard::instance().isVisible());
        QVERIFY(screen->commentView()->tapToDismissInstalled());
        // A tap on the list, away from the bar.
        QTest::mouseClick(screen->dalilyDetailCollectionView()->viewport(), Qt::LeftButton, {},
                          QPoint(200, 100));
        // The tap's effect is checked after 400 ms of scheduled work.
        platform::Scheduler::instance().advance(400);
        TRY_VERIFY(!input()->isFirstResponder());
    }

    void theBarGrowsWithTheTextUpToItsLimit() {
        kit::World::signIn("AK-D");
        QVERIFY(open());
        auto* bar = screen->commentView();
        // 44 is the one-line bar height.
        QCOMPARE(bar->barHeight(), 44);
        type(input(), QString("word ").repeated(12));
        TRY_VERIFY(bar->barHeight() > 44);
        QTest::keyClicks(input(), QString("word ").repeated(40));
        // Content taller than 83 means the text passed the limit; the bar must stop at 83 or
        // within 5 above it.
        QVERIFY(input()->contentSize().height() > 83);
        const int top = bar->barHeight();
        QVERIFY(top <= 83 + 5);
        // Once capped, more text leaves the height where it was.
        QTest::keyClicks(input(), QString("word ").repeated(10));
        QCOMPARE(bar->barHeight(), top);
    }

    void aReplyThenAPlainCommentAreSentAndShown() {
        using namespace LMRConstant;
        kit::World::signIn("AK-D");
        // A local avatar that differs from the one in added(), so the new comment's avatar shows
        // which one the screen used.
        Session::currentUser()->avatar = "http://127.0.0.1:1/me.jpg";
        // Cached with 57 comments while the page loads 20 of them.
        auto cached =
            std::make_shared<LMRDailyWallListModel>(dailykit::post("7", "x", 4, 0, 57).toVariantMap());
        // Saved under every daily list key so each cached list can be checked after the send.
        for (const QString& key : daily::allListKeys())
            CacheManager::saveRecords(QList{cached}, key);
        // The two sends get cids 900 and 901 in order.
        w->api.onSequence("POST", kAdd, {FakeReply::json(added(900)), FakeReply::json(added(901))});
        QVERIFY(open());
        auto* list = screen->dalilyDetailCollectionView();
        // Row 2 is scrolled to the top and laid out so its cell exists to be tapped.
        list->scrollToItemAtIndexPath({0, 2}, platform::ScrollPosition::Top, false);
        list->layoutIfNeeded();
        auto* cell = qobject_cast<community::CommentCellBase*>(list->cellForItemAtIndexPath({0, 2}));
        QVERIFY(cell);
        // A tap on the cell and then the reply action aim the bar at that comment; the later form
        // check shows its reply id is 98.
        list->commentHost()->commentCellTap(cell);
        list->commentHost()->handleCellReply();
        QCOMPARE(input()->placeholder(), QString("回复 路人98"));
        QVERIFY(input()->isFirstResponder());

        QTest::keyClicks(input(), "agreed");
        QVERIFY(send()->isEnabled());
        // Return sends like the button; while the request runs the button reads 发送中 and is
        // disabled.
        QTest::keyClick(input(), Qt::Key_Return);
        QCOMPARE(send()->title(), QString("发送中"));
        QVERIFY(!send()->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return list->commentCount() == 21; }, testsupport::kPatienceMs));
        const RecordedRequest reply = w->api.last(kAdd);
        // Exactly one /user/atk request goes with the send.
        QCOMPARE(w->api.count("/user/atk"), 1);
        QCOMPARE(reply.formValue("id"), QString("7"));
        QCOMPARE(reply.formValue("type"), QString("3"));
        QCOMPARE(reply.formValue("content"), QString("agreed"));
        QCOMPARE(reply.formValue("reply"), QString("98"));
        // The add form carries neither a dk nor an ak field.
        QVERIFY(!reply.hasForm("dk"));
        QVERIFY(!reply.hasForm("ak"));
        // The sent comment goes to index 0 with the signed-in user's nickname and avatar, not the
        // server's from added().
        const LMRCommentModelPtr top = list->thread()->commentAt(0);
        QCOMPARE(top->content, QString("agreed"));
        QCOMPARE(top->nickName, QString("小明"));
        QCOMPARE(top->avatar, QString("http://127.0.0.1:1/me.jpg"));
        // After success the input clears, the reply target ends (default placeholder again), and
        // the button reads 发送 but stays disabled with no text.
        QCOMPARE(input()->text(), QString());
        QCOMPARE(input()->placeholder(), QString("快来留言吧~"));
        QCOMPARE(send()->title(), QString("发送"));
        QVERIFY(!send()->isEnabled());
        // Every cached list holding the post counts it, the type 5 list too.
        for (const char* key : {KeyDailyAllRCList, KeyDailyDayLearboardList, KeyDailyAllTCList})
            QCOMPARE(CacheManager::records<LMRDailyWallListModel>(key).first()->comments, 58);

        type(input(), "again");
        send()->click();
        QVERIFY(QTest::qWaitFor([&] { return list->commentCount() == 22; }, testsupport::kPatienceMs));
        // No reply field on the second send, since the first success ended the target; the count
        // goes on to 59.
        QVERIFY(!w->api.last(kAdd).hasForm("reply"));
        QCOMPARE(CacheManager::records<LMRDailyWallListModel>(KeyDailyAllRCList).first()->comments, 59);
    }

    // The reply target and its "回复 X" prompt change together: nothing is
    // aimed at while signed out (the sign-in screen comes up instead), and
    // any comment put at the top, a photo too, ends the answer.
    void theReplyTargetGoesWithItsPrompt() {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        w->services.photoPicker->answers = {FakePhotoPicker::picture(picture)};
        // Answers in order: a text comment (900), the photo with empty content (950), then a text
        // comment (951).
        w->api.onSequence(
            "POST", kAdd,
            {FakeReply::json(added(900)), FakeReply::json(added(950, "")), FakeReply::json(added(951))});
        QVERIFY(open());
        auto* list = screen->dalilyDetailCollectionView();
        // QVERIFY in the lambda returns only from the lambda: a missing cell records the failure
        // but the caller goes on.
        auto replyTo = [list](int row) {
            list->scrollToItemAtIndexPath({0, row}, platform::ScrollPosition::Top, false);
            list->layoutIfNeeded();
            auto* cell = qobject_cast<community::CommentCellBase*>(list->cellForItemAtIndexPath({0, row}));
            QVERIFY(cell);
            list->commentHost()->commentCellTap(cell);
            list->commentHost()->handleCellReply();
        };
        // Still signed out, so the reply action brings up sign-in and sets no target.
        replyTo(2);
        QVERIFY(screen->presentedViewController()); // the sign-in screen
        QVERIFY(!list->replyCID().isValid());
        QCOMPARE(input()->placeholder(), QString("快来留言吧~"));
        // The sign-in screen is dismissed and gone before the test signs in.
        screen->dismissViewController(false);
        QVERIFY(
            QTest::qWaitFor([this] { return !screen->presentedViewController(); }, testsupport::kPatienceMs));

        kit::World::signIn("AK-D");
        type(input(), "just a comment");
        send()->click();
        QVERIFY(QTest::qWaitFor([&] { return list->commentCount() == 21; }, testsupport::kPatienceMs));
        QVERIFY(!w->api.last(kAdd).hasForm("reply"));

        // The sent comment took row 0 and pushed the old row 2 down, so row 3 is again the comment
        // with id 98.
        replyTo(3); // the sent comment came on top
        QCOMPARE(list->replyCID(), QVariant(98ll));
        QCOMPARE(input()->placeholder(), QString("回复 路人98"));
        // A photo sent while a reply is aimed clears the target once it lands.
        screen->commentView()->photoBtn()->click();
        QVERIFY(QTest::qWaitFor([&] { return list->commentCount() == 22; }, testsupport::kPatienceMs));
        QVERIFY(!list->replyCID().isValid());
        QCOMPARE(input()->placeholder(), QString("快来留言吧~"));

        // The text after the photo is sent as a plain comment with no reply field.
        type(input(), "after the photo");
        send()->click();
        QVERIFY(QTest::qWaitFor([&] { return list->commentCount() == 23; }, testsupport::kPatienceMs));
        QCOMPARE(w->api.last(kAdd).formValue("content"), QString("after the photo"));
        QVERIFY(!w->api.last(kAdd).hasForm("reply"));
    }

    // The text comment's answer is read whatever its content type: one the
    // server served as a web page still says the comment was kept.
    void aCommentAnsweredAsAWebPageCountsAsSent() {
        kit::World::signIn("AK-D");
        // The add-comment answer is the same JSON body but with an HTML content type.
        w->api.on("POST", kAdd, FakeReply::raw(added(900), "text/html; charset=utf-8"));
        QVERIFY(open());
        auto* list = screen->dalilyDetailCollectionView();
        type(input(), "kept");
        send()->click();
        QVERIFY(QTest::qWaitFor([&] { return list->commentCount() == 21; }, testsupport::kPatienceMs));
        // After quiet there is still one add request and no alert: the answer counted as a
        // success, not a retry or an error.
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kAdd), 1);
        QCOMPARE(list->commentCount(), 21);
        QCOMPARE(list->thread()->commentAt(0)->content, QString("kept"));
        QCOMPARE(send()->title(), QString("发送"));
        QCOMPARE(input()->text(), QString());
        QCOMPARE(w->alerts.count(), 0);
    }

    // The author's delete button follows who is signed in: a sign-in on
    // the page shows it, a sign-out hides it, and every appearance looks
    // again.
    void theDeleteButtonFollowsTheSignIn() {
        // Right after load the delete button is hidden.
        QVERIFY(open()); // the post of user 1001
        LMRDalilyCollectionDetailHeaderView* header = screen->dalilyDetailCollectionView()->headerView();
        QVERIFY(header);
        QVERIFY(header->deleteBtn()->isHidden());

        // The header reacts to the posted login and logout notifications on the open page.
        kit::World::signIn("AK-AUTHOR", 1001);
        platform::NotificationCenter::defaultCenter().post(
            QLatin1String(LMRConstant::NotificationLoginSuccess));
        QVERIFY(!header->deleteBtn()->isHidden());
        kit::World::signOut();
        platform::NotificationCenter::defaultCenter().post(
            QLatin1String(LMRConstant::NotificationLogoutSuccess));
        QVERIFY(header->deleteBtn()->isHidden());

        // Signed in while another screen was on top: shown on return.
        w->nav->pushViewController(new platform::ViewController, false);
        // No notification is posted here; the user changes while another screen is on top.
        kit::World::signIn("AK-AUTHOR", 1001);
        w->nav->popViewController(false);
        QCOMPARE(w->nav->topViewController(), screen);
        QVERIFY(!header->deleteBtn()->isHidden());
        QCOMPARE(w->api.count(kDetail), 1); // refilled, not loaded again
    }

    // Cached count 2 against 20 loaded comments: after one send the count becomes 21 (loaded plus
    // one), not 3 (cached plus one).
    void theCachedCountNeverFallsBelowTheLoadedComments() {
        kit::World::signIn("AK-D");
        auto cached =
            std::make_shared<LMRDailyWallListModel>(dailykit::post("7", "x", 4, 0, 2).toVariantMap());
        CacheManager::saveRecords(QList{cached}, LMRConstant::KeyDailyWallList);
        w->api.on("POST", kAdd, FakeReply::json(added(900)));
        QVERIFY(open());
        type(input(), "ok");
        send()->click();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return CacheManager::records<LMRDailyWallListModel>(LMRConstant::KeyDailyWallList)
                           .first()
                           ->comments == 21;
            },
            testsupport::kPatienceMs));
    }

    // A card of a list that keeps nothing (a topic's) opens the post; a
    // comment sent there counts one more than the card's count, however few
    // comments the page has loaded, and the card shows it on return.
    void aCommentCountsOneMoreThanTheCardsCount() {
        kit::World::signIn("AK-D");
        // The card's post says 24 comments; the page will load only 10.
        auto* topic = showTopic(dailykit::post("7", QStringLiteral("#猫#"), 4, 0, 24));
        QVERIFY(topic);
        auto* list = topic->tagCollectionView();
        auto* card = qobject_cast<LMRDalilyCollectionViewCell*>(list->cellForItemAtIndexPath({0, 0}));
        QVERIFY(card);
        QCOMPARE(card->commentCountLabel()->text(), QString("+24"));

        w->api.on("GET", kDetail,
                  FakeReply::json(testsupport::envelope(detailkit::detail("7", QStringLiteral("好看的图")))));
        w->api.on("GET", kComments, FakeReply::json(detailkit::commentsFrom(100, 10)));
        w->api.on("POST", kAdd, FakeReply::json(added(900)));
        // A click on the card's centre pushes the detail screen, read back from the nav's top.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, card->geometry().center());
        screen = qobject_cast<LMRDalilyDetailViewController*>(w->nav->topViewController());
        QVERIFY(screen);
        QCOMPARE(screen->pid(), core::PostId(QString("7")));
        auto* detail = screen->dalilyDetailCollectionView();
        QVERIFY(QTest::qWaitFor(
            [&] { return detail->commentCount() == 10 && screen->commentView()->isVisible(); },
            testsupport::kPatienceMs));
        type(input(), "meow");
        send()->click();
        // After the send the page holds 11 comments, but the store holds 25: the card's 24 plus
        // one, not the loaded 10 plus one.
        QVERIFY(QTest::qWaitFor([&] { return detail->commentCount() == 11; }, testsupport::kPatienceMs));
        QCOMPARE(reactions::Store::shared().state(core::PostId("7"))->comments, 25);

        // On return the card re-reads the store and shows +25.
        w->nav->popViewController(false);
        list->layoutIfNeeded();
        card = qobject_cast<LMRDalilyCollectionViewCell*>(list->cellForItemAtIndexPath({0, 0}));
        QCOMPARE(card->commentCountLabel()->text(), QString("+25"));
    }

    // A post opened from a topic's list goes back to that topic's screen
    // with a topic tapped in its text.
    void aTopicInAPostOpenedFromATopicGoesBackToIt() {
        // The post's text becomes #狗# 好看 in the detail answer, so its header holds a second topic
        // link.
        auto* topic = showTopic(dailykit::post("7", QStringLiteral("#猫#"), 4, 0, 24));
        QVERIFY(topic);
        auto* list = topic->tagCollectionView();
        auto* card = list->cellForItemAtIndexPath({0, 0});
        QVERIFY(card);
        w->api.on(
            "GET", kDetail,
            FakeReply::json(testsupport::envelope(detailkit::detail("7", QStringLiteral("#狗# 好看")))));
        w->api.on("GET", kComments, FakeReply::json(detailkit::commentsFrom(100, 3)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, card->geometry().center());
        screen = qobject_cast<LMRDalilyDetailViewController*>(w->nav->topViewController());
        QVERIFY(screen);
        TRY_VERIFY(screen->dalilyDetailCollectionView()->headerView());
        // Stack depth with the detail on top, to check that going back pops instead of pushing.
        const int depth = int(w->nav->viewControllers().size());

        // Emitting linkTapped stands for a tap on the topic in the post's text.
        emit screen->dalilyDetailCollectionView()->headerView()->desLabel()->linkTapped("#狗#");
        TRY_COMPARE(w->nav->topViewController(), topic);
        QCOMPARE(topic->keyword(), QString("#狗#"));
        TRY_COMPARE(topic->title(), QString("#狗#"));
        // The existing topic screen is re-keyed to #狗# and the detail popped, leaving the stack
        // one shorter.
        QCOMPARE(int(w->nav->viewControllers().size()), depth - 1);
    }

    void anAnswerAfterThePageWasClosedTouchesNothing() {
        kit::World::signIn("AK-D");
        // The add answer arrives 300 ms late, after the page is closed.
        FakeReply late = FakeReply::json(added(900));
        late.delayMs = 300;
        w->api.on("POST", kAdd, late);
        QVERIFY(open());
        type(input(), "bye");
        send()->click();
        // The send has reached the fake API before the pop.
        QVERIFY(w->api.waitFor(1, kAdd));
        w->nav->popViewController(false);
        // Flushing deferred deletes lets any deleteLater on the popped screen take effect before
        // the late answer comes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w->handled.waitFor(1, kAdd));
        // The answer is handled without pushing or presenting anything: the World's own screen is
        // still on top.
        QCOMPARE(w->nav->topViewController(), w->screen);
    }

    // One row per outcome: a sent photo adds a comment (21), a refusal with a message and a 500
    // leave 20; each row also names the tip text shown.
    void aPhotoCommentIsSentAndTold_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("comments");
        QTest::newRow("sent") << FakeReply::json(added(950, "")) << "发送成功\n(๑•ᴗ•๑)" << 21;
        QTest::newRow("refused") << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "图片太大"))
                                 << "图片太大\n(｡•ˇ‸ˇ•｡)" << 20;
        QTest::newRow("failed") << FakeReply{500, "oops"} << "发送失败\n(｡•ˇ‸ˇ•｡)" << 20;
    }
    void aPhotoCommentIsSentAndTold() {
        QFETCH(FakeReply, reply);
        // Signed out: the photo button does not ask to sign in.
        auto cached =
            std::make_shared<LMRDailyWallListModel>(dailykit::post("7", "x", 4, 0, 57).toVariantMap());
        // Cached count 57, checked below to stay unchanged for photo comments in every row.
        CacheManager::saveRecords(QList{cached}, LMRConstant::KeyDailyAllRCList);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        // The picker's answers are a movie, then the picture; the checks expect one presentation,
        // one close and the picture in the upload.
        w->services.photoPicker->answers = {FakePhotoPicker::movie(), FakePhotoPicker::picture(picture)};
        w->api.on("POST", kAdd, reply);
        QVERIFY(open());
        screen->commentView()->photoBtn()->click();
        QCOMPARE(w->services.photoPicker->presentations.size(), 1);
        // Waits for the add request to be answered, whichever row's reply it gets.
        QVERIFY(w->api.waitForAnswered(1, kAdd));
        QCOMPARE(w->services.photoPicker->closes, 1);
        const RecordedRequest sent = w->api.last(kAdd);
        // Reads a multipart field by name from the recorded parts; empty if the field is absent.
        auto field = [&sent](const QString& name) {
            for (const auto& p : sent.parts)
                if (p.name == name) return QString::fromUtf8(p.data);
            return QString();
        };
        QCOMPARE(field("id"), QString("7"));
        QCOMPARE(field("type"), QString("3"));
        QCOMPARE(field("content"), QString("[图片]"));
        // part is true only if the upfile part is a JPEG named img.jpg that decodes to the 40×30
        // picture.
        bool part = false;
        for (const auto& p : sent.parts)
            if (p.name == "upfile")
                part = p.fileName == "img.jpg" && p.contentType == "image/jpeg" &&
                       QImage::fromData(p.data, "JPEG").size() == picture.size();
        QVERIFY(part);
        QFETCH(QString, text);
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The loading view is looked up under the nav's view and must show the row's tip
                // text.
                auto* loading = w->nav->view()->findChild<LMRCommonLoadingView*>();
                return loading && loading->tipLabel()->text() == text;
            },
            testsupport::kPatienceMs));
        // QTEST compares against the row's comments column: 21 when sent, 20 otherwise.
        QTEST(screen->dalilyDetailCollectionView()->commentCount(), "comments");
        // Unlike a text comment, a photo comment leaves the cached count at 57 in every row.
        QCOMPARE(
            CacheManager::records<LMRDailyWallListModel>(LMRConstant::KeyDailyAllRCList).first()->comments,
            57);
        // No alert and no sign-in screen, though the test never signed in.
        QCOMPARE(w->alerts.count(), 0);
        QVERIFY(!screen->presentedViewController());
    }

    void sharingNamesTheAuthor() {
        QVERIFY(open());
        // Sharing names the author from the loaded detail, with the default avatar key and the
        // post's picture.
        screen->shareTap();
        auto* panel = w->nav->view()->findChild<LMRSharedView*>();
        QVERIFY(panel);
        QCOMPARE(panel->nickname(), QString("雾屿画师"));
        QCOMPARE(panel->content(), QString("好看的图"));
        QCOMPARE(panel->avatarURL(), QString("avatar-default"));
        const QString picture = screen->detailModel()->picture;
        QCOMPARE(panel->SWsharedTitle(), QString("来自「雾屿画师」#雾屿#"));
        QCOMPARE(panel->SWsharedImageURL(), picture);
        QCOMPARE(panel->WSsharedTitle(), QString("来自「雾屿画师」#雾屿#"));
        QCOMPARE(panel->WSsharedImageURL(), picture);
        // The WS and WF URLs stay empty and both types stay 0.
        QCOMPARE(panel->WSsharedURL(), QString());
        QCOMPARE(panel->WStype(), 0);
        QCOMPARE(panel->WFsharedURL(), QString());
        QCOMPARE(panel->WFtype(), 0);
    }

    // Waits for the header image and saves a screenshot of the page.
    void theScreenShowsAPost() {
        QVERIFY(open());
        auto* list = screen->dalilyDetailCollectionView();
        QVERIFY(QTest::qWaitFor(
            [&] { return list->headerView() && !list->headerView()->imageView()->image().isNull(); },
            testsupport::kPatienceMs));
        // Scrolls to the image's height minus 200, so the image's lower part and the text under it
        // are on screen.
        list->setContentOffset(QPointF(0, list->headerView()->imageView()->height() - 200));
        list->layoutIfNeeded();
        testsupport::saveScreenshot(w->window, "daily-detail");
    }
};

LUMORA_TEST(DailyDetailScreenTest)
#include "tst_daily_detail_screen.moc"
