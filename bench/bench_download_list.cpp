// A save of the download list, as a download's start, end, interruption or
// delete makes it, with 2,000 and with 20,000 records of ten pages each: the
// time from the save until the cache file holds it, the processor time it
// takes on every thread, and the longest stretch the main thread was busy in
// one go meanwhile (what the window shows as a freeze). `growth` is the
// processor time at 20,000 over that at 2,000: ten times the records should
// cost about ten times the work, not more (`wall_growth`, the same for the
// time until written, also counts the disk's wait for 20 MB against 2 MB).
// Beside it, where a save's time goes, each step run in turn on one thread,
// and what a quit costs while the list is still to be saved.
#include "BenchCacheFile.h"
#include "BenchDownloads.h"
#include "core/CacheManager.h"
#include "core/FileManager.h"
#include "core/LMRConstant.h"
#include "pictures/DownloadStore.h"
#include "pictures/LMRDownloadListModel.h"
#include "pictures/LMRDownloadManager.h"
#include "pictures/PicturesRecords.h"
#include "platform/base/Configuration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

// A data folder whose download list holds `count` records, stored.
struct Home {
    QTemporaryDir dir;
    explicit Home(int count) {
        platform::Configuration::instance().setDataHome(dir.path());
        auto& store = pictures::DownloadStore::shared();
        store.clear();
        for (const auto& r : benchdownloads::makeRecords(count))
            store.append(r);
        LMRDownloadManager::saveDownloadList();
        CacheManager::flush();
    }
    ~Home() { pictures::DownloadStore::shared().clear(); }
};

// A change the file does not hold yet: the first record's status.
void changeFirstRecord() {
    const auto first = pictures::DownloadStore::shared().records().first();
    first->setStatus(first->status() == LMRDownloadStatusDone ? LMRDownloadStatusInterrupted
                                                              : LMRDownloadStatusDone);
}

struct Timing {
    double untilWrittenMs = 0;
    double cpuMs = 0;          // of every thread of the process
    double longestStallMs = 0; // the longest gap between two turns of the main thread's loop
    double longestWorkMs = 0;  // the most processor time the main thread spent between two turns
    double faults = 0;         // the page faults of every thread (fresh memory touched)
};

double mainThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double processCpuMs() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return (double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

double processFaults() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_minflt);
}

// One save, followed until nothing is left to archive or write, the event
// loop turning meanwhile; a timer firing every millisecond measures the gaps
// between turns.
Timing timeOneSave() {
    auto& store = pictures::DownloadStore::shared();
    changeFirstRecord();
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    double lastWork = mainThreadCpuMs(), longestWork = 0;
    QEventLoop loop;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        const double work = mainThreadCpuMs();
        longestWork = std::max(longestWork, work - lastWork);
        lastWork = work;
        if (!store.isSaving() && !CacheManager::store().hasPendingWrites()) loop.quit();
    });
    const double cpu = processCpuMs(), faults = processFaults();
    clock.start();
    LMRDownloadManager::saveDownloadList();
    beat.start();
    loop.exec();
    return {double(clock.nsecsElapsed()) / 1e6, processCpuMs() - cpu, double(longest) / 1e6, longestWork,
            processFaults() - faults};
}

// What the cache file on disk holds: the number of records of its download
// list and the first one's status (-1 when it holds no list; the benchmark
// is then failed).
std::pair<int, int> storedList(benchmark::State& state) {
    const auto records = benchcache::writtenHolding(state, QLatin1String(LMRConstant::KeyDownloadList))
                             .records<LMRDownloadListModel>();
    return {int(records.size()), records.isEmpty() ? -1 : records.first()->status()};
}

