// Time from process start to the first painted frame: the tab shell as the
// application brings it up, beside a bare Qt window of the same size. Each
// run is a child process (this program again, with --child shell or --child
// bare, offscreen) that prints "painted" once its window has been painted.
// "ratio" is the shell's time over the bare window's.
#include "platform/WebView.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

namespace {

// Reports the first paint of `window` once it has been drawn, then quits.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

int runChild(int argc, char** argv, const char* kind) {
    const bool shell = std::strcmp(kind, "shell") == 0;
    if (shell) platform::WebView::addLinkScheme("lumora");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (!shell) {
        QWidget window;
        window.setFixedSize(375, 667);
        FirstPaint watch(&window);
        window.show();
        return app.exec();
    }
    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions({});
    FirstPaint watch(delegate.window());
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

    // Nanoseconds from starting the child to its report, or -1.
    qint64 run(const char* kind) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        child.start(program, {"--child", kind});
        qint64 ns = -1;
        while (child.waitForReadyRead(30000)) {
            if (child.readAll().contains("painted")) {
                ns = timer.nsecsElapsed();
                break;
            }
        }
        child.waitForFinished(10000);
        return ns;
    }
};

QString g_self;

void BM_FirstPaint_Shell_vs_BareWindow(benchmark::State& state) {
    Launcher launcher(g_self);
    // The first launch of an installation also reads the web view's user
    // agent; every later one finds it in the cache. Time the later ones.
    if (launcher.run("shell") < 0) {
        state.SkipWithError("the shell did not paint");
        return;
    }
    qint64 shell = 0, bare = 0;
    for (auto _ : state) {
        const qint64 s = launcher.run("shell");
        const qint64 b = launcher.run("bare");
        if (s < 0 || b < 0) {
            state.SkipWithError("a child did not paint");
            return;
        }
        shell += s;
        bare += b;
    }
    const double n = double(state.iterations());
    state.counters["ms_shell"] = double(shell) / n / 1e6;
    state.counters["ms_bare_window"] = double(bare) / n / 1e6;
    state.counters["ratio"] = double(shell) / double(qMax<qint64>(1, bare));
}
BENCHMARK(BM_FirstPaint_Shell_vs_BareWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return runChild(argc, argv, argv[2]);
    g_self = QString::fromLocal8Bit(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
