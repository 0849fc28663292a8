/*
 * Tests the photo browser's grid mode: grid item sizes, spacing and insets for several screens, a
 * thumbnail tap switching to photo mode and restyling the bars, closing photo mode bringing the
 * grid back scrolled no further than needed, and how missing, slow and failing thumbnails show in
 * their cells. Each test opens a browser through BrowserRig on an in-memory TestAlbum. The
 * scheduler is in manual mode, so animations and the bar-hiding timer move only when a test calls
 * advance. init and cleanup give each test a fresh home and restore the scheduler and screen size.
 */
#include "PhotoTestKit.h"
#include "pictures/photobrowser/XJGridCell.h"
#include "pictures/photobrowser/XJGridViewController.h"
#include "platform/base/Geometry.h"
#include "platform/ui/CircularProgressView.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using namespace phototest;
using platform::IndexPath;
using platform::Scheduler;
using platform::StatusBar;

namespace {

XJGridCell* cellAt(XJGridViewController* grid, int item) {
    // All items live in section 0; the result is null if the collection view has no cell for the
    // item or the cell is not an XJGridCell.
    return qobject_cast<XJGridCell*>(grid->collectionView()->cellForItemAtIndexPath(IndexPath{0, item}));
}

void tap(QWidget* widget) {
    // Press and release at the centre with no movement between, which the grid takes as a tap.
    QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
    QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

class GridModeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::FreshHome> home;
    std::unique_ptr<BrowserRig> rig;
    TestAlbum album;
    XJPhotoBrowser* browser = nullptr;
    QPointer<QWidget> topView;

    // Opens the browser on its grid, as the album viewer does.
    void openOnGrid(std::size_t count) {
        album = TestAlbum::inMemory(count);
        rig = std::make_unique<BrowserRig>();
        browser = new XJPhotoBrowser(&album);
        // The tests expect this 375 by 44 top view visible in grid mode and hidden in photo mode.
        topView = new QWidget;
        topView->setGeometry(0, 0, 375, 44);
        browser->setMyTopView(topView);
        rig->open(browser, 0);
        // The browser opens on photo 0 and then switches to the grid without animation.
        browser->showGrid(false);
        settle();
    }

private slots:
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        // With manual scheduling, animations and the bar timer stay still until a test calls
        // advance.
        Scheduler::instance().setManual(true, 1'000'000);
    }
    void cleanup() {
        // The rig goes first, while the scheduler is still manual; the screen returns to 375 by
        // 667 because itemSizesFollowTheScreen changes it.
        rig.reset();
        settle();
        Scheduler::instance().reset();
        Scheduler::instance().setManual(false);
        platform::Screen::setSize(QSize(375, 667));
        home.reset();
    }

