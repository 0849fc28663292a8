// Scrolling the two picture feeds, the paintings feed and the daily wall, a screenful at a time with 1,000
// items and with 100, their pictures and avatars served by a loopback server. At each screenful the visible
// cells' pictures are waited for and the viewport painted. Both lists show the posts held in the cache; the
// server refuses their pages, so the lists stay as they are. Counters:
//   feed_1000_over_100  time per screenful, 1,000 items over 100 (medians, so
//                       that a moment of load on the machine does not weigh)
//   gui_thread_decodes  pictures (JPEG or PNG) decoded on the GUI thread
//                       while the lists scrolled, over all runs of the
//                       benchmark, the warm-up passes included
//   decodes             pictures decoded on any thread meanwhile
//   per_screenful_100, per_screenful_1000   the medians
#include "BenchPictures.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "daily_news/DailyNewsModule.h"
#include "daily_news/LMRDailyLists.h"
#include "daily_news/LMRDailyWallListModel.h"
#include "originals/LMROriginalPaintingCollectionView.h"
#include "originals/OriginalsModule.h"
#include "originals/OriginalsRecords.h"
#include "originals/PaintingSizes.h"
#include "platform/base/Configuration.h"
#include "platform/ui/ImageView.h"
#include "shell/ShellRecords.h"
#include "support/FakeApi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <memory>
#include <pthread.h>
#include <vector>

// Every JPEG and PNG decode of the process passes through these two calls of
// the system's libraries (the image plugins call them across library
// boundaries), so defining them here, exported, counts the decodes whatever
// code started them.
namespace {
pthread_t g_guiThread;
std::atomic<int> g_guiThreadDecodes{0};
std::atomic<int> g_decodes{0};

void countDecode() {
    ++g_decodes;
    if (pthread_equal(pthread_self(), g_guiThread)) ++g_guiThreadDecodes;
}

template <typename F> F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" {
int jpeg_start_decompress(void* cinfo) {
    static const auto real = next<int (*)(void*)>("jpeg_start_decompress");
    countDecode();
    return real(cinfo);
}
void png_read_image(void* png, unsigned char** rows) {
    static const auto real = next<void (*)(void*, unsigned char**)>("png_read_image");
    countDecode();
    real(png, rows);
}
}

namespace {

constexpr int kScreenHeight = 667;
constexpr int kDistinctPictures = 12;
constexpr int kUsers = 12;

struct World {
    QTemporaryDir home;
    testsupport::FakeApi api;
    QList<QByteArray> pictures;
    QList<QByteArray> avatars;

    World() {
        platform::Configuration::instance().setDataHome(home.path());
        api.useForAllHosts();
        CacheManager::saveValue(QStringLiteral("Mozilla/5.0 (Bench) LumoraBench/1.0"),
                                LMRConstant::KeyUserAgent);
        registerShellRecords();
        originals::install();
        daily::install();
        for (int i = 0; i < kDistinctPictures; ++i)
            pictures << benchpictures::makeJpeg(i, 360, 480);
        for (int i = 0; i < kUsers; ++i) {
            avatars << benchpictures::makeJpeg(100 + i, 100, 100);
            api.on("GET", QStringLiteral("/img/a%1.jpg").arg(i),
                   testsupport::FakeReply::raw(avatars.at(i), "image/jpeg"));
        }
        // Refused pages leave the lists as the cache has them.
        const testsupport::FakeReply refused = testsupport::FakeReply::json(testsupport::envelope({}, 0));
        for (const char* path : {"/painting/originalList", "/Daily/wall", "/startup/banner"})
            api.on("*", QString::fromLatin1(path), refused);
    }

    // A distinct URL for every item, served with one of a few pictures.
    QString picture(const QString& name, int i) {
        const QString path =
            QStringLiteral("/img/%1_%2_w600_h%3_s1000.jpg").arg(name).arg(i).arg(600 + (i % 5) * 100);
        api.on("GET", path, testsupport::FakeReply::raw(pictures.at(i % kDistinctPictures), "image/jpeg"));
        return api.baseUrl() + path;
    }
    QString avatar(int i) const { return api.baseUrl() + QStringLiteral("/img/a%1.jpg").arg(i % kUsers); }

    void holdPaintings(const QString& name, int count) {
        QList<LMROriginalListModelPtr> items;
        for (int i = 0; i < count; ++i) {
            QVariantList likers;
            for (int j = 0; j < i % 4; ++j)
                likers << QVariantMap{{"avatar", avatar(i + j + 1)}, {"role", j == 0 ? "painter" : "user"}};
            auto item = std::make_shared<LMROriginalListModel>(
                QVariantMap{{"oid", QString::number(100000 - i)},
                            {"picture", picture(name, i)},
                            {"createTime", 1600000000 - i * 60},
                            {"uid", 100 + i % kUsers},
                            {"avatar", avatar(i)},
                            {"nickname", QStringLiteral("画师%1").arg(i % kUsers)},
                            {"content", QStringLiteral("一幅画 #春天# 第%1幅").arg(i)},
                            {"liked", i % 7 == 5 ? 1 : 0},
                            {"likedNum", i % 40},
                            {"likedUsers", likers}});
            originals::measure(*item, originals::PaintingList::Feed);
            items << item;
        }
        CacheManager::saveRecords(items, QString::fromLatin1(LMRConstant::KeyOriginalPaintingList));
    }

