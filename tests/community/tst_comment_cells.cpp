/*
 * Exercises the comment list's cells: how a reused cell refills, what taps on the avatar, name,
 * pictures and row open, what copy, report and reply do, and when the action prompt strip moves.
 * Each test gets a fresh ListWorld and shows comments through w->show. The tests then tap into
 * cells with the helpers below, and they move the shared scheduler forward by set amounts so
 * animation timings can be checked exactly. cleanup hides the menu of the shared MenuController
 * before the world goes, because that menu outlives each test.
 */
#include "CommentListKit.h"
#include "support/Patience.h"

#include "platform/ui/MenuController.h"
#include "shell/KVLImageViewController.h"
#include "shell/ScreenRegistry.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>

using namespace comments;
using community::CommentCellBase;
using community::CommentListHost;
using community::LMRCommentCollectionViewCell;
using community::LMRReplyCommentCollectionViewCell;

namespace {

// Clicks at the given point, or at the widget's centre otherwise. A QPoint of (0,0) counts as
// null, so the exact top-left corner cannot be asked for.
void tap(QWidget* widget, QPoint at = {}) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

// Taps a row where nothing of its own answers: right of the text, below the floor.
void tapRow(CommentCellBase* cell) {
    // 20 px from the right edge and 14 px from the bottom of the cell's content view.
    // theMenuOpensOnARow presses at the same spot for its long press.
    tap(cell->contentView(), QPoint(cell->width() - 20, cell->height() - 14));
}

// The JSON is turned into a variant map and handed to LMRCommentModel; each call makes a new
// shared model.
LMRCommentModelPtr model(const QJsonObject& json) {
    return std::make_shared<LMRCommentModel>(json.toVariantMap());
}

// isVisibleTo looks only at visibility relative to the ancestor given, so it holds even before
// that ancestor is on screen.
bool shown(const QWidget* view, const QWidget* in) {
    return view->isVisibleTo(in);
}

// The viewer made over the screen, whether or not its zoom has ended.
KVLImageViewController* viewer(World& w) {
    // findChild searches the screen's children recursively and returns null when no viewer was
    // made, which the tests use as "nothing opened".
    return w.screen->findChild<KVLImageViewController*>();
}

} // namespace

class CommentCellsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ListWorld> w;

    // Every comment gets id 1 and the timestamp 1'699'990'000, which fillingAReusedCell checks
    // against the time label. Each also gets an avatar URL from the world's pictures.
    QJsonObject text(const QString& content, const QJsonObject& extra = {}) {
        QJsonObject c = comment(1, content, 1'699'990'000, extra);
        c.insert("avatar", w->pic("avatar"));
        return c;
    }
    // The quoted comment goes under "reply", which is what makes a reply cell show its quote box.
    QJsonObject quoting(const QJsonObject& quote, const QString& content = QStringLiteral("回复的话")) {
        return text(content, {{"reply", quote}});
    }

private slots:
    void init() { w = std::make_unique<ListWorld>(); }
    void cleanup() {
        // The shared menu is shut before the world is reset, so no menu from one test shows up in
        // the next.
        platform::MenuController::shared().setMenuVisible(false);
        w.reset();
    }

    // One cell given one comment and then another, as a list reuses it.
    void fillingAReusedCell_data() {
        QTest::addColumn<bool>("reply");
        QTest::addColumn<QString>("before"); // a kind of comment
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<bool>("textShown");
        QTest::addColumn<bool>("pictureShown"); // the own picture, or the quoted one in a reply
        QTest::addColumn<QString>("floor");

        QTest::newRow("painter, then not") << false << "painter"
                                           << "plain" << false << true << false << "3#";
        QTest::newRow("then a painter") << false << "plain"
                                        << "painter" << true << true << false << "3#";
        QTest::newRow("text after picture") << false << "picture"
                                            << "plain" << false << true << false << "3#";
        QTest::newRow("picture after text") << false << "plain"
                                            << "picture" << false << false << true << "3#";
        QTest::newRow("floor 12") << false << "plain"
                                  << "floor12" << false << true << false << "12#";
        QTest::newRow("quoting a picture") << true << "quotingText"
                                           << "quotingPicture" << false << true << true << "3#";
        QTest::newRow("quoting a text") << true << "quotingPicture"
                                        << "quotingText" << false << true << false << "3#";
    }
    void fillingAReusedCell() {
        QFETCH(bool, reply);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Each kind differs from "plain" in one field: the role, the picture, the floor, or what
        // is quoted.
        const QHash<QString, QJsonObject> kinds{
            {"plain", text("正文")},
            {"painter", text("正文", {{"role", "painter"}})},
            {"picture", text("[图片]", {{"image", w->pic("photo")}})},
            {"floor12", text("正文", {{"floor", 12}})},
            {"quotingText", quoting({{"nickname", "甲"}, {"content", "原话"}, {"image", ""}})},
            {"quotingPicture",
             quoting({{"nickname", "乙"}, {"content", "[图片]"}, {"image", w->pic("quoted")}})},
        };
        // The cell is made on its own, without the list, and is given a fixed 375×260 frame so the
        // measured widths are predictable.
        CommentCellBase* cell = reply ? static_cast<CommentCellBase*>(new LMRReplyCommentCollectionViewCell)
                                      : new LMRCommentCollectionViewCell;
        cell->setParent(w->screen->view());
        cell->setGeometry(0, 0, 375, 260);
        cell->show();
        cell->setCommentModel(model(kinds[before]));
        // A prompt is raised before the second fill so the test can check that refilling hides it.
        cell->showActionPrompt(CommentListHost::kCopied);
        // 100 ms is enough for the prompt to be showing, and it is still in its animation.
        platform::Scheduler::instance().advance(100);
        QVERIFY(shown(cell->actionPromptView(), cell));

        const LMRCommentModelPtr next = model(kinds[after]);
        cell->setCommentModel(next);
        QCOMPARE(cell->commentModel(), next);
        // QTEST compares the value with the named column of the current row.
        QTEST(shown(cell->avatarVIcon(), cell), "badge");
        QTEST(shown(cell->contentLabel(), cell), "textShown");
        QCOMPARE(cell->contentLabel()->text(), next->content);
        QTEST(cell->floorLabel()->text(), "floor");
        QCOMPARE(cell->nickNameLabel()->text(), next->nickName);
        QCOMPARE(cell->timeLabel()->text(), Function::intervalSinceNowWithTimestamp(1'699'990'000));
        QVERIFY(!shown(cell->actionPromptView(), cell));
        QFETCH(bool, pictureShown);
        // The plain cell shows its own picture, while the reply cell shows the quoted one and
        // hides the quoted text when there is a picture.
        if (auto* plain = qobject_cast<LMRCommentCollectionViewCell*>(cell)) {
            QCOMPARE(shown(plain->contentImage(), cell), pictureShown);
        } else {
            auto* r = qobject_cast<LMRReplyCommentCollectionViewCell*>(cell);
            QCOMPARE(shown(r->replyContentImage(), cell), pictureShown);
            QCOMPARE(shown(r->replyContentLabel(), cell), !pictureShown);
            QCOMPARE(r->replyNickNameLabel()->text(), next->replyModel->nickName);
            QCOMPARE(r->replyContentLabel()->text(), next->replyModel->content);
            // The quote box must end above the time label, so a refill from one quote to another
            // leaves no overlap.
            QVERIFY(r->replyBoxView()->geometry().bottom() < cell->timeLabel()->geometry().top());
        }
        // The text runs as wide as its height was measured for.
        QCOMPARE(cell->contentLabel()->width(), 375 - 62);
        // After 2000 ms, past the whole prompt timeline, the prompt from the first fill is still
        // hidden.
        platform::Scheduler::instance().advance(2000);
        QVERIFY(!shown(cell->actionPromptView(), cell));
        delete cell;
    }

    // A tap on the avatar or the name opens the author's page, also for the
    // signed-in user's own comment.
    void avatarAndNameOpenTheAuthorsPage_data() {
        QTest::addColumn<bool>("onName");
        QTest::addColumn<qint64>("signedIn");
        QTest::newRow("avatar") << false << 0ll;
        QTest::newRow("name") << true << 0ll;
        QTest::newRow("own avatar") << false << 40ll;
    }
    void avatarAndNameOpenTheAuthorsPage() {
        QFETCH(qint64, signedIn);
        // In the "own avatar" row the signed-in id, 40, equals the comment's uid, so this is the
        // user's own comment.
        if (signedIn) World::signInAs(QStringLiteral("我"), signedIn);
        QVERIFY(w->show({text("一", {{"uid", 40}})}));
        CommentCellBase* cell = w->list->cell(0);
        QVERIFY(cell);
        QFETCH(bool, onName);
        tap(onName ? static_cast<QWidget*>(cell->nickNameLabel()) : cell->avatarImage());
        // The author's page is pushed onto the same navigation stack, so it holds exactly two
        // screens.
        QCOMPARE(w->nav->viewControllers().size(), 2);
        platform::ViewController* page = w->nav->topViewController();
        QCOMPARE(shell::screenNameOf(page), QStringLiteral("LMROtherUserCenterViewController"));
        QCOMPARE(shell::screenArgsOf(page).value("uid"), QVariant(40ll));
        QVERIFY(!platform::MenuController::shared().isMenuVisible()); // the row's menu stays shut
    }

    // A picture opens full screen once it has loaded; one that failed opens nothing.
    void aPictureOpensOnlyOnceLoaded_data() {
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("opens");
        QTest::newRow("own picture") << false << "photo" << true;
        QTest::newRow("quoted picture") << true << "quoted" << true;
        QTest::newRow("failed own picture") << false << "gone" << false;
        QTest::newRow("failed quoted picture") << true << "gone" << false;
    }
    // The viewer is looked up by findChild, so it counts as opened as soon as it exists, even
    // before its zoom finishes.
    void aPictureOpensOnlyOnceLoaded() {
        QFETCH(bool, quoted);
        QFETCH(QString, picture);
        const QString url = w->pic(picture);
        QVERIFY(
            w->show({quoted ? quoting({{"nickname", "乙"}, {"image", url}}) : text("", {{"image", url}})}));
        CommentCellBase* cell = w->list->cell(0);
        platform::ImageView* view =
            quoted ? qobject_cast<LMRReplyCommentCollectionViewCell*>(cell)->replyContentImage()
                   : qobject_cast<LMRCommentCollectionViewCell*>(cell)->contentImage();
        QVERIFY(view && shown(view, cell));
        tap(view); // still loading: nothing
        QVERIFY(!viewer(*w));
        // Waits until loading has finished, whether it succeeded or failed; only then does the
        // second tap count.
        TRY_VERIFY(!view->isLoading());
        tap(view);
        QFETCH(bool, opens);
        QCOMPARE(bool(viewer(*w)), opens);
        if (opens) {
            QPointer<KVLImageViewController> made = viewer(*w);
            // The viewer gets the very image the cell shows, so nothing is fetched again.
            QCOMPARE(made->image(), view->image());
            // After 600 ms the zoom is over, and the viewer is the screen's presented controller.
            platform::Scheduler::instance().advance(600);
            QCOMPARE(w->screen->presentedViewController(), made.data());
        }
    }

    // A tap opens the three items by default; a host may ask for fewer on a
    // long press instead.
    void theMenuOpensOnARow_data() {
        QTest::addColumn<bool>("longPress");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("tap") << false << QStringList({"回复", "复制", "举报"});
        QTest::newRow("long press") << true << QStringList({"复制", "举报"});
    }
    // Which of the two menu modes applies depends on setMenu. By default a tap opens three items;
    // in the long-press mode taps do nothing and only a held press opens the menu.
    void theMenuOpensOnARow() {
        QFETCH(bool, longPress);
        QVERIFY(w->show(commentsFrom(12, 3)));
        if (longPress)
            w->list->host->setMenu({CommentListHost::MenuItem::Copy, CommentListHost::MenuItem::Report},
                                   CommentListHost::Trigger::LongPress);
        // The list is reloaded and laid out again after changing the menu, before cell(1) is read.
        w->list->reloadData();
        w->list->layoutIfNeeded();
        // commentsFrom(12, n) counts down from 12, so row 1 holds comment 11; the copy and report
        // checks below rely on that.
        CommentCellBase* cell = w->list->cell(1);
        platform::MenuController& menu = platform::MenuController::shared();
        if (longPress) {
            tapRow(cell); // a tap does nothing then
            QVERIFY(!menu.isMenuVisible());
            const QPoint at(cell->width() - 20, cell->height() - 14);
            QTest::mousePress(cell->contentView(), Qt::LeftButton, {}, at);
            // Holding for 500 ms opens the menu while the button is still down.
            platform::Scheduler::instance().advance(500);
            QVERIFY(menu.isMenuVisible());
            QTest::mouseRelease(cell->contentView(), Qt::LeftButton, {}, at);
        } else {
            tapRow(cell);
        }
        QVERIFY(menu.isMenuVisible());
        QTEST(menu.titles(), "titles");
        QCOMPARE(menu.targetView(), w->list);
        // The target rectangle is the cell's frame in list coordinates, moved 25 px down.
        QCOMPARE(menu.targetRect(), QRect(cell->mapTo(w->list, QPoint(0, 0)) + QPoint(0, 25), cell->size()));
        QCOMPARE(w->list->host->tapCell(), cell);
        QCOMPARE(w->list->host->copyCommentString(), QStringLiteral("第11条"));
        QCOMPARE(w->list->host->reportCommentID().value(), QVariant(11ll));
    }

    // Row 0 holds comment 12, so its text is what lands on the pasteboard, and the row shows the
    // copied prompt.
    void copyPutsTheTextOnThePasteboard() {
        QVERIFY(w->show(commentsFrom(12, 2)));
        CommentCellBase* cell = w->list->cell(0);
        tapRow(cell);
        QVERIFY(platform::MenuController::shared().activate("复制"));
        QCOMPARE(w->services.pasteboard->writes, QStringList({"第12条"}));
        QVERIFY(shown(cell->actionPromptView(), cell));
        QCOMPARE(cell->actionPromptLabel()->text(), QStringLiteral("已复制"));
    }

    // The prompt comes first, then the report; it is sent whatever the
    // server will answer.
    void reportShowsItsPromptThenSends_data() {
        QTest::addColumn<FakeReply>("answer");
        QTest::newRow("accepted") << FakeReply::json(QByteArray(R"({"code":1})"));
        QTest::newRow("failing") << FakeReply{500, "oops"};
    }
    // The server's answer has no effect on what the user sees: the prompt and the comment count
    // stay the same either way.
    void reportShowsItsPromptThenSends() {
        QFETCH(FakeReply, answer);
        w->api.on("POST", kReport, answer);
        QVERIFY(w->show(commentsFrom(12, 2)));
        CommentCellBase* cell = w->list->cell(1);
        tapRow(cell);
        QVERIFY(platform::MenuController::shared().activate("举报"));
        QCOMPARE(cell->actionPromptLabel()->text(), QStringLiteral("已举报"));
        QVERIFY(shown(cell->actionPromptView(), cell));
        // Nothing has been sent yet when the prompt shows; the report goes out afterwards.
        QCOMPARE(w->api.count(kReport), 0);
        QVERIFY(w->api.waitFor(1, kReport));
        QCOMPARE(w->api.last(kReport).formValue("id"), QString("11"));
        // The report is sent with the comment's id and a type of 1.
        QCOMPARE(w->api.last(kReport).formValue("type"), QString("1"));
        // Lets the fake answer arrive. The text still reads reported, and no comment was removed
        // from the thread.
        w->flush();
        QCOMPARE(cell->actionPromptLabel()->text(), QStringLiteral("已举报"));
        QCOMPARE(w->thread->count(), 2);
    }

    // The host's reply handler decides by its return value whether the thread takes a reply
    // target. The next text sent goes out as a reply, after which the target and its prompt are
    // cleared.
    void replyAsksTheHostAndTargetsTheNextSend() {
        QVERIFY(w->show(commentsFrom(12, 2)));
        QString placeholder;
        LMRCommentModelPtr answered;
        bool focused = false; // whether the host's input took the focus
        w->list->host->setReplyHandler([&](const LMRCommentModelPtr& c, const QString& text) {
            answered = c;
            placeholder = text;
            // The handler's return value says whether the host's input took the focus; the thread
            // sets a target only when it did.
            return focused;
        });
        QSignalSpy changed(w->thread, &community::CommentThread::replyTargetChanged);
        // Signed out, the sign-in screen comes up instead: nothing is aimed at.
        tapRow(w->list->cell(1));
        QVERIFY(platform::MenuController::shared().activate("回复"));
        // The handler is called even when it declines, so the host can still react, here by
        // bringing up sign-in.
        QCOMPARE(answered, w->thread->commentAt(1));
        QVERIFY(!w->thread->replyTarget().isValid());
        QCOMPARE(changed.count(), 0);

        focused = true;
        tapRow(w->list->cell(1));
        QVERIFY(platform::MenuController::shared().activate("回复"));
        // The prompt is "回复 " followed by the quoted comment's nickname.
        QCOMPARE(placeholder, QStringLiteral("回复 路人第11条"));
        QCOMPARE(w->thread->replyTarget(), QVariant(11ll));
        QCOMPARE(w->thread->replyPrompt(), placeholder);
        QCOMPARE(changed.count(), 1);

        w->api.on("POST", kAdd, FakeReply::json(envelope(comment(30, "x"))));
        QVERIFY(w->thread->sendText(QStringLiteral("同意")));
        QVERIFY(w->api.waitFor(1, kAdd));
        // The send carries the target's id as "reply".
        QCOMPARE(w->api.last(kAdd).formValue("reply"), QString("11"));
        TRY_COMPARE(w->thread->count(), 3);
        QCOMPARE(w->list->platform::CollectionView::numberOfItemsInSection(0), 3);
        QVERIFY(!w->thread->replyTarget().isValid());
        QVERIFY(w->thread->replyPrompt().isEmpty());
        // Two changes: one when the target was set and one when the send cleared it.
        QCOMPARE(changed.count(), 2);
    }

    // The strip springs in within 0.3 s, rests, and is out of sight above
    // the row 1.3 s after it started; a row given another comment meanwhile
    // keeps its strip hidden.
    void thePromptTimeline() {
        QVERIFY(w->show(commentsFrom(12, 2)));
        CommentCellBase* cell = w->list->cell(0);
        const int h = CommentCellBase::kPromptHeight;
        tapRow(cell);
        platform::MenuController::shared().activate("复制");
        auto y = [cell] { return cell->actionPromptView()->geometry().y(); };
        // The strip starts a full height above the row, out of sight.
        QCOMPARE(y(), -h);
        platform::Scheduler::instance().advance(300);
        // 300 ms later it has sprung fully into place.
        QCOMPARE(y(), 0);
        platform::Scheduler::instance().advance(690);
        // At 300 + 690 = 990 ms it is still at rest.
        QCOMPARE(y(), 0);
        platform::Scheduler::instance().advance(310);
        // By 990 + 310 = 1300 ms it has gone back up to −h.
        QCOMPARE(y(), -h);
        QVERIFY(shown(cell->actionPromptView(), cell)); // until the row gets a comment again

        tapRow(cell);
        platform::MenuController::shared().activate("复制");
        // The second run is cut short 200 ms in, halfway through the spring, by giving the row
        // another comment.
        platform::Scheduler::instance().advance(200);
        cell->setCommentModel(w->thread->commentAt(1));
        QVERIFY(!shown(cell->actionPromptView(), cell));
        platform::Scheduler::instance().advance(1500);
        QVERIFY(!shown(cell->actionPromptView(), cell));
        // The refill puts the strip back at −h, and the earlier timers do not bring it back into
        // view.
        QCOMPARE(y(), -h);
    }

    // Waits for the pictures and avatar to finish loading so the screenshots show images rather
    // than loading states.
    void screenshots() {
        World::signInAs(QStringLiteral("我"), 5);
        QVERIFY(w->show({
            text("今天的作品也太好看了吧！配色和光影都很舒服，已经设成壁纸了。", {{"floor", 12}}),
            quoting({{"nickname", "画师小林"}, {"content", "谢谢喜欢～下周还会更新"}, {"image", ""}},
                    QStringLiteral("期待！")),
            text("[图片]", {{"image", w->pic("photo")}, {"nickname", "路人乙"}, {"floor", 10}}),
            text("画师本人来啦", {{"role", "painter"}, {"nickname", "画师小林"}, {"floor", 9}}),
            quoting({{"nickname", "路人乙"}, {"content", "[图片]"}, {"image", w->pic("quoted")}},
                    QStringLiteral("这张图的出处是哪里？")),
        }));
        TRY_VERIFY(
            !qobject_cast<LMRCommentCollectionViewCell*>(w->list->cell(2))->contentImage()->isLoading());
        TRY_VERIFY(!qobject_cast<LMRReplyCommentCollectionViewCell*>(w->list->cell(4))
                        ->replyContentImage()
                        ->isLoading());
        TRY_VERIFY(!w->list->cell(0)->avatarImage()->isLoading());
        QVERIFY(!testsupport::saveScreenshot(w->window, "comment-cells").isEmpty());

        tapRow(w->list->cell(1));
        platform::MenuController::shared().activate("复制");
        // 400 ms lets row 1's copy prompt finish springing in before the menu opens on row 3 for
        // the second shot.
        platform::Scheduler::instance().advance(400);
        tapRow(w->list->cell(3));
        QVERIFY(!testsupport::saveScreenshot(w->window, "comment-menu").isEmpty());
    }
};

// Registers the class with the project's test runner.
LUMORA_TEST(CommentCellsTest)
#include "tst_comment_cells.moc"
