/*
 * Tests the painting detail screen against a faked API: the detail request, the comment thread
 * paged by last cid and time, sending text, reply and photo comments, and sharing. It also covers
 * replies that arrive after the painting changed or the screen went. Each test pushes the detail
 * above another screen in a fresh World, with fake photo services and a recording alert presenter.
 * serve answers the detail of whatever id is asked plus a first comment page, and any page with
 * lastId comes back empty, so the second page always ends the thread.
 */
#include "OriginalsTestKit.h"
#include "community/CommentBar.h"
#include "community/CommentCells.h"
#include "community/LMRMessageViewController.h"
#include "core/Session.h"
#include "originals/LMROriginalPaintingDetailViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/TextView.h"
#include "shell/LMRSharedView.h"
#include "shell/ScreenRegistry.h"
#include "support/FakeServices.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using namespace originals_kit;
using testsupport::FakeReply;

namespace {

// The nickname is 路人 plus the cid, so cid 699 is 路人699.
QJsonObject comment(qint64 cid, const QString& content, qint64 createTime = 1699990000) {
    return {{"cid", cid},         {"uid", 40},
            {"content", content}, {"floor", 3},
            {"status", 1},        {"nickname", QStringLiteral("路人%1").arg(cid)},
            {"avatar", ""},       {"createTime", createTime},
            {"image", ""},        {"role", "user"},
            {"reply", ""}};
}

// Gives n comments counting down from firstCid, each 60 s older than the one before: comments(700,
// 10) is 700 to 691, the last at 1699990000 − 540.
QByteArray comments(qint64 firstCid, int n) {
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out << comment(firstCid - i, QStringLiteral("第%1条").arg(firstCid - i), 1699990000 - i * 60);
    return page(out);
}

QByteArray detailOf(qint64 oid, const QString& content = QStringLiteral("一幅画 #春天#")) {
    return testsupport::envelope(painting(oid, content));
}
} // namespace

class PaintingDetailTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    std::unique_ptr<testsupport::FakeServices> services;
    std::unique_ptr<platform::RecordingAlertPresenter> alerts;
    QPointer<LMROriginalPaintingDetailViewController> screen;

    // The detail of `pid` pushed above `below` (a bare screen by default).
    void showDetail(const QString& pid, platform::ViewController* below = nullptr) {
        // With below null a bare screen is shown, and the detail is pushed over it without
        // animation.
        w->showScreen(below);
        screen = new LMROriginalPaintingDetailViewController;
        screen->setPid(core::PaintingId(pid));
        w->nav->pushViewController(screen, false);
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
    }
    LMROriginalPaintingDetailCollectionView* list() const { return screen->collectionView(); }
    // The row of comment `item`, scrolled into sight.
    community::CommentCellBase* row(int item) const {
        list()->scrollToItemAtIndexPath({0, item}, platform::ScrollPosition::Top, false);
        list()->layoutIfNeeded();
        return static_cast<community::CommentCellBase*>(list()->cellForItemAtIndexPath({0, item}));
    }
    community::CommentBar* bar() const { return screen->commentBar(); }
    // Emits didChange as typing would, so the bar reacts to the new text.
    void type(const QString& text) {
        bar()->textView()->setText(text);
        emit bar()->textView()->didChange();
    }
    // Answers the detail of every painting and its first comment page.
    void serve(int commentsOnFirstPage = 10) {
        // Answers are keyed by the id asked for, so a pid set later is answered too; the first
        // comment page starts at id × 100.
        w->api.on("GET", "/painting/originalDetail", [](const testsupport::RecordedRequest& r) {
            return FakeReply::json(detailOf(r.param("id").toLongLong()));
        });
        w->api.on("GET", "/comment", [commentsOnFirstPage](const testsupport::RecordedRequest& r) {
            if (!r.param("lastId").isEmpty()) return FakeReply::json(page({}));
            return FakeReply::json(comments(r.param("id").toLongLong() * 100, commentsOnFirstPage));
        });
    }