    void holdPosts(const QString& name, int count) {
        QList<LMRDailyWallListModelPtr> posts;
        for (int i = 0; i < count; ++i) {
            auto post = std::make_shared<LMRDailyWallListModel>(
                QVariantMap{{"id", 200000 - i},
                            {"picture", picture(name, i)},
                            {"createTime", 1600000000 - i * 60},
                            {"uid", 1000 + i % kUsers},
                            {"avatar", avatar(i)},
                            {"nickname", QStringLiteral("用户%1").arg(i % kUsers)},
                            {"content", QStringLiteral("今天去了#漫展#，人很多，拍了好多照片 %1").arg(i)},
                            {"liked", i % 7 == 5 ? 1 : 0},
                            {"likedNum", i % 50},
                            {"comments", i % 9},
                            {"type", i % 7}});
            post->computeHeights(true);
            posts << post;
        }
        CacheManager::saveRecords(posts, QString::fromLatin1(LMRConstant::KeyDailyWallList));
    }
};

World& world() {
    static World w;
    return w;
}

// One list in a window of the phone's size.
struct Shown {
    QWidget host;
    platform::CollectionView* view = nullptr;
    QImage canvas{375, kScreenHeight, QImage::Format_ARGB32_Premultiplied};
    qreal lo = 0, hi = 0, y = 0, direction = 1;

    void show(platform::CollectionView* list) {
        view = list;
        host.resize(375, kScreenHeight);
        view->setParent(&host);
        view->setGeometry(host.rect());
        host.show();
        settle();
    }
    // From the top, as the list opened, to eight screenfuls around the middle,
    // which are then scrolled back and forth.
    void scrollToMiddle() {
        const qreal max = view->maximumContentOffset().y();
        lo = qMax<qreal>(0, max / 2 - 4 * kScreenHeight);
        hi = qMin<qreal>(max, lo + 8 * kScreenHeight);
        y = lo;
        view->setContentOffset({0, y});
        settle();
    }

    bool loading() const {
        for (platform::CollectionViewCell* cell : view->visibleCells())
            for (const platform::ImageView* image : cell->findChildren<platform::ImageView*>())
                if (image->isLoading()) return true;
        return false;
    }
    void settle() {
        QCoreApplication::processEvents();
        while (loading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        view->viewport()->render(&canvas);
    }
    // The next screenful, its pictures shown; the nanoseconds taken.
    qint64 screenful() {
        QElapsedTimer timer;
        timer.start();
        y += direction * kScreenHeight;
        if (y > hi || y < lo) {
            direction = -direction;
            y += 2 * direction * kScreenHeight;
        }
        view->setContentOffset({0, y});
        settle();
        return timer.nsecsElapsed();
    }
    void pass() {
        for (int i = 0; i < 16; ++i)
            screenful();
    }
};

// Both lengths take turns in every iteration, so that the machine's load
// weighs on them alike.
double median(std::vector<qint64> ns) {
    if (ns.empty()) return 0;
    std::nth_element(ns.begin(), ns.begin() + ns.size() / 2, ns.end());
    return double(ns[ns.size() / 2]);
}

// Over every run of one benchmark: the library runs each one several times,
// and only the first finds its pictures neither in memory nor on disk.
struct Decodes {
    int guiThread = 0;
    int all = 0;
};

void measure(benchmark::State& state, Shown& small, Shown& large, Decodes& decodes) {
    const int decodesBefore = g_guiThreadDecodes.load();
    const int allBefore = g_decodes.load();
    platform::ImageLoader::shared().clearMemory(); // the warm-up reads the disk cache, or the server
    small.scrollToMiddle();
    large.scrollToMiddle();
    small.pass();
    large.pass();
    std::vector<qint64> nsSmall, nsLarge;
    bool smallFirst = true;
    for (auto _ : state) {
        // Which goes first changes every time: the second of a pair tends to
        // find the machine busier with the first one's leftovers.
        if (smallFirst) nsSmall.push_back(small.screenful());
        nsLarge.push_back(large.screenful());
        if (!smallFirst) nsSmall.push_back(small.screenful());
        smallFirst = !smallFirst;
    }
    const double small100 = median(nsSmall), large1000 = median(nsLarge);
    state.counters["per_screenful_100"] = small100 / 1e9;
    state.counters["per_screenful_1000"] = large1000 / 1e9;
    state.counters["feed_1000_over_100"] = large1000 / qMax(1.0, small100);
    decodes.guiThread += g_guiThreadDecodes.load() - decodesBefore;
    decodes.all += g_decodes.load() - allBefore;
    state.counters["gui_thread_decodes"] = decodes.guiThread;
    state.counters["decodes"] = decodes.all;
}

void BM_PaintingsFeed(benchmark::State& state) {
    static Decodes decodes;
    Shown small, large;
    world().holdPaintings(QStringLiteral("p100"), 100);
    small.show(new LMROriginalPaintingCollectionView(LMROriginalPaintingCollectionView::Mode::Feed));
    world().holdPaintings(QStringLiteral("p1000"), 1000);
    large.show(new LMROriginalPaintingCollectionView(LMROriginalPaintingCollectionView::Mode::Feed));
    measure(state, small, large, decodes);
}
BENCHMARK(BM_PaintingsFeed)->MinTime(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DailyWall(benchmark::State& state) {
    static Decodes decodes;
    Shown small, large;
    world().holdPosts(QStringLiteral("d100"), 100);
    small.show(new LMRDailyWallCollectionView);
    world().holdPosts(QStringLiteral("d1000"), 1000);
    large.show(new LMRDailyWallCollectionView);
    measure(state, small, large, decodes);
}
BENCHMARK(BM_DailyWall)->MinTime(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    g_guiThread = pthread_self();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
