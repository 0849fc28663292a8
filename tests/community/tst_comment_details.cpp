/*
 * Runs three detail screens (daily post, painting, activity) through the same comment menu and
 * send cases, one data row per screen and case. screenOf holds what differs per screen, recordOf
 * builds each screen's fake record, make creates the controller, and find reads its list, host and
 * bar once the view exists. open() registers the record and page answers, pushes the screen, waits
 * for three comments and clears the request log, so every case starts from the same counts.
 * aCommentCase then checks each Case against its Screen row.
 */
#include "CommentsTestKit.h"
#include "community/CommentBar.h"
#include "community/CommentCells.h"
#include "community/CommentDetailHost.h"
#include "daily_news/DailyNewsModule.h"
#include "daily_news/LMRDalilyDetailViewController.h"
#include "game/GameModule.h"
#include "game/LMRGameViewController.h"
#include "originals/LMROriginalPaintingDetailViewController.h"
#include "originals/OriginalsModule.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "shell/ScreenRegistry.h"
#include "support/Patience.h"
#include "support/TestRegistry.h"

using comments::FakeReply;
using comments::kAdd;
using comments::kPage;
using comments::kReport;

// The comment menu and the comment sends, the same on every detail screen
// that shows a record with its comments: one row per screen and case.
namespace {

// The order of these enumerators indexes kDetailPath through int(kind), so a screen added here
// needs its path at the same position there.
enum class Kind { Daily, Painting, Activity };
// Selects the branch of aCommentCase; Failed covers a dropped connection, a server error and, for
// the activity only, an answer that is not JSON.
enum class Case { Menu, Sent, Refused, Failed, SignedOut, EmptyText };

// What differs between the screens.
struct Screen {
    QString type;           // the thread's content type, as sent
    bool protectedSends;    // a send asks for the access token first
    bool protectedReports;  // so does a report
    bool commonReportKeys;  // a report carries the device and version keys
    // Compared right after the click, before the fake answer has arrived.
    QString sendingTitle;   // on the send button while a comment goes
    QString failedTitle;    // for 2 s after a send failed
    bool keyboardStays;     // the input keeps the focus while a comment goes
    bool enabledAfterSend;  // the send button, once a comment went out
    bool enabledWhileEmpty; // the send button, on an empty text
    QString placeholder;    // the input's, before any comment went out
};

// Values follow Screen's field order: Daily and Painting differ only in type and in the two token
// flags, while Activity differs in every flag and uses its own titles and placeholder.
Screen screenOf(Kind kind) {
    switch (kind) {
    case Kind::Daily:
        return {"3", true, true, false, "发送中", "请重试", false, false, false, "快来留言吧~"};
    case Kind::Painting:
        return {"1", false, false, false, "发送中", "请重试", false, false, false, "快来留言吧~"};
    case Kind::Activity:
        return {"5",        false, false, true, "发送中..",
                "发送失败", true,  true,  true, QStringLiteral("快来留言吧 (,,• ₃ •,,) ")};
    }
    // Reached only for a value outside the three enumerators; it gives an empty Screen.
    return {};
}

// An activity of type 1 also has its prize winners asked for.
QByteArray recordOf(Kind kind, int activityType = 3) {
    // Daily and Painting records are keyed by oid, the activity by id; each uses 7, the id that
    // make sets and that the add request must carry.
    switch (kind) {
    case Kind::Daily:
        return comments::envelope(QJsonObject{{"oid", "7"},
                                              {"picture", ""},
                                              {"createTime", 1'600'000'000},
                                              {"uid", 1001},
                                              {"avatar", ""},
                                              {"nickname", QStringLiteral("雾屿画师")},
                                              {"content", QStringLiteral("今天也很好")},
                                              {"liked", 0},
                                              {"likedNum", 4},
                                              {"author", 1001},
                                              {"likedUsers", QJsonArray{}}});
    case Kind::Painting:
        return comments::envelope(QJsonObject{{"oid", "7"},
                                              {"picture", ""},
                                              {"createTime", 1'600'000'000},
                                              {"uid", 107},
                                              {"avatar", ""},
                                              {"nickname", QStringLiteral("画师7")},
                                              {"content", QStringLiteral("一幅画")},
                                              {"liked", 0},
                                              {"likedNum", 3},
                                              {"likedUsers", QJsonArray{}}});
    case Kind::Activity:
        // type takes activityType, so the dropped-record test can pass 1 and then check that no
        // winners request goes to /activity/leaderboard.
        return comments::envelope(QJsonObject{{"id", 7},
                                              {"title", QStringLiteral("春日插画大赛")},
                                              {"image", ""},
                                              {"status", 1},
                                              {"rule", ""},
                                              {"prize", QStringLiteral("数位板")},
                                              {"like", 3},
                                              {"liked", 0},
                                              {"attr", ""},
                                              {"shareUrl", "http://x.test/share/7"},
                                              {"type", activityType}});
    }
    // Reached only for an unknown Kind; the empty array gives no record.
    return {};
}

// Indexed by int(Kind): 0 daily post, 1 painting, 2 activity.
const QString kDetailPath[] = {QStringLiteral("/Daily/detail"), QStringLiteral("/painting/originalDetail"),
                               QStringLiteral("/activity/detail")};

// Only screen is set by make; list, host and bar stay null until find runs after the push.
struct Opened {
    platform::ViewController* screen = nullptr;
    platform::CollectionView* list = nullptr;
    community::CommentDetailHost* host = nullptr;
    community::CommentBar* bar = nullptr;
};

// Each screen gets id 7 in its own id type, matching the record's oid or id and the "7" the add
// request is checked for.
Opened make(Kind kind) {
    switch (kind) {
    case Kind::Daily: {
        auto* s = new LMRDalilyDetailViewController;
        s->setPid(core::PostId("7"));
        return {s, nullptr, nullptr, nullptr};
    }
    case Kind::Painting: {
        auto* s = new LMROriginalPaintingDetailViewController;
        s->setPid(core::PaintingId("7"));
        return {s, nullptr, nullptr, nullptr};
    }
    case Kind::Activity: {
        auto* s = new LMRGameViewController;
        s->setActivityID(core::ActivityId(7));
        return {s, nullptr, nullptr, nullptr};
    }
    }
    return {};
}

// The list, its host and the bar, once the screen has loaded its view.
void find(Kind kind, Opened& o) {
    // The static_cast is correct only when o.screen came from make with the same kind, as open
    // ensures.
    switch (kind) {
    case Kind::Daily: {
        auto* s = static_cast<LMRDalilyDetailViewController*>(o.screen);
        o.list = s->dalilyDetailCollectionView();
        // The host is reached through the same collection view that list holds.
        o.host = s->dalilyDetailCollectionView()->detailHost();
        o.bar = s->commentView();
        break;
    }
    case Kind::Painting: {
        auto* s = static_cast<LMROriginalPaintingDetailViewController*>(o.screen);
        o.list = s->collectionView();
        o.host = s->collectionView()->detailHost();
        o.bar = s->commentBar();
        break;
    }
    case Kind::Activity: {
        auto* s = static_cast<LMRGameViewController*>(o.screen);
        o.list = s->collectionView();
        o.host = s->collectionView()->detailHost();
        o.bar = s->commentView();
        break;
    }
    }
}

} // namespace

// Lets Kind and Case serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Case)

class CommentDetailsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<comments::World> w;
    // Handles for the screen under test; filled by open and cleared in cleanup before the World
    // goes.
    Opened o;

    // Pushes the screen and waits for its record and its three comments.
    bool open(Kind kind) {
        // Answers the screen's own record path with the record for its kind.
        w->api.on("GET", kDetailPath[int(kind)], FakeReply::json(recordOf(kind)));
        // A request without lastId gets three comments starting at 20, any later one an empty
        // page, so paging stops after the first page and the thread holds exactly three comments;
        // the second row is comment 19.
        w->api.on("GET", kPage, [](const testsupport::RecordedRequest& r) {
            return FakeReply::json(
                comments::page(r.hasQuery("lastId") ? QList<QJsonObject>{} : comments::commentsFrom(20, 3)));
        });
        o = make(kind);
        w->nav->pushViewController(o.screen, false);
        find(kind, o);
        // Waits up to kPatienceMs; returning false makes the caller's QVERIFY(open(kind)) fail
        // instead of hanging.
        if (!QTest::qWaitFor([this] { return o.host->thread()->count() == 3; }, testsupport::kPatienceMs))
            return false;
        // No request may still be in flight when the log is cleared, or its late entry would spoil
        // the counts below.
        if (!w->api.waitForQuiet()) return false;
        platform::Scheduler::instance().advance(400); // the bar fades in where it does
        o.list->layoutIfNeeded();
        // From here on, counts and last() see only what the case itself sends.
        w->api.clearLog();
        return true;
    }
    platform::TextView* input() const { return o.bar->textView(); }
    platform::Button* send() const { return o.bar->sendBtn(); }
    void type(const QString& text) {
        // Fails when signed out, so only the signed-in cases call type.
        QVERIFY(input()->becomeFirstResponder());
        input()->insertPlainText(text); // as typed
    }
    community::CommentCellBase* row(int item) const {
        // Scrolling and laying out first make the list build the cell at that item; the
        // dynamic_cast gives null if that cell is not a comment cell.
        o.list->scrollToItemAtIndexPath({0, item}, platform::ScrollPosition::Top, false);
        o.list->layoutIfNeeded();
        return dynamic_cast<community::CommentCellBase*>(o.list->cellForItemAtIndexPath({0, item}));
    }
    // Opens the menu on the second comment as the user does.
    community::CommentCellBase* openMenu() {
        // Row 1 is comment 19, given the page open() serves.
        community::CommentCellBase* cell = row(1);
        if (!cell) return nullptr;
        // The click lands inside the cell; the menu's target rect is then checked to start 25
        // points below the cell's top.
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(200, 40));
        return cell;
    }

private slots:
    // Each test function and data row gets a fresh World before the three modules install.
    void init() {
        w = std::make_unique<comments::World>();
        daily::install();
        originals::install();
        game::install();
    }
    void cleanup() {
        // MenuController is shared, so a menu left open by the Menu case would still be visible in
        // the next row.
        platform::MenuController::shared().setMenuVisible(false);
        // The screen handles are dropped before the World they live in is reset.
        o = {};
        w.reset();
    }

