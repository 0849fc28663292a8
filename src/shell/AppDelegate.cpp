#include "AppDelegate.h"

#include "core/CacheManager.h"

#include "AppHooks.h"
#include "Function.h"
#include "LMRAnalysis.h"
#include "LMROpenScreenView.h"
#include "LMRRemoteNotificationManager.h"
#include "LMRShortcutManager.h"
#include "LMRTabBarController.h"
#include "ShellRecords.h"
#include "core/LMRConfigManager.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcApp, "lumora.app")

namespace {

// A payload's "aps" object, when it is a dictionary with something in it.
std::optional<QVariantMap> apsOf(const QVariantMap& userInfo) {
    const QVariant aps = userInfo.value(QStringLiteral("aps"));
    if (aps.typeId() != QMetaType::QVariantMap || Function::empty(aps)) return std::nullopt;
    return aps.toMap();
}

void presentUpdateAlert(const LMRConfigManager::UpdateAlert& alert, std::function<void(int)> answer) {
    platform::AlertController::alert(alert.title, alert.message, alert.cancelButtonTitle,
                                     alert.otherButtonTitles, std::move(answer))
        ->show();
}

} // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
    LMRConfigManager::setUpdateAlertPresenter(presentUpdateAlert);
    auto& app = platform::Application::shared();
    connect(&app, &platform::Application::didBecomeActive, this, &AppDelegate::applicationDidBecomeActive);
    connect(&app, &platform::Application::willResignActive, this, &AppDelegate::applicationWillResignActive);
    connect(&app, &platform::Application::didEnterBackground, this,
            &AppDelegate::applicationDidEnterBackground);
    connect(&app, &platform::Application::willEnterForeground, this,
            &AppDelegate::applicationWillEnterForeground);
    connect(&app, &platform::Application::didRegisterForRemoteNotifications, this,
            &AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken);
    // Closing the window ends the process here; running downloads are kept as
    // interrupted, as when the phone sends the application away.
    if (QCoreApplication* core = QCoreApplication::instance())
        connect(core, &QCoreApplication::aboutToQuit, this, [] {
            shell::AppHooks::call(shell::AppHooks::handleDownloadList());
            CacheManager::flush();
        });
}

AppDelegate::~AppDelegate() {
    LMROpenScreenView::forgetPicturesAhead();
    delete m_window;
}

bool AppDelegate::didFinishLaunchingWithOptions(const LaunchOptions& options) {
    registerShellRecords();
    // The first frame's pictures decode on worker threads while the shell is
    // built: started as soon as the stored files may be read (they read the
    // start screen's record), after the upgrade fixes, which move an older
    // version's cache file into place only where no file was made yet.
    LMRConfigManager::configApplication([] { LMROpenScreenView::decodePicturesAhead(); });
    installUncaughtExceptionHandler();
    installQuitOnTerminationSignals();
    LMRRemoteNotificationManager::registerRemoteNotification();

    m_window = new platform::Window;
    m_window->setWindowTitle(QStringLiteral("雾屿"));
    m_tabBarController = new LMRTabBarController;
    m_window->setRootViewController(m_tabBarController);

    platform::StatusBar::shared().setStyle(platform::StatusBar::Style::Default);
    LMRAnalysis::analysis(LMRAnalysisTypeLaunch);
    m_window->makeKeyAndVisible();
    // The download list is read once the first frame is up, so that a long
    // list does not hold the launch back, and a refused one is kept aside in
    // this run whether or not a screen asks for it.
    platform::Window::afterFirstFrame(m_window,
                                      [] { shell::AppHooks::call(shell::AppHooks::readDownloadList()); });

    if (const auto aps = apsOf(options.remoteNotification)) {
        LMRRemoteNotificationManager::handleNotification(*aps);
        LMRRemoteNotificationManager::handleNotificationForPainter(*aps, m_becomeActive);
    }

    bool result = true;
    if (platform::Application::shared().supportsShortcutItems() && options.shortcutItem) {
        m_launchedShortcutItem = options.shortcutItem;
        LMRShortcutManager::handleShortcut(*m_launchedShortcutItem);
        result = false;
    }

    shell::AppHooks::call(shell::AppHooks::startMessagePolling());
    return result;
}

void AppDelegate::applicationDidBecomeActive() {
    m_becomeActive = true;
}

