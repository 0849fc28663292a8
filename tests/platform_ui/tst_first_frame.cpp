#include "platform/base/Images.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace platform;

namespace {
// Counts the events of one type a widget gets.
class EventCounter : public QObject {
public:
    EventCounter(QObject* target, QEvent::Type type, int* count) : m_type(type), m_count(count) {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type) ++*m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int* m_count;
};

// A label as the screen shows it: over a coloured backdrop.
QImage drawnOver(QWidget* backdrop) {
    return backdrop->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The largest difference of a colour channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// The start screen's caption, or one like it.
Label::DrawnAhead caption(const QString& text, int pixelSize, bool bold, Qt::Alignment alignment) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return {text, font, QColor(0xF0, 0xF0, 0xF0), QSize(280, 22), alignment};
}

Label* captionLabel(QWidget* parent, const Label::DrawnAhead& style) {
    auto* label = new Label(parent);
    label->setGeometry(QRect(QPoint(10, 10), style.size));
    label->setFont(style.font);
    label->setTextColor(style.color);
    label->setAlignment(style.alignment);
    return label;
}

QWidget* backdrop() {
    auto* widget = new QWidget;
    widget->resize(300, 42);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(0x40, 0x60, 0x80));
    widget->setPalette(palette);
    return widget;
}
} // namespace