    void aRecordAfterTheScreenWentIsDropped_data() {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("daily post") << Kind::Daily;
        QTest::newRow("painting") << Kind::Painting;
        QTest::newRow("activity") << Kind::Activity;
    }
    // The record answer is held 300 ms; the screen is popped and deleted before it arrives, then
    // the test checks that no page, winners request or alert followed.
    void aRecordAfterTheScreenWentIsDropped() {
        QFETCH(Kind, kind);
        // Activity type 1 would also ask for prize winners if the late record were handled.
        FakeReply late = FakeReply::json(recordOf(kind, 1));
        late.delayMs = 300;
        w->api.on("GET", kDetailPath[int(kind)], late);
        // Only the controller is needed, so the Opened that make returns is not kept and find is
        // never called.
        w->nav->pushViewController(make(kind).screen, false);
        QVERIFY(w->api.waitFor(1, kDetailPath[int(kind)]));
        w->nav->popViewController(false);
        QCoreApplication::processEvents();
        // Runs the deletions queued with deleteLater by the pop, so the screen is really gone
        // before its answer comes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Waits until the client has handled the late record answer, so the zero counts below come
        // after it.
        QVERIFY(w->handled.waitFor(1, kDetailPath[int(kind)]));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kPage), 0);
        QCOMPARE(w->api.count("/activity/leaderboard"), 0);
        QCOMPARE(w->alerts.count(), 0);
    }

    // Seven rows per screen, plus a not-JSON row for the activity only.
    void aCommentCase_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Case>("which");
        QTest::addColumn<FakeReply>("answer"); // to the comment's send
        // Used also where no send should happen (menu, signed out, empty text), so any stray send
        // would still get an answer.
        const FakeReply sent = FakeReply::json(comments::envelope(comments::comment(500, "x")));
        const std::pair<Kind, const char*> kinds[] = {
            {Kind::Daily, "daily post"}, {Kind::Painting, "painting"}, {Kind::Activity, "activity"}};
        for (const auto& [kind, name] : kinds) {
            // Names each row as "<screen>: <case>", for example "painting: sent".
            auto row = [name](const char* what) -> QTestData& { return QTest::addRow("%s: %s", name, what); };
            row("menu") << kind << Case::Menu << sent;
            row("sent") << kind << Case::Sent << sent;
            row("refused") << kind << Case::Refused
                           << FakeReply::json(comments::envelope(QJsonValue(), 0, "说话太快了"));
            // Status 200, an empty body and a final flag set; the row name calls this a dropped
            // answer.
            row("dropped") << kind << Case::Failed << FakeReply{200, "", "application/json", 0, true};
            row("server error") << kind << Case::Failed << FakeReply{500, "down"};
            row("signed out") << kind << Case::SignedOut << sent;
            row("empty text") << kind << Case::EmptyText << sent;
        }
        // Not JSON: the activity's answer must be JSON; the daily post's is
        // read whatever its content type says.
        QTest::addRow("activity: not JSON")
            << Kind::Activity << Case::Failed << FakeReply::raw("<html>", "text/html");
    }

    void aCommentCase() {
        QFETCH(Kind, kind);
        QFETCH(Case, which);
        QFETCH(FakeReply, answer);
        const Screen s = screenOf(kind);
        // Signed in as uid 77 except for the signed-out rows; the sent comment's author is checked
        // against this name and uid.
        if (which != Case::SignedOut) comments::World::signInAs(QStringLiteral("我自己"), 77);
        w->api.on("POST", kAdd, answer);
        QVERIFY(open(kind));
        // Token requests are counted from here so that only those caused by the case count.
        const int atkBefore = w->api.count("/user/atk");

        switch (which) {
        case Case::Menu: {
            community::CommentCellBase* cell = openMenu();
            QVERIFY(cell);
            auto& menu = platform::MenuController::shared();
            // Retried, as the menu need not show in the same turn as the click.
            TRY_VERIFY(menu.isMenuVisible());
            QStringList titles;
            for (const auto& item : menu.menuItems())
                titles << item.title;
            QCOMPARE(titles, (QStringList{"回复", "复制", "举报"}));
            // The target rect is placed in list coordinates, 25 points below the cell's top.
            QCOMPARE(menu.targetRect().top(), cell->mapTo(o.list, QPoint(0, 0)).y() + 25);

            // Items are reply, copy and report, in the order the titles were checked; copy puts
            // the second comment's text on the pasteboard and shows a prompt on the cell.
            menu.menuItems().at(1).action();
            QCOMPARE(w->services.pasteboard->string(), QString("第19条"));
            QCOMPARE(cell->actionPromptLabel()->text(), QString("已复制"));

            menu.menuItems().at(2).action();
            QCOMPARE(cell->actionPromptLabel()->text(), QString("已举报"));
            // Waits for the report's answer, then checks it went as a POST with id 19 and the
            // screen's type.
            QVERIFY(w->api.waitForAnswered(1, kReport));
            const auto report = w->api.last(kReport);
            QCOMPARE(report.method, QString("POST"));
            QCOMPARE(report.formValue("id"), QString("19"));
            QCOMPARE(report.formValue("type"), s.type);
            // Only the daily post fetches a token for a report, once.
            QCOMPARE(w->api.count("/user/atk") - atkBefore, s.protectedReports ? 1 : 0);
            if (s.commonReportKeys) {
                QStringList keys = report.formKeys();
                keys.sort();
                // The activity's report carries exactly these keys: the common device and version
                // keys plus id and type.
                QCOMPARE(keys, (QStringList{"ak", "channel", "dk", "id", "os", "type", "v"}));
                QCOMPARE(report.formValue("ak"), QString("ak-1"));
            }

            // Reply leaves the input empty and focused, puts the author of comment 19 in the
            // placeholder and makes 19 the thread's reply target.
            menu.menuItems().at(0).action();
            QCOMPARE(input()->placeholder(), QString("回复 路人第19条"));
            QVERIFY(input()->text().isEmpty());
            QVERIFY(input()->isFirstResponder());
            QCOMPARE(o.host->thread()->replyTarget(), QVariant(qint64(19)));
            break;
        }
        case Case::Sent: {
            // Set directly rather than through the menu, so the add must carry reply 19.
            o.host->thread()->setReplyTarget(core::CommentId(19), QStringLiteral("回复 路人第19条"));
            type("你好");
            send()->click();
            QCOMPARE(send()->title(), s.sendingTitle);
            QVERIFY(!send()->isEnabled());
            QCOMPARE(input()->isFirstResponder(), s.keyboardStays);
            // Three loaded comments plus the one just sent; retried until the answer lands.
            TRY_COMPARE(o.host->thread()->count(), 4);
            QCOMPARE(w->api.count("/user/atk") - atkBefore, s.protectedSends ? 1 : 0);
            const auto add = w->api.last(kAdd);
            QStringList keys = add.formKeys();
            keys.sort();
            QStringList expected{"content", "id", "reply", "type"};
            // Daily sends add the token under LMRConstant::ParamT, besides the four keys every
            // screen sends.
            if (s.protectedSends) expected << QString::fromLatin1(LMRConstant::ParamT); // the token
            expected.sort();
            QCOMPARE(keys, expected);
            QCOMPARE(add.formValue("id"), QString("7"));
            QCOMPARE(add.formValue("type"), s.type);
            QCOMPARE(add.formValue("content"), QString("你好"));
            QCOMPARE(add.formValue("reply"), QString("19"));
            // The top row shows the typed text and the signed-in author, not the answer's "x".
            const LMRCommentModelPtr top = o.host->thread()->commentAt(0);
            QCOMPARE(top->content, QString("你好"));
            QCOMPARE(top->nickName, QString("我自己"));
            QCOMPARE(top->uid, core::UserId(77));
            // After a send the reply target clears and every screen shows the same placeholder,
            // even the activity, whose placeholder before any send differs.
            QVERIFY(!o.host->thread()->replyTarget().isValid());
            QVERIFY(input()->text().isEmpty());
            QCOMPARE(input()->placeholder(), QString("快来留言吧~"));
            QVERIFY(!input()->isFirstResponder());
            QCOMPARE(send()->title(), QString("发送"));
            QCOMPARE(send()->isEnabled(), s.enabledAfterSend);

            // The next one goes without the reply, by the return key.
            type("再来");
            // The return key sends as the button does; no reply field goes, as the target was
            // cleared by the first send.
            QTest::keyClick(input(), Qt::Key_Return);
            TRY_COMPARE(o.host->thread()->count(), 5);
            QCOMPARE(w->api.count(kAdd), 2);
            QVERIFY(!w->api.last(kAdd).hasForm("reply"));
            QCOMPARE(w->api.last(kAdd).formValue("content"), QString("再来"));
            break;
        }
        // A refusal shows the server's message with one button, keeps the text and restores the
        // default title with the button enabled; the thread stays at three.
        case Case::Refused:
            type("第一条");
            send()->click();
            TRY_COMPARE(w->alerts.count(), 1);
            QCOMPARE(w->alerts.last().message, QString("说话太快了"));
            QCOMPARE(w->alerts.last().buttons, QStringList{"确定"});
            QCOMPARE(input()->text(), QString("第一条"));
            QCOMPARE(send()->title(), QString("发送"));
            QVERIFY(send()->isEnabled());
            QCOMPARE(o.host->thread()->count(), 3);
            break;
        // A failure shows the screen's failed title and keeps the text, without an alert.
        case Case::Failed:
            type("第一条");
            send()->click();
            TRY_COMPARE(send()->title(), s.failedTitle);
            QVERIFY(!send()->isEnabled());
            QCOMPARE(input()->text(), QString("第一条"));
            QCOMPARE(w->alerts.count(), 0);
            // Advancing 1999 ms and then 1 ms pins the title reset to exactly 2000 ms on the test
            // scheduler.
            platform::Scheduler::instance().advance(1999);
            QCOMPARE(send()->title(), s.failedTitle);
            platform::Scheduler::instance().advance(1);
            QCOMPARE(send()->title(), QString("发送"));
            QVERIFY(send()->isEnabled());
            QCOMPARE(o.host->thread()->count(), 3);
            break;
        case Case::SignedOut: {
            // Signed out, focusing the input is refused and the sign-in screen is presented in its
            // own navigation controller.
            QVERIFY(!input()->becomeFirstResponder());
            QVERIFY(!input()->isFirstResponder());
            auto* login = qobject_cast<platform::NavigationController*>(w->nav->presentedViewController());
            QVERIFY(login);
            QCOMPARE(shell::screenNameOf(login->topViewController()), QString("LMRLoginViewController"));
            // The menu's reply aims at nothing while the sign-in screen shows.
            QVERIFY(openMenu());
            TRY_VERIFY(platform::MenuController::shared().isMenuVisible());
            // Runs the first item, reply, which must leave no target and the screen's first
            // placeholder.
            platform::MenuController::shared().menuItems().at(0).action();
            QVERIFY(!o.host->thread()->replyTarget().isValid());
            QCOMPARE(input()->placeholder(), s.placeholder);
            break;
        }
        case Case::EmptyText:
            // Return and a click on empty text send nothing; whether the button is enabled differs
            // per screen.
            QVERIFY(input()->becomeFirstResponder());
            QTest::keyClick(input(), Qt::Key_Return);
            send()->click();
            QCOMPARE(input()->text(), QString());
            QCOMPARE(send()->isEnabled(), s.enabledWhileEmpty);
            // The quiet wait makes the zero count of adds mean that none was sent.
            QVERIFY(w->api.waitForQuiet());
            QCOMPARE(w->api.count(kAdd), 0);
            QCOMPARE(o.host->thread()->count(), 3);
            break;
        }
    }
};

// Registers the test class; the moc include is needed because Q_OBJECT is declared in this .cpp.
LUMORA_TEST(CommentDetailsTest)
#include "tst_comment_details.moc"
