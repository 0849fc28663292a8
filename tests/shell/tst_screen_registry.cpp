/*
 * Checks the screen registry from outside. A name with no factory yields a placeholder controller
 * whose label lists the name and each argument. A registered factory is called with the arguments
 * passed to make, and its controller is tagged with the screen name. The second test removes its
 * factory at the end, so later tests see the registry without it.
 */
#include "platform/base/KeyedArchiver.h"
#include "shell/ScreenRegistry.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QTest>

class ScreenRegistryTest : public QObject {
    Q_OBJECT
private slots:
    void unregisteredNamesGiveAPlaceholderThatNamesItsArguments() {
        // The test takes ownership of what make returns, so the unique_ptr deletes the controller
        // when the test ends.
        std::unique_ptr<platform::ViewController> vc(
            shell::ScreenRegistry::make("LMRNewsDetailViewController", {{"pid", "301"}}));
        auto* placeholder = qobject_cast<shell::PlaceholderViewController*>(vc.get());
        QVERIFY(placeholder);
        QCOMPARE(shell::screenNameOf(vc.get()), QString("LMRNewsDetailViewController"));
        QCOMPARE(shell::screenArgsOf(vc.get()).value("pid").toString(), QString("301"));
        const QString text = vc->view()->findChild<QLabel*>()->text();
        QVERIFY(text.contains("LMRNewsDetailViewController") && text.contains("pid: 301"));
    }

    void registeredFactoriesReceiveTheirArguments() {
        QVariantMap seen;
        // The lambda captures seen by reference; the factory is removed before the test returns,
        // so it never outlives seen.
        shell::ScreenRegistry::add("Probe", [&](const QVariantMap& args) {
            seen = args;
            return new platform::ViewController;
        });
        std::unique_ptr<platform::ViewController> vc(shell::ScreenRegistry::make("Probe", {{"id", 5}}));
        QVERIFY(!qobject_cast<shell::PlaceholderViewController*>(vc.get()));
        QCOMPARE(seen.value("id").toInt(), 5);
        QCOMPARE(shell::screenNameOf(vc.get()), QString("Probe"));
        shell::ScreenRegistry::remove("Probe");
        QVERIFY(!shell::ScreenRegistry::has("Probe"));
    }
};

LUMORA_TEST(ScreenRegistryTest)
#include "tst_screen_registry.moc"
