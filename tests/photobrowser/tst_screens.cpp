/*
 * Tests the browser as the album viewer uses it: 30 photos served over HTTP by FakeApi, each with
 * a _w240 thumbnail URL and a _w750 full-picture URL. The browser opens, switches to its grid and
 * must fetch only the thumbnails of visible cells. A cell is then selected, and only that photo's
 * full picture and its neighbours' may be fetched. AlbumBrowser overrides changeTitle so the grid
 * carries the album's name, and screenshots of both screens are saved.
 */
#include "PhotoTestKit.h"
#include "pictures/photobrowser/XJGridCell.h"
#include "pictures/photobrowser/XJGridViewController.h"
#include "support/FakeApi.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QRegularExpression>

using namespace phototest;
using platform::Scheduler;
using testsupport::FakeApi;
using testsupport::FakeReply;

namespace {
// Titles the grid with the album's name, as the album viewer does.
class AlbumBrowser : public XJPhotoBrowser {
public:
    using XJPhotoBrowser::XJPhotoBrowser;
    // The title set here is the one the grid is expected to show once showGrid runs.
    void changeTitle() override { setTitle(QStringLiteral("晨雾中的灯塔")); }
};
} // namespace

// The browser on an album served over HTTP, as the album viewer shows one:
// thumbnails in the grid, full pictures on the pages.
class BrowserScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::FreshHome> home;
    std::unique_ptr<FakeApi> api;

    // Album index i maps to /img/(i+1) for both the full-size and the thumbnail URL, and both
    // lists are filled in the same order.
    TestAlbum webAlbum(int count) {
        TestAlbum album;
        for (int i = 0; i < count; ++i) {
            const QString base = api->baseUrl() + QStringLiteral("/img/%1").arg(i + 1);
            album.photos.push_back(XJPhoto::photoWithURL(QUrl(base + "_w750.jpg")));
            album.thumbs.push_back(XJPhoto::photoWithURL(QUrl(base + "_w240.jpg")));
        }
        return album;
    }

private slots:
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        api = std::make_unique<FakeApi>();
        platform::ImageLoader::shared().clearMemory();
        const QRegularExpression name(QStringLiteral("^/img/(\\d+)_w(\\d+)\\.jpg$"));
        for (int i = 1; i <= 30; ++i)
            for (int w : {240, 750}) {
                const QString path = QStringLiteral("/img/%1_w%2.jpg").arg(i).arg(w);
                // Thumbnails are 240×240. Full pictures are 750×1000, except every third photo (i
                // % 3 == 0), which is 750×560.
                const int h = w == 240 ? 240 : (i % 3 == 0 ? 560 : 1000);
                api->on("GET", path, FakeReply::raw(albumJpeg(i, w, h), "image/jpeg"));
            }
        Scheduler::instance().setManual(true, 1'000'000);
    }
    void cleanup() {
        Scheduler::instance().reset();
        Scheduler::instance().setManual(false);
        TRY_VERIFY(platform::ImageLoader::shared().isIdle());
        api.reset();
        home.reset();
    }

    void gridThenPhotoOfAnAlbum() {
        TestAlbum album = webAlbum(30);
        BrowserRig rig;
        auto* browser = new AlbumBrowser(&album);
        rig.open(browser, 0);
        rig.nav->navigationBar()->setTranslucent(false);
        // The log is cleared after opening, so only the requests made for the grid are checked
        // below.
        api->clearLog();
        browser->showGrid(false);
        QCOMPARE(browser->title(), QString("晨雾中的灯塔"));
        XJGridViewController* grid = browser->gridController();
        // Only the thumbnails on screen are fetched.
        const auto thumbnailsShown = [grid] {
            const QList<platform::CollectionViewCell*> cells = grid->collectionView()->visibleCells();
            return !cells.isEmpty() &&
                   std::all_of(cells.begin(), cells.end(), [](platform::CollectionViewCell* c) {
                       return !qobject_cast<XJGridCell*>(c)->imageView()->image().isNull();
                   });
        };
        TRY_VERIFY(thumbnailsShown());
        QStringList thumbnails;
        for (const auto& r : api->requests())
            if (r.path.endsWith("_w240.jpg")) {
                QCOMPARE(r.method, QString("GET"));
                thumbnails << r.path;
            }
        // One thumbnail request per visible cell, fewer than all 30, and the first photo's among
        // them.
        QCOMPARE(thumbnails.size(), grid->collectionView()->visibleCells().size());
        QVERIFY(thumbnails.size() < 30 && thumbnails.contains("/img/1_w240.jpg"));
        testsupport::saveScreenshot(rig.window, QStringLiteral("photobrowser-grid"));

        // Photo 5 opens with its neighbours preloaded, no further pictures.
        TRY_VERIFY(platform::ImageLoader::shared().isIdle());
        // The loader is idle before the log is cleared, so late thumbnail requests cannot count as
        // requests made for the photo.
        api->clearLog();
        // Item 4 of section 0 is the fifth photo. Its neighbours are album indices 3 and 5, which
        // are URLs 4, 5 and 6.
        grid->didSelectItemAtIndexPath(grid->collectionView(), {0, 4});
        rig.advance(320);
        TRY_VERIFY(album.loaded() == (QList<std::size_t>{3, 4, 5}));
        settle();
        QStringList paths;
        for (const auto& r : api->requests())
            paths << r.path;
        paths.sort();
        QCOMPARE(paths, (QStringList{"/img/4_w750.jpg", "/img/5_w750.jpg", "/img/6_w750.jpg"}));
        QVERIFY(!rig.pageAt(4)->photoImageView()->image().isNull());
        QCOMPARE(rig.nav->navigationBar()->titleText(), QString("5 / 30"));
        testsupport::saveScreenshot(rig.window, QStringLiteral("photobrowser-photo"));
    }
};

LUMORA_TEST(BrowserScreensTest)
#include "tst_screens.moc"
