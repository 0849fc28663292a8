// Start-up, timed and measured as whole child processes (this program again,
// offscreen, with --child KIND):
//  - BM_FirstPaint_App_vs_BareWindow: from process start to the first painted
//    frame of the application as main() brings it up (every subsystem
//    installed, the tab shell shown), beside a bare Qt window of the same
//    size. "ratio" is the application's time over the bare window's.
//  - BM_PeakMemory_FiveTabs_vs_BareWindow: the peak resident memory of the
//    application after each of its five tabs has been shown and drawn, beside
//    the bare window's after its first paint ("ratio", and both in MB), so
//    that later work can see what it adds; and beside a bare window that
//    also holds two hidden 1 x 1 web pages, as the albums tab's two page
//    counters do ("ratio_to_bare_with_web_pages"): the web engine's own cost.
// The child prints "painted" (and, for the memory runs, "peak KB") on stdout.
//
// Where the time to the first frame went (perf, offscreen, the application
// child on the 8-core development machine), and what was moved:
//  - about a third of the samples were in the web engine and its helper
//    process, started by the albums tab's two page-counter web views in
//    viewDidLoad. A web view now makes its engine view on first use, and the
//    counters load their page once the window has drawn its first frame
//    (platform::Window::afterFirstFrame).
//  - decoding the start screen's pictures (the 750 x 1334 launch image and
//    the 750 x 1000 painting, about 70 ms) and the first picture load's probe
//    of every image plugin: both pictures now decode on worker threads from
//    the start of the launch, while the tab bar and the albums tab are built.
//  - the first frame is the start screen, which covers the whole window. It
//    was not counted (the watch waited for a paint of the window itself,
//    which an opaque cover never gets) and the tabs beneath it were drawn
//    too. The watch now counts the first paint of anything in the window; the
//    start screen is opaque, so nothing beneath it is drawn until it fades;
//    work kept for after the first frame runs after that frame, not after an
//    update request that drew nothing.
//  - the launch image was a 750 x 1334 PNG that took about 10 ms to decode
//    (20-30 ms as the first picture of the process); it is a JPEG now (about
//    2 ms). It, the painting and the tab bar's icons decode on three worker
//    threads started before the configuration is read.
//  - the first frame's own drawing took 14 ms, most of it opening the CJK
//    font for the start screen's caption ("by 雾屿") and shaping it.
//  - reading a bundled PNG (the tab bar's icons) without naming its format
//    loaded every installed image plugin (tiff, webp, mng and their
//    libraries) under the reader's lock, which held the start screen's JPEG
//    decodes back; bundled pictures are now read as the format their name
//    says. The search field's clear button was the other such reader on the
//    way to the first frame (the style's picture file); it is drawn now.
//  - the main thread then spent about 40 ms between main() and the first
//    frame against 9 ms for the bare window. Timed per step (wall and thread
//    time): 15 to 20 ms of it was waiting, not working. Building the albums
//    tab made the themes list's search field, a line edit, which lays its
//    empty text out and so waited for the font database while the caption's
//    worker held it (opening fontconfig's configuration and the CJK font took
//    that worker 33 ms of processor time). The field is now made when the
//    bar is first shown.
//  - the first frame's drawing (7 ms) scaled the two full-screen pictures
//    down to the window at every paint, and decoding them whole touched
//    4 MB of fresh memory, which on this virtual machine costs about 3 ms a
//    megabyte in page faults. Both are now decoded at the size they are
//    shown (a JPEG at half size, drawn the rest of the way on the worker),
//    so the paint copies pixels.
//  - the tab bar's icons, covered by the start screen in the first frame,
//    are decoded once the frame is up.
//  - what is left beyond the bare window (main thread, per launch, quiet
//    machine; about 25 ms against 10): 5 ms reading the configuration and
//    sending the update check (3 ms of it the first request), 4 ms building
//    the albums tab, 3 ms drawing the first frame, 3 ms starting the worker
//    threads and reading the start screen's record, 2 ms for the tab bar,
//    and 1 to 3 ms waiting for the painting's decode. Loading and relocating
//    the shared libraries (about 85 ms) is paid by the bare window too, since
//    both children are this program.
#include "BenchDownloads.h"
#include "accounts/AccountsModule.h"
#include "community/CommunityModule.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "daily_news/DailyNewsModule.h"
#include "game/GameModule.h"
#include "originals/OriginalsModule.h"
#include "pictures/LMRDownloadListModel.h"
#include "pictures/PicturesModule.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "shell/AppDelegate.h"
#include "shell/LMRAnalysisWebView.h"
#include "shell/LMRTabBarController.h"
#include "shell/ShellModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// The peak resident memory of this process so far, in KB.
long peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void report(const char* what) {
    std::fputs(what, stdout);
    std::fflush(stdout);
}