private slots:
    void init() {
        w = std::make_unique<World>();
        services = std::make_unique<testsupport::FakeServices>();
        alerts = std::make_unique<platform::RecordingAlertPresenter>();
        // Answers the token request that the photo comment sends before its upload.
        w->api.on("POST", "/user/atk", FakeReply::json(kToken));
    }
    void cleanup() {
        platform::MenuController::shared().setMenuVisible(false);
        alerts.reset();
        w.reset();
        services.reset();
    }

    void theDetailThenItsCommentsPageByPage() {
        serve();
        showDetail("7");
        QVERIFY(w->api.waitForAnswered(1, "/painting/originalDetail"));
        const auto detail = w->api.last("/painting/originalDetail");
        QCOMPARE(detail.param("id"), QString("7"));
        // The detail carries the common keys; the comment request below carries no dk.
        for (const char* key : {"dk", "ak", "v", "channel", "os"})
            QVERIFY2(detail.hasParam(key), key);
        TRY_COMPARE(list()->thread()->count(), 10);
        QCOMPARE(screen->title(), QString("画师7"));
        QVERIFY(screen->shareItem());
        QCOMPARE(screen->navigationItem()->rightBarButtonItem(), screen->shareItem());
        QVERIFY(list()->headerView());
        // The 750 × 500 picture at 375 (250), the fixed rows (265) and the text's lines.
        QVERIFY2(list()->headerViewHeight() > 250.0 + 265,
                 qPrintable(QString::number(list()->headerViewHeight())));
        QVERIFY(qAbs(list()->headerView()->height() - list()->headerViewHeight()) < 1);
        TRY_VERIFY(bar()->isVisible());
        const auto first = w->api.last("/comment");
        QCOMPARE(first.param("id"), QString("7"));
        QCOMPARE(first.param("type"), QString("1"));
        QVERIFY(!first.hasParam("lastId"));
        QVERIFY(!first.hasParam("dk"));

        // Scrolling to the end asks for the page after cid 691, timed 540 s before the first
        // comment. The empty answer ends the thread.
        list()->setContentOffset(QPointF(0, list()->contentSize().height()));
        QVERIFY(w->api.waitForAnswered(2, "/comment"));
        const auto next = w->api.last("/comment");
        QCOMPARE(next.param("lastId"), QString("691"));
        QCOMPARE(next.param("lastTime"), QString::number(1699990000 - 9 * 60));
        TRY_VERIFY(list()->noMore());
        TRY_VERIFY(list()->footerView() && !list()->footerView()->activityIndicator()->isAnimating());
    }

    void backWithTheSamePaintingReloadsNothing() {
        serve();
        showDetail("7");
        TRY_COMPARE(list()->thread()->count(), 10);
        QVERIFY(w->api.waitForQuiet());
        // Covering and uncovering with the same pid sends no request and keeps all ten comments.
        const int before = w->api.count();
        w->nav->pushViewController(new platform::ViewController, false);
        w->nav->popViewController(false);
        QVERIFY(bar()->isVisible());
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), before);
        QCOMPARE(list()->thread()->count(), 10);
    }

    void aNewPaintingSetWhileCoveredReplacesTheOldOneAndDropsItsLateReplies() {
        // The first painting's comments come late.
        w->api.on("GET", "/painting/originalDetail", [](const testsupport::RecordedRequest& r) {
            return FakeReply::json(detailOf(r.param("id").toLongLong()));
        });
        w->api.on("GET", "/comment", [](const testsupport::RecordedRequest& r) {
            const qint64 id = r.param("id").toLongLong();
            FakeReply reply = FakeReply::json(comments(id * 100, 3));
            // Only painting 7's comments come late, arriving after pid 8 is set.
            if (id == 7) reply.delayMs = 400;
            return reply;
        });
        showDetail("7");
        QVERIFY(w->api.waitFor(1, "/comment"));
        w->nav->pushViewController(new platform::ViewController, false);
        screen->setPid(core::PaintingId("8"));
        w->nav->popViewController(false);
        // Setting a new pid while covered clears the thread, the detail and the bar on return,
        // before painting 8 loads.
        QVERIFY(!bar()->isVisible());
        QCOMPARE(list()->thread()->count(), 0);
        QVERIFY(!list()->originalDetailModel());
        TRY_COMPARE(screen->title(), QString("画师8"));
        // Both pages read, the late one of the painting left last.
        QVERIFY(w->handled.waitFor(2, "/comment"));
        QCOMPARE(list()->thread()->count(), 3);
        // Painting 7's late page is dropped: the three rows are painting 8's, starting at cid 800.
        QCOMPARE(list()->thread()->commentAt(0)->cid.toString(), QString("800"));
        QCOMPARE(screen->originalDetailModel()->oid, core::PaintingId(QString("8")));
    }

    void aDetailThatDoesNotComeShowsNothing_data() {
        QTest::addColumn<FakeReply>("reply");
        // Refusal, HTML and a dropped connection each lead to no comment request, and to no
        // header, bar, share item or alert.
        QTest::newRow("refused") << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "不存在"));
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html");
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true};
    }
    void aDetailThatDoesNotComeShowsNothing() {
        QFETCH(FakeReply, reply);
        w->api.on("GET", "/painting/originalDetail", reply);
        showDetail("7");
        QVERIFY(w->handled.waitFor(1, "/painting/originalDetail"));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count("/comment"), 0);
        QVERIFY(!list()->headerView());
        QVERIFY(!bar()->isVisible());
        QVERIFY(!screen->shareItem());
        QCOMPARE(alerts->count(), 0);
    }

    void aTextCommentAndAReply() {
        // Signed in as uid 9. The new comment takes this local user's nickname, avatar and role.
        kit::World::signIn("AK-DETAIL", 9);
        Session::currentUser()->avatar = "http://me/avatar.jpg";
        Session::currentUser()->role = 1;
        serve(3);
        int sent = 0;
        // Each answer gets cid 900 plus the number of sends so far.
        w->api.on("POST", "/comment/add", [&sent](const testsupport::RecordedRequest&) {
            return FakeReply::json(testsupport::envelope(comment(900 + ++sent, "server's text")));
        });
        // A message centre sits below the detail, so the test can read whether it was told of the
        // comment.
        showDetail("7", new LMRMessageViewController);
        auto* centre = qobject_cast<LMRMessageViewController*>(w->nav->viewControllers().first());
        TRY_COMPARE(list()->thread()->count(), 3);

        // "回复" on the second comment, then the answer.
        auto* answered = row(1);
        QVERIFY(answered);
        list()->commentHost()->commentCellTap(answered);
        list()->commentHost()->handleCellReply();
        QCOMPARE(bar()->textView()->placeholder(), QString("回复 路人699"));
        type("  ");
        screen->sendTap();
        QCOMPARE(bar()->sendBtn()->title(), QString("发送中"));
        QVERIFY(!bar()->sendBtn()->isEnabled());
        QVERIFY(w->api.waitForAnswered(1, "/comment/add"));
        auto add = w->api.last("/comment/add");
        QCOMPARE(add.param("id"), QString("7"));
        QCOMPARE(add.param("type"), QString("1"));
        QCOMPARE(add.param("content"), QString("  ")); // blanks are a text
        QCOMPARE(add.param("reply"), QString("699"));
        QVERIFY(!add.hasParam("dk"));
        QCOMPARE(w->api.count("/user/atk"), 0);
        // The row added on top is built from what was sent, spaces included, not from the server's
        // text.
        TRY_COMPARE(list()->thread()->count(), 4);
        const auto top = list()->thread()->commentAt(0);
        QCOMPARE(top->nickName, QString("小明"));
        QCOMPARE(top->avatar, QString("http://me/avatar.jpg"));
        QCOMPARE(top->role, qint64(1));
        QCOMPARE(top->uid, core::UserId(qint64(9)));
        QCOMPARE(top->content, QString("  "));
        // After a success, the input, the placeholder and the send button all reset.
        QCOMPARE(bar()->textView()->text(), QString());
        QCOMPARE(bar()->textView()->placeholder(), QString("快来留言吧~"));
        QCOMPARE(bar()->sendBtn()->title(), QString("发送"));
        QVERIFY(!bar()->sendBtn()->isEnabled());
        QVERIFY(centre->isCommentChange());

        type("第二条");
        screen->sendTap();
        QVERIFY(w->api.waitForAnswered(2, "/comment/add"));
        // The reply target is dropped after the first send.
        QVERIFY(!w->api.last("/comment/add").hasParam("reply"));
    }

    // The send button, the input and the alert after such an answer are
    // checked with every detail screen's in the comment tests; here, what the
    // message centre below learns of it.
    void aRefusedOrFailedComment_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("flagged");
        // A refusal flags the centre and a dropped connection does not; in both cases the thread
        // stays at three.
        QTest::newRow("refused") << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "内容违规"))
                                 << true;
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true} << false;
    }
    void aRefusedOrFailedComment() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, flagged);
        kit::World::signIn("AK-DETAIL", 9);
        serve(3);
        w->api.on("POST", "/comment/add", reply);
        showDetail("7", new LMRMessageViewController);
        auto* centre = qobject_cast<LMRMessageViewController*>(w->nav->viewControllers().first());
        TRY_COMPARE(list()->thread()->count(), 3);
        type("好画");
        screen->sendTap();
        QVERIFY(w->api.waitForAnswered(1, "/comment/add"));
        TRY_VERIFY(bar()->sendBtn()->title() != QString("发送中"));
        QCOMPARE(list()->thread()->count(), 3);
        QCOMPARE(centre->isCommentChange(), flagged);
    }

    void aPhotoCommentIsOneProtectedMultipartWrite() {
        // serve(0) gives an empty thread, so the single row after the upload is the new comment.
        serve(0);
        w->api.on("POST", "/comment/add", FakeReply::json(testsupport::envelope(comment(901, "[图片]"))));
        showDetail("7");
        TRY_VERIFY(list()->originalDetailModel());
        screen->sendPhotoTap();
        QVERIFY(services->photoPicker->open());
        // A movie is turned down, and the picker stays open for another pick.
        services->photoPicker->answer(testsupport::FakePhotoPicker::movie());
        QVERIFY(services->photoPicker->open()); // a movie is not taken
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        services->photoPicker->answer(testsupport::FakePhotoPicker::picture(picture));
        QVERIFY(w->api.waitForAnswered(1, "/comment/add"));
        QStringList posts;
        for (const auto& r : w->api.requests())
            if (r.method == "POST") posts << r.path;
        // The token request comes first, then exactly one multipart add.
        QCOMPARE(posts, (QStringList{"/user/atk", "/comment/add"}));
        const auto add = w->api.last("/comment/add");
        bool file = false;
        for (const auto& part : add.parts) {
            if (part.name == "content") QCOMPARE(QString::fromUtf8(part.data), QString("[图片]"));
            if (part.name == "type") QCOMPARE(part.data, QByteArray("1"));
            if (part.name == "upfile") {
                file = true;
                QCOMPARE(part.fileName, QString("img.jpg"));
                QCOMPARE(part.contentType, QString("image/jpeg"));
            }
        }
        QVERIFY(file);
        TRY_COMPARE(list()->thread()->count(), 1);
    }

    void shareTheSharedPicture() {
        serve(0);
        showDetail("7");
        TRY_VERIFY(screen->shareItem());
        screen->shareItem()->trigger();
        auto* panel = w->nav->view()->findChild<LMRSharedView*>();
        QVERIFY(panel);
        const QString picture = list()->originalDetailModel()->picture;
        // The title is built from the painter's nickname and a fixed tag. Both shares use the
        // painting's picture and carry no URL.
        QCOMPARE(panel->WSsharedTitle(), QString("来自「画师7」画师 #雾屿#"));
        QCOMPARE(panel->WSsharedImageURL(), picture);
        QCOMPARE(panel->WSsharedURL(), QString());
        QCOMPARE(panel->WStype(), 0);
        QCOMPARE(panel->WFtype(), 0);
        QCOMPARE(panel->WFsharedURL(), QString());
        QCOMPARE(panel->SWsharedImageURL(), picture);
        QCOMPARE(panel->SWsharedTitle(), QString("来自「画师7」画师 #雾屿#"));
        QCOMPARE(panel->nickname(), QString("画师7"));
    }

    void aReplyAfterTheScreenWentTouchesNothing() {
        kit::World::signIn("AK-DETAIL", 9);
        serve(3);
        // The answer comes 300 ms later, after the screen has been popped.
        w->api.on("POST", "/comment/add",
                  FakeReply{200, testsupport::envelope(comment(901, "x")), "application/json", 300});
        showDetail("7");
        TRY_COMPARE(list()->thread()->count(), 3);
        type("再见");
        screen->sendTap();
        QVERIFY(w->api.waitFor(1, "/comment/add"));
        w->nav->popViewController(false);
        // The QPointer clears once the screen is gone, and the late answer then shows no alert.
        TRY_VERIFY(!screen);
        QVERIFY(w->handled.waitFor(1, "/comment/add"));
        QCOMPARE(alerts->count(), 0);
    }

    void withoutAPaintingNothingIsSent() {
        // With an empty pid the bar still shows, but neither send sends anything and the picker
        // does not open.
        showDetail(QString());
        QVERIFY(bar()->isVisible());
        type("写给谁");
        screen->sendTap();
        screen->sendPhotoTap();
        QVERIFY(!services->photoPicker->open());
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);
    }

    void registeredByName_data() {
        // A pid given as text or as the number 7.0 both become "7".
        QTest::addColumn<QVariant>("pid");
        QTest::newRow("text") << QVariant("7");
        QTest::newRow("number") << QVariant(7.0);
    }
    void registeredByName() {
        QFETCH(QVariant, pid);
        std::unique_ptr<platform::ViewController> made(
            shell::ScreenRegistry::make("LMROriginalPaintingDetailViewController", {{"pid", pid}}));
        auto* detail = qobject_cast<LMROriginalPaintingDetailViewController*>(made.get());
        QVERIFY(detail);
        QCOMPARE(detail->pid(), core::PaintingId(QString("7")));
        QVERIFY(detail->hidesBottomBarWhenPushed());
    }

    void screenshot() {
        kit::World::signIn("AK-DETAIL", 9);
        // Painting 6 with four comments, waited on until its picture and avatar load.
        w->api.on(
            "GET", "/painting/originalDetail",
            FakeReply::json(testsupport::envelope(painting(6, "午后的猫 #猫# 窗边的光 ＃日常＃", 12, 1, 4))));
        w->api.on("GET", "/comment", FakeReply::json(comments(60, 4)));
        showDetail("6");
        TRY_COMPARE(list()->thread()->count(), 4);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return list()->headerView() && !list()->headerView()->paintingImage->image().isNull() &&
                       !list()->headerView()->avatarImage->isLoading();
            },
            testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "painting-detail");
    }
};

LUMORA_TEST(PaintingDetailTest)
#include "tst_painting_detail.moc"
