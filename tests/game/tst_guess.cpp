/*
 * Qt Test suite that drives the guess screen inside a simulated gamekit::World. Each test installs
 * a handler for /api/guess that answers by the request's "result" query: absent for the round
 * fetch, "0" for a wrong-answer report, anything else for a pass report. The test then pushes the
 * screen, taps labels and advances the platform scheduler so animations reach their end. Helpers
 * read back recorded requests, the panels shown, the sounds played and the stored user record.
 * init and cleanup rebuild the world and the static shuffler for each test, and the last three
 * tests check the tonal photo filter and the bundled sound files directly.
 */
#include "GameTestKit.h"
#include "support/Patience.h"

#include "core/CoreRecords.h"
#include "core/LMRUserInfoModel.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "game/GameModule.h"
#include "game/LMRGuessViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhotoFilter.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/LMRTipView.h"
#include "shell/Palette.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <memory>

using Screen = LMRGuessViewController;
using testsupport::FakeReply;

namespace {

// One round entry: the expected answer, the option texts in the order the labels show them, and
// the colour passed to servePicture for its picture. Each colour has red differing from green, so
// the loaded picture fails isGrey while the filtered one passes.
struct Question {
    QString answer;
    QStringList options;
    QColor colour;
};

// Three questions whose answers sit at option indexes 0, 1 and 3. With the identity shuffler,
// question i is kThree[i] and label n shows a letter prefix plus options[n-1].
const QList<Question> kThree = {
    {"猫", {"猫", "狗", "鸟", "鱼"}, QColor("#D9534F")},
    {"富士山", {"泰山", "富士山", "黄山", "华山"}, QColor("#5CB85C")},
    {"海", {"湖", "河", "溪", "海"}, QColor("#5BC0DE")},
};

// Converting to ARGB32 lets every input format be read as one QRgb per pixel. Returns true only
// when red, green and blue are equal in every pixel, and alpha is ignored. For example
// qRgb(10,10,10) passes and qRgb(10,11,10) fails. A null or 0x0 image gives true because neither
// loop runs.
bool isGrey(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qRed(line[x]) != qGreen(line[x]) || qGreen(line[x]) != qBlue(line[x])) return false;
    }
    return true;
}

} // namespace

// Each private slot runs between init and cleanup against a world of its own, so w and screen are
// only meaningful inside a single test.
class GuessGameTest : public QObject {
    Q_OBJECT

    struct Replies {
        // Reply to the round fetch. Tests fill it by brace initialization, as in
        // Replies{FakeReply::json(questions(kThree))}.
        FakeReply first;
        // Default reply to a wrong-answer report: code 1 with two chances. That is one fewer than
        // the default of 3 in questions(), and it is the count the back-again label is expected to
        // show.
        FakeReply wrong = FakeReply::json(QByteArray(R"({"code":1,"chance":2})"));
        // Default reply to a pass report: result true with album id 2060, the id the reward viewer
        // is expected to open with.
        FakeReply pass = FakeReply::json(QByteArray(R"({"code":1,"result":true,"id":2060})"));
    };

    // The simulated world: api, nav, alerts, services and the root screen hang off it. It is
    // created in init and reset in cleanup.
    std::unique_ptr<gamekit::World> w;
    // Set by open(); cleared in cleanup before the world goes.
    Screen* screen = nullptr;

    // Absolute URL of question i's picture, at the same path questions() serves. For example, i =
    // 1 gives w->url("/img/q1.jpg").
    QString pictureUrl(int i) const { return w->url(QStringLiteral("/img/q%1.jpg").arg(i)); }

    // Builds a round reply body. As a side effect it serves one picture per question at
    // /img/q<i>.jpg in that question's colour, so it needs a live world and must run before the
    // screen fetches pictures. result is false and chance defaults to 3.
    QByteArray questions(const QList<Question>& set, int chance = 3) {
        QJsonArray data;
        for (int i = 0; i < set.size(); ++i) {
            w->servePicture(QStringLiteral("/img/q%1.jpg").arg(i), set[i].colour);
            data.append(QJsonObject{{"answer", set[i].answer},
                                    {"image", pictureUrl(i)},
                                    {"option", QJsonArray::fromStringList(set[i].options)}});
        }
        return gamekit::json({{"code", 1}, {"result", false}, {"chance", chance}, {"data", data}});
    }

    // Registers the /api/guess handler with replies captured by value, so later edits to the
    // caller's Replies have no effect until serve is called again. Tests re-serve mid-test to
    // switch replies.
    void serve(const Replies& replies) {
        w->api.on("GET", "/api/guess", [replies](const testsupport::RecordedRequest& r) {
            // No result query means the round fetch. A value of "0" gets the wrong reply, and any
            // other value, "1" included, gets the pass reply.
            if (!r.hasQuery("result")) return replies.first;
            return r.queryValue("result") == "0" ? replies.wrong : replies.pass;
        });
    }

    // Pushes the screen by its registered name. Every test calls this only after serve, so the
    // screen's first fetch finds a handler.
    void open() {
        screen = w->push<Screen>("LMRGuessViewController");
        QVERIFY(screen);
    }

    // Waits until the question's picture has arrived and the panel slid in.
    void waitForQuestion() {
        // A stopped spinner together with guessStatus 0 (unanswered) marks the question as loaded.
        TRY_VERIFY(!screen->activityIndicator()->isAnimating() && screen->guessStatus() == 0);
        // One second of scheduler time carries the slide to its end, so frames and alpha read
        // their final values.
        platform::Scheduler::instance().advance(1000);
    }