// Calls `then` once `window` has drawn its first frame: after the first paint
// of the window or of anything in it (a child that covers the whole window,
// such as the start screen, is drawn without a paint of the window itself),
// once that frame's drawing has finished.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, std::function<void()> then) : m_window(window), m_then(std::move(then)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !m_then || !watched->isWidgetType()) return false;
        if (static_cast<QWidget*>(watched)->window() == m_window)
            QTimer::singleShot(0, std::exchange(m_then, nullptr));
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_then;
};

// Writes a download list of `count` records (ten pages each) into the
// cache file of the data folder the environment names.
int seedDownloads(int argc, char** argv, int count) {
    QApplication app(argc, argv);
    pictures::install();
    const QList<LMRDownloadListModelPtr> records = benchdownloads::makeRecords(count);
    // Written before the child reports: the launches it is timed against read the file.
    const bool saved = CacheManager::saveRecords(records, QLatin1String(LMRConstant::KeyDownloadList)) &&
                       CacheManager::flush();
    report(saved ? "seeded\n" : "failed\n");
    return saved ? 0 : 1;
}

int runChild(int argc, char** argv, const char* kind) {
    if (std::strncmp(kind, "seed-downloads-", 15) == 0)
        return seedDownloads(argc, argv, std::atoi(kind + 15));
    const bool bare = std::strncmp(kind, "bare", 4) == 0;
    const bool memory = std::strstr(kind, "-memory") != nullptr;
    if (!bare) platform::WebView::addLinkScheme("lumora");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumora"));
    if (bare) {
        QWidget window;
        window.setFixedSize(375, 667);
        // The bare window with two hidden 1 x 1 web pages, as the albums tab's
        // page counters hold: what the web engine alone costs.
        const bool webPages = std::strcmp(kind, "bare-web-memory") == 0;
        int pagesLoading = 0;
        FirstPaint watch(&window, [&window, memory, webPages, &pagesLoading] {
            report("painted\n");
            if (!webPages) {
                if (memory) std::printf("peak %ld\n", peakKb());
                QCoreApplication::quit();
                return;
            }
            for (int i = 0; i < 2; ++i) {
                auto* page = new platform::WebView(&window);
                page->setGeometry(-1, -1, 1, 1);
                page->show();
                ++pagesLoading;
                QObject::connect(page, &platform::WebView::loadFinished, &window, [&pagesLoading] {
                    if (--pagesLoading > 0) return;
                    std::printf("peak %ld\n", peakKb());
                    QCoreApplication::quit();
                });
                page->loadHtml(LMRAnalysisWebView::pageHtml(), QUrl(QStringLiteral("http://127.0.0.1:9/")));
            }
        });
        window.show();
        return app.exec();
    }
    installShell();
    community::install();
    accounts::install();
    pictures::install();
    daily::install();
    originals::install();
    game::install();
    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions({});
    FirstPaint watch(delegate.window(), [&delegate, memory] {
        report("painted\n");
        if (memory) {
            // Each tab shown and drawn in turn.
            for (int i = 0; i < 5; ++i) {
                delegate.tabBarController()->setSelectedIndex(i);
                QCoreApplication::processEvents();
                delegate.window()->grab();
            }
            std::printf("peak %ld\n", peakKb());
        }
        QCoreApplication::quit();
    });
    return app.exec();
}

struct Launcher {
    QString program;
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    explicit Launcher(const QString& self) : program(self) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        env.insert("LUMORA_HOME", home.path());
        // Nothing listens there: requests fail at once, as they would offline.
        for (const char* host : {"LUMORA_API_BASE", "LUMORA_WEB_BASE", "LUMORA_LOOKUP_BASE"})
            env.insert(host, "http://127.0.0.1:1");
    }

    struct Result {
        qint64 ns = -1; // to "painted"
        long peakKb = -1;
    };

    Result run(const char* kind) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        child.start(program, {"--child", kind});
        Result r;
        QByteArray out;
        while (child.waitForReadyRead(30000)) {
            out += child.readAll();
            if (r.ns < 0 && out.contains("painted")) r.ns = timer.nsecsElapsed();
        }
        child.waitForFinished(10000);
        out += child.readAll();
        const qsizetype at = out.indexOf("peak ");
        if (at >= 0) r.peakKb = out.mid(at + 5).split('\n').first().toLong();
        return r;
    }
};