// Work kept off the path to the first frame, and pictures decoded ahead.
class FirstFrameTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Window::forgetFirstFrame(); }

    void withoutAWindowWorkRunsAtOnce() {
        QObject context;
        bool ran = false;
        Window::afterFirstFrame(&context, [&] { ran = true; });
        QVERIFY(ran);
    }

    void workWaitsForTheFirstFrameInOrderAndDropsWhatIsGone() {
        QStringList log;
        QObject kept;
        auto gone = std::make_unique<QObject>();
        Window window;
        Window::afterFirstFrame(&kept, [&] { log << "first"; });
        Window::afterFirstFrame(gone.get(), [&] { log << "gone"; });
        Window::afterFirstFrame(&kept, [&] { log << "second"; });
        gone.reset();
        QCoreApplication::processEvents();
        QVERIFY(log.isEmpty()); // made, not yet shown
        window.makeKeyAndVisible();
        QTRY_COMPARE(log, (QStringList{"first", "second"}));
        // Once a frame is on screen, later work no longer waits.
        Window::afterFirstFrame(&kept, [&] { log << "later"; });
        QCOMPARE(log.last(), QString("later"));
    }

    // A window wholly covered by an opaque child is drawn without a paint of
    // its own; the child's paint is its first frame.
    void aWindowCoveredByAnOpaqueChildCountsItsChildsPaint() {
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
            QVERIFY(coverPaints > 0);
        });
        window.makeKeyAndVisible();
        QTRY_VERIFY(ran);
        QCOMPARE(windowPaints, 0);
    }

    void aPictureDecodedAheadIsTheSamePicture() {
        // One worker decodes a list in turn; a name twice is decoded once.
        const QStringList files{"launch_640_960_0.jpg", "tabBarImage-photo.png"};
        Images::decodeAhead({"launch_640_960_0", "tabBarImage-photo", "launch_640_960_0"});
        for (const QString& file : files) {
            const QImage ahead = Images::named(file.section('.', 0, 0));
            QVERIFY(!ahead.isNull());
            QCOMPARE(ahead.devicePixelRatio(), 2.0);
            QImage direct(":/images/" + file);
            direct.setDevicePixelRatio(2.0);
            QCOMPARE(ahead.size(), direct.size());
            QCOMPARE(ahead.convertToFormat(QImage::Format_ARGB32),
                     direct.convertToFormat(QImage::Format_ARGB32));
        }
        // A missing name decoded ahead is a null picture, as without.
        Images::decodeAhead({"no-such-picture"});
        QVERIFY(Images::named("no-such-picture").isNull());
    }

    void aPictureFileDecodedAheadIsThePictureAsRead_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"large photo", "large with alpha", "large grey photo", "small",
                                 "truncated photo", "not a picture", "missing"})
            QTest::newRow(kind) << QString(kind);
    }

    void aPictureFileDecodedAheadIsThePictureAsRead() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("picture.jpg");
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
            QVERIFY(file.resize(file.size() / 2));
        }
        // Bounds larger than the picture: it comes whole.
        const QImage ahead = Images::decodeFileFillingAhead(path, QSize(800, 1100), 1.0).get();
        const QImage read(path);
        QCOMPARE(ahead.isNull(), read.isNull());
        QCOMPARE(ahead.isNull(), kind == "not a picture" || kind == "missing");
        QCOMPARE(ahead.size(), read.size());
        QCOMPARE(ahead.format(), read.format());
        QCOMPARE(ahead, read);
        // A copy painted on does not write into the picture it was copied from.
        if (!ahead.isNull()) {
            QImage copy = ahead;
            copy.fill(Qt::red);
            QCOMPARE(ahead, read);
        }
    }

    // A picture decoded for the bounds it fills looks as the whole picture
    // does in an image view of those bounds, and is drawn there unscaled.
    void aPictureDecodedToFillItsBoundsLooksAsTheWholeOneShown_data() {
        QTest::addColumn<QString>("source"); // a bundled name, or WxH of a made JPEG
        QTest::addColumn<QSize>("bounds");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("pixels"); // of the decoded picture
        QTest::newRow("launch image, at half")
            << "launch_750_1334_0" << QSize(375, 667) << 1.0 << QSize(375, 667);
        QTest::newRow("start painting, half then drawn")
            << "open_screen_default.jpg" << QSize(375, 527) << 1.0 << QSize(375, 527);
        QTest::newRow("on a screen of ratio 2, whole")
            << "launch_750_1334_0" << QSize(375, 667) << 2.0 << QSize(750, 1334);
        QTest::newRow("wide picture, cropped at the sides")
            << "800x400" << QSize(100, 100) << 1.0 << QSize(100, 100);
        QTest::newRow("tall picture, cropped top and bottom")
            << "400x800" << QSize(150, 100) << 1.0 << QSize(150, 100);
        QTest::newRow("odd size, read whole and drawn")
            << "751x1001" << QSize(200, 300) << 1.0 << QSize(200, 300);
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
        if (pixels == whole.size()) {
            QCOMPARE(filling.devicePixelRatio(), whole.devicePixelRatio());
            QCOMPARE(filling.convertToFormat(QImage::Format_RGB32),
                     whole.convertToFormat(QImage::Format_RGB32));
            return;
        }
        QCOMPARE(filling.devicePixelRatio(), ratio);
        QCOMPARE(ImageView::imageRect(filling.deviceIndependentSize(), QSizeF(bounds),
                                      ImageView::ContentMode::AspectFill),
                 QRectF(QPointF(0, 0), QSizeF(bounds)));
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
        QVERIFY(Images::decodeFileFillingAhead(damaged, QSize(10, 10), 1.0).get().isNull());
        QVERIFY(
            Images::decodeFileFillingAhead(dir.filePath("missing.jpg"), QSize(10, 10), 1.0).get().isNull());
        QVERIFY(Images::namedFillingAhead("no-such-picture", QSize(10, 10), 1.0).get().isNull());
    }

    void aLabelDrawnAheadLooksAsItsOwnDrawing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("alignment");
        const int right = Qt::AlignRight | Qt::AlignVCenter;
        QTest::newRow("author") << QStringLiteral("by 雾屿") << 12 << false << right;
        QTest::newRow("name") << QStringLiteral("daz") << 16 << true << right;
        QTest::newRow("chinese name, left")
            << QStringLiteral("晨雾里的樱花") << 16 << true << int(Qt::AlignLeft);
        QTest::newRow("longer than the label") << QString(60, QChar(u'樱')) << 12 << false << right;
    }

    void aLabelDrawnAheadLooksAsItsOwnDrawing() {
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(int, alignment);
        const Label::DrawnAhead style = caption(text, pixelSize, bold, Qt::Alignment(alignment));
        const auto drawn = Label::drawAhead({style, caption("second", 12, false, Qt::AlignLeft)});
        QCOMPARE(drawn.size(), size_t(2));
        std::unique_ptr<QWidget> plain(backdrop()), ahead(backdrop());
        captionLabel(plain.get(), style)->setText(text);
        captionLabel(ahead.get(), style)->setText(text, drawn[0]);
        // Text drawn straight onto an opaque backdrop is blended with a gamma
        // that a transparent drawing cannot have, so the edges of some
        // glyphs come out a few grey levels apart; nothing else may differ.
        const QImage shown = drawnOver(ahead.get());
        QVERIFY2(largestDifference(shown, drawnOver(plain.get())) <= 24,
                 qPrintable(QString::number(largestDifference(shown, drawnOver(plain.get())))));
        // Another last character is told apart.
        std::unique_ptr<QWidget> other(backdrop());
        captionLabel(other.get(), style)->setText(text.chopped(1) + "x");
        QVERIFY(largestDifference(shown, drawnOver(other.get())) > 24);
    }

    // Drawings kept in a file serve the next call for the same texts; other
    // texts, or a damaged file, are drawn again (and kept in its place).
    void drawingsKeptForTheNextLaunch_data() {
        QTest::addColumn<QString>("file"); // what the file holds before the second call
        for (const char* file : {"kept", "other texts", "damaged", "truncated", "huge", "missing"})
            QTest::newRow(file) << QString(file);
    }

    void drawingsKeptForTheNextLaunch() {
        QFETCH(QString, file);
        // Kept in the data folder, as everything the application writes.
        testsupport::FreshHome home;
        const QString kept = QDir(home.path()).filePath("OpenScreen/captions");
        const std::vector<Label::DrawnAhead> texts{
            caption(QStringLiteral("by 雾屿"), 12, false, Qt::AlignRight),
            caption("daz", 16, true, Qt::AlignLeft)};
        const std::vector<QImage> fresh = Label::drawAhead(texts).front().drawings.get();
        QCOMPARE(Label::drawAhead(texts, kept).front().drawings.get(), fresh);
        QVERIFY(QFile::exists(kept));
        QFile f(kept);
        if (file == "other texts") {
            QVERIFY(QFile::remove(kept));
            Label::drawAhead(
                {caption("晨雾", 12, false, Qt::AlignRight), caption("daz", 16, true, Qt::AlignLeft)}, kept)
                .front()
                .drawings.wait();
        } else if (file == "damaged") {
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not drawings");
        } else if (file == "truncated") {
            QVERIFY(f.resize(f.size() - 100));
        } else if (file == "huge") {
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(9 << 20, 'x'));
        } else if (file == "missing") {
            QVERIFY(QFile::remove(kept));
        } else {
            // The next call shows what the file holds: mark the first drawing's
            // last pixel, at the end of its pixels in the file.
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 lastPixel = f.size() - fresh[1].sizeInBytes() - 4 - 4;
            QVERIFY(f.seek(lastPixel));
            QVERIFY(f.write("\x01\x02\x03\xff", 4) == 4);
        }
        f.close();
        const std::vector<QImage> second = Label::drawAhead(texts, kept).front().drawings.get();
        QCOMPARE(second.size(), size_t(2));
        QCOMPARE(second[1], fresh[1]);
        if (file == "kept") {
            QVERIFY(second[0] != fresh[0]);
            QCOMPARE(second[0].pixel(second[0].width() - 1, second[0].height() - 1), qRgba(3, 2, 1, 255));
            return;
        }
        QCOMPARE(second[0], fresh[0]);
        // Kept again for the call after.
        QCOMPARE(Label::drawAhead(texts, kept).front().drawings.get(), fresh);
        QVERIFY(QFileInfo(kept).size() < (1 << 20));
    }

    // A label copies its drawing only while it shows what was drawn; any change
    // and it lays its text out itself.
    void aLabelDrawnAheadDrawsItselfOnceAnythingDiffers_data() {
        QTest::addColumn<QString>("change");
        for (const char* change : {"nothing", "text", "font", "colour", "size", "alignment", "styled range"})
            QTest::newRow(change) << QString(change);
    }

    void aLabelDrawnAheadDrawsItselfOnceAnythingDiffers() {
        QFETCH(QString, change);
        Label::DrawnAhead style =
            caption(QStringLiteral("by 雾屿"), 12, false, Qt::AlignRight | Qt::AlignVCenter);
        // A drawing that no label would make: all red.
        QImage red(style.size, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        std::promise<std::vector<QImage>> promise;
        promise.set_value({red});
        style.drawings = promise.get_future().share();
        std::unique_ptr<QWidget> ahead(backdrop());
        Label* label = captionLabel(ahead.get(), style);
        label->setText(style.text, style);
        if (change == "text") label->setText(QStringLiteral("by 晨雾"));
        if (change == "font") label->setFont(caption({}, 14, true, {}).font);
        if (change == "colour") label->setTextColor(Qt::black);
        if (change == "size") label->resize(style.size + QSize(-20, 0));
        if (change == "alignment") label->setAlignment(Qt::AlignLeft);
        if (change == "styled range") label->addAttributes(0, 2, Qt::yellow);
        const QImage shown = drawnOver(ahead.get());
        QCOMPARE(shown.pixelColor(label->geometry().center()) == QColor(Qt::red), change == "nothing");
        if (change == "nothing") return;
        // What it shows is what a label without a drawing shows.
        std::unique_ptr<QWidget> plain(backdrop());
        Label* same = captionLabel(plain.get(), style);
        same->setText(label->text());
        same->setFont(label->font());
        same->setTextColor(label->textColor());
        same->resize(label->size());
        same->setAlignment(label->alignment());
        if (change == "styled range") same->addAttributes(0, 2, Qt::yellow);
        QCOMPARE(shown, drawnOver(plain.get()));
    }
};

LUMORA_TEST(FirstFrameTest)
#include "tst_first_frame.moc"
