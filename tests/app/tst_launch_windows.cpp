#include "AppTestKit.h"
#include "core/CacheManager.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/ShellTestKit.h"
#include "support/Subsystems.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <xcb/xcb.h>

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

namespace {

// An X server of its own (Xvfb) and, as a client of it, a watch on the
// windows made, shown, hidden and destroyed at the top of its screen.
class XScreen {
public:
    struct Change {
        QString what;
        quint32 window;
    };

    ~XScreen() {
        if (m_connection) xcb_disconnect(m_connection);
        m_server.terminate();
        m_server.waitForFinished(testsupport::kChildPatienceMs);
    }

    QString start() {
        if (QString failure = apptestkit::startXvfb(m_server, m_display); !failure.isEmpty()) return failure;
        m_connection = xcb_connect(qPrintable(m_display), nullptr);
        if (xcb_connection_has_error(m_connection)) return QStringLiteral("cannot connect to ") + m_display;
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        if (xcb_generic_error_t* error = xcb_request_check(
                m_connection,
                xcb_change_window_attributes_checked(m_connection, root, XCB_CW_EVENT_MASK, &mask))) {
            free(error);
            return QStringLiteral("cannot watch the screen's windows");
        }
        return {};
    }

    QString display() const { return m_display; }

    // Takes in what has happened on the screen so far.
    void poll() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY:
                m_changes.append({"create", reinterpret_cast<xcb_create_notify_event_t*>(event)->window});
                break;
            case XCB_MAP_NOTIFY:
                m_changes.append({"map", reinterpret_cast<xcb_map_notify_event_t*>(event)->window});
                break;
            case XCB_UNMAP_NOTIFY:
                m_changes.append({"unmap", reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window});
                break;
            case XCB_DESTROY_NOTIFY:
                m_changes.append({"destroy", reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window});
                break;
            default:
                break;
            }
            free(event);
        }
    }

    QList<quint32> mapped() const {
        QList<quint32> out;
        for (const Change& c : m_changes)
            if (c.what == "map") out << c.window;
        return out;
    }
    QString describe() const {
        QStringList out;
        for (const Change& c : m_changes)
            out << QStringLiteral("%1 0x%2").arg(c.what).arg(c.window, 0, 16);
        return out.join(QStringLiteral(", "));
    }

private:
    QProcess m_server;
    QString m_display;
    xcb_connection_t* m_connection = nullptr;
    QList<Change> m_changes;
};

} // namespace

// The built application in a real window on an X server, from its launch to
// its quit, through screens that hold web pages: its one window is shown once
// and stays, with the native window it was first shown with. (Qt replaces a
// shown window's native window when a widget that needs another kind of
// surface, as a web page does, first appears in it; on an X screen that shows
// as the window going away and coming back black.)
class NativeWindowTest : public QObject {
    Q_OBJECT

    apptestkit::DemoBackend demo;
    QString base;

private slots:
    void initTestCase() {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(),
                 "Xvfb is missing; ./dev installs it (package xvfb)");
        base = demo.start();
        QVERIFY(!base.isEmpty());
    }

    void oneNativeWindowFromTheFirstFrameToQuit_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("shot");
        QTest::newRow("five tabs and an album") << QStringList{} << "album-viewer.png";
        QTest::newRow("an article page")
            << QStringList{"--open", "LMRNewsDetailViewController", "--args", R"({"pid":"3"})"}
            << "open-LMRNewsDetailViewController.png";
    }
    void oneNativeWindowFromTheFirstFrameToQuit() {
        QFETCH(QStringList, args);
        QFETCH(QString, shot);
        XScreen screen;
        const QString failure = screen.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTemporaryDir home, shots;
        QProcessEnvironment env = apptestkit::environment(home.path(), base);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", screen.display());
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        QVERIFY(testsupport::startChild(app, apptestkit::buildFolder() + "/src/lumora",
                                        args + QStringList{"--screenshots", shots.path()}));
        // What the screen shows, as the application runs, until it quits.
        const bool ended = QTest::qWaitFor(
            [&] {
                screen.poll();
                return app.state() == QProcess::NotRunning;
            },
            testsupport::kChildPatienceMs);
        screen.poll();
        const QByteArray log = app.readAll();
        QVERIFY2(ended && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0, log.constData());
        QVERIFY2(!QImage(shots.filePath(shot)).isNull(), log.constData());
        // Shown once: a window replaced, or hidden and shown again, is mapped
        // anew. The X server takes it down when the application has gone.
        QVERIFY2(screen.mapped().size() == 1, qPrintable(screen.describe()));
    }
};

LUMORA_TEST(NativeWindowTest)
#include "tst_launch_windows.moc"