    // Labels read like "A.猫". mid(2) drops the two-character letter prefix before comparing with
    // the bare option text. Labels 1 to 4 are searched, and the result is null if none matches.
    platform::Label* optionWith(const QString& text) {
        for (int n = 1; n <= 4; ++n)
            if (screen->optionLabel(n)->text().mid(2) == text) return screen->optionLabel(n);
        return nullptr;
    }
    // Uses the screen's own answer, so it follows whatever order the shuffler produced.
    platform::Label* rightOption() { return optionWith(screen->answer()); }
    // Returns the first label, from 1 to 4, whose bare text differs from the answer. An empty
    // label also differs, so with a short option list the result may be an empty label unless an
    // earlier label is a wrong option.
    platform::Label* wrongOption() {
        for (int n = 1; n <= 4; ++n)
            if (screen->optionLabel(n)->text().mid(2) != screen->answer()) return screen->optionLabel(n);
        return nullptr;
    }

    // Half a second lets the right-answer colouring and panel slide finish. On the last question
    // this tap also sends the pass report.
    void answerRight() {
        gamekit::World::tap(rightOption());
        platform::Scheduler::instance().advance(500);
    }

    // A null QString selects round fetches, which carry no result query; "0" selects wrong-answer
    // reports and "1" pass reports. Requests keep the order the api recorded them in.
    QList<testsupport::RecordedRequest> guessRequests(const QString& result) const {
        QList<testsupport::RecordedRequest> out;
        for (const auto& r : w->api.requests("/api/guess"))
            if (result.isNull() ? !r.hasQuery("result") : r.queryValue("result") == result) out << r;
        return out;
    }

    // Every guess request must carry all five keys. ak must equal the signed-in key, which is ""
    // when no one is signed in. QVERIFY2's message is the key name, so a failure names the missing
    // parameter.
    static void checkCommonParameters(const testsupport::RecordedRequest& r, const QString& ak) {
        QCOMPARE(r.method, QString("GET"));
        for (const char* key : {"dk", "ak", "v", "channel", "os"})
            QVERIFY2(r.hasQuery(key), key);
        QCOMPARE(r.queryValue("ak"), ak);
        QCOMPARE(r.queryValue("channel"), QString("AppStore"));
        QCOMPARE(r.queryValue("os"), QString("iOS"));
    }

    // Names of the panels the screen reports as shown, in the fixed order next, again, check.
    // Tests compare this with one-element lists, so exactly one panel is asserted at a time.
    QStringList panelsUp() const {
        QStringList up;
        if (screen->isPanelShown(screen->nextQuestionView())) up << "next";
        if (screen->isPanelShown(screen->backAgainView())) up << "again";
        if (screen->isPanelShown(screen->checkLoadingView())) up << "check";
        return up;
    }

    // Every panel hidden rests just below the screen's bottom edge and every
    // panel shown is 100 points above that.
    void checkPanelsPlaced() const {
        const int rest = screen->view()->height();
        for (platform::View* p :
             {screen->nextQuestionView(), screen->backAgainView(), screen->checkLoadingView()}) {
            const bool up = screen->isPanelShown(p);
            // A hidden panel must also be invisible, not just parked off-screen.
            QCOMPARE(p->isVisible(), up);
            // With a view height of 568, for example, a hidden panel sits at y 568 and a shown one
            // at y 468.
            QCOMPARE(platform::frame(p).y(), up ? rest - 100 : rest);
        }
    }

    // Each recorded play becomes "path at volume", for example kSuccessSound + " at 0.5". One list
    // comparison then checks order, files and volume together.
    QStringList soundsPlayed() const {
        QStringList out;
        for (const auto& p : w->services.sound->plays)
            out << QStringLiteral("%1 at %2").arg(p.path).arg(p.volume);
        return out;
    }

    // The user record persisted under KeyUserInfo. It is null when nothing has been stored, which
    // passingSignedOutStoresNothing relies on.
    static LMRUserInfoModelPtr storedUser() {
        return UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
    }

private slots:
    // Records and the game module are registered before any push. The no-op shuffler keeps the
    // server's question order, so kThree[i] is question i unless a test installs its own.
    void init() {
        w = std::make_unique<gamekit::World>();
        registerCoreRecords();
        game::install();
        Screen::setShuffler([](QVariantList&) {});
    }
    // screen is cleared because it would point into the destroyed world. The shuffler is static on
    // the screen class, so clearing it keeps one test's order out of the next.
    void cleanup() {
        screen = nullptr;
        w.reset();
        Screen::setShuffler(nullptr);
    }

