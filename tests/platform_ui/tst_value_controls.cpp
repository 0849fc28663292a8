/*
 * Drives the segmented control, the stepper and the picker view with simulated taps, drags and
 * keys on a white page inside a real window, and checks the values they hold and the signals they
 * send. The shared Scheduler runs on manual time from init on, so hold-to-repeat and the picker's
 * settling move only when a test calls advance(). Each test gets a fresh window and page from
 * init, and cleanup deletes them, runs pending deferred deletions and gives the scheduler back its
 * own time. The screenshots test lays the controls out in groups and saves one image per group.
 */
#include "platform/base/Scheduler.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace platform;

class ValueControlsTest : public QObject {
    Q_OBJECT

    Window* window = nullptr;
    // Every control placed with add() becomes a child of this page, so deleting the window in
    // cleanup also deletes all of them.
    View* page = nullptr;

    // Gives the page ownership of the control, places and shows it, and hands back the same
    // pointer so creating and placing fit in one expression.
    template <class T> T* add(T* control, const QRect& frame) {
        control->setParent(page);
        control->setGeometry(frame);
        control->show();
        return control;
    }

private slots:
    void init() {
        // With manual time, timed behaviour such as the stepper's repeat and the picker's settling
        // happens only inside Scheduler::advance().
        Scheduler::instance().setManual(true, 1'000'000);
        window = new Window;
        window->makeKeyAndVisible();
        // The window must be exposed before the page and controls are laid out, or the geometry
        // and painting checks would run against an unshown window.
        QVERIFY(QTest::qWaitForWindowExposed(window, testsupport::kPatienceMs));
        page = new View(window);
        page->setBackgroundColor(Qt::white);
        page->setGeometry(window->rect());
        page->show();
    }

    void cleanup() {
        delete window;
        // Objects deleted with deleteLater are destroyed now, so none of them outlives this test
        // into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Scheduler::instance().setManual(false);
    }

