/*
 * Drives the album viewer screen end to end against a fake API. It covers opening from a card or
 * from an id, the pan link alert, failed replies, an album shown from downloaded files, likes, a
 * download and its deletion, the share item across sign-in and tab switches, and a tip over the
 * share panel that must repaint nothing outside itself. init builds a World whose API answers the
 * image list, token and like requests. open() builds a window with an opaque navigation bar, makes
 * the viewer through ScreenRegistry, pushes it and advances the scheduler; loaded() then waits
 * until the viewer holds its detail model. cleanup cancels every download record and clears the
 * download store before the world goes away.
 */
#include "AlbumsTestKit.h"

#include "pictures/DownloadStore.h"
#include "pictures/LMRDownloadListModel.h"
#include "pictures/LMRDownloadManager.h"
#include "pictures/LMRPhotoAlbumHelper.h"
#include "pictures/LMRPhotoBrowserViewController.h"
#include "pictures/photobrowser/XJGridCell.h"
#include "pictures/photobrowser/XJGridViewController.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "shell/LMRAnalysisWebView.h"
#include "shell/LMRTipView.h"
#include "shell/ScreenOpener.h"
#include "shell/ScreenRegistry.h"
#include "support/FakeServices.h"
#include "support/HandledReplies.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPaintEvent>

using albums::kToken;
using testsupport::FakeReply;
using testsupport::RecordedRequest;

namespace {
// The album detail request path: replies are registered under it, and recorded requests are looked
// up by it.
const QString kImageList = QStringLiteral("/picture/imageList");

// Album 9: cover /img/1.jpg and pictures /img/2.jpg../img/4.jpg, at the root of the reply.
QJsonObject detail(const QString& pan = {}, const QString& cp = {}) {
    // Picture addresses start from the configured API base, so requests for /img/N.jpg go to the
    // same fake API that the tip test answers them from.
    const QString base = platform::Configuration::instance().apiBase();
    QJsonArray images;
    for (int i = 2; i <= 4; ++i)
        images.append(QStringLiteral("%1/img/%2.jpg").arg(base).arg(i));
    // panPw is "ab12" only when a pan link is given, and is empty otherwise.
    return {{"code", 1},
            {"msg", "ok"},
            {"id", 9},
            {"title", "九号图集"},
            {"coverImage", base + "/img/1.jpg"},
            {"like", 5},
            {"liked", 0},
            {"fileName", "album9"},
            {"images", images},
            {"pan", pan},
            {"panPw", pan.isEmpty() ? "" : "ab12"},
            {"cp", cp}};
}

QByteArray body(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A list card for album 9 whose count "6" gives six placeholders before the reply arrives; like
// sets the card's like text.
LMRPhotoListModelPtr card(const QString& like = "0") {
    auto c = std::make_shared<LMRPhotoListModel>();
    c->dataID = core::AlbumId("9");
    c->title = "卡片标题";
    c->count = "6";
    c->like = like;
    return c;
}

// True only when the button shows the image stored under that name.
bool showsHeart(platform::Button* button, const char* name) {
    return button->image() == platform::Images::named(name);
}

// The parts of the window that its views are asked to paint, in the
// window's coordinates.
class PaintSpy : public QObject {
public:
    // Filters go only on children that exist at construction, so widgets added later are not
    // watched.
    explicit PaintSpy(QWidget* window) : m_window(window) {
        for (QWidget* w : window->findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    QRegion painted;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(o);
            // Each paint region is in the widget's own coordinates and is shifted by the widget's
            // offset in the window, so that all regions add up in one system. For example, a
            // widget at (10,20) that paints (0,0,5,5) adds (10,20,5,5).
            painted += static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(m_window, QPoint()));
        }
        // Returning false lets every paint go ahead; the spy only records what was painted.
        return false;
    }

private:
    QWidget* m_window;
};

// How many pixels of `shot` outside `spared` differ from `before`.
int changedOutside(const QImage& shot, const QImage& before, const QRect& spared) {
    // Both images are read at the same coordinates. An empty spared rectangle contains no point,
    // so with it every pixel is compared, as in the final check of the tip test.
    int changed = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!spared.contains(x, y) && shot.pixel(x, y) != before.pixel(x, y)) ++changed;
    return changed;
}
} // namespace

class AlbumViewerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<albums::World> w;
    // Becomes null if the viewer is destroyed, which loaded() checks before asking for the detail
    // model.
    QPointer<LMRPhotoBrowserViewController> viewer;

    void open(const shell::ScreenRegistry::Args& args) {
        w->window = new platform::Window;
        w->screen = new platform::ViewController;
        w->nav = new platform::NavigationController(w->screen);
        // The application's navigation bars are opaque; the grid starts below.
        w->nav->navigationBar()->setTranslucent(false);
        w->window->setRootViewController(w->nav);
        w->window->makeKeyAndVisible();
        auto* screen = shell::ScreenRegistry::make("LMRPhotoBrowserViewController", args);
        viewer = qobject_cast<LMRPhotoBrowserViewController*>(screen);
        QVERIFY(viewer);
        w->nav->pushViewController(viewer, false);
        // Advancing the scheduler by 1000 lets the work scheduled by the push run before the test
        // looks at the screen.
        platform::Scheduler::instance().advance(1000);
    }
    bool loaded() {
        // Returns false if the detail model has not arrived within kPatienceMs.
        return QTest::qWaitFor([this] { return viewer && viewer->detailModel(); }, testsupport::kPatienceMs);
    }
    void openLoaded(const shell::ScreenRegistry::Args& args) {
        open(args);
        QVERIFY(loaded());
        platform::Scheduler::instance().advance(1000);
    }

