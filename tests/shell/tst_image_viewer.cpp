/*
 * Tests KVLImageViewController, the full-screen image viewer opened from a thumbnail on a
 * CardScreen, with the scheduler on a manual clock. Opening flies a copy of the thumbnail, placed
 * directly on the window, from the thumbnail's frame to the picture's fitted place, then presents
 * the viewer; closing flies the copy back. Other tests cover the aspect-fit helper, taps and
 * double taps that zoom or close, the download to the fake photo library or to a delegate, and the
 * tip's timing. init() builds a window with a navigation stack around the screen, and cleanup()
 * tears it down and resets the status bar and the scheduler, so each test starts from the same
 * state.
 */
#include "platform/base/Scheduler.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "shell/KVLImageViewController.h"
#include "shell/LMRTipView.h"
#include "support/FakeServices.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QTest>

using platform::Scheduler;
using platform::StatusBar;

namespace {

// Several rounds are run so that events posted while handling earlier ones, and objects deleted in
// turn, are also dealt with.
void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 60));
    return image;
}

// A screen with a small picture, as an artbook card or a comment cell holds one.
class CardScreen : public platform::ViewController, public platform::StatusBarAppearance {
public:
    // prefersStatusBarHidden returns this flag; the closing test sets it to choose where the zoom
    // ends.
    bool hidesStatusBar = false;
    platform::ImageView* thumbnail = nullptr;
    bool prefersStatusBarHidden() const override { return hidesStatusBar; }

protected:
    void viewDidLoad() override {
        thumbnail = new platform::ImageView(view());
        thumbnail->setImage(picture(400, 200));
        // The frame (20, 120, 100, 80) is where the opening zoom starts and where the closing zoom
        // ends.
        thumbnail->setGeometry(20, 120, 100, 80);
    }
};

// Setting this as the delegate sends downloads here instead of to the photo library.
class Owner : public QObject, public KVLImageViewControllerDelegate {
public:
    QList<QImage> downloads;
    void tapDownload(const QImage& image) override { downloads << image; }
};

} // namespace

class ImageViewerTest : public QObject {
    Q_OBJECT

    platform::Window* window = nullptr;
    CardScreen* screen = nullptr;
    std::unique_ptr<testsupport::FakeServices> services;

    // Only direct children of the window are returned: the flying copy sits there, while the
    // thumbnail sits deeper inside the screen.
    QList<platform::ImageView*> flyingViews() const {
        QList<platform::ImageView*> out;
        for (auto* v : window->findChildren<platform::ImageView*>(Qt::FindDirectChildrenOnly))
            out << v;
        return out;
    }

    KVLImageViewController* openViewer(const QImage& image) {
        auto* viewer = new KVLImageViewController(image);
        viewer->presentFromImageView(screen, screen->thumbnail);
        // 520 ms (250 + 270) covers the whole opening flight, as the opening test shows step by
        // step.
        Scheduler::instance().advance(520);
        settle();
        return viewer;
    }

