#include "core/CacheManager.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/ShellTestKit.h"
#include "support/Subsystems.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

QWidgetList visibleWindows() {
    QWidgetList out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) out << w;
    return out;
}

QString describe(const QWidgetList& windows) {
    QStringList out;
    for (const QWidget* w : windows)
        out << QStringLiteral("%1 %2x%3").arg(w->metaObject()->className()).arg(w->width()).arg(w->height());
    return out.join(QStringLiteral(", "));
}

QByteArray albumPage() {
    QJsonArray data;
    for (int id = 60; id > 40; --id)
        data.append(QJsonObject{{"id", id},
                                {"title", QStringLiteral("图集%1").arg(id)},
                                {"coverImage", QStringLiteral("http://127.0.0.1:9/img/%1.jpg").arg(id)},
                                {"count", 12},
                                {"like", "3"},
                                {"liked", 0},
                                {"postTime", 1'600'000'000 - id}});
    return testsupport::envelope(data, 1, "ok");
}

} // namespace

// The whole application launched in this process, as main() launches it, on
// a data folder that a first launch filled: the one window is the only one on
// the screen, so closing it ends the application.
class LaunchWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::installEverySubsystem(); }

    void everyLaunchShowsOnlyItsWindow() {
        shellkit::World world;
        for (const char* path : {"/picture/special", "/picture/all", "/picture/latest"})
            world.api.on("GET", path, testsupport::FakeReply::json(albumPage()));
        for (int launch = 1; launch <= 2; ++launch) {
            auto delegate = std::make_unique<AppDelegate>();
            delegate->didFinishLaunchingWithOptions({});
            QWidget* window = delegate->window();
            QCOMPARE(describe(visibleWindows()), describe({window}));
            QVERIFY(world.api.waitFor(launch, "/picture/special"));
            world.flush();
            // The start screen goes and the first tab shows its albums.
            for (int step = 0; step < 40; ++step) {
                shellkit::advance(100);
                QCoreApplication::processEvents();
                QVERIFY2(visibleWindows() == QWidgetList{window},
                         qPrintable(QStringLiteral("launch %1, %2 ms: %3")
                                        .arg(launch)
                                        .arg(step * 100)
                                        .arg(describe(visibleWindows()))));
            }
            if (launch == 1)
                QVERIFY(!CacheManager::valueForKey(QStringLiteral("KeyRecommendPhotoList")).isNull());
            delegate.reset();
            shellkit::flushDeletes();
        }
    }
};

LUMORA_TEST(LaunchWindowsTest)
#include "tst_launch_windows.moc"
