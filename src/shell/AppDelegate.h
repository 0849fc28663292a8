#pragma once

#include "platform/ui/Application.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "LMRTabBarController.h"
#include "platform/ui/Window.h"

// What the application was launched with.
struct LaunchOptions {
    // The user information of the push notification that launched it.
    QVariantMap remoteNotification;
    // The quick action that launched it.
    std::optional<platform::ShortcutItem> shortcutItem;
};

// The application delegate: brings the application up in its fixed order and
// hands the platform's events (life cycle, push, quick actions, open-URL) to
// the parts that handle them. It is made once and lives as long as the
// process; it owns the window.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    platform::Window* window() const { return m_window; }
    LMRTabBarController* tabBarController() const { return m_tabBarController; }
    // Whether the application is active: a push opens a screen only while it is not.
    bool isActive() const { return m_becomeActive; }
    std::optional<platform::ShortcutItem> launchedShortcutItem() const { return m_launchedShortcutItem; }

    // False when a quick action launched the application (it is handled
    // here, so it must not be delivered again).
    bool didFinishLaunchingWithOptions(const LaunchOptions& options);

    void applicationDidBecomeActive();
    void applicationWillResignActive() {}
    void applicationDidEnterBackground();
    void applicationWillEnterForeground() {}
    void applicationWillTerminate() {}

    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken);
    void didFailToRegisterForRemoteNotificationsWithError(const QString& error) { Q_UNUSED(error) }
    void didReceiveRemoteNotification(const QVariantMap& userInfo);

    // True when the social-sharing service took the URL.
    bool handleOpenURL(const QUrl& url);
    bool openURL(const QUrl& url, const QString& sourceApplication, const QVariant& annotation);

    // The completion learns that the action was handed on.
    void performActionForShortcutItem(const platform::ShortcutItem& item,
                                      const std::function<void(bool succeeded)>& completionHandler = {});

private:
    QPointer<platform::Window> m_window;
    QPointer<LMRTabBarController> m_tabBarController;
    bool m_becomeActive = false;
    std::optional<platform::ShortcutItem> m_launchedShortcutItem;
};

// What happens when the process is about to die of an uncaught exception:
// running downloads are saved as interrupted, every save still pending is
// written to the cache file, and "o" goes to the log.
void uncaughtExceptionHandler();
// Installs it for uncaught exceptions, and for fatal signals a handler that
// only logs "o" (it saves nothing: downloads it cuts off read back as
// interrupted at the next launch), unless they are already in place; the
// crash then goes on as it would have without them.
void installUncaughtExceptionHandler();
// SIGTERM, SIGINT and SIGHUP quit the event loop (once per process, given an
// application object), so the quit steps run as when the window is closed; a
// second such signal before the quit is done ends the process at once, and
// a signal the process was started to ignore stays ignored.
void installQuitOnTerminationSignals();
