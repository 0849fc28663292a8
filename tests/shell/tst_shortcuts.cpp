/*
 * Drives the quick-action shortcut handler against a small window whose root is a tab controller
 * holding one navigation stack. Each test calls handleShortcut, lets manual time run a second
 * through settle(), then inspects what is presented. init and cleanup rebuild the window and
 * switch manual time on and off around every test, so no presentation carries over from one test
 * to the next.
 */
#include "platform/base/Scheduler.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "shell/Function.h"
#include "shell/LMRShortcutManager.h"
#include "shell/ScreenRegistry.h"
#include "support/TestRegistry.h"

#include <QTest>

using platform::NavigationController;
using platform::Scheduler;
using platform::ViewController;

class ShortcutTest : public QObject {
    Q_OBJECT
    std::unique_ptr<platform::Window> window;
    platform::TabBarController* tabs = nullptr;

    // Moves manual time by one second, after which the presentation or dismissal started by the
    // previous call is expected to have finished.
    static void settle() { Scheduler::instance().advance(1000); }

private slots:
    void init() {
        Scheduler::instance().setManual(true, 1'000'000);
        window = std::make_unique<platform::Window>();
        tabs = new platform::TabBarController;
        tabs->setViewControllers({new NavigationController(new ViewController)});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
    }
    void cleanup() {
        window.reset();
        Scheduler::instance().setManual(false);
    }

    // Each action presents its screen as the root of a stack of its own over
    // the screen on top; Cancel closes it and shows that screen again.
    void quickActionPresentsItsScreenUntilCancelled_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("signInShown");
        QTest::newRow("paintings") << "Original"
                                   << "LMROriginalPaintingViewController" << false;
        QTest::newRow("more news") << "News"
                                   << "LMRNewsMoreViewController" << false;
        QTest::newRow("more news over the sign-in screen") << "News"
                                                           << "LMRNewsMoreViewController" << true;
    }
    void quickActionPresentsItsScreenUntilCancelled() {
        QFETCH(QString, type);
        QFETCH(QString, screen);
        QFETCH(bool, signInShown);
        // The new stack is expected on the topmost presenter: the tab controller, or the sign-in
        // stack in the third row.
        ViewController* under = tabs;
        if (signInShown) {
            auto* signIn = new NavigationController(new ViewController);
            tabs->presentViewController(signIn, false);
            under = signIn;
        }
        // Remembered before the shortcut so that, after Cancel, the test can check the same screen
        // is on top again.
        const ViewController* top = Function::topViewController();

        LMRShortcutManager::handleShortcut({type, {}, {}});
        settle();
        auto* stack = qobject_cast<NavigationController*>(under->presentedViewController());
        QVERIFY(stack);
        // A single controller means the opened screen is the root of the new stack and was not
        // pushed onto an existing one.
        QCOMPARE(stack->viewControllers().size(), 1);
        ViewController* opened = stack->topViewController();
        QCOMPARE(shell::screenNameOf(opened), screen);
        QCOMPARE(Function::topViewController(), opened);
        platform::BarButtonItem* cancel = opened->navigationItem()->leftBarButtonItem();
        QVERIFY(cancel);
        QCOMPARE(cancel->title(), QString("取消"));

        cancel->trigger();
        settle();
        QCOMPARE(under->presentedViewController(), nullptr);
        QCOMPARE(Function::topViewController(), top);
    }

    void otherTypesDoNothing() {
        LMRShortcutManager::handleShortcut({"Search", {}, {}});
        // A default-constructed shortcut has no type at all; neither this call nor the "Search"
        // one may present anything.
        LMRShortcutManager::handleShortcut({});
        settle();
        QCOMPARE(tabs->presentedViewController(), nullptr);
    }
};

// Registers the class with the test registry; the moc include below supplies the code for its
// Q_OBJECT.
LUMORA_TEST(ShortcutTest)
#include "tst_shortcuts.moc"
