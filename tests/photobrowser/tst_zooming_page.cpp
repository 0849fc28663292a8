/*
 * Tests one zooming page of the photo browser on its own: the zoom and offset it opens at for
 * fitted or filled pictures, double-tap zooming in and back out, mouse double-click, drag and
 * wheel on a zoomed picture, and the loading ring with its progress and reuse. Before each test,
 * init puts the shared scheduler on a manual clock and builds a fresh browser. showPicture then
 * builds the page, sizes it and shows a generated picture. Animations only move when a test calls
 * advance, so each timing check sees the same state on every run. cleanup destroys the page, then
 * the browser, then puts the scheduler back to normal running.
 */
#include "PhotoTestKit.h"
#include "platform/ui/CircularProgressView.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QWheelEvent>

using namespace phototest;
using platform::Scheduler;

// A page on its own, sized like a page of the browser.
class ZoomingPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<XJPhotoBrowser> browser;
    // Each page is built with the browser passed to its constructor, so cleanup resets the page
    // before the browser.
    std::unique_ptr<XJZoomingScrollView> page;

    // Replaces any earlier page. The fill flag is set on the browser before the page is built. The
    // page is sized and its viewport fitted before the photo is set and displayed, so displayImage
    // works against the final page size.
    XJZoomingScrollView* showPicture(QSize picture, QSize pageSize, bool fill = true) {
        browser->setZoomPhotosToFill(fill);
        page = std::make_unique<XJZoomingScrollView>(browser.get());
        page->resize(pageSize);
        platform::fitViewport(page.get());
        page->setPhoto(XJPhoto::photoWithImage(phototest::picture(picture.width(), picture.height())));
        page->displayImage();
        return page.get();
    }

