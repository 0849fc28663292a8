#include "ShellTestKit.h"
#include "core/FileManager.h"
#include "core/HTTPManager.h"
#include "core/Session.h"
#include "platform/base/Configuration.h"
#include "platform/base/PropertyList.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/StatusBar.h"
#include "shell/AppDelegate.h"
#include "shell/Function.h"
#include "shell/LMRNavigationController.h"
#include "shell/LMRTabBarController.h"
#include "shell/ScreenRegistry.h"
#include "support/Patience.h"
#include "support/TestChild.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QTest>
#include <csignal>
#include <exception>
#include <unistd.h>

using platform::Application;
using shellkit::json;

namespace {

const char kCollectionPush[] =
    R"({"aps":{"alert":"新图集","data":{"type":"collection","collection":{"id":123}}}})";
const char kPaintingCommentPush[] =
    R"({"aps":{"alert":"新评论","data":{"type":"painter_comment","content":{"type":1,"id":77}}}})";

// The screens a launch or a running application may open.
const char* const kRoutedScreens[] = {"LMRPhotoBrowserViewController",
                                      "LMROriginalPaintingDetailViewController",
                                      "LMROriginalPaintingViewController", "LMRNewsMoreViewController"};

const char kCrashHow[] = "LUMORA_CRASH_CHILD_HOW";
const char kCrashHome[] = "LUMORA_CRASH_CHILD_HOME";

} // namespace

// Run only in the child process AppDelegateTest crashes: with the crash
// handler in place and the downloads' save marked on its output, it ends
// by an uncaught exception or by the fatal signal it is given. Its standard
// error holds what the handler logged.
class CrashChild : public QObject {
    Q_OBJECT
private slots:
    void crash() {
        platform::Configuration::instance().setDataHome(qEnvironmentVariable(kCrashHome));
        // The test framework's own crash handlers stay out: the crash meets
        // this handler and, behind it, the system's defaults.
        for (const int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
            std::signal(s, SIG_DFL);
        std::set_terminate(nullptr);
        installUncaughtExceptionHandler();
        shell::AppHooks::handleDownloadList() = [] {
            static const char line[] = "saved downloads\n";
            [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line, sizeof line - 1);
        };
        testsupport::tellParent("crashing");
        if (const int how = qEnvironmentVariableIntValue(kCrashHow))
            raise(how);
        else
            std::terminate();
        ::_exit(0); // reached only if the crash was swallowed
    }
};

LUMORA_TEST_CHILD(CrashChild)

namespace {

// Tells of each request as the application sends it; its address is known
// once the sending call has returned.
class SentRequests : public QObject {
public:
    explicit SentRequests(std::function<void(QObject* reply)> onSent) : m_onSent(std::move(onSent)) {
        HTTPManager::network().installEventFilter(this);
    }
    ~SentRequests() override { HTTPManager::network().removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) m_onSent(static_cast<QChildEvent*>(event)->child());
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QObject*)> m_onSent;
};

} // namespace

