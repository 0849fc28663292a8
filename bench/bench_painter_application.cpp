// The painter application's multipart body: nine 4000 × 3000 pictures
// encoded at JPEG quality 0.7 into their "upfile[i]" parts, beside nine bare
// QImage JPEG encodes of the same pictures at the same quality. Counter
// ratio: the body's time over the bare encodes' (the parts' bookkeeping on
// top of the encoding).
#include "core/HTTPRequestClient.h"
#include "originals/OriginalsRequests.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

QList<QImage> photos() {
    QList<QImage> out;
    for (int i = 0; i < 9; ++i) {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 4000, 3000);
        g.setColorAt(0, QColor::fromHsv(i * 40, 180, 230));
        g.setColorAt(1, QColor::fromHsv((i * 40 + 120) % 360, 200, 90));
        p.fillRect(image.rect(), g);
        for (int k = 0; k < 200; ++k)
            p.drawEllipse(QPointF((k * 97 + i * 31) % 4000, (k * 53) % 3000), 40 + k % 90, 30 + k % 70);
        out << image;
    }
    return out;
}

void BM_ApplicationBodyVsBareEncodes(benchmark::State& state) {
    const QList<QImage> pictures = photos();
    qint64 nsBody = 0, nsBare = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        // Both take turns in every iteration, so the machine's load hits them alike.
        t.start();
        MultipartFormData form;
        originals::appendApplicationPictures(pictures, form);
        benchmark::DoNotOptimize(form.parts().size());
        nsBody += t.nsecsElapsed();
        t.start();
        for (const QImage& picture : pictures) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "JPG", 70);
            benchmark::DoNotOptimize(bytes.size());
        }
        nsBare += t.nsecsElapsed();
    }
    const double n = double(state.iterations());
    state.counters["ms_body"] = double(nsBody) / n / 1e6;
    state.counters["ms_bare"] = double(nsBare) / n / 1e6;
    state.counters["ratio"] = double(nsBody) / double(qMax<qint64>(1, nsBare));
}
BENCHMARK(BM_ApplicationBodyVsBareEncodes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
