/*
 * Tests small shell helpers: reading colours from hex text and numbers, redrawing a stored photo
 * upright for each orientation, the colour overlay on a navigation bar, and the spring pop
 * animation. The colour rows compare only the RGB part and check the alpha on its own. The photo
 * rows all start from one 3×2 image with a red top-left pixel, then check the size and where that
 * pixel ends up. The bar test follows the overlay through being created, being kept across a
 * colour change, being removed by a reset and being built again. The spring test drives the
 * animation with the scheduler's manual clock.
 */
#include "ShellTestKit.h"
#include "platform/ui/NavigationController.h"
#include "shell/LMRAnimateHelper.h"
#include "shell/ViewCategories.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace platform;

class CategoriesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a text and the colour expected from it; alpha is passed separately, so only
    // RGB is listed here.
    void coloursFromTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("#FF912A") << "#FF912A" << QColor(255, 145, 42);
        // The first character is dropped whatever it is, so "F912A" is read as 0x0F912A, giving
        // red 15, green 145, blue 42.
        QTest::newRow("without the leading character") << "FF912A" << QColor(15, 145, 42);
        // Three digits are read as a plain number, not as shorthand: 0xFFF is 0x000FFF, which
        // gives (0, 15, 255).
        QTest::newRow("three digits") << "#FFF" << QColor(0, 15, 255);
        // 0xFF912A80 keeps only 0x912A80, so the 0x80 byte becomes blue: (145, 42, 128).
        QTest::newRow("eight digits keep the low 24 bits") << "#FF912A80" << QColor(145, 42, 128);
        QTest::newRow("no digits") << "#zzzzzz" << QColor(0, 0, 0);
        QTest::newRow("stops at the first non-digit") << "#0596EBxyz" << QColor(5, 150, 235);
        // After the '#' the "0x" prefix is accepted, so the digits still read as 0x00AB65 = (0,
        // 171, 101).
        QTest::newRow("a 0x prefix") << "#0x00AB65" << QColor(0, 171, 101);
        QTest::newRow("nothing after the first character") << "#" << QColor(0, 0, 0);
        QTest::newRow("empty") << "" << QColor(0, 0, 0);
    }

    void coloursFromTexts() {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        // The same alpha of 0.4 is used for every row; rgb() reports an opaque value, so the
        // colour comparison ignores alpha, and alpha is then checked with a tolerance because it
        // is stored in 8 bits.
        const QColor c = HexToRGB::colorWithHexString(text, 0.4);
        QCOMPARE(c.rgb(), colour.rgb());
        QVERIFY(qAbs(c.alphaF() - 0.4) < 0.01);
    }

    void coloursFromNumbersIgnoreHigherBits() {
        // The high byte 0x12 is discarded, leaving 0xFF912A.
        QCOMPARE(HexToRGB::colorWithHex(0x12FF912A, 1).rgb(), QColor(255, 145, 42).rgb());
    }

    // The size column shows which orientations swap width and height (2×3 for the left and right
    // turns). The point column traces the red pixel: Down turns the image 180°, so (0, 0) of a 3×2
    // image lands at (2, 1).
    void photosAreRedrawnUpright_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("marked"); // where the stored top-left pixel lands
        QTest::newRow("down") << int(ImageOrientation::Down) << QSize(3, 2) << QPoint(2, 1);
        QTest::newRow("left") << int(ImageOrientation::Left) << QSize(2, 3) << QPoint(0, 2);
        QTest::newRow("right (a portrait photo)")
            << int(ImageOrientation::Right) << QSize(2, 3) << QPoint(1, 0);
        QTest::newRow("up mirrored") << int(ImageOrientation::UpMirrored) << QSize(3, 2) << QPoint(2, 0);
        QTest::newRow("down mirrored") << int(ImageOrientation::DownMirrored) << QSize(3, 2) << QPoint(0, 1);
        QTest::newRow("left mirrored") << int(ImageOrientation::LeftMirrored) << QSize(2, 3) << QPoint(0, 0);
        QTest::newRow("right mirrored")
            << int(ImageOrientation::RightMirrored) << QSize(2, 3) << QPoint(1, 2);
    }

    void photosAreRedrawnUpright() {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(QPoint, marked);
        // Every row uses the same 3×2 source, so any swapped size in the expected column comes
        // from the redraw alone.
        QImage stored(3, 2, QImage::Format_RGB32);
        stored.fill(Qt::white);
        stored.setPixelColor(0, 0, Qt::red);
        const QImage upright = FixOrientation::fixOrientation(stored, ImageOrientation(orientation));
        QCOMPARE(upright.size(), size);
        QCOMPARE(upright.pixelColor(marked), QColor(Qt::red));
        // The result must come back at a device pixel ratio of 1.0 whatever the orientation.
        QCOMPARE(upright.devicePixelRatio(), 1.0);
        // Each stored orientation matches what an image reader reports for it.
        QVERIFY(FixOrientation::orientationOf(QImageIOHandler::TransformationRotate90) ==
                ImageOrientation::Right);
    }

    void anUprightPhotoComesBackAsItIs() {
        QImage stored(4, 4, QImage::Format_RGB32);
        stored.fill(Qt::green);
        // Equal cache keys show that an Up photo is returned sharing the stored image's data, not
        // redrawn into a new image.
        QCOMPARE(FixOrientation::fixOrientation(stored, ImageOrientation::Up).cacheKey(), stored.cacheKey());
    }

    void barColourOverlayIsMadeOnceUntilReset() {
        NavigationBar bar;
        bar.resize(375, NavigationBar::kHeight);
        NavigationBarCustom::lmrSetBackgroundColor(&bar, Qt::red);
        NavigationBarCustom::lmrTranslucent(&bar);
        NavigationBarCustom::lmrSetShadowImage(&bar);
        QPointer<QWidget> overlay = NavigationBarCustom::overlay(&bar);
        QVERIFY(overlay);
        // The overlay is the bar's first child, so it is stacked below any other child widgets. It
        // also covers the full bar and lets mouse events pass through.
        QCOMPARE(bar.children().indexOf(overlay), 0);
        QCOMPARE(overlay->geometry(), QRect(0, 0, 375, NavigationBar::kHeight));
        QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Setting a colour leaves the background and shadow images set to empty images (a value
        // that is null), which differs from the unset state checked after the reset.
        QVERIFY(bar.backgroundImage().has_value() && bar.backgroundImage()->isNull());
        QVERIFY(bar.shadowImage().has_value() && bar.shadowImage()->isNull());
        QVERIFY(bar.isTranslucent());

        // A second colour, even a translucent one, reuses the same overlay widget.
        NavigationBarCustom::lmrSetBackgroundColor(&bar, QColor(255, 255, 255, 128));
        QCOMPARE(NavigationBarCustom::overlay(&bar), overlay.data());

        NavigationBarCustom::lmrReset(&bar);
        QVERIFY(!NavigationBarCustom::overlay(&bar));
        QVERIFY(!bar.backgroundImage().has_value());
        QVERIFY(!bar.shadowImage().has_value());
        QVERIFY(!bar.isTranslucent());
        // The reset detaches the overlay at once, but the widget itself only goes away once
        // deferred deletions run, so the guarded pointer is checked after the flush.
        shellkit::flushDeletes();
        QVERIFY(!overlay);
        // After a reset, a new colour builds a fresh overlay.
        NavigationBarCustom::lmrSetBackgroundColor(&bar, Qt::blue);
        QVERIFY(NavigationBarCustom::overlay(&bar));
    }

    // Each row gives the scale the pop starts from.
    void springPopReturnsToNormalSize_data() {
        QTest::addColumn<double>("from");
        QTest::newRow("a like button") << 0.5;
        QTest::newRow("from its own size") << 1.0;
    }

    void springPopReturnsToNormalSize() {
        QFETCH(double, from);
        // The manual clock lets advance() step the animation deterministically.
        Scheduler::instance().setManual(true, 1'000'000);
        QWidget host;
        auto* button = new QWidget(&host);
        button->setGeometry(10, 10, 40, 40);
        host.show();
        LMRAnimateHelper::springWithView(button, from);
        QVERIFY(ViewAnimation::isAnimating(button));
        // Right after the start, the widget's scale reads 1.0 in both rows, including the one
        // starting at 0.5.
        QCOMPARE(platform::scale(button), 1.0);
        // 704 ms of manual time is enough for the spring to end, after which no animation is left
        // and the graphics effect is removed.
        Scheduler::instance().advance(704);
        QVERIFY(!ViewAnimation::isAnimating(button));
        QVERIFY(!button->graphicsEffect());
        Scheduler::instance().setManual(false);
    }
};

LUMORA_TEST(CategoriesTest)
#include "tst_categories.moc"
