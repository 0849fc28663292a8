/*
 * Tests three shell widgets under manual scheduler time: the level progress bar, the
 * cache-clearing pill and the picture search bar. Helpers build a progress bar with fixed fill and
 * unfilled colours. Other helpers count pixels near each colour in a grabbed image, so the
 * two-colour text is judged by which colour dominates a region. Each test parents its widgets to a
 * white 375-wide host made in init and destroyed in cleanup, and steps animations with advance.
 * The screenshot tests save images for inspection.
 */
#include "platform/base/Scheduler.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/LMRClearCacheView.h"
#include "shell/PictureSearchBar.h"
#include "shell/ZDProgressView.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <numbers>

using platform::Scheduler;

namespace {

// Every bar is given these unfilled and fill colours, and the pixel counts compare against them.
const QColor kUnfilled(Qt::white);
const QColor kFill(0x33, 0xA5, 0xDA);

// Two colours are near when their summed absolute RGB difference is under 40. For example, (0x30,
// 0xA0, 0xD0) against the fill gives 3 + 5 + 10 = 18, so it counts as fill.
bool near(QRgb p, const QColor& c) {
    return qAbs(qRed(p) - c.red()) + qAbs(qGreen(p) - c.green()) + qAbs(qBlue(p) - c.blue()) < 40;
}

// Pixels of the two colours inside a rectangle of the picture.
std::pair<int, int> countColours(const QImage& image, const QRect& area) {
    int fill = 0, unfilled = 0;
    // Bounds are inclusive, since QRect bottom() and right() are the last row and column.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            fill += near(p, kFill);
            unfilled += near(p, kUnfilled);
        }
    return {fill, unfilled};
}

// The bar is parented, so the host deletes it; every bar gets the same text.
ZDProgressView* levelBar(QWidget* parent, const QRect& frame, double value) {
    auto* bar = new ZDProgressView(frame, parent);
    bar->setProgressValue(value);
    bar->setText(QStringLiteral("经验 1200 / 2400 升级"));
    bar->setNoColor(kUnfilled);
    bar->setPrsColor(kFill);
    return bar;
}

QColor pillColour(const LMRClearCacheView& pill) {
    return pill.backgroundColor();
}

} // namespace

class ShellViewsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> host;

