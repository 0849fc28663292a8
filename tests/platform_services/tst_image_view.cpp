/*
 * Tests the image view, which shows a placeholder, loads a picture through the shared loader and
 * places it according to its content mode. The load cases use a fake server and a fresh home,
 * clear the shared memory cache in init, and wait in cleanup until the loader is idle. The
 * geometry cases check the static imageRect directly, or look at pixels in a grab of the widget.
 */
#include "platform/ui/ImageView.h"
#include "support/FakeApi.h"
#include "support/Patience.h"
#include "support/Pictures.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <memory>

using namespace platform;
using testsupport::FakeApi;
using testsupport::FakeReply;

// Registered so content modes can be a column in the data tables.
Q_DECLARE_METATYPE(ImageView::ContentMode)

class ImageViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::FreshHome> home;
    std::unique_ptr<FakeApi> api;

    QUrl url(const QString& path) const { return QUrl(api->baseUrl() + path); }
    // A plain RGB32 picture filled with one colour, used as a placeholder or as content.
    static QImage solid(const QColor& c, int w = 20, int h = 20) {
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(c);
        return i;
    }

private slots:
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        api = std::make_unique<FakeApi>();
        // Clears memory so a picture loaded by an earlier case cannot show up synchronously here.
        ImageLoader::shared().clearMemory();
    }
    void cleanup() {
        TRY_VERIFY(ImageLoader::shared().isIdle());
        api.reset();
        home.reset();
    }

    void showsThePlaceholderThenTheAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("picture arrives") << 200 << true;
        QTest::newRow("404 keeps the placeholder") << 404 << false;
    }
    void showsThePlaceholderThenTheAnswer() {
        QFETCH(int, status);
        QFETCH(bool, loaded);
        // The same JPEG body is sent with status 200 or 404; with 404 the load fails with an Http
        // error, and the view keeps showing the green placeholder.
        api->on("GET", "/p.jpg", FakeReply::raw(testsupport::jpeg(Qt::red, 120, 90), "image/jpeg", status));
        ImageView view;
        view.resize(120, 90);
        view.setContentMode(ImageView::ContentMode::AspectFill);
        int calls = 0;
        QUrl reportedUrl;
        ImageLoadError reportedError;
        view.setImageWithURL(url("/p.jpg"), solid(Qt::green), {},
                             [&](const QImage&, const ImageLoadError& e, const QUrl& u) {
                                 ++calls;
                                 reportedError = e;
                                 reportedUrl = u;
                             });
        QVERIFY(testsupport::looksLike(view.image(), Qt::green));
        // The placeholder is shown and isLoading is true straight after the call.
        QVERIFY(view.isLoading());
        TRY_COMPARE(calls, 1);
        QVERIFY(!view.isLoading());
        QCOMPARE(reportedUrl, url("/p.jpg"));
        QCOMPARE(bool(reportedError), !loaded);
        QVERIFY(testsupport::looksLike(view.image(), loaded ? QColor(Qt::red) : QColor(Qt::green)));
        if (loaded) {
            testsupport::saveScreenshot(&view, "image-view-loaded");
            // Shown again from memory, before the call returns.
            ImageView other;
            // The picture is now in memory, so a second view with no placeholder shows it before
            // the call returns and is not loading.
            other.setImageWithURL(url("/p.jpg"));
            QVERIFY(testsupport::looksLike(other.image(), Qt::red));
            QVERIFY(!other.isLoading());
        }
    }

    void reusedViewDropsTheStaleLoad() {
        api->on("GET", "/old.jpg", FakeReply{200, testsupport::jpeg(Qt::red), "image/jpeg", 300});
        api->on("GET", "/new.jpg", FakeReply::raw(testsupport::jpeg(Qt::blue), "image/jpeg"));
        ImageView view;
        view.resize(64, 48);
        int oldCalls = 0, newCalls = 0;
        view.setImageWithURL(url("/old.jpg"), {}, {},
                             [&](const QImage&, const ImageLoadError&, const QUrl&) { ++oldCalls; });
        // Waits until the old request reaches the server, so the view is reused while that load is
        // in flight.
        QVERIFY(api->waitFor(1, "/old.jpg"));
        view.setImageWithURL(url("/new.jpg"), {}, {},
                             [&](const QImage&, const ImageLoadError&, const QUrl&) { ++newCalls; });
        // The view reports the new address at once, before anything has arrived.
        QCOMPARE(view.imageURL(), url("/new.jpg"));
        TRY_COMPARE(newCalls, 1);
        QVERIFY(testsupport::looksLike(view.image(), Qt::blue));

        // Let the old picture arrive elsewhere; the reused view must not take it.
        bool otherDone = false;
        // Loads the old address straight from the loader so that its answer is delivered; neither
        // the view's picture nor its old callback may change.
        ImageLoader::shared().load(url("/old.jpg"), {},
                                   [&](const QImage&, const ImageLoadError&) { otherDone = true; });
        TRY_VERIFY(otherDone);
        QCOMPARE(oldCalls, 0);
        QVERIFY(testsupport::looksLike(view.image(), Qt::blue));
    }

    // calls counts both progress reports and the completion, so any callback after the view is
    // deleted shows up.
    void viewDestroyedWhileLoadingIsLeftAlone() {
        api->on("GET", "/slow.jpg", FakeReply{200, testsupport::jpeg(Qt::red), "image/jpeg", 200});
        int calls = 0;
        auto* view = new ImageView;
        view->setImageWithURL(
            url("/slow.jpg"), {}, [&](qint64, qint64) { ++calls; },
            [&](const QImage&, const ImageLoadError&, const QUrl&) { ++calls; });
        QVERIFY(api->waitFor(1, "/slow.jpg"));
        delete view;
        TRY_VERIFY(ImageLoader::shared().isIdle());
        bool otherDone = false;
        ImageLoader::shared().load(url("/slow.jpg"), {},
                                   [&](const QImage&, const ImageLoadError&) { otherDone = true; });
        TRY_VERIFY(otherDone);
        QCOMPARE(calls, 0);
    }

    // Worked examples in a 100×100 box. Fitting the 200×100 picture scales it by 0.5 to 100×50 at
    // y 25. Fitting the 50×20 picture scales it by 2 to 100×40 at y 30. Filling scales by 1 to
    // 200×100 at x −50. Centre keeps the size and centres it. An empty size gives a null rect.
    void contentModesPlaceThePicture_data() {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<ImageView::ContentMode>("mode");
        QTest::addColumn<QRectF>("expected");
        const QSizeF wide(200, 100), small(50, 20);
        using M = ImageView::ContentMode;
        QTest::newRow("scale to fill") << wide << M::ScaleToFill << QRectF(0, 0, 100, 100);
        QTest::newRow("aspect fit, wide") << wide << M::AspectFit << QRectF(0, 25, 100, 50);
        QTest::newRow("aspect fit, small grows") << small << M::AspectFit << QRectF(0, 30, 100, 40);
        QTest::newRow("aspect fill, wide") << wide << M::AspectFill << QRectF(-50, 0, 200, 100);
        QTest::newRow("centre, wide") << wide << M::Center << QRectF(-50, 0, 200, 100);
        QTest::newRow("centre, small") << small << M::Center << QRectF(25, 40, 50, 20);
        QTest::newRow("no picture") << QSizeF() << M::AspectFit << QRectF();
    }
    void contentModesPlaceThePicture() {
        QFETCH(QSizeF, image);
        QFETCH(ImageView::ContentMode, mode);
        QFETCH(QRectF, expected);
        QCOMPARE(ImageView::imageRect(image, QSizeF(100, 100), mode), expected);
    }

    void picturesAreMeasuredInPoints() {
        ImageView view;
        view.resize(100, 100);
        view.setContentMode(ImageView::ContentMode::Center);
        // 100×40 pixels at a device pixel ratio of 2 is 50×20 points; centred in 100×100 that is
        // (25, 40), and sizeHint is also given in points.
        QImage doubled = solid(Qt::white, 100, 40);
        doubled.setDevicePixelRatio(2);
        view.setImage(doubled);
        QCOMPARE(view.imageRect(), QRectF(25, 40, 50, 20));
        QCOMPARE(view.sizeHint(), QSize(50, 20));
    }

    void backgroundShowsAroundAFittedPicture() {
        ImageView view;
        view.resize(100, 100);
        view.setBackgroundColor(Qt::black);
        view.setContentMode(ImageView::ContentMode::AspectFit);
        // The 200×100 picture is fitted to 100×50, covering rows 25–75, so rows 10 and 90 show the
        // black background and row 50 shows the white picture.
        view.setImage(solid(Qt::white, 200, 100));
        const QImage shot = view.grab().toImage();
        QCOMPARE(shot.pixelColor(50, 10), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(50, 50), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(50, 90), QColor(Qt::black));
    }
};

LUMORA_TEST(ImageViewTest)

#include "tst_image_view.moc"
