// The guess game's tonal filter on a 2000 x 2000 picture, against Qt's own
// conversion of the same picture to 8-bit grey, in the same run. "ratio" is
// the filter's time over the conversion's; a scan-line loop with a lookup
// table stays at or below 1.
#include "platform/ui/PhotoFilter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

QImage picture() {
    QImage image(2000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF);
    }
    return image;
}

void BM_TonalVsGrayscale8(benchmark::State& state) {
    const QImage image = picture();
    qint64 nsFilter = 0, nsGrey = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        // Both take turns in every iteration, so the machine's load hits them alike.
        t.start();
        QImage tonal = platform::PhotoFilter::apply(QStringLiteral("CIPhotoEffectTonal"), image);
        benchmark::DoNotOptimize(tonal.constBits());
        nsFilter += t.nsecsElapsed();
        t.start();
        QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        benchmark::DoNotOptimize(grey.constBits());
        nsGrey += t.nsecsElapsed();
    }
    const double n = double(state.iterations());
    state.counters["ms_tonal"] = double(nsFilter) / n / 1e6;
    state.counters["ms_grayscale8"] = double(nsGrey) / n / 1e6;
    state.counters["ratio"] = double(nsFilter) / double(qMax<qint64>(1, nsGrey));
}
BENCHMARK(BM_TonalVsGrayscale8)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