struct Phase {
    double medianMs = 0, medianCpuMs = 0, medianFaults = 0, longestStallMs = 0, longestWorkMs = 0, fileMb = 0;
    QString error;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The medians of `saves` saves (the wait for the disk varies from one write
// to the next on this kind of machine), and the longest stall of any of them.
Phase runPhase(benchmark::State& state, int count, int saves) {
    Phase p;
    Home home(count);
    std::vector<double> times, cpu, faults;
    for (int i = 0; i < saves; ++i) {
        const Timing t = timeOneSave();
        times.push_back(t.untilWrittenMs);
        cpu.push_back(t.cpuMs);
        faults.push_back(t.faults);
        p.longestStallMs = std::max(p.longestStallMs, t.longestStallMs);
        p.longestWorkMs = std::max(p.longestWorkMs, t.longestWorkMs);
    }
    p.medianMs = median(times);
    p.medianCpuMs = median(cpu);
    p.medianFaults = median(faults);
    const auto [stored, status] = storedList(state);
    if (stored != count || status != pictures::DownloadStore::shared().records().first()->status())
        p.error = QStringLiteral("the cache file does not hold the %1 records saved (it holds %2)")
                      .arg(count)
                      .arg(stored);
    p.fileMb = double(QFileInfo(FileManager::plistPath(CacheManager::FileName)).size()) / 1e6;
    return p;
}

void BM_DownloadListSave_2000_and_20000(benchmark::State& state) {
    Phase small, large;
    for (auto _ : state) {
        small = runPhase(state, 2000, 7);
        large = runPhase(state, 20000, 3);
    }
    if (state.error_occurred()) return;
    for (const Phase* p : {&small, &large})
        if (!p->error.isEmpty()) {
            state.SkipWithError(qPrintable(p->error));
            return;
        }
    state.counters["ms_save_2000"] = small.medianMs;
    state.counters["ms_save_20000"] = large.medianMs;
    state.counters["cpu_ms_save_2000"] = small.medianCpuMs;
    state.counters["cpu_ms_save_20000"] = large.medianCpuMs;
    // Fresh memory touched: on a virtual machine a fault can cost tens of
    // microseconds, and then these, not the work, set the two times above.
    state.counters["faults_save_2000"] = small.medianFaults;
    state.counters["faults_save_20000"] = large.medianFaults;
    // The processor time the save takes, on every thread: what the list's
    // length costs, without the disk's wait and other processes' turns.
    state.counters["growth"] = small.medianCpuMs > 0 ? large.medianCpuMs / small.medianCpuMs : 0.0;
    state.counters["wall_growth"] = small.medianMs > 0 ? large.medianMs / small.medianMs : 0.0;
    // What the window shows as a freeze: the longest the main thread worked
    // in one go (its processor time), and the longest gap between its turns
    // (which on a loaded machine also counts the time other processes had).
    state.counters["ms_main_thread_longest_2000"] = small.longestWorkMs;
    state.counters["ms_main_thread_longest_20000"] = large.longestWorkMs;
    state.counters["ms_longest_stall_2000"] = small.longestStallMs;
    state.counters["ms_longest_stall_20000"] = large.longestStallMs;
    state.counters["file_mb_20000"] = large.fileMb;
}
BENCHMARK(BM_DownloadListSave_2000_and_20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The steps of one save, each timed on this thread: copying the records
// (main thread), archiving them (worker), storing the archive (main thread)
// and writing the file, the archive's base64 included (worker, at the end of
// the turn).
void BM_DownloadListSaveSteps(benchmark::State& state) {
    Home home(int(state.range(0)));
    double copyMs = 0, archiveMs = 0, storeMs = 0, writeMs = 0, faults = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        changeFirstRecord();
        t.start();
        QList<LMRDownloadListModelPtr> copies;
        for (const auto& r : pictures::DownloadStore::shared().records())
            copies << r->storedCopy();
        copyMs += double(t.nsecsElapsed()) / 1e6;
        rusage r0{};
        getrusage(RUSAGE_SELF, &r0);
        t.start();
        const auto archived = CacheManager::archive(platform::recordList(copies));
        archiveMs += double(t.nsecsElapsed()) / 1e6;
        rusage r1{};
        getrusage(RUSAGE_SELF, &r1);
        faults += double(r1.ru_minflt - r0.ru_minflt);
        t.start();
        CacheManager::saveArchived(archived, QLatin1String(LMRConstant::KeyDownloadList));
        storeMs += double(t.nsecsElapsed()) / 1e6;
        t.start();
        CacheManager::flush();
        writeMs += double(t.nsecsElapsed()) / 1e6;
    }
    const int stored = storedList(state).first;
    if (state.error_occurred()) return;
    if (stored != state.range(0)) {
        state.SkipWithError("the cache file does not hold the list");
        return;
    }
    const double n = double(state.iterations());
    state.counters["ms_copy"] = copyMs / n;
    state.counters["ms_archive"] = archiveMs / n;
    state.counters["ms_store"] = storeMs / n;
    state.counters["ms_write"] = writeMs / n;
    state.counters["archive_faults"] = faults / n;
}
BENCHMARK(BM_DownloadListSaveSteps)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A quit that comes while the list is still to be saved: the flush that the
// application makes at quit archives the list and writes the file on the main
// thread. `ms_quit_flush` is the time that flush takes; the process ends
// once it has returned.
void BM_QuitWhileSaving(benchmark::State& state) {
    Home home(int(state.range(0)));
    double ms = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        changeFirstRecord();
        LMRDownloadManager::saveDownloadList();
        t.start();
        CacheManager::flush();
        ms += double(t.nsecsElapsed()) / 1e6;
    }
    const auto [stored, status] = storedList(state);
    if (state.error_occurred()) return;
    if (stored != state.range(0) || status != pictures::DownloadStore::shared().records().first()->status()) {
        state.SkipWithError("the cache file does not hold the list as it was at the quit");
        return;
    }
    state.counters["ms_quit_flush"] = ms / double(state.iterations());
}
BENCHMARK(BM_QuitWhileSaving)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pictures::registerPicturesRecords();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
