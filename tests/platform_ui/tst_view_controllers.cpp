/*
 * Tests the view controller layer: a tab bar controller holding two navigation stacks, and the
 * pushes, pops, presentations, dismissals and tab switches between screens. It checks the order of
 * the appearance hooks, when removed screens are deleted, the layout of both bars, and how the
 * bars look and move during animated slides, which it samples by advancing the manual scheduler
 * part way and grabbing pixels. The screen classes in the anonymous namespace either log their
 * hooks into the fixture's list or change the navigation bar from their hooks. init builds the
 * window, tabs and the two stacks rooted at A and C for every test, and cleanup deletes them.
 */
#include "platform/base/Images.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace platform;

namespace {

// A screen that writes its hooks into a shared log as "name:hook".
class LoggingScreen : public ViewController {
public:
    // The title is the name, so the bar's title text can be compared with it. The log is not owned
    // and must outlive the screen.
    LoggingScreen(const QString& name, QStringList* log) : m_name(name), m_log(log) { setTitle(name); }

protected:
    // Each hook appends "name:hook", so the list holds the hooks in the order they were called.
    void viewDidLoad() override { *m_log << m_name + ":load"; }
    void viewWillAppear(bool) override { *m_log << m_name + ":willAppear"; }
    void viewDidAppear(bool) override { *m_log << m_name + ":didAppear"; }
    void viewWillDisappear(bool) override { *m_log << m_name + ":willDisappear"; }
    void viewDidDisappear(bool) override { *m_log << m_name + ":didDisappear"; }

private:
    QString m_name;
    QStringList* m_log;
};

// A form: a text field above a button whose tap runs `action`.
class FormScreen : public ViewController {
public:
    // Run when the button is clicked; if it is left empty, the click does nothing.
    std::function<void()> action;
    // These pointers turn null if the widgets are deleted, which lets the focus test check
    // to->field before using it.
    QPointer<TextField> field;
    QPointer<Button> button;

protected:
    // The widgets exist only once the view has loaded. The field starts with text so the test can
    // check that nothing in it is selected when the screen comes in.
    void viewDidLoad() override {
        view()->setStyleSheet(QStringLiteral("background: white;"));
        field = new TextField(view());
        field->setGeometry(20, 100, 300, 30);
        field->setText(QStringLiteral("13800000001"));
        button = new Button(view());
        button->setTitle(QStringLiteral("下一步"));
        button->setGeometry(20, 200, 300, 40);
        // The connection's context is the screen, so it ends when the screen is destroyed.
        connect(button, &Button::clicked, this, [this] {
            if (action) action();
        });
    }
};

// A screen that draws its own top: it hides the bar while it is shown.
class BarlessScreen : public ViewController {
protected:
    void viewDidLoad() override { view()->setStyleSheet(QStringLiteral("background: #C02020;")); }
    // The bar hides as this screen starts to come in and comes back as it starts to leave, with
    // the same animated flag. navigationController() is dereferenced here without a check, so this
    // screen may only be used inside a navigation stack.
    void viewWillAppear(bool animated) override {
        navigationController()->setNavigationBarHidden(true, animated);
    }
    void viewWillDisappear(bool animated) override {
        navigationController()->setNavigationBarHidden(false, animated);
    }
};

// A screen whose bar is dark red while it is on screen.
class DarkBarScreen : public ViewController {
protected:
    void viewDidLoad() override { view()->setStyleSheet(QStringLiteral("background: #20C040;")); }
    void viewWillAppear(bool) override {
        // The current tint is saved before it changes, so viewWillDisappear puts back whatever the
        // bar had, not a fixed colour.
        m_was = navigationController()->navigationBar()->barTintColor();
        navigationController()->navigationBar()->setBarTintColor(QColor(0x60, 0, 0));
    }
    void viewWillDisappear(bool) override { navigationController()->navigationBar()->setBarTintColor(m_was); }

private:
    QColor m_was;
};

// A screen under a clear bar, which it clears as it loads, and that hides
// the tab bar while it is in the stack.
class ClearBarScreen : public ViewController {
public:
    // Set in the constructor, so the request is already in place when the screen is pushed.
    ClearBarScreen() { setHidesBottomBarWhenPushed(true); }

protected:
    void viewDidLoad() override {
        view()->setStyleSheet(QStringLiteral("background: #20C040;"));
        // An empty image makes the bar clear (see the empty-background row in
        // barLookFollowsItsImages); std::nullopt on leaving gives the bar back its own look. Both
        // calls check for a stack because the view may load outside one.
        if (auto* nav = navigationController()) nav->navigationBar()->setBackgroundImage(QImage());
    }
    void viewWillDisappear(bool) override {
        if (auto* nav = navigationController()) nav->navigationBar()->setBackgroundImage(std::nullopt);
    }
};

// Runs pending deferred deletions now, so a QPointer checked afterwards shows whether a removed
// screen is gone.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class ViewControllerTest : public QObject {
    Q_OBJECT

