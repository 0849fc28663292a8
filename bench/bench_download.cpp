// Downloading an album of 40 pictures (the cover, then a thumbnail and a large
// picture per page, one file at a time) from a loopback server that keeps its
// connections open, as the picture hosts do, beside curl fetching the same
// URLs in sequence into files (one curl, which also keeps its connection).
// The counter `engine_over_curl` is the ratio of the two; `connections` is how
// many connections the engine opened for the album's files. curl is one of
// the packages ./dev installs: without it the curl half fails.
#include "BenchPictures.h"
#include "core/LMRConstant.h"
#include "pictures/DownloadStore.h"
#include "pictures/LMRDownloadListModel.h"
#include "pictures/PicturesRecords.h"
#include "platform/base/Configuration.h"
#include "platform/base/NotificationCenter.h"
#include "shell/Function.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

constexpr int PictureCount = 40;

// Serves fixed files on 127.0.0.1 and keeps connections open between
// requests; counts the connections it was asked on.
class PictureServer {
public:
    PictureServer() {
        m_server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_peers.insert(req.remote_port);
            }
            const auto it = m_files.find(req.path);
            if (it == m_files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "image/jpeg");
        });
        m_server.set_tcp_nodelay(true); // no wait for the ACK between the header and the body
        m_server.set_keep_alive_max_count(100000);
        m_server.set_keep_alive_timeout(2);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~PictureServer() {
        m_server.stop();
        m_thread.join();
    }
    // Before the first request only.
    void serve(const QString& path, const QByteArray& bytes) {
        m_files[path.toStdString()] = bytes.toStdString();
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    int connectionsSinceLastAsked() {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int n = int(m_peers.size());
        m_peers.clear();
        return n;
    }

private:
    httplib::Server m_server;
    std::map<std::string, std::string> m_files;
    std::mutex m_mutex;
    std::set<int> m_peers;
    int m_port = 0;
    std::thread m_thread;
};

struct Fixture {
    QTemporaryDir home;
    QTemporaryDir curlOut;
    PictureServer api;
    QVariantMap album;
    QStringList urls; // what the engine fetches, in its order
    QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));

    Fixture() {
        platform::Configuration::instance().setDataHome(home.path());
        pictures::registerPicturesRecords();
        QVariantList images;
        QStringList pages;
        for (int i = 0; i <= PictureCount; ++i) {
            const QString path = QStringLiteral("/img/bench_%1_w480_h640.jpg").arg(i);
            api.serve(path, benchpictures::makeJpeg(i));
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
    auto& list = pictures::DownloadStore::shared();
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
    fixture().api.connectionsSinceLastAsked();
    for (auto _ : state)
        if (!downloadAlbum()) state.SkipWithError("the download did not complete");
    state.counters["files"] = double(fixture().urls.size());
    state.counters["connections"] =
        double(fixture().api.connectionsSinceLastAsked()) / double(qMax<qint64>(1, state.iterations()));
}
BENCHMARK(BM_EngineDownloadsAlbum)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlFetchesSameFiles(benchmark::State& state) {
    if (fixture().curl.isEmpty()) {
        state.SkipWithError("curl is missing; ./dev installs it");
        return;
    }
    for (auto _ : state)
        if (!curlAll()) state.SkipWithError("curl failed");
}
BENCHMARK(BM_CurlFetchesSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in one loop, so the engine's cost over a plain sequential fetch shows as one number.
void BM_EngineOverCurlRatio(benchmark::State& state) {
    if (fixture().curl.isEmpty()) {
        state.SkipWithError("curl is missing; ./dev installs it");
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
    pictures::DownloadStore::shared().clear();
    g_fixture.reset();
    return 0;
}
