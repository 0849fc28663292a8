// The daily lists' writes, each beside a bare cache save of the same data:
// a page of 20 posts landing on 500 held (records read, heights measured,
// the 520 saved), and a like of a post held by the ten cached lists of 200
// posts each. The ratios are what the lists add to the store's own cost.
// Saves coalesce to the end of the event-loop turn, so every side counts
// the turn's end too: until the file holds what it saved. A benchmark whose file
// does not then hold what it wrote fails.
#include "BenchCacheFile.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "core/ReactionStore.h"
#include "daily_news/DailyCache.h"
#include "daily_news/DailyNewsModule.h"
#include "daily_news/LMRDailyWallListModel.h"
#include "daily_news/NewsRecords.h"
#include "platform/base/Configuration.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

QVariantMap postJson(int id) {
    return {{"id", id},
            {"picture", QStringLiteral("http://img.example/d%1_w600_h900_s1000.jpg").arg(id)},
            {"createTime", 1600000000 + id},
            {"uid", 1000 + id % 12},
            {"avatar", QStringLiteral("http://img.example/a%1_w100_h100_s10.jpg").arg(id % 12)},
            {"nickname", QStringLiteral("用户%1").arg(id % 12)},
            {"content", QStringLiteral("今天去了#漫展#，人很多，拍了好多照片 %1").arg(id)},
            {"liked", 0},
            {"likedNum", id % 50},
            {"comments", id % 9},
            {"type", id % 7}};
}

QList<LMRDailyWallListModelPtr> posts(int from, int n) {
    QList<LMRDailyWallListModelPtr> out;
    for (int i = 0; i < n; ++i) {
        auto p = std::make_shared<LMRDailyWallListModel>(postJson(from - i));
        p->computeHeights(true);
        out << p;
    }
    return out;
}

// Ends the event-loop turn and waits, without spinning, until the file holds
// what it saved: the reaction store's changes of the lists (made off the main
// thread from the end of the turn on) and the cache's write of the file.
void endTurn() {
    QEventLoop loop;
    bool done = false;
    reactions::Store::shared().whenWritten([&] {
        done = true;
        loop.quit();
    });
    if (!done) loop.exec();
}

// Processor time of the calling thread, and of the whole process.
qint64 cpuNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct Home {
    QTemporaryDir dir;
    Home() { platform::Configuration::instance().setDataHome(dir.path()); }
};

void BM_PageOf20On500OverBareSave(benchmark::State& state) {
    Home home;
    const QList<LMRDailyWallListModelPtr> held = posts(10000, 500);
    QVariantList page;
    for (int i = 0; i < 20; ++i)
        page << postJson(9000 - i);
    const QList<LMRDailyWallListModelPtr> all = held + posts(9000, 20);
    qint64 pageNs = 0, bareNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        QList<LMRDailyWallListModelPtr> items = held;
        for (const auto& p : recordsOfArray<LMRDailyWallListModel>(page)) {
            p->computeHeights(true);
            items << p;
        }
        CacheManager::saveRecords(items, daily::typeKey(0));
        endTurn();
        pageNs += t.nsecsElapsed();
        t.start();
        CacheManager::saveRecords(all, daily::typeKey(0));
        endTurn();
        bareNs += t.nsecsElapsed();
    }
    const auto written =
        benchcache::writtenHolding(state, daily::typeKey(0)).records<LMRDailyWallListModel>();
    if (!state.error_occurred() && written.size() != all.size())
        state.SkipWithError("the cache file does not hold the page's list");
    state.counters["page_over_bare_save"] = bareNs ? double(pageNs) / double(bareNs) : 0.0;
}
BENCHMARK(BM_PageOf20On500OverBareSave)->Unit(benchmark::kMillisecond);

