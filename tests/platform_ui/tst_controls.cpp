/*
 * Exercises the platform controls inside a fresh window under a manual scheduler clock. It covers
 * labels with tappable link ranges, buttons whose title follows their state, text fields and their
 * clear button, keyboard notifications driven by the first responder, the shared edit menu, tap
 * and long-press recognizers, the activity indicator and view removal. init creates and exposes
 * the window before each slot, and cleanup tears it down, so a test's widgets never leak into the
 * next one. The collection-view case is defined after the cell and data source it needs.
 */
#include "platform/base/NotificationCenter.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace platform;

// Each slot adds its widgets to the single window made in init; Qt parent ownership deletes them
// with it in cleanup.
class ControlsTest : public QObject {
    Q_OBJECT

    Window* window = nullptr;

private slots:
    void init() {
        // With the clock manual, timed work runs only when a test calls Scheduler::advance. The
        // long-press case relies on this to land exactly on its threshold.
        Scheduler::instance().setManual(true, 1'000'000);
        window = new Window;
        window->makeKeyAndVisible();
        // Mouse events and paints reach the widgets only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window, testsupport::kPatienceMs));
    }

    void cleanup() {
        delete window;
        // Objects released with deleteLater, such as a view removed from its superview, would
        // otherwise outlive the test and reach the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Puts the scheduler back on its normal clock so the next test's init starts from a known
        // state.
        Scheduler::instance().setManual(false);
    }