private slots:
    void init() {
        w = std::make_unique<albums::World>();
        pictures::DownloadStore::shared().clear();
        // Default replies for every test; tests that need another detail reply register it again
        // before opening the viewer.
        w->api.on("GET", kImageList, FakeReply::json(body(detail())));
        w->api.on("POST", "/user/atk", FakeReply::json(kToken));
        w->api.on("POST", "/like", FakeReply::json(QByteArray(R"({"code":1})")));
    }
    void cleanup() {
        // Downloads are cancelled first, so none is still writing when the store is cleared and
        // the world is reset.
        for (const auto& r : LMRDownloadManager::records())
            r->cancelDownload();
        pictures::DownloadStore::shared().clear();
        w.reset();
    }

    void opensFromACardOrAnIdAndShowsTheAlbum_data() {
        QTest::addColumn<bool>("withCard");
        QTest::addColumn<int>("placeholders");
        QTest::addColumn<QString>("titleBefore");
        QTest::newRow("card") << true << 6 << QString("卡片标题");
        // Without a card, nothing is known before the reply: there is no title and there are no
        // placeholders.
        QTest::newRow("id, as a push or the liked list opens it") << false << 0 << QString();
    }
    void opensFromACardOrAnIdAndShowsTheAlbum() {
        QFETCH(bool, withCard);
        QFETCH(int, placeholders);
        QFETCH(QString, titleBefore);
        shell::ScreenRegistry::Args args{{"dataID", "9"}};
        if (withCard) args.insert("listModel", platform::recordVariant(card()));
        open(args);
        // Before the reply: the card's count of placeholders and its title.
        QVERIFY(!viewer->detailModel());
        QCOMPARE(viewer->title(), titleBefore);
        QCOMPARE(viewer->photos().size(), placeholders);
        QVERIFY(viewer->loadingView());
        QVERIFY(loaded());
        platform::Scheduler::instance().advance(1000);

        const RecordedRequest r = w->api.last(kImageList);
        QCOMPARE(r.method, QString("GET"));
        // The query carries only the album id.
        QCOMPARE(r.query, (QList<QPair<QString, QString>>{{"id", "9"}}));
        // The page view: the endpoint with the id right after it, the device key and an empty ak.
        auto* counter = viewer->view()->findChild<LMRAnalysisWebView*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(counter);
        // A one-pixel view placed just outside the view's top-left corner.
        QCOMPARE(counter->geometry(), QRect(-1, -1, 1, 1));
        QCOMPARE(counter->requestURL(),
                 w->url("/picture/imageList9?dk=") + platform::DeviceIdentifier::value() + "&ak=");
        QCOMPARE(viewer->title(), QString("九号图集"));
        QCOMPARE(viewer->photos().size(), 4);
        QCOMPARE(viewer->thumbs().size(), 4);
        QCOMPARE(viewer->numberOfPhotosInPhotoBrowser(viewer), std::size_t(4));
        // Index 4 is past the last of the four photos, so it gives no photo.
        QVERIFY(!viewer->photoAtIndex(viewer, 4));
        QVERIFY(viewer->photos().at(1)->photoURL().path().endsWith("/img/2.jpg"));
        QVERIFY(!viewer->loadingView());
        QVERIFY(viewer->topView()->isVisible());
        QVERIFY(viewer->downloadBtn()->isVisible());
        // The default detail has an empty pan, so the pan button stays hidden.
        QVERIFY(!viewer->panBtn()->isVisible());
        QVERIFY(viewer->gridController());
        QVERIFY(viewer->shareItem());
        if (withCard) {
            // Pictures come over real sockets; a loaded machine can take a while.
            const auto thumbsLoaded = [&] {
                const QList<XJPhoto::Ptr> thumbs = viewer->thumbs();
                return std::all_of(thumbs.begin(), thumbs.end(),
                                   [](const XJPhoto::Ptr& t) { return !t->underlyingImage().isNull(); });
            };
            // Retries until every thumbnail has an image; a load over real sockets can take a
            // while.
            TRY_VERIFY(thumbsLoaded());
            platform::Scheduler::instance().advance(1000);
            // The grid shows them once their loads have been announced.
            const auto gridShowsThumbs = [&] {
                const auto cells = viewer->gridController()->collectionView()->visibleCells();
                return cells.size() == 4 && std::all_of(cells.begin(), cells.end(), [](auto* c) {
                           auto* cell = qobject_cast<XJGridCell*>(c);
                           return cell && !cell->imageView()->image().isNull();
                       });
            };
            TRY_VERIFY(gridShowsThumbs());
            testsupport::saveScreenshot(w->window, "album-viewer");
        }
    }

    // "复制提取码并跳转" copies the code and hands the link on; where nothing
    // opens the link, a tip says so.
    void thePanLinkCopiesTheCodeAndSaysWhenItCannotOpen_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true;
        QTest::newRow("nothing opens it") << false;
    }
    void thePanLinkCopiesTheCodeAndSaysWhenItCannotOpen() {
        QFETCH(bool, opens);
        testsupport::FakeServices services;
        platform::RecordingAlertPresenter alerts;
        // Sets whether the fake opener reports that it opened the link.
        services.urlOpener->answer = opens;
        const QString pan = QStringLiteral("https://pan.example.com/s/9");
        w->api.on("GET", kImageList, FakeReply::json(body(detail(pan))));
        openLoaded({{"dataID", "9"}});
        QVERIFY(viewer->panBtn()->isVisible());
        viewer->panTap();
        QCOMPARE(alerts.last().title, QString("提取码：ab12"));
        QVERIFY(alerts.tap("复制提取码并跳转"));
        QCOMPARE(services.pasteboard->text, QString("ab12"));
        QCOMPARE(services.urlOpener->opened, QList<QUrl>{QUrl(pan)});
        const auto tips = viewer->view()->findChildren<LMRTipView*>();
        // A tip appears only when opening the link failed.
        QCOMPARE(tips.size(), opens ? 0 : 1);
        if (!opens) QCOMPARE(tips[0]->label()->text(), QString("链接无法打开，提取码已复制"));
    }

    void aFailedOrEmptyReplyLeavesTheLoadingCover_data() {
        QTest::addColumn<FakeReply>("reply");
        QJsonObject noImages = detail();
        noImages["images"] = QJsonArray();
        QJsonObject refused = detail();
        refused["code"] = 0;
        // Each of these rows must leave the viewer as it was before the reply: a code of 0, an
        // empty image list, an HTML page, and a 500 status with an otherwise valid body.
        QTest::newRow("code not 1") << FakeReply::json(body(refused));
        QTest::newRow("no images") << FakeReply::json(body(noImages));
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html");
        QTest::newRow("server error") << FakeReply::json(body(detail()), 500);
    }
    void aFailedOrEmptyReplyLeavesTheLoadingCover() {
        QFETCH(FakeReply, reply);
        w->api.on("GET", kImageList, reply);
        testsupport::HandledReplies handled;
        open({{"dataID", "9"}, {"listModel", platform::recordVariant(card())}});
        // Waits until the reply has been handled rather than for the model, which never arrives
        // here.
        QVERIFY(handled.waitFor(1, kImageList));
        QVERIFY(!viewer->detailModel());
        QVERIFY(viewer->loadingView());
        // The card's six placeholders are still shown.
        QCOMPARE(viewer->photos().size(), 6);
        QVERIFY(!viewer->topView()->isVisible());
    }

    void aDownloadedAlbumIsShownFromItsFilesWithoutARequest() {
        // A download record built from the same detail, marked done and put at the front of the
        // store.
        auto record = std::make_shared<LMRDownloadListModel>(detail().toVariantMap());
        record->setStatus(LMRDownloadStatusDone);
        pictures::DownloadStore::shared().prepend(record);
        const QImage red = QImage::fromData(testsupport::jpeg(QColor("#D9534F"), 60, 40));
        // For every page, writes the large and thumbnail files, plus the cover for page 0 only, so
        // that each file the record names exists; the empty path of the other pages is skipped.
        for (int page = 0; page < record->pageCount(); ++page) {
            const QStringList files = {record->largeFilePath(page), record->thumbFilePath(page),
                                       page == 0 ? record->coverFilePath() : QString()};
            for (const QString& path : files) {
                if (path.isEmpty()) continue;
                QDir().mkpath(QFileInfo(path).absolutePath());
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(testsupport::jpeg(QColor("#D9534F"), 60, 40));
            }
        }
        // With a downloadModel given, the viewer builds its pages from the record at once, so the
        // checks below need no wait.
        open({{"dataID", "9"},
              {"downloadModel", platform::recordVariant(record)},
              {"guessCollection", false}});
        QCOMPARE(viewer->photos().size(), 4);
        QCOMPARE(viewer->title(), QString("九号图集"));
        QVERIFY(!viewer->loadingView());
        QVERIFY(viewer->deleteBtn()->isVisible());
        QVERIFY(!viewer->downloadBtn()->isVisible());
        // No reply to wait for: the share item is on the bar at once.
        QVERIFY(viewer->shareItem());
        QCOMPARE(viewer->navigationItem()->rightBarButtonItems(),
                 QList<platform::BarButtonItem*>{viewer->shareItem()});
        auto page = viewer->photos().at(3);
        // Loading page 3 reads the file written above; its size is compared with that of the same
        // JPEG bytes decoded directly.
        page->loadUnderlyingImageAndNotify();
        TRY_VERIFY(!page->underlyingImage().isNull());
        QCOMPARE(page->underlyingImage().size(), red.size());

        // The share panel gets the link and the title, and no picture address.
        viewer->shareTap();
        QCOMPARE(viewer->shareText(), QString("九号图集"));
        QCOMPARE(viewer->sharePhotoID(), core::AlbumId(QString("9")));
        QVERIFY(w->api.waitForQuiet());
        // Once the API is quiet, no image list request must have been made at all.
        QCOMPARE(w->api.requests(kImageList).size(), 0);
    }

    void aLikeFromTheViewerShowsInTheCardItCameFrom() {
        // Signed in, so the heart sends a like instead of asking the user to sign in.
        kit::World::signIn("AK-LIKE");
        const auto c = card("0");
        openLoaded({{"dataID", "9"}, {"listModel", platform::recordVariant(c)}});
        QVERIFY(showsHeart(viewer->likedBtn(), "liked-gray-big"));

        viewer->likedTap();
        // The card's count leaves out the user's own like, as the lists read it.
        QCOMPARE(c->like, QString("0"));
        // The card's liked flag turns to 1 and the shown count to 1, while the card's like text
        // stays "0".
        QCOMPARE(c->liked, 1);
        QCOMPARE(viewer->shownLike().count, 1);
        QVERIFY(showsHeart(viewer->likedBtn(), "liked-red-big"));
        QVERIFY(LMRPhotoAlbumHelper::likedRecordWithDataID(core::AlbumId("9")));
        // Exactly one liked record is cached under the user's liked key.
        QCOMPARE(CacheManager::records<LMRLikedModel>(LMRConstant::KeyUserLiked).size(), 1);
        QVERIFY(w->api.waitFor(1, "/like"));
        RecordedRequest r = w->api.last("/like");
        QCOMPARE(r.method, QString("POST"));
        QCOMPARE(r.formValue("id"), QString("9"));
        QCOMPARE(r.formValue("liked"), QString("1"));

        // The second tap does not wait for the first request.
        viewer->likedTap();
        QCOMPARE(c->like, QString("0"));
        QCOMPARE(c->liked, 0);
        // Taps three and four come back to the unliked state: an even number of taps from unliked
        // ends unliked, with no waiting on the requests.
        viewer->likedTap();
        viewer->likedTap();
        QCOMPARE(c->like, QString("0"));
        QCOMPARE(viewer->shownLike().count, 0);
        QVERIFY(!LMRPhotoAlbumHelper::likedRecordWithDataID(core::AlbumId("9")));
        QVERIFY(CacheManager::records<LMRLikedModel>(LMRConstant::KeyUserLiked).isEmpty());
        QVERIFY(showsHeart(viewer->likedBtn(), "liked-gray-big"));
        QVERIFY(testsupport::tapsAnswered(core::AlbumId("9")));
    }

    void aDownloadStartedHereShowsItsProgressThenDeleteRemovesIt() {
        openLoaded({{"dataID", "9"}});
        QStringList labels;
        QObject watcher;
        // Records the progress label text at each downloading notice. The observer is tied to
        // watcher, which lives only for this test.
        platform::NotificationCenter::defaultCenter().addObserver(
            &watcher, LMRConstant::NotificationNameDownloading,
            [&](const platform::Notification&) { labels << viewer->progressLabel()->text(); });

        viewer->downloadTap();
        QVERIFY(!viewer->downloadBtn()->isVisible());
        QVERIFY(viewer->progressLabel()->isVisible());
        // The first record of the manager is taken as the one the tap started.
        const auto record = LMRDownloadManager::records().value(0);
        QVERIFY(record);
        QCOMPARE(record->dataID, core::AlbumId(QString("9")));
        QCOMPARE(viewer->myDownloadModel(), record);
        // Waits for the download to finish, when the delete button appears.
        TRY_VERIFY(viewer->deleteBtn()->isVisible());
        QVERIFY(!viewer->progressLabel()->isVisible());
        QVERIFY(labels.size() >= 2);
        // The last notice shows the full progress as "100.0 %".
        QCOMPARE(labels.last(), QString("100.0 %"));
        QVERIFY(labels.first().endsWith(" %"));
        // The large file of the fourth page (index 3 of 0 to 3) exists on disk.
        QVERIFY(QFileInfo::exists(record->largeFilePath(3)));

        viewer->deleteTap();
        QVERIFY(viewer->downloadBtn()->isVisible());
        QVERIFY(!viewer->deleteBtn()->isVisible());
        QVERIFY(LMRDownloadManager::records().isEmpty());
        // Deleting removes both the record and its files.
        QVERIFY(!QFileInfo::exists(record->largeFilePath(3)));
    }

    // Coming back on screen rebuilds the share item; the bar must show the new
    // one, on the grid and over a single picture, after the sign-in screen the
    // heart opens is cancelled and after a switch to another tab and back.
    void theShareItemSurvivesSignInAndATabSwitch() {
        // Built like open(), except that the root is a tab bar with two navigation controllers, so
        // that a tab switch can be tested.
        w->window = new platform::Window;
        auto* tabs = new platform::TabBarController;
        w->screen = new platform::ViewController;
        w->nav = new platform::NavigationController(w->screen);
        w->nav->navigationBar()->setTranslucent(false);
        auto* otherTab = new platform::NavigationController(new platform::ViewController);
        tabs->setViewControllers({w->nav, otherTab});
        w->window->setRootViewController(tabs);
        w->window->makeKeyAndVisible();
        viewer = qobject_cast<LMRPhotoBrowserViewController*>(
            shell::ScreenRegistry::make("LMRPhotoBrowserViewController", {{"dataID", "9"}}));
        QVERIFY(viewer);
        w->nav->pushViewController(viewer, false);
        QVERIFY(loaded());
        platform::Scheduler::instance().advance(1000);

        platform::NavigationBar* bar = w->nav->navigationBar();
        // True when there are n right items with the share item first, the download item second
        // when n is 2, and the bar shows n item views with the first one visible.
        const auto itemsShown = [&](int n) {
            const QList<platform::BarButtonItem*> items = viewer->navigationItem()->rightBarButtonItems();
            return viewer->shareItem() && items.size() == n && items.value(0) == viewer->shareItem() &&
                   (n == 1 || items.value(1) == viewer->downloadItem()) &&
                   bar->rightItemViews().size() == n && bar->rightItemViews().value(0)->isVisible();
        };
        QVERIFY(itemsShown(1));

        const auto signInCancelled = [&] {
            // With no sign-in in this test, the heart presents a screen on the navigation
            // controller, which is then dismissed without animation.
            viewer->likedTap();
            platform::Scheduler::instance().advance(1000);
            platform::ViewController* login = w->nav->presentedViewController();
            QVERIFY(login);
            login->dismissViewController(false);
            platform::Scheduler::instance().advance(1000);
            QVERIFY(!w->nav->presentedViewController());
        };
        const auto tabSwitched = [&] {
            tabs->setSelectedIndex(1);
            platform::Scheduler::instance().advance(1000);
            tabs->setSelectedIndex(0);
            platform::Scheduler::instance().advance(1000);
        };
        signInCancelled();
        QVERIFY(itemsShown(1));
        tabSwitched();
        QVERIFY(itemsShown(1));
        testsupport::saveScreenshot(w->window, "album-viewer-after-sign-in-and-tab");

        // Over a single picture the download item is added, so two items are expected.
        viewer->hideGrid();
        QVERIFY(itemsShown(2));
        signInCancelled();
        QVERIFY(itemsShown(2));
        tabSwitched();
        QVERIFY(itemsShown(2));
        // Back on the grid, only the share item remains.
        viewer->showGrid(false);
        QVERIFY(itemsShown(1));
    }

    void noticesOfAnotherAlbumLeaveTheTopBarAlone() {
        openLoaded({{"dataID", "9"}});
        auto other = std::make_shared<LMRDownloadListModel>(QVariantMap{{"id", "10"}, {"fileName", "x"}});
        auto& center = platform::NotificationCenter::defaultCenter();
        // Notices for album 10 are posted while the viewer shows album 9, so its buttons and label
        // must not change.
        center.post(LMRConstant::NotificationNameDownloading, platform::recordVariant(other),
                    {{"progress", 0.5f}, {"dataID", "10"}});
        center.post(LMRConstant::NotificationNameDownloadDone, platform::recordVariant(other));
        QVERIFY(viewer->downloadBtn()->isVisible());
        QVERIFY(!viewer->deleteBtn()->isVisible());
        QVERIFY(viewer->progressLabel()->text().isEmpty());
    }
    // A tip over the share panel: whatever the tip's pop-in and pop-out draw,
    // the screens under it stay as they were, on the screen and in what they
    // are asked to paint. The panel lets the opaque photo page under it show
    // through, and the viewer holds a web view: in a real window Qt then
    // paints the panel over itself wherever the window is repainted for the
    // tip's frames beyond what they draw, and the panel turns white (the
    // offscreen platform draws no web view with the graphics card, so there
    // only the check of what is painted sees it).
    void aTipOverTheSharePanelLeavesWhatIsUnderIt_data() {
        QTest::addColumn<bool>("onAPhoto");
        QTest::addColumn<bool>("barsHidden");
        QTest::newRow("a photo, its bars hidden") << true << true;
        QTest::newRow("a photo, its bars shown") << true << false;
        QTest::newRow("the grid") << false << false;
    }
    void aTipOverTheSharePanelLeavesWhatIsUnderIt() {
        QFETCH(bool, onAPhoto);
        QFETCH(bool, barsHidden);
        // Each picture is served as a 375x500 JPEG with its own hue (70, 140, 210 and 280).
        for (int i = 1; i <= 4; ++i)
            w->api.on(
                "GET", QStringLiteral("/img/%1.jpg").arg(i),
                FakeReply::raw(testsupport::jpeg(QColor::fromHsv(i * 70, 180, 200), 375, 500), "image/jpeg"));
        platform::Scheduler& clock = platform::Scheduler::instance();
        // The tip test opens the viewer only after the picture replies above are registered.
        openLoaded({{"dataID", "9"}});
        if (onAPhoto) {
            viewer->setCurrentPhotoIndex(1);
            viewer->hideGrid();
            clock.advance(1000);
            // For good: the bars neither come back nor leave on their own
            // while the frames are compared.
            viewer->setControlsHidden(barsHidden, false, true);
        }
        // On the grid the first photo is waited for; over a single picture, the second one that
        // was selected.
        const int shownPhoto = onAPhoto ? 1 : 0;
        QVERIFY(
            QTest::qWaitFor([&] { return !viewer->photos().value(shownPhoto)->underlyingImage().isNull(); },
                            testsupport::kPatienceMs));
        QVERIFY(w->api.waitForQuiet());
        w->flush();
        viewer->shareTap();
        clock.advance(1500); // the targets have flown in, their names faded in
        // The grid's pictures are read on threads of their own, and on a busy
        // machine one may still come in: the screen is taken once nothing
        // loads and it draws the same twice in a row.
        QImage before;
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (!shell::nothingLoading()) return false;
                const QImage now = testsupport::drawnOnScreen(w->window);
                // The first round compares with an empty image and so fails, which means at least
                // two equal screenshots in a row are needed.
                const bool same = now == before;
                before = now;
                return same;
            },
            testsupport::kPatienceMs));

        // As the notice of a share comes: a tip on the window.
        QPointer<LMRTipView> tip =
            new LMRTipView(QStringLiteral("链接已复制，可粘贴分享给好友"), LMRTipTypePlain, w->window);
        // All that the tip may draw at its largest (1.3 times), and an edge.
        const QRect tipArea = [&] {
            const QRect g = tip->geometry();
            // Growing to 1.3 times adds 0.15 of the size on each side, plus 2 pixels of edge. For
            // example, a 200x40 tip gets dx=32 and dy=8.
            const int dx = int(g.width() * 0.15) + 2, dy = int(g.height() * 0.15) + 2;
            return g.adjusted(-dx, -dy, dx, dy);
        }();
        PaintSpy spy(w->window); // made after the tip, so that it watches the tip's label too
        int frames = 0, worst = 0, worstFrame = -1;
        // Steps the clock in 16 ms frames, up to 200 frames (3.2 s), until the tip is gone and the
        // QPointer turns null.
        for (; tip && frames < 200; ++frames) {
            clock.advance(16);
            QCoreApplication::processEvents(); // draws the frame into the window
            const int changed = changedOutside(testsupport::drawnOnScreen(w->window), before, tipArea);
            if (changed > worst) {
                worst = changed;
                worstFrame = frames;
            }
            // Runs deferred deletions, so that a tip which has asked to be deleted is destroyed
            // and ends the loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The tip must have removed itself within the 200 frames.
        QVERIFY(!tip);
        QVERIFY2(worst == 0, qPrintable(QStringLiteral("%1 pixels outside the tip changed in frame %2 of %3")
                                            .arg(worst)
                                            .arg(worstFrame)
                                            .arg(frames)));
        // What was painted minus the tip area; any remainder is reported by its bounding
        // rectangle.
        const QRect paintedBeyond = (spy.painted - tipArea).boundingRect();
        QVERIFY2(paintedBeyond.isEmpty(), qPrintable(QStringLiteral("painted beyond the tip: %1,%2 %3x%4")
                                                         .arg(paintedBeyond.x())
                                                         .arg(paintedBeyond.y())
                                                         .arg(paintedBeyond.width())
                                                         .arg(paintedBeyond.height())));
        QCoreApplication::processEvents();
        // With the tip gone, the whole window, sparing nothing, must match the screenshot taken
        // before it.
        QCOMPARE(changedOutside(testsupport::drawnOnScreen(w->window), before, {}), 0);
    }
};

LUMORA_TEST(AlbumViewerTest)
#include "tst_album_viewer.moc"
