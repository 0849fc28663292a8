/*
 * Checks the rights statement screen. The screen is made by name through the ScreenRegistry once
 * the shell is installed, then pushed on an LMRNavigationController that sits in a tab bar
 * controller. While it is on top, the tab bar is hidden, the title is set, and the paragraph
 * labels lie on the background view, inside it and one below another. Popping it brings the tab
 * bar back.
 */
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "shell/LMRBackgroundView.h"
#include "shell/LMRInfoViewController.h"
#include "shell/LMRNavigationController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellModule.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QTest>

// The rights statement, reached by name and pushed over a tab.
class InfoScreenTest : public QObject {
    Q_OBJECT

private slots:
    void pushedByNameItHidesTheTabBarAndShowsTheStatement() {
        // Installing the shell registers the screens that make() looks up by name.
        installShell();
        platform::Window window;
        auto* root = new platform::ViewController;
        auto* navigation = new LMRNavigationController(root);
        auto* tabs = new platform::TabBarController;
        tabs->setViewControllers({navigation});
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        QVERIFY(tabs->tabBar()->isVisible());

        auto* info =
            qobject_cast<LMRInfoViewController*>(shell::ScreenRegistry::make("LMRInfoViewController"));
        QVERIFY(info);
        navigation->pushViewController(info, false);
        QCOMPARE(navigation->topViewController(), info);
        QCOMPARE(info->navigationItem()->title(), QString("版权声明"));
        QVERIFY(!tabs->tabBar()->isVisible());

        // The statement lies on the background view, one paragraph under the other, within the screen.
        const QList<platform::Label*> paragraphs = info->paragraphs();
        QVERIFY(!paragraphs.isEmpty());
        for (int i = 0; i < paragraphs.size(); ++i) {
            QCOMPARE(paragraphs.at(i)->parentWidget(), info->backgroundView());
            QVERIFY(paragraphs.at(i)->isVisible());
            QVERIFY(!paragraphs.at(i)->text().isEmpty());
            QVERIFY(info->backgroundView()->rect().contains(paragraphs.at(i)->geometry()));
            // A strict comparison with the previous paragraph's bottom, so paragraphs may not
            // touch or overlap.
            if (i > 0) QVERIFY(paragraphs.at(i)->y() > paragraphs.at(i - 1)->geometry().bottom());
        }
        testsupport::saveScreenshot(&window, "copyright");

        navigation->popViewController(false);
        QVERIFY(tabs->tabBar()->isVisible());
        // The name is unregistered so the entry does not outlast this test.
        shell::ScreenRegistry::remove("LMRInfoViewController");
    }
};

LUMORA_TEST(InfoScreenTest)
#include "tst_info_screen.moc"