    // Only a tap that ends on another segment than the selected one changes
    // the value and reports it.
    void segmentedControlReportsTheTapsThatChangeIt() {
        auto* control = add(new SegmentedControl({QStringLiteral("收到"), QStringLiteral("发出")}),
                            QRect(100, 100, 180, 30));
        control->setSelectedSegmentIndex(0);
        QSignalSpy changes(control, &SegmentedControl::valueChanged);
        const QPoint left(45, 15), right(135, 15);
        // Trace: the first tap moves 0 to 1 and reports it; the second lands on the selected
        // segment; the press on the left released on the right ends on segment 1, still selected.
        // So only one report, carrying 1.
        QTest::mouseClick(control, Qt::LeftButton, {}, right);
        QCOMPARE(control->selectedSegmentIndex(), 1);
        QTest::mouseClick(control, Qt::LeftButton, {}, right); // the selected one again
        QTest::mousePress(control, Qt::LeftButton, {}, left);  // slid off to another segment
        QTest::mouseRelease(control, Qt::LeftButton, {}, right);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first().toInt(), 1);
        // Setting the selection in code changes it back to 0 without a report.
        control->setSelectedSegmentIndex(0); // in code: no report
        QCOMPARE(changes.size(), 1);
        // A disabled control ignores the tap: the selection stays 0 and nothing is reported.
        control->setEnabled(false);
        QTest::mouseClick(control, Qt::LeftButton, {}, right);
        QCOMPARE(control->selectedSegmentIndex(), 0);
        QCOMPARE(changes.size(), 1);
    }

    void segmentedControlKeepsItsSelectionOnItsSegment() {
        SegmentedControl control({QStringLiteral("评论"), QStringLiteral("Liked")});
        control.setSelectedSegmentIndex(1);
        // Inserting at index 0 moves the selected segment from index 1 to 2, so the selection
        // still names the same title.
        control.insertSegment(QStringLiteral("全部"), 0);
        QCOMPARE(control.numberOfSegments(), 3);
        QCOMPARE(control.titleForSegment(control.selectedSegmentIndex()), QStringLiteral("Liked"));
        // An index past the end does not clamp; it leaves no segment selected.
        control.setSelectedSegmentIndex(7);
        QCOMPARE(control.selectedSegmentIndex(), SegmentedControl::kNoSegment);
        control.removeAllSegments();
        // With no segments left, every point maps to kNoSegment.
        QCOMPARE(control.segmentAt(QPoint(1, 1)), SegmentedControl::kNoSegment);
    }

    // The test sets the maximum to 3, and the checks at the end treat 0 as the minimum. Traces:
    // from 0 with step 1, five increments report 1, 2, 3 and the last two report nothing; "--+"
    // reports only the final 1; wrapping takes 3 up to 0 and back down to 3; with step 2, 2 goes
    // up to 3 because it stops at the maximum, then down to 1.
    void stepperStepsWithinItsRange_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("wraps");
        QTest::addColumn<QString>("taps");
        QTest::addColumn<QList<double>>("reported");
        QTest::newRow("up to the maximum") << 0.0 << 1.0 << false << "+++++" << QList<double>{1, 2, 3};
        QTest::newRow("nothing below the minimum") << 0.0 << 1.0 << false << "--+" << QList<double>{1};
        QTest::newRow("wrapping round") << 3.0 << 1.0 << true << "+-" << QList<double>{0, 3};
        QTest::newRow("a step past the end stops at it")
            << 2.0 << 2.0 << false << "+-" << QList<double>{3, 1};
    }
    void stepperStepsWithinItsRange() {
        QFETCH(double, start);
        QFETCH(double, step);
        QFETCH(bool, wraps);
        QFETCH(QString, taps);
        QFETCH(QList<double>, reported);
        auto* stepper = add(new Stepper, QRect(100, 100, 94, 29));
        stepper->setMaximumValue(3);
        stepper->setStepValue(step);
        stepper->setWraps(wraps);
        stepper->setValue(start);
        QSignalSpy changes(stepper, &Stepper::valueChanged);
        // Each character of taps is one click on the centre of the increment or decrement part.
        for (QChar tap : taps) {
            const QRect part = tap == u'+' ? stepper->incrementRect() : stepper->decrementRect();
            QTest::mouseClick(stepper, Qt::LeftButton, {}, part.center());
        }
        QList<double> got;
        for (const auto& args : changes)
            got << args.first().toDouble();
        QCOMPARE(got, reported);
        QCOMPARE(stepper->value(), reported.last());
        // Increment stays possible while the stepper wraps or is below the maximum of 3; decrement
        // stays possible while it wraps or is above 0.
        QCOMPARE(stepper->canIncrement(), wraps || stepper->value() < 3);
        QCOMPARE(stepper->canDecrement(), wraps || stepper->value() > 0);
    }

    // Holding the increment part steps once at the press, then repeats after kRepeatDelayMs and
    // every kRepeatIntervalMs after that, until release.
    void stepperRepeatsWhileHeldAndValuesSetInCodeStayQuiet() {
        auto* stepper = add(new Stepper, QRect(100, 100, 94, 29));
        stepper->setMaximumValue(10);
        QSignalSpy changes(stepper, &Stepper::valueChanged);
        QTest::mousePress(stepper, Qt::LeftButton, {}, stepper->incrementRect().center());
        QCOMPARE(stepper->value(), 1.0);
        // One millisecond short of the repeat delay, the value is still the 1 from the press.
        Scheduler::instance().advance(Stepper::kRepeatDelayMs - 1);
        QCOMPARE(stepper->value(), 1.0);
        // This reaches the delay, which gives the first repeat (2), and then two intervals more
        // (3, 4). That makes four reports in all with the press.
        Scheduler::instance().advance(1 + 2 * Stepper::kRepeatIntervalMs);
        QCOMPARE(stepper->value(), 4.0);
        QTest::mouseRelease(stepper, Qt::LeftButton, {}, stepper->incrementRect().center());
        // After the release, no more repeats come, however long time runs.
        Scheduler::instance().advance(1000);
        QCOMPARE(stepper->value(), 4.0);
        QCOMPARE(changes.size(), 4);
        // Values set in code are clamped to the maximum: 12 becomes 10. Lowering the maximum to 3
        // pulls the value down to 3. Neither change is reported.
        stepper->setValue(12);
        QCOMPARE(stepper->value(), 10.0);
        stepper->setMaximumValue(3);
        QCOMPARE(stepper->value(), 3.0);
        QCOMPARE(changes.size(), 4);
    }

    // The wheel reports a row when it comes to rest on another one, however it
    // was turned; selecting in code reports nothing.
    void pickerReportsTheRowItComesToRestOn() {
        auto* picker = add(new PickerView, QRect(0, 400, 375, 216));
        // With no rows there is no selection, and setting rows selects row 0.
        QCOMPARE(picker->selectedRow(), -1);
        picker->setRows({"北京", "上海", "广州", "深圳", "杭州"});
        QCOMPARE(picker->selectedRow(), 0);
        QSignalSpy selected(picker, &PickerView::didSelectRow);
        picker->selectRow(1);
        QCOMPARE(picker->selectedRow(), 1);
        // The selected row sits in the centre band: half the 216-pixel height is 108.
        QCOMPARE(picker->rectForRow(1).center().y(), 108.0);

        // A drag of one and a half rows upwards rests two rows further.
        const QPoint mid(180, 108);
        QTest::mousePress(picker, Qt::LeftButton, {}, mid);
        QTest::mouseMove(picker, mid - QPoint(0, 20));
        QTest::mouseMove(picker, mid - QPoint(0, 50));
        QTest::mouseRelease(picker, Qt::LeftButton, {}, mid - QPoint(0, 50));
        // Releasing the drag reports nothing while the wheel is still moving.
        QVERIFY(selected.isEmpty()); // still turning
        // Once settled, the wheel rests on row 3, two rows past row 1, and that row is reported
        // once.
        Scheduler::instance().advance(PickerView::kSettleMs + 20);
        QCOMPARE(picker->selectedRow(), 3);
        QCOMPARE(selected.size(), 1);
        // Dragged far beyond the last row, it stops at it.
        QTest::mousePress(picker, Qt::LeftButton, {}, mid);
        QTest::mouseMove(picker, mid - QPoint(0, 100));
        QTest::mouseMove(picker, mid - QPoint(0, 400));
        // While the drag is still going on, the row in the centre stops at the last row, 4.
        QCOMPARE(picker->rowAtCentre(), 4);
        QTest::mouseRelease(picker, Qt::LeftButton, {}, mid - QPoint(0, 400));
        Scheduler::instance().advance(PickerView::kSettleMs + 20);
        // After settling, row 4 is centred in the band; this is the second report.
        QCOMPARE(picker->rectForRow(4).center().y(), 108.0);

        // A tap two rows above the band brings that row in.
        QTest::mouseClick(picker, Qt::LeftButton, {}, mid - QPoint(0, 2 * PickerView::kRowHeight));
        Scheduler::instance().advance(PickerView::kSettleMs + 20);
        QCOMPARE(picker->selectedRow(), 2);
        // The keys move one row; the band row tapped again changes nothing.
        picker->setFocus();
        // Key_Up moves from row 2 to row 1. The tap on the band then lands on row 1, already
        // selected, so it adds no report.
        QTest::keyClick(picker, Qt::Key_Up);
        Scheduler::instance().advance(PickerView::kSettleMs + 20);
        QTest::mouseClick(picker, Qt::LeftButton, {}, mid);
        Scheduler::instance().advance(PickerView::kSettleMs + 20);
        QCOMPARE(picker->selectedRow(), 1);
        QList<int> rows;
        for (const auto& args : selected)
            rows << args.first().toInt();
        QCOMPARE(rows, (QList<int>{3, 4, 2, 1}));

        // New rows keep the selection when it still fits (row 1 of two); an empty list clears it
        // to -1. Neither change is reported, so the count stays at 4.
        picker->setRows({"男", "女"});
        QCOMPARE(picker->selectedRow(), 1);
        picker->setRows({});
        QCOMPARE(picker->selectedRow(), -1);
        QCOMPARE(selected.size(), 4);
    }

    // Each group of controls is deleted after its screenshot, so each image shows only that group.
    void screenshots() {
        auto* bar = add(new View, QRect(0, 0, 375, 64));
        bar->setBackgroundColor(QColor(0xF7, 0xF7, 0xF7));
        auto* segments = new SegmentedControl({QStringLiteral("收到"), QStringLiteral("发出")}, bar);
        segments->setTintColor(QColor("#0596EB"));
        segments->setGeometry(94, 27, 187, 30);
        segments->setSelectedSegmentIndex(0);
        segments->show();
        auto* liked = add(new SegmentedControl({QStringLiteral("评论"), QStringLiteral("Liked")}),
                          QRect(112, 100, 150, 30));
        liked->setTintColor(QColor("#0596EB"));
        liked->setSelectedSegmentIndex(1);
        auto* three = add(new SegmentedControl({"日榜", "周榜", "月榜"}), QRect(40, 150, 295, 30));
        three->setSelectedSegmentIndex(2);
        auto* off = add(new SegmentedControl({"关", "开"}), QRect(40, 200, 120, 30));
        off->setSelectedSegmentIndex(0);
        off->setEnabled(false);
        QVERIFY(QFile::exists(testsupport::saveScreenshot(window, "platform-segmented-control")));
        // Deleting the bar also removes the segmented control that is its child.
        for (QWidget* w : {static_cast<QWidget*>(bar), static_cast<QWidget*>(liked),
                           static_cast<QWidget*>(three), static_cast<QWidget*>(off)})
            delete w;

        auto* stepper = add(new Stepper, QRect(20, 100, 94, 29));
        stepper->setMaximumValue(3);
        auto* count = add(new Label, QRect(130, 100, 40, 29));
        // The format "%0.f" prints the value with no decimals, so 1.0 shows as "1".
        const auto show = [count](double v) { count->setText(QString::asprintf("%0.f", v)); };
        connect(stepper, &Stepper::valueChanged, count, show);
        // The label is filled once by hand, because the signal fires only on a change.
        show(stepper->value());
        QTest::mouseClick(stepper, Qt::LeftButton, {}, stepper->incrementRect().center());
        auto* top = add(new Stepper, QRect(20, 160, 94, 29));
        top->setMaximumValue(3);
        top->setValue(3);
        top->setTintColor(QColor("#0596EB"));
        QCOMPARE(count->text(), QStringLiteral("1"));
        QVERIFY(QFile::exists(testsupport::saveScreenshot(window, "platform-stepper")));
        delete stepper;
        delete count;
        delete top;

        auto* picker = add(new PickerView, QRect(0, 451, 375, 216));
        picker->setRows({"男", "女"});
        picker->selectRow(1);
        auto* cities = add(new PickerView, QRect(0, 150, 375, 216));
        cities->setRows({"北京", "上海", "广州", "深圳", "杭州", "成都", "武汉"});
        cities->selectRow(3);
        QVERIFY(QFile::exists(testsupport::saveScreenshot(window, "platform-picker-view")));
    }
};

LUMORA_TEST(ValueControlsTest)

#include "tst_value_controls.moc"
