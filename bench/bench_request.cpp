// One GET through the request factory (new client, user agent from the
// cache file, product header, common parameters, envelope parse) beside a
// bare QNetworkAccessManager GET to the same local server. Counters:
// ratio_to_bare, the factory's wall time per request over the bare one's
// (both mostly the round trip), and cpu_ratio_to_bare, the same for the
// main thread's processor time (the client-side cost).
#include "core/CacheManager.h"
#include "core/HTTPManager.h"
#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"
#include "platform/Configuration.h"
#include "shell/Function.h"
#include "support/FakeApi.h"
#include "support/TestHelpers.h"

#include <QApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

namespace {

testsupport::FakeApi* api = nullptr;
double bareNsPerRequest = 0;
double bareCpuNsPerRequest = 0;

double threadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

struct PerRequest {
    double wallNs = 0;
    double cpuNs = 0;
};

QString url() {
    return api->baseUrl() + QStringLiteral("/picture/special");
}

template <class F> PerRequest timedLoop(benchmark::State& state, F&& once) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuNs();
    for (auto _ : state)
        once();
    const double cpu = threadCpuNs() - cpuStart;
    const auto ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double n = state.iterations() ? double(state.iterations()) : 1;
    return {ns / n, cpu / n};
}

void BM_BareNetworkAccessManager(benchmark::State& state) {
    QNetworkAccessManager nam;
    const PerRequest bare = timedLoop(state, [&] {
        QEventLoop loop;
        QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(url())));
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        benchmark::DoNotOptimize(reply->readAll());
        reply->deleteLater();
    });
    bareNsPerRequest = bare.wallNs;
    bareCpuNsPerRequest = bare.cpuNs;
}
BENCHMARK(BM_BareNetworkAccessManager)->Unit(benchmark::kMicrosecond);

void BM_FactoryRequest(benchmark::State& state) {
    const PerRequest factory = timedLoop(state, [&] {
        QEventLoop loop;
        bool ok = false;
        HTTPManager::manager()->GET(
            url(), Function::commonParameters({{"lastId", 120}}),
            [&](const ReplyEnvelope& reply) {
                ok = reply.isSuccess();
                loop.quit();
            },
            [&](const HTTPOperationPtr&, const HTTPError&) { loop.quit(); });
        loop.exec();
        benchmark::DoNotOptimize(ok);
    });
    if (bareNsPerRequest > 0 && bareCpuNsPerRequest > 0) {
        state.counters["ratio_to_bare"] = factory.wallNs / bareNsPerRequest;
        state.counters["cpu_ratio_to_bare"] = factory.cpuNs / bareCpuNsPerRequest;
    }
}
BENCHMARK(BM_FactoryRequest)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    testsupport::installTestDefaults();
    testsupport::FreshHome home;
    testsupport::FakeApi server;
    api = &server;
    server.useForAllHosts();
    server.on(
        "GET", "/picture/special",
        testsupport::FakeReply::json(QByteArray(R"({"code":1,"msg":"ok","data":[{"id":1,"title":"a"}]})")));
    // The installation has read its user agent already, as after its first request.
    CacheManager::saveValue(QStringLiteral("Mozilla/5.0 (Bench)"), LMRConstant::KeyUserAgent);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
