/*
 * Tests the activity header view and the activity rules screen, each test starting from a new
 * gamekit World with the game module installed. For header tests, init pushes an empty host screen
 * and lays a 375×420 header on its view. Each activity is then fed in through set(), which wraps a
 * JSON map in a shared activity model. The checks cover the status strip's text, colour and icon
 * for each type and status, the winner row, what a tap on the strip or cover opens, how
 * pageAddress builds web addresses, and the photo-picking flow for daily posts. The rules test
 * checks the HTML shown, its insets, and the status bar's network indicator during loading and
 * after leaving.
 */
#include "GameTestKit.h"
#include "support/Patience.h"

#include "game/GameModule.h"
#include "game/LMRGameGuessViewController.h"
#include "game/LMRGameHeaderCollectionRV.h"
#include "platform/base/Configuration.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/Images.h"
#include "platform/ui/StatusBar.h"
#include "platform/web/WebView.h"
#include "shell/LMRWebViewController.h"
#include "shell/Palette.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>

using Header = LMRGameHeaderCollectionRV;

namespace {

// Wraps a JSON map in the shared-pointer model type that setActivityInfoModel takes.
game::LMRActivityInfoModelPtr activityOf(const QVariantMap& json) {
    return std::make_shared<game::LMRActivityInfoModel>(json);
}

// Builds n winner records with ids from 100 and nicknames numbered from 1. For example, n = 3
// gives ids 100, 101 and 102, and the third nickname ends in 3, which theWinners checks through
// nickName(3).
QVariantList winnerMaps(int n) {
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out << QVariantMap{
            {"id", 100 + i}, {"nickname", QStringLiteral("得主%1").arg(i + 1)}, {"avatar", ""}};
    return out;
}

} // namespace

class ActivityHeaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<gamekit::World> w;
    // Raw pointers into the world's widget tree: header is parented to host's view, and host lives
    // on the navigation stack, so both go when the world is reset.
    platform::ViewController* host = nullptr;
    Header* header = nullptr;

    // The header on a screen of a navigation stack, as the detail list shows it.
    void showHeader() {
        host = new platform::ViewController;
        // Pushed without animation, and pending events are processed before the header is added,
        // so the header lands on a host view that is already on screen.
        w->nav->pushViewController(host, false);
        QCoreApplication::processEvents();
        header = new Header(host->view());
        header->setGeometry(0, 0, 375, 420);
        header->show();
    }
    void set(const QVariantMap& json) { header->setActivityInfoModel(activityOf(json)); }
    // Counts the avatar slots 1 to kWinnerCount that are visible within the header; each bool adds
    // 0 or 1.
    int shownWinners() const {
        int n = 0;
        for (int i = 1; i <= Header::kWinnerCount; ++i)
            n += header->avatarView(i)->isVisibleTo(header);
        return n;
    }

