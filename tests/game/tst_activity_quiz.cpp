/*
 * Tests two things: how activity records are read from JSON and kept through the keyed archiver,
 * and how the guess-quiz screen behaves. The quiz part covers fetching the questions, laying them
 * out as alternating question and answer rows, and enabling the send item. It also covers posting
 * the answers after a token request and how success and failure are shown. It ends with the
 * keyboard's inset and tearing the screen down while the keyboard is up. Each quiz slot gets a
 * fresh World from init(). open() must run before list(), field() or type(), since they all
 * dereference quiz.
 */
#include "GameTestKit.h"
#include "support/Patience.h"

#include "game/GameModule.h"
#include "game/LMRActivityInfoModel.h"
#include "game/LMRGameGuessViewController.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "shell/LMRTipView.h"
#include "shell/LMRWindowLoadingView.h"
#include "support/TestRegistry.h"

using gamekit::kToken;
using testsupport::FakeReply;
using Quiz = LMRGameGuessViewController;

namespace {
// Path of the answer-posting endpoint. send() waits on it by default, and each quiz test installs
// its own reply there before sending.
const QString kAnswer = QStringLiteral("/activity/guessanswer");
} // namespace

// The activity records as the detail screens read them.
class ActivityRecordsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt runs this once before the first slot of the class, so the registration holds for every
    // data row and test below.
    void initTestCase() { game::registerActivityRecords(); }

    // The expected columns give the reading rules. type falls back to 1 when it is missing, 0 or
    // not a number, and "3" as text reads as 3. attr and shareUrl become empty strings for
    // missing, null or list values. A numeric attr such as 31 becomes the text "31". Winners are
    // read only when prizeUser is a list.
    void readFromJson_data() {
        QTest::addColumn<QVariantMap>("json");
        QTest::addColumn<qint64>("type");
        QTest::addColumn<QString>("attr");
        QTest::addColumn<QString>("shareUrl");
        QTest::addColumn<QStringList>("winners"); // "uid nickname"
        // One winner id is given as text ("17") and one as a number (18), so both forms must reach
        // uid.
        const QVariantList two{QVariantMap{{"id", "17"}, {"nickname", "甲"}, {"avatar", "a.jpg"}},
                               QVariantMap{{"id", 18}, {"nickname", "乙"}}};
        QTest::newRow("nothing") << QVariantMap{} << qint64(1) << ""
                                 << "" << QStringList{};
        QTest::newRow("type 0, nulls")
            << QVariantMap{{"type", 0}, {"attr", QVariant::fromValue(nullptr)}, {"shareUrl", QVariant()}}
            << qint64(1) << ""
            << "" << QStringList{};
        QTest::newRow("type not a number, empty texts")
            << QVariantMap{{"type", "abc"}, {"attr", ""}, {"shareUrl", QVariantList{}}} << qint64(1) << ""
            << "" << QStringList{};
        QTest::newRow("type 3 as text, values kept") << QVariantMap{{"type", "3"},
                                                                    {"attr", "http://x/a?b=1"},
                                                                    {"shareUrl", "http://x/s"},
                                                                    {"prizeUser", two}}
                                                     << qint64(3) << "http://x/a?b=1"
                                                     << "http://x/s" << QStringList{"17 甲", "18 乙"};
        QTest::newRow("quiz id as a number") << QVariantMap{{"type", 2}, {"attr", 31}} << qint64(2) << "31"
                                             << "" << QStringList{};
        QTest::newRow("winners not a list")
            << QVariantMap{{"type", 1}, {"prizeUser", "none"}} << qint64(1) << ""
            << "" << QStringList{};
    }
    void readFromJson() {
        QFETCH(QVariantMap, json);
        // Each row builds a fresh record straight from its map. Nothing is shared between rows.
        const game::LMRActivityInfoModel a(json);
        QTEST(a.type, "type");
        QTEST(a.attr, "attr");
        QTEST(a.shareUrl, "shareUrl");
        // QString() compares equal to "", so QTEST alone would accept a null string. These two
        // checks pin that defaults are empty strings, not null ones.
        QVERIFY(!a.attr.isNull());
        QVERIFY(!a.shareUrl.isNull());
        QStringList winners;
        for (const auto& u : a.prizeUser)
            winners << QStringLiteral("%1 %2").arg(u->uid.toInt()).arg(u->nickName);
        QTEST(winners, "winners");
    }

    // Builds a record from a full JSON map, archives it and unarchives it, then checks every
    // field. Several keys change name on reading: "id" becomes aid, "image" becomes coverImage and
    // "nickname" becomes nickName. The derived activityInfo() must carry the title, cover and
    // share URL through the round trip as well.
    void theArchiveKeepsEveryFieldAsStored() {
        game::LMRActivityInfoModel a(
            QVariantMap{{"id", 9},
                        {"title", "春日"},
                        {"image", "http://x/c.jpg"},
                        {"status", 2},
                        {"rule", "<p>r</p>"},
                        {"prize", "大奖"},
                        {"createTime", 1700000000},
                        {"prizeUser", QVariantList{QVariantMap{{"id", 5}, {"nickname", "丙"}}}},
                        {"like", 12},
                        {"liked", 1},
                        {"attr", "31"},
                        {"shareUrl", "http://x/s"},
                        {"type", 2}});
        // recordVariant takes a shared pointer, so the stack record is copied into one first.
        auto copy = std::make_shared<game::LMRActivityInfoModel>(a);
        const auto back =
            platform::recordFrom<game::LMRActivityInfoModel>(platform::KeyedUnarchiver::unarchive(
                platform::KeyedArchiver::archivedData(platform::recordVariant(copy))));
        QVERIFY(back);
        QCOMPARE(back->aid, core::ActivityId(9));
        QCOMPARE(back->title, QString("春日"));
        QCOMPARE(back->coverImage, QString("http://x/c.jpg"));
        QCOMPARE(back->status, 2);
        QCOMPARE(back->rule, QString("<p>r</p>"));
        QCOMPARE(back->prize, QString("大奖"));
        QCOMPARE(back->createTime, 1700000000);
        QCOMPARE(back->like, 12);
        QCOMPARE(back->liked, 1);
        QCOMPARE(back->attr, QString("31"));
        QCOMPARE(back->shareUrl, QString("http://x/s"));
        QCOMPARE(back->type, 2);
        QCOMPARE(back->prizeUser.size(), 1);
        QCOMPARE(back->prizeUser[0]->uid, core::UserId(5));
        QCOMPARE(back->prizeUser[0]->nickName, QString("丙"));
        const auto info = back->activityInfo();
        QCOMPARE(info.title, QString("春日"));
        QCOMPARE(info.coverImage, QString("http://x/c.jpg"));
        QCOMPARE(info.shareUrl, QString("http://x/s"));

        // Stored type 0 and a null attr come back as stored: no defaults on reading.
        auto raw = std::make_shared<game::LMRActivityInfoModel>();
        // These values are ones JSON reading would have replaced (type 1, an empty attr). Setting
        // them directly checks that unarchiving does not apply the same defaults.
        raw->type = 0;
        raw->attr = QString();
        const auto rawBack =
            platform::recordFrom<game::LMRActivityInfoModel>(platform::KeyedUnarchiver::unarchive(
                platform::KeyedArchiver::archivedData(platform::recordVariant(raw))));
        QVERIFY(rawBack);
        QCOMPARE(rawBack->type, 0);
        QVERIFY(rawBack->attr.isNull());
    }

    // Reads a comment record. "id" lands in cid and "nickname" in nickName.
    void commentsReadTheirKeys() {
        const game::LMRActivityCommentModel c(QVariantMap{{"uid", "3"},
                                                          {"aid", 9},
                                                          {"id", 44},
                                                          {"content", "好"},
                                                          {"floor", 2},
                                                          {"nickname", "丁"},
                                                          {"createTime", 5},
                                                          {"role", 1}});
        QCOMPARE(c.uid, core::UserId(3));
        QCOMPARE(c.cid, core::CommentId(44));
        QCOMPARE(c.nickName, QString("丁"));
        // The map gives role 1, yet the record reads 0. The test pins that value as it stands.
        QCOMPARE(c.role, 0);
    }
};

