#include "DataFolderClaim.h"

#include "accounts/AccountsModule.h"
#include "community/CommunityModule.h"
#include "daily_news/DailyNewsModule.h"
#include "game/GameModule.h"
#include "originals/OriginalsModule.h"
#include "pictures/LMRPhotoListCollectionView.h"
#include "pictures/PicturesModule.h"
#include "platform/base/Configuration.h"
#include "platform/base/DataFolder.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/QtTranslations.h"
#include "platform/web/WebView.h"
#include "shell/AppDelegate.h"
#include "shell/LMROpenScreenView.h"
#include "shell/ScreenOpener.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellModule.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <string_view>

Q_LOGGING_CATEGORY(lcMain, "lumora.main")

namespace {

bool screenshotsFailed = false;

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

// The window written to `file` as a PNG picture. It is encoded in memory and
// then written whole, unbuffered so that a short write is seen: Qt's PNG
// writer leaks its row buffers when the file's write fails under it (a full
// disk). A picture that could not be written is said, with why, and the
// application will end with status 1.
bool saveWindow(AppDelegate& delegate, const QString& file) {
    QByteArray png;
    QBuffer buffer(&png);
    QSaveFile out(file);
    QString why;
    if (!delegate.window()) {
        why = QStringLiteral("there is no window");
    } else if (!buffer.open(QIODevice::WriteOnly) || !delegate.window()->grab().save(&buffer, "PNG")) {
        why = QStringLiteral("the window could not be encoded as PNG");
    } else if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        why = out.errorString();
    } else {
        // A write cut short says nothing; the next one says why.
        qint64 written = 0;
        for (qint64 step = 0; written < png.size(); written += step)
            if ((step = out.write(png.constData() + written, png.size() - written)) <= 0) break;
        if (written < png.size())
            why = out.errorString();
        else if (!out.commit())
            why = out.errorString();
    }
    if (why.isEmpty()) return true;
    std::fprintf(stderr, "lumora: cannot write %s (%s)\n", qPrintable(file), qPrintable(why));
    screenshotsFailed = true;
    return false;
}

// Quits, with status 1 where a screenshot could not be written.
void quitAfterScreenshots() {
    if (screenshotsFailed)
        QCoreApplication::exit(1);
    else
        QCoreApplication::quit();
}

// A launch that the data folder's lock stops, with why: on stderr, in
// English, and, with a display, in a dialog in the application's language
// (`said`, the English line under its details), for a launch from a desktop,
// which shows no terminal; never in a scripted run (--screenshots), which
// nobody watches and a dialog would hold. The status to end with.
int stoppedByLock(const QString& why, const QString& said, bool scripted) {
    std::fprintf(stderr, "lumora: %s\n", qPrintable(why));
    const QString platform = QGuiApplication::platformName();
    if (!scripted && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("无法启动"), said, QMessageBox::Ok);
        box.setDetailedText(why);
        box.exec();
    }
    return 1;
}

// The owner of the lock file, in Chinese.
QString ownerInChinese(const DataFolderClaim& folder) {
    const QString name = folder.lockOwnerName();
    return name.isEmpty() ? QStringLiteral("用户 ID 为 %1 的用户").arg(folder.lockOwnerUid())
                          : QStringLiteral("用户“%1”").arg(name);
}

// Why the kernel's lock table could not tell, in Chinese.
QString blindSpotInChinese(const DataFolderClaim& folder) {
    switch (folder.blindSpot()) {
    case locktable::Blind::None:
        break;
    case locktable::Blind::NotTheTable:
        return QStringLiteral("（/proc/locks 不是内核的文件锁表）");
    case locktable::Blind::AnotherProc:
        return QStringLiteral("（/proc/locks 是绑定挂载到其上的另一个 proc 文件系统的文件锁表，"
                              "可能只列出另一个进程命名空间中的锁）");
    case locktable::Blind::PidNamespace:
        return QStringLiteral(
            "（本次启动运行在独立的进程命名空间中，如沙箱或容器，看不到其外的进程持有的锁）");
    case locktable::Blind::SharedFileSystem:
        return QStringLiteral("（数据文件夹位于可能与其他主机共享、或经由其他路径访问的文件系统上，"
                              "在其他主机上或经由其他路径持有的锁在这里看不到）");
    }
    return {};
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
        saveWindow(delegate, QDir(dir).filePath(name + QStringLiteral(".png")));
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
    scheduler.postAfter(afterTabs + 800 + kViewerLoadMs, [] { quitAfterScreenshots(); });
}