private slots:
    void init() {
        // Manual time, so the pill's slides and the icon's turn move only on advance.
        Scheduler::instance().setManual(true, 1'000'000);
        host = std::make_unique<QWidget>();
        host->resize(375, 200);
        host->setAutoFillBackground(true);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, Qt::white);
        host->setPalette(pal);
    }
    void cleanup() {
        host.reset();
        Scheduler::instance().setManual(false);
    }

    // The text reads in the unfilled colour over the fill and in the fill
    // colour over the rest, on whichever background lies under it.
    void progressTextTakesTwoColoursWhereTheFillEnds_data() {
        // Values outside 0 to 1 are clamped: 1.7 fills the full 200 px and −0.3 fills none. A
        // value of 0.5 fills 100 px of the 200 px bar.
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("fillWidth");
        QTest::addColumn<bool>("leftFilled");
        QTest::addColumn<bool>("rightFilled");
        QTest::newRow("empty") << 0.0 << 0 << false << false;
        QTest::newRow("half") << 0.5 << 100 << true << false;
        QTest::newRow("full") << 1.0 << 200 << true << true;
        QTest::newRow("beyond full") << 1.7 << 200 << true << true;
        QTest::newRow("below empty") << -0.3 << 0 << false << false;
    }
    void progressTextTakesTwoColoursWhereTheFillEnds() {
        QFETCH(double, value);
        QFETCH(int, fillWidth);
        QFETCH(bool, leftFilled);
        QFETCH(bool, rightFilled);
        auto* bar = levelBar(host.get(), QRect(10, 10, 200, 24), value);
        QCOMPARE(bar->oneView()->width(), fillWidth);
        QCOMPARE(bar->oneLabel()->width(), 200);
        // The corner radius is half the height, so a height of 24 gives 12.
        QCOMPARE(bar->cornerRadius(), 12.0);

        // Scaling back to the widget size makes pixel coordinates match on high-density screens.
        const QImage image = bar->grab().toImage().scaled(bar->size());
        // Bands inside the border on each side of the middle, where the text runs.
        for (const auto& [area, filled] :
             {std::pair{QRect(30, 4, 66, 16), leftFilled}, std::pair{QRect(104, 4, 66, 16), rightFilled}}) {
            const auto [fill, unfilled] = countColours(image, area);
            // In a filled band the fill pixels must outnumber the unfilled ones, which are the
            // text, and at least one text pixel must show. The reverse holds in an unfilled band.
            const int background = filled ? fill : unfilled;
            const int text = filled ? unfilled : fill;
            QVERIFY2(background > text && text > 0,
                     qPrintable(QStringLiteral("fill %1, unfilled %2").arg(fill).arg(unfilled)));
        }
    }

    void progressKeepsItsShareWhenTheFrameChanges() {
        auto* bar = levelBar(host.get(), QRect(0, 0, 200, 20), 0.25);
        bar->setFrame(QRect(0, 0, 300, 30));
        // A quarter of the new 300 width is 75, and the background and label take the whole new
        // frame; the radius becomes 30 / 2 = 15.
        QCOMPARE(bar->oneView()->geometry(), QRect(0, 0, 75, 30));
        QCOMPARE(bar->twoView()->geometry(), QRect(0, 0, 300, 30));
        QCOMPARE(bar->oneLabel()->geometry(), QRect(0, 0, 300, 30));
        QCOMPARE(bar->cornerRadius(), 15.0);
    }

    void progressBarScreenshot() {
        host->resize(260, 130);
        const double values[] = {0, 0.35, 0.5, 1};
        for (int i = 0; i < 4; ++i)
            levelBar(host.get(), QRect(20, 16 + 28 * i, 220, 20), values[i]);
        host->show();
        QVERIFY(!testsupport::saveScreenshot(host.get(), "level-progress-bar").isEmpty());
    }

    void clearingPillSlidesItsRowInFromAbove() {
        LMRClearCacheView pill;
        pill.setParent(host.get());
        pill.setClearStatus(LMRClearCacheView::LMRClearStatusClearing);
        QCOMPARE(pill.clearStatus(), 1);
        // Clearing gives a 100-wide pill 7 px down, whose right edge is 15 px from the edge of the
        // 375 host: x = 375 − 115 = 260.
        QCOMPARE(pill.geometry(), QRect(375 - 115, 7, 100, 30));
        QCOMPARE(pillColour(pill), QColor::fromHsvF(40 / 360.0f, 0.83f, 1.0f));
        QCOMPARE(pill.cornerRadius(), 8.0);
        QWidget* loading = pill.loadingView();
        QCOMPARE(loading->findChild<platform::Label*>()->text(), QStringLiteral("清理中..."));
        // The loading row starts at −37 and slides down to 0: it is partway at 96 ms and in place
        // by 256 ms.
        QCOMPARE(loading->geometry().y(), -37);
        Scheduler::instance().advance(96);
        QVERIFY(loading->geometry().y() < 0 && loading->geometry().y() > -37);
        Scheduler::instance().advance(160);
        QCOMPARE(loading->geometry(), QRect(0, 0, 100, 30));
        QCOMPARE(platform::alpha(pill.doneView()), 0.0);
    }

    // Done narrows the pill to 80 and moves it to x = 280, so the right edge stays at 360 as in
    // the clearing state. The done row slides in from −37 while the loading row slides out to +37.
    void donePillNarrowsTurnsGreenAndSwapsItsRows() {
        LMRClearCacheView pill;
        pill.setParent(host.get());
        pill.setClearStatus(LMRClearCacheView::LMRClearStatusClearing);
        Scheduler::instance().advance(300);
        pill.setClearStatus(LMRClearCacheView::LMRClearStatusDone);
        QCOMPARE(pill.geometry(), QRect(375 - 95, 7, 80, 30));
        QCOMPARE(pillColour(pill), QColor::fromHsvF(95 / 360.0f, 1.0f, 0.9f));
        QWidget* done = pill.doneView();
        QWidget* loading = pill.loadingView();
        QCOMPARE(done->findChild<platform::Label*>()->text(), QStringLiteral("完成"));
        QCOMPARE(platform::alpha(done), 1.0);
        QCOMPARE(done->geometry(), QRect(0, -37, 80, 30));
        Scheduler::instance().advance(128);
        QVERIFY(done->geometry().y() > -37 && done->geometry().y() < 0);
        QVERIFY(loading->geometry().y() > 0 && loading->geometry().y() < 37);
        Scheduler::instance().advance(240);
        QCOMPARE(done->geometry(), QRect(0, 0, 80, 30));
        QCOMPARE(loading->geometry(), QRect(0, 37, 100, 30));
    }

    // Status 3 turns the pill red and restores the 100-wide frame, while 0 and 4 keep the done
    // frame and colour. In every row the two rows of the pill stay where the done state left them.
    void otherStatusesChangeOnlyWhatTheyOwn_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("red");
        QTest::newRow("failed") << 3 << true;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("4") << 4 << false;
    }
    void otherStatusesChangeOnlyWhatTheyOwn() {
        QFETCH(int, status);
        QFETCH(bool, red);
        LMRClearCacheView pill;
        pill.setParent(host.get());
        pill.setClearStatus(LMRClearCacheView::LMRClearStatusDone);
        Scheduler::instance().advance(400);
        const QRect doneRow = pill.doneView()->geometry(), loadingRow = pill.loadingView()->geometry();
        pill.setClearStatus(LMRClearCacheView::ClearStatus(status));
        QCOMPARE(pill.clearStatus(), status);
        QCOMPARE(pill.geometry(), red ? QRect(375 - 115, 7, 100, 30) : QRect(375 - 95, 7, 80, 30));
        QCOMPARE(pillColour(pill), red ? QColor::fromHsvF(3 / 360.0f, 0.81f, 0.92f)
                                       : QColor::fromHsvF(95 / 360.0f, 1.0f, 0.9f));
        Scheduler::instance().advance(400);
        QCOMPARE(pill.doneView()->geometry(), doneRow);
        QCOMPARE(pill.loadingView()->geometry(), loadingRow);
    }

    void clearingIconTurnsOnceASecondForTheLifeOfThePill() {
        auto* pill = new LMRClearCacheView(host.get());
        auto* icon = pill->loadingView()->findChild<platform::ImageView*>();
        QVERIFY(icon && !icon->image().isNull());
        QCOMPARE(icon->geometry().size(), QSize(15, 15));
        Scheduler::instance().advance(250);
        // The rotation reads π/2 at 250 ms and again at 1250 ms, so the turn repeats every second.
        QCOMPARE(LMRClearCacheView::rotationOf(icon), std::numbers::pi / 2);
        Scheduler::instance().advance(1000);
        QCOMPARE(LMRClearCacheView::rotationOf(icon), std::numbers::pi / 2);
        // Deleting the pill must remove exactly one pending task from the scheduler.
        const int pending = Scheduler::instance().pendingCount();
        delete pill;
        Scheduler::instance().advance(32);
        QCOMPARE(Scheduler::instance().pendingCount(), pending - 1);
    }

    // The search bar makes its field when it is first shown (or typed into):
    // what it was told before holds then.
    void searchBarMakesItsFieldWhenShownWithWhatItWasTold() {
        QWidget window;
        window.resize(300, 60);
        auto* bar = new PictureSearchBar(&window);
        bar->setGeometry(0, 0, 300, PictureSearchBar::kHeight);
        int searches = 0;
        bar->setPlaceholder("搜索全部");
        bar->setSearchButtonHandler([&] { ++searches; });
        // Before the bar is shown it has no field, yet text, isEditing and endEditing work without
        // one.
        QVERIFY(!bar->findChild<platform::TextField*>());
        QCOMPARE(bar->text(), QString());
        QVERIFY(!bar->isEditing());
        bar->endEditing();
        window.show();
        auto* field = bar->findChild<platform::TextField*>();
        QVERIFY(field);
        QVERIFY(field->isVisible());
        // The field is inset 8 px on every side: 300 − 16 = 284 wide and 44 − 16 = 28 high only if
        // kHeight is 44, so the width is what this checks against the 300-wide bar.
        QCOMPARE(field->geometry(), QRect(8, 8, 284, 28));
        QCOMPARE(field->placeholderText(), QString("搜索全部"));
        QTest::keyClicks(field, "cat");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(bar->text(), QString("cat"));
        QCOMPARE(searches, 1);
        // Told later, the field it has takes it.
        bar->setPlaceholder("搜索#会员#");
        QCOMPARE(field->placeholderText(), QString("搜索#会员#"));

        // Given text while hidden, it makes the field at once.
        PictureSearchBar hidden;
        hidden.setText("b");
        QVERIFY(hidden.findChild<platform::TextField*>());
        QCOMPARE(hidden.text(), QString("b"));
    }

    void clearCachePillScreenshot() {
        host->resize(375, 44);
        auto* clearing = new LMRClearCacheView(host.get());
        clearing->setClearStatus(LMRClearCacheView::LMRClearStatusClearing);
        host->show();
        // Each state gets its full slide time before its screenshot is taken.
        Scheduler::instance().advance(300);
        QVERIFY(!testsupport::saveScreenshot(host.get(), "clear-cache-clearing").isEmpty());
        clearing->setClearStatus(LMRClearCacheView::LMRClearStatusDone);
        Scheduler::instance().advance(400);
        QVERIFY(!testsupport::saveScreenshot(host.get(), "clear-cache-done").isEmpty());
    }
};

LUMORA_TEST(ShellViewsTest)
#include "tst_shell_views.moc"