QString g_self;

void BM_FirstPaint_App_vs_BareWindow(benchmark::State& state) {
    Launcher launcher(g_self);
    // The first launch of an installation also reads the web view's user
    // agent and makes its files; every later one finds them. Time the later ones.
    if (launcher.run("app").ns < 0) {
        state.SkipWithError("the application did not paint");
        return;
    }
    std::vector<double> shell, bare;
    for (auto _ : state) {
        const qint64 s = launcher.run("app").ns;
        const qint64 b = launcher.run("bare").ns;
        if (s < 0 || b < 0) {
            state.SkipWithError("a child did not paint");
            return;
        }
        shell.push_back(double(s) / 1e6);
        bare.push_back(double(b) / 1e6);
    }
    const auto mean = [](const std::vector<double>& v) {
        return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    };
    // Process start on this virtual machine varies by tens of milliseconds
    // from one launch to the next; the median ratio is the steadier figure.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    state.counters["ms_app"] = mean(shell);
    state.counters["ms_bare_window"] = mean(bare);
    state.counters["ratio"] = mean(shell) / mean(bare);
    state.counters["ratio_of_medians"] = median(shell) / median(bare);
}
BENCHMARK(BM_FirstPaint_App_vs_BareWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

// Start-up to the first frame with 20,000 download records in the cache file,
// beside the same start-up with none: what the stored lists add to a start.
void BM_FirstPaint_20000Downloads_vs_EmptyList(benchmark::State& state) {
    Launcher full(g_self), empty(g_self);
    QProcess seed;
    seed.setProcessEnvironment(full.env);
    seed.start(g_self, {"--child", "seed-downloads-20000"});
    if (!seed.waitForFinished(300000) || seed.exitCode() != 0) {
        state.SkipWithError("the download list could not be written");
        return;
    }
    // What the launches are to read: 20,000 records of ten pages make a file of about 20 MB.
    const qint64 fileBytes = QFileInfo(full.home.filePath("Library/Info/Info-Default.plist")).size();
    if (fileBytes < 10'000'000) {
        state.SkipWithError("the cache file does not hold the download list");
        return;
    }
    if (full.run("app").ns < 0 || empty.run("app").ns < 0) {
        state.SkipWithError("the application did not paint");
        return;
    }
    std::vector<double> withList, without;
    for (auto _ : state) {
        const qint64 f = full.run("app").ns;
        const qint64 e = empty.run("app").ns;
        if (f < 0 || e < 0) {
            state.SkipWithError("a child did not paint");
            return;
        }
        withList.push_back(double(f) / 1e6);
        without.push_back(double(e) / 1e6);
    }
    const auto mean = [](const std::vector<double>& v) {
        return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    };
    state.counters["ms_20000_downloads"] = mean(withList);
    state.counters["ms_empty_list"] = mean(without);
    state.counters["ratio"] = mean(withList) / mean(without);
    state.counters["file_mb"] = double(fileBytes) / 1e6;
}
BENCHMARK(BM_FirstPaint_20000Downloads_vs_EmptyList)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PeakMemory_FiveTabs_vs_BareWindow(benchmark::State& state) {
    Launcher launcher(g_self);
    launcher.run("app");
    double app = 0, bare = 0, bareWeb = 0;
    for (auto _ : state) {
        const long a = launcher.run("app-memory").peakKb;
        const long b = launcher.run("bare-memory").peakKb;
        const long w = launcher.run("bare-web-memory").peakKb;
        if (a < 0 || b < 0 || w < 0) {
            state.SkipWithError("a child did not report its memory");
            return;
        }
        app += double(a);
        bare += double(b);
        bareWeb += double(w);
    }
    const double n = double(state.iterations());
    state.counters["mb_app_five_tabs"] = app / n / 1024;
    state.counters["mb_bare_window"] = bare / n / 1024;
    state.counters["mb_bare_window_two_web_pages"] = bareWeb / n / 1024;
    state.counters["ratio"] = bare > 0 ? app / bare : 0.0;
    state.counters["ratio_to_bare_with_web_pages"] = bareWeb > 0 ? app / bareWeb : 0.0;
}
BENCHMARK(BM_PeakMemory_FiveTabs_vs_BareWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return runChild(argc, argv, argv[2]);
    g_self = QString::fromLocal8Bit(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