// --open: once the start screen has gone, the screen registered as `name` is
// shown over the selected tab. With a screenshot folder, DIR/open-NAME.png is
// written once the screen has had its first requests answered and its
// pictures loaded, those inside its web pages included (nothing loading for a
// few polls in a row, at most kSettleMs), then the application quits.
void openWhenStarted(AppDelegate& delegate, const QString& name, const QVariantMap& args,
                     const QString& dir) {
    constexpr int kPollMs = 100;
    constexpr int kStartScreenMs = 15000;
    constexpr int kSettleMs = 20000;
    constexpr int kQuietPolls = 3;
    struct State {
        int waited = 0;
        bool opened = false;
        int quiet = 0;
    };
    auto* timer = new QTimer(QCoreApplication::instance());
    auto state = std::make_shared<State>();
    QObject::connect(timer, &QTimer::timeout, timer, [&delegate, name, args, dir, timer, state] {
        state->waited += kPollMs;
        const bool startScreenUp = delegate.window() && delegate.window()->findChild<LMROpenScreenView*>();
        if (!state->opened) {
            if (startScreenUp && state->waited < kStartScreenMs) return;
            state->opened = true;
            state->waited = 0;
            if (!shell::openScreen(delegate.tabBarController(), name, args, dir.isEmpty())) {
                std::fprintf(stderr, "lumora: the screen \"%s\" could not be shown\n", qPrintable(name));
                if (!dir.isEmpty()) QCoreApplication::exit(1);
                timer->stop();
                timer->deleteLater();
                return;
            }
            if (dir.isEmpty()) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        // Web pages are asked on every poll, whatever else is still loading.
        const bool pagesLoaded = shell::webPagesLoaded(delegate.window());
        state->quiet = !startScreenUp && shell::nothingLoading() && pagesLoaded ? state->quiet + 1 : 0;
        if (state->quiet < kQuietPolls && state->waited < kSettleMs) return;
        if (state->quiet < kQuietPolls)
            std::fprintf(stderr, "lumora: \"%s\" was still loading after %d s; writing it as it is\n",
                         qPrintable(name), kSettleMs / 1000);
        timer->stop();
        timer->deleteLater();
        QDir().mkpath(dir);
        saveWindow(delegate, QDir(dir).filePath(QStringLiteral("open-%1.png").arg(name)));
        quitAfterScreenshots();
    });
    timer->start(kPollMs);
}

} // namespace

