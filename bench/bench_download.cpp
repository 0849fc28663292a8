// Downloading an album of 40 pictures (the cover, then a thumbnail and a large
// picture per page, one file at a time) from a loopback server, beside curl
// fetching the same URLs in sequence into files. The counter
// `engine_over_curl` is the ratio of the two; without curl that half is
// skipped.
#include "BenchPictures.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "pictures/LMRDownloadListModel.h"
#include "pictures/PicturesRecords.h"
#include "platform/Configuration.h"
#include "platform/NotificationCenter.h"
#include "shell/Function.h"
#include "support/FakeApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int PictureCount = 40;

struct Fixture {
    QTemporaryDir home;
    QTemporaryDir curlOut;
    testsupport::FakeApi api;
    QVariantMap album;
    QStringList urls; // what the engine fetches, in its order
    QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));

    Fixture() {
        platform::Configuration::instance().setDataHome(home.path());
        registerPicturesRecords();
        QVariantList images;
        QStringList pages;
        for (int i = 0; i <= PictureCount; ++i) {
            const QString path = QStringLiteral("/img/bench_%1_w480_h640.jpg").arg(i);
            api.on("GET", path, testsupport::FakeReply::raw(benchpictures::makeJpeg(i), "image/jpeg"));
            pages.append(api.baseUrl() + path);
            if (i > 0) images.append(api.baseUrl() + path);
        }
        album = {{"id", "9001"},
                 {"title", "bench"},
                 {"coverImage", pages.first()},
                 {"fileName", "bench_album"},
                 {"images", images}};
        urls.append(Function::cutPhotoWithURL(pages.first(), 3));
        for (int i = 0; i <= PictureCount; ++i)
            urls << Function::cutPhotoWithURL(pages[i], i == 0 ? 0 : 1)
                 << Function::cutPhotoWithURL(pages[i], 4);
    }
};

std::unique_ptr<Fixture> g_fixture;

Fixture& fixture() {
    if (!g_fixture) g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

bool downloadAlbum() {
    auto& f = fixture();
    QDir(QDir(f.home.path()).filePath("Library/Info/LMRDownload")).removeRecursively();
    auto record = std::make_shared<LMRDownloadListModel>(f.album);
    auto& list = LMRConfigManager::sharedInstance()->downloadList();
    list.clear();
    list.append(record);
    QObject owner;
    QEventLoop loop;
    auto& nc = platform::NotificationCenter::defaultCenter();
    nc.addObserver(&owner, LMRConstant::NotificationNameDownloadDone,
                   [&](const platform::Notification&) { loop.quit(); });
    nc.addObserver(&owner, LMRConstant::NotificationNameDownloading, [&](const platform::Notification&) {
        if (record->status() == LMRDownloadStatusInterrupted) loop.quit();
    });
    record->downloadImages();
    if (record->isRunning()) loop.exec();
    return record->status() == LMRDownloadStatusDone;
}

bool curlAll() {
    auto& f = fixture();
    QStringList args{QStringLiteral("--silent"), QStringLiteral("--fail")};
    for (int i = 0; i < f.urls.size(); ++i)
        args << QStringLiteral("-o") << QDir(f.curlOut.path()).filePath(QString::number(i)) << f.urls[i];
    QProcess curl;
    curl.start(f.curl, args);
    return curl.waitForFinished(120000) && curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
}

void BM_EngineDownloadsAlbum(benchmark::State& state) {
    for (auto _ : state)
        if (!downloadAlbum()) state.SkipWithError("the download did not complete");
    state.counters["files"] = double(fixture().urls.size());
}
BENCHMARK(BM_EngineDownloadsAlbum)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlFetchesSameFiles(benchmark::State& state) {
    if (fixture().curl.isEmpty()) {
        state.SkipWithError("curl is not installed");
        return;
    }
    for (auto _ : state)
        if (!curlAll()) state.SkipWithError("curl failed");
}
BENCHMARK(BM_CurlFetchesSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in one loop, so the engine's cost over a plain sequential fetch shows as one number.
void BM_EngineOverCurlRatio(benchmark::State& state) {
    if (fixture().curl.isEmpty()) {
        state.SkipWithError("curl is not installed");
        return;
    }
    qint64 engineNs = 0, curlNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        const bool engineOk = downloadAlbum();
        engineNs += t.nsecsElapsed();
        t.start();
        const bool curlOk = curlAll();
        curlNs += t.nsecsElapsed();
        if (!engineOk || !curlOk) state.SkipWithError("a fetch failed");
    }
    state.counters["engine_over_curl"] = curlNs ? double(engineNs) / double(curlNs) : 0.0;
}
BENCHMARK(BM_EngineOverCurlRatio)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LMRConfigManager::sharedInstance()->downloadList().clear();
    g_fixture.reset();
    return 0;
}
