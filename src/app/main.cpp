#include "accounts/AccountsModule.h"
#include "community/CommunityModule.h"
#include "daily_news/DailyNewsModule.h"
#include "game/GameModule.h"
#include "originals/OriginalsModule.h"
#include "pictures/LMRPhotoListCollectionView.h"
#include "pictures/PicturesModule.h"
#include "platform/Scheduler.h"
#include "platform/WebView.h"
#include "shell/AppDelegate.h"
#include "shell/Function.h"
#include "shell/LMRNavigationController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellModule.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMouseEvent>

Q_LOGGING_CATEGORY(lcMain, "lumora.main")

namespace {

// A finger's tap at `pos` of `widget`.
void tap(QWidget* widget, const QPoint& pos) {
    const QPointF global = widget->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// Offscreen runs: once the start screen has gone, each tab in turn, given a
// moment to load, is written to DIR/tab-N.png; then the first album of the
// albums tab is tapped and the viewer it opens is written to
// DIR/album-viewer.png; then the application quits.
void takeScreenshots(AppDelegate& delegate, const QString& dir) {
    QDir().mkpath(dir);
    constexpr int kAfterStartScreenMs = 4000;
    constexpr int kPerTabMs = 1200;
    constexpr int kViewerLoadMs = 3000;
    auto& scheduler = platform::Scheduler::instance();
    const auto save = [&delegate, dir](const QString& name) {
        if (delegate.window())
            delegate.window()->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    };
    for (int i = 0; i < 5; ++i) {
        scheduler.postAfter(kAfterStartScreenMs + i * kPerTabMs, [&delegate, i] {
            if (delegate.tabBarController()) delegate.tabBarController()->setSelectedIndex(i);
        });
        scheduler.postAfter(kAfterStartScreenMs + (i + 1) * kPerTabMs - 100,
                            [save, i] { save(QStringLiteral("tab-%1").arg(i)); });
    }
    const int afterTabs = kAfterStartScreenMs + 5 * kPerTabMs;
    scheduler.postAfter(afterTabs, [&delegate] {
        if (delegate.tabBarController()) delegate.tabBarController()->setSelectedIndex(0);
    });
    scheduler.postAfter(afterTabs + 600, [&delegate] {
        auto* list =
            delegate.window() ? delegate.window()->findChild<LMRPhotoListCollectionView*>() : nullptr;
        if (!list || !list->isVisible()) return;
        list->layoutIfNeeded();
        if (auto* card = list->cellForItemAtIndexPath({0, 0}))
            tap(list->viewport(), list->viewportRect(card->contentFrame()).center() - QPoint(0, 40));
    });
    scheduler.postAfter(afterTabs + 600 + kViewerLoadMs, [save] { save(QStringLiteral("album-viewer")); });
    scheduler.postAfter(afterTabs + 800 + kViewerLoadMs, [] { QCoreApplication::quit(); });
}

// --open NAME: once the start screen has gone, the screen registered under
// NAME, made with ARGS, is presented in a navigation stack of its own; with
// --screenshots it is written to DIR/open-NAME.png and the application quits.
void openScreen(AppDelegate& delegate, const QString& name, const QVariantMap& args, const QString& dir) {
    constexpr int kAfterStartScreenMs = 4000;
    constexpr int kShownMs = 2500;
    auto& scheduler = platform::Scheduler::instance();
    scheduler.postAfter(kAfterStartScreenMs, [&delegate, name, args] {
        if (!shell::ScreenRegistry::has(name)) qCWarning(lcMain) << "no screen is registered as" << name;
        platform::ViewController* top = Function::topViewController();
        if (!top && delegate.window()) top = delegate.window()->rootViewController();
        if (!top) return;
        top->presentViewController(new LMRNavigationController(shell::ScreenRegistry::make(name, args)),
                                   false);
    });
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    scheduler.postAfter(kAfterStartScreenMs + kShownMs, [&delegate, name, dir] {
        if (delegate.window())
            delegate.window()->grab().save(QDir(dir).filePath(QStringLiteral("open-%1.png").arg(name)));
        QCoreApplication::quit();
    });
}

} // namespace

int main(int argc, char** argv) {
    // Web pages link back into the application under this scheme; it has to
    // be known before the web engine starts.
    platform::WebView::addLinkScheme("lumora");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumora"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption push(QStringLiteral("push"),
                                  QStringLiteral("Launch as if from a push notification with this payload."),
                                  QStringLiteral("JSON"));
    const QCommandLineOption shortcut(QStringLiteral("shortcut"),
                                      QStringLiteral("Launch as if from the quick action of this type."),
                                      QStringLiteral("TYPE"));
    const QCommandLineOption shots(
        QStringLiteral("screenshots"),
        QStringLiteral("Write a screenshot of each tab and of an opened album into DIR, then quit."),
        QStringLiteral("DIR"));
    const QCommandLineOption open(
        QStringLiteral("open"),
        QStringLiteral("Show the screen registered under NAME once the application runs."),
        QStringLiteral("NAME"));
    const QCommandLineOption openArgs(QStringLiteral("args"),
                                      QStringLiteral("The arguments of the --open screen, as a JSON object."),
                                      QStringLiteral("JSON"));
    parser.addOption(open);
    parser.addOption(openArgs);
    parser.addOption(push);
    parser.addOption(shortcut);
    parser.addOption(shots);
    parser.process(app);

    LaunchOptions options;
    if (parser.isSet(push)) {
        QJsonParseError error;
        const QJsonDocument payload = QJsonDocument::fromJson(parser.value(push).toUtf8(), &error);
        if (payload.isObject())
            options.remoteNotification = payload.object().toVariantMap();
        else
            qCWarning(lcMain) << "--push needs a JSON object; launching without it";
    }
    if (parser.isSet(shortcut)) options.shortcutItem = platform::ShortcutItem{parser.value(shortcut), {}, {}};

    // ---------------------------------------------------------------------
    // Subsystems register their screens (shell::ScreenRegistry), archived
    // records and application hooks (shell::AppHooks) here, before the
    // delegate builds the shell.
    // ---------------------------------------------------------------------
    installShell();
    installCommunity();
    installAccounts();
    installPictures();
    installDailyNews();
    installOriginals();
    installGame();

    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions(options);
    if (parser.isSet(open)) {
        QVariantMap args;
        if (parser.isSet(openArgs)) {
            const QJsonDocument json = QJsonDocument::fromJson(parser.value(openArgs).toUtf8());
            if (json.isObject())
                args = json.object().toVariantMap();
            else
                qCWarning(lcMain) << "--args needs a JSON object; opening without arguments";
        }
        openScreen(delegate, parser.value(open), args, parser.value(shots));
    } else if (parser.isSet(shots)) {
        takeScreenshots(delegate, parser.value(shots));
    }
    return app.exec();
}
