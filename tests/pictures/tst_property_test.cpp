/*
 * Drives the property-test screen through its eight questions under a manually advanced scheduler.
 * It checks the six per-type totals, the type the screen stores, how a stored result is read back,
 * the gender-change flag and the question panel's layout and fade. init() gives each test function
 * a new data home and window. open() builds and pushes the screen. answer() and answerAll() tap a
 * choice, advance the clock past the fade and tap next. Data rows give one digit from 1 to 4 per
 * question, with the totals and stored type those answers must yield.
 */
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "pictures/LMRPropertyTestViewController.h"
#include "pictures/PicturesModule.h"
#include "platform/base/Images.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "shell/ScreenRegistry.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QTest>

using testsupport::tap;
using Screen = LMRPropertyTestViewController;
using Totals = QList<int>;
// Registers the list type with the meta-type system so QTest can hold it as a data column and
// compare it in QFETCH.
Q_DECLARE_METATYPE(Totals)

namespace {
// The unchosen and chosen title colours of an answer button; the tests compare button title
// colours against these two.
const QColor kAnswer("#545454"), kChosen("#0596EB");
} // namespace

class PropertyTestTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshHome> home;
    // Created in init() and deleted in cleanup(), so every test function gets its own window.
    platform::Window* window = nullptr;
    // Set by open(); it stays null in a test that never calls it, such as the static-only checks.
    Screen* screen = nullptr;

    void open() {
        pictures::installPropertyTest(); // other subsystems make the screen by name
        // dynamic_cast gives null if the registry returns something other than this screen class,
        // and the QVERIFY below then fails the test.
        screen = dynamic_cast<Screen*>(shell::ScreenRegistry::make("LMRPropertyTestViewController"));
        QVERIFY(screen);
        // A plain root controller lets the screen be pushed as on a device, which is what
        // hidesBottomBarWhenPushed is checked against.
        auto* navigation = new platform::NavigationController(new platform::ViewController);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        navigation->pushViewController(screen, false);
        // Lets the push and the first layout run before any label or button is read.
        QCoreApplication::processEvents();
    }
    // Taps answer `tag` and then the next button once it has faded in.
    void answer(int tag) {
        tap(screen->answerBtn(tag));
        // 400 ms is past the 0.3 s fade, so the next button is fully shown before it is tapped.
        platform::Scheduler::instance().advance(400);
        QCOMPARE(platform::alpha(screen->nextBtn()), 1.0);
        tap(screen->nextBtn());
    }
    // Each character is taken as an answer tag from 1 to 4, one per question in order; '1' gives
    // tag 1.
    void answerAll(const QString& answers) {
        for (QChar c : answers)
            answer(c.digitValue());
    }
    // The order matches the type indices 0 to 5 that typeName() and the stored result use.
    Totals totals() const {
        return {screen->aScore(), screen->bScore(), screen->cScore(),
                screen->dScore(), screen->eScore(), screen->fScore()};
    }

