#include "PhotoTestKit.h"
#include "platform/CircularProgressView.h"
#include "support/TestRegistry.h"

using namespace phototest;
using platform::Scheduler;

// A page on its own, sized like a page of the browser.
class ZoomingPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<XJPhotoBrowser> browser;
    std::unique_ptr<XJZoomingScrollView> page;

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
        Scheduler::instance().setManual(true, 1'000'000);
        browser = std::make_unique<XJPhotoBrowser>();
    }
    void cleanup() {
        page.reset();
        browser.reset();
        Scheduler::instance().reset();
        Scheduler::instance().setManual(false);
    }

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
        QTest::newRow("tall picture, fit")
            << QSize(1000, 2000) << QSize(320, 568) << false << 0.284 << 0.284 << QPointF(0, 0) << true;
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
        QVERIFY(qAbs(p->minimumZoomScale() - minimum) < 0.001);
        QCOMPARE(p->maximumZoomScale(), 3.0);
        QVERIFY2(qAbs(p->zoomScale() - zoom) < 0.001, qPrintable(QString::number(p->zoomScale())));
        QCOMPARE(p->contentOffset(), offset);
        QCOMPARE(p->isScrollEnabled(), scrollEnabled);
        // The picture lies centred on each axis where it is smaller than the page.
        const QRectF frame = p->subviewFrame(p->photoImageView());
        QCOMPARE(frame.size(), QSizeF(picture) * p->zoomScale());
        const auto expectedOrigin = [](qreal pageSide, qreal side) {
            return side < pageSide ? std::floor((pageSide - side) / 2) : 0.0;
        };
        QCOMPARE(frame.x(), expectedOrigin(pageSize.width(), frame.width()));
        QCOMPARE(frame.y(), expectedOrigin(pageSize.height(), frame.height()));
        QCOMPARE(p->contentSize(), frame.size());
        // A pinch unlocks scrolling.
        p->pinch(1.1, QPointF(100, 100));
        QVERIFY(p->isScrollEnabled());
    }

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
        const qreal target = (p->maximumZoomScale() + p->minimumZoomScale()) / 2;
        const QPointF tap(200, 300);
        if (onPicture)
            p->photoImageView()->tapDetected(2, tap);
        else
            p->tapView()->tapDetected(2, tap);
        QVERIFY(p->isZoomAnimating());
        Scheduler::instance().advance(150);
        QVERIFY(p->zoomScale() > initial && p->zoomScale() < target);
        Scheduler::instance().advance(200);
        QCOMPARE(p->zoomScale(), target);
        // The tapped point is in the middle of the page where the content allows.
        const QPointF inPicture = onPicture ? tap : tap / initial + initialOffset;
        const QPointF expected =
            QPointF(qBound(0.0, inPicture.x() * target - 375 / 2.0, picture.width() * target - 375),
                    qBound(0.0, inPicture.y() * target - 667 / 2.0, picture.height() * target - 667));
        QVERIFY(qAbs(p->contentOffset().x() - expected.x()) < 1 &&
                qAbs(p->contentOffset().y() - expected.y()) < 1);

        p->tapView()->tapDetected(2, QPointF(10, 10));
        Scheduler::instance().advance(350);
        QCOMPARE(p->zoomScale(), p->minimumZoomScale());
    }

    void loadingShowsTheRingWithItsProgressThenThePicture() {
        auto manual = std::make_shared<ManualPhoto>();
        page = std::make_unique<XJZoomingScrollView>(browser.get());
        page->resize(375, 667);
        platform::fitViewport(page.get());
        page->setPhoto(manual);
        QVERIFY(page->isShowingLoadingIndicator());
        QCOMPARE(manual->starts, 1);
        QCOMPARE(page->zoomScale(), 0.0);
        auto& center = platform::NotificationCenter::defaultCenter();
        auto other = std::make_shared<ManualPhoto>();
        center.post(XJPHOTO_PROGRESS_NOTIFICATION,
                    QVariantMap{{"progress", 0.9f}, {"photo", other->asNotificationObject()}});
        QCOMPARE(page->loadingIndicator()->progress(), 0.0);
        center.post(XJPHOTO_PROGRESS_NOTIFICATION,
                    QVariantMap{{"progress", 0.4f}, {"photo", manual->asNotificationObject()}});
        QVERIFY(qAbs(page->loadingIndicator()->progress() - 0.4) < 1e-6);
        center.post(XJPHOTO_PROGRESS_NOTIFICATION,
                    QVariantMap{{"progress", 7.0f}, {"photo", manual->asNotificationObject()}});
        QCOMPARE(page->loadingIndicator()->progress(), 1.0);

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
