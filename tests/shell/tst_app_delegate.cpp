#include "ShellTestKit.h"
#include "platform/AlertController.h"
#include "platform/Application.h"
#include "platform/StatusBar.h"
#include "shell/AppDelegate.h"
#include "shell/LMRTabBarController.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::Application;

namespace {

QVariantMap json(const char* text) {
    return QJsonDocument::fromJson(text).object().toVariantMap();
}

const char kCollectionPush[] =
    R"({"aps":{"alert":"新图集","data":{"type":"collection","collection":{"id":123}}}})";

} // namespace

// The launch sequence, the life-cycle hooks and the push rule, followed
// through what each step reaches: the outside-service fakes, the hooks of the
// subsystems and the shell's pending operations.
class AppDelegateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<shellkit::World> world;
    std::unique_ptr<AppDelegate> delegate;
    QStringList log;

    void follow() {
        log.clear();
        world->services.statistics->onCall = [this](const QString& call) {
            if (call == "start") log << "configApplication";
        };
        world->services.pushService->onCall = [this](const QString&) { log << "registerRemoteNotification"; };
        shell::PendingCalls::observer() = [this](const QString& op, const QVariantList& args) {
            if (op == "analysis") {
                QString line = QStringLiteral("analysis %1").arg(args.value(0).toInt());
                if (args.value(0).toInt() == 3) {
                    // The launch statistic comes after the shell is the window's
                    // root and the status bar is set, before the window shows.
                    platform::Window* w = delegate->window();
                    line += QStringLiteral(" root=%1 visible=%2 statusBar=%3")
                                .arg(w && qobject_cast<LMRTabBarController*>(w->rootViewController()) ? "tabs"
                                                                                                      : "-")
                                .arg(w && w->isVisible() ? "yes" : "no")
                                .arg(int(platform::StatusBar::shared().style()));
                }
                log << line;
            } else if (op == "handleNotification") {
                log << "handleNotification " +
                           args.value(0).toMap().value("data").toMap().value("type").toString();
            } else if (op == "handleNotificationForPainter") {
                log << QStringLiteral("handleNotificationForPainter active=%1")
                           .arg(args.value(1).toBool() ? "yes" : "no");
            } else {
                log << op + " " + args.value(0).toString();
            }
        };
        shell::AppHooks::handleDownloadList() = [this] {
            log << QStringLiteral("handleDownloadList active=%1").arg(delegate->isActive() ? "yes" : "no");
        };
        shell::AppHooks::startMessagePolling() = [this] { log << "startMessagePolling"; };
    }

