/*
 * Tests the tab shell built by the app delegate. Each test makes a fresh shellkit::World, launches
 * a delegate through launch(), and then checks several things: the five navigation stacks, their
 * bar colours, the red dot on the last tab, how the top screen is found, and how screens are
 * opened or presented. Screens are looked up by name in shell::ScreenRegistry, so a test that
 * registers one removes it again. init clears the new-message flag, so no test inherits a flag set
 * by another.
 */
#include "ShellTestKit.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "shell/AppDelegate.h"
#include "shell/Function.h"
#include "shell/FunctionLogin.h"
#include "shell/LMRNavigationController.h"
#include "shell/LMROpenScreenView.h"
#include "shell/LMRTabBarController.h"
#include "shell/ScreenOpener.h"
#include "shell/ScreenRegistry.h"
#include "support/Patience.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace platform;

// The tab shell as the delegate builds it: its five stacks and their bars,
// the new-message dot, the screens on top, and the sign-in presentation.
class TabShellTest : public QObject {
    Q_OBJECT

    std::unique_ptr<shellkit::World> world;
    // cleanup resets the delegate before the world it runs in.
    std::unique_ptr<AppDelegate> delegate;
    LMRTabBarController* tabs = nullptr;

    // Runs the delegate's launch with no options and keeps its tab controller. The stack roots are
    // built here, so any screen a test wants as a root must be registered before this call.
    void launch() {
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions({});
        tabs = delegate->tabBarController();
    }

private slots:
    void init() {
        world = std::make_unique<shellkit::World>();
        LMRConfigManager::sharedInstance()->setHasNewMessage(false);
    }

    void cleanup() {
        delegate.reset();
        world.reset();
    }

    void fiveStacksWithTheirRootsTitlesIconsAndBars() {
        // Registers a real screen for the game tab, so that its root at index 1 is not a
        // placeholder. It is removed right after launch, once the roots exist.
        shell::ScreenRegistry::add("LMRGameHomeViewController", [](const QVariantMap&) {
            auto* vc = new ViewController;
            vc->setTitle("游戏");
            return vc;
        });
        launch();
        shell::ScreenRegistry::remove("LMRGameHomeViewController");
        const QStringList titles{"图集", "游戏", "社区", "资讯", "我"};
        const QStringList icons{"photo", "original", "daily", "news", "my"};
        QCOMPARE(tabs->viewControllers().size(), 5);
        for (int i = 0; i < 5; ++i) {
            auto* nav = qobject_cast<LMRNavigationController*>(tabs->viewControllers().at(i));
            QVERIFY(nav);
            ViewController* root = nav->viewControllers().value(0);
            QCOMPARE(shell::screenNameOf(root), LMRTabBarController::rootScreenNames().at(i));
            // The left side is true exactly when the root is not a placeholder, which the test
            // expects only at index 1.
            QCOMPARE(qobject_cast<shell::PlaceholderViewController*>(root) == nullptr, i == 1);
            TabBarItem* item = nav->tabBarItem();
            QCOMPARE(item->title(), titles.at(i));
            // Beneath the start screen, the icons come once the first frame is up.
            TRY_COMPARE(item->image(), Images::named("tabBarImage-" + icons.at(i)));
            QCOMPARE(item->selectedImage(), Images::named("tabBarImage-" + icons.at(i) + "-selected"));
            tabs->setSelectedIndex(i);
            NavigationBar* bar = nav->navigationBar();
            QCOMPARE(bar->barTintColor(), QColor(Qt::white));
            QVERIFY(!bar->isTranslucent());
            QCOMPARE(bar->titleColor(), QColor(Qt::black));
            QCOMPARE(bar->tintColor().name(), QString("#0596eb"));
        }
        QVERIFY(!tabs->tabBar()->isTranslucent());
        // The title colours hold for every tab item, also of other bars.
        TabBarItem other;
        QCOMPARE(other.titleColor(ControlState::Selected).name(), QString("#0596eb"));
        QCOMPARE(other.titleColor(ControlState::Normal).name(), QString("#929292"));
    }