private slots:
    void init() {
        // From here on the clock moves only when a test calls advance.
        Scheduler::instance().setManual(true, 1'000'000);
        browser = std::make_unique<XJPhotoBrowser>();
    }
    void cleanup() {
        page.reset();
        browser.reset();
        // The scheduler is a singleton shared with every other test, so it is cleared and put back
        // to normal running here.
        Scheduler::instance().reset();
        Scheduler::instance().setManual(false);
    }

    // Worked numbers for a 1000x2000 picture on a 320x568 page. Fitting gives min(320/1000,
    // 568/2000) = 0.284. Filling the width gives 0.32, which makes the picture 640 high, and (640
    // - 568) / 2 = 36 of it is scrolled past.
    void opensAtTheZoomThatFitsOrFills_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("pageSize");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<qreal>("minimum");
        QTest::addColumn<qreal>("zoom");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<bool>("scrollEnabled");
        // Aspect ratios 0.5 and 0.563 differ by less than 0.17: filling the
        // width, centred, and locked until the first pinch.
        QTest::newRow("tall picture, fill")
            << QSize(1000, 2000) << QSize(320, 568) << true << 0.284 << 0.32 << QPointF(0, 36) << false;
        // Fitted at 0.284 the picture is 284x568, so it fills the height and sits floor((320 -
        // 284) / 2) = 18 from the left, with no offset.
        QTest::newRow("tall picture, fit")
            << QSize(1000, 2000) << QSize(320, 568) << false << 0.284 << 0.284 << QPointF(0, 0) << true;
        // A 2:1 picture falls back to fitting: min(320/2000, 568/1000) = 0.16.
        QTest::newRow("wide picture: ratios too far apart")
            << QSize(2000, 1000) << QSize(320, 568) << true << 0.16 << 0.16 << QPointF(0, 0) << true;
        // Smaller than the page: minimum 0.9 so it can be pinched a little smaller.
        QTest::newRow("small picture")
            << QSize(200, 100) << QSize(320, 568) << true << 0.9 << 0.9 << QPointF(0, 0) << true;
    }
    void opensAtTheZoomThatFitsOrFills() {
        QFETCH(QSize, picture);
        QFETCH(QSize, pageSize);
        QFETCH(bool, fill);
        QFETCH(qreal, minimum);
        QFETCH(qreal, zoom);
        QFETCH(QPointF, offset);
        QFETCH(bool, scrollEnabled);
        XJZoomingScrollView* p = showPicture(picture, pageSize, fill);
        // Zooms are ratios such as 568/2000, so they are compared within a tolerance and not
        // exactly.
        QVERIFY(qAbs(p->minimumZoomScale() - minimum) < 0.001);
        QCOMPARE(p->maximumZoomScale(), 3.0);
        // On failure the message shows the zoom actually reached.
        QVERIFY2(qAbs(p->zoomScale() - zoom) < 0.001, qPrintable(QString::number(p->zoomScale())));
        QCOMPARE(p->contentOffset(), offset);
        QCOMPARE(p->isScrollEnabled(), scrollEnabled);
        // The picture lies centred on each axis where it is smaller than the page.
        const QRectF frame = p->subviewFrame(p->photoImageView());
        // For example, 1000x2000 at 0.32 gives a frame of 320x640.
        QCOMPARE(frame.size(), QSizeF(picture) * p->zoomScale());
        // The origin is half the spare room, floored, and is 0 on an axis where the picture
        // overflows. In the fill row the height is 640 > 568, so y is 0 and the 36-point offset
        // does the centring instead.
        const auto expectedOrigin = [](qreal pageSide, qreal side) {
            return side < pageSide ? std::floor((pageSide - side) / 2) : 0.0;
        };
        QCOMPARE(frame.x(), expectedOrigin(pageSize.width(), frame.width()));
        QCOMPARE(frame.y(), expectedOrigin(pageSize.height(), frame.height()));
        // The scrollable area is exactly the picture's frame, so scrolling can never show past its
        // edges.
        QCOMPARE(p->contentSize(), frame.size());
        // A pinch unlocks scrolling.
        p->pinch(1.1, QPointF(100, 100));
        QVERIFY(p->isScrollEnabled());
    }

    // On a 375x667 page, 750x1000 fits at 0.5 (375x500), and 1000x2000 fills the width at 0.375.
    void doubleTapZoomsInHalfWayToTheMaximumAndBack_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("onPicture");
        QTest::newRow("fitted picture, tap on the picture") << QSize(750, 1000) << true;
        QTest::newRow("filled picture, tap on the background") << QSize(1000, 2000) << false;
    }
    void doubleTapZoomsInHalfWayToTheMaximumAndBack() {
        QFETCH(QSize, picture);
        QFETCH(bool, onPicture);
        XJZoomingScrollView* p = showPicture(picture, QSize(375, 667));
        const qreal initial = p->zoomScale();
        const QPointF initialOffset = p->contentOffset();
        // The zoom is expected to settle halfway between the two limits. For the fitted row that
        // is (3 + 0.5) / 2 = 1.75.
        const qreal target = (p->maximumZoomScale() + p->minimumZoomScale()) / 2;
        // Where the page is tapped, and the picture's own point there.
        const QPointF tap(200, 300);
        const QPointF origin = p->subviewFrame(p->photoImageView()).topLeft();
        // Turns the page point into a picture pixel: add the offset to get a content point,
        // subtract the frame origin, then divide by the zoom. For the fitted row the origin is (0,
        // 83), so (200, 300) becomes (200, 217) / 0.5 = (400, 434).
        const QPointF inPicture = (tap + initialOffset - origin) / initial;
        // The picture view is given the point in its own coordinates, while the background tap
        // view is given the page point.
        if (onPicture)
            p->photoImageView()->tapDetected(2, tap + initialOffset - origin);
        else
            p->tapView()->tapDetected(2, tap);
        // Partway through at 150 ms and finished by 350 ms, so the animation lasts longer than 150
        // ms and no more than 350 ms.
        QVERIFY(p->isZoomAnimating());
        Scheduler::instance().advance(150);
        QVERIFY(p->zoomScale() > initial && p->zoomScale() < target);
        Scheduler::instance().advance(200);
        QCOMPARE(p->zoomScale(), target);
        // The tapped point is in the middle of the page where the content allows.
        const QPointF expected =
            QPointF(qBound(0.0, inPicture.x() * target - 375 / 2.0, picture.width() * target - 375),
                    qBound(0.0, inPicture.y() * target - 667 / 2.0, picture.height() * target - 667));
        QVERIFY(qAbs(p->contentOffset().x() - expected.x()) < 1 &&
                qAbs(p->contentOffset().y() - expected.y()) < 1);

        // A second double-tap, made while zoomed in, zooms back out to the minimum.
        p->tapView()->tapDetected(2, QPointF(10, 10));
        Scheduler::instance().advance(350);
        QCOMPARE(p->zoomScale(), p->minimumZoomScale());
    }

    // With a mouse: a double-click zooms in about the point clicked, a
    // press-drag pans the zoomed picture and the wheel scrolls it.
    void aZoomedPictureFollowsTheMouse_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("fill"); // filled pages open with scrolling locked
        QTest::newRow("filled tall picture") << QSize(1000, 2000) << true;
        QTest::newRow("fitted wide picture") << QSize(2000, 1000) << false;
    }
    void aZoomedPictureFollowsTheMouse() {
        QFETCH(QSize, picture);
        QFETCH(bool, fill);
        XJZoomingScrollView* p = showPicture(picture, QSize(375, 667), fill);
        // Real mouse events need a shown, exposed window.
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p, testsupport::kPatienceMs));
        const qreal initial = p->zoomScale();
        const QPointF origin = p->subviewFrame(p->photoImageView()).topLeft();
        const QPoint click(300, 400); // in the page, on the picture
        const QPointF inPicture = (QPointF(click) + p->contentOffset() - origin) / initial;
        // Confirms the click lands on the picture view and not on the background tap view behind
        // it.
        QWidget* under = p->viewport()->childAt(click);
        QCOMPARE(under, static_cast<QWidget*>(p->photoImageView()));
        // What shows is where the content offset says.
        QCOMPARE(under->geometry(), p->viewportRect(p->subviewFrame(under)));
        // As a window system delivers a double-click: a click, then the
        // second press as a double-click, then its release.
        const QPoint at = under->mapFrom(p->viewport(), click);
        QTest::mouseClick(under, Qt::LeftButton, {}, at);
        QTest::mouseDClick(under, Qt::LeftButton, {}, at);
        QTest::mouseRelease(under, Qt::LeftButton, {}, at);
        // 400 ms is more than the 350 ms the double-tap animation needed above.
        Scheduler::instance().advance(400);
        const qreal zoom = p->zoomScale();
        QCOMPARE(zoom, (p->maximumZoomScale() + p->minimumZoomScale()) / 2);
        // What was clicked is now in the middle of the page, or as near as the edges allow.
        const QPointF middle = p->contentOffset() + QPointF(375 / 2.0, 667 / 2.0);
        const QPointF shown = (middle - p->subviewFrame(p->photoImageView()).topLeft()) / zoom;
        // The clicked pixel should end up in the middle unless that would scroll past an edge. At
        // zoom z the middle can only be between half a page, in picture pixels, and the picture
        // side less that. For the filled row z is about 1.67, so x is held to about 112..888.
        const QPointF expected(qBound(375 / 2.0 / zoom, inPicture.x(), picture.width() - 375 / 2.0 / zoom),
                               qBound(667 / 2.0 / zoom, inPicture.y(), picture.height() - 667 / 2.0 / zoom));
        QVERIFY2(qAbs(shown.x() - expected.x()) < 2 && qAbs(shown.y() - expected.y()) < 2,
                 qPrintable(QStringLiteral("shown %1,%2 expected %3,%4")
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(expected.x())
                                .arg(expected.y())));
        // Even a filled page, which opened locked, scrolls once zoomed.
        QVERIFY(p->isScrollEnabled());

        // Dragging down and right shows more of the upper left, as far as the pointer went.
        const QPointF before = p->contentOffset();
        // The offset needs at least 60 points of room on each axis, or the 60-point drag below
        // would be clamped at the edge.
        QVERIFY(before.x() >= 60 && before.y() >= 60);
        const QPoint start(187, 333);
        QWidget* photoView = p->viewport()->childAt(start);
        QCOMPARE(photoView, static_cast<QWidget*>(p->photoImageView()));
        QTest::mousePress(photoView, Qt::LeftButton, {}, photoView->mapFrom(p->viewport(), start));
        // Six steps of 10 points: the pointer ends 60 points down and right of where it was
        // pressed.
        for (int i = 1; i <= 6; ++i)
            QTest::mouseMove(p->viewport(), start + QPoint(10 * i, 10 * i));
        Scheduler::instance().advance(200); // held still: no glide
        QTest::mouseRelease(p->viewport(), Qt::LeftButton, {}, start + QPoint(60, 60));
        Scheduler::instance().advance(400);
        // The offset moves back by exactly the distance dragged, and the zoom is unchanged.
        QCOMPARE(p->contentOffset(), before - QPointF(60, 60));
        QCOMPARE(p->zoomScale(), zoom);

        // The wheel scrolls it on up.
        const qreal y = p->contentOffset().y();
        // An angle delta of (0, 120) is one wheel notch away from the user. No pixel delta is
        // given and the scroll phase is NoScrollPhase.
        QWheelEvent wheel(QPointF(187, 333), p->viewport()->mapToGlobal(QPointF(187, 333)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(p->viewport(), &wheel);
        Scheduler::instance().advance(400);
        QVERIFY(p->contentOffset().y() < y - 40);
    }

    void loadingShowsTheRingWithItsProgressThenThePicture() {
        // A photo whose image arrives only when the test supplies it.
        auto manual = std::make_shared<ManualPhoto>();
        page = std::make_unique<XJZoomingScrollView>(browser.get());
        page->resize(375, 667);
        platform::fitViewport(page.get());
        page->setPhoto(manual);
        // Setting the photo starts exactly one load and shows the ring. The zoom stays 0 while
        // there is no image.
        QVERIFY(page->isShowingLoadingIndicator());
        QCOMPARE(manual->starts, 1);
        QCOMPARE(page->zoomScale(), 0.0);
        auto& center = platform::NotificationCenter::defaultCenter();
        auto other = std::make_shared<ManualPhoto>();
        // Progress posted for a different photo leaves this page's ring at 0.
        center.post(XJPHOTO_PROGRESS_NOTIFICATION,
                    QVariantMap{{"progress", 0.9f}, {"photo", other->asNotificationObject()}});
        QCOMPARE(page->loadingIndicator()->progress(), 0.0);
        center.post(XJPHOTO_PROGRESS_NOTIFICATION,
                    QVariantMap{{"progress", 0.4f}, {"photo", manual->asNotificationObject()}});
        QVERIFY(qAbs(page->loadingIndicator()->progress() - 0.4) < 1e-6);
        // Progress above 1 is clamped to a full ring.
        center.post(XJPHOTO_PROGRESS_NOTIFICATION,
                    QVariantMap{{"progress", 7.0f}, {"photo", manual->asNotificationObject()}});
        QCOMPARE(page->loadingIndicator()->progress(), 1.0);

        // Once an image exists, displayImage hides the ring and shows the picture.
        manual->setUnderlyingImage(picture(100, 100));
        page->displayImage();
        QVERIFY(!page->isShowingLoadingIndicator());
        QVERIFY(!page->photoImageView()->image().isNull());

        // Reuse leaves nothing of the old photo behind.
        page->displayImageFailure();
        page->prepareForReuse();
        QVERIFY(!page->photo());
        QVERIFY(!page->loadingError());
        QVERIFY(page->photoImageView()->image().isNull());
        QCOMPARE(page->index(), XJZoomingScrollView::NoIndex);
    }
};

LUMORA_TEST(ZoomingPageTest)
#include "tst_zooming_page.moc"
