// Scrolling a collection view by one screenful, in small steps, laying out
// and painting the visible cells at each step: with 100 items and with
// 100,000. "ratio" is the cost per screenful of the second over the first; it
// stays near 1 because only visible cells exist and the layout answers a
// rectangle without walking every item.
#include "platform/ui/CollectionView.h"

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

// Scrolls one screenful in small steps, painting the viewport at each step;
// returns the nanoseconds taken.
struct Scroller {
    Fixture& f;
    qreal lo, hi, y, direction = 1;
    explicit Scroller(Fixture& fixture) : f(fixture) {
        // A window of the content around its middle, scrolled back and forth.
        const qreal max = f.view->maximumContentOffset().y();
        lo = qMax<qreal>(0, max / 2 - 1500);
        hi = qMin<qreal>(max, lo + 3000);
        y = lo;
    }
    qint64 screenful() {
        const int steps = 16;
        const qreal step = 667.0 / steps;
        QElapsedTimer timer;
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
        return timer.nsecsElapsed();
    }
};

// Both lists take turns in every iteration, so that the machine's load
// weighs on them alike; the time shown is that of both screenfuls.
void BM_ScrollOneScreenful_100_vs_100000(benchmark::State& state) {
    Fixture small(100), large(100000);
    Scroller a(small), b(large);
    qint64 nsSmall = 0, nsLarge = 0;
    for (auto _ : state) {
        nsSmall += a.screenful();
        nsLarge += b.screenful();
    }
    const double n = double(state.iterations());
    state.counters["us_per_screenful_100"] = double(nsSmall) / n / 1000.0;
    state.counters["us_per_screenful_100000"] = double(nsLarge) / n / 1000.0;
    state.counters["ratio"] = double(nsLarge) / double(qMax<qint64>(1, nsSmall));
    state.counters["cells_alive_100000"] =
        double(large.view->visibleCells().size() + large.view->pooledViewCount());
}
BENCHMARK(BM_ScrollOneScreenful_100_vs_100000)->Unit(benchmark::kMicrosecond);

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
