// Scrolling a collection view by one screenful, in small steps, laying out
// and painting the visible cells at each step: once with 100 items and once
// with 100,000. The second reports its cost per screenful as a ratio of the
// first's ("ratio_to_100"); it stays near 1 because only visible cells exist
// and the layout answers a rectangle without walking every item.
#include "platform/CollectionView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace platform;

namespace {

class CardCell : public CollectionViewCell {
public:
    QLabel* title;
    QLabel* count;
    CardCell() : title(new QLabel(contentView())), count(new QLabel(contentView())) {
        title->setGeometry(8, 8, 100, 20);
        count->setGeometry(8, 30, 60, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF3, 0xF3, 0xF3));
        p.fillRect(rect().adjusted(4, 52, -4, -4), QColor(0x5E, 0xCD, 0xFF));
    }
};

class Cards : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    int count = 0;
    int numberOfItemsInSection(CollectionView*, int) override { return count; }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* cv, const IndexPath& ip) override {
        auto* cell = static_cast<CardCell*>(cv->dequeueReusableCell("card", ip));
        cell->title->setText(QStringLiteral("图集 %1").arg(ip.item));
        cell->count->setText(QString::number(ip.item % 97));
        return cell;
    }
    // Sized by the delegate, as the app's lists are.
    std::optional<QSizeF> sizeForItemAtIndexPath(CollectionView*, const IndexPath& ip) override {
        return QSizeF(119, ip.item % 5 == 0 ? 160 : 119);
    }
};

struct Fixture {
    QWidget host;
    Cards cards;
    CollectionView* view;
    QImage canvas{375, 667, QImage::Format_ARGB32_Premultiplied};

    explicit Fixture(int count) {
        host.resize(375, 667);
        view = new CollectionView(nullptr, &host);
        view->setGeometry(host.rect());
        view->registerCell<CardCell>("card");
        view->flowLayout()->setMinimumLineSpacing(8);
        view->flowLayout()->setMinimumInteritemSpacing(8);
        cards.count = count;
        view->setDelegate(&cards);
        view->setDataSource(&cards);
        host.show();
        QCoreApplication::processEvents();
    }
};

double g_perScreenful100 = 0;

void BM_ScrollOneScreenful(benchmark::State& state) {
    const int count = int(state.range(0));
    Fixture f(count);
    // A window of the content around its middle, scrolled back and forth.
    const qreal max = f.view->maximumContentOffset().y();
    const qreal lo = qMax<qreal>(0, max / 2 - 1500), hi = qMin<qreal>(max, lo + 3000);
    const int steps = 16;
    const qreal step = 667.0 / steps;
    qreal y = lo, direction = 1;
    QElapsedTimer timer;
    qint64 ns = 0;
    for (auto _ : state) {
        timer.start();
        for (int i = 0; i < steps; ++i) {
            y += direction * step;
            if (y > hi || y < lo) {
                direction = -direction;
                y += 2 * direction * step;
            }
            f.view->setContentOffset({0, y});
            f.view->viewport()->render(&f.canvas);
        }
        ns += timer.nsecsElapsed();
    }
    const double perScreenful = double(ns) / double(state.iterations());
    if (count == 100)
        g_perScreenful100 = perScreenful;
    else if (g_perScreenful100 > 0)
        state.counters["ratio_to_100"] = perScreenful / g_perScreenful100;
    state.counters["cells_alive"] = double(f.view->visibleCells().size() + f.view->pooledViewCount());
}
BENCHMARK(BM_ScrollOneScreenful)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Laying out the whole list again (reload), for scale: this one does grow
// with the number of items, as every item's size is asked once.
void BM_Reload(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    for (auto _ : state)
        f.view->reloadData();
}
BENCHMARK(BM_Reload)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
