/*
 * Tests XJPhotoBrowser as a TestAlbum's delegate, pushed onto a navigation stack by a BrowserRig.
 * The scheduler runs by hand, so tap delays, fades and the hide timer move only when rig.advance
 * moves time. The tests check how the starting and reloaded index is clamped, which pictures are
 * preloaded and released while paging, and how pages are recycled. They also cover controls hiding
 * on taps, drags and the timer, long-press actions, the failure picture, memory warnings, leaving
 * the browser and a change of window size.
 */
#include "PhotoTestKit.h"
#include "platform/ui/ViewAnimation.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>

using namespace phototest;
using platform::Scheduler;
using platform::StatusBar;

class PhotoBrowserTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::FreshHome> home;

private slots:
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        // With the scheduler driven by hand, timed behaviour happens only when a test calls
        // rig.advance, so exact millisecond boundaries can be checked.
        Scheduler::instance().setManual(true, 1'000'000);
    }
    void cleanup() {
        // Reset before leaving manual mode, so work queued by one test does not run in the next.
        Scheduler::instance().reset();
        Scheduler::instance().setManual(false);
        home.reset();
    }

    void opensAtIndexAndPreloadsOnlyItsNeighbours_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<std::size_t>>("loaded");
        // loaded lists the indices whose pictures are held: the current one plus its immediate
        // neighbours, with only one neighbour at either end. Index 40 of 12 lands on the last
        // photo. With a single photo the title set on the browser stays.
        QTest::newRow("middle of 12") << 12 << 5 << "6 / 12" << QList<std::size_t>{4, 5, 6};
        QTest::newRow("first of 12") << 12 << 0 << "1 / 12" << QList<std::size_t>{0, 1};
        QTest::newRow("last of 12") << 12 << 11 << "12 / 12" << QList<std::size_t>{10, 11};
        QTest::newRow("beyond the end is the last") << 12 << 40 << "12 / 12" << QList<std::size_t>{10, 11};
        QTest::newRow("single photo: no title") << 1 << 0 << "图集" << QList<std::size_t>{0};
    }
    void opensAtIndexAndPreloadsOnlyItsNeighbours() {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QList<std::size_t>, loaded);
        TestAlbum album = TestAlbum::inMemory(std::size_t(count));
        BrowserRig rig;
        auto* browser = new XJPhotoBrowser(&album);
        browser->setTitle(QStringLiteral("图集"));
        rig.open(browser, std::size_t(index));

        // The expected index is the requested one when it is among the loaded, otherwise the last.
        // For example, 40 is not in {10, 11}, so 11 is expected.
        const std::size_t current =
            loaded.contains(std::size_t(index)) ? std::size_t(index) : std::size_t(count - 1);
        QCOMPARE(browser->currentIndex(), current);
        QCOMPARE(browser->title(), title);
        QCOMPARE(rig.nav->navigationBar()->titleText(), title);
        XJZoomingScrollView* page = rig.pageAt(current);
        QVERIFY(page);
        QCOMPARE(page->photo(), album.photos[current]);
        QVERIFY(!page->photoImageView()->image().isNull());
        QVERIFY(page->isVisible());
        QCOMPARE(browser->visiblePages().size(), 1);
        QCOMPARE(album.loaded(), loaded);
        // The album's first display record is the current index.
        QCOMPARE(album.displayed.value(0), current);
        // The page fills the screen, 10 pt of black on either side while paging.
        QCOMPARE(browser->pagingScrollView()->geometry(), QRect(-10, 0, 395, 667));
        QCOMPARE(page->geometry().size(), QSize(375, 667));
    }

    void pagingThroughManyPhotosKeepsPagesAndPicturesBounded() {
        TestAlbum album = TestAlbum::inMemory(200, QSize(64, 96));
        BrowserRig rig;
        auto* browser = rig.open(new XJPhotoBrowser(&album), 0);
        platform::ScrollView* paging = browser->pagingScrollView();
        const qreal w = paging->boundsSize().width();
        int mostPages = 0;
        // For each photo i, the offset is first set half-way between pages i−1 and i, where both
        // must show, and then paging settles on i.
        for (std::size_t i = 1; i < 200; ++i) {
            // Half-way: two pages show.
            paging->setContentOffset(QPointF((qreal(i) - 0.5) * w, 0));
            QCOMPARE(browser->visiblePages().size(), 2);
            rig.pageTo(i);
            QCOMPARE(browser->currentIndex(), i);
            QCOMPARE(browser->visiblePages().size(), 1);
            // Bounds on memory during all 199 steps: at most two recycled pages, at most four page
            // views in the viewport at any time, and only pictures within i−1 … i+1 held or
            // fetched.
            QVERIFY(browser->recycledPageCount() <= 2);
            const int pages = int(
                paging->viewport()->findChildren<XJZoomingScrollView*>(Qt::FindDirectChildrenOnly).size());
            mostPages = qMax(mostPages, pages);
            for (std::size_t j : album.loaded())
                QVERIFY2(j + 1 >= i && j <= i + 1,
                         qPrintable(QString("picture %1 kept at page %2").arg(j).arg(i)));
            for (std::size_t j : browser->fetchedPhotoIndices())
                QVERIFY(j + 1 >= i && j <= i + 1);
        }
        QVERIFY(mostPages <= 4);
        QCOMPARE(browser->title(), QString("200 / 200"));
        // Going back asks the delegate again for a photo it had released.
        const int before = album.asked[100];
        rig.pageTo(100);
        QCOMPARE(album.asked[100], before + 1);
        QCOMPARE(album.loaded(), (QList<std::size_t>{99, 100, 101}));
    }

    void bouncingLessThanTwentyPointsPastAnEndAddsNoPage_data() {
        QTest::addColumn<qreal>("overscroll");
        QTest::addColumn<int>("pages");
        // Overscrolling 19 pt before the first page or after the last, or 25 pt after the last
        // where no photo follows, leaves one page and the same index.
        QTest::newRow("19 pt before the first") << -19.0 << 1;
        QTest::newRow("19 pt after the last") << 19.0 << 1;
        QTest::newRow("25 pt after the last (nothing there)") << 25.0 << 1;
    }
    void bouncingLessThanTwentyPointsPastAnEndAddsNoPage() {
        QFETCH(qreal, overscroll);
        QFETCH(int, pages);
        TestAlbum album = TestAlbum::inMemory(3);
        BrowserRig rig;
        // Opens on the first photo for a negative overscroll and on the last of the three
        // otherwise.
        auto* browser = rig.open(new XJPhotoBrowser(&album), overscroll < 0 ? 0 : 2);
        const QPointF rest = browser->pagingScrollView()->contentOffset();
        browser->pagingScrollView()->setContentOffset(rest + QPointF(overscroll, 0));
        QCOMPARE(browser->visiblePages().size(), pages);
        QCOMPARE(browser->currentIndex(), std::size_t(overscroll < 0 ? 0 : 2));
    }

    // Reloading with fewer photos, none, or a view without width never
    // divides by zero nor wraps the index.
    void reloadAndEmptyAlbumsKeepTheIndexInRange_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("expected");
        // Index 8 of 10 becomes 3 (the last) after a reload with 4 photos, stays 8 with 20, and
        // becomes 0 with none or when starting with none.
        QTest::newRow("fewer photos than the index") << 10 << 8 << 4 << 3;
        QTest::newRow("more photos keep the index") << 10 << 8 << 20 << 8;
        QTest::newRow("no photos") << 10 << 8 << 0 << 0;
        QTest::newRow("no photos from the start") << 0 << 0 << 0 << 0;
    }
    void reloadAndEmptyAlbumsKeepTheIndexInRange() {
        QFETCH(int, before);
        QFETCH(int, index);
        QFETCH(int, after);
        QFETCH(int, expected);
        TestAlbum album = TestAlbum::inMemory(std::size_t(before));
        BrowserRig rig;
        auto* browser = new XJPhotoBrowser(&album);
        browser->setTitle(QStringLiteral("相册"));
        rig.open(browser, std::size_t(index));
        const QString titleBefore = browser->title();
        // The browser keeps a pointer to album, so assigning a new album in place changes what
        // reloadData reads.
        album = TestAlbum::inMemory(std::size_t(after));
        browser->reloadData();
        settle();
        QCOMPARE(browser->currentIndex(), std::size_t(expected));
        if (after == 0) {
            QVERIFY(browser->visiblePages().isEmpty());
            QCOMPARE(browser->title(), titleBefore);
            // Controls stay: a tap, a drag or the timer cannot hide them.
            browser->toggleControls();
            browser->hideControls();
            rig.advance(6000);
            QCOMPARE(rig.barAlpha(), 1.0);
            QVERIFY(!StatusBar::shared().isHidden());
            browser->pagingScrollView()->setContentOffset(QPointF(500, 0));
            browser->setCurrentPhotoIndex(3);
            QCOMPARE(browser->currentIndex(), std::size_t(0));
        } else {
            QVERIFY(rig.pageAt(std::size_t(expected)));
            QCOMPARE(browser->title(), QStringLiteral("%1 / %2").arg(expected + 1).arg(after));
        }
        // A view squeezed to no width survives and keeps its place.
        browser->view()->resize(0, 667);
        settle();
        browser->view()->resize(375, 667);
        settle();
        QCOMPARE(browser->currentIndex(), std::size_t(expected));
    }

    void aTapFadesTheControlsAndTheyHideThemselvesAfterFiveSeconds() {
        TestAlbum album = TestAlbum::inMemory(5);
        BrowserRig rig;
        auto* browser = rig.open(new XJPhotoBrowser(&album), 2);
        QCOMPARE(rig.barAlpha(), 1.0);
        XJZoomingScrollView* page = rig.pageAt(2);

        // A single tap toggles 0.2 s later; the fade takes 0.35 s.
        page->handleSingleTap(QPointF(10, 10));
        rig.advance(199);
        QCOMPARE(rig.barAlpha(), 1.0);
        rig.advance(1);
        QVERIFY(browser->areControlsHidden());
        QVERIFY(StatusBar::shared().isHidden());
        QVERIFY(platform::ViewAnimation::isAnimating(rig.nav->navigationBar()));
        rig.advance(350);
        QVERIFY(!platform::ViewAnimation::isAnimating(rig.nav->navigationBar()));
        QCOMPARE(rig.nav->navigationBar()->graphicsEffect() != nullptr, true);

        // Shown again, they hide by themselves 5 s later unless the user acts.
        page->handleSingleTap(QPointF(10, 10));
        // The second tap shows the controls again after 200 + 350 ms. Dragging inside a page 4000
        // ms later stops the timer, so 3000 ms more (7 s in all) still leaves them shown. Ending
        // the drag restarts the five seconds: shown at 4999 ms, hidden at 5000 ms.
        rig.advance(200 + 350);
        QVERIFY(!browser->areControlsHidden());
        QVERIFY(!StatusBar::shared().isHidden());
        rig.advance(4000);
        page->scrollViewWillBeginDragging(page); // dragging inside a page stops the timer
        rig.advance(3000);
        QVERIFY(!browser->areControlsHidden());
        page->scrollViewDidEndDragging(page, false); // and restarts it
        rig.advance(4999);
        QVERIFY(!browser->areControlsHidden());
        rig.advance(1);
        QVERIFY(browser->areControlsHidden());

        // Beginning to drag the pages hides them at once.
        browser->setControlsHidden(false, false, true);
        browser->scrollViewWillBeginDragging(browser->pagingScrollView());
        QVERIFY(browser->areControlsHidden());
    }

    void aDoubleTapCancelsTheSingleTapOfTheSameGesture() {
        TestAlbum album = TestAlbum::inMemory(3);
        BrowserRig rig;
        auto* browser = rig.open(new XJPhotoBrowser(&album), 1);
        browser->setControlsHidden(false, false, true);
        XJZoomingScrollView* page = rig.pageAt(1);
        XJTapDetectingImageView* picture = page->photoImageView();
        // A double click zooms to the midpoint of the minimum and maximum scale. After 1000 ms the
        // controls are still shown, so the pending single tap was cancelled.
        doubleClick(picture, picture->rect().center());
        rig.advance(1000);
        QVERIFY(!browser->areControlsHidden());
        QCOMPARE(page->zoomScale(), (page->maximumZoomScale() + page->minimumZoomScale()) / 2);
    }

    void aLongPressActsOnlyOnceThePictureHasLoaded() {
        TestAlbum album = TestAlbum::inMemory(3);
        // A ManualPhoto keeps loading until finish is called, so page 1 shows its loading
        // indicator and no neighbour is preloaded yet.
        auto manual = std::make_shared<ManualPhoto>();
        album.photos[1] = manual;
        BrowserRig rig;
        auto* browser = rig.open(new XJPhotoBrowser(&album), 1);
        XJZoomingScrollView* page = rig.pageAt(1);
        QVERIFY(page->isShowingLoadingIndicator());
        QCOMPARE(album.loaded(), QList<std::size_t>{}); // no neighbour before the current one has loaded
        QWidget* target = page->tapView();

        // A long press holds the button for 600 ms on the manual clock.
        const auto longPress = [&] {
            QTest::mousePress(target, Qt::LeftButton, {}, QPoint(100, 100));
            rig.advance(600);
            QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(100, 100));
        };
        longPress();
        // Before the picture has loaded, a long press records no action.
        QVERIFY(album.actions.isEmpty());

        // Finishing with a 300×400 picture hides the indicator, preloads both neighbours and
        // enables the action button.
        manual->finish(picture(300, 400));
        settle();
        QVERIFY(!page->isShowingLoadingIndicator());
        QCOMPARE(album.loaded(), (QList<std::size_t>{0, 1, 2}));
        QVERIFY(browser->actionButton()->isEnabled());
        // The controls are hidden and faded for 400 ms first, so the long press below is seen to
        // bring them back. They then stay for 10 s, past the five-second hide.
        browser->hideControls();
        rig.advance(400);
        longPress();
        QCOMPARE(album.actions, QList<std::size_t>{1});
        // The controls come back and stay until the next tap or drag.
        rig.advance(10000);
        QVERIFY(!browser->areControlsHidden());
        QCOMPARE(rig.barAlpha(), 1.0);

        // A short press is no long press.
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(100, 100));
        rig.advance(300);
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(100, 100));
        rig.advance(600);
        QCOMPARE(album.actions.size(), 1);
    }

    // A photo without a picture ends in the failure picture, never in an
    // endless ring; its page offers no action.
    void aPhotoWithoutPictureShowsTheFailure_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("missing file") << "file";
        QTest::newRow("no picture (offline page)") << "null";
        QTest::newRow("failed load") << "failed";
    }
    void aPhotoWithoutPictureShowsTheFailure() {
        QFETCH(QString, source);
        QTemporaryDir dir;
        TestAlbum album = TestAlbum::inMemory(3);
        auto manual = std::make_shared<ManualPhoto>();
        // Photo 1 has no picture in each row: a file that does not exist, an empty image, or a
        // manual load finished without a picture.
        if (source == "file")
            album.photos[1] = XJPhoto::photoWithFilePath(dir.filePath("gone.jpg"));
        else if (source == "null")
            album.photos[1] = XJPhoto::photoWithImage(QImage());
        else
            album.photos[1] = manual;
        BrowserRig rig;
        auto* browser = rig.open(new XJPhotoBrowser(&album), 1);
        if (source == "failed") manual->finish(QImage());
        QVERIFY(QTest::qWaitFor([&] { return rig.pageAt(1)->loadingError() != nullptr; },
                                testsupport::kPatienceMs));
        XJZoomingScrollView* page = rig.pageAt(1);
        QVERIFY(!page->isShowingLoadingIndicator());
        QVERIFY(page->loadingError()->isVisible());
        const QRect failure = page->loadingError()->geometry();
        // The 60×60 failure view is centred on a 375×667 page: x = 157 and y = 303.
        QCOMPARE(failure, QRect((375 - 60) / 2, (667 - 60) / 2, 60, 60));
        QVERIFY(!browser->actionButton()->isEnabled());
        // A photo that ends without a picture preloads no neighbours. Its action button stays
        // disabled, and pressing it records nothing.
        QCOMPARE(album.loaded(), QList<std::size_t>{}); // nothing preloaded on its account
        browser->actionButtonPressed();
        QVERIFY(album.actions.isEmpty());
    }

    void aMemoryWarningKeepsOnlyTheCurrentPicture() {
        TestAlbum album = TestAlbum::inMemory(6);
        BrowserRig rig;
        auto* browser = rig.open(new XJPhotoBrowser(&album), 2);
        const qreal w = browser->pagingScrollView()->boundsSize().width();
        // Offset 2.5 × w shows pages 2 and 3. Settling on 3 leaves one recycled page. The memory
        // warning then keeps only picture 3 and empties the recycled pages.
        browser->pagingScrollView()->setContentOffset(QPointF(2.5 * w, 0));
        rig.pageTo(3);
        QCOMPARE(browser->recycledPageCount(), 1);
        browser->didReceiveMemoryWarning();
        QCOMPARE(album.loaded(), QList<std::size_t>{3});
        QCOMPARE(browser->recycledPageCount(), 0);
    }

    void leavingTheBrowserShowsTheBarsAndEmptiesTheMemoryCache() {
        TestAlbum album = TestAlbum::inMemory(3);
        BrowserRig rig;
        auto* browser = rig.open(new XJPhotoBrowser(&album), 1);
        browser->hideControls();
        rig.advance(400);
        QCOMPARE(rig.barAlpha(), 0.0);
        // Popping without animation restores the bar alpha and the status bar at once. After
        // settling, the browser is gone, the loader holds no memory and the album holds no
        // pictures.
        rig.nav->popViewController(false);
        QCOMPARE(rig.barAlpha(), 1.0);
        QVERIFY(!StatusBar::shared().isHidden());
        settle();
        QVERIFY(!rig.browser);
        QCOMPARE(platform::ImageLoader::shared().memoryCost(), 0);
        QCOMPARE(album.loaded(), QList<std::size_t>{});
    }

    void theScreenBelowGetsAPlainBackItemWithItsTitle() {
        TestAlbum album = TestAlbum::inMemory(2);
        BrowserRig rig;
        rig.open(new XJPhotoBrowser(&album), 0);
        // The screen below the browser gets a back item with the title compared here, and the bar
        // shows its back button.
        platform::BarButtonItem* back = rig.root->navigationItem()->backBarButtonItem();
        QVERIFY(back);
        QCOMPARE(back->title(), QString("图集"));
        QVERIFY(rig.nav->navigationBar()->backButton()->isVisible());
    }

    void aNewSizeGivesEveryVisiblePageNewZoomLimits() {
        TestAlbum album = TestAlbum::inMemory(3, QSize(1000, 2000));
        BrowserRig rig;
        auto* browser = rig.open(new XJPhotoBrowser(&album), 1);
        XJZoomingScrollView* page = rig.pageAt(1);
        // A 1000×2000 picture on a 375×667 page fits by height: 667 / 2000, which is smaller than
        // 375 / 1000. In the 667×375 window it becomes 375 / 2000. The paging view becomes 667 +
        // 20 = 687 wide, and index 1 sits at offset 687.
        QCOMPARE(page->minimumZoomScale(), 667.0 / 2000);
        rig.window->setFixedSize(667, 375);
        settle();
        page = rig.pageAt(1);
        QCOMPARE(browser->currentIndex(), std::size_t(1));
        QCOMPARE(browser->pagingScrollView()->geometry(), QRect(-10, 0, 687, 375));
        QCOMPARE(page->minimumZoomScale(), 375.0 / 2000);
        QCOMPARE(browser->pagingScrollView()->contentOffset(), QPointF(687, 0));
        QCOMPARE(browser->toolbar()->height(), 32);
    }
};

LUMORA_TEST(PhotoBrowserTest)
#include "tst_photo_browser.moc"
