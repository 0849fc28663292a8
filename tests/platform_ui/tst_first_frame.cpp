/*
 * Tests work deferred until a window's first frame, and pictures decoded before they are needed.
 * Window::afterFirstFrame runs a callback at once when no shown window is awaiting its first
 * frame; otherwise it queues the callback in order, drops callbacks whose context object is gone,
 * and runs the rest once a paint has reached the screen. init calls forgetFirstFrame, so each test
 * starts with no frame recorded. The Images tests check that a picture decoded ahead, whether by
 * name or from a file, whole or shrunk to fill given bounds, equals or closely matches the picture
 * read directly, including for damaged, missing and mislabelled files.
 */
#include "platform/base/Images.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace platform;

namespace {
// Counts the events of one type a widget gets.
class EventCounter : public QObject {
public:
    // The filter is installed on the target in the constructor. The counter and the int it writes
    // must both outlive any event the target still receives.
    EventCounter(QObject* target, QEvent::Type type, int* count) : m_type(type), m_count(count) {
        target->installEventFilter(this);
    }

protected:
    // Returning false lets every event continue to its target, so counting never changes how the
    // widget paints.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type) ++*m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int* m_count;
};
} // namespace

// Work kept off the path to the first frame, and pictures decoded ahead.
class FirstFrameTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Window::forgetFirstFrame(); }

    // No window is awaiting its first frame, so the work runs synchronously inside the call.
    void withoutAWindowWorkRunsAtOnce() {
        QObject context;
        bool ran = false;
        Window::afterFirstFrame(&context, [&] { ran = true; });
        QVERIFY(ran);
    }

    void workWaitsForTheFirstFrameInOrderAndDropsWhatIsGone() {
        QStringList log;
        QObject kept;
        // Held in a unique_ptr so the context can be destroyed in the middle of the test, after
        // its work has been queued.
        auto gone = std::make_unique<QObject>();
        Window window;
        Window::afterFirstFrame(&kept, [&] { log << "first"; });
        Window::afterFirstFrame(gone.get(), [&] { log << "gone"; });
        Window::afterFirstFrame(&kept, [&] { log << "second"; });
        // Destroying the context drops its queued work, so "gone" never reaches the log.
        gone.reset();
        // Pending events are processed, but the window has been made and not shown, so nothing may
        // run yet.
        QCoreApplication::processEvents();
        QVERIFY(log.isEmpty()); // made, not yet shown
        window.makeKeyAndVisible();
        // Showing the window produces the first frame; the queued work runs in the order it was
        // added, and TRY_COMPARE polls until it has.
        TRY_COMPARE(log, (QStringList{"first", "second"}));
        // Once a frame is on screen, later work no longer waits.
        Window::afterFirstFrame(&kept, [&] { log << "later"; });
        QCOMPARE(log.last(), QString("later"));
    }

    // A window wholly covered by an opaque child is drawn without a paint of
    // its own; the child's paint is its first frame.
    void aWindowCoveredByAnOpaqueChildCountsItsChildsPaint() {
        // The opaque child covers the whole window, so Qt sends the window itself no paint event.
        Window window;
        auto* cover = new QWidget(&window);
        cover->setAttribute(Qt::WA_OpaquePaintEvent);
        cover->setGeometry(window.rect());
        int windowPaints = 0, coverPaints = 0;
        EventCounter countWindow(&window, QEvent::Paint, &windowPaints);
        EventCounter countCover(cover, QEvent::Paint, &coverPaints);
        bool ran = false;
        Window::afterFirstFrame(&window, [&] {
            ran = true;
            // The check inside the callback proves the child had already painted when the first
            // frame was reported.
            QVERIFY(coverPaints > 0);
        });
        window.makeKeyAndVisible();
        TRY_VERIFY(ran);
        QCOMPARE(windowPaints, 0);
    }

    void aPictureDecodedAheadIsTheSamePicture() {
        // One worker decodes a list in turn; a name twice is decoded once.
        const QStringList files{"launch_640_960_0.jpg", "tabBarImage-photo.png"};
        // The list repeats the launch image; both lookups below must still return the proper
        // pictures.
        Images::decodeAhead({"launch_640_960_0", "tabBarImage-photo", "launch_640_960_0"});
        for (const QString& file : files) {
            const QImage ahead = Images::named(file.section('.', 0, 0));
            QVERIFY(!ahead.isNull());
            // Pictures looked up by name carry device pixel ratio 2, so the file read directly is
            // given the same ratio before comparison.
            QCOMPARE(ahead.devicePixelRatio(), 2.0);
            QImage direct(":/images/" + file);
            direct.setDevicePixelRatio(2.0);
            QCOMPARE(ahead.size(), direct.size());
            // Both sides are converted to ARGB32 so that a difference in storage format alone does
            // not fail the comparison.
            QCOMPARE(ahead.convertToFormat(QImage::Format_ARGB32),
                     direct.convertToFormat(QImage::Format_ARGB32));
        }
        // A missing name decoded ahead is a null picture, as without.
        Images::decodeAhead({"no-such-picture"});
        QVERIFY(Images::named("no-such-picture").isNull());
    }

    void aPictureFileDecodedAheadIsThePictureAsRead_data() {
        // The kinds cover a JPEG, PNG data under a .jpg name, a grey JPEG, a small picture, a JPEG
        // cut in half, HTML text and no file at all.
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"large photo", "large with alpha", "large grey photo", "small",
                                 "truncated photo", "not a picture", "missing"})
            QTest::newRow(kind) << QString(kind);
    }

    void aPictureFileDecodedAheadIsThePictureAsRead() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("picture.jpg");
        // Every kind uses 750x1000 except "small", which uses 40x30. "missing" builds the picture
        // but never saves it.
        QImage source(kind == "small" ? QSize(40, 30) : QSize(750, 1000), QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixelColor(
                    x, y,
                    QColor(x % 256, y % 256, (x * y) % 256, kind == "large with alpha" ? y % 256 : 255));
        if (kind == "large photo" || kind == "truncated photo") {
            QVERIFY(source.save(path, "JPG"));
        } else if (kind == "large grey photo") {
            QVERIFY(source.convertToFormat(QImage::Format_Grayscale8).save(path, "JPG"));
        } else if (kind == "large with alpha" || kind == "small") {
            QVERIFY(source.save(path, "PNG")); // under a name that says otherwise
        } else if (kind == "not a picture") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<html>not found</html>");
        }
        if (kind == "truncated photo") {
            QFile file(path);
            // The JPEG is cut to half its byte length; decoding ahead must give whatever QImage
            // gives for it, null or partial.
            QVERIFY(file.resize(file.size() / 2));
        }
        // Bounds larger than the picture: it comes whole.
        const QImage ahead = Images::decodeFileFillingAhead(path, QSize(800, 1100), 1.0).get();
        const QImage read(path);
        // The decoded-ahead picture must match a direct QImage read in nullness, size, format and
        // pixels, for every kind.
        QCOMPARE(ahead.isNull(), read.isNull());
        QCOMPARE(ahead.isNull(), kind == "not a picture" || kind == "missing");
        QCOMPARE(ahead.size(), read.size());
        QCOMPARE(ahead.format(), read.format());
        QCOMPARE(ahead, read);
        // A copy painted on does not write into the picture it was copied from.
        if (!ahead.isNull()) {
            // QImage is implicitly shared, so filling the copy detaches it and leaves the decoded
            // picture untouched.
            QImage copy = ahead;
            copy.fill(Qt::red);
            QCOMPARE(ahead, read);
        }
    }

    // A picture decoded for the bounds it fills looks as the whole picture
    // does in an image view of those bounds, and is drawn there unscaled.
    void aPictureDecodedToFillItsBoundsLooksAsTheWholeOneShown_data() {
        // AspectFill scales by the larger of the width and height ratios and crops the overflow.
        // For example, 800x400 into 100x100 scales by 0.25 to 200x100 and crops to 100x100.
        QTest::addColumn<QString>("source"); // a bundled name, or WxH of a made JPEG
        QTest::addColumn<QSize>("bounds");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("pixels"); // of the decoded picture
        QTest::newRow("launch image, at half")
            << "launch_750_1334_0" << QSize(375, 667) << 1.0 << QSize(375, 667);
        QTest::newRow("start painting, half then drawn")
            << "open_screen_default.jpg" << QSize(375, 527) << 1.0 << QSize(375, 527);
        // At ratio 2 the 375x667 bounds need 750x1334 pixels, which is the whole launch image, so
        // the whole picture is expected.
        QTest::newRow("on a screen of ratio 2, whole")
            << "launch_750_1334_0" << QSize(375, 667) << 2.0 << QSize(750, 1334);
        QTest::newRow("wide picture, cropped at the sides")
            << "800x400" << QSize(100, 100) << 1.0 << QSize(100, 100);
        QTest::newRow("tall picture, cropped top and bottom")
            << "400x800" << QSize(150, 100) << 1.0 << QSize(150, 100);
        // The scale is the larger of 200/751 and 300/1001, about 0.2997, which gives about
        // 225x300, cropped at the sides to 200x300.
        QTest::newRow("odd size, read whole and drawn")
            << "751x1001" << QSize(200, 300) << 1.0 << QSize(200, 300);
        // A picture smaller than its bounds is never enlarged, so it stays 120x90.
        QTest::newRow("smaller than its bounds, whole")
            << "120x90" << QSize(200, 300) << 1.0 << QSize(120, 90);
    }

    void aPictureDecodedToFillItsBoundsLooksAsTheWholeOneShown() {
        QFETCH(QString, source);
        QFETCH(QSize, bounds);
        QFETCH(qreal, ratio);
        QFETCH(QSize, pixels);
        QTemporaryDir dir;
        QImage whole;
        QImage filling;
        // A "WxH" tag without a dot describes a JPEG to be generated; any other source is a
        // bundled picture name.
        if (source.contains('x') && !source.contains('.')) {
            // Smooth in both directions, so that a crop in the wrong place shows.
            const QSize size(source.section('x', 0, 0).toInt(), source.section('x', 1, 1).toInt());
            QImage made(size, QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    made.setPixelColor(x, y, QColor(255 * x / size.width(), 255 * y / size.height(), 128));
            const QString path = dir.filePath("picture.jpg");
            QVERIFY(made.save(path, "JPG", 95));
            whole = QImage(path);
            filling = Images::decodeFileFillingAhead(path, bounds, ratio).get();
        } else {
            whole = Images::named(source);
            filling = Images::namedFillingAhead(source, bounds, ratio).get();
        }
        QCOMPARE(filling.size(), pixels);
        // When the expected pixel count equals the whole picture, the filling decode must return
        // the picture itself: same ratio and same pixels.
        if (pixels == whole.size()) {
            QCOMPARE(filling.devicePixelRatio(), whole.devicePixelRatio());
            QCOMPARE(filling.convertToFormat(QImage::Format_RGB32),
                     whole.convertToFormat(QImage::Format_RGB32));
            return;
        }
        // The shrunk picture carries the requested ratio, so its device-independent size equals
        // the bounds. AspectFill then maps it onto exactly the bounds and draws it unscaled.
        QCOMPARE(filling.devicePixelRatio(), ratio);
        QCOMPARE(ImageView::imageRect(filling.deviceIndependentSize(), QSizeF(bounds),
                                      ImageView::ContentMode::AspectFill),
                 QRectF(QPointF(0, 0), QSizeF(bounds)));
        // Renders a picture the way an AspectFill ImageView of the given bounds shows it, as RGB32
        // for pixel comparison.
        const auto shown = [&](const QImage& picture) {
            ImageView view;
            view.setContentMode(ImageView::ContentMode::AspectFill);
            view.resize(bounds);
            view.setImage(picture);
            return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage expected = shown(whole), got = shown(filling);
        double total = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb p = got.pixel(x, y), q = expected.pixel(x, y);
                total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                         std::abs(qBlue(p) - qBlue(q));
            }
        // The mean absolute difference per channel per pixel must stay below 2 out of 255, which
        // allows for resampling but not for a misplaced crop.
        const double mean = total / (3.0 * got.width() * got.height());
        QVERIFY2(mean < 2.0, qPrintable(QString::number(mean)));
    }

    void aMissingOrDamagedPictureDecodedToFillItsBoundsIsNull() {
        QTemporaryDir dir;
        const QString damaged = dir.filePath("damaged.jpg");
        {
            QFile file(damaged);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<html>not found</html>");
        }
        // Non-image bytes, a path that does not exist and an unknown bundled name all give a null
        // picture from get().
        QVERIFY(Images::decodeFileFillingAhead(damaged, QSize(10, 10), 1.0).get().isNull());
        QVERIFY(
            Images::decodeFileFillingAhead(dir.filePath("missing.jpg"), QSize(10, 10), 1.0).get().isNull());
        QVERIFY(Images::namedFillingAhead("no-such-picture", QSize(10, 10), 1.0).get().isNull());
    }
};

LUMORA_TEST(FirstFrameTest)
#include "tst_first_frame.moc"