void AppDelegate::applicationDidEnterBackground() {
    shell::AppHooks::call(shell::AppHooks::handleDownloadList());
    LMRAnalysis::analysis(LMRAnalysisTypeBackground);
    // Whatever waits to be written goes to disk before the application may be ended.
    CacheManager::flush();
    m_becomeActive = false;
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken) {
    LMRRemoteNotificationManager::registerSuccess(deviceToken);
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap& userInfo) {
    const auto aps = apsOf(userInfo);
    if (!aps) return;
    if (!m_becomeActive) LMRRemoteNotificationManager::handleNotification(*aps);
    LMRRemoteNotificationManager::handleNotificationForPainter(*aps, m_becomeActive);
}

bool AppDelegate::handleOpenURL(const QUrl& url) {
    return platform::Services::social().handleOpenURL(url);
}

bool AppDelegate::openURL(const QUrl& url, const QString& sourceApplication, const QVariant& annotation) {
    Q_UNUSED(sourceApplication)
    Q_UNUSED(annotation)
    return platform::Services::social().handleOpenURL(url);
}

void AppDelegate::performActionForShortcutItem(const platform::ShortcutItem& item,
                                               const std::function<void(bool)>& completionHandler) {
    LMRShortcutManager::handleShortcut(item);
    if (completionHandler) completionHandler(true);
}

// ---------------------------------------------------------------- crash handler

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
std::terminate_handler g_previousTerminate = nullptr;
struct sigaction g_previousActions[NSIG];
std::atomic_flag g_crashing = ATOMIC_FLAG_INIT;

// An exception that ends in abort() passes both handlers; the first one does
// the work.
bool firstToHandleTheCrash() {
    return !g_crashing.test_and_set();
}

void logCrash() {
    static const char line[] = "o\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
}

void onTerminate() {
    if (firstToHandleTheCrash()) uncaughtExceptionHandler();
    if (g_previousTerminate) g_previousTerminate();
    std::abort();
}

std::atomic_flag g_passedOn[NSIG] = {};

// Only what is safe in a signal handler: the crash may have come from inside
// the allocator, a lock or a file write, so nothing is saved here. Downloads it
// cuts off read back as interrupted at the next launch.
void onFatalSignal(int signal) {
    if (firstToHandleTheCrash()) logCrash();
    // The earlier disposition takes the signal as soon as this handler returns.
    // Should it hand the signal back here (it was installed after this one and
    // restores what it found), the default action ends the process instead of
    // the two passing it to and fro.
    if (!g_passedOn[signal].test_and_set())
        sigaction(signal, &g_previousActions[signal], nullptr);
    else
        std::signal(signal, SIG_DFL);
    raise(signal);
}

} // namespace

void uncaughtExceptionHandler() {
    shell::AppHooks::call(shell::AppHooks::handleDownloadList());
    // Saves wait for the end of the event loop's turn, which never comes:
    // what is pending is written now, before the process ends.
    CacheManager::flush();
    logCrash();
}

// ---------------------------------------------------------------- quit on signals

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_quitSockets[2] = {-1, -1};
std::atomic<int> g_quitSignal{0};

// Only tells the event loop (a byte on a socket); the quit runs there. A
// second signal before the quit is done ends the process as it would have
// ended without this handler.
void onQuitSignal(int signal) {
    if (g_quitSignal.exchange(signal) != 0) {
        std::signal(signal, SIG_DFL);
        raise(signal);
        return;
    }
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_quitSockets[1], &byte, 1);
    errno = saved;
}

} // namespace

void installQuitOnTerminationSignals() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_quitSockets[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_quitSockets) != 0) {
        qCWarning(lcApp) << "termination signals will end the application without saving:" << strerror(errno);
        return;
    }
    ::fcntl(g_quitSockets[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(g_quitSockets[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_quitSockets[0], &byte, 1);
        notifier->setEnabled(false);
        qCInfo(lcApp).noquote() << "quitting on SIG" + QString::fromLatin1(sigabbrev_np(byte));
        // The quit steps (running downloads kept as interrupted, the cache
        // file written) run on aboutToQuit, as when the window is closed.
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kQuitSignals) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        // A signal the application was started to ignore (nohup, a job in the
        // background) stays ignored.
        if (current.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

void installUncaughtExceptionHandler() {
    // Where someone has since put other handlers in place, this one goes in
    // front of them again; where it is still in place, nothing changes (it
    // would otherwise pass the crash on to itself).
    if (std::get_terminate() != onTerminate) g_previousTerminate = std::set_terminate(onTerminate);
    for (const int signal : kFatalSignals) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if (current.sa_handler == onFatalSignal) continue;
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &g_previousActions[signal]);
        g_passedOn[signal].clear();
    }
}