    void eachTabShownWithTheBarAndItsChineseTitles() {
        launch();
        // Waits out the start screen's show and fade plus 100 ms, then flushes deferred deletes so
        // the start screen is gone from the view tree.
        shellkit::advance(LMROpenScreenView::kShowMs + LMROpenScreenView::kFadeMs + 100);
        shellkit::flushDeletes();
        QVERIFY(!tabs->view()->findChild<LMROpenScreenView*>());
        const QStringList names{"albums", "game", "community", "news", "me"};
        for (int i = 0; i < 5; ++i) {
            tabs->setSelectedIndex(i);
            QVERIFY(tabs->selectedViewController()->view()->isVisible());
            QVERIFY(tabs->tabBar()->isVisible());
            // Each screenshot must have been written to a file that exists.
            QVERIFY(
                QFile::exists(testsupport::saveScreenshot(delegate->window(), "shell-tab-" + names.at(i))));
        }
        QStringList shown;
        for (TabBarItem* item : tabs->tabBar()->items())
            shown << item->title();
        QCOMPARE(shown, (QStringList{"图集", "游戏", "社区", "资讯", "我"}));
    }

    void redDotFollowsTheStoredFlagAndTheNotices_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QVariant>("noticeObject");
        QTest::addColumn<bool>("shownAfter");
        QTest::newRow("a waiting message, then read")
            << true << QVariant(QVariantMap{{"hasMessage", "0"}}) << false;
        QTest::newRow("nothing waiting, then a message")
            << false << QVariant(QVariantMap{{"hasMessage", "1"}}) << true;
        QTest::newRow("a notice without the flag hides")
            << true << QVariant(QVariantMap{{"other", "1"}}) << false;
        QTest::newRow("a notice without an object hides") << true << QVariant() << false;
    }

    void redDotFollowsTheStoredFlagAndTheNotices() {
        QFETCH(bool, stored);
        QFETCH(QVariant, noticeObject);
        QFETCH(bool, shownAfter);
        // A restart: the flag comes from the cache file.
        CacheManager::saveValue(stored, QLatin1String(LMRConstant::KeyHasNewMessage));
        launch();
        QVERIFY(tabs->settingRedDot());
        QCOMPARE(tabs->settingRedDot()->isVisible(), stored);
        platform::NotificationCenter::defaultCenter().post(LMRConstant::NotificationNameHasNewMessage,
                                                           noticeObject);
        QCOMPARE(tabs->settingRedDot()->isVisible(), shownAfter);
        // The flag's own announcement drives it too.
        LMRConfigManager::sharedInstance()->setHasNewMessage(!shownAfter);
        QCOMPARE(tabs->settingRedDot()->isVisible(), !shownAfter);
    }

    void redDotSitsRightOfTheLastTabsCentre_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QRectF>("frame");
        // The expected x is 10 past the centre of the last of five equal tabs. At 375 each tab is
        // 75 wide, the last centre is 337.5 and the dot sits at 347.5. At 320, 288 plus 10 gives
        // 298.
        QTest::newRow("320 pt") << 320 << QRectF(298, 5, 7, 7);
        QTest::newRow("375 pt") << 375 << QRectF(347.5, 5, 7, 7);
    }

    void redDotSitsRightOfTheLastTabsCentre() {
        QFETCH(int, width);
        QFETCH(QRectF, frame);
        QCOMPARE(LMRTabBarController::redDotFrame(width, 5), frame);
        launch();
        QCOMPARE(tabs->settingRedDot()->parentWidget(), tabs->tabBar());
        // After launch the dot is a child of the tab bar itself, at the 375 frame rounded by
        // toRect.
        QCOMPARE(tabs->settingRedDot()->geometry(), LMRTabBarController::redDotFrame(375, 5).toRect());
        TRY_COMPARE(tabs->settingRedDot()->image(), Images::named("remind-red-dot"));
    }

    void theTopScreenIsFoundThroughTabsStacksAndPresentedScreens() {
        launch();
        // Right after launch, the top screen is the root of the first tab's stack.
        QCOMPARE(Function::topViewController(),
                 qobject_cast<NavigationController*>(tabs->viewControllers().at(0))->viewControllers().at(0));
        tabs->setSelectedIndex(3);
        auto* nav = qobject_cast<NavigationController*>(tabs->selectedViewController());
        auto* pushed = new ViewController;
        nav->pushViewController(pushed, false);
        QCOMPARE(Function::topViewController(), pushed);

        auto* label = new QLabel(pushed->view());
        // A widget inside a screen's view leads back to that screen, and null leads to null.
        QCOMPARE(Function::viewController(label), pushed);
        QCOMPARE(Function::viewController(nullptr), nullptr);

        // The sign-in screen presented over the tabs, in a stack of its own.
        Function::presentLogin(label);
        ViewController* top = Function::topViewController();
        QCOMPARE(shell::screenNameOf(top), QString("LMRLoginViewController"));
        QVERIFY(qobject_cast<LMRNavigationController*>(top->navigationController()));
        QCOMPARE(top->navigationController()->presentingViewController(), tabs);

        // A second presentation while one is up is refused and leaves nothing behind.
        QPointer<QObject> before = top->navigationController();
        // Counted before the refused presentation, so that once deferred deletes are flushed an
        // unchanged count shows no extra stack was kept under the tabs.
        const int screens = tabs->findChildren<LMRNavigationController*>().size();
        // The refusal must print exactly this warning; ignoreMessage also fails the test if the
        // message never appears.
        QTest::ignoreMessage(QtWarningMsg,
                             "platform: a screen is already presented here; the new one is not shown");
        presentLoginViewController(pushed);
        shellkit::flushDeletes();
        QCOMPARE(tabs->findChildren<LMRNavigationController*>().size(), screens);
        QCOMPARE(Function::topViewController(), top);
        // The sign-in stack presented first is still alive after the flush.
        QVERIFY(before);
    }

    // What `lumora --open NAME` does once the shell is up.
    void aScreenOpenedByNameIsPushedOnTheSelectedTabOrPresentedWhenModal_data() {
        QTest::addColumn<bool>("modal");
        QTest::newRow("pushed") << false;
        QTest::newRow("modal") << true;
    }
    void aScreenOpenedByNameIsPushedOnTheSelectedTabOrPresentedWhenModal() {
        QFETCH(bool, modal);
        QVariantMap seen;
        shell::ScreenRegistry::add(
            "Probe",
            [&](const QVariantMap& args) {
                seen = args;
                return new ViewController;
            },
            modal ? shell::ScreenRegistry::Presentation::Modal : shell::ScreenRegistry::Presentation::Push);
        launch();
        tabs->setSelectedIndex(2);
        auto* nav = qobject_cast<NavigationController*>(tabs->selectedViewController());
        // The selected tab's depth is taken before opening, so a push shows up as exactly one more
        // screen.
        const int depth = nav->viewControllers().size();

        ViewController* screen = shell::openScreen(tabs, "Probe", {{"dataID", 2060}}, false);
        shell::ScreenRegistry::remove("Probe");
        QVERIFY(screen);
        // seen holds the map the registered factory received, here carrying dataID 2060.
        QCOMPARE(seen.value("dataID").toInt(), 2060);
        QCOMPARE(Function::topViewController(), screen);
        if (modal) {
            // A modal screen leaves the tab's stack as it was and comes in a stack of its own,
            // presented by the tabs.
            QCOMPARE(nav->viewControllers().size(), depth);
            QVERIFY(qobject_cast<LMRNavigationController*>(screen->navigationController()));
            QCOMPARE(screen->navigationController()->presentingViewController(), tabs);
        } else {
            QCOMPARE(nav->viewControllers().size(), depth + 1);
            QCOMPARE(nav->viewControllers().last(), screen);
            QVERIFY(!tabs->presentedViewController());
        }
    }

    void smallViewMakers() {
        TableView table;
        // Expected to give the table a footer view with a translucent background.
        Function::hideExtraCellLine(&table);
        QVERIFY(table.tableFooterView());
        QVERIFY(table.tableFooterView()->testAttribute(Qt::WA_TranslucentBackground));

        // The made label and button are held in unique_ptrs, so they are deleted at the end of the
        // test.
        std::unique_ptr<Label> label(Function::setLabWithFrame(QRect(10, 20, 100, 30), "雾屿", Qt::red, 15));
        QCOMPARE(label->geometry(), QRect(10, 20, 100, 30));
        QCOMPARE(label->text(), QString("雾屿"));
        QCOMPARE(label->textColor(), QColor(Qt::red));
        QCOMPARE(label->font().pixelSize(), 15);
        QCOMPARE(label->alignment(), Qt::AlignCenter);

        // Only a frame, title and colour are passed; the maker is expected to supply a transparent
        // background and a 12-pixel font.
        std::unique_ptr<Button> button(Function::setBtnWithFrame(QRect(0, 0, 60, 20), "关注", Qt::blue));
        QCOMPARE(button->title(), QString("关注"));
        QCOMPARE(button->titleColor(), QColor(Qt::blue));
        QCOMPARE(button->backgroundColor(), QColor(Qt::transparent));
        QCOMPARE(button->font().pixelSize(), 12);
    }
};

LUMORA_TEST(TabShellTest)
#include "tst_tab_shell.moc"