private slots:
    // Runs before every test, so no world, sign-in or header state carries over from an earlier
    // test.
    void init() {
        w = std::make_unique<gamekit::World>();
        game::install();
        showHeader();
    }
    // The pointers are cleared before the world is reset, because resetting destroys the widgets
    // they point at.
    void cleanup() {
        header = nullptr;
        host = nullptr;
        w.reset();
    }

    // Running rows for types 1 to 5 each have their own label and share the running colour and
    // icon; type 9 keeps those but has an empty label. Ended and coming rows use fixed colours and
    // their own icons.
    void theStripByTypeAndStatus_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("icon");
        QTest::newRow("1 running") << 1 << 1 << "点击参加" << palette::ActivityRunning << "game-running-icon";
        QTest::newRow("2 running") << 2 << 1 << "开始答题" << palette::ActivityRunning << "game-running-icon";
        QTest::newRow("3 running") << 3 << 1 << "送祝福中" << palette::ActivityRunning << "game-running-icon";
        QTest::newRow("4 running") << 4 << 1 << "发布日常" << palette::ActivityRunning << "game-running-icon";
        QTest::newRow("5 running") << 5 << 1 << "查看排行" << palette::ActivityRunning << "game-running-icon";
        QTest::newRow("9 running") << 9 << 1 << "" << palette::ActivityRunning << "game-running-icon";
        QTest::newRow("2 ended") << 2 << 0 << "已结束" << QColor("#ED342A") << "game-over-icon";
        QTest::newRow("1 coming") << 1 << 2 << "即将开始" << QColor("#007CC3") << "game-coming-icon";
    }
    void theStripByTypeAndStatus() {
        QFETCH(int, type);
        QFETCH(int, status);
        QFETCH(QString, icon);
        // A header that showed an ended activity first: every look is set anew.
        set({{"type", 1}, {"status", 0}});
        set({{"type", type}, {"status", status}, {"prize", "一等奖：手办"}});
        QTEST(header->statusLabel()->text(), "text");
        QTEST(header->statusLabel()->textColor(), "colour");
        // Checking that the icon exists keeps the next comparison from passing on two null images.
        QVERIFY(platform::Images::exists(icon));
        QCOMPARE(header->statusIcon()->image(), platform::Images::named(icon));
        QCOMPARE(header->notifyTextView()->toPlainText(), QString("一等奖：手办"));
        // Only type 1 shows the leader strip. Every other type collapses it to height 0 and top 0,
        // so row "1 coming" expects 104 and 12 while "2 ended" expects 0 and 0.
        const bool strip = type == 1;
        QCOMPARE(header->leaderView()->isVisibleTo(header), strip);
        QCOMPARE(header->leaderViewConstraintHeight(), strip ? 104 : 0);
        QCOMPARE(header->leaderViewConstraintTop(), strip ? 12 : 0);
    }

    void theWinners() {
        set({{"type", 1}, {"status", 1}, {"prizeUser", winnerMaps(7)}});
        QCOMPARE(shownWinners(), 5);
        QVERIFY(header->leaderboardView()->isVisibleTo(header));
        QVERIFY(!header->noLeaderboardView()->isVisibleTo(header));
        QCOMPARE(header->nickName(5)->text(), QString("得主5"));
        QCOMPARE(header->avatar(1)->cornerRadius(), 23.0);
        testsupport::saveScreenshot(w->window, "activity-header-type1");

        set({{"type", 1}, {"status", 1}, {"prizeUser", winnerMaps(3)}});
        QCOMPARE(shownWinners(), 3);
        QCOMPARE(header->nickName(3)->text(), QString("得主3"));

        set({{"type", 1}, {"status", 1}});
        QVERIFY(!header->leaderboardView()->isVisibleTo(header));
        QVERIFY(header->noLeaderboardView()->isVisibleTo(header));

        set({{"type", 2}, {"status", 0}, {"prize", "答对全部题目即可参与抽奖"}});
        testsupport::saveScreenshot(w->window, "activity-header-ended");
    }

    void aRecordWithNothingAndATapBeforeAnyRecord() {
        // A tap before any model has been set opens nothing: the host stays on top.
        header->statusViewTap();
        QCOMPARE(w->nav->topViewController(), host);
        set({}); // no status reads as 0: ended
        QCOMPARE(header->statusLabel()->text(), QString("已结束"));
        QVERIFY(header->noLeaderboardView()->isVisibleTo(header));
        // Ends by passing a null model after a real one, which the header must accept.
        header->setActivityInfoModel(nullptr);
    }

    // What a tap opens, in the order the checks are made.
    void aTap_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QVariantMap>("activity");
        QTest::addColumn<QString>("opens"); // the screen pushed; "sign-in": presented; "": nothing
        // Rows go in the order the checks are made: a coming activity opens nothing even when
        // signed in, signed out presents sign-in, a quiz opens whether it is running or ended, and
        // type 5 and unknown types open the web screen.
        QTest::newRow("coming") << true << QVariantMap{{"type", 2}, {"status", 2}, {"attr", "31"}} << "";
        QTest::newRow("coming, signed out") << false << QVariantMap{{"type", 1}, {"status", 2}} << "";
        QTest::newRow("signed out") << false << QVariantMap{{"type", 2}, {"status", 1}} << "sign-in";
        QTest::newRow("quiz") << true << QVariantMap{{"id", 9}, {"type", 2}, {"status", 1}, {"attr", "31"}}
                              << "LMRGameGuessViewController";
        QTest::newRow("ended quiz") << true
                                    << QVariantMap{{"id", 9}, {"type", 2}, {"status", 0}, {"attr", "31"}}
                                    << "LMRGameGuessViewController";
        QTest::newRow("page") << true << QVariantMap{{"type", 5}, {"status", 1}, {"attr", "http://x.test/r"}}
                              << "LMRWebViewController";
        QTest::newRow("page, data: address")
            << true << QVariantMap{{"type", 5}, {"status", 1}, {"attr", "data:text/html,<b>x</b>"}}
            << "LMRWebViewController";
        QTest::newRow("unknown type")
            << true << QVariantMap{{"type", 8}, {"status", 1}, {"attr", "http://x.test/r"}}
            << "LMRWebViewController";
    }
    void aTap() {
        QFETCH(bool, signedIn);
        QFETCH(QVariantMap, activity);
        QFETCH(QString, opens);
        if (signedIn) w->signIn("ak-tap");
        // Title, image and share address are added to every row, so the web screen's model can be
        // compared with them.
        activity.insert("title", "活动");
        activity.insert("image", "http://x.test/c.jpg");
        activity.insert("shareUrl", "http://x.test/s");
        set(activity);
        gamekit::World::tap(header->statusView());
        // Advances the test scheduler by 1000 ms so that any delayed push or presentation has
        // happened before the stack is read.
        platform::Scheduler::instance().advance(1000);
        QCoreApplication::processEvents();
        if (opens.isEmpty() || opens == "sign-in") {
            QCOMPARE(w->nav->topViewController(), host);
            QCOMPARE(bool(w->nav->presentedViewController()), opens == "sign-in");
            return;
        }
        platform::ViewController* top = w->nav->topViewController();
        QVERIFY(!w->nav->presentedViewController());
        if (opens == "LMRGameGuessViewController") {
            auto* quiz = qobject_cast<LMRGameGuessViewController*>(top);
            QVERIFY(quiz);
            // The activity's id becomes the quiz's aid, and its attr "31" becomes the quiz's
            // numeric Id.
            QCOMPARE(quiz->aid(), core::ActivityId(9));
            QCOMPARE(quiz->Id(), 31);
        } else {
            auto* page = qobject_cast<LMRWebViewController*>(top);
            QVERIFY(page);
            // The web screen asks for exactly what pageAddress makes of attr, so the address rules
            // tested below apply to taps too.
            QCOMPARE(page->requestURL(), Header::pageAddress(activity.value("attr").toString()));
            QVERIFY(page->activityInfoModel());
            QCOMPARE(page->activityInfoModel()->shareUrl, QString("http://x.test/s"));
            QCOMPARE(page->activityInfoModel()->title, QString("活动"));
            // Only a web address is loaded.
            QCOMPARE(page->loadedURL().isEmpty(), !page->requestURL().startsWith("http"));
        }
    }

    // A tap on the cover image goes the same way as a tap on the strip: a running quiz with attr
    // "33" opens the quiz screen.
    void theCoverActsAsTheStrip() {
        w->signIn("ak-cover");
        set({{"id", 4}, {"type", 2}, {"status", 1}, {"attr", "33"}});
        gamekit::World::tap(header->coverImage());
        platform::Scheduler::instance().advance(1000);
        QVERIFY(qobject_cast<LMRGameGuessViewController*>(w->nav->topViewController()));
    }

    void thePageAddress_data() {
        QTest::addColumn<QString>("attr"); // "API" stands for the service's host
        QTest::addColumn<QString>("ak");
        QTest::addColumn<QString>("expected"); // DK stands for the device key
        // Worked cases: with an existing query the keys are joined with "&", without one they
        // follow "?", and a fragment stays at the end. A foreign host gets only the os key, an
        // empty attr stays empty, and "+" and "/" in the key are percent-encoded.
        QTest::newRow("service host with a query") << "API/web/a.html?x=1"
                                                   << "k1"
                                                   << "API/web/a.html?x=1&ak=k1&dk=DK&os=iosapp";
        QTest::newRow("service host without") << "API/web/a.html"
                                              << "k1"
                                              << "API/web/a.html?ak=k1&dk=DK&os=iosapp";
        QTest::newRow("a fragment") << "API/web/a.html#x"
                                    << "k1"
                                    << "API/web/a.html?ak=k1&dk=DK&os=iosapp#x";
        QTest::newRow("foreign host") << "http://other.test/p?y=2"
                                      << "k1"
                                      << "http://other.test/p?y=2&os=iosapp";
        QTest::newRow("empty") << ""
                               << "k1"
                               << "";
        QTest::newRow("a key with + and /") << "API/web/a.html"
                                            << "a+b/c"
                                            << "API/web/a.html?ak=a%2Bb%2Fc&dk=DK&os=iosapp";
    }
    void thePageAddress() {
        QFETCH(QString, attr);
        QFETCH(QString, ak);
        QFETCH(QString, expected);
        w->signIn(ak);
        // The placeholders are filled at run time with the configured API base and this device's
        // identifier, so the expected strings hold on any setup.
        const QString api = platform::Configuration::instance().apiBase();
        attr.replace("API", api);
        expected.replace("API", api).replace("DK", platform::DeviceIdentifier::value());
        QCOMPARE(Header::pageAddress(attr), expected);
    }

    void aPhotoForADailyPost_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("photo") << "photo";
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("video") << "video";
    }
    void aPhotoForADailyPost() {
        QFETCH(QString, answer);
        w->signIn("ak-photo");
        auto& picker = *w->services.photoPicker;
        QImage photo(40, 30, QImage::Format_RGB32);
        photo.fill(QColor("#5BC0DE"));
        // Queues exactly one answer for the fake picker: a 40×30 picture, a cancel, or a movie.
        picker.answers << (answer == "photo"    ? testsupport::FakePhotoPicker::picture(photo)
                           : answer == "cancel" ? testsupport::FakePhotoPicker::cancelled()
                                                : testsupport::FakePhotoPicker::movie());
        set({{"type", 4}, {"status", 1}, {"attr", "#晒手办#"}});
        gamekit::World::tap(header->statusView());
        // Waits until the picker has been presented once, then checks that editing is off and
        // movies are among the offered media types.
        TRY_COMPARE(picker.presentations.size(), 1);
        QCOMPARE(picker.presentations[0].allowsEditing, false);
        QVERIFY(picker.presentations[0].mediaTypes.contains(platform::MediaType::Movie));
        // Posted work is drained and the scheduler advanced, so the picker's answer has been fully
        // handled before the stack is read.
        QVERIFY(testsupport::waitForPostedWork());
        platform::Scheduler::instance().advance(1000);
        platform::ViewController* top = w->nav->topViewController();
        if (answer == "photo") {
            QCOMPARE(shell::screenNameOf(top), QString("LMRDailyUploadViewController"));
            const QVariantMap args = shell::screenArgsOf(top);
            QCOMPARE(args.value("content").toString(), QString("#晒手办#"));
            const QByteArray jpeg = args.value("imageData").toByteArray();
            // The image is passed on as JPEG, which starts with the FF D8 start-of-image marker,
            // and it keeps the picked 40×30 size.
            QVERIFY(jpeg.startsWith("\xFF\xD8"));
            QCOMPARE(QImage::fromData(jpeg).size(), photo.size());
            QVERIFY(!picker.open());
        } else {
            QCOMPARE(top, host);
            QCOMPARE(bool(picker.open()), answer == "video"); // a video leaves the picker open
        }
    }
};

