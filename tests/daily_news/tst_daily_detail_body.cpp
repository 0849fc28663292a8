/*
 * Checks the page of one daily post: how LMRDailyDetailModel reads server JSON and survives
 * archiving, how the page's list loads the post and then its comments page by page, and what the
 * header and the comment menu show and send. Each test gets a fresh detailkit::World; w->push puts
 * the page's host on the navigation stack, and w->open also loads it with a given detail reply and
 * comments reply. Fake replies are set before the call that needs them, and requests are checked
 * from the API's log afterwards. Cached list records and the signed-in user are set up per test
 * where a test needs them.
 */
#include "DetailTestKit.h"
#include "support/Patience.h"

#include "core/LMRConstant.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "daily_news/DailyCache.h"
#include "daily_news/LMRDailyTagViewController.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/ui/MenuController.h"
#include "shell/Function.h"
#include "shell/LMRTipView.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/ScreenRegistry.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using detailkit::FakeReply;
using detailkit::kComments;
using detailkit::kDetail;
using testsupport::RecordedRequest;

namespace {
// A wall-list record for the given post with likedNum likes, 4 unless given, as stored in the
// cached lists.
LMRDailyWallListModelPtr listPost(const QString& id, int likedNum = 4) {
    auto post = std::make_shared<LMRDailyWallListModel>(dailykit::post(id, "x", likedNum).toVariantMap());
    return post;
}
} // namespace

// The body of a post's page: the post's record, its header with the post's
// own actions, and the comments below it.
class DailyDetailBodyTest : public QObject {
    Q_OBJECT
    std::unique_ptr<detailkit::World> w;

private slots:
    void init() { w = std::make_unique<detailkit::World>(); }
    void cleanup() {
        // The menu controller is a shared instance that outlives the world, so a menu left visible
        // by one test is hidden before the next.
        platform::MenuController::shared().setMenuVisible(false);
        w.reset();
    }

    // Rows for parsing: an id sent as a number or a string comes out as a string and an absent one
    // as empty, likedNum sent as "12" reads as 12, absent numbers read as 0, and an empty, null or
    // absent avatar becomes "avatar-default".
    void theRecordReadsWhatTheServerSends_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("oid");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<qint64>("likedNum");
        QTest::addColumn<qint64>("liked");