int main(int argc, char** argv) {
    // Under a file-size limit (ulimit -f, a service's LimitFSIZE=, a
    // container's), a write past it raises SIGXFSZ, whose default action ends
    // the process and loses every change not yet saved. Ignored, the write
    // fails with EFBIG instead, which the data folder's writes take as a disk
    // without room: the changes are kept, tried again, and the quit says what
    // it could not write. Set before anything is written; the web engine's
    // processes inherit it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Web pages link back into the application under this scheme; it has to
    // be known before the web engine starts.
    platform::WebView::addLinkScheme("lumora");
    // The window is shown once, with one native window, until the
    // application quits: web pages must not ask for another kind of surface
    // when the first one appears.
    platform::WebView::composeWithoutGpu();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Help needs no window: asked for where there is no display (over a
    // remote shell, say), it is printed rather than the start aborted for
    // want of one.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        for (int i = 1; i < argc; ++i)
            if (const std::string_view arg = argv[i];
                arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all")
                qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::installQtTranslations();
    QApplication::setApplicationName(QStringLiteral("lumora"));

    QCommandLineParser parser;
    parser.addHelpOption();
    // The options' descriptions are in the application's language, as are
    // the lines Qt adds (usage, the help options) once its translations are
    // in; the names of options and of their values stay as they are typed.
    const QCommandLineOption push(QStringLiteral("push"),
                                  QStringLiteral("以这段推送内容（JSON 对象）启动，如同从推送通知打开。"),
                                  QStringLiteral("JSON"));
    const QCommandLineOption shortcut(
        QStringLiteral("shortcut"),
        QStringLiteral("以这种快捷操作（Original 或 News）启动，如同从主屏幕的快捷操作打开。"),
        QStringLiteral("TYPE"));
    const QCommandLineOption shots(
        QStringLiteral("screenshots"),
        QStringLiteral("把每个标签页和打开的一个图集的截图写入 DIR，然后退出；与 --open 同用时，"
                       "只写那个页面的 DIR/open-NAME.png。"),
        QStringLiteral("DIR"));
    const QCommandLineOption open(QStringLiteral("open"),
                                  QStringLiteral("启动画面消失后，在当前标签页上显示以 NAME 注册的页面。"),
                                  QStringLiteral("NAME"));
    const QCommandLineOption openArgs(QStringLiteral("args"),
                                      QStringLiteral("--open 所显示页面的参数，为一个 JSON 对象。"),
                                      QStringLiteral("JSON"));
    parser.addOption(push);
    parser.addOption(shortcut);
    parser.addOption(shots);
    parser.addOption(open);
    parser.addOption(openArgs);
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
    community::install();
    accounts::install();
    pictures::install();
    daily::install();
    originals::install();
    game::install();

    QVariantMap screenArgs;
    if (parser.isSet(openArgs)) {
        if (!parser.isSet(open)) {
            std::fprintf(stderr, "lumora: --args goes with --open NAME\n");
            return 2;
        }
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(parser.value(openArgs).toUtf8(), &error);
        if (!json.isObject()) {
            std::fprintf(stderr, "lumora: --args must be a JSON object, such as '{\"dataID\": 1}' (%s)\n",
                         error.error == QJsonParseError::NoError ? "this is not an object"
                                                                 : qPrintable(error.errorString()));
            return 2;
        }
        screenArgs = json.object().toVariantMap();
    }
    if (parser.isSet(open) && !shell::ScreenRegistry::has(parser.value(open))) {
        std::fprintf(stderr, "lumora: no screen is registered as \"%s\". Registered screens:\n",
                     qPrintable(parser.value(open)));
        for (const QString& name : shell::ScreenRegistry::names())
            std::fprintf(stderr, "  %s\n", qPrintable(name));
        return 2;
    }

    // Nothing has been written to the data folder yet: a launch on a folder
    // that a running copy holds ends here, having asked that copy to show
    // its window.
    const QString home = platform::Configuration::instance().dataHome();
    const bool scripted = parser.isSet(shots);
    DataFolderClaim folder(home);
    const DataFolderClaim::Result claim = folder.claim();
    switch (claim) {
    case DataFolderClaim::Result::Claimed:
        // Held: no other copy writes here, so a temporary of a process that
        // has ended is what a write killed mid-way left.
        QThreadPool::globalInstance()->start([home] { platform::DataFolder::removeLeftovers(home); });
        break;
    case DataFolderClaim::Result::Unlocked:
        break;
    case DataFolderClaim::Result::AskedHolder:
        if (folder.holderPid() > 0 && folder.holdsAnotherFolder())
            std::fprintf(stderr,
                         "lumora: the data folder %s is in use by the copy of the app running as process "
                         "%lld, which holds the folder that this path named when it started (moved away or "
                         "replaced since, or a file system was mounted over it); that copy was asked to show "
                         "its window: close it, then launch again to use %s\n",
                         qPrintable(home), folder.holderPid(), qPrintable(home));
        else if (folder.holderPid() > 0)
            std::fprintf(stderr,
                         "lumora: the data folder %s is in use by the copy of the app running as process "
                         "%lld; that copy was asked to show its window\n",
                         qPrintable(home), folder.holderPid());
        else
            std::fprintf(stderr,
                         "lumora: the data folder %s is in use by another copy of the app; that copy was "
                         "asked to show its window\n",
                         qPrintable(home));
        // Nothing that these options ask for was done.
        if (parser.isSet(shots)) {
            std::fprintf(stderr, "lumora: no screenshots were written\n");
            return 1;
        }
        return 0;
    case DataFolderClaim::Result::HeldElsewhere: {
        const QString lock = folder.lockFilePath();
        if (!folder.holderHost().isEmpty())
            return stoppedByLock(
                QStringLiteral(
                    "the lock file %1 says that a copy of the app on the host %2 uses the data folder, "
                    "which cannot be checked from this host; close that copy, or, if none runs "
                    "there, remove %1 and launch again")
                    .arg(lock, folder.holderHost()),
                QStringLiteral(
                    "锁文件 %1 表明主机“%2”上运行的本应用正在使用这个数据文件夹，本机无法核实。\n\n"
                    "请先关闭那台主机上的本应用；如果那里没有在运行，请删除 %1 后重新启动。")
                    .arg(lock, folder.holderHost()),
                scripted);
        if (folder.holderPid() > 0 && !folder.holderFolder().isEmpty())
            return stoppedByLock(
                QStringLiteral("the data folder %1 is in use by the copy of the app running as process %2, "
                               "which reached it by another path, %3 (a bind mount or FUSE), and answers "
                               "there; use that copy, or close it and launch again")
                    .arg(home, QString::number(folder.holderPid()), folder.holderFolder()),
                QStringLiteral("数据文件夹 %1 正被进程 %2 中运行的本应用使用（锁文件 %3），"
                               "它经由另一个路径 %4（绑定挂载或 FUSE）访问这个文件夹。\n\n"
                               "请使用那个本应用，或先关闭它，再重新启动。")
                    .arg(home, QString::number(folder.holderPid()), lock, folder.holderFolder()),
                scripted);
        if (folder.holderPid() > 0 && !folder.holderProgram().isEmpty())
            return stoppedByLock(
                QStringLiteral("the data folder %1 is locked by process %2 (%3), which is not a copy of this "
                               "app; end that process, or wait until it lets the folder go, and launch again")
                    .arg(home, QString::number(folder.holderPid()), folder.holderProgram()),
                QStringLiteral("数据文件夹 %1 正被进程 %2（%3）锁定，它不是本应用。\n\n"
                               "请结束该进程，或等它释放这个文件夹后，再重新启动。")
                    .arg(home, QString::number(folder.holderPid()), folder.holderProgram()),
                scripted);
        if (folder.holderPid() > 0)
            return stoppedByLock(
                QStringLiteral("the data folder %1 is in use by the copy of the app running as "
                               "process %2, which does not answer; close it first")
                    .arg(home, QString::number(folder.holderPid())),
                QStringLiteral("数据文件夹 %1 正被进程 %2 中运行的本应用使用（锁文件 %3），但它没有响应。\n\n"
                               "请先关闭它，再重新启动。")
                    .arg(home, QString::number(folder.holderPid()), lock),
                scripted);
        if (folder.folderHeld())
            return stoppedByLock(
                QStringLiteral("the data folder %1 is in use by another process, which holds it and does not "
                               "answer; close the copy of the app that uses it first")
                    .arg(home),
                QStringLiteral("数据文件夹 %1 正被另一个进程占用，但它没有响应。\n\n"
                               "请先关闭正在使用这个数据文件夹的本应用，再重新启动。")
                    .arg(home),
                scripted);
        return stoppedByLock(
            QStringLiteral("the lock file %1 of the data folder cannot be taken over; close the copy of the "
                           "app that uses the data folder, or, if none does, remove %1 and launch again")
                .arg(lock),
            QStringLiteral("数据文件夹的锁文件 %1 无法接管。\n\n"
                           "请关闭正在使用这个数据文件夹的本应用；如果没有在运行，请删除 %1 后重新启动。")
                .arg(lock),
            scripted);
    }
    case DataFolderClaim::Result::HeldUnnamed:
    case DataFolderClaim::Result::Undecided: {
        const bool undecided = claim == DataFolderClaim::Result::Undecided;
        const QString state =
            undecided
                ? QStringLiteral("may be held by a process: that cannot be told (%1)")
                      .arg(folder.unreadable().isEmpty() ? folder.failure()
                                                         : QStringLiteral("it cannot be read: %1; %2")
                                                               .arg(folder.unreadable(), folder.failure()))
            : folder.unreadable().isEmpty()
                ? QStringLiteral("is held by a process of this host other than the one it names")
                : QStringLiteral("is held by a process of this host but cannot be read (%1)")
                      .arg(folder.unreadable());
        const QString stateInChinese =
            undecided ? QStringLiteral("可能正被一个进程持有，但无法判断%1").arg(blindSpotInChinese(folder))
            : folder.unreadable().isEmpty() ? QStringLiteral("正被本机上的一个进程持有，但记载的不是该进程")
                                            : QStringLiteral("正被本机上的一个进程持有，但无法读取");
        return stoppedByLock(
            QStringLiteral("the lock file %1 of the data folder %2 %3; it belongs to the %4: "
                           "close the copy of the app that user runs on this data folder%5, "
                           "or, if none runs, remove %1 and launch again")
                .arg(folder.lockFilePath(), home, state, folder.lockOwner(),
                     undecided ? QStringLiteral(" wherever it runs") : QString()),
            QStringLiteral(
                "数据文件夹 %1 的锁文件 %2 %3。它属于%4。\n\n"
                "请关闭该用户在这个数据文件夹上运行的本应用%5；如果没有在运行，请删除 %2 后重新启动。")
                .arg(home, folder.lockFilePath(), stateInChinese, ownerInChinese(folder),
                     undecided ? QStringLiteral("（无论运行在哪台主机或哪个容器中）") : QString()),
            scripted);
    }
    case DataFolderClaim::Result::CannotTakeOver:
        return stoppedByLock(
            QStringLiteral("the lock file %1 names no running copy of the app but cannot be removed (%2); "
                           "remove it, or make the data folder %3 writable, and launch again")
                .arg(folder.lockFilePath(), folder.failure(), home),
            QStringLiteral("锁文件 %1 没有对应任何正在运行的本应用，但无法删除。\n\n"
                           "请删除它，或让数据文件夹 %2 可以写入，然后重新启动。")
                .arg(folder.lockFilePath(), home),
            scripted);
    }

    AppDelegate delegate;
    folder.onShowRequest([&delegate] {
        if (platform::Window* window = delegate.window()) window->bringToFront();
    });
    delegate.didFinishLaunchingWithOptions(options);
    if (parser.isSet(open))
        openWhenStarted(delegate, parser.value(open), screenArgs,
                        parser.isSet(shots) ? parser.value(shots) : QString());
    else if (parser.isSet(shots))
        takeScreenshots(delegate, parser.value(shots));
    return app.exec();
}