    void labelReportsTheLinkThatWasClicked() {
        auto* label = new Label(window);
        label->setGeometry(10, 100, 300, 30);
        const QString text = QStringLiteral("#原创# 今天的<b>画</b> #同人#");
        label->setText(text);
        // The range 0..4 is the first tag with both of its hash marks, so the colour and the first
        // link cover the same four characters.
        label->addAttributes(0, 4, QColor("#0596EB"));
        label->addLink(0, 4, QStringLiteral("#原创#"));
        // The second link starts wherever its tag is found in the text, and it is also four
        // characters long.
        label->addLink(text.indexOf(QStringLiteral("#同人#")), 4, QStringLiteral("#同人#"));
        label->show();
        QCOMPARE(label->text(), text);
        QCOMPARE(label->linkPayloads(), (QStringList{"#原创#", "#同人#"}));
        // Calling QLabel::text bypasses Label::text and reads the string actually handed to Qt, in
        // which the angle brackets are escaped.
        QVERIFY(label->QLabel::text().contains("&lt;b&gt;")); // the text is shown as it is, never as markup
        QSignalSpy taps(label, &Label::linkTapped);
        // x = 8 falls inside the first few glyphs, so the tap resolves to the first link's
        // payload.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(8, 15));
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps.first().at(0).toString(), QStringLiteral("#原创#"));
        // Half the hinted width lands on plain text between the two tags, so no second signal is
        // emitted.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(label->sizeHint().width() / 2, 15));
        QCOMPARE(taps.size(), 1);
        // New text discards the old link ranges, and the label goes back to plain-text format.
        label->setText(QStringLiteral("plain"));
        QVERIFY(label->linkPayloads().isEmpty());
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // Each row gives the expected title: the selected title shows only when the button is enabled,
    // selected and has its own selected title; every other case falls back to the normal title.
    void buttonShowsTheValuesOfItsState_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("withSelectedTitle");
        QTest::addColumn<QString>("title");
        QTest::newRow("normal") << true << false << true << "关注";
        QTest::newRow("selected") << true << true << true << "已关注";
        QTest::newRow("selected without its own title") << true << true << false << "关注";
        QTest::newRow("disabled falls back to normal") << false << true << true << "关注";
    }

    void buttonShowsTheValuesOfItsState() {
        QFETCH(bool, enabled);
        QFETCH(bool, selected);
        QFETCH(bool, withSelectedTitle);
        QFETCH(QString, title);
        Button button(window);
        button.setTitle(QStringLiteral("关注"));
        // Without a Selected title, selecting the button leaves the normal title in place, as the
        // third row expects.
        if (withSelectedTitle) button.setTitle(QStringLiteral("已关注"), ControlState::Selected);
        button.setSelected(selected);
        button.setEnabled(enabled);
        QCOMPARE(button.currentTitle(), title);
    }

    void buttonReportsTapsOnlyWhenEnabled() {
        auto* button = new Button(window);
        button->setGeometry(10, 10, 80, 40);
        button->setTitle(QStringLiteral("登录"));
        button->setTitle(QStringLiteral("登录中"), ControlState::Highlighted);
        button->show();
        QSignalSpy taps(button, &QAbstractButton::clicked);
        // While the button is held down it is Highlighted, so the highlighted title shows before
        // the release.
        QTest::mousePress(button, Qt::LeftButton);
        QCOMPARE(button->currentTitle(), QStringLiteral("登录中"));
        QTest::mouseRelease(button, Qt::LeftButton);
        QCOMPARE(taps.size(), 1);
        // A disabled button emits no clicked signal, so the count stays at 1.
        button->setEnabled(false);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(taps.size(), 1);
    }

    void textFieldPostsChangesAndAnswersTheReturnKey() {
        auto* field = new TextField(window);
        field->setGeometry(10, 300, 200, 30);
        field->show();
        // The observer is registered with a local owner that lives exactly as long as the locals
        // its lambda captures by reference.
        QObject owner;
        QList<QObject*> changed;
        NotificationCenter::defaultCenter().addObserver(
            &owner, TextField::TextDidChangeNotification,
            [&](const Notification& n) { changed << n.object.value<QObject*>(); });
        int returns = 0;
        field->setReturnKeyHandler([&] { ++returns; });
        field->setText(QStringLiteral("abc"));
        // Setting the text from code posts exactly one change notification, and its object is the
        // field itself.
        QCOMPARE(changed, QList<QObject*>{field});
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(returns, 1);
        field->setSecureTextEntry(true);
        // Secure text entry maps onto QLineEdit's Password echo mode.
        QCOMPARE(field->echoMode(), QLineEdit::Password);
    }

    void clearButtonShowsWhileTheFieldHoldsTextAndClearsIt() {
        auto* field = new TextField(window);
        field->setGeometry(10, 100, 300, 30);
        // The padding and background match the search bar, where the clear button has to stay
        // visible.
        field->setStyleSheet(QStringLiteral("background-color: #EEE; padding: 0 8px;")); // as the search bar
        field->setClearButtonShown(true);
        field->show();
        // Finds the line edit's clear button as a visible QToolButton child that carries an icon;
        // it returns null while the button is hidden.
        const auto clearButton = [field]() -> QToolButton* {
            for (QToolButton* button : field->findChildren<QToolButton*>())
                if (button->isVisibleTo(field) && !button->icon().isNull()) return button;
            return nullptr;
        };
        QVERIFY(clearButton() == nullptr);
        field->setText(QStringLiteral("樱"));
        // TRY_VERIFY polls, because the button's visibility may update only after the text change
        // has been processed.
        TRY_VERIFY(clearButton() != nullptr);
        // Renders the icon at 16x16 with ratio 2, which gives 32x32 pixels; row 3 of the middle
        // column must be opaque and the top-left corner transparent.
        const QImage icon = clearButton()->icon().pixmap(QSize(16, 16), 2.0).toImage();
        QVERIFY(icon.pixelColor(icon.width() / 2, 3).alpha() > 0); // the disc
        QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
        QTest::mouseClick(clearButton(), Qt::LeftButton);
        QCOMPARE(field->text(), QString());
    }

    void keyboardAnnouncesItselfWhenATextFieldTakesTheFocus() {
        window->activateWindow();
        // Only an active window can give keyboard focus to the field.
        QVERIFY(QTest::qWaitForWindowActive(window, testsupport::kPatienceMs));
        auto* field = new TextField(window);
        field->setGeometry(10, 300, 200, 30);
        field->show();
        QObject owner;
        QStringList seen;
        QRect end;
        for (const QString& name : {Keyboard::WillShowNotification, Keyboard::DidShowNotification,
                                    Keyboard::WillHideNotification, Keyboard::DidHideNotification})
            NotificationCenter::defaultCenter().addObserver(&owner, name, [&, name](const Notification& n) {
                // The name is captured by value, so each of the four observers records the
                // notification it was registered for.
                seen << name;
                end = n.userInfo.value(Keyboard::FrameEndKey).toRect();
            });
        QVERIFY(field->becomeFirstResponder());
        // Becoming first responder posts WillShow at once; DidShow waits for the animation on the
        // manual clock.
        QCOMPARE(seen, QStringList{Keyboard::WillShowNotification});
        // The end frame is 216 pt tall on a 375x667 screen, so its top is at 667 - 216 = 451.
        QCOMPARE(end, QRect(0, 667 - 216, 375, 216));
        QVERIFY(Keyboard::instance().isVisible());
        Scheduler::instance().advance(Keyboard::kDurationMs);
        QCOMPARE(seen.last(), Keyboard::DidShowNotification);
        // Ending editing resigns the field; the keyboard's end frame then starts at y = 667, just
        // below the screen.
        endEditing(window);
        QVERIFY(!field->hasFocus());
        QCOMPARE(seen.last(), Keyboard::WillHideNotification);
        QCOMPARE(end, QRect(0, 667, 375, 216));
        Scheduler::instance().advance(Keyboard::kDurationMs);
        QCOMPARE(seen.last(), Keyboard::DidHideNotification);
        QVERIFY(!Keyboard::instance().isVisible());
    }

    void editMenuRunsTheChosenItemAndClosesOnAClickElsewhere() {
        auto* cell = new QWidget(window);
        cell->setGeometry(0, 300, 375, 80);
        cell->show();
        QStringList ran;
        MenuController& menu = MenuController::shared();
        // Each item pairs a title with the action it runs; the actions append to the captured
        // list.
        menu.setMenuItems({{QStringLiteral("回复"), [&] { ran << "reply"; }},
                           {QStringLiteral("复制"), [&] { ran << "copy"; }},
                           {QStringLiteral("举报"), [&] { ran << "report"; }}});
        // The target rect is in the cell's coordinates. With the cell at y = 300, its top lies at
        // 325 in the window, which the geometry check below measures against.
        menu.setTargetRect(QRect(0, 25, 375, 80), cell);
        menu.setMenuVisible(true, true);
        QVERIFY(menu.isMenuVisible());
        QCOMPARE(menu.titles(), (QStringList{"回复", "复制", "举报"}));
        QVERIFY(menu.menuView()->geometry().bottom() < 325); // above the target
        // activate runs the matching item's action and closes the menu, so a second activate on
        // the hidden menu returns false and runs nothing.
        QVERIFY(menu.activate(QStringLiteral("复制")));
        QCOMPARE(ran, QStringList{"copy"});
        QVERIFY(!menu.isMenuVisible());
        QVERIFY(!menu.activate(QStringLiteral("举报")));
        menu.setMenuVisible(true);
        // (5, 5) lies in the cell but above the target rect, which starts at y = 25. The click
        // closes the menu without running an item.
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!menu.isMenuVisible());
        QCOMPARE(ran, QStringList{"copy"});
    }

    void tapsAndLongPresses() {
        auto* area = new QWidget(window);
        area->setGeometry(0, 100, 200, 200);
        area->show();
        QStringList seen;
        auto* single = new TapGestureRecognizer([&](GestureRecognizer*) { seen << "single"; });
        auto* twice = new TapGestureRecognizer([&](GestureRecognizer*) { seen << "double"; });
        twice->setNumberOfTapsRequired(2);
        // Because the single tap must wait for the double tap to fail, one click produces nothing
        // until the multi-tap interval has passed.
        single->requireGestureRecognizerToFail(twice);
        single->addToView(area);
        twice->addToView(area);
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(seen, QStringList{}); // waits for a second tap
        Scheduler::instance().advance(TapGestureRecognizer::kMultiTapMs);
        QCOMPARE(seen, QStringList{"single"});
        // The recorded location is in the area's coordinates, which is where the click was sent.
        QCOMPARE(single->locationInView(area), QPointF(50, 50));
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(50, 50));
        // A second click 2 pt away within the interval completes the double tap. The single-tap
        // recogniser then fails, so only "double" is added.
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(52, 50));
        Scheduler::instance().advance(1000);
        QCOMPARE(seen, (QStringList{"single", "double"}));

        seen.clear();
        // Detaching the tap recognisers keeps them from reacting to the presses of the long-press
        // part.
        single->removeFromView();
        twice->removeFromView();
        QList<GestureRecognizer::State> states;
        auto* hold = new LongPressGestureRecognizer([&](GestureRecognizer* g) { states << g->state(); });
        hold->addToView(area);
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(20, 20));
        // The long press begins at exactly 500 ms held: nothing fires at 499 ms, and Began fires
        // after 1 more.
        Scheduler::instance().advance(499);
        QVERIFY(states.isEmpty());
        Scheduler::instance().advance(1);
        QCOMPARE(states, QList<GestureRecognizer::State>{GestureRecognizer::State::Began});
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(states, (QList<GestureRecognizer::State>{GestureRecognizer::State::Began,
                                                          GestureRecognizer::State::Ended}));
        // A short press is no long press.
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(20, 20));
        // The click releases before the threshold, so even after 1000 ms no state is added to the
        // two already recorded.
        Scheduler::instance().advance(1000);
        QCOMPARE(states.size(), 2);
    }

    // Defined after the HeartCell and Hearts helpers it needs.
    void aTapRecognizerInACellTakesTheTapFromTheList();

    void indicatorStartsAndStopsOnce() {
        auto* spinner = new ActivityIndicatorView(ActivityIndicatorView::Style::Gray, window);
        // A baseline taken just before starting, so the check measures only the spinner's own
        // entry.
        const int before = Scheduler::instance().pendingCount();
        spinner->startAnimating();
        spinner->startAnimating();
        QVERIFY(spinner->isAnimating());
        QVERIFY(spinner->isVisible());
        // The second startAnimating adds no second scheduler entry, and the second stop removes
        // nothing more; the count returns to the baseline.
        QCOMPARE(Scheduler::instance().pendingCount(), before + 1);
        spinner->stopAnimating();
        spinner->stopAnimating();
        QVERIFY(!spinner->isAnimating());
        QVERIFY(spinner->isHidden());
        QCOMPARE(Scheduler::instance().pendingCount(), before);
    }

    void removedViewsLeaveAndGo() {
        // QPointer becomes null once the view is deleted, which is what the final check reads.
        QPointer<View> box = new View(window);
        box->setBackgroundColor(Qt::black);
        box->setCornerRadius(6);
        box->setClipsToBounds(true);
        box->setGeometry(100, 100, 100, 60);
        // A corner radius with clipping is applied as a widget mask, so the mask must be
        // non-empty.
        QVERIFY(!box->mask().isEmpty());
        box->removeFromSuperview();
        QVERIFY(!box->parent());
        // removeFromSuperview unparents the view and defers its deletion; flushing DeferredDelete
        // completes it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!box);
    }
};