    void itemSizesFollowTheScreen_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("gridSize");
        QTest::addColumn<QSizeF>("first");
        QTest::addColumn<QSizeF>("other");
        QTest::addColumn<qreal>("gutter");
        QTest::addColumn<qreal>("margin");
        // Worked example: 375 points with 8-point gutters gives three 119-point items, 3 × 119 + 2
        // × 8 = 373, and a cover of full width by half that; landscape 667 gives 5 × 131 + 4 × 2 =
        // 663.
        QTest::newRow("phone upright: 3 columns")
            << QSize(375, 667) << QSize(375, 667) << QSizeF(375, 187.5) << QSizeF(119, 119) << 8.0 << 0.0;
        QTest::newRow("phone landscape: 5 columns")
            << QSize(375, 667) << QSize(667, 375) << QSizeF(667, 333.5) << QSizeF(131, 131) << 2.0 << 0.0;
        QTest::newRow("480-pt phone upright: 3 columns")
            << QSize(320, 480) << QSize(320, 480) << QSizeF(320, 160) << QSizeF(103, 103) << 5.0 << 0.0;
        // A 1-point margin on each side leaves 478, filled exactly by 4 × 118 + 3 × 2, so the
        // cover shrinks to 478 by 239.
        QTest::newRow("480-pt phone landscape: 4 columns")
            << QSize(320, 480) << QSize(480, 320) << QSizeF(478, 239) << QSizeF(118, 118) << 2.0 << 1.0;
    }
    void itemSizesFollowTheScreen() {
        QFETCH(QSize, screen);
        QFETCH(QSize, gridSize);
        QFETCH(QSizeF, first);
        QFETCH(QSizeF, other);
        QFETCH(qreal, gutter);
        QFETCH(qreal, margin);
        platform::Screen::setSize(screen);
        album = TestAlbum::inMemory(8);
        XJPhotoBrowser owner(&album);
        XJGridViewController grid;
        grid.setBrowser(&owner);
        platform::CollectionView* cv = grid.collectionView();
        // The grid is never shown; its collection view is resized and its viewport fitted directly
        // so the layout methods see gridSize.
        cv->resize(gridSize);
        platform::fitViewport(cv);
        // Item 0 is the cover, and item 5 stands for every other item.
        QCOMPARE(grid.sizeForItemAtIndexPath(cv, {0, 0}), std::optional<QSizeF>(first));
        QCOMPARE(grid.sizeForItemAtIndexPath(cv, {0, 5}), std::optional<QSizeF>(other));
        QCOMPARE(grid.minimumLineSpacingForSectionAtIndex(cv, 0), std::optional<qreal>(gutter));
        QCOMPARE(grid.minimumInteritemSpacingForSectionAtIndex(cv, 0), std::optional<qreal>(gutter));
        QCOMPARE(grid.insetForSectionAtIndex(cv, 0),
                 std::optional<QMarginsF>(QMarginsF(margin, margin, margin, margin)));
        // A bottom content inset of 50 is expected on every screen.
        QCOMPARE(cv->contentInset(), QMarginsF(0, 0, 0, 50));
    }

    void theGridShowsThumbnailsAndATapOpensThatPhoto() {
        openOnGrid(12);
        QPointer<XJGridViewController> grid = browser->gridController();
        QVERIFY(grid);
        QVERIFY(!browser->showGrid());
        QVERIFY(grid->view()->isVisible());
        QCOMPARE(grid->view()->geometry(), browser->view()->rect());
        QVERIFY(topView->isVisible());
        QVERIFY(!browser->navigationItem()->leftBarButtonItem());
        // The cover spans the width; the others stand three to a line.
        const auto frame = [&](int item) {
            return grid->collectionView()->layoutAttributesForItem({0, item})->frame;
        };
        // Item 1 sits below the 187.5-high cover and an 8-point gap, at 195.5; item 2 starts at
        // 119 + 8 = 127; item 4 begins the second row of three.
        QCOMPARE(frame(0), QRectF(0, 0, 375, 187.5));
        QCOMPARE(frame(1), QRectF(0, 195.5, 119, 119));
        QCOMPARE(frame(2).x(), 127.0);
        QCOMPARE(frame(4).y(), frame(1).bottom() + 8);
        XJGridCell* cell = cellAt(grid, 2);
        QVERIFY(cell);
        QCOMPARE(cell->photo(), album.thumbs[2]);
        QVERIFY(!cell->imageView()->image().isNull());
        QVERIFY(!cell->loadingIndicator()->isVisible());

        // In grid mode neither a tap nor the timer hides the bars.
        browser->toggleControls();
        rig->advance(6000);
        QCOMPARE(rig->barAlpha(), 1.0);

        // Pressing a thumbnail dims it until the finger lifts.
        QTest::mousePress(cell, Qt::LeftButton, {}, cell->rect().center());
        QCOMPARE(platform::alpha(cell->imageView()), 0.6);
        QTest::mouseRelease(cell, Qt::LeftButton, {}, cell->rect().center());
        QCOMPARE(platform::alpha(cell->imageView()), 1.0);

        // That release was a tap: photo 2 opens in photo mode.
        QVERIFY(!browser->gridController());
        QVERIFY(browser->showGrid());
        // Index 2 shows in the title as the one-based 3 of 12.
        QCOMPARE(browser->currentIndex(), std::size_t(2));
        QCOMPARE(browser->title(), QString("3 / 12"));
        QVERIFY(!topView->isVisible());
        platform::NavigationBar* bar = rig->nav->navigationBar();
        QCOMPARE(bar->barTintColor(), QColor(Qt::black));
        QVERIFY(bar->isTranslucent());
        QCOMPARE(bar->titleColor(), QColor(Qt::white));
        QCOMPARE(StatusBar::shared().style(), StatusBar::Style::LightContent);
        QCOMPARE(browser->navigationItem()->leftBarButtonItem()->title(), QString("关闭"));

        // The grid slides down and out in 0.3 s while the pages slide into place.
        rig->advance(150);
        // Halfway through the 0.3 s switch the pages are still above their final place.
        QVERIFY(browser->pagingScrollView()->geometry().y() < 0);
        rig->advance(160);
        settle();
        // The paging view reaches 10 points past each side of the 375-point screen.
        QCOMPARE(browser->pagingScrollView()->geometry(), QRect(-10, 0, 395, 667));
        QVERIFY(rig->pageAt(2));
        QVERIFY(!grid); // gone with its view
        // Then the bars fade out by themselves after 5 s.
        rig->advance(4990);
        // With 310 ms already spent on the switch, 4990 more leaves the bars up, and 400 beyond
        // that has them faded.
        QCOMPARE(rig->barAlpha(), 1.0);
        rig->advance(400);
        QCOMPARE(rig->barAlpha(), 0.0);
        QVERIFY(StatusBar::shared().isHidden());
    }

    // "关闭" brings the grid back where it was left, moved only as far as
    // needed to show the photo last viewed.
    void closingReturnsToTheGridWhereItWasLeft_data() {
        QTest::addColumn<int>("viewed");
        QTest::addColumn<bool>("moves");
        QTest::newRow("the photo last viewed is still in sight") << 5 << false;
        QTest::newRow("the photo last viewed lies below") << 38 << true;
    }
    void closingReturnsToTheGridWhereItWasLeft() {
        QFETCH(int, viewed);
        QFETCH(bool, moves);
        openOnGrid(40);
        platform::CollectionView* cv = browser->gridController()->collectionView();
        // The grid is scrolled to 300 before the tap so the test can see whether closing keeps
        // that position.
        cv->setContentOffset(QPointF(0, 300));
        cv->layoutIfNeeded();
        tap(cellAt(browser->gridController(), 5));
        // 400 ms covers the 0.3 s switch into photo mode.
        rig->advance(400);
        settle();
        rig->pageTo(std::size_t(viewed));

        // In photo mode the left item is the 关闭 button, which returns to the grid.
        browser->navigationItem()->leftBarButtonItem()->trigger();
        platform::NavigationBar* bar = rig->nav->navigationBar();
        QCOMPARE(bar->barTintColor(), QColor(Qt::white));
        QVERIFY(!bar->isTranslucent());
        QCOMPARE(bar->titleColor(), QColor(Qt::black));
        QCOMPARE(StatusBar::shared().style(), StatusBar::Style::Default);
        XJGridViewController* grid = browser->gridController();
        QVERIFY(grid);
        QVERIFY(!browser->showGrid());
        QVERIFY(topView->isVisible());
        QVERIFY(!browser->navigationItem()->leftBarButtonItem());
        // 310 ms lets the grid's 0.3 s return finish.
        rig->advance(310);
        settle();
        QCOMPARE(grid->view()->geometry(), browser->view()->rect());
        const QPointF offset = grid->collectionView()->contentOffset();
        if (moves) {
            QVERIFY(offset.y() > 300);
            const QRectF item = grid->collectionView()->layoutAttributesForItem({0, viewed})->frame;
            // The grid moves just far enough for the viewed item's bottom to meet the bottom of
            // the visible area.
            QCOMPARE(offset.y(), item.bottom() - grid->collectionView()->boundsSize().height());
        } else {
            QCOMPARE(offset, QPointF(0, 300));
        }
        QVERIFY(grid->collectionView()->indexPathsForVisibleItems().contains(IndexPath{0, viewed}));
        // Back in grid mode the bars stay.
        rig->advance(6000);
        QCOMPARE(rig->barAlpha(), 1.0);
    }

    void aMissingOrFailedThumbnailShowsTheFailureOverTheCell() {
        album = TestAlbum::inMemory(6);
        // Item 1 has no thumbnail at all; items 2 to 4 load by hand: 2 ends with a picture, 3 with
        // none, 4 never ends.
        album.thumbs[1] = nullptr;
        auto slow = std::make_shared<ManualPhoto>();
        auto failing = std::make_shared<ManualPhoto>();
        auto pending = std::make_shared<ManualPhoto>();
        album.thumbs[2] = slow;
        album.thumbs[3] = failing;
        album.thumbs[4] = pending;
        rig = std::make_unique<BrowserRig>();
        browser = rig->open(new XJPhotoBrowser(&album), 0);
        browser->showGrid(false);
        settle();
        XJGridViewController* grid = browser->gridController();

        XJGridCell* missing = cellAt(grid, 1);
        QVERIFY(missing->loadingError());
        QCOMPARE(missing->loadingError()->geometry(), missing->rect());
        QVERIFY(missing->imageView()->image().isNull());

        XJGridCell* loading = cellAt(grid, 2);
        QVERIFY(loading->loadingIndicator()->isVisible());
        // The grid started loading the slow thumbnail exactly once.
        QCOMPARE(slow->starts, 1);
        // The progress is posted by hand, and the map carries the photo so the notification can be
        // matched to the cell.
        platform::NotificationCenter::defaultCenter().post(
            XJPHOTO_PROGRESS_NOTIFICATION,
            QVariantMap{{"progress", 0.5f}, {"photo", slow->asNotificationObject()}});
        QCOMPARE(loading->loadingIndicator()->progress(), 0.5);
        slow->finish(picture(50, 50));
        // A finish with a null image counts as a failed load.
        failing->finish(QImage());
        settle();
        QVERIFY(!loading->loadingIndicator()->isVisible());
        QVERIFY(!loading->imageView()->image().isNull());
        XJGridCell* failed = cellAt(grid, 3);
        QVERIFY(failed->loadingError());
        QVERIFY(!failed->loadingIndicator()->isVisible());

        // Thumbnails of a grid that goes away stop loading.
        QVERIFY(pending->loadingInProgress());
        // Moving to photo 0 and hiding the grid must cancel the load of the thumbnail that never
        // finished.
        browser->setCurrentPhotoIndex(0);
        browser->hideGrid();
        QVERIFY(!pending->loadingInProgress());
    }
};

LUMORA_TEST(GridModeTest)
#include "tst_grid.moc"