private slots:
    void init() {
        world = std::make_unique<shellkit::World>();
        Application::shared().setState(Application::State::Inactive);
        delegate = std::make_unique<AppDelegate>();
        Application::shared().setSupportsShortcutItems(true);
        platform::StatusBar::shared().setStyle(platform::StatusBar::Style::LightContent);
        follow();
    }

    void cleanup() {
        delegate.reset();
        world.reset();
        Application::shared().setSupportsShortcutItems(true);
        platform::StatusBar::shared().reset();
    }

    void launchRunsItsStepsInOrder_data() {
        QTest::addColumn<QVariantMap>("push");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("quickActions");
        QTest::addColumn<QStringList>("routed");
        QTest::addColumn<bool>("result");
        const QStringList pushRouted{"handleNotification collection",
                                     "handleNotificationForPainter active=no"};
        QTest::newRow("plain launch") << QVariantMap() << "" << true << QStringList() << true;
        QTest::newRow("push without aps") << json(R"({"alert":"x"})") << "" << true << QStringList() << true;
        QTest::newRow("push with empty aps") << json(R"({"aps":{}})") << "" << true << QStringList() << true;
        QTest::newRow("aps that is no object")
            << json(R"({"aps":"collection"})") << "" << true << QStringList() << true;
        QTest::newRow("push with aps") << json(kCollectionPush) << "" << true << pushRouted << true;
        QTest::newRow("quick action")
            << QVariantMap() << "News" << true << QStringList{"handleShortcut News"} << false;
        QTest::newRow("quick action where there are none")
            << QVariantMap() << "News" << false << QStringList() << true;
        QTest::newRow("push and quick action")
            << json(kCollectionPush) << "Original" << true
            << (pushRouted + QStringList{"handleShortcut Original"}) << false;
    }

    void launchRunsItsStepsInOrder() {
        QFETCH(QVariantMap, push);
        QFETCH(QString, shortcut);
        QFETCH(bool, quickActions);
        QFETCH(QStringList, routed);
        QFETCH(bool, result);
        Application::shared().setSupportsShortcutItems(quickActions);
        LaunchOptions options;
        options.remoteNotification = push;
        if (!shortcut.isEmpty()) options.shortcutItem = platform::ShortcutItem{shortcut, {}, {}};

        QCOMPARE(delegate->didFinishLaunchingWithOptions(options), result);

        const QStringList expected = QStringList{"configApplication", "registerRemoteNotification",
                                                 "analysis 3 root=tabs visible=no statusBar=0"} +
                                     routed + QStringList{"startMessagePolling"};
        QCOMPARE(log, expected);
        QVERIFY(delegate->window()->isVisible());
        QCOMPARE(platform::Window::keyWindow(), delegate->window());
        QCOMPARE(delegate->launchedShortcutItem().has_value(), !result);
        QVERIFY(!delegate->isActive());
    }

    void aPushOpensItsScreenOnlyWhenNotActive_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QVariantMap>("push");
        QTest::addColumn<QStringList>("expected");
        const QVariantMap push = json(kCollectionPush);
        QTest::newRow("not yet active since launch")
            << "" << push
            << QStringList{"handleNotification collection", "handleNotificationForPainter active=no"};
        QTest::newRow("active: no screen")
            << "active" << push << QStringList{"handleNotificationForPainter active=yes"};
        QTest::newRow("opened from the background")
            << "background" << push
            << QStringList{"handleNotification collection", "handleNotificationForPainter active=no"};
        QTest::newRow("empty aps") << "background" << json(R"({"aps":{}})") << QStringList();
        QTest::newRow("no aps") << "active" << json(R"({"badge":1})") << QStringList();
    }

    void aPushOpensItsScreenOnlyWhenNotActive() {
        QFETCH(QString, before);
        QFETCH(QVariantMap, push);
        QFETCH(QStringList, expected);
        delegate->didFinishLaunchingWithOptions({});
        // Through the platform's own announcements, as the window's state changes.
        if (!before.isEmpty()) Application::shared().setState(Application::State::Active);
        if (before == "background") Application::shared().setState(Application::State::Background);
        log.clear();
        delegate->didReceiveRemoteNotification(push);
        QStringList routing = log.filter("handleNotification");
        QCOMPARE(routing, expected);
    }

    void enteringTheBackgroundSavesDownloadsThenCountsThenGoesInactive() {
        delegate->didFinishLaunchingWithOptions({});
        Application::shared().setState(Application::State::Active);
        QVERIFY(delegate->isActive());
        log.clear();
        Application::shared().setState(Application::State::Background);
        QCOMPARE(log, (QStringList{"handleDownloadList active=yes", "analysis 2"}));
        QVERIFY(!delegate->isActive());
    }

    void minimisingTheWindowSendsTheApplicationToTheBackground() {
        delegate->didFinishLaunchingWithOptions({});
        Application::shared().setState(Application::State::Active);
        log.clear();
        delegate->window()->showMinimized();
        QCOMPARE(Application::shared().state(), Application::State::Background);
        QCOMPARE(log.value(0), QString("handleDownloadList active=yes"));
        QVERIFY(!delegate->isActive());
    }

    void theDeviceTokenGoesToTheNotificationManager_data() {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("registered") << false;
        QTest::newRow("refused") << true;
    }

    void theDeviceTokenGoesToTheNotificationManager() {
        QFETCH(bool, refuse);
        world->services.pushService->refuse = refuse;
        QByteArray received;
        shell::PendingCalls::observer() = [&](const QString& op, const QVariantList& args) {
            if (op == "registerSuccess") received = args.value(0).toByteArray();
        };
        delegate->didFinishLaunchingWithOptions({});
        QCoreApplication::processEvents();
        QCOMPARE(received, refuse ? QByteArray() : world->services.pushService->token);
    }

    void openUrlsGoToTheSharingService_data() {
        QTest::addColumn<bool>("taken");
        QTest::newRow("a sharing app's callback") << true;
        QTest::newRow("an unknown URL") << false;
    }

    void openUrlsGoToTheSharingService() {
        QFETCH(bool, taken);
        world->services.social->takesUrls = taken;
        const QUrl url("wx0a1b2c3d4e5f6789://platformId=wechat");
        QCOMPARE(delegate->handleOpenURL(url), taken);
        QCOMPARE(delegate->openURL(url, "com.tencent.xin", {}), taken);
        QCOMPARE(world->services.social->openedUrls, (QList<QUrl>{url, url}));
    }

    void theUpdateAlertIsShownByTheWindow() {
        // Every fourth launch may ask the user to update.
        CacheManager::saveValue(3, QLatin1String(LMRConstant::KeyStartUpTime));
        world->api.on("GET", "/lookup",
                      testsupport::FakeReply::json(QByteArray(
                          R"({"resultCount":1,"results":[{"version":"9.0","releaseNotes":"更快了"}]})")));
        platform::RecordingAlertPresenter alerts;
        delegate->didFinishLaunchingWithOptions({});
        QTRY_COMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, QString("雾屿有新版本啦~"));
        QCOMPARE(alerts.last().message, QString("更快了"));
        QCOMPARE(alerts.last().buttons, (QStringList{"下次", "更新"}));
        QVERIFY(alerts.tap("更新"));
        QCOMPARE(world->services.urlOpener->opened.size(), 1);
    }

    void aQuickActionWhileRunningIsHandedOn() {
        delegate->didFinishLaunchingWithOptions({});
        log.clear();
        QList<bool> completions;
        delegate->performActionForShortcutItem({"Original", {}, {}}, [&](bool ok) { completions << ok; });
        QCOMPARE(log, QStringList{"handleShortcut Original"});
        QCOMPARE(completions, QList<bool>{true});
    }

    void aCrashSavesDownloadsOnceLogsAndStillEndsTheProcess_data() {
        QTest::addColumn<int>("how"); // a signal, or 0 for an uncaught exception
        QTest::newRow("uncaught exception") << 0;
        QTest::newRow("segmentation fault") << int(SIGSEGV);
        QTest::newRow("abort") << int(SIGABRT);
    }

    void aCrashSavesDownloadsOnceLogsAndStillEndsTheProcess() {
        QFETCH(int, how);
        delegate->didFinishLaunchingWithOptions({}); // installs the handler
        int hookPipe[2], logPipe[2];
        QVERIFY(pipe(hookPipe) == 0 && pipe(logPipe) == 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDOUT_FILENO);
            dup2(logPipe[1], STDERR_FILENO);
            const int hookFd = hookPipe[1];
            shell::AppHooks::handleDownloadList() = [hookFd] {
                [[maybe_unused]] const ssize_t n = ::write(hookFd, "h", 1);
            };
            if (how == 0)
                std::terminate();
            else
                raise(how);
            _exit(0); // reached only if the crash was swallowed
        }
        close(hookPipe[1]);
        close(logPipe[1]);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        const auto readAll = [](int fd) {
            QByteArray out;
            char buffer[512];
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                out.append(buffer, n);
            close(fd);
            return out;
        };
        const QByteArray hook = readAll(hookPipe[0]);
        const QByteArray logged = readAll(logPipe[0]);
        QVERIFY2(!(WIFEXITED(status) && WEXITSTATUS(status) == 0), "the crash was swallowed");
        QCOMPARE(hook, QByteArray("h"));
        QVERIFY2(logged.startsWith("o\n") || logged.contains("\no\n"), logged.constData());
    }

    void theCrashHandlerOnItsOwnSavesDownloads() {
        int calls = 0;
        shell::AppHooks::handleDownloadList() = [&] { ++calls; };
        uncaughtExceptionHandler();
        QCOMPARE(calls, 1);
    }

public:
    // The test framework's own crash report would run a debugger on the
    // children that crash on purpose.
    AppDelegateTest() { qputenv("QTEST_DISABLE_STACK_DUMP", "1"); }
    ~AppDelegateTest() override { qunsetenv("QTEST_DISABLE_STACK_DUMP"); }
};

LUMORA_TEST(AppDelegateTest)
#include "tst_app_delegate.moc"