// Drives a pushed quiz screen through a World that is rebuilt for every slot.
class ActivityQuizTest : public QObject {
    Q_OBJECT

    std::unique_ptr<gamekit::World> w;
    // Owned by the navigation stack, not by the test. It is cleared in cleanup() and in the
    // teardown test once the screen has been destroyed.
    Quiz* quiz = nullptr;

    // The questions reply is installed before the push because the screen requests them as it
    // opens. The args aid 9 and Id "31" reappear later as the query id=31 and as the posted id and
    // aid. HandledReplies is set up before the push so it is already listening. The final
    // processEvents lets the list reload with the handled reply.
    void open(const FakeReply& questions) {
        w->api.on("GET", "/activity/guessquestion", questions);
        testsupport::HandledReplies handled;
        quiz = w->push<Quiz>("LMRGameGuessViewController", {{"aid", 9}, {"Id", "31"}});
        QVERIFY(quiz);
        QVERIFY(handled.waitFor(1, "/activity/guessquestion"));
        QCoreApplication::processEvents();
    }
    // Wraps the texts in the server's envelope as a JSON array, keeping their order.
    static FakeReply questions(const QStringList& texts) {
        return FakeReply::json(testsupport::envelope(QJsonArray::fromStringList(texts)));
    }
    LMRGameGuessTableView* list() const { return quiz->gameGuessTableView(); }
    // Answer k sits in row 2k+1 because every question row (even) is followed by its answer row;
    // for example, k = 2 gives row 5. The list is laid out first so the visible cells exist. The
    // result is null when that row has no cell, such as after scrolling it away.
    platform::TextField* field(int k) {
        list()->layoutIfNeeded();
        auto* cell =
            qobject_cast<LMRGameGuessAnswerTableViewCell*>(list()->cellForRowAtIndexPath({0, 2 * k + 1}));
        return cell ? cell->textField() : nullptr;
    }
    // Selecting everything first makes insert() replace the whole text, so type(k, "") clears
    // answer k rather than appending nothing.
    void type(int k, const QString& text) {
        platform::TextField* f = field(k);
        QVERIFY(f);
        f->setFocus();
        f->selectAll();
        // As the keyboard edits: what is selected gives way to the text (or is deleted).
        if (text.isEmpty())
            f->del();
        else
            f->insert(text);
    }
    // False both when the item is missing and when it is disabled.
    bool canSend() const { return quiz->rightItem() && quiz->rightItem()->isEnabled(); }
    // Sends and waits for the answer's reply (or the refused token's).
    void send(const QString& waitFor = kAnswer) {
        // Created before the trigger so the reply cannot be handled unseen.
        testsupport::HandledReplies handled;
        quiz->rightItem()->trigger();
        // The item is disabled at once, while the request is still in flight.
        QVERIFY(!canSend());
        QVERIFY(handled.waitFor(1, waitFor));
        QCoreApplication::processEvents();
    }
    QString overlayText() const {
        const auto overlays = w->nav->view()->findChildren<LMRWindowLoadingView*>();
        return overlays.isEmpty() ? QString("<none>") : overlays.last()->tipLabel()->text();
    }

private slots:
    // Every quiz test starts from a fresh World with the game module installed. The token endpoint
    // answers with kToken unless a test installs another reply.
    void init() {
        w = std::make_unique<gamekit::World>();
        game::install();
        w->api.on("POST", "/user/atk", FakeReply::json(kToken));
    }
    void cleanup() {
        quiz = nullptr;
        w.reset();
    }

