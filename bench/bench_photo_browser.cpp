// Paging through an album of local picture files in the photo browser, one
// page after the other, each time until the new page shows its picture (read
// and decoded off the main thread), with 100 photos and with 1,000.
// Counters:
//   per_page       time of one page change, picture shown
//   pages          most page views alive at once (shown and kept for reuse)
//   pictures       most full-size pictures held at once
//   rss_growth_MB  most the resident memory grew over the pass, sampled at each
//                  page (after a short warm-up pass, so that it measures the
//                  browser rather than the allocator filling its pools)
// None of them should grow with the album's length.
#include "BenchPictures.h"
#include "pictures/photobrowser/XJPhotoBrowser.h"
#include "pictures/photobrowser/XJZoomingScrollView.h"
#include "platform/base/Configuration.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kDistinctPictures = 8;

// Resident memory of the process in kB.
qint64 residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

class LocalAlbum : public XJPhotoBrowserDelegate {
public:
    std::vector<XJPhoto::Ptr> photos;
    std::size_t numberOfPhotosInPhotoBrowser(XJPhotoBrowser*) override { return photos.size(); }
    XJPhoto::Ptr photoAtIndex(XJPhotoBrowser*, std::size_t index) override { return photos.at(index); }
};

// The album's files, written once for the longest album.
struct Files {
    QTemporaryDir dir;
    QStringList paths;
    explicit Files(int count) {
        QList<QByteArray> jpegs;
        for (int i = 0; i < kDistinctPictures; ++i)
            jpegs << benchpictures::makeJpeg(i, 750, 1000);
        for (int i = 0; i < count; ++i) {
            const QString path = dir.filePath(QStringLiteral("%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(jpegs.at(i % kDistinctPictures));
            paths << path;
        }
    }
};

Files& files() {
    static Files f(1000);
    return f;
}

XJZoomingScrollView* pageAt(XJPhotoBrowser* browser, std::size_t index) {
    for (XJZoomingScrollView* page : browser->visiblePages())
        if (page->index() == index) return page;
    return nullptr;
}

void waitForPicture(XJPhotoBrowser* browser, std::size_t index) {
    for (;;) {
        XJZoomingScrollView* page = pageAt(browser, index);
        if (page && (!page->photoImageView()->image().isNull() || page->loadingError())) return;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void BM_PageThroughLocalAlbum(benchmark::State& state) {
    const auto count = std::size_t(state.range(0));
    QTemporaryDir home;
    platform::Configuration::instance().setDataHome(home.path());
    LocalAlbum album;
    for (std::size_t i = 0; i < count; ++i)
        album.photos.push_back(XJPhoto::photoWithFilePath(files().paths.at(int(i))));

    platform::Window window;
    auto* nav = new platform::NavigationController(new platform::ViewController);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    auto* browser = new XJPhotoBrowser(&album);
    nav->pushViewController(browser, false);
    waitForPicture(browser, 0);
    // Warm-up, so that the allocator has grown its pools before memory is sampled.
    for (std::size_t i = 1; i < qMin<std::size_t>(count, 60); ++i) {
        browser->pagingScrollView()->setContentOffset(browser->contentOffsetForPageAtIndex(i));
        waitForPicture(browser, i);
    }
    browser->setCurrentPhotoIndex(0);
    waitForPicture(browser, 0);

    int mostPages = 0, mostPictures = 0;
    qint64 growthKb = 0;
    std::size_t pagesTurned = 0;
    const qint64 startKb = residentKb();
    for (auto _ : state) {
        for (std::size_t i = 1; i < count; ++i) {
            browser->pagingScrollView()->setContentOffset(browser->contentOffsetForPageAtIndex(i));
            waitForPicture(browser, i);
            ++pagesTurned;
            state.PauseTiming();
            mostPages = qMax(mostPages, int(browser->visiblePages().size()) + browser->recycledPageCount());
            int pictures = 0;
            for (std::size_t j : browser->fetchedPhotoIndices())
                pictures += !album.photos[j]->underlyingImage().isNull();
            mostPictures = qMax(mostPictures, pictures);
            growthKb = qMax(growthKb, residentKb() - startKb);
            state.ResumeTiming();
        }
        state.PauseTiming();
        browser->setCurrentPhotoIndex(0);
        waitForPicture(browser, 0);
        state.ResumeTiming();
    }
    state.counters["per_page"] =
        benchmark::Counter(double(pagesTurned), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pages"] = mostPages;
    state.counters["pictures"] = mostPictures;
    state.counters["rss_growth_MB"] = double(growthKb) / 1024.0;
}
BENCHMARK(BM_PageThroughLocalAlbum)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