// The launch sequence, the life-cycle hooks and the push rule, followed
// through what each step reaches: the outside-service fakes, the hooks of the
// subsystems, the screens made for routing and the statistics requests.
class AppDelegateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<shellkit::World> world;
    std::unique_ptr<AppDelegate> delegate;
    QStringList log;
    int downloadListReads = 0;

    std::unique_ptr<SentRequests> sent;
    QList<QPair<QPointer<QObject>, QString>> requests;
    QHash<int, QString> paths; // of the requests, by their place

    // Each request left a mark in the log where it was sent: the statistics
    // requests become lines with what the window looked like then, the others go.
    void noteStatistics() {
        QStringList lines;
        for (const QString& line : std::as_const(log)) {
            if (!line.startsWith('#')) {
                lines << line;
                continue;
            }
            const auto& [object, state] = requests.at(line.mid(1).toInt());
            if (auto* reply = qobject_cast<QNetworkReply*>(object.data()))
                paths[line.mid(1).toInt()] = reply->url().path();
            if (paths.value(line.mid(1).toInt()) == "/api/statistics") lines << "statistics" + state;
        }
        log = lines;
    }

    void follow() {
        log.clear();
        world->services.statistics->onCall = [this](const QString& call) {
            if (call == "start") log << "configApplication";
        };
        world->services.pushService->onCall = [this](const QString&) { log << "registerRemoteNotification"; };
        // What the window looked like when each request was sent.
        sent = std::make_unique<SentRequests>([this](QObject* reply) {
            platform::Window* w = delegate->window();
            // Its address, once the sending call has returned.
            const int n = int(requests.size());
            QMetaObject::invokeMethod(
                this,
                [this, n, reply = QPointer<QObject>(reply)] {
                    if (auto* r = qobject_cast<QNetworkReply*>(reply.data())) paths[n] = r->url().path();
                },
                Qt::QueuedConnection);
            log << QStringLiteral("#%1").arg(requests.size());
            requests.append(
                {reply,
                 QStringLiteral(" root=%1 visible=%2 statusBar=%3")
                     .arg(w && qobject_cast<LMRTabBarController*>(w->rootViewController()) ? "tabs" : "-")
                     .arg(w && w->isVisible() ? "yes" : "no")
                     .arg(int(platform::StatusBar::shared().style()))});
        });
        for (const char* name : kRoutedScreens)
            shell::ScreenRegistry::add(name, [this, name](const QVariantMap& args) {
                log << QStringLiteral("open %1%2")
                           .arg(name, args.isEmpty() ? QString() : " " + args.first().toString());
                return new shell::PlaceholderViewController(name, args);
            });
        shell::AppHooks::handleDownloadList() = [this] {
            log << QStringLiteral("handleDownloadList active=%1").arg(delegate->isActive() ? "yes" : "no");
        };
        shell::AppHooks::startMessagePolling() = [this] { log << "startMessagePolling"; };
        downloadListReads = 0;
        shell::AppHooks::readDownloadList() = [this] { ++downloadListReads; };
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
        // The launch's statistics go once the cache file holds its count: sent
        // now, to this test's server, not into the next test's (on a loaded
        // machine the write can outlast the test).
        CacheManager::flush();
        QCoreApplication::processEvents();
        for (const char* name : kRoutedScreens)
            shell::ScreenRegistry::remove(name);
        sent.reset();
        requests.clear();
        paths.clear();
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
        const QStringList pushRouted{"open LMRPhotoBrowserViewController 123"};
        QTest::newRow("plain launch") << QVariantMap() << "" << true << QStringList() << true;
        QTest::newRow("push without aps") << json(R"({"alert":"x"})") << "" << true << QStringList() << true;
        QTest::newRow("push with empty aps") << json(R"({"aps":{}})") << "" << true << QStringList() << true;
        QTest::newRow("aps that is no object")
            << json(R"({"aps":"collection"})") << "" << true << QStringList() << true;
        QTest::newRow("push with aps") << json(kCollectionPush) << "" << true << pushRouted << true;
        QTest::newRow("painting comment push")
            << json(kPaintingCommentPush) << "" << true
            << QStringList{"open LMROriginalPaintingDetailViewController 77"} << true;
        QTest::newRow("quick action")
            << QVariantMap() << "News" << true << QStringList{"open LMRNewsMoreViewController"} << false;
        QTest::newRow("quick action where there are none")
            << QVariantMap() << "News" << false << QStringList() << true;
        QTest::newRow("push and quick action")
            << json(kCollectionPush) << "Original" << true
            << (pushRouted + QStringList{"open LMROriginalPaintingViewController"}) << false;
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

        CacheManager::saveValue(6, QLatin1String(LMRConstant::KeyStartUpTime));
        QCOMPARE(delegate->didFinishLaunchingWithOptions(options), result);
        // Active is the platform's word, which comes after the launch (the
        // window's activation, as the events run below), never the launch's.
        QVERIFY(!delegate->isActive());
        // The launch statistic goes out once the cache file holds the count,
        // after the launch's turn.
        QVERIFY(world->api.waitFor(1, "/api/statistics"));
        noteStatistics();

        const QStringList expected =
            QStringList{"configApplication", "registerRemoteNotification"} + routed +
            QStringList{"startMessagePolling", "statistics root=tabs visible=yes statusBar=0"};
        QCOMPARE(log, expected);
        QVERIFY(delegate->window()->isVisible());
        QCOMPARE(platform::Window::keyWindow(), delegate->window());
        QCOMPARE(delegate->launchedShortcutItem().has_value(), !result);
        const auto launch = world->api.last("/api/statistics");
        QCOMPARE(launch.method, QString("POST"));
        QCOMPARE(launch.formValue("type"), QString("3"));
        // The launch has just been counted, and the count saved with it.
        QCOMPARE(launch.formValue("time"), QString("7"));
        QCOMPARE(CacheManager::valueForKey(QLatin1String(LMRConstant::KeyStartUpTime)).toInt(), 7);
        // The download list is read once the first frame is up, once.
        TRY_COMPARE(downloadListReads, 1);
    }

    void aPushOpensItsScreenOnlyWhenNotActive_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QVariantMap>("push");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("newMessage");
        const QVariantMap push = json(kCollectionPush);
        const QVariantMap painting = json(kPaintingCommentPush);
        const QStringList album{"open LMRPhotoBrowserViewController 123"};
        const QStringList detail{"open LMROriginalPaintingDetailViewController 77"};
        QTest::newRow("not yet active since launch") << "" << push << album << false;
        QTest::newRow("active: no screen") << "active" << push << QStringList() << false;
        QTest::newRow("opened from the background") << "background" << push << album << false;
        QTest::newRow("painting comment from the background") << "background" << painting << detail << false;
        QTest::newRow("painting comment while active: the flag instead")
            << "active" << painting << QStringList() << true;
        QTest::newRow("empty aps") << "background" << json(R"({"aps":{}})") << QStringList() << false;
        QTest::newRow("no aps") << "active" << json(R"({"badge":1})") << QStringList() << false;
    }

    void aPushOpensItsScreenOnlyWhenNotActive() {
        QFETCH(QString, before);
        QFETCH(QVariantMap, push);
        QFETCH(QStringList, expected);
        QFETCH(bool, newMessage);
        delegate->didFinishLaunchingWithOptions({});
        auto painter = std::make_shared<LMRUserInfoModel>();
        painter->role = 1;
        Session::restore(painter, Session::currentAccessKey());
        LMRConfigManager::sharedInstance()->setHasNewMessage(false);
        // Through the platform's own announcements, as the window's state changes.
        if (!before.isEmpty()) Application::shared().setState(Application::State::Active);
        if (before == "background") Application::shared().setState(Application::State::Background);
        log.clear();
        delegate->didReceiveRemoteNotification(push);
        QCOMPARE(log.filter("open "), expected);
        QCOMPARE(LMRConfigManager::sharedInstance()->hasNewMessage(), newMessage);
        Session::restore(nullptr, Session::currentAccessKey());
    }

    void enteringTheBackgroundSavesDownloadsThenCountsThenGoesInactive() {
        delegate->didFinishLaunchingWithOptions({});
        Application::shared().setState(Application::State::Active);
        QVERIFY(delegate->isActive());
        log.clear();
        Application::shared().setState(Application::State::Background);
        noteStatistics();
        QCOMPARE(log, (QStringList{"handleDownloadList active=yes",
                                   "statistics root=tabs visible=yes statusBar=0"}));
        QVERIFY(!delegate->isActive());
        QVERIFY(world->api.waitFor(2, "/api/statistics"));
        // The launch's and the background's, in whichever order they arrived.
        QStringList types;
        for (const auto& r : world->api.requests("/api/statistics"))
            types << r.formValue("type");
        types.sort();
        QCOMPARE(types, (QStringList{"2", "3"}));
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
        world->api.on("POST", "/user/registerToken",
                      testsupport::FakeReply::json(QByteArray(R"({"code":1,"msg":"ok"})")));
        delegate->didFinishLaunchingWithOptions({});
        QCoreApplication::processEvents();
        if (!refuse) QVERIFY(world->api.waitFor(1, "/user/registerToken"));
        world->flush();
        // Handed on once, and uploaded once.
        QCOMPARE(world->api.count("/user/registerToken"), refuse ? 0 : 1);
        if (!refuse)
            QCOMPARE(world->api.last("/user/registerToken").formValue("token"),
                     QString::fromLatin1(world->services.pushService->token.toHex()));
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
        TRY_COMPARE(alerts.count(), 1);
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
        QCOMPARE(log.filter("open "), QStringList{"open LMROriginalPaintingViewController"});
        QCOMPARE(completions, QList<bool>{true});
    }

    void eachQuickActionOpensItsScreenOnce_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("atLaunch");
        QTest::newRow("paintings at launch") << "Original"
                                             << "LMROriginalPaintingViewController" << true;
        QTest::newRow("paintings while running") << "Original"
                                                 << "LMROriginalPaintingViewController" << false;
        QTest::newRow("news at launch") << "News"
                                        << "LMRNewsMoreViewController" << true;
        QTest::newRow("news while running") << "News"
                                            << "LMRNewsMoreViewController" << false;
    }

    void eachQuickActionOpensItsScreenOnce() {
        QFETCH(QString, type);
        QFETCH(QString, screen);
        QFETCH(bool, atLaunch);
        const platform::ShortcutItem item{type, {}, {}};
        LaunchOptions options;
        if (atLaunch) options.shortcutItem = item;
        delegate->didFinishLaunchingWithOptions(options);
        if (!atLaunch) {
            Application::shared().setState(Application::State::Active);
            Application::shared().setState(Application::State::Background);
            delegate->performActionForShortcutItem(item);
        }
        // The application then comes to the front and settles.
        Application::shared().setState(Application::State::Active);
        shellkit::advance(1000);

        QCOMPARE(log.filter("open "), QStringList{"open " + screen});
        platform::ViewController* opened = Function::topViewController();
        QCOMPARE(shell::screenNameOf(opened), screen);
        auto* stack = qobject_cast<LMRNavigationController*>(opened->navigationController());
        QVERIFY(stack);
        QCOMPARE(stack->viewControllers().size(), 1);
        QVERIFY(stack->presentingViewController());
        QCOMPARE(stack->presentingViewController()->presentedViewController(), stack);
        QVERIFY(!stack->presentingViewController()->presentingViewController());
    }

    // An uncaught exception saves the downloads once (its abort() then meets
    // the signal handler too); a fatal signal saves nothing, as nothing that
    // writes files or takes locks is safe there. Either logs once and still
    // ends the process.
    void aCrashLogsOnceAndStillEndsTheProcessAndOnlyAnExceptionSaves_data() {
        QTest::addColumn<int>("how"); // a signal, or 0 for an uncaught exception
        QTest::addColumn<int>("saves");
        QTest::newRow("uncaught exception") << 0 << 1;
        QTest::newRow("segmentation fault") << int(SIGSEGV) << 0;
        QTest::newRow("abort") << int(SIGABRT) << 0;
    }

    void aCrashLogsOnceAndStillEndsTheProcessAndOnlyAnExceptionSaves() {
        QFETCH(int, how);
        QFETCH(int, saves);
        testsupport::TestChild child("CrashChild",
                                     {{kCrashHow, QString::number(how)}, {kCrashHome, world->home.path()}},
                                     QProcess::SeparateChannels);
        QVERIFY(child.waitForEnd());
        QVERIFY2(child.said("crashing"), child.output().constData());
        QVERIFY2(!child.exitedWith(0), "the crash was swallowed");
        QCOMPARE(child.output().split('\n').count("saved downloads"), saves);
        QVERIFY2(child.errorOutput().split('\n').count("o") == 1, child.errorOutput().constData());
    }

    // The crash handler saves the downloads and writes what is pending at
    // once: the end of the event loop's turn never comes.
    void theCrashHandlerOnItsOwnSavesDownloadsAndWritesThem() {
        int calls = 0;
        shell::AppHooks::handleDownloadList() = [&] {
            ++calls;
            CacheManager::saveValue(QStringLiteral("saved by the hook"), QStringLiteral("KeyCrashSave"));
        };
        uncaughtExceptionHandler();
        QCOMPARE(calls, 1);
        QVERIFY(!CacheManager::store().hasPendingWrites());
        const auto file = platform::plist::readFile(FileManager::plistPath(CacheManager::FileName));
        QVERIFY(file.has_value());
        QCOMPARE(file->toMap().value("KeyCrashSave").toString(), QString("saved by the hook"));
    }

    // The launch turns termination signals into a quit (tests/app sends them
    // to a child process).
    void theLaunchTakesTerminationSignals() {
        delegate->didFinishLaunchingWithOptions({});
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction action {};
            QCOMPARE(sigaction(signal, nullptr, &action), 0);
            QVERIFY(action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
        }
    }

public:
    // The test framework's own crash report would run a debugger on the
    // children that crash on purpose.
    AppDelegateTest() { qputenv("QTEST_DISABLE_STACK_DUMP", "1"); }
    ~AppDelegateTest() override { qunsetenv("QTEST_DISABLE_STACK_DUMP"); }
};

LUMORA_TEST(AppDelegateTest)
#include "tst_app_delegate.moc"