    void threeQuestionsAndOneAnswerTyped() {
        open(questions({"第一题：春天的花？", "第二题：夏天的虫？", "第三题：秋天的叶？"}));
        QCOMPARE(quiz->title(), QString("猜谜"));
        QVERIFY(quiz->hidesBottomBarWhenPushed());
        const auto asked = w->api.last("/activity/guessquestion");
        QCOMPARE(asked.method, QString("GET"));
        // The question request carries exactly one query key, the Id passed at push.
        QCOMPARE(asked.queryKeys(), QStringList{"id"});
        QCOMPARE(asked.queryValue("id"), QString("31"));

        // Three questions give six rows. The loop checks that each row is 42 high, that even rows
        // show questionArray()[row / 2], and that odd rows are answer cells.
        QCOMPARE(list()->numberOfRowsInSection(0), 6);
        list()->layoutIfNeeded();
        for (int row = 0; row < 6; ++row) {
            auto* cell = list()->cellForRowAtIndexPath({0, row});
            QVERIFY(cell);
            QCOMPARE(list()->rectForRowAtIndexPath({0, row}).height(), 42.0);
            if (row % 2 == 0)
                QCOMPARE(qobject_cast<LMRGameGuessQuestionTableViewCell*>(cell)->questionLabel()->text(),
                         list()->questionArray()[row / 2]);
            else
                QVERIFY(qobject_cast<LMRGameGuessAnswerTableViewCell*>(cell));
        }
        QCOMPARE(quiz->navigationItem()->rightBarButtonItem()->title(), QString("提交答案"));
        // With no answer typed, the item is present but disabled.
        QVERIFY(!canSend());

        // Only the second answer: sending is allowed, the others go empty.
        type(1, "x");
        QVERIFY(canSend());
        // answerArray keeps one slot per question in question order.
        QCOMPARE(list()->answerArray(), (QStringList{"", "x", ""}));
        testsupport::saveScreenshot(w->window, "activity-quiz");

        // A field elsewhere in the window changes no answer.
        auto* other = new platform::TextField(w->screen->view());
        other->setText("登录名");
        QCOMPARE(list()->answerArray(), (QStringList{"", "x", ""}));
        QVERIFY(canSend());

        // A reply with code 1 is treated as success.
        w->api.on("POST", kAnswer, FakeReply::json(QByteArray(R"({"code":1})")));
        send();
        const auto requests = w->api.requests();
        QCOMPARE(requests.size() >= 2, true);
        // The token request precedes the answer post, so it is the second-to-last request logged.
        QCOMPARE(requests[requests.size() - 2].path, QString("/user/atk"));
        const auto sent = w->api.last(kAnswer);
        QCOMPARE(sent.method, QString("POST"));
        QCOMPARE(sent.formValue("id"), QString("31"));
        QCOMPARE(sent.formValue("aid"), QString("9"));
        QVERIFY(!sent.formValue("t").isEmpty());
        // Every slot is posted under the repeated key "answer[]", empties included, in question
        // order. No "ak" is sent, while "t" must be non-empty.
        QCOMPARE(sent.formValues("answer[]"), (QStringList{"", "x", ""}));
        QCOMPARE(sent.hasForm("ak"), false);

        // Success: the alert, and "确定" closes the quiz 0.1 s later.
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().title, QString());
        QCOMPARE(w->alerts.last().message, QString("提交成功"));
        // The item is enabled again once the success reply is handled.
        QVERIFY(canSend());
        QVERIFY(w->alerts.tap("确定"));
        // 90 ms falls short of the close delay, so the quiz is still on top. After 690 ms in all
        // it has been popped, leaving only the starting screen.
        platform::Scheduler::instance().advance(90);
        QCOMPARE(w->nav->topViewController(), quiz);
        platform::Scheduler::instance().advance(600);
        QCOMPARE(w->nav->viewControllers(), QList<platform::ViewController*>{w->screen});
    }

    // The send item follows the field edited last.
    void theItemFollowsTheLastFieldEdited() {
        open(questions({"一", "二", "三"}));
        type(0, "a");
        type(2, "c");
        QVERIFY(canSend());
        // Field 0 still holds "a", yet clearing field 2 disables sending. The item tracks only the
        // field edited last, not the whole answer array.
        type(2, "");
        QVERIFY(!canSend());
        // Answers kept after the edits: slot 0 "a", the others empty.
        QCOMPARE(list()->answerArray(), (QStringList{"a", "", ""}));
        type(0, "b");
        QVERIFY(canSend());
    }

    // Twenty questions give forty rows, more than fit on screen, so cells are reused while
    // scrolling.
    void aFieldScrolledAwayKeepsItsAnswer() {
        QStringList many;
        for (int i = 0; i < 20; ++i)
            many << QStringLiteral("问题%1").arg(i + 1);
        open(questions(many));
        type(0, "第一个答案");
        // Content height minus bounds height scrolls to the very bottom, pushing row 1 out of the
        // laid-out cells.
        list()->setContentOffset(QPointF(0, list()->contentSize().height() - list()->boundsSize().height()));
        list()->layoutIfNeeded();
        QVERIFY(!list()->cellForRowAtIndexPath({0, 1}));
        QVERIFY(field(19));
        // The cell now showing answer 19 carries none of answer 0's text, even if it is reused.
        QCOMPARE(field(19)->text(), QString());
        list()->setContentOffset(QPointF(0, 0));
        // Scrolling back refills field 0 from the stored answer.
        QCOMPARE(field(0)->text(), QString("第一个答案"));
        QCOMPARE(list()->answerArray().value(0), QString("第一个答案"));
        QCOMPARE(list()->answerArray().value(19), QString());
    }

    // Three ways to fail. A refusal with code 0 shows the server's msg. HTTP 500 shows "提交失败！". A
    // refused token shows the same text and never posts the answers.
    void sendingThatDoesNotSucceed_data() {
        QTest::addColumn<FakeReply>("token");
        QTest::addColumn<FakeReply>("answer");
        QTest::addColumn<QString>("shown");
        const FakeReply ok = FakeReply::json(kToken);
        QTest::newRow("refused") << ok
                                 << FakeReply::json(QByteArray(R"({"code":0,"msg":"还有题目没有作答哦"})"))
                                 << "还有题目没有作答哦";
        QTest::newRow("failed") << ok << FakeReply::json(QByteArray("{}"), 500) << "提交失败！";
        QTest::newRow("token refused") << FakeReply::json(QByteArray(R"({"code":0,"msg":"no"})"))
                                       << FakeReply::json(QByteArray(R"({"code":1})")) << "提交失败！";
    }
    void sendingThatDoesNotSucceed() {
        QFETCH(FakeReply, token);
        QFETCH(FakeReply, answer);
        QFETCH(QString, shown);
        open(questions({"一", "二"}));
        w->api.on("POST", "/user/atk", token);
        w->api.on("POST", kAnswer, answer);
        type(0, "甲");
        // When the token is refused, no answer reply ever comes, so the wait is on the token
        // endpoint instead.
        send(QString(QTest::currentDataTag()) == "token refused" ? "/user/atk" : kAnswer);
        QCOMPARE(overlayText(), shown);
        // In every row the item is usable again and the typed answer is kept. No alert is raised,
        // unlike on success.
        QVERIFY(canSend());
        QCOMPARE(list()->answerArray(), (QStringList{"甲", ""}));
        QCOMPARE(w->alerts.count(), 0);
        // Counts answer posts: none were made after the token was refused.
        if (QString(QTest::currentDataTag()) == "token refused") QCOMPARE(w->api.count(kAnswer), 0);
        // Why it failed stays as long as a tip, then the overlay fades and goes.
        platform::Scheduler::instance().advance(LMRTipView::kStayMs + 1000);
        QCoreApplication::processEvents();
        TRY_COMPARE(overlayText(), QString("<none>"));
        QCOMPARE(w->nav->topViewController(), quiz);
    }

    // Four replies that yield no questions: an empty list, data that is an object, code 0 even
    // with data, and an HTML body.
    void questionsThatCannotBeShown_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("empty set") << questions({});
        QTest::newRow("data not a list") << FakeReply::json(QByteArray(R"({"code":1,"data":{"a":"b"}})"));
        QTest::newRow("refused") << FakeReply::json(QByteArray(R"({"code":0,"data":["a"]})"));
        QTest::newRow("not JSON") << FakeReply::raw("<b>oops</b>", "text/html");
    }
    void questionsThatCannotBeShown() {
        QFETCH(FakeReply, reply);
        open(reply);
        // In each case the list has no rows and no answer slots, and sending stays disabled.
        QCOMPARE(list()->numberOfRowsInSection(0), 0);
        QVERIFY(list()->answerArray().isEmpty());
        QVERIFY(!canSend());
    }

    // A reply delayed 300 ms arrives after the quiz has been popped. It must raise no alert, leave
    // no overlay and pop nothing further.
    void aReplyAfterTheQuizHasGoneDoesNothing() {
        open(questions({"一"}));
        type(0, "a");
        FakeReply late = FakeReply::json(QByteArray(R"({"code":1})"));
        late.delayMs = 300;
        w->api.on("POST", kAnswer, late);
        testsupport::HandledReplies handled;
        quiz->rightItem()->trigger();
        // Waits for the request to reach the fake server, which comes before its reply is handled.
        // The pop therefore happens while the reply is pending.
        QVERIFY(w->api.waitFor(1, kAnswer));
        w->nav->popViewController(false);
        QCoreApplication::processEvents();
        QVERIFY(handled.waitFor(1, kAnswer));
        QCoreApplication::processEvents();
        QCOMPARE(w->alerts.count(), 0);
        platform::Scheduler::instance().advance(1000);
        TRY_COMPARE(overlayText(), QString("<none>"));
        // The stack still holds just the starting screen, so the late success did not pop a second
        // time.
        QCOMPARE(w->nav->viewControllers(), QList<platform::ViewController*>{w->screen});
    }

    // The room under the rows opens and closes with the keyboard, over its
    // duration, not at once.
    void theKeyboardLeavesRoomUnderTheRows() {
        open(questions({"一", "二"}));
        // Expected bottom inset once the keyboard is fully up: its height plus a 10 pt margin.
        const qreal room = platform::Keyboard::kHeight + 10;
        field(1)->setFocus();
        TRY_VERIFY(platform::Keyboard::instance().isVisible());
        platform::Scheduler::instance().advance(platform::Keyboard::kDurationMs / 2);
        const qreal halfway = list()->contentInset().bottom();
        // At half the duration the inset must lie strictly between 5 and the full room, proving it
        // is animated.
        QVERIFY2(halfway > 5 && halfway < room, qPrintable(QString::number(halfway)));
        platform::Scheduler::instance().advance(platform::Keyboard::kDurationMs);
        QCOMPARE(list()->contentInset().bottom(), room);
        // A row tap ends editing; the keyboard goes and so does the room.
        gamekit::World::tap(list()->cellForRowAtIndexPath({0, 0}));
        TRY_VERIFY(!platform::Keyboard::instance().isVisible());
        platform::Scheduler::instance().advance(platform::Keyboard::kDurationMs / 2);
        const qreal closing = list()->contentInset().bottom();
        // While closing, the inset at half the duration is again strictly inside (0, room).
        QVERIFY2(closing > 0 && closing < room, qPrintable(QString::number(closing)));
        platform::Scheduler::instance().advance(platform::Keyboard::kDurationMs);
        QCOMPARE(list()->contentInset().bottom(), 0.0);
    }

    // Leaving, or closing the window, while an answer is being typed: the
    // keyboard's going down reaches neither the quiz nor its list while they
    // are taken apart (the sanitizers check what is touched).
    void theQuizGoesWithTheKeyboardUp_data() {
        QTest::addColumn<bool>("window");
        QTest::newRow("popped") << false;
        QTest::newRow("window closed") << true;
    }
    void theQuizGoesWithTheKeyboardUp() {
        QFETCH(bool, window);
        open(questions({"一", "二"}));
        // QPointer becomes null when the list is destroyed, so !gone below proves the list was
        // really taken apart.
        QPointer<LMRGameGuessTableView> gone = list();
        field(1)->setFocus();
        TRY_VERIFY(platform::Keyboard::instance().isVisible());
        // Counts WillHide posts while teardown happens. Exactly one is expected.
        int notices = 0;
        QObject watcher;
        platform::NotificationCenter::defaultCenter().addObserver(
            &watcher, platform::Keyboard::WillHideNotification,
            [&](const platform::Notification&) { ++notices; });
        if (window) {
            // Deleting the window destroys everything in it at once, a different path from popping
            // the screen.
            delete w->window;
            w->window = nullptr;
        } else {
            w->nav->popViewController(false);
        }
        // Flushes deleteLater calls so objects queued for deletion are gone before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::Scheduler::instance().advance(1000);
        QVERIFY(!gone);
        QVERIFY(!platform::Keyboard::instance().isVisible());
        QCOMPARE(notices, 1);
        // quiz now dangles, so it is cleared before anything else can read it.
        quiz = nullptr;
    }
};

LUMORA_TEST(ActivityRecordsTest)
LUMORA_TEST(ActivityQuizTest)
#include "tst_activity_quiz.moc"