// A like of a post that the ten cached lists hold: the store's tap and
// everything until the file holds the like in every list (the lists follow
// the store and are changed and archived off the main thread from the end of
// the tap's turn on, then the file is written on the cache's writing thread).
// `like_gui_thread_ms` is what a like costs the GUI thread: its processor time
// from the tap until the file holds it; `like_writer_threads_ms` the processor
// time of the other threads meanwhile (the lists' changes and the file's
// write). `rewrite_over_one_save`: the time until the file holds the like,
// over one save of one list written the same way. Beside them, not judged:
// a flush of the cache that follows (before background or quit), over the
// same one save.
void BM_LikeRewriteOfTenListsOverOneSave(benchmark::State& state) {
    Home home;
    const QList<LMRDailyWallListModelPtr> list = posts(10000, 200);
    for (const QString& key : daily::allListKeys())
        CacheManager::saveRecords(list, key);
    CacheManager::flush();
    const LMRDailyWallListModelPtr post = list.at(100);
    reactions::Store& store = reactions::Store::shared();
    qint64 likeNs = 0, flushNs = 0, bareNs = 0, guiCpuNs = 0, allCpuNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        const qint64 gui = cpuNs(CLOCK_THREAD_CPUTIME_ID), all = cpuNs(CLOCK_PROCESS_CPUTIME_ID);
        t.start();
        store.tap(post->Id, daily::likeState(*post), {});
        endTurn();
        likeNs += t.nsecsElapsed();
        guiCpuNs += cpuNs(CLOCK_THREAD_CPUTIME_ID) - gui;
        allCpuNs += cpuNs(CLOCK_PROCESS_CPUTIME_ID) - all;
        t.start();
        CacheManager::flush();
        flushNs += t.nsecsElapsed();
        t.start();
        CacheManager::saveRecords(list, daily::typeKey(0));
        endTurn();
        bareNs += t.nsecsElapsed();
    }
    // The like is in every list that holds the post (but the one the bare
    // save rewrote), as the file holds them.
    const QString likedList = daily::allListKeys().last();
    const auto stored = benchcache::writtenHolding(state, likedList).records<LMRDailyWallListModel>();
    const auto liked = store.state(post->Id);
    if (!state.error_occurred() &&
        (stored.size() != list.size() || !liked || daily::likeState(*stored.at(100)) != *liked))
        state.SkipWithError("the cache file's lists do not hold the like");
    const double likes = double(qMax<qint64>(1, state.iterations()));
    state.counters["like_gui_thread_ms"] = double(guiCpuNs) / likes / 1e6;
    state.counters["like_writer_threads_ms"] = double(allCpuNs - guiCpuNs) / likes / 1e6;
    state.counters["rewrite_over_one_save"] = bareNs ? double(likeNs) / double(bareNs) : 0.0;
    state.counters["writeback_at_flush_over_one_save"] = bareNs ? double(flushNs) / double(bareNs) : 0.0;
}
BENCHMARK(BM_LikeRewriteOfTenListsOverOneSave)->Unit(benchmark::kMillisecond);

// The article page keeps every article fetched in the same cache file, so each
// list save writes them too: a page of 20 posts saved beside 200 articles of
// 20 KB, over the same save beside none.
void BM_PageSaveBeside200ArticlesOverNone(benchmark::State& state) {
    Home home;
    const QList<LMRDailyWallListModelPtr> page = posts(10000, 20);
    QVariantMap articles;
    const QString body = QStringLiteral("<p>%1</p>").arg(QString(20 * 1024 - 7, QLatin1Char('x')));
    for (int i = 0; i < 200; ++i) {
        auto a = std::make_shared<LMRNewsDetailModel>(QVariantMap{{"id", 5000 + i},
                                                                  {"title", QStringLiteral("文章%1").arg(i)},
                                                                  {"content", body},
                                                                  {"time", 1600000000}});
        articles.insert(a->pid.toString(), QVariant::fromValue<platform::CodablePtr>(a));
    }
    const QString key = QString::fromLatin1(LMRConstant::KeyNewsDetail);
    qint64 besideNs = 0, aloneNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        state.PauseTiming();
        CacheManager::saveObjectValue(articles, key);
        endTurn();
        state.ResumeTiming();
        t.start();
        CacheManager::saveRecords(page, daily::typeKey(0));
        endTurn();
        besideNs += t.nsecsElapsed();
        state.PauseTiming();
        CacheManager::removeObjectForKey(key);
        endTurn();
        state.ResumeTiming();
        t.start();
        CacheManager::saveRecords(page, daily::typeKey(0));
        endTurn();
        aloneNs += t.nsecsElapsed();
    }
    const auto written =
        benchcache::writtenHolding(state, daily::typeKey(0)).records<LMRDailyWallListModel>();
    if (!state.error_occurred() && written.size() != page.size())
        state.SkipWithError("the cache file does not hold the page");
    state.counters["beside_articles_over_none"] = aloneNs ? double(besideNs) / double(aloneNs) : 0.0;
}
BENCHMARK(BM_PageSaveBeside200ArticlesOverNone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    daily::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