    // What the first reply leads to: the reward album, or nothing at all and
    // the failure tip (never the alert of a day without chances).
    void theFirstReply_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("reward"); // the album id the viewer opens with; empty: none opens
        QTest::addColumn<QString>("tip");    // the failure tip when none opens
        const QString failed = QStringLiteral("加载失败");
        // The first reply is already a pass: the game skips play and opens album 2060 directly.
        QTest::newRow("passed today")
            << FakeReply::json(QByteArray(R"({"code":1,"result":true,"id":2060})")) << "2060"
            << "";
        // result given as 1 and id given as a string still count as a pass with album "77".
        QTest::newRow("passed, id as text")
            << FakeReply::json(QByteArray(R"({"code":1,"result":1,"id":"77"})")) << "77"
            << "";
        // A pass with no id, or with an id that is an object, opens nothing and shows the failure
        // text.
        QTest::newRow("passed without an id")
            << FakeReply::json(QByteArray(R"({"code":1,"result":true})")) << "" << failed;
        QTest::newRow("passed, id an object")
            << FakeReply::json(QByteArray(R"({"code":1,"result":true,"id":{"a":1}})")) << "" << failed;
        // A refusal's msg becomes the tip itself ("no").
        QTest::newRow("refused") << FakeReply::json(QByteArray(R"({"code":0,"msg":"no"})")) << ""
                                 << "no";
        QTest::newRow("not JSON") << FakeReply::raw("<html>busy</html>", "text/html") << "" << failed;
        // Rows from here on cover a round body that cannot be played: data of the wrong type, an
        // empty array, or items lacking answer, image and option.
        QTest::newRow("data a text, no chances")
            << FakeReply::json(QByteArray(R"({"code":1,"data":"x"})")) << "" << failed;
        QTest::newRow("data not an array")
            << FakeReply::json(QByteArray(R"({"code":1,"result":false,"chance":3,"data":{"0":1}})")) << ""
            << failed;
        QTest::newRow("empty data") << FakeReply::json(QByteArray(R"({"code":1,"chance":3,"data":[]})")) << ""
                                    << failed;
        QTest::newRow("questions without their fields")
            << FakeReply::json(QByteArray(R"({"code":1,"chance":3,"data":[{"id":7}]})")) << "" << failed;
        QTest::newRow("server error") << FakeReply::json(QByteArray("{}"), 500) << "" << failed;
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true} << "" << failed;
    }
    void theFirstReply() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, reward);
        QFETCH(QString, tip);
        // Counts replies handled from this point, so waitFor(1) waits for the first reply to have
        // been delivered rather than merely requested.
        testsupport::HandledReplies handled;
        serve({reply});
        open();
        QCOMPARE(screen->title(), QString("猜图"));
        QVERIFY(screen->hidesBottomBarWhenPushed());
        QVERIFY(handled.waitFor(1, "/api/guess"));
        // Delivers the queued reply; the second of scheduler time then runs the tip or the
        // navigation that follows it.
        QCoreApplication::processEvents();
        platform::Scheduler::instance().advance(1000);

        QCOMPARE(w->api.count("/api/guess"), 1);
        // Nobody is signed in, so ak is expected empty, and the first fetch must not carry a
        // result query.
        checkCommonParameters(w->api.last("/api/guess"), "");
        QVERIFY(!w->api.last("/api/guess").hasQuery("result"));
        // No row shows an alert. A failed first reply is kept apart from the day-without-chances
        // alert.
        QCOMPARE(w->alerts.count(), 0);
        // An empty reward selects the failure rows: the game stays on top of a two-screen stack
        // (root plus game) with no question shown.
        if (reward.isEmpty()) {
            QCOMPARE(w->nav->viewControllers().size(), 2);
            QCOMPARE(w->nav->topViewController(), screen);
            QCOMPARE(screen->title(), QString("猜图"));
            // Alpha 0 means the question view was never faded in.
            QCOMPARE(platform::alpha(screen->guessView()), 0.0);
            QVERIFY(screen->optionLabel(1)->text().isEmpty());
            QVERIFY(panelsUp().isEmpty());
            const QList<LMRTipView*> tips = screen->view()->findChildren<LMRTipView*>();
            QCOMPARE(tips.size(), 1);
            QCOMPARE(tips.first()->content(), tip);
            // Long after the tip, the screen still says so.
            platform::Scheduler::instance().advance(5000);
            QCoreApplication::processEvents();
            QVERIFY(screen->view()->findChildren<LMRTipView*>().isEmpty());
            auto* line = screen->view()->findChild<platform::Label*>("loadFailedLine");
            QVERIFY(line && line->isVisibleTo(screen->view()));
            // The day's game may be paused: a refusal's line, too, says a
            // tap asks again.
            QCOMPARE(line->text(), tip + QStringLiteral("\n点击重新加载"));
            return;
        }
        // The game leaves the stack; the viewer opens on the root with the flag.
        TRY_COMPARE(w->nav->viewControllers().size(), 2);
        QCOMPARE(w->nav->viewControllers().first(), w->screen);
        auto* viewer = w->nav->topViewController();
        QCOMPARE(shell::screenNameOf(viewer), QString("LMRPhotoBrowserViewController"));
        QCOMPARE(shell::screenArgsOf(viewer).value("dataID").toString(), reward);
        // The viewer is told the album came from the guess game.
        QCOMPARE(shell::screenArgsOf(viewer).value("guessCollection").toBool(), true);
    }

    // A round that could not be read, or held nothing to play, is asked for
    // again by a tap on the line that says so, and then played.
    void aTapAsksForAFailedRoundAgain_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("data a text") << FakeReply::json(QByteArray(R"({"code":1,"data":"x"})"));
        QTest::newRow("questions without their fields")
            << FakeReply::json(QByteArray(R"({"code":1,"chance":3,"data":[{"id":7}]})"));
        QTest::newRow("refused") << FakeReply::json(QByteArray(R"({"code":0,"msg":"今天的答题已暂停"})"));
        QTest::newRow("server error") << FakeReply::json(QByteArray("{}"), 500);
    }
    void aTapAsksForAFailedRoundAgain() {
        QFETCH(FakeReply, reply);
        serve({reply});
        open();
        // The label is assigned inside TRY_VERIFY, so both the lookup and the visibility check
        // retry until the failure line exists and shows.
        auto* line = static_cast<platform::Label*>(nullptr);
        TRY_VERIFY((line = screen->view()->findChild<platform::Label*>("loadFailedLine")) &&
                   line->isVisibleTo(screen->view()));
        // Runs the tip out before the retry.
        platform::Scheduler::instance().advance(5000);
        // A playable round is registered before the tap, so the second fetch gets three questions.
        serve({FakeReply::json(questions(kThree))});
        gamekit::World::tap(line);
        // Two fetches in all: the failed one and the retry.
        QVERIFY(w->api.waitFor(2, "/api/guess"));
        waitForQuestion();
        QVERIFY(!line->isVisibleTo(screen->view()));
        QCOMPARE(platform::alpha(screen->guessView()), 1.0);
        QCOMPARE(w->alerts.count(), 0);
    }

    void noChanceLeftSendsTheUserAway() {
        // Chance 0 in the round reply triggers the alert without showing a question.
        serve({FakeReply::json(questions(kThree, 0))});
        open();
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().title, QString("Oh"));
        QCOMPARE(w->alerts.last().message, QString("今天的机会用完了，请明天再来。"));
        QCOMPARE(w->alerts.last().buttons, QStringList{"等明天"});
        QCOMPARE(screen->optionLabel(1)->text(), QString());
        w->screenshotWithAlert(w->alerts.last(), "guess-no-chance");
        // The single button pops everything back to the root screen.
        QVERIFY(w->alerts.tap("等明天"));
        platform::Scheduler::instance().advance(1000);
        QCOMPARE(w->nav->viewControllers(), QList<platform::ViewController*>{w->screen});
    }

    // Right, right and the last right: the day is passed, counted for the
    // signed-in user, and the reward opens.
    void threeRightAnswersPassTheDay() {
        // The same key, '+' and '/' included, must come back as ak on the pass report.
        w->signIn("AK+/1");
        auto user = Session::currentUser();
        // guessPass starts at 4 and must end at 5: one increment for the day passed.
        user->guessPass = 4;
        serve({FakeReply::json(questions(kThree))});
        open();
        for (int i = 0; i < 3; ++i) {
            waitForQuestion();
            // Titles count questions from 1.
            QCOMPARE(screen->title(), QString("猜图-第%1关").arg(i + 1));
            QCOMPARE(screen->answer(), kThree[i].answer);
            QCOMPARE(screen->optionLabel(1)->text(), "A." + kThree[i].options[0]);
            QCOMPARE(screen->optionLabel(4)->text(), "D." + kThree[i].options[3]);
            QCOMPARE(platform::alpha(screen->guessView()), 1.0);
            // Colourless until answered, the loaded picture itself afterwards.
            QVERIFY(!screen->orgimageGuessImage().isNull());
            QVERIFY(isGrey(screen->guessImage()->image()));
            QVERIFY(!isGrey(screen->orgimageGuessImage()));
            if (i == 0) testsupport::saveScreenshot(w->window, "guess-question");
            platform::Label* right = rightOption();
            answerRight();
            QCOMPARE(screen->guessImage()->image(), screen->orgimageGuessImage());
            QCOMPARE(right->textColor(), palette::GuessRight);
            QCOMPARE(panelsUp(), QStringList{"next"});
            if (i == 0) testsupport::saveScreenshot(w->window, "guess-right");
            // Next is tapped only after the first two questions. The third right answer itself
            // sends the pass and rewrites the next label.
            if (i < 2) gamekit::World::tap(screen->nextQuestionLabel());
        }
        QCOMPARE(screen->nextQuestionLabel()->text(), QString("全答对，正在努力进入图片集"));
        TRY_COMPARE(shell::screenNameOf(w->nav->topViewController()),
                    QString("LMRPhotoBrowserViewController"));
        QCOMPARE(w->nav->viewControllers().size(), 2);
        QCOMPARE(shell::screenArgsOf(w->nav->topViewController()).value("dataID").toString(),
                 QString("2060"));

        // Exactly one pass report and no wrong report.
        const auto passes = guessRequests("1");
        QCOMPARE(passes.size(), 1);
        checkCommonParameters(passes.first(), "AK+/1");
        QCOMPARE(guessRequests("0").size(), 0);
        // The increment is seen both on the session's user object and in the stored record.
        QCOMPARE(user->guessPass, 5);
        QVERIFY(storedUser());
        QCOMPARE(storedUser()->guessPass, 5);
        // Three success sounds at volume 0.5, one per right answer.
        QCOMPARE(soundsPlayed(), QStringList(3, Screen::kSuccessSound + " at 0.5"));
    }

    void passingSignedOutStoresNothing() {
        // A one-question round: the first right answer is also the last, so it passes the day.
        serve({FakeReply::json(questions(kThree.mid(0, 1)))});
        open();
        waitForQuestion();
        answerRight();
        TRY_COMPARE(shell::screenNameOf(w->nav->topViewController()),
                    QString("LMRPhotoBrowserViewController"));
        // Signed out, the pass writes no user record, not even an empty value under the key.
        QVERIFY(!storedUser());
        QVERIFY(!UserDefaultsManager::objectValueForKey(LMRConstant::KeyUserInfo).isValid());
    }

    // A wrong answer spends a chance; the set starts again in a new order.
    void aWrongAnswerStartsAgainInANewOrder() {
        // Reversing turns server order q0, q1, q2 into q2, q1, q0. The restart after a wrong
        // answer shuffles again and reverses back, so question 0 comes first.
        Screen::setShuffler([](QVariantList& items) { std::reverse(items.begin(), items.end()); });
        serve({FakeReply::json(questions(kThree))});
        open();
        waitForQuestion();
        QCOMPARE(screen->answer(), kThree[2].answer); // reversed order
        answerRight();
        gamekit::World::tap(screen->nextQuestionLabel());
        waitForQuestion();
        QCOMPARE(screen->title(), QString("猜图-第2关"));

        // Created after the first right answer, so waitFor(1) counts only the wrong-answer report.
        testsupport::HandledReplies handled;
        platform::Label* wrong = wrongOption();
        gamekit::World::tap(wrong);
        // The check panel is up as soon as the wrong tap is made, while the report is in flight.
        QCOMPARE(panelsUp(), QStringList{"check"});
        QVERIFY(handled.waitFor(1, "/api/guess"));
        platform::Scheduler::instance().advance(500);
        checkCommonParameters(guessRequests("0").value(0), "");
        QCOMPARE(guessRequests("0").size(), 1);
        // The chance count comes from the report reply (2), not from counting down locally from 3.
        QCOMPARE(screen->chance(), 2);
        QCOMPARE(wrong->textColor(), palette::GuessWrong);
        QCOMPARE(screen->backAgainLabel()->text(), QString("答错啦，还有2次机会(｡･∀･)ﾉ”"));
        QCOMPARE(panelsUp(), QStringList{"again"});
        checkPanelsPlaced();
        testsupport::saveScreenshot(w->window, "guess-wrong");
        // One success sound for the first right answer, then one error sound.
        QCOMPARE(soundsPlayed(),
                 (QStringList{Screen::kSuccessSound + " at 0.5", Screen::kErrorSound + " at 0.5"}));

        // New order (reversed back), from its first question, counting from 1.
        gamekit::World::tap(screen->backAgainLabel());
        waitForQuestion();
        QCOMPARE(screen->currentQuestion(), 0);
        QCOMPARE(screen->answer(), kThree[0].answer);
        QCOMPARE(screen->title(), QString("猜图-第1关"));
        QVERIFY(panelsUp().isEmpty());
        // The restarted round's options are back in the normal answer colour.
        QCOMPARE(screen->optionLabel(1)->textColor(), palette::Answer);
    }

    void theLastChanceSpentShowsTheAlertInstead() {
        // One chance in the round. The wrong report answers with 0, so the alert replaces the
        // back-again panel and no sound plays.
        Replies replies{FakeReply::json(questions(kThree, 1))};
        replies.wrong = FakeReply::json(QByteArray(R"({"code":1,"chance":0})"));
        serve(replies);
        open();
        waitForQuestion();
        gamekit::World::tap(wrongOption());
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().title, QString("Oh"));
        QVERIFY(panelsUp().isEmpty());
        QVERIFY(soundsPlayed().isEmpty());
    }

    // Answered: further taps, on any option, send and change nothing.
    void aSecondTapIsIgnored() {
        Replies replies{FakeReply::json(questions(kThree))};
        // Delaying the wrong reply by 200 ms keeps it pending while the second and third taps
        // land.
        replies.wrong.delayMs = 200;
        serve(replies);
        open();
        waitForQuestion();
        platform::Label* wrong = wrongOption();
        testsupport::HandledReplies handled;
        gamekit::World::tap(wrong);
        gamekit::World::tap(rightOption());
        gamekit::World::tap(wrong);
        QVERIFY(handled.waitFor(1, "/api/guess"));
        QVERIFY(w->api.waitForQuiet());
        // Only the first tap sends anything. Whether its sound has played yet depends on timing,
        // hence at most one.
        QCOMPARE(guessRequests("0").size(), 1);
        QCOMPARE(guessRequests("1").size(), 0);
        QVERIFY(w->services.sound->plays.size() <= 1);
        QCOMPARE(screen->currentQuestion(), 0);
    }

    // A report the server does not take (the wrong answer's, or the pass's)
    // says why, in the tip and on its panel, which a tap then sends again:
    // once the server takes it the game goes on. The answers given stand.
    void aReportNotTakenIsSentAgain_data() {
        // Each of the four failures below yields two rows, one per report kind, named through
        // addRow's %s format.
        QTest::addColumn<QString>("report"); // "0": the wrong answer's, "1": the pass's
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("told");
        const QString failed = QStringLiteral("加载失败");
        const QList<std::tuple<const char*, FakeReply, QString>> replies{
            {"refused with a reason", FakeReply::json(QByteArray(R"({"code":0,"msg":"今天的答题已暂停"})")),
             QStringLiteral("今天的答题已暂停")},
            {"refused without one", FakeReply::json(QByteArray(R"({"code":0})")), failed},
            {"server error", FakeReply::json(QByteArray("{}"), 500), failed},
            {"not JSON", FakeReply::raw("<html>busy</html>", "text/html"), failed},
        };
        for (const auto& [name, reply, told] : replies) {
            QTest::addRow("wrong answer, %s", name) << "0" << reply << told;
            QTest::addRow("pass, %s", name) << "1" << reply << told;
        }
        // A wrong-answer report with code 1 but no chance in it counts as not taken.
        QTest::newRow("wrong answer, no chances in it")
            << "0" << FakeReply::json(QByteArray(R"({"code":1,"data":"x"})")) << failed;
        // A pass reply with a falsy result is not a pass; its msg becomes the text shown.
        QTest::newRow("pass, not confirmed")
            << "1" << FakeReply::json(QByteArray(R"({"code":1,"result":0,"msg":"还有题目"})"))
            << QStringLiteral("还有题目");
    }
    void aReportNotTakenIsSentAgain() {
        QFETCH(QString, report);
        QFETCH(FakeReply, reply);
        QFETCH(QString, told);
        const bool wrong = report == "0";
        // Wrong rows play three questions, so question 2 is not the last. Pass rows play two, so a
        // right answer on question 2 sends the pass.
        Replies replies{FakeReply::json(questions(wrong ? kThree : kThree.mid(0, 2)))};
        (wrong ? replies.wrong : replies.pass) = reply;
        serve(replies);
        open();
        waitForQuestion();
        answerRight();
        gamekit::World::tap(screen->nextQuestionLabel());
        waitForQuestion();
        QCOMPARE(screen->title(), QString("猜图-第2关"));

        testsupport::HandledReplies handled;
        platform::Label* tapped = wrong ? wrongOption() : rightOption();
        gamekit::World::tap(tapped);
        QVERIFY(handled.waitFor(1, "/api/guess"));
        TRY_COMPARE(screen->view()->findChildren<LMRTipView*>().size(), 1);
        QCOMPARE(screen->view()->findChildren<LMRTipView*>().first()->content(), told);
        platform::Scheduler::instance().advance(500);
        // The panel shows the tip text plus a newline and the retry suffix.
        const QString onPanel = told + QStringLiteral("\n点击重试");
        auto* spinner = screen->checkLoadingView()->findChild<platform::ActivityIndicatorView*>();
        if (wrong) {
            QCOMPARE(panelsUp(), QStringList{"check"});
            QCOMPARE(screen->checkLoadingView()->findChild<platform::Label*>("checkLoadingLabel")->text(),
                     onPanel);
            // A report not taken leaves no trace: spinner stopped and hidden, option colour
            // unchanged, chance still 3.
            QVERIFY(!spinner->isAnimating() && !spinner->isVisibleTo(screen->view()));
            QCOMPARE(tapped->textColor(), palette::Answer);
            QCOMPARE(screen->chance(), 3);
        } else {
            QCOMPARE(panelsUp(), QStringList{"next"});
            QCOMPARE(screen->nextQuestionLabel()->text(), onPanel);
        }
        checkPanelsPlaced();
        QCOMPARE(w->alerts.count(), 0);
        QCOMPARE(w->nav->topViewController(), screen);
        // Screenshots are taken only for the two rows refused with a reason.
        if (QTest::currentDataTag() == QByteArray("wrong answer, refused with a reason") ||
            QTest::currentDataTag() == QByteArray("pass, refused with a reason"))
            testsupport::saveScreenshot(w->window,
                                        wrong ? "guess-wrong-report-refused" : "guess-pass-report-refused");
        // The options answer nothing meanwhile.
        gamekit::World::tap(wrong ? rightOption() : wrongOption());
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count("/api/guess"), 2);

        // The server takes it now: a tap on the panel sends it again (the
        // wrong answer's once the round has shown it was not counted).
        serve({FakeReply::json(questions(kThree))});
        gamekit::World::tap(wrong
                                ? screen->checkLoadingView()->findChild<platform::Label*>("checkLoadingLabel")
                                : screen->nextQuestionLabel());
        // The wrong-answer retry asks for the round first and then resends: four requests (round,
        // failed report, round, report). The pass retry resends directly: three.
        QVERIFY(w->api.waitFor(wrong ? 4 : 3, "/api/guess"));
        QCOMPARE(guessRequests(report).size(), 2);
        QCOMPARE(guessRequests(QString()).size(), wrong ? 2 : 1);
        if (!wrong) {
            TRY_COMPARE(shell::screenNameOf(w->nav->topViewController()),
                        QString("LMRPhotoBrowserViewController"));
            return;
        }
        // Once taken, the wrong answer leads to the usual back-again panel with the default
        // reply's 2 chances.
        TRY_COMPARE(panelsUp(), QStringList{"again"});
        QCOMPARE(screen->backAgainLabel()->text(), QString("答错啦，还有2次机会(｡･∀･)ﾉ”"));
        QCOMPARE(tapped->textColor(), palette::GuessWrong);
        gamekit::World::tap(screen->backAgainLabel());
        waitForQuestion();
        QCOMPARE(screen->title(), QString("猜图-第1关"));
        QVERIFY(panelsUp().isEmpty());
        checkPanelsPlaced();
    }

    // A wrong answer's report whose answer went missing: the retry asks the
    // round, and sends the report again only when the server's count of
    // chances has not moved. Either way the wrong answer spends one chance.
    void aWrongReportRetriedSpendsOneChance_data() {
        QTest::addColumn<int>("chances");
        QTest::addColumn<bool>("counted"); // the server spent the chance before the first answer went missing
        QTest::addColumn<FakeReply>("lost");
        // Both lost replies leave the report's answer missing; the rows differ in whether the
        // server had already counted it.
        const FakeReply dropped{200, {}, "application/json", 0, true};
        const FakeReply error = FakeReply::json(QByteArray("{}"), 500);
        QTest::newRow("counted, connection closed") << 3 << true << dropped;
        QTest::newRow("counted, server error") << 3 << true << error;
        QTest::newRow("counted, the last chance") << 1 << true << dropped;
        QTest::newRow("not counted") << 3 << false << error;
    }
    void aWrongReportRetriedSpendsOneChance() {
        QFETCH(int, chances);
        QFETCH(bool, counted);
        QFETCH(FakeReply, lost);
        // The server keeps the day's count: each report it counts spends one.
        auto left = std::make_shared<std::atomic<int>>(chances);
        auto reports = std::make_shared<std::atomic<int>>(0);
        // The round is built once, and its pictures are served by questions(). Only chance is
        // rewritten per fetch.
        QJsonObject round = QJsonDocument::fromJson(questions(kThree)).object();
        w->api.on("GET", "/api/guess", [=](const testsupport::RecordedRequest& r) {
            if (!r.hasQuery("result")) {
                QJsonObject now = round;
                now["chance"] = left->load();
                return FakeReply::json(QJsonDocument(now));
            }
            // The first report is lost and decrements only when counted; later reports decrement
            // every time. Trace with 3 chances: not counted leaves 3, the round fetch shows 3, the
            // report is resent and left drops to 2. Counted drops to 2 at once, the round shows 2,
            // and nothing is resent.
            const bool first = ++*reports == 1;
            if (!first || counted) --*left;
            return first ? lost : FakeReply::json(gamekit::json({{"code", 1}, {"chance", left->load()}}));
        });
        open();
        waitForQuestion();
        platform::Label* wrong = wrongOption();
        gamekit::World::tap(wrong);
        auto* check = screen->checkLoadingView()->findChild<platform::Label*>("checkLoadingLabel");
        // Waits until the check label carries the retry suffix, which marks the first report as
        // failed.
        TRY_VERIFY(check->text().endsWith(QStringLiteral("点击重试")));

        gamekit::World::tap(check);
        // With one chance the wrong answer leaves 0, so the alert is expected instead of the
        // back-again panel.
        const int leftAfter = chances - 1;
        if (leftAfter < 1) {
            TRY_COMPARE(w->alerts.count(), 1);
            QCOMPARE(w->alerts.last().title, QString("Oh"));
        } else {
            TRY_COMPARE(panelsUp(), QStringList{"again"});
            QCOMPARE(screen->backAgainLabel()->text(),
                     QStringLiteral("答错啦，还有%1次机会(｡･∀･)ﾉ”").arg(leftAfter));
        }
        QVERIFY(w->api.waitForQuiet());
        // The report is resent only when the server had not counted it. Round fetches are two
        // either way: the first and the retry's.
        QCOMPARE(guessRequests("0").size(), counted ? 1 : 2);
        QCOMPARE(guessRequests(QString()).size(), 2);
        QCOMPARE(left->load(), leftAfter);
        QCOMPARE(screen->chance(), leftAfter);
        QCOMPARE(wrong->textColor(), palette::GuessWrong);
    }

    // A pass the server took without naming its album counts once: the
    // panel's retry asks for the round, which opens the day's album.
    void aPassTakenWithoutItsAlbumCountsOnce() {
        w->signIn("ak-once");
        Replies replies{FakeReply::json(questions(kThree.mid(0, 1)))};
        replies.pass = FakeReply::json(QByteArray(R"({"code":1,"result":true})"));
        serve(replies);
        open();
        waitForQuestion();
        answerRight();
        // The pass was taken (result true) but named no album, so the panel shows the failure text
        // with the retry suffix. The pass is already counted: guessPass is 1.
        TRY_COMPARE(screen->nextQuestionLabel()->text(), QStringLiteral("加载失败\n点击重试"));
        QCOMPARE(Session::currentUser()->guessPass, 1);

        // The retry's round fetch now answers with a pass naming album 2061.
        replies.first = FakeReply::json(QByteArray(R"({"code":1,"result":true,"id":2061})"));
        serve(replies);
        gamekit::World::tap(screen->nextQuestionLabel());
        TRY_COMPARE(shell::screenNameOf(w->nav->topViewController()),
                    QString("LMRPhotoBrowserViewController"));
        QCOMPARE(shell::screenArgsOf(w->nav->topViewController()).value("dataID").toString(),
                 QString("2061"));
        // No second pass report and no second increment.
        QCOMPARE(guessRequests("1").size(), 1);
        QCOMPARE(guessRequests(QString()).size(), 2);
        QCOMPARE(Session::currentUser()->guessPass, 1);
    }

    // A short option list and a picture that never comes: still playable.
    // A question without a picture address or options is left out.
    void oddQuestionsStayPlayable() {
        // The first question has two options and a picture that answers 404. The second has a
        // numeric image and a string option and is dropped, leaving one question.
        QJsonArray data{QJsonObject{{"answer", "乙"},
                                    {"image", w->url("/img/missing.jpg")},
                                    {"option", QJsonArray{"甲", "乙"}}},
                        QJsonObject{{"answer", "丙"}, {"image", 7}, {"option", "丙"}}};
        w->api.on("GET", "/img/missing.jpg", FakeReply::json(QByteArray("{}"), 404));
        serve({FakeReply::json(gamekit::json({{"code", 1}, {"chance", 3}, {"data", data}}))});
        open();
        waitForQuestion();
        QCOMPARE(screen->data().size(), 1);
        QVERIFY(screen->guessImage()->image().isNull());
        QCOMPARE(screen->optionLabel(2)->text(), QString("B.乙"));
        QVERIFY(screen->optionLabel(3)->text().isEmpty());
        QVERIFY(screen->optionLabel(4)->text().isEmpty());
        // An empty label answers nothing.
        gamekit::World::tap(screen->optionLabel(4));
        // Tapping an empty label leaves the question unanswered.
        QCOMPARE(screen->guessStatus(), 0);
        // The one question answered passes the day.
        gamekit::World::tap(screen->optionLabel(2));
        // The text is checked straight after the tap, with no scheduler advance.
        QCOMPARE(screen->nextQuestionLabel()->text(), QString("全答对，正在努力进入图片集"));
        // Two requests: the round fetch and the pass report.
        QVERIFY(w->api.waitFor(2, "/api/guess"));
        QCOMPARE(guessRequests("1").size(), 1);
    }

    // The pass confirmed after the screen has gone still counts; nothing is opened.
    void aPassConfirmedAfterTheScreenWentStillCounts() {
        w->signIn("ak-late");
        Replies replies{FakeReply::json(questions(kThree.mid(0, 1)))};
        // The pass reply is held 300 ms so the screen can be popped before it arrives.
        replies.pass.delayMs = 300;
        serve(replies);
        open();
        waitForQuestion();
        testsupport::HandledReplies handled;
        answerRight();
        // One round fetch plus the pass report have reached the api.
        QVERIFY(w->api.waitFor(1 + 1, "/api/guess"));
        w->nav->popViewController(false);
        QCoreApplication::processEvents();
        platform::Scheduler::instance().advance(100);
        QVERIFY(handled.waitFor(1, "/api/guess"));
        // After the delayed reply is handled only the root remains; no viewer is pushed.
        QCOMPARE(w->nav->viewControllers(), QList<platform::ViewController*>{w->screen});
        // The stored record still gets guessPass 1.
        TRY_VERIFY(storedUser());
        QCOMPARE(storedUser()->guessPass, 1);
    }

    // Ten questions, one of them answered wrong: every panel ends at rest.
    void tenQuestionsLeaveEveryPanelAtRest() {
        QList<Question> ten;
        // Option 0 is each answer. Hues step 36 degrees from 0 to 324 at saturation 200, so no
        // picture is grey.
        for (int i = 0; i < 10; ++i)
            ten << Question{
                QString::number(i), {QString::number(i), "x", "y", "z"}, QColor::fromHsv(i * 36, 200, 200)};
        serve({FakeReply::json(questions(ten))});
        open();
        waitForQuestion();
        // A trace of the loop: i = 0 to 3 answer q0 to q3, and at i = 4 a wrong answer restarts at
        // q0 in the same order. The remaining iterations then answer q0 to q4, so the last
        // question is not reached and no pass is sent.
        for (int i = 0; i < 9; ++i) {
            if (i == 4) {
                testsupport::HandledReplies handled;
                gamekit::World::tap(wrongOption());
                QVERIFY(handled.waitFor(1, "/api/guess"));
                platform::Scheduler::instance().advance(500);
                checkPanelsPlaced();
                gamekit::World::tap(screen->backAgainLabel());
                waitForQuestion();
                checkPanelsPlaced();
            }
            answerRight();
            checkPanelsPlaced();
            gamekit::World::tap(screen->nextQuestionLabel());
            waitForQuestion();
            checkPanelsPlaced();
            QVERIFY(panelsUp().isEmpty());
            // Each slide must finish with the question view back at x 10.
            QCOMPARE(platform::frame(screen->guessView()).x(), 10);
        }
    }

    // The tonal filter: colourless, same size and alpha; other names and a
    // null picture come back as they went in.
    void theTonalFilter_data() {
        QTest::addColumn<QImage>("picture");
        // Pixel (x, y) is (6x, 8y, 255-6x). So (39, 0) is (234, 0, 21) and (0, 29) is (0, 232,
        // 255), two colours whose grey values differ.
        QImage opaque(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                opaque.setPixel(x, y, qRgb(x * 6, y * 8, 255 - x * 6));
        // Alpha is 12y, running from 0 to 228, so alpha preservation is checked over many levels.
        QImage translucent(20, 20, QImage::Format_ARGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                translucent.setPixel(x, y, qRgba(200, x * 12, 40, y * 12));
        QTest::newRow("opaque") << opaque;
        QTest::newRow("straight alpha") << translucent;
        QTest::newRow("premultiplied") << translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("24-bit") << opaque.convertToFormat(QImage::Format_RGB888);
        QTest::newRow("grey already") << opaque.convertToFormat(QImage::Format_Grayscale8);
    }
    void theTonalFilter() {
        QFETCH(QImage, picture);
        const QImage out = platform::PhotoFilter::apply("CIPhotoEffectTonal", picture);
        // The filter keeps size and alpha while removing colour.
        QCOMPARE(out.size(), picture.size());
        QVERIFY(isGrey(out));
        const QImage in32 = picture.convertToFormat(QImage::Format_ARGB32);
        const QImage out32 = out.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < in32.height(); ++y)
            for (int x = 0; x < in32.width(); ++x)
                QCOMPARE(qAlpha(out32.pixel(x, y)), qAlpha(in32.pixel(x, y)));
        // Brighter stays brighter: a tonal picture, not a flat one.
        if (!picture.hasAlphaChannel()) QVERIFY(qGray(out32.pixel(39, 0)) != qGray(out32.pixel(0, 29)));

        // An unknown filter name returns the input unchanged, and a null picture comes back null.
        QCOMPARE(platform::PhotoFilter::apply("CIUnknownEffect", picture), picture);
        QVERIFY(platform::PhotoFilter::apply("CIPhotoEffectTonal", QImage()).isNull());
    }

    void theSoundsAreBundledWaves() {
        for (const QString& path : {Screen::kSuccessSound, Screen::kErrorSound}) {
            QFile f(path);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
            // 44 bytes is the canonical WAV header size. "RIFF" starts it, and "WAVE" followed by
            // the "fmt " chunk id sits at offset 8.
            const QByteArray head = f.read(44);
            QVERIFY(head.startsWith("RIFF") && head.mid(8, 8) == "WAVEfmt ");
            // More than 1000 bytes, so the file holds sound data beyond the header.
            QVERIFY(f.size() > 1000);
        }
    }
};

// Registers the suite. The moc include below supplies the Q_OBJECT code for a class declared
// inside this .cpp.
LUMORA_TEST(GuessGameTest)
#include "tst_guess.moc"