    QStringList log;
    Window* window = nullptr;
    TabBarController* tabs = nullptr;
    NavigationController* first = nullptr;
    NavigationController* second = nullptr;
    LoggingScreen* a = nullptr;
    LoggingScreen* c = nullptr;

private slots:
    void init() {
        // Manual time: slides and completions move only when a test calls advance().
        Scheduler::instance().setManual(true, 1'000'000);
        log.clear();
        window = new Window;
        tabs = new TabBarController;
        a = new LoggingScreen("A", &log);
        c = new LoggingScreen("C", &log);
        first = new NavigationController(a);
        second = new NavigationController(c);
        tabs->setViewControllers({first, second});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        // Clears the hooks logged while the tree was built and shown, so each test sees only its
        // own.
        log.clear();
    }

    void cleanup() {
        // Deleting a null pointer does nothing, which matters for the mid-transition test: it
        // deletes the window itself and sets the field to nullptr.
        delete window;
        flushDeletes();
        Scheduler::instance().setManual(false);
    }

    void destroyingTheWindowMidTransitionIsSafe_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("push") << "push";
        QTest::newRow("present") << "present";
    }
    // No checks here; the test passes if nothing fails when the window and everything in it go
    // away half way through a slide, and the later advance then runs any remaining scheduled steps
    // after that.
    void destroyingTheWindowMidTransitionIsSafe() {
        QFETCH(QString, operation);
        auto* b = new LoggingScreen("B", &log);
        if (operation == "push")
            first->pushViewController(b, true);
        else
            a->presentViewController(b, true);
        Scheduler::instance().advance(50); // halfway
        delete window;
        window = nullptr;
        flushDeletes();
        // Runs any scheduled animation steps that are left, after everything has been deleted.
        Scheduler::instance().advance(1000);
    }

    // Here the window outlives the navigation controller, which is deleted part way through its
    // push. The window is destroyed when it goes out of scope.
    void destroyingANavigationRootMidPushIsSafe() {
        Window w;
        auto* nav = new NavigationController(new LoggingScreen("R", &log));
        w.setRootViewController(nav);
        w.makeKeyAndVisible();
        nav->pushViewController(new LoggingScreen("B", &log), true);
        Scheduler::instance().advance(50);
        delete nav;
        Scheduler::instance().advance(1000);
    }

    void startsWithTheSelectedTabOnlyAndItsRootVisible() {
        QVERIFY(a->isVisible());
        // C belongs to the tab that is not selected and has not been loaded.
        QVERIFY(!c->isViewLoaded()); // a tab's screen loads when it is first selected
        QCOMPARE(tabs->selectedViewController(), first);
        QCOMPARE(a->navigationController(), first);
        QCOMPARE(a->tabBarController(), tabs);
        QCOMPARE(first->navigationBar()->titleText(), QString("A"));
        // The root of a stack gets no back button.
        QVERIFY(!first->navigationBar()->backButton());
    }

    // Every expected order follows one pattern: the entering screen loads first if it is new, then
    // the leaving screen's will-hook comes before the entering one's, and the did-hooks come in
    // the same order. Pop and dismiss have no load step because their screen is already loaded.
    void hooksComeInOrder_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<QStringList>("expected");
        const QStringList push{"B:load", "A:willDisappear", "B:willAppear", "A:didDisappear", "B:didAppear"};
        const QStringList pop{"B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear"};
        const QStringList present{"P:load", "A:willDisappear", "P:willAppear", "A:didDisappear",
                                  "P:didAppear"};
        const QStringList dismiss{"P:willDisappear", "A:willAppear", "P:didDisappear", "A:didAppear"};
        const QStringList tab{"C:load", "A:willDisappear", "C:willAppear", "A:didDisappear", "C:didAppear"};
        QTest::newRow("push") << "push" << false << push;
        QTest::newRow("push animated") << "push" << true << push;
        QTest::newRow("pop") << "pop" << false << pop;
        QTest::newRow("pop animated") << "pop" << true << pop;
        QTest::newRow("present") << "present" << false << present;
        QTest::newRow("present animated") << "present" << true << present;
        QTest::newRow("dismiss") << "dismiss" << false << dismiss;
        QTest::newRow("dismiss animated") << "dismiss" << true << dismiss;
        QTest::newRow("tab switch") << "tab" << false << tab;
    }

    void hooksComeInOrder() {
        QFETCH(QString, operation);
        QFETCH(bool, animated);
        QFETCH(QStringList, expected);
        // B and P are parented to this object; the existing comment says it keeps the screens an
        // operation does not take.
        QObject owner; // keeps the screens an operation does not take
        auto* b = new LoggingScreen("B", &log);
        auto* p = new LoggingScreen("P", &log);
        b->setParent(&owner);
        p->setParent(&owner);
        // Pop and dismiss need a screen on top first. The log is cleared so only the operation
        // under test is compared.
        if (operation == "pop") {
            first->pushViewController(b, false);
            log.clear();
        }
        if (operation == "dismiss") {
            a->presentViewController(p, false);
            log.clear();
        }
        int completions = 0;
        if (operation == "push")
            first->pushViewController(b, animated);
        else if (operation == "pop")
            first->popViewController(animated);
        else if (operation == "present")
            a->presentViewController(p, animated, [&] { ++completions; });
        else if (operation == "dismiss")
            p->dismissViewController(animated, [&] { ++completions; });
        else
            tabs->setSelectedIndex(1);
        if (animated) {
            // Only the will-hooks until the slide has ended.
            QCOMPARE(log.filter("did"), QStringList());
            QCOMPARE(completions, 0);
            Scheduler::instance().advance(400);
        }
        // Unanimated operations finish at once, so the log is already complete here.
        QCOMPARE(log, expected);
        if (operation == "present" || operation == "dismiss") QCOMPARE(completions, 1);
    }

    // popViewController hands back the popped screen, which is still alive straight after the pop
    // and is gone only once deferred deletions run. A dismissed screen goes the same way.
    void poppedAndDismissedScreensAreDeletedAfterwards() {
        QPointer<ViewController> b = new LoggingScreen("B", &log);
        first->pushViewController(b, false);
        QCOMPARE(first->popViewController(false), b.data());
        QVERIFY(b);
        flushDeletes();
        QVERIFY(!b);

        QPointer<ViewController> p = new LoggingScreen("P", &log);
        a->presentViewController(p, false);
        a->dismissViewController(false);
        flushDeletes();
        QVERIFY(!p);
    }

    // A screen inside a stack inside the tabs presents a whole navigation stack. Both A and the
    // tabs report it as presented, and the login screen's presenter is the tabs.
    void presentationIsAnsweredFromInsideEitherStack() {
        auto* login = new LoggingScreen("Login", &log);
        auto* modalNav = new NavigationController(login);
        a->presentViewController(modalNav, false);
        // The outermost screens hold the presentation.
        QCOMPARE(login->presentingViewController(), tabs);
        QCOMPARE(a->presentedViewController(), modalNav);
        QCOMPARE(tabs->presentedViewController(), modalNav);
        QVERIFY(!a->isVisible());
        QVERIFY(login->isVisible());
        // A second presentation while one is up is refused.
        auto* other = new LoggingScreen("Other", &log);
        // The second presentation must print exactly this warning; QTest fails the test if the
        // expected message never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             "platform: a screen is already presented here; the new one is not shown");
        a->presentViewController(other, false);
        // The refused screen never loads, and nothing took it, so the test deletes it itself.
        QVERIFY(!other->isViewLoaded());
        delete other;
        // A screen inside the presented stack dismisses the whole stack.
        QPointer<NavigationController> guard(modalNav);
        // Dismissing from the stack's root takes down the whole presented stack. After the flush,
        // the navigation controller itself is deleted.
        login->dismissViewController(false);
        QVERIFY(a->isVisible());
        QVERIFY(!tabs->presentedViewController());
        flushDeletes();
        QVERIFY(!guard);
    }

    // A second push during an animated push first finishes the one under way, with all five of B's
    // hooks logged, and only then starts D's slide.
    void aTransitionUnderWayEndsBeforeTheNextStarts() {
        auto* b = new LoggingScreen("B", &log);
        auto* d = new LoggingScreen("D", &log);
        first->pushViewController(b, true);
        first->pushViewController(d, true);
        // B's push was completed at once, then D's began.
        QCOMPARE(log.mid(0, 5),
                 (QStringList{"B:load", "A:willDisappear", "B:willAppear", "A:didDisappear", "B:didAppear"}));
        Scheduler::instance().advance(400);
        QVERIFY(d->isVisible());
        QVERIFY(!b->isVisible());
        QCOMPARE(first->viewControllers(), (QList<ViewController*>{a, b, d}));
        // At rest, the top screen fills the stack's content rectangle.
        QCOMPARE(d->view()->geometry(), first->contentRect());
    }

    void popToRootRemovesEveryScreenAboveTheRoot() {
        QPointer<ViewController> b = new LoggingScreen("B", &log), d = new LoggingScreen("D", &log);
        first->pushViewController(b, false);
        first->pushViewController(d, false);
        log.clear();
        // Returns the removed screens from bottom to top. B never appears in the log because it
        // was not on screen.
        QCOMPARE(first->popToRootViewController(false), (QList<ViewController*>{b, d}));
        // Only the screen on top took part in the transition.
        QCOMPARE(log, (QStringList{"D:willDisappear", "A:willAppear", "D:didDisappear", "A:didAppear"}));
        flushDeletes();
        QVERIFY(!b && !d);
    }

    // Window height is 667. By default the translucent tab bar lies over the stack's view; an
    // opaque one shortens the view by TabBar::kHeight. Pushing B, which asks for the bar to hide,
    // gives the full height back. The bar stays hidden while B is anywhere in the stack, even
    // under E, and comes back only when the stack returns to its root.
    void tabBarHidesWhileTheStackHoldsAScreenThatAsks() {
        auto* b = new LoggingScreen("B", &log);
        b->setHidesBottomBarWhenPushed(true);
        QVERIFY(tabs->tabBar()->isVisible());
        QCOMPARE(first->view()->height(), 667); // the default bar is translucent
        tabs->tabBar()->setTranslucent(false);
        QCOMPARE(first->view()->height(), 667 - TabBar::kHeight);
        first->pushViewController(b, false);
        QVERIFY(!tabs->tabBar()->isVisible());
        QCOMPARE(first->view()->height(), 667);
        auto* e = new LoggingScreen("E", &log);
        first->pushViewController(e, false); // still hidden above it
        QVERIFY(tabs->tabBar()->isHidden());
        first->popToRootViewController(false);
        QVERIFY(tabs->tabBar()->isVisible());
    }

    // The bar shows the top screen's right item and title and a back button. A disabled item
    // ignores taps, a title change appears at once, and the back button pops with an animation
    // that the 400 ms advance ends.
    void barShowsTheTopScreensItemsAndABackButton() {
        auto* b = new LoggingScreen("B", &log);
        int tapped = 0;
        b->navigationItem()->setRightBarButtonItem(
            new BarButtonItem(QStringLiteral("上传"), [&] { ++tapped; }));
        first->pushViewController(b, false);
        NavigationBar* bar = first->navigationBar();
        QCOMPARE(bar->titleText(), QString("B"));
        QVERIFY(bar->backButton());
        QCOMPARE(bar->rightItemViews().size(), 1);
        QTest::mouseClick(bar->rightItemViews().first(), Qt::LeftButton);
        QCOMPARE(tapped, 1);
        b->navigationItem()->rightBarButtonItem()->setEnabled(false);
        QTest::mouseClick(bar->rightItemViews().first(), Qt::LeftButton);
        QCOMPARE(tapped, 1);
        b->navigationItem()->setTitle("B2");
        QCOMPARE(bar->titleText(), QString("B2"));
        QTest::mouseClick(bar->backButton(), Qt::LeftButton);
        Scheduler::instance().advance(400);
        QCOMPARE(first->topViewController(), a);
        QCOMPARE(bar->titleText(), QString("A"));
    }

    // A custom title view and a custom item view are moved into the bar while their screen is on
    // top; the title text is then empty. After the pop both are hidden, and once deferred
    // deletions run they are deleted and the bar holds no item views.
    void titleAndCustomViewsComeAndGoWithTheirScreen() {
        auto* b = new LoggingScreen("B", &log);
        QPointer<QWidget> title = new QLabel(QStringLiteral("标题"));
        QPointer<QWidget> share = new QLabel(QStringLiteral("分享"));
        b->navigationItem()->setTitleView(title);
        b->navigationItem()->setRightBarButtonItem(new BarButtonItem(share.data()));
        first->pushViewController(b, false);
        NavigationBar* bar = first->navigationBar();
        QCOMPARE(title->parentWidget(), bar);
        QVERIFY(title->isVisible());
        QCOMPARE(bar->rightItemViews(), QList<QWidget*>{share.data()});
        QCOMPARE(bar->titleText(), QString());
        first->popViewController(false);
        QVERIFY(!title->isVisible() && !share->isVisible());
        QCOMPARE(bar->titleText(), QString("A"));
        flushDeletes();
        QVERIFY(!title && !share);
        QVERIFY(bar->rightItemViews().isEmpty());
    }

    void barLookFollowsItsImages_data() {
        QTest::addColumn<int>("background"); // 0 own look, 1 empty image, 2 a blue image
        QTest::addColumn<bool>("emptyShadow");
        QTest::addColumn<QColor>("top");
        QTest::addColumn<bool>("hairline");
        QTest::newRow("own look") << 0 << false << QColor(Qt::white) << true;
        QTest::newRow("no shadow") << 0 << true << QColor(Qt::white) << false;
        QTest::newRow("empty background shows the screen") << 1 << true << QColor(Qt::red) << false;
        QTest::newRow("background image") << 2 << true << QColor(Qt::blue) << false;
    }

    void barLookFollowsItsImages() {
        QFETCH(int, background);
        QFETCH(bool, emptyShadow);
        QFETCH(QColor, top);
        QFETCH(bool, hairline);
        // A's view is red and reaches under the translucent bar, so red shows at the top only
        // where the bar is clear.
        a->view()->setPalette(QPalette(Qt::red)); // the screen reaches under the translucent bar
        NavigationBar* bar = first->navigationBar();
        bar->setBarTintColor(Qt::white);
        QImage blue(4, 4, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        if (background) bar->setBackgroundImage(background == 1 ? QImage() : blue);
        if (emptyShadow) bar->setShadowImage(QImage());
        // y 30 lies inside the bar, and y kHeight - 1 is its last row, where the shadow hairline
        // shows as a colour different from the top.
        const QImage shot = window->grab().toImage();
        QCOMPARE(shot.pixelColor(5, 30), top);
        QCOMPARE(shot.pixelColor(5, NavigationBar::kHeight - 1) != top, hairline);
        // std::nullopt gives both images back to the bar's own look, which is white with this
        // tint.
        bar->setBackgroundImage(std::nullopt);
        bar->setShadowImage(std::nullopt);
        QCOMPARE(window->grab().toImage().pixelColor(5, 30), QColor(Qt::white));
    }

    // A push to a screen without the bar, and the pop back: the bar slides
    // away (and back) with the screen that has it, under the screen that
    // has none, so the top of the window is never bare while they move.
    void theBarMovesWithTheScreenThatHasIt() {
        // An opaque bar puts A's view below it. The red matches BarlessScreen's background, and
        // colourAt samples the stack's view in its own coordinates.
        first->navigationBar()->setTranslucent(false);
        a->view()->setStyleSheet(QStringLiteral("background: #2040C0;"));
        const QColor bar = first->navigationBar()->barTintColor(), red(0xC0, 0x20, 0x20);
        const auto colourAt = [&](int x, int y) { return first->view()->grab().toImage().pixelColor(x, y); };
        auto* barless = new BarlessScreen;
        first->pushViewController(barless, true);
        Scheduler::instance().advance(175); // half way
        QCOMPARE(colourAt(10, 40), bar);    // the bar, leaving with A
        // Below the bar on the left is still A's blue, sliding out.
        QCOMPARE(colourAt(10, 100), QColor(0x20, 0x40, 0xC0));
        QCOMPARE(colourAt(360, 10), red); // the new screen's own top, over it
        QCOMPARE(colourAt(360, 100), red);
        Scheduler::instance().advance(400);
        QVERIFY(first->navigationBar()->isHidden());
        // At the end of the push the bar is hidden and the barless screen fills the whole stack.
        QCOMPARE(barless->view()->geometry(), first->view()->rect());

        first->popViewController(true);
        Scheduler::instance().advance(175);
        // On a pop the barless screen shows the bar again from its viewWillDisappear, so the bar
        // is already back half way through.
        QVERIFY(!first->navigationBar()->isHidden());
        QCOMPARE(colourAt(10, 40), bar); // coming back with A, from under the leaving screen
        QCOMPARE(colourAt(360, 10), red);
        Scheduler::instance().advance(400);
        QVERIFY(!first->navigationBar()->isHidden());
        // At rest after the pop, the bar spans the top again and A starts right under it.
        QCOMPARE(first->navigationBar()->geometry(), QRect(0, 0, 375, NavigationBar::kHeight));
        QCOMPARE(a->view()->geometry().top(), NavigationBar::kHeight);
        QCOMPARE(colourAt(10, 40), bar);
    }

    // Two screens whose bars differ in colour: each bar slides with its own
    // screen, the entering one over the other on a push, under it on a pop.
    void barsThatDifferSlideWithTheirScreens() {
        first->navigationBar()->setTranslucent(false);
        const QColor bar = first->navigationBar()->barTintColor(), dark(0x60, 0, 0);
        const auto colourAt = [&](int x, int y) { return first->view()->grab().toImage().pixelColor(x, y); };
        auto* darkBarred = new DarkBarScreen;
        first->pushViewController(darkBarred, true);
        Scheduler::instance().advance(175);
        // The seam is the entering screen's left edge, expected near the middle of the 375-pixel
        // width. Left of it the old tint shows, right of it the dark bar over the green screen.
        const int seam = darkBarred->view()->x();
        QVERIFY(seam > 100 && seam < 275);
        QCOMPARE(colourAt(seam - 10, 10), bar);
        QCOMPARE(colourAt(seam + 10, 10), dark);
        QCOMPARE(colourAt(seam + 10, 100), QColor(0x20, 0xC0, 0x40));
        Scheduler::instance().advance(400);
        // At the end of the push, the whole bar is dark.
        QCOMPARE(colourAt(10, 10), dark);
        QCOMPARE(first->navigationBar()->geometry(), QRect(0, 0, 375, NavigationBar::kHeight));

        first->popViewController(true);
        Scheduler::instance().advance(175);
        const int leaving = darkBarred->view()->x();
        QVERIFY(leaving > 100 && leaving < 275);
        QCOMPARE(colourAt(leaving - 10, 10), bar); // A's, coming back from under it
        QCOMPARE(colourAt(leaving + 10, 10), dark);
        Scheduler::instance().advance(400);
        // After the pop, DarkBarScreen has put its saved tint back, so even the far right shows
        // the original colour.
        QCOMPARE(colourAt(360, 10), bar);
        QCOMPARE(first->navigationBar()->geometry(), QRect(0, 0, 375, NavigationBar::kHeight));
        QCOMPARE(a->view()->geometry().top(), NavigationBar::kHeight);
    }

    // The tab bar going away lays the stack out, which loads the entering
    // screen before it slides in: the bar it sets as it loads is not the one
    // leaving with A.
    void aScreenSettingItsBarAsItLoadsLeavesTheOldBarWithTheOldScreen() {
        first->navigationBar()->setTranslucent(false);
        const QColor bar = first->navigationBar()->barTintColor();
        auto* clear = new ClearBarScreen;
        first->pushViewController(clear, true);
        Scheduler::instance().advance(175);
        QVERIFY(tabs->tabBar()->isHidden());
        const int seam = clear->view()->x();
        QVERIFY(seam > 100 && seam < 275);
        // Nine points left of the seam, across the bar's height and along the leaving part, must
        // all show the old bar. Right of the seam, the green screen shows through its clear bar.
        const QImage shot = first->view()->grab().toImage();
        for (const int x : {10, seam / 2, seam - 10})
            for (const int y : {2, 30, 60})
                QCOMPARE(shot.pixelColor(x, y), bar);
        QCOMPARE(shot.pixelColor(seam + 10, 10),
                 QColor(0x20, 0xC0, 0x40)); // the new screen under its clear bar
        Scheduler::instance().advance(400);
    }

    // Two screens that share the bar: its items change with the slide, in
    // no frame before the screens move, half way between the two, and at
    // the end the entering screen's alone.
    void aSharedBarChangesWithTheScreens() {
        auto* b = new LoggingScreen("B", &log);
        b->navigationItem()->setRightBarButtonItem(new BarButtonItem(QStringLiteral("上传"), [] {}));
        const auto barShot = [&] { return window->grab(QRect(0, 0, 375, NavigationBar::kHeight)).toImage(); };
        const QImage barA = barShot();
        // Frame by frame until the slide ends: the bar as `before` while
        // `moving` has not moved from `start`.
        const auto slide = [&](QWidget* moving, int start, const QImage& before) -> QString {
            QImage halfWay;
            for (int t = 0; t < 350; t += 16) {
                if (t) Scheduler::instance().advance(16);
                const QImage shot = barShot();
                if (shot != before && moving->x() == start)
                    return QStringLiteral("the bar changed at %1 ms, the screen has not moved").arg(t);
                if (halfWay.isNull() && qAbs(moving->x() - 187) < 40) halfWay = shot;
            }
            Scheduler::instance().advance(100);
            if (halfWay.isNull()) return QStringLiteral("no frame half way");
            if (halfWay == before || halfWay == barShot())
                return QStringLiteral("half way, the bar is not between");
            return {};
        };
        first->pushViewController(b, true);
        // A push starts B just off the right edge at 375; the pop below starts it at 0.
        QCOMPARE(b->view()->x(), 375);
        const QString pushing = slide(b->view(), 375, barA);
        QVERIFY2(pushing.isEmpty(), qPrintable("push: " + pushing));
        QCOMPARE(first->navigationBar()->titleText(), QString("B"));
        const QImage barB = barShot();
        QVERIFY(barB != barA);

        first->popViewController(true);
        const QString popping = slide(b->view(), 0, barB);
        QVERIFY2(popping.isEmpty(), qPrintable("pop: " + popping));
        // After the pop, the bar is pixel for pixel what it was before the push.
        QCOMPARE(barShot(), barA);
    }

    // A push to a screen that hides the tab bar, and the pop back: the tab
    // bar goes and comes with the page that has it, under the other screen,
    // which spans the whole height as it slides; a pop that cuts a push short
    // ends as the pop does.
    void theTabBarTravelsWithThePageThatHasIt() {
        tabs->tabBar()->setTranslucent(false);
        first->tabBarItem()->setTitle(QStringLiteral("图集"));
        second->tabBarItem()->setTitle(QStringLiteral("游戏"));
        a->view()->setStyleSheet(QStringLiteral("background: #2040C0;"));
        const QRect pageAtRest = a->view()->geometry();
        // With an opaque tab bar, the page stops above it.
        QCOMPARE(pageAtRest.height(), 667 - TabBar::kHeight);
        const QImage atRest = window->grab().toImage();
        const QColor red(0xC0, 0x20, 0x20);
        // Left of the barless screen: the page and its tab bar as at rest,
        // moved across; right of it, that screen to the bottom.
        const auto slides = [&](QWidget* barless) -> QString {
            Scheduler::instance().advance(120);
            const int seam = barless->mapTo(window, QPoint()).x();
            const int shift = a->view()->mapTo(window, QPoint()).x();
            if (seam < 40 || seam > 335 || shift >= 0)
                return QStringLiteral("not sliding: seam %1, page at %2").arg(seam).arg(shift);
            const QImage shot = window->grab().toImage();
            for (int y = 0; y < 667; ++y) {
                for (int x = 0; x < seam; ++x)
                    if (shot.pixel(x, y) != atRest.pixel(x - shift, y))
                        return QStringLiteral("(%1, %2) is not as at rest, %3 across")
                            .arg(x)
                            .arg(y)
                            .arg(shift);
                if (shot.pixelColor(seam + 5, y) != red)
                    return QStringLiteral("(%1, %2) is not the barless screen").arg(seam + 5).arg(y);
            }
            return {};
        };
        auto* barless = new BarlessScreen;
        barless->setHidesBottomBarWhenPushed(true);
        first->pushViewController(barless, true);
        const QString pushing = slides(barless->view());
        QVERIFY2(pushing.isEmpty(), qPrintable("push: " + pushing));
        Scheduler::instance().advance(400);
        QVERIFY(tabs->tabBar()->isHidden());
        // Once pushed, the barless screen fills the whole window.
        QCOMPARE(barless->view()->geometry(), QRect(0, 0, 375, 667));

        first->popViewController(true);
        const QString popping = slides(barless->view());
        QVERIFY2(popping.isEmpty(), qPrintable("pop: " + popping));
        Scheduler::instance().advance(400);
        QVERIFY(!tabs->tabBar()->isHidden());
        QCOMPARE(a->view()->geometry(), pageAtRest);
        // After the pop, the window is identical to the image at rest.
        QCOMPARE(window->grab().toImage(), atRest);

        // Cutting a push short 100 ms in with a pop must end in the same resting state as a full
        // pop.
        auto* again = new BarlessScreen;
        again->setHidesBottomBarWhenPushed(true);
        first->pushViewController(again, true);
        Scheduler::instance().advance(100);
        first->popViewController(true);
        Scheduler::instance().advance(400);
        QVERIFY(!tabs->tabBar()->isHidden());
        QCOMPARE(a->view()->geometry(), pageAtRest);
        QCOMPARE(window->grab().toImage(), atRest);
    }

    // By default the translucent bar lets A start at the top; an opaque bar pushes A down by its
    // height, and hiding the bar moves A back to 0.
    void opaqueBarPutsTheScreensBelowIt() {
        QCOMPARE(a->view()->geometry(), QRect(0, 0, 375, 667));
        first->navigationBar()->setTranslucent(false);
        QCOMPARE(a->view()->geometry().top(), NavigationBar::kHeight);
        first->setNavigationBarHidden(true);
        QCOMPARE(a->view()->geometry().top(), 0);
    }

    // Tapping the already selected tab pops its stack to the root with an animation. Tapping the
    // other tab selects it and shows C.
    void tappingTheSelectedTabReturnsItsStackToTheRoot() {
        first->pushViewController(new LoggingScreen("B", &log), false);
        TabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(0).center());
        Scheduler::instance().advance(400);
        QCOMPARE(first->viewControllers().size(), 1);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(1).center());
        QCOMPARE(tabs->selectedIndex(), 1);
        QVERIFY(c->isVisible());
    }

    void viewControllerOfFindsTheOwningScreen() {
        auto* label = new QLabel(a->view());
        auto* inner = new QWidget(label);
        // The lookup climbs from a widget two levels down to the screen whose view holds it. The
        // navigation bar maps to its navigation controller, and null maps to null.
        QCOMPARE(ViewController::viewControllerOf(inner), a);
        QCOMPARE(ViewController::viewControllerOf(first->navigationBar()), first);
        QCOMPARE(ViewController::viewControllerOf(nullptr), nullptr);
    }

    // Whatever moves a screen with a text field in, a tap on a button, a bar
    // item or the back button, the field does not get the focus and the
    // keyboard stays down, also when a field was being edited on the way.
    void aScreenComesInWithoutTheFocus_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("button, push animated") << "push animated";
        QTest::newRow("button, push") << "push";
        QTest::newRow("button, present") << "present";
        QTest::newRow("bar item, push") << "bar item";
        QTest::newRow("button while editing, push") << "editing";
        QTest::newRow("back button, pop") << "back";
    }
    // The window is made active so that focus could really land on a field, making the focus
    // checks meaningful.
    void aScreenComesInWithoutTheFocus() {
        QFETCH(QString, how);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, testsupport::kPatienceMs));
        auto* from = new FormScreen;
        auto* to = new FormScreen;
        first->pushViewController(from, false);
        // The pushes are unanimated here; the advance just lets anything scheduled finish.
        Scheduler::instance().advance(1000);
        if (how == "back") {
            first->pushViewController(to, false);
            Scheduler::instance().advance(1000);
            QAbstractButton* back = first->navigationBar()->backButton();
            QVERIFY(back);
            QTest::mouseClick(back, Qt::LeftButton);
            Scheduler::instance().advance(1000);
            QCOMPARE(first->topViewController(), from);
            QVERIFY(from->field->isVisible());
            QVERIFY(!from->field->hasFocus());
            QVERIFY(!Keyboard::instance().isVisible());
            return;
        }
        if (how == "bar item") {
            from->navigationItem()->setRightBarButtonItem(new BarButtonItem(
                QStringLiteral("下一步"), [&] { first->pushViewController(to, true); }, from));
            // Lets pending events run before the bar's item views are read.
            QCoreApplication::processEvents();
            const QList<QWidget*> items = first->navigationBar()->rightItemViews();
            QCOMPARE(items.size(), 1);
            QTest::mouseClick(items.first(), Qt::LeftButton);
        } else {
            // "present" presents; "push" pushes without animation; every other case ("push
            // animated", "editing") pushes with animation.
            from->action = [&] {
                if (how == "present")
                    from->presentViewController(to, true);
                else
                    first->pushViewController(to, how != "push");
            };
            // In the editing case a field has the focus and the keyboard is up at the moment of
            // the tap.
            if (how == "editing") {
                QVERIFY(from->field->becomeFirstResponder());
                QVERIFY(Keyboard::instance().isVisible());
            }
            QTest::mouseClick(from->button, Qt::LeftButton);
        }
        // Long enough for any slide to end before the checks.
        Scheduler::instance().advance(1000);
        QVERIFY(to->field && to->field->isVisible());
        QVERIFY(!to->field->hasFocus());
        QCOMPARE(to->field->selectedText(), QString());
        // No line edit anywhere may hold the focus; on failure, the focused widget's object name
        // is shown.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY2(!qobject_cast<QLineEdit*>(focused), qPrintable(focused ? focused->objectName() : QString()));
        QVERIFY(!Keyboard::instance().isVisible());
    }

    // Builds its own five-tab shell and makes it the window's root, then saves screenshots of the
    // first and third tabs.
    void fiveTabsWithChineseTitles() {
        auto* shell = new TabBarController;
        QList<ViewController*> stacks;
        const QStringList titles{"图集", "游戏", "社区", "资讯", "我"};
        const QStringList icons{"photo", "original", "daily", "news", "my"};
        for (const QString& t : titles) {
            auto* root = new ViewController;
            root->setTitle(t);
            auto* placeholder = new QLabel(t, root->view());
            placeholder->setAlignment(Qt::AlignCenter);
            placeholder->setGeometry(0, 200, 375, 40);
            auto* nav = new NavigationController(root);
            nav->tabBarItem()->setTitle(t);
            // The icon base name comes from the list parallel to titles, at the same index.
            const QString icon = "tabBarImage-" + icons.at(titles.indexOf(t));
            nav->tabBarItem()->setImage(Images::named(icon));
            nav->tabBarItem()->setSelectedImage(Images::named(icon + "-selected"));
            nav->navigationBar()->setBarTintColor(Qt::white);
            nav->navigationBar()->setTranslucent(false);
            stacks << nav;
        }
        // These appearance colours are static and shared by every item. At the end the selected
        // colour is set again, to another value, and the normal colour is left as set here.
        TabBarItem::setAppearanceTitleColor(QColor("#0596EB"), ControlState::Selected);
        TabBarItem::setAppearanceTitleColor(QColor("#929292"), ControlState::Normal);
        shell->setViewControllers(stacks);
        shell->tabBar()->setTranslucent(false);
        window->setRootViewController(shell);
        // Views added to the bar lie above its items (the new-message dot).
        auto* dot = new QWidget(shell->tabBar());
        dot->setAutoFillBackground(true);
        dot->setPalette(QPalette(Qt::red));
        // With five items over 375 pixels, each item is 75 wide. 375/10*9 = 337.5 is the centre of
        // the fifth item, and adding 10 gives x 347 after truncation.
        dot->setGeometry(int(375.0 / 10 * 9 + 10), 5, 7, 7);
        dot->show();
        // The dot must be the child found at its own centre, so it lies above the tab items.
        QCOMPARE(shell->tabBar()->childAt(dot->geometry().center()), dot);
        QCOMPARE(shell->tabBar()->items().size(), 5);
        QCOMPARE(shell->tabBar()->items().at(4)->title(), QString("我"));
        const QString path = testsupport::saveScreenshot(window, "platform-tab-bar");
        QVERIFY(QFile::exists(path));
        // The second screenshot shows the third tab selected; its file is not checked.
        shell->setSelectedIndex(2);
        testsupport::saveScreenshot(window, "platform-tab-bar-third");
        TabBarItem::setAppearanceTitleColor(QColor(0x00, 0x7A, 0xFF), ControlState::Selected);
    }
};

LUMORA_TEST(ViewControllerTest)
#include "tst_view_controllers.moc"