    void clickViewer(KVLImageViewController* viewer, QPoint at) {
        // Points are in viewport coordinates.
        QTest::mouseClick(viewer->scrollView()->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    void init() {
        Scheduler::instance().setManual(true, 1'000'000);
        services = std::make_unique<testsupport::FakeServices>();
        window = new platform::Window;
        screen = new CardScreen;
        // The screen sits inside a navigation controller that is the window's root.
        window->setRootViewController(new platform::NavigationController(screen));
        window->makeKeyAndVisible();
        settle();
    }
    void cleanup() {
        // The window and its deferred deletions go first, before the fake services are dropped.
        delete window;
        settle();
        services.reset();
        StatusBar::shared().reset();
        Scheduler::instance().reset();
        Scheduler::instance().setManual(false);
    }

    // The picture is scaled by the smaller of the two ratios and centred. A 400×200 picture in
    // 320×480 scales by 0.8 to 320×160, at y = (480 − 160) / 2 = 160. A 300×200 picture in 375×667
    // becomes 375×250, at y = 208.5, which rounds up to 209.
    void aspectFitRectangles_data() {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("wide picture in a tall size")
            << QSizeF(400, 200) << QSizeF(320, 480) << QRectF(0, 160, 320, 160);
        QTest::newRow("tall picture in a wide size")
            << QSizeF(200, 400) << QSizeF(480, 320) << QRectF(160, 0, 160, 320);
        QTest::newRow("edges round up") << QSizeF(300, 200) << QSizeF(375, 667) << QRectF(0, 209, 375, 250);
        QTest::newRow("same shape") << QSizeF(100, 100) << QSizeF(50, 50) << QRectF(0, 0, 50, 50);
    }
    void aspectFitRectangles() {
        QFETCH(QSizeF, image);
        QFETCH(QSizeF, size);
        QFETCH(QRectF, rect);
        QCOMPARE(kvl_aspectFitRectForSize(image, size), rect);
    }

    void opensWithAZoomOutOfTheTappedPicture() {
        auto* viewer = new KVLImageViewController(screen->thumbnail->image());
        viewer->presentFromImageView(nullptr,
                                     screen->thumbnail); // presented by the screen holding the picture
        // The thumbnail is hidden while its flying copy starts exactly over it.
        QCOMPARE(platform::alpha(screen->thumbnail), 0.0);
        QCOMPARE(flyingViews().size(), 1);
        QCOMPARE(flyingViews().first()->geometry(), QRect(20, 120, 100, 80));
        // At 250 ms the flight is still going and nothing is presented yet.
        Scheduler::instance().advance(250);
        QVERIFY(!screen->presentedViewController());
        Scheduler::instance().advance(270);
        settle();
        // Landed on the picture's fitted place, then the viewer took over.
        QCOMPARE(screen->presentedViewController(), viewer);
        QVERIFY(flyingViews().isEmpty());
        QVERIFY(viewer->view()->isVisible());
        QVERIFY(StatusBar::shared().isHidden());
        QCOMPARE(platform::alpha(screen->thumbnail), 0.0); // hidden while the viewer is up
        QCOMPARE(platform::alpha(window->rootViewController()->view()), 1.0);
        testsupport::saveScreenshot(window, QStringLiteral("image-viewer"));
    }

    // Single tap, double tap and the end of a drag, at the smallest zoom and
    // zoomed in.
    void tapsZoomOrClose() {
        KVLImageViewController* viewer = openViewer(screen->thumbnail->image());
        QPointer<KVLImageViewController> alive(viewer);
        platform::ZoomingScrollView* sv = viewer->scrollView();
        // The viewer opens at its smallest zoom.
        QCOMPARE(sv->zoomScale(), sv->minimumZoomScale());

        // Double tap at the smallest zoom: to the maximum around the point.
        clickViewer(viewer, QPoint(100, 200));
        clickViewer(viewer, QPoint(100, 200));
        Scheduler::instance().advance(400);
        QCOMPARE(sv->zoomScale(), sv->maximumZoomScale());
        // The expected offset implies a maximum zoom of 3, with the tapped point centred on the
        // 375×667 screen: 100 × 3 − 187.5 = 112.5 and 200 × 3 − 333.5 = 266.5.
        QCOMPARE(sv->contentOffset(), QPointF(100 * 3 - 375 / 2.0, 200 * 3 - 667 / 2.0));
        // Zoomed in, the end of a drag does nothing and a single tap zooms out.
        viewer->scrollViewDidEndDragging(sv, false);
        clickViewer(viewer, QPoint(50, 50));
        // 700 ms is enough for the click to resolve as a single tap and for the zoom out to
        // finish, with the viewer still presented.
        Scheduler::instance().advance(700);
        QVERIFY(alive);
        QCOMPARE(screen->presentedViewController(), viewer);
        QCOMPARE(sv->zoomScale(), sv->minimumZoomScale());

        // Double tap then double tap again: in and out.
        viewer->handleDoubleTap(QPointF(300, 500));
        Scheduler::instance().advance(350);
        viewer->handleDoubleTap(QPointF(10, 10));
        Scheduler::instance().advance(350);
        QCOMPARE(sv->zoomScale(), sv->minimumZoomScale());

        // At the smallest zoom a single tap closes the viewer.
        clickViewer(viewer, QPoint(50, 50));
        Scheduler::instance().advance(300);
        QVERIFY(!screen->presentedViewController());
        Scheduler::instance().advance(300);
        settle();
        QVERIFY(!alive);
        QCOMPARE(platform::alpha(screen->thumbnail), 1.0);
        QVERIFY(!StatusBar::shared().isHidden());
        QVERIFY(flyingViews().isEmpty());
    }

    // The zoom back ends on the tapped picture; when the status bar was hidden
    // and the screen below shows one, 20 pt lower.
    void closingZoomsBackIntoTheTappedPicture_data() {
        QTest::addColumn<bool>("screenHidesStatusBar");
        QTest::addColumn<int>("endY");
        // The end y of 140 is the thumbnail's 120 plus 20 pt, used when the screen below shows a
        // status bar again.
        QTest::newRow("screen with a status bar") << false << 140;
        QTest::newRow("screen without one") << true << 120;
    }
    void closingZoomsBackIntoTheTappedPicture() {
        QFETCH(bool, screenHidesStatusBar);
        QFETCH(int, endY);
        screen->hidesStatusBar = screenHidesStatusBar;
        KVLImageViewController* viewer = openViewer(screen->thumbnail->image());
        // The end of a drag at the smallest zoom closes the viewer. geometry() still shows the
        // fitted start, while frame() already reports where the flight will end.
        viewer->scrollViewDidEndDragging(viewer->scrollView(), false);
        QCOMPARE(flyingViews().size(), 1);
        platform::ImageView* flying = flyingViews().first();
        QCOMPARE(flying->geometry(), kvl_aspectFitRectForSize(QSizeF(400, 200), QSizeF(375, 667)).toRect());
        QCOMPARE(platform::frame(flying), QRect(20, endY, 100, 80));
        QCOMPARE(StatusBar::shared().isHidden(), screenHidesStatusBar);
        // 260 ms ends the flight back, and the thumbnail shows again.
        Scheduler::instance().advance(260);
        settle();
        QVERIFY(flyingViews().isEmpty());
        QCOMPARE(platform::alpha(screen->thumbnail), 1.0);
    }

    // Without an owner the picture goes to the photo library, and the tip says
    // how that went; an owner takes the download instead.
    void downloadSavesAndSaysHowItWent_data() {
        QTest::addColumn<bool>("withOwner");
        QTest::addColumn<bool>("libraryFails");
        QTest::addColumn<bool>("hasPicture");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("tipType");
        // Columns: whether an owner is set, whether the library write fails, whether there is a
        // picture, and the expected tip text and type.
        QTest::newRow("saved") << false << false << true << KVLSaveSucceededText << int(LMRTipTypeSuccess);
        QTest::newRow("the write fails")
            << false << true << true << KVLSaveFailedText << int(LMRTipTypeFailure);
        // Even with a null image the save is still requested, and it reports a failure.
        QTest::newRow("no picture") << false << false << false << KVLSaveFailedText << int(LMRTipTypeFailure);
        QTest::newRow("an owner takes it") << true << false << true << QString() << 0;
    }
    void downloadSavesAndSaysHowItWent() {
        QFETCH(bool, withOwner);
        QFETCH(bool, libraryFails);
        QFETCH(bool, hasPicture);
        QFETCH(QString, tip);
        QFETCH(int, tipType);
        services->photoLibrary->failSaves = libraryFails;
        Owner owner;
        KVLImageViewController* viewer = openViewer(hasPicture ? picture(300, 300) : QImage());
        if (withOwner) viewer->setDelagate(&owner);
        QTest::mouseClick(viewer->downloadButton(), Qt::LeftButton);
        QVERIFY(viewer->view()->findChildren<LMRTipView*>().isEmpty()); // only once the library has answered
        settle();
        const QList<LMRTipView*> tips = viewer->view()->findChildren<LMRTipView*>();
        if (withOwner) {
            QCOMPARE(owner.downloads.size(), 1);
            QCOMPARE(owner.downloads.first().size(), QSize(300, 300));
            QVERIFY(services->photoLibrary->saveRequests.isEmpty());
            QVERIFY(tips.isEmpty());
            return;
        }
        QCOMPARE(services->photoLibrary->saveRequests.size(), 1);
        // The library holds a saved picture only in the success row.
        QCOMPARE(services->photoLibrary->saved.size(), tip == KVLSaveSucceededText ? 1 : 0);
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.first()->content(), tip);
        QCOMPARE(tips.first()->type(), tipType);
    }

    void aTipPopsInStaysAndRemovesItself_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QColor>("color");
        // Type 1 is green, type 2 is red, and any other type is black.
        QTest::newRow("success") << 1 << QColor("#009A5B");
        QTest::newRow("failure") << 2 << QColor("#ED342A");
        QTest::newRow("anything else") << 7 << QColor("#000000");
    }
    void aTipPopsInStaysAndRemovesItself() {
        QFETCH(int, type);
        QFETCH(QColor, color);
        QPointer<LMRTipView> tip = new LMRTipView(QStringLiteral("保存成功"), type, screen->view());
        QCOMPARE(tip->backgroundColor().rgb(), color.rgb());
        // QRect::center() rounds down, so an even-width tip centred in 375 lands at 186 rather
        // than 187: its left and right edges sum to 373.
        QCOMPARE(tip->geometry().center().x(), 375 / 2 - (tip->width() % 2 ? 0 : 1));
        QCOMPARE(platform::alpha(tip), 1.0); // heading for full view
        // 300 ms to appear plus 1400 ms on screen leave it still there; 420 ms more fade it out,
        // and the settle deletes it.
        Scheduler::instance().advance(300 + 1400);
        QVERIFY(tip);
        Scheduler::instance().advance(420);
        settle();
        QVERIFY(!tip);
    }
};

LUMORA_TEST(ImageViewerTest)
#include "tst_image_viewer.moc"
