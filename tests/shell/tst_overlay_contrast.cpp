#include "ShellTestKit.h"
#include "platform/base/Geometry.h"
#include "platform/ui/Label.h"
#include "shell/LMRCommonLoadingView.h"
#include "shell/LMRTipView.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/Palette.h"
#include "support/TestRegistry.h"

#include <QFontInfo>
#include <QPointer>
#include <QTest>
#include <cmath>

using shellkit::advance;

namespace {

// WCAG 2 relative luminance of an opaque sRGB colour.
double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A translucent colour as it shows over an opaque one.
QColor over(const QColor& top, const QColor& under) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                            float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

// WCAG 2 (1.4.3): large-scale text, 18 pt or 14 pt bold, needs 3 : 1; any
// other text 4.5 : 1. The screens' sizes are points of the 375-point screen.
double neededFor(const QFont& font) {
    const int points = font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF());
    const bool large = points >= 18 || (points >= 14 && font.bold());
    return large ? 3.0 : 4.5;
}

struct Shown {
    QColor box;
    QColor text;
    QFont font;
};

} // namespace

// The loading boxes and the tips are read over whatever screen they cover:
// their translucent box, composed over a white screen and over a black one,
// must leave their text the contrast WCAG AA asks for text of its size.
class OverlayContrastTest : public QObject {
    Q_OBJECT

    std::unique_ptr<shellkit::World> world;
    QWidget* window = nullptr;

    // The colours and font of the overlay or tip `which` as its widgets have them.
    Shown shown(const QString& which) {
        if (which == "window loading") {
            auto* v = LMRWindowLoadingView::instanceWindowLoadingView();
            v->setParent(window);
            v->show(QStringLiteral("签到成功！"));
            return {v->loadingView()->backgroundColor(), v->tipLabel()->textColor(), v->tipLabel()->font()};
        }
        if (which == "common loading") {
            auto* v = LMRCommonLoadingView::instanceCommonLoadingView();
            v->setParent(window);
            v->show(QStringLiteral("正在发送"));
            return {v->containerView()->backgroundColor(), v->tipLabel()->textColor(), v->tipLabel()->font()};
        }
        const int type = which.section(' ', 1).toInt();
        auto* tip = new LMRTipView(QStringLiteral("保存成功"), type, window);
        return {tip->backgroundColor(), tip->label()->textColor(), tip->label()->font()};
    }

private slots:
    void init() {
        world = std::make_unique<shellkit::World>();
        window = new QWidget;
        window->resize(platform::Screen::bounds().size());
        window->setAutoFillBackground(true);
        window->show();
    }
    void cleanup() {
        delete window;
        world.reset();
    }

    void theTextReadsOverAnyScreen_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("window loading view") << "window loading";
        QTest::newRow("common loading view") << "common loading";
        QTest::newRow("success tip") << "tip 1";
        QTest::newRow("failure tip") << "tip 2";
        QTest::newRow("plain tip") << "tip 3";
    }
    void theTextReadsOverAnyScreen() {
        QFETCH(QString, which);
        const Shown s = shown(which);
        QCOMPARE(s.text.alpha(), 255);
        const double needed = neededFor(s.font);
        for (const QColor& screen : {QColor(Qt::white), QColor(Qt::black)}) {
            const QColor box = over(s.box, screen);
            const double ratio = contrast(s.text, box);
            qInfo("%s over %s: box %s, text %s, %.2f : 1 (needs %.1f)", qPrintable(which),
                  qPrintable(screen.name()), qPrintable(box.name()), qPrintable(s.text.name()), ratio,
                  needed);
            QVERIFY2(
                ratio >= needed,
                qPrintable(
                    QStringLiteral("%1 over %2: %3 : 1").arg(which, screen.name()).arg(ratio, 0, 'f', 2)));
        }
    }

    // What is drawn is what the colours say: the box of a loading view, over
    // a white screen and a black one, is the composed colour, and its text
    // reads on it; a result that comes while the box fades in too.
    void theBoxIsDrawnInItsColour_data() {
        QTest::addColumn<QColor>("screen");
        QTest::addColumn<bool>("quickResult"); // the result comes as the overlay starts to show
        QTest::newRow("settled, over white") << QColor(Qt::white) << false;
        QTest::newRow("settled, over black") << QColor(Qt::black) << false;
        QTest::newRow("a quick result, over white") << QColor(Qt::white) << true;
    }
    void theBoxIsDrawnInItsColour() {
        QFETCH(QColor, screen);
        QFETCH(bool, quickResult);
        QPalette colours = window->palette();
        colours.setColor(QPalette::Window, screen);
        window->setPalette(colours);
        QPointer<LMRWindowLoadingView> v = LMRWindowLoadingView::instanceWindowLoadingView();
        v->setParent(window);
        v->show(QStringLiteral("签到中..."));
        if (quickResult) {
            advance(32);
            v->hide(QStringLiteral("签到成功！"));
        } else {
            advance(300);
        }
        QCoreApplication::processEvents();
        const QImage drawn = window->grab().toImage();
        const QRect box = v->loadingView()->geometry();
        // Inside the box, clear of its rounded corners and its centred text.
        const QColor pixel = drawn.pixelColor(box.topLeft() + QPoint(10, 10));
        const QColor expected = over(v->loadingView()->backgroundColor(), screen);
        QVERIFY2(qAbs(pixel.red() - expected.red()) <= 3 && qAbs(pixel.green() - expected.green()) <= 3 &&
                     qAbs(pixel.blue() - expected.blue()) <= 3,
                 qPrintable(pixel.name() + " drawn, " + expected.name() + " expected"));
        QVERIFY(contrast(v->tipLabel()->textColor(), pixel) >= 4.5);
    }
};

LUMORA_TEST(OverlayContrastTest)
#include "tst_overlay_contrast.moc"