// Rules screen tests need no header, so this class only builds the world and installs the game
// module for each test.
class ActivityRulesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<gamekit::World> w;

private slots:
    void init() {
        w = std::make_unique<gamekit::World>();
        game::install();
    }
    void cleanup() { w.reset(); }

    void theRulesPageShowsTheHtmlAndTheIndicator() {
        auto& bar = platform::StatusBar::shared();
        bar.setNetworkActivityIndicatorVisible(false);
        QList<bool> indicator; // the indicator at every change of the bar
        // Records the indicator's state at every change of the bar, so a brief show during loading
        // is still seen after it ends.
        connect(&bar, &platform::StatusBar::changed, this,
                [&] { indicator << platform::StatusBar::shared().isNetworkActivityIndicatorVisible(); });
        // The screen is built by its registered name with ruleContent as its argument, as other
        // screens open it.
        auto* rules = qobject_cast<LMRGameRuleViewController*>(shell::ScreenRegistry::make(
            "LMRGameRuleViewController", {{"ruleContent", "<p>一等奖：限量手办</p>"}}));
        QVERIFY(rules);
        QVERIFY(!rules->hidesBottomBarWhenPushed());
        QCOMPARE(rules->ruleContent(), QString("<p>一等奖：限量手办</p>"));
        w->nav->pushViewController(rules, false);
        auto* web = qobject_cast<platform::WebView*>(rules->webView());
        QVERIFY(web);
        QCOMPARE(rules->title(), QString("奖品及规则"));
        QSignalSpy finished(web, &platform::WebView::loadFinished);
        // Waits up to the child patience limit for the web view to report that the page has
        // loaded.
        QVERIFY(finished.count() > 0 || finished.wait(testsupport::kChildPatienceMs));
        // The indicator was shown at some point while loading and is off once the load has
        // finished.
        QVERIFY(indicator.contains(true));
        QVERIFY(!bar.isNetworkActivityIndicatorVisible());
        QCOMPARE(testsupport::evaluate(*web, "document.body.innerText").toString(),
                 QString("一等奖：限量手办"));
        // The page fills the screen; its content is inset by 8 inside the
        // scrolling area, on every side.
        QCOMPARE(web->geometry(), rules->view()->rect());
        QCOMPARE(testsupport::evaluate(*web, "getComputedStyle(document.documentElement).padding").toString(),
                 QString("8px"));
        QCOMPARE(testsupport::evaluate(*web, "document.body.getBoundingClientRect().left + window.scrollX")
                     .toDouble(),
                 16.0); // the inset and the body's own margin
        testsupport::saveScreenshot(w->window, "activity-rules");

        // Leaving turns it off, whatever the page did.
        bar.setNetworkActivityIndicatorVisible(true);
        // Popping without animation and then processing events lets the screen's leaving work run
        // before the bar is checked.
        w->nav->popViewController(false);
        QCoreApplication::processEvents();
        QVERIFY(!bar.isNetworkActivityIndicatorVisible());
    }
};

LUMORA_TEST(ActivityHeaderTest)
LUMORA_TEST(ActivityRulesTest)
#include "tst_activity_header.moc"