namespace {
// A cell with a 40x40 tap target at the top left of its content view.
class HeartCell : public CollectionViewCell {
    Q_OBJECT
public:
    QWidget* heart;
    HeartCell() : heart(new QWidget(contentView())) { heart->setGeometry(0, 0, 40, 40); }
};

// Acts as data source and delegate for ten items. It counts taps on a cell's heart separately from
// selections of the whole item.
class Hearts : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    int likes = 0;
    QList<IndexPath> selected;
    int numberOfItemsInSection(CollectionView*, int) override { return 10; }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* cv, const IndexPath& ip) override {
        auto* cell = static_cast<HeartCell*>(cv->dequeueReusableCell("heart", ip));
        // Reused cells keep the recogniser they were given. The findChild check relies on
        // addToView leaving it findable under the heart, so each heart gets one.
        if (!cell->heart->findChild<TapGestureRecognizer*>())
            (new TapGestureRecognizer([this](GestureRecognizer*) { ++likes; }))->addToView(cell->heart);
        return cell;
    }
    void didSelectItemAtIndexPath(CollectionView*, const IndexPath& ip) override { selected << ip; }
};
} // namespace

// A tap recogniser on a child view consumes the tap, so the list does not also select the item.
void ControlsTest::aTapRecognizerInACellTakesTheTapFromTheList() {
    Hearts hearts;
    auto* cv = new CollectionView(nullptr, window);
    cv->setGeometry(window->rect());
    cv->registerCell<HeartCell>("heart");
    // Full-width 100 pt items put item 2 at y = 200 in the list.
    cv->flowLayout()->setItemSize({375, 100});
    cv->setDelegate(&hearts);
    cv->setDataSource(&hearts);
    cv->show();
    auto* cell = static_cast<HeartCell*>(cv->cellForItemAtIndexPath({0, 2}));
    QTest::mouseClick(cell->heart, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(hearts.likes, 1);
    QVERIFY(hearts.selected.isEmpty());
    // (200, 50) is outside the 40x40 heart, so this click selects item 2 and adds no like.
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(200, 50));
    QCOMPARE(hearts.selected, (QList<IndexPath>{IndexPath{0, 2}}));
    QCOMPARE(hearts.likes, 1);
    // The view is deleted while hearts, its stack-allocated delegate and data source, is still
    // alive.
    delete cv;
}

LUMORA_TEST(ControlsTest)
#include "tst_controls.moc"
