// Loading N distinct pictures through the shared image loader: from a loopback
// server (download, decode, disk write), then from the memory cache and from the
// disk cache. The counter `per_picture` is the time for one picture. The disk
// cache runs beside its floor, a bare QImageReader decode of the same files one
// after another on the calling thread, which keeps its pictures until the next
// round as the loader's memory cache keeps its own (a floor that dropped each
// picture before the next would be handed the same memory back by the
// allocator, and so pay none of the page faults the loader pays);
// `disk_over_bare_decode` is the loader's time over the floor's, and
// `faults_per_picture`, `faults_per_picture_bare` the page faults each took.
#include "BenchPictures.h"
#include "platform/base/Configuration.h"
#include "platform/base/ImageLoader.h"
#include "support/FakeApi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr int PictureCount = 40;

struct Fixture {
    QTemporaryDir home;
    testsupport::FakeApi api;
    QList<QUrl> urls;
    Fixture() {
        platform::Configuration::instance().setDataHome(home.path());
        for (int i = 0; i < PictureCount; ++i) {
            const QString path = QStringLiteral("/img/bench_%1_w480_h640.jpg").arg(i);
            api.on("GET", path, testsupport::FakeReply::raw(benchpictures::makeJpeg(i), "image/jpeg"));
            urls.append(QUrl(api.baseUrl() + path));
        }
    }
};

std::unique_ptr<Fixture> g_fixture;

Fixture& fixture() {
    if (!g_fixture) g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

// Starts every load at once, as a screenful of list cells does, and waits for all.
void loadAll(benchmark::State& state) {
    auto& loader = platform::ImageLoader::shared();
    int done = 0, failed = 0;
    QEventLoop loop;
    for (const QUrl& url : fixture().urls)
        loader.load(url, {}, [&](const QImage& image, const platform::ImageLoadError&) {
            failed += image.isNull();
            if (++done == PictureCount) loop.quit();
        });
    if (done < PictureCount) loop.exec();
    if (failed) state.SkipWithError("a picture failed to load");
}

// The page faults of this process so far, every thread's.
qint64 minorFaults() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_minflt;
}

void perPicture(benchmark::State& state) {
    state.counters["per_picture"] = benchmark::Counter(
        PictureCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each round starts from `forget`, untimed.
void measureRounds(benchmark::State& state, const std::function<void()>& forget) {
    for (auto _ : state) {
        state.PauseTiming();
        forget();
        state.ResumeTiming();
        loadAll(state);
    }
    perPicture(state);
}

void BM_FromServer(benchmark::State& state) {
    auto& loader = platform::ImageLoader::shared();
    measureRounds(state, [&] {
        loader.clearMemory();
        loader.clearDisk();
    });
}
BENCHMARK(BM_FromServer)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both sides take turns in every iteration, so that the machine's load weighs
// on them alike.
void BM_FromDiskCache(benchmark::State& state) {
    auto& loader = platform::ImageLoader::shared();
    loadAll(state);
    QStringList files;
    for (const QUrl& url : fixture().urls)
        files.append(loader.diskCacheFile(url));
    qint64 loaderNs = 0, bareNs = 0, loaderFaults = 0, bareFaults = 0;
    QList<QImage> kept; // the floor's pictures of the last round
    QElapsedTimer timer;
    for (auto _ : state) {
        loader.clearMemory();
        qint64 faults = minorFaults();
        timer.start();
        loadAll(state);
        loaderNs += timer.nsecsElapsed();
        loaderFaults += minorFaults() - faults;
        kept.clear();
        faults = minorFaults();
        timer.start();
        for (const QString& file : files) {
            QImageReader reader(file);
            kept.append(reader.read());
            if (kept.last().isNull()) state.SkipWithError("a bare decode failed");
        }
        bareNs += timer.nsecsElapsed();
        bareFaults += minorFaults() - faults;
    }
    const double pictures = double(state.iterations()) * PictureCount;
    state.counters["per_picture"] = double(loaderNs) / pictures / 1e9;
    state.counters["per_picture_bare"] = double(bareNs) / pictures / 1e9;
    state.counters["disk_over_bare_decode"] = double(loaderNs) / double(qMax<qint64>(1, bareNs));
    state.counters["faults_per_picture"] = double(loaderFaults) / pictures;
    state.counters["faults_per_picture_bare"] = double(bareFaults) / pictures;
}
BENCHMARK(BM_FromDiskCache)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FromMemoryCache(benchmark::State& state) {
    loadAll(state);
    for (auto _ : state)
        loadAll(state);
    perPicture(state);
}
BENCHMARK(BM_FromMemoryCache)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
