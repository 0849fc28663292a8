// Saving and reading back 500 user records through the cache store, beside a
// bare libplist parse of the same file: the ratio is the store's own cost.
// The file is parsed once and kept in memory, and an archive's property list
// is kept for the same bytes, so a read costs the decoding of its records only.
// Saves are written at the end of the event loop's turn, which a benchmark's
// loop never reaches: each save here is flushed where it is to be on disk
// (where a floor reads the file, or where a save's cost is measured), and a
// benchmark whose file does not hold what it measures fails.
#include "BenchCacheFile.h"
#include "core/CacheManager.h"
#include "core/FileManager.h"
#include "core/LMRConstant.h"
#include "core/LMRUserInfoModel.h"
#include "pictures/LMRPhotoListModel.h"
#include "pictures/PicturesRecords.h"
#include "platform/base/Configuration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <plist/plist.h>

namespace {

QList<LMRUserInfoModelPtr> makeUsers(int n) {
    QList<LMRUserInfoModelPtr> users;
    for (int i = 0; i < n; ++i) {
        auto u = std::make_shared<LMRUserInfoModel>();
        u->uid = core::UserId(1000 + i);
        u->nickName = QStringLiteral("用户%1").arg(i);
        u->avatar = QStringLiteral("http://img.example/avatar_%1_w100_h100_s2000.jpg").arg(i);
        u->signature = QStringLiteral("签名 %1").arg(i);
        u->levelnum = i % 10;
        u->leveltitle = QStringLiteral("level");
        users.append(u);
    }
    return users;
}

// The cache file and the archive inside it, parsed by libplist alone.
void bareParse(const QByteArray& bytes) {
    plist_t root = nullptr;
    plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    plist_t data = plist_dict_get_item(root, "KeyBench");
    char* raw = nullptr;
    uint64_t len = 0;
    plist_get_data_val(data, &raw, &len);
    plist_t archive = nullptr;
    plist_from_bin(raw, uint32_t(len), &archive);
    benchmark::DoNotOptimize(archive);
    plist_free(archive);
    free(raw);
    plist_free(root);
}

struct Home {
    QTemporaryDir dir;
    Home() { platform::Configuration::instance().setDataHome(dir.path()); }
};

QByteArray fileHolding(benchmark::State& state, const char* key) {
    return benchcache::writtenHolding(state, QLatin1String(key)).bytes;
}

// A save written to the file and read back, each iteration.
void BM_CacheSaveAndRead500(benchmark::State& state) {
    Home home;
    const auto users = makeUsers(500);
    for (auto _ : state) {
        CacheManager::saveRecords(users, "KeyBench");
        CacheManager::flush();
        auto back = CacheManager::records<LMRUserInfoModel>("KeyBench");
        benchmark::DoNotOptimize(back);
    }
    state.counters["file_bytes"] = double(fileHolding(state, "KeyBench").size());
}
BENCHMARK(BM_CacheSaveAndRead500)->Unit(benchmark::kMillisecond);

void BM_CacheRead500(benchmark::State& state) {
    Home home;
    CacheManager::saveRecords(makeUsers(500), "KeyBench");
    if (fileHolding(state, "KeyBench").isEmpty()) return;
    for (auto _ : state) {
        auto back = CacheManager::records<LMRUserInfoModel>("KeyBench");
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_CacheRead500)->Unit(benchmark::kMillisecond);

// The floor: parse the same file with libplist and nothing else.
void BM_BareLibplistParse(benchmark::State& state) {
    Home home;
    CacheManager::saveRecords(makeUsers(500), "KeyBench");
    const QByteArray bytes = fileHolding(state, "KeyBench");
    if (bytes.isEmpty()) return;
    for (auto _ : state)
        bareParse(bytes);
    state.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(BM_BareLibplistParse)->Unit(benchmark::kMillisecond);

// Both in one loop, so the store's overhead over the file format shows as one number.
void BM_StoreOverFormatRatio(benchmark::State& state) {
    Home home;
    CacheManager::saveRecords(makeUsers(500), "KeyBench");
    const QByteArray bytes = fileHolding(state, "KeyBench");
    if (bytes.isEmpty()) return;
    qint64 storeNs = 0, bareNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        auto back = CacheManager::records<LMRUserInfoModel>("KeyBench");
        benchmark::DoNotOptimize(back);
        storeNs += t.nsecsElapsed();
        t.start();
        bareParse(bytes);
        bareNs += t.nsecsElapsed();
    }
    state.counters["store_over_bare"] = bareNs ? double(storeNs) / double(bareNs) : 0.0;
    state.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(BM_StoreOverFormatRatio)->Unit(benchmark::kMillisecond);

// A cache file holding an album list of N cards beside a few small values, as
// the albums tab leaves it: 100 reads of a small value and 10 saves of another,
// each save written (as a save at the end of its turn is), set against one
// bare libplist parse of the same file. With the file kept in memory a read
// costs the same for 500 cards as for 5,000; a save writes the whole file.
QVariantList makeCards(int n) {
    QVariantList cards;
    for (int i = 0; i < n; ++i) {
        auto card = std::make_shared<LMRPhotoListModel>(
            QVariantMap{{"title", QStringLiteral("专辑 %1").arg(i)},
                        {"id", QString::number(100000 + i)},
                        {"coverImage", QStringLiteral("http://img.example/cover_%1_w480_h640.jpg").arg(i)},
                        {"count", QString::number(20 + i % 40)},
                        {"like", QString::number(i * 3)},
                        {"liked", i % 2},
                        {"postTime", 1700000000 + i}});
        cards.append(platform::recordVariant(card));
    }
    return cards;
}

void bareParseFile(const QByteArray& bytes) {
    plist_t root = nullptr;
    plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    benchmark::DoNotOptimize(root);
    plist_free(root);
}

void BM_CardsFile_100Reads10Saves(benchmark::State& state) {
    Home home;
    pictures::registerPicturesRecords();
    CacheManager::saveObjectArray(makeCards(int(state.range(0))), LMRConstant::KeyPhotoList);
    CacheManager::saveValue(QStringLiteral("Mozilla/5.0 (Bench)"), LMRConstant::KeyUserAgent);
    const QByteArray bytes = fileHolding(state, LMRConstant::KeyPhotoList);
    if (bytes.isEmpty()) return;
    qint64 readNs = 0, saveNs = 0, bareNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(CacheManager::valueForKey(LMRConstant::KeyUserAgent));
        readNs += t.nsecsElapsed();
        t.start();
        for (int i = 0; i < 10; ++i) {
            CacheManager::saveValue(i, QStringLiteral("KeyBenchCounter"));
            CacheManager::flush();
        }
        saveNs += t.nsecsElapsed();
        t.start();
        bareParseFile(bytes);
        bareNs += t.nsecsElapsed();
    }
    const double n = double(state.iterations());
    state.counters["file_mb"] = double(bytes.size()) / 1e6;
    state.counters["us_per_read"] = double(readNs) / n / 100 / 1e3;
    state.counters["ms_per_save"] = double(saveNs) / n / 10 / 1e6;
    state.counters["ms_bare_parse"] = double(bareNs) / n / 1e6;
    // All 110 operations over one bare parse of the file: was about 110 before
    // the file was kept in memory (every operation parsed it).
    state.counters["ops_over_bare"] = bareNs ? double(readNs + saveNs) / double(bareNs) : 0.0;
    state.counters["read_over_bare"] = bareNs ? double(readNs) / 100 / double(bareNs) : 0.0;
}
BENCHMARK(BM_CardsFile_100Reads10Saves)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