private slots:
    // The scheduler is put in manual mode so animations move only when a test calls advance(),
    // which makes fade timings exact.
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        platform::Scheduler::instance().setManual(true);
        window = new platform::Window;
    }
    // Removing the registration lets the next open() install the screen again without an entry
    // left over from this test.
    void cleanup() {
        shell::ScreenRegistry::remove("LMRPropertyTestViewController");
        delete window;
        platform::Scheduler::instance().reset();
        platform::Scheduler::instance().setManual(false);
        home.reset();
    }

    void theAnswersGiveTheTotalsAndTheStoredType_data() {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<Totals>("expected");
        QTest::addColumn<int>("result");
        // Worked example: the largest total is 30, at index 2, so type 2 is stored.
        QTest::newRow("all first answers") << "11111111" << Totals{16, 27, 30, 20, 18, 8} << 2;
        QTest::newRow("all second answers") << "22222222" << Totals{17, 20, 25, 16, 24, 17} << 2;
        QTest::newRow("all third answers") << "33333333" << Totals{15, 21, 20, 22, 18, 23} << 5;
        QTest::newRow("all fourth answers") << "44444444" << Totals{8, 20, 17, 17, 31, 29} << 4;
        // Indices 1 and 3 both reach 25, and the stored type is 1, so a tie resolves to the lower
        // index.
        QTest::newRow("tie goes to the lower index") << "11111424" << Totals{10, 25, 22, 25, 23, 15} << 1;
        // 30 at index 0 is the maximum, so type 0 must be stored like any other type and not
        // treated as "no result".
        QTest::newRow("type 0 is a result") << "11142313" << Totals{30, 24, 28, 14, 11, 11} << 0;
        QTest::newRow("narrow group 2") << "11112424" << Totals{14, 22, 22, 23, 22, 16} << 3;
    }
    void theAnswersGiveTheTotalsAndTheStoredType() {
        QFETCH(QString, answers);
        QFETCH(Totals, expected);
        QFETCH(int, result);
        open();
        // Only seven answers go through answer(), so that the eighth tap can be checked before its
        // fade ends.
        answerAll(answers.left(7));
        tap(screen->answerBtn(answers.at(7).digitValue()));
        // The title changes on the last question as soon as the choice is made, before the button
        // has faded in.
        QCOMPARE(screen->nextBtn()->title(), QString("完成"));
        platform::Scheduler::instance().advance(400);
        tap(screen->nextBtn());

        // The totals are read after the finishing tap, so they include the weight of the eighth
        // answer.
        QCOMPARE(totals(), expected);
        const QVariant stored = CacheManager::valueForKey(LMRConstant::KeyPropertyGender);
        QVERIFY(stored.isValid());
        QCOMPARE(stored.toInt(), result);
        // The static reader must agree with the raw cached value, so both paths see the same
        // result.
        QCOMPARE(Screen::storedResult(), result);
        QVERIFY(screen->testView()->isHidden());
        QVERIFY(!screen->overTestView()->isHidden());
        QVERIFY(!screen->testResultImageView()->image().isNull());
        QCOMPARE(screen->testResultImageView()->image(),
                 platform::Images::named(Screen::typeImageName(result)));
        // After finishing, the question counter and its label are back at question 1, ready for a
        // retest.
        QCOMPARE(screen->testNumber(), 1);
        QCOMPARE(screen->testCountLabel()->text(), QString("第1题，共8题"));
    }

    void typesNamesAndGroups() {
        const QStringList names{"萌王", "热血", "宅男", "公主", "乙女", "腐女"};
        const QStringList images{"mengwang-icon", "rexue-icon", "zainan-icon",
                                 "gongzhu-icon",  "yinv-icon",  "funv-icon"};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(Screen::typeName(i), names[i]);
            QCOMPARE(Screen::typeImageName(i), images[i]);
            QVERIFY(platform::Images::exists(images[i]));
            // Types 0 to 2 fall into group 1 and types 3 to 5 into group 2.
            QCOMPARE(Screen::genderGroup(i), i < 3 ? 1 : 2);
        }
        // An index past the six types gives an empty name rather than failing.
        QVERIFY(Screen::typeName(6).isEmpty());
    }

    // Only a missing value means the test was never taken; 0 is a result.
    void theStoredResultIsReadByPresence_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("group");
        // With no stored value the result is -1 and the group defaults to 1.
        QTest::newRow("missing") << QVariant() << -1 << 1;
        QTest::newRow("zero") << QVariant(0) << 0 << 1;
        QTest::newRow("two") << QVariant(2) << 2 << 1;
        QTest::newRow("three") << QVariant(3) << 3 << 2;
        QTest::newRow("five") << QVariant(5) << 5 << 2;
        // A text value is converted, so "4" reads as type 4 in group 2.
        QTest::newRow("as text") << QVariant("4") << 4 << 2;
        // A number outside 0 to 5 reads like a missing value: -1 and group 1.
        QTest::newRow("out of range") << QVariant(9) << -1 << 1;
    }
    void theStoredResultIsReadByPresence() {
        QFETCH(QVariant, stored);
        QFETCH(int, result);
        QFETCH(int, group);
        // A value is written only for valid rows, so the "missing" row reads the empty cache of
        // the new home.
        if (stored.isValid()) QVERIFY(CacheManager::saveValue(stored, LMRConstant::KeyPropertyGender));
        QCOMPARE(Screen::storedResult(), result);
        QCOMPARE(Screen::storedGenderGroup(), group);
    }

    void theChangeFlagFollowsTheGroup_data() {
        QTest::addColumn<QVariant>("before");     // stored result before the test
        QTest::addColumn<QVariant>("flagBefore"); // stored change flag before the test
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QVariant>("flag");
        // A first test landing in group 1 leaves the flag unset; landing in group 2 sets it to 1.
        QTest::newRow("first test, group 1") << QVariant() << QVariant() << "11111111" << QVariant();
        QTest::newRow("first test, group 2") << QVariant() << QVariant() << "44444444" << QVariant(1);
        // Stored type 4 and new type 5 are both in group 2, so the flag keeps its 0.
        QTest::newRow("same group again") << QVariant(4) << QVariant(0) << "33333333" << QVariant(0);
        QTest::newRow("group 1 after type 0") << QVariant(0) << QVariant(0) << "11111111" << QVariant(0);
        QTest::newRow("group 2 after type 0") << QVariant(0) << QVariant(0) << "44444444" << QVariant(1);
        // Stored type 5 is in group 2 and "11142313" gives type 0 in group 1, so the change sets
        // the flag to 1.
        QTest::newRow("group 1 after group 2") << QVariant(5) << QVariant(0) << "11142313" << QVariant(1);
    }
    void theChangeFlagFollowsTheGroup() {
        QFETCH(QVariant, before);
        QFETCH(QVariant, flagBefore);
        QFETCH(QString, answers);
        QFETCH(QVariant, flag);
        // Both prior values are seeded before open(), so the screen compares the new result
        // against them when the test finishes.
        if (before.isValid()) CacheManager::saveValue(before, LMRConstant::KeyPropertyGender);
        if (flagBefore.isValid()) CacheManager::saveValue(flagBefore, LMRConstant::KeyPhotoListGenderChanged);
        open();
        answerAll(answers);
        const QVariant stored = CacheManager::valueForKey(LMRConstant::KeyPhotoListGenderChanged);
        // Presence is compared first, because toInt() on a missing value would read as 0 and hide
        // an unset flag.
        QCOMPARE(stored.isValid(), flag.isValid());
        if (flag.isValid()) QCOMPARE(stored.toInt(), flag.toInt());
    }

    void theQuestionPanelWalksThroughTheQuestions() {
        open();
        QCOMPARE(screen->title(), QString("测试"));
        QVERIFY(screen->hidesBottomBarWhenPushed());
        QVERIFY(screen->overTestView()->isHidden());
        QCOMPARE(screen->testQuestionLabel()->text(), QString("以下你最喜欢的动画角色是？"));
        QCOMPARE(screen->answerBtn(2)->title(), QString("远坂凛"));
        QCOMPARE(screen->answerIcon(4)->image(), platform::Images::named("xiamuguizhi.jpg"));
        QVERIFY(!screen->answerIcon(4)->image().isNull());
        // The answers sit 30 to the right of the edge while their pictures are shown; on a
        // text-only question this drops to 0.
        QCOMPARE(screen->answerIcon1LeadingSpace(), 30);
        QCOMPARE(screen->testCountLabel()->text(), QString("第1题，共8题"));

        // Hidden until an answer is chosen; going on without one adds nothing.
        QCOMPARE(platform::alpha(screen->nextBtn()), 0.0);
        // The handler is called directly because the button is at alpha 0; with no choice made it
        // neither moves on nor adds to the totals.
        screen->nextBtnClick();
        QCOMPARE(screen->testNumber(), 1);
        QCOMPARE(totals(), (Totals{0, 0, 0, 0, 0, 0}));

        // Choosing again replaces the choice; the fade takes 0.3 s.
        tap(screen->answerBtn(1));
        tap(screen->answerBtn(3));
        // Only the last choice is kept: tag 3 replaces tag 1, and the colours move with it.
        QCOMPARE(screen->answerBtnTag(), 3);
        QCOMPARE(screen->answerBtn(1)->titleColor(), kAnswer);
        QCOMPARE(screen->answerBtn(3)->titleColor(), kChosen);
        // At 150 ms the 0.3 s fade is still running; by 350 ms it has finished at alpha 1.
        platform::Scheduler::instance().advance(150);
        QVERIFY(platform::ViewAnimation::isAnimating(screen->nextBtn()));
        platform::Scheduler::instance().advance(200);
        QVERIFY(!platform::ViewAnimation::isAnimating(screen->nextBtn()));
        QCOMPARE(platform::alpha(screen->nextBtn()), 1.0);
        QCOMPARE(screen->nextBtn()->title(), QString("下一题>"));
        testsupport::saveScreenshot(window, "property-test");
        tap(screen->nextBtn());
        // Answer 3 of question 1 adds 0, 2, 1, 3, 4 and 5 to types 0 to 5.
        QCOMPARE(totals(), (Totals{0, 2, 1, 3, 4, 5}));

        // Question 2 has no pictures: they hide and the answers move left.
        QCOMPARE(screen->testNumber(), 2);
        QCOMPARE(screen->testCountLabel()->text(), QString("第2题，共8题"));
        QCOMPARE(platform::alpha(screen->nextBtn()), 0.0);
        QCOMPARE(screen->answerBtn(3)->titleColor(), kAnswer);
        QCOMPARE(screen->testQuestionLabel()->text(), QString("以下哪一句是你经常使用的台词？"));
        for (int tag = 1; tag <= 4; ++tag)
            QVERIFY(screen->answerIcon(tag)->isHidden());
        QCOMPARE(screen->answerIcon1LeadingSpace(), 0);
        // The left edge without pictures is kept to compare with question 3, where the pictures
        // return.
        const int leftWithout = screen->answerBtn(1)->x();
        testsupport::saveScreenshot(window, "property-test-text-answers");
        // A stale choice does not carry over to the next question.
        screen->nextBtnClick();
        QCOMPARE(screen->testNumber(), 2);
        answer(2);
        QCOMPARE(screen->testNumber(), 3);
        QVERIFY(!screen->answerIcon(1)->isHidden());
        QCOMPARE(screen->answerIcon(1)->image(), platform::Images::named("bikaqiu.jpg"));
        // With its picture back, the answer sits further right than on the text-only question.
        QVERIFY(screen->answerBtn(1)->x() > leftWithout);
    }

    void aRetestStartsOverFromQuestionOne() {
        open();
        // Seven answers go through answer(), and the eighth is tapped alone so the finishing title
        // can be checked.
        answerAll("4444444");
        tap(screen->answerBtn(4));
        QCOMPARE(screen->nextBtn()->title(), QString("完成"));
        platform::Scheduler::instance().advance(400);
        tap(screen->nextBtn());
        QVERIFY(!screen->overTestView()->isHidden());
        testsupport::saveScreenshot(window, "property-test-result");

        // The retest resets the counter, the totals, the button, the colours and the question 1
        // content shown below.
        tap(screen->retestBtn());
        QVERIFY(screen->overTestView()->isHidden());
        QVERIFY(!screen->testView()->isHidden());
        QCOMPARE(screen->testNumber(), 1);
        QCOMPARE(totals(), (Totals{0, 0, 0, 0, 0, 0}));
        QCOMPARE(screen->nextBtn()->title(), QString("下一题>"));
        QCOMPARE(platform::alpha(screen->nextBtn()), 0.0);
        QCOMPARE(screen->testQuestionLabel()->text(), QString("以下你最喜欢的动画角色是？"));
        QCOMPARE(screen->answerBtn(1)->title(), QString("夏娜"));
        QCOMPARE(screen->answerBtn(4)->titleColor(), kAnswer);
        QCOMPARE(screen->answerIcon1LeadingSpace(), 30);
        QVERIFY(!screen->answerIcon(1)->isHidden());
        QCOMPARE(screen->answerIcon(1)->image(), platform::Images::named("xiana.jpg"));
        // The stored result stays until a new test finishes.
        QCOMPARE(Screen::storedResult(), 4);
        // A second full run of "1"s finishes and gives the same totals as the "all first answers"
        // row, so the stored type becomes 2.
        answerAll("11111111");
        QCOMPARE(totals(), (Totals{16, 27, 30, 20, 18, 8}));
        QCOMPARE(Screen::storedResult(), 2);
    }
};

LUMORA_TEST(PropertyTestTest)
#include "tst_property_test.moc"