        QTest::newRow("complete") << R"({"oid":"12","avatar":"http://a/b.jpg","likedNum":3,"liked":1})"
                                  << "12"
                                  << "http://a/b.jpg" << qint64(3) << qint64(1);
        QTest::newRow("number id, empty avatar") << R"({"oid":4096,"avatar":"","likedNum":"12"})"
                                                 << "4096"
                                                 << "avatar-default" << qint64(12) << qint64(0);
        QTest::newRow("null avatar") << R"({"oid":"1","avatar":null})"
                                     << "1"
                                     << "avatar-default" << qint64(0) << qint64(0);
        QTest::newRow("nothing") << "{}"
                                 << ""
                                 << "avatar-default" << qint64(0) << qint64(0);
    }
    void theRecordReadsWhatTheServerSends() {
        QFETCH(QString, json);
        // Built straight from the parsed JSON map, with no network involved.
        const LMRDailyDetailModel post(QJsonDocument::fromJson(json.toUtf8()).object().toVariantMap());
        QTEST(post.oid.toString(), "oid");
        QTEST(post.avatar, "avatar");
        QTEST(post.likedNum, "likedNum");
        QTEST(post.liked, "liked");
    }

    void theRecordKeepsItsLikersThroughAnArchive() {
        LMRDailyDetailModel::registerForArchiving();
        // The third liker is a plain string rather than an object and isn't counted, so there are
        // two likers before and after the archive, with the first one's role kept.
        const QJsonArray likers{QJsonObject{{"avatar", "http://a/1.jpg"}, {"role", "painter"}},
                                QJsonObject{{"avatar", "http://a/2.jpg"}}, QJsonValue("not a user")};
        auto post =
            std::make_shared<LMRDailyDetailModel>(detailkit::detail(9, "t", 5, 6, 1, likers).toVariantMap());
        QCOMPARE(post->likedUserList().size(), 2);
        const QByteArray archive = platform::KeyedArchiver::archivedData(platform::recordVariant(post));
        const auto back =
            platform::recordFrom<LMRDailyDetailModel>(platform::KeyedUnarchiver::unarchive(archive));
        QVERIFY(back);
        QCOMPARE(back->oid, core::PostId(QString("9")));
        QCOMPARE(back->uid, core::UserId(5));
        QCOMPARE(back->likedNum, 6);
        QCOMPARE(back->likedUserList().size(), 2);
        QCOMPARE(back->likedUserList().first().value("role").toString(), QString("painter"));
    }

    void aPostThenItsCommentsPageByPage() {
        w->push();
        bool succeeded = false;
        // Comment pages: without lastId, 20 comments from 100 down to 81; with lastId 81, 5 more
        // from 80; anything else gets an empty page, which ends the thread at 25.
        w->api.on("GET", kDetail, FakeReply::json(testsupport::envelope(detailkit::detail("55", "a b"))));
        w->api.on("GET", kComments, [](const RecordedRequest& r) {
            if (!r.hasQuery("lastId")) return FakeReply::json(detailkit::commentsFrom(100, 20));
            if (r.queryValue("lastId") == "81") return FakeReply::json(detailkit::commentsFrom(80, 5));
            return FakeReply::json(testsupport::envelope(QJsonArray{}));
        });
        auto* list = w->host->list;
        list->loadDailyDetail(
            core::PostId("55"),
            [&](const LMRDailyDetailModelPtr& p) { succeeded = p && p->oid == core::PostId("55"); }, {});
        // The status reads Loading straight after the call, before any reply has come.
        QCOMPARE(list->requestStatus(), LoadState::Loading);
        QVERIFY(QTest::qWaitFor([&] { return list->commentCount() == 20; }, testsupport::kPatienceMs));
        QVERIFY(succeeded);
        const RecordedRequest detail = w->api.last(kDetail);
        // The detail request carries only the id; the first comments page carries id and type 3,
        // but neither lastId nor dk.
        QCOMPARE(detail.queryKeys(), QStringList{"id"});
        QCOMPARE(detail.queryValue("id"), QString("55"));
        const RecordedRequest first = w->api.last(kComments);
        QCOMPARE(first.queryValue("id"), QString("55"));
        QCOMPARE(first.queryValue("type"), QString("3"));
        QVERIFY(!first.hasQuery("lastId"));
        QVERIFY(!first.hasQuery("dk"));
        // The header's height is the text's height at screen width minus 62, plus 1000 * width /
        // 600, plus 270; at width 375 that is the text height + 625 + 270.
        const double w375 = platform::Screen::width();
        QCOMPARE(list->headerViewHeight(),
                 Function::textHeight("a b", 13, w375 - 62) + 1000 * w375 / 600 + 270);
        list->layoutIfNeeded();
        QVERIFY(w->header() && w->header()->isVisible());
        QCOMPARE(w->host->barShown, 1);

        // The next page is asked from the last comment held: lastId 81 and its time, 1'600'000'000
        // - 19, since the twentieth comment sits at index 19.
        list->loadComment(true);
        QVERIFY(QTest::qWaitFor([&] { return list->commentCount() == 25; }, testsupport::kPatienceMs));
        const RecordedRequest next = w->api.last(kComments);
        QCOMPARE(next.queryValue("lastId"), QString("81"));
        QCOMPARE(next.queryValue("lastTime"), QString::number(1'600'000'000 - 19));
        QCOMPARE(next.queryValue("id"), QString("55"));

        list->loadComment(true);
        // The empty third page sets noMore; the footer stays but its indicator has stopped.
        QVERIFY(QTest::qWaitFor([&] { return list->noMore(); }, testsupport::kPatienceMs));
        QVERIFY(list->footerView());
        list->layoutIfNeeded();
        QVERIFY(!list->footerView()->activityIndicator()->isAnimating());
        // At the end, scrolling asks for nothing more.
        w->api.clearLog();
        list->setContentOffset(QPointF(0, list->contentSize().height() - list->height()));
        list->scrollViewDidScroll(list);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kComments), 0);
        QCOMPARE(list->commentCount(), 25);
    }

    void aPostWithoutCommentsStopsTheFooterAtOnce() {
        // An empty first comments page sets noMore at once and leaves the footer's indicator
        // stopped.
        QVERIFY(w->open(detailkit::detail(7), testsupport::envelope(QJsonArray{})));
        QVERIFY(w->host->list->noMore());
        QCOMPARE(w->host->list->commentCount(), 0);
        QVERIFY(!w->host->list->footerView()->activityIndicator()->isAnimating());
    }

    void aNextPageWhileEmptyAsksForTheFirst() {
        // A comments reply that isn't JSON leaves the list Failed with no comments; a next-page
        // call made afterwards asks without lastId, as it would for the first page.
        QVERIFY(w->open(detailkit::detail(7), "not json"));
        auto* list = w->host->list;
        QCOMPARE(list->requestStatus(), LoadState::Failed);
        w->api.on("GET", kComments, FakeReply::json(detailkit::commentsFrom(10, 2)));
        w->api.clearLog();
        list->loadComment(true);
        QVERIFY(QTest::qWaitFor([&] { return list->commentCount() == 2; }, testsupport::kPatienceMs));
        QVERIFY(!w->api.last(kComments).hasQuery("lastId"));
    }

    // Four bad answers to the detail request all end in the same status, but only the server error
    // and the dropped reply call the failure callback; a refusal or a non-object reply calls
    // neither callback.
    void aRefusedOrFailedPostShowsNothing_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("failed");
        // Nothing is loading any more, whatever the answer.
        QTest::newRow("refused") << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "不存在")) << 3
                                 << false;
        QTest::newRow("not an object") << FakeReply::json(testsupport::envelope(QJsonArray{})) << 3 << false;
        QTest::newRow("server error") << FakeReply{500, "oops"} << 3 << true;
        QTest::newRow("dropped") << FakeReply{200, "", "application/json", 0, true} << 3 << true;
    }
    void aRefusedOrFailedPostShowsNothing() {
        QFETCH(FakeReply, reply);
        w->push();
        w->api.on("GET", kDetail, reply);
        int failures = 0, successes = 0;
        w->host->list->loadDailyDetail(
            core::PostId("8"), [&](const LMRDailyDetailModelPtr&) { ++successes; }, [&] { ++failures; });
        QVERIFY(w->api.waitForAnswered(1, kDetail));
        QVERIFY(w->api.waitForQuiet());
        {
            QFETCH(int, status);
            QCOMPARE(w->host->list->requestStatus(), LoadState(status));
        }
        QTEST(failures == 1, "failed");
        QCOMPARE(successes, 0);
        // With no post there is no comments request, no detailModel, no visible header and no bar
        // shown.
        QCOMPARE(w->api.count(kComments), 0);
        QVERIFY(!w->host->list->detailModel());
        w->host->list->layoutIfNeeded();
        QVERIFY(!w->header() || !w->header()->isVisible());
        QCOMPARE(w->host->barShown, 0);
    }

    void anotherPostShowsOnlyItsOwnComments() {
        w->push();
        // The first post's detail answers late, after the second post was asked for.
        w->api.on("GET", kDetail, [](const RecordedRequest& r) {
            FakeReply reply = FakeReply::json(testsupport::envelope(detailkit::detail(r.queryValue("id"))));
            if (r.queryValue("id") == "1") reply.delayMs = 300;
            return reply;
        });
        w->api.on("GET", kComments, [](const RecordedRequest& r) {
            return FakeReply::json(r.queryValue("id") == "1" ? detailkit::commentsFrom(100, 4)
                                                             : detailkit::commentsFrom(200, 2));
        });
        auto* list = w->host->list;
        list->loadDailyDetail(core::PostId("1"), {}, {});
        QVERIFY(w->api.waitFor(1, kDetail));
        list->loadDailyDetail(core::PostId("2"), {}, {});
        // Post 2's comments arrive first; the test then also waits for post 1's late detail to be
        // answered.
        QVERIFY(QTest::qWaitFor([&] { return list->commentCount() == 2; }, testsupport::kPatienceMs));
        QVERIFY(w->api.waitForAnswered(2, kDetail));
        QVERIFY(w->api.waitForQuiet());
        // The late answer for post 1 changes nothing: post 2 stays, its 2 comments start at id
        // 200, and only one comments request was ever sent.
        QCOMPARE(list->detailModel()->oid, core::PostId(QString("2")));
        QCOMPARE(list->commentCount(), 2);
        QCOMPARE(list->thread()->commentAt(0)->cid.toInt(), 200);
        QCOMPARE(w->api.count(kComments), 1);
    }

    void theCommentMenuRepliesCopiesAndReports() {
        kit::World::signIn("AK-D");
        // Reports fail on the server here, which shows that the prompt doesn't depend on the
        // reply.
        w->api.on("POST", "/comment/report", FakeReply{500, "no"});
        QVERIFY(w->open(detailkit::detail(7)));
        auto* list = w->host->list;
        // An empty reply for any further comments page the scroll may ask for.
        w->api.on("GET", kComments, FakeReply::json(testsupport::envelope(QJsonArray{})));
        // Row 1 of section 0 holds the comment with id 99, which the menu acts on below.
        list->scrollToItemAtIndexPath({0, 1}, platform::ScrollPosition::Top, false);
        list->layoutIfNeeded();
        auto* cell = qobject_cast<community::CommentCellBase*>(list->cellForItemAtIndexPath({0, 1}));
        QVERIFY(cell);
        list->commentHost()->commentCellTap(cell);
        auto& menu = platform::MenuController::shared();
        QVERIFY(menu.isMenuVisible());
        QStringList titles;
        for (const auto& item : menu.menuItems())
            titles << item.title;
        QCOMPARE(titles, (QStringList{"回复", "复制", "举报"}));
        // The menu points 25 below the top of the tapped cell, in the list's coordinates.
        QCOMPARE(menu.targetRect().top(), cell->mapTo(list, QPoint(0, 0)).y() + 25);

        // The items run reply, copy, report; copy puts the comment's text on the pasteboard and
        // shows a prompt in the cell.
        menu.menuItems().at(1).action();
        QCOMPARE(w->services.pasteboard->string(), QString("第99条"));
        QCOMPARE(cell->actionPromptLabel()->text(), QString("已复制"));

        // Report shows its prompt at once, then sends id 99 with type 3 after one /user/atk
        // request, even though the server answers 500.
        menu.menuItems().at(2).action();
        QCOMPARE(cell->actionPromptLabel()->text(), QString("已举报"));
        QVERIFY(w->api.waitForAnswered(1, "/comment/report"));
        QCOMPARE(w->api.count("/user/atk"), 1);
        const RecordedRequest report = w->api.last("/comment/report");
        QCOMPARE(report.formValue("id"), QString("99"));
        QCOMPARE(report.formValue("type"), QString("3"));

        // Reply hands the host a prompt naming the comment's author and keeps 99 as the reply
        // target.
        menu.menuItems().at(0).action();
        QCOMPARE(w->host->replies, QStringList{"回复 路人99"});
        QCOMPARE(list->replyCID().toInt(), 99);

        auto sent = std::make_shared<LMRCommentModel>(detailkit::comment(500, "新的").toVariantMap());
        // A sent comment goes to the top of the thread, the count goes from 3 to 4, and the reply
        // target is cleared.
        list->addComment(sent);
        QCOMPARE(list->commentCount(), 4);
        QCOMPARE(list->thread()->commentAt(0), sent);
        QVERIFY(!list->replyCID().isValid());
        list->layoutIfNeeded();
        auto* top = qobject_cast<community::CommentCellBase*>(list->cellForItemAtIndexPath({0, 0}));
        QVERIFY(top);
        QCOMPARE(top->contentLabel()->text(), QString("新的"));
        // The menu is opened again only for the screenshot.
        list->commentHost()->commentCellTap(cell);
        testsupport::saveScreenshot(w->window, "daily-detail-menu");
    }

    // The post's author is uid 1001, and only that user sees the delete button.
    void theDeleteButtonIsTheAuthorsOnly_data() {
        QTest::addColumn<qint64>("signedIn"); // 0: nobody
        QTest::addColumn<bool>("shown");
        QTest::newRow("author") << qint64(1001) << true;
        QTest::newRow("someone else") << qint64(1002) << false;
        QTest::newRow("signed out") << qint64(0) << false;
    }
    void theDeleteButtonIsTheAuthorsOnly() {
        QFETCH(qint64, signedIn);
        // A row value of 0 leaves nobody signed in.
        if (signedIn) kit::World::signIn("AK-D", signedIn);
        QVERIFY(w->open(detailkit::detail(7, "x", 1001)));
        QTEST(w->header()->deleteBtn()->isVisibleTo(w->header()), "shown");
    }

    void theHeaderShowsThePost() {
        // Three likers, the first and third with a role: of the five avatar slots the first three
        // show, with badges only on those that have a role.
        const QJsonArray likers{QJsonObject{{"avatar", "http://127.0.0.1:1/a.jpg"}, {"role", "painter"}},
                                QJsonObject{{"avatar", "http://127.0.0.1:1/b.jpg"}},
                                QJsonObject{{"avatar", "http://127.0.0.1:1/c.jpg"}, {"role", "painter"}}};
        // The text has one topic in ASCII marks, one in full-width marks, and a lone # at the end
        // that makes no link.
        QVERIFY(w->open(detailkit::detail(7, "周末 #cos# 和 ＃猫＃ 还有 #", 1001, 4, 1, likers)));
        auto* header = w->header();
        QCOMPARE(header->likeCountLabel()->text(), QString("+4"));
        QCOMPARE(header->likeImageName(), QString("game-liked-red"));
        QCOMPARE(header->nickName()->text(), QString("雾屿画师"));
        QCOMPARE(header->dateLabel()->text(),
                 QDateTime::fromSecsSinceEpoch(1'600'000'000).toString("MM月dd日"));
        QCOMPARE(header->desLabel()->linkPayloads(), (QStringList{"#cos#", "＃猫＃"}));
        const QList<bool> avatars{true, true, true, false, false};
        const QList<bool> badges{true, false, true, false, false};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(header->likedAvatar(i)->isVisibleTo(header), avatars.at(i));
            QCOMPARE(header->likedBadge(i)->isVisibleTo(header), badges.at(i));
        }
        // Waits for the picture to load before the screenshot is taken.
        QVERIFY(QTest::qWaitFor([&] { return !header->imageView()->image().isNull(); },
                                testsupport::kPatienceMs));
        // The lower part of the picture, the post and its first comments.
        w->host->list->setContentOffset(QPointF(0, header->imageView()->height() - 160));
        w->host->list->layoutIfNeeded();
        testsupport::saveScreenshot(w->window, "daily-detail-body");
    }

    void aPictureWithoutASizeIsAsHighAsTheScreenIsWide() {
        QJsonObject post = detailkit::detail(7, "");
        post.insert("picture", "http://127.0.0.1:1/nosize.jpg");
        QVERIFY(w->open(post));
        // A picture with no size counts as square, so with empty text the header is width + 270,
        // which is 645 at width 375.
        QCOMPARE(w->host->list->headerViewHeight(), platform::Screen::width() + 270);
    }

    void aLikeShowsAtOnceAndInEveryCachedList() {
        using namespace LMRConstant;
        kit::World::signIn("AK-D");
        // Every list key holds posts 3 and 7, both at 4 likes, so a like on post 7 must change
        // index 1 only.
        for (const QString& key : daily::allListKeys())
            CacheManager::saveRecords(QList{listPost("3"), listPost("7")}, key);
        QVERIFY(w->open(detailkit::detail(7, "x", 1001, 4, 0)));
        auto* header = w->header();
        // The tap takes 4 to 5 and turns the heart red at once, in the header, in the list's
        // detailModel and in every cached list.
        header->likedBtnTap();
        QCOMPARE(header->likeCountLabel()->text(), QString("+5"));
        QCOMPARE(header->likeImageName(), QString("game-liked-red"));
        QCOMPARE(w->host->list->detailModel()->likedNum, 5);
        for (const QString& key : daily::allListKeys()) {
            const auto cached = CacheManager::records<LMRDailyWallListModel>(key);
            QCOMPARE(cached.at(1)->likedNum, 5);
            QCOMPARE(cached.at(1)->liked, 1);
            QCOMPARE(cached.at(0)->likedNum, 4);
        }
        QVERIFY(w->api.waitFor(1, "/like"));
        const RecordedRequest like = w->api.last("/like");
        QCOMPARE(like.formValue("id"), QString("7"));
        QCOMPARE(like.formValue("liked"), QString("1"));
        QCOMPARE(like.formValue("type"), QString("3"));

        // A second tap undoes it and sends liked 0; after a flush every file has 4 likes and not
        // liked.
        header->likedBtnTap();
        QCOMPARE(header->likeCountLabel()->text(), QString("+4"));
        QCOMPARE(header->likeImageName(), QString("game-liked-gray"));
        QVERIFY(w->api.waitFor(2, "/like"));
        QCOMPARE(w->api.last("/like").formValue("liked"), QString("0"));
        QCOMPARE(CacheManager::records<LMRDailyWallListModel>(KeyDailyMonthLearboardList).at(1)->likedNum, 4);
        QVERIFY(CacheManager::flush());
        for (const QString& key : daily::allListKeys()) {
            const auto stored = dailykit::onDisk(key);
            QCOMPARE(stored.at(1)->likedNum, 4);
            QCOMPARE(stored.at(1)->liked, 0);
        }
    }

    // dailyCount goes down by one for the deleted post, but stays 0 when nothing was counted.
    void aConfirmedDeleteEmptiesTheListsAndCloses_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("after");
        QTest::newRow("three posts") << qint64(3) << qint64(2);
        QTest::newRow("none counted") << qint64(0) << qint64(0);
    }
    void aConfirmedDeleteEmptiesTheListsAndCloses() {
        QFETCH(qint64, count);
        // The signed-in user 1001 is the post's author, so the delete button is shown.
        kit::World::signIn("AK-D", 1001);
        Session::currentUser()->dailyCount = count;
        for (const QString& key : daily::allListKeys())
            CacheManager::saveRecords(QList{listPost("3"), listPost("7")}, key);
        w->api.on("POST", "/Daily/delete", FakeReply::json(QByteArray(R"({"code":1})")));
        QVERIFY(w->open(detailkit::detail(7, "x", 1001)));
        w->header()->deleteBtnTap();
        QCOMPARE(w->alerts.last().title, QString("删除日常"));
        QCOMPARE(w->alerts.last().buttons, (QStringList{"取消", "确定"}));
        // Confirming shows a loading view with the deleting text until the reply comes.
        QVERIFY(w->alerts.tap("确定"));
        auto* loading = w->nav->view()->findChild<LMRWindowLoadingView*>();
        QVERIFY(loading);
        QCOMPARE(loading->tipLabel()->text(), QString("删除中"));
        QVERIFY(w->api.waitForAnswered(1, "/Daily/delete"));
        QCOMPARE(w->api.last("/Daily/delete").formValue("id"), QString("7"));
        QVERIFY(w->api.last("/Daily/delete").hasForm("t"));
        // The caches are emptied after the reply, so the test waits until the wall list is down to
        // post 3 and then checks every list.
        QVERIFY(QTest::qWaitFor(
            [] {
                return CacheManager::records<LMRDailyWallListModel>(LMRConstant::KeyDailyWallList).size() ==
                       1;
            },
            testsupport::kPatienceMs));
        for (const QString& key : daily::allListKeys())
            QCOMPARE(dailykit::cachedIds(key), QStringList{"3"});
        QTEST(Session::currentUser()->dailyCount, "after");
        // The lower count is also saved with the user record under KeyUserInfo.
        const auto saved =
            UserDefaultsManager::record<LMRUserInfoModel>(QString::fromLatin1(LMRConstant::KeyUserInfo));
        QVERIFY(saved);
        QTEST(saved->dailyCount, "after");
        // The page is closed by the scheduler: still on top after advancing 99, popped after 2
        // more.
        QCOMPARE(w->nav->topViewController(), w->host);
        platform::Scheduler::instance().advance(99);
        QCOMPARE(w->nav->topViewController(), w->host);
        platform::Scheduler::instance().advance(2);
        QCOMPARE(w->nav->topViewController(), w->screen);
    }

    // A refusal shows the server's message in the loading view, and a failure shows a fixed text.
    void aRefusedOrFailedDeleteKeepsEverything_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "不能删除"))
                                 << "不能删除";
        QTest::newRow("failed") << FakeReply{500, "oops"} << "糟了，删除失败！";
    }
    void aRefusedOrFailedDeleteKeepsEverything() {
        QFETCH(FakeReply, reply);
        kit::World::signIn("AK-D", 1001);
        Session::currentUser()->dailyCount = 3;
        CacheManager::saveRecords(QList{listPost("7")}, LMRConstant::KeyDailyWallList);
        w->api.on("POST", "/Daily/delete", reply);
        QVERIFY(w->open(detailkit::detail(7, "x", 1001)));
        w->header()->deleteBtnTap();
        QVERIFY(w->alerts.tap("确定"));
        auto* loading = w->nav->view()->findChild<LMRWindowLoadingView*>();
        QVERIFY(loading);
        QFETCH(QString, text);
        // A QPointer, so the test can see the view being deleted later.
        QPointer<LMRWindowLoadingView> shown(loading);
        QVERIFY(
            QTest::qWaitFor([&] { return loading->tipLabel()->text() == text; }, testsupport::kPatienceMs));
        QCOMPARE(dailykit::cachedIds(LMRConstant::KeyDailyWallList), QStringList{"7"});
        QCOMPARE(Session::currentUser()->dailyCount, 3);
        // The words stay, at full strength, as long as a tip does.
        platform::Scheduler::instance().advance(LMRTipView::kStayMs - 16);
        QVERIFY(shown && shown->isVisible() && !shown->graphicsEffect() &&
                !shown->loadingView()->graphicsEffect());
        QCOMPARE(shown->tipLabel()->text(), text);
        // Once the stay and 200 more have passed and deferred deletes have run, the view is gone
        // and the page is still on top.
        platform::Scheduler::instance().advance(16 + 200);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shown);
        QCOMPARE(w->nav->topViewController(), w->host);
    }

    // Cancelling the sheet sends no delete.
    void cancellingTheDeleteSendsNothing() {
        kit::World::signIn("AK-D", 1001);
        QVERIFY(w->open(detailkit::detail(7, "x", 1001)));
        w->header()->deleteBtnTap();
        QVERIFY(w->alerts.tap("取消"));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count("/Daily/delete"), 0);
    }

    void aTipOffIsToldAtOnceAndSentSignedOut() {
        // Signed out and with the server failing, the tip shows at once and the tip-off still goes
        // out with id 7.
        w->api.on("POST", "/Daily/tipoff", FakeReply{500, "no"});
        QVERIFY(w->open(detailkit::detail(7)));
        w->header()->reportBtnTap();
        auto* tip = w->nav->view()->findChild<LMRTipView*>();
        QVERIFY(tip);
        QCOMPARE(tip->content(), QString("已举报"));
        QCOMPARE(tip->type(), 3);
        QVERIFY(w->api.waitForAnswered(1, "/Daily/tipoff"));
        QCOMPARE(w->api.last("/Daily/tipoff").formValue("id"), QString("7"));
    }

    // The way back a topic's screen hands to the post it opens; once that
    // screen is gone, a topic's screen is pushed instead.
    void aTopicTapReturnsToTheTopicScreenThatOpenedThePost() {
        // A topic screen for one topic opens the page and hands it the topic screen's way back.
        auto* tag = new LMRDailyTagViewController;
        tag->setKeyword("#漫展#");
        w->nav->pushViewController(tag, false);
        w->push()->setTopicReturn(tag->wayBack());
        QVERIFY(w->open(detailkit::detail(7, "#cos# 好看")));
        // The tap returns to that topic screen, now showing the tapped topic, and pops the page,
        // leaving two screens.
        emit w->header()->desLabel()->linkTapped("#cos#");
        TRY_COMPARE(w->nav->topViewController(), tag);
        QCOMPARE(tag->keyword(), QString("#cos#"));
        QCOMPARE(w->nav->viewControllers().size(), 2);

        // The way back is kept while its screen is popped and deleted; a new page given it then
        // pushes a fresh topic screen, three screens in all.
        const LMRDailyTopicReturn back = tag->wayBack();
        w->nav->popViewController(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->host = nullptr;
        w->push()->setTopicReturn(back);
        QVERIFY(w->open(detailkit::detail(8, "#cos# 好看")));
        emit w->header()->desLabel()->linkTapped("#cos#");
        auto* pushed = qobject_cast<LMRDailyTagViewController*>(w->nav->topViewController());
        QVERIFY(pushed);
        QCOMPARE(pushed->keyword(), QString("#cos#"));
        QCOMPARE(w->nav->viewControllers().size(), 3);
    }

    void aTopicTapElsewherePushesATopicScreen() {
        // Opened from elsewhere, a topic tap pushes a topic screen over the page, making three
        // screens.
        QVERIFY(w->open(detailkit::detail(7, "#cos# 好看")));
        emit w->header()->desLabel()->linkTapped("#cos#");
        auto* tag = qobject_cast<LMRDailyTagViewController*>(w->nav->topViewController());
        QVERIFY(tag);
        QCOMPARE(tag->keyword(), QString("#cos#"));
        QCOMPARE(w->nav->viewControllers().size(), 3);
    }

    void theAvatarOpensTheAuthorsPage() {
        QVERIFY(w->open(detailkit::detail(7, "x", 1234)));
        // Tapping the author's avatar pushes that user's page with the post's uid, 1234.
        w->header()->avatarImageTap();
        platform::ViewController* top = w->nav->topViewController();
        QCOMPARE(shell::screenNameOf(top), QString("LMROtherUserCenterViewController"));
        QCOMPARE(shell::screenArgsOf(top).value("uid").toLongLong(), 1234);
    }
};

// Registers the test class; the moc include after it is needed because the Q_OBJECT class is
// declared in this .cpp file.
LUMORA_TEST(DailyDetailBodyTest)
#include "tst_daily_detail_body.moc"
