// One GET through the request factory (new client, user agent from the
// cache file, product header, common parameters, envelope parse) beside a
// bare QNetworkAccessManager GET to the same local server, the two taking
// turns. Counters: ratio_to_bare, the factory's wall time per request over
// the bare one's (both mostly the round trip), and cpu_ratio_to_bare, the
// same for the main thread's processor time (the client-side cost).
#include "core/CacheManager.h"
#include "core/HTTPManager.h"
#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"
#include "platform/base/Configuration.h"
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

// One bare GET, as the baseline makes it. Neither side is inlined, so that
// callgrind can count each (--toggle-collect='*bareRequest*', '*factoryRequest*').
[[gnu::noinline]] void bareRequest(QNetworkAccessManager& nam) {
    QEventLoop loop;
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(url())));
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    benchmark::DoNotOptimize(reply->readAll());
    reply->deleteLater();
}

void BM_BareNetworkAccessManager(benchmark::State& state) {
    QNetworkAccessManager nam;
    for (auto _ : state)
        bareRequest(nam);
}
BENCHMARK(BM_BareNetworkAccessManager)->Unit(benchmark::kMicrosecond);

[[gnu::noinline]] void factoryRequest() {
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
}

// The factory's request and a bare one take turns in every iteration, so the
// machine's load hits both alike; the ratios are of their sums. The time
// reported is the factory's and the bare request's together.
void BM_FactoryRequest(benchmark::State& state) {
    QNetworkAccessManager nam;
    PerRequest factory, bare;
    const auto timed = [](PerRequest& sum, const auto& once) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuNs();
        once();
        sum.cpuNs += threadCpuNs() - cpuStart;
        sum.wallNs +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        timed(bare, [&] { bareRequest(nam); });
        timed(factory, factoryRequest);
    }
    if (bare.wallNs > 0 && bare.cpuNs > 0) {
        state.counters["ratio_to_bare"] = factory.wallNs / bare.wallNs;
        state.counters["cpu_ratio_to_bare"] = factory.cpuNs / bare.cpuNs;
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
