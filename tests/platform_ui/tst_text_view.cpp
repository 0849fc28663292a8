/*
 * Tests the multi-line text view on a key window under manual scheduler time: init builds and
 * activates a fresh window, each test places text views on it and drives them with simulated keys
 * and clicks, then checks signals, posted notifications, content height, first-responder state and
 * the keyboard. cleanup deletes the window, flushes deferred deletes and hands the scheduler back
 * to real time, so no view or pending work survives into the next test. Tests that raise the
 * keyboard advance the scheduler by Keyboard::kDurationMs before returning.
 */
#include "platform/base/NotificationCenter.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

class TextViewTest : public QObject {
    Q_OBJECT

    Window* window = nullptr;

    // Parenting to window means cleanup's delete of the window also deletes every view made here;
    // show() is needed for the view to take clicks and focus.
    TextView* makeView(const QRect& frame) {
        auto* view = new TextView(window);
        view->setGeometry(frame);
        view->show();
        return view;
    }

private slots:
    void init() {
        // Manual time means delayed work runs only when a test calls advance(), which keeps
        // keyboard timing the same on every run.
        Scheduler::instance().setManual(true, 1'000'000);
        window = new Window;
        window->makeKeyAndVisible();
        // Waits for the window to be active, not just exposed, because the tests check focus and
        // first-responder state, which need an active window.
        QVERIFY(QTest::qWaitForWindowActive(window, testsupport::kPatienceMs));
    }

    void cleanup() {
        delete window;
        // Runs deleteLater'd objects now, so nothing queued for deletion by this test lingers into
        // the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Scheduler::instance().setManual(false);
    }

    // What the user types is reported and posted; what the owner sets is not.
    void onlyTheUsersEditsAreReported() {
        TextView* view = makeView(QRect(10, 100, 300, 40));
        view->setPlaceholder(QStringLiteral("快来留言吧~"));
        QObject observer;
        QList<QObject*> posted;
        // The observer lives on the stack, so its registration is tied to this test; posted
        // records the object each notification carries.
        NotificationCenter::defaultCenter().addObserver(
            &observer, TextView::TextDidChangeNotification,
            [&](const Notification& n) { posted << n.object.value<QObject*>(); });
        QSignalSpy changes(view, &TextView::didChange);
        // A programmatic setText fires no didChange, so the spy stays at 0.
        view->setText(QStringLiteral("草稿"));
        QCOMPARE(view->text(), QStringLiteral("草稿"));
        QCOMPARE(changes.size(), 0);
        QVERIFY(view->becomeFirstResponder());
        // Two key clicks append to the draft and give two didChange signals and two notifications,
        // each carrying the view itself.
        QTest::keyClicks(view, QStringLiteral("ab"));
        QCOMPARE(view->text(), QStringLiteral("草稿ab"));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(posted, (QList<QObject*>{view, view}));
        // Clearing the text from code is not reported either, and the placeholder set earlier is
        // kept.
        view->setText(QString());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(view->placeholder(), QStringLiteral("快来留言吧~"));
    }

    void theReturnKeyInsertsALineOrGoesToTheOwner_data() {
        QTest::addColumn<bool>("withHandler");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("handled");
        // Without a handler Return inserts a newline between the keys, giving "a\nb"; with one,
        // Return is consumed, the text is "ab" and the handler runs once.
        QTest::newRow("no handler: a new line") << false << "a\nb" << 0;
        QTest::newRow("handler: nothing inserted") << true << "ab" << 1;
    }
    void theReturnKeyInsertsALineOrGoesToTheOwner() {
        QFETCH(bool, withHandler);
        QFETCH(QString, text);
        QFETCH(int, handled);
        TextView* view = makeView(QRect(10, 100, 300, 40));
        int returns = 0;
        if (withHandler) view->setReturnKeyHandler([&] { ++returns; });
        QVERIFY(view->becomeFirstResponder());
        QTest::keyClick(view, Qt::Key_A);
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_B);
        QCOMPARE(view->text(), text);
        QCOMPARE(returns, handled);
    }

    // A bar that grows with its text reads the content height: the text's
    // lines plus the container inset, whatever the content inset.
    void theContentHeightFollowsTheLines() {
        TextView* view = makeView(QRect(10, 100, 200, 34));
        view->setContentInset(QMargins(0, -3, 0, 0));
        QSignalSpy sizes(view, &TextView::contentSizeChanged);
        const qreal empty = view->contentSize().height();
        // The empty view must already be at least 16 pt of container inset plus one font line
        // tall, allowing 1 pt for rounding.
        QVERIFY2(empty >= 16 + QFontMetricsF(view->font()).height() - 1, qPrintable(QString::number(empty)));
        view->setText(QStringLiteral("一"));
        const qreal one = view->contentSize().height();
        const qreal line = one - 16; // 8 above and below
        view->setText(QStringLiteral("一\n二\n三"));
        QVERIFY(!sizes.isEmpty());
        const qreal three = view->contentSize().height();
        // For example, if one line gives 36 then line is 20, and three lines must measure 76
        // within 2 pt.
        QVERIFY2(qAbs(three - one - 2 * line) <= 2, qPrintable(QStringLiteral("%1 %2").arg(one).arg(three)));
        QCOMPARE(sizes.last().first().toSizeF(), view->contentSize());
        // A long line wraps at the view's width and grows the content too.
        view->setText(QString(60, QChar(u'字')));
        QVERIFY(view->contentSize().height() > one + line);
        view->setText(QString());
        QCOMPARE(view->contentSize().height(), empty);
        // The inset moved the text but is not part of the content.
        view->setContentInset(QMargins());
        // Removing the inset leaves the height unchanged, showing the inset is kept out of
        // contentSize.
        QCOMPARE(view->contentSize().height(), empty);
    }

    // The owner may refuse the focus (a sign-in gate): then no editing and no
    // keyboard; otherwise the keyboard announces itself as for a text field.
    void theOwnerDecidesWhetherEditingBegins_data() {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("refused") << false;
        QTest::newRow("allowed") << true;
    }
    void theOwnerDecidesWhetherEditingBegins() {
        QFETCH(bool, allowed);
        TextView* view = makeView(QRect(10, 400, 300, 40));
        int asked = 0;
        // The handler is asked on each attempt to take focus, by a click or by
        // becomeFirstResponder, and its answer decides the outcome.
        view->setShouldBeginEditing([&] {
            ++asked;
            return allowed;
        });
        QObject observer;
        QStringList seen;
        // name is captured by value because the loop variable does not outlive the loop.
        for (const QString& name : {Keyboard::WillShowNotification, Keyboard::WillHideNotification})
            NotificationCenter::defaultCenter().addObserver(&observer, name,
                                                            [&, name](const Notification&) { seen << name; });
        QSignalSpy began(view, &TextView::didBeginEditing);
        QSignalSpy ended(view, &TextView::didEndEditing);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(asked, 1);
        QCOMPARE(view->isFirstResponder(), allowed);
        QCOMPARE(began.size(), allowed ? 1 : 0);
        QCOMPARE(seen, allowed ? QStringList{Keyboard::WillShowNotification} : QStringList{});
        QCOMPARE(QApplication::focusWidget() == view, allowed);
        // When focus was refused no keyboard was shown, so ending editing posts no WillHide.
        endEditing(window);
        QVERIFY(!view->isFirstResponder());
        QCOMPARE(ended.size(), allowed ? 1 : 0);
        QCOMPARE(seen, allowed ? (QStringList{Keyboard::WillShowNotification, Keyboard::WillHideNotification})
                               : QStringList{});
        // The second request asks the handler again, so asked becomes 2: the earlier answer is not
        // cached.
        QCOMPARE(view->becomeFirstResponder(), allowed);
        QCOMPARE(asked, 2);
        Scheduler::instance().advance(Keyboard::kDurationMs);
    }

    // While the keyboard shows, a tap on a button reaches the button and the
    // text stays in editing; only the tap-to-end-editing recogniser, on
    // empty space, puts the keyboard away.
    void aTapOnAButtonLeavesTheKeyboardUp() {
        TextView* view = makeView(QRect(10, 100, 300, 40));
        auto* button = new Button(window);
        button->setTitle(QStringLiteral("发送"));
        button->setGeometry(320, 100, 50, 40);
        button->show();
        int taps = 0, ends = 0;
        connect(button, &Button::clicked, this, [&] { ++taps; });
        // The handler counts each time it fires and then ends editing on the window.
        tapWhileKeyboardShows(
            window,
            [&] {
                ++ends;
                endEditing(window);
            },
            window);
        QVERIFY(view->becomeFirstResponder());
        QVERIFY(Keyboard::instance().isVisible());
        // The click lands on the button, which counts it; the recogniser does not fire, so the
        // view keeps focus and the keyboard stays.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(taps, 1);
        QVERIFY(view->isFirstResponder());
        QVERIFY(Keyboard::instance().isVisible());
        QCOMPARE(ends, 0);
        // (200, 300) lies outside the text view (x 10 to 310, y 100 to 140) and the button (x 320
        // to 370), so it hits empty space and fires the recogniser once.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(200, 300));
        QCOMPARE(ends, 1);
        QVERIFY(!view->isFirstResponder());
        QVERIFY(!Keyboard::instance().isVisible());
        Scheduler::instance().advance(Keyboard::kDurationMs);
    }

    void aReadOnlyViewNeverEdits() {
        TextView* view = makeView(QRect(10, 100, 300, 80));
        // A read-only view refuses first responder from code, and a tap on it raises no keyboard.
        view->setEditable(false);
        view->setText(QStringLiteral("用户协议"));
        QVERIFY(!view->becomeFirstResponder());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!Keyboard::instance().isVisible());
    }

    // Lays out a grey comment bar over a white page, a bordered feedback box whose second line
    // wraps, and a bordered box showing only its placeholder; the saved screenshot file must
    // exist.
    void screenshot() {
        auto* page = new View(window);
        page->setBackgroundColor(Qt::white);
        page->setGeometry(window->rect());
        page->show();
        auto* bar = new View(window);
        bar->setBackgroundColor(QColor(0xF4, 0xF4, 0xF4));
        bar->setGeometry(0, 120, 375, 44);
        bar->show();
        auto* empty = new TextView(bar);
        // The 34 pt text view at y 5 in the 44 pt bar leaves 5 pt above and below.
        empty->setGeometry(10, 5, 290, 34);
        empty->setCornerRadius(5);
        empty->setContentInset(QMargins(0, -3, 0, 0));
        empty->setPlaceholder(QStringLiteral("快来留言吧~"));
        empty->show();

        TextView* feedback = makeView(QRect(15, 200, 345, 150));
        feedback->setCornerRadius(5);
        feedback->setBorder(0.5, QColor("#C4C4C4"));
        feedback->setTextColor(QColor("#787878"));
        feedback->setText(QStringLiteral(
            "第一行的意见\n第二行：这里的文字会换行，一直写到超出文本框的宽度为止，看看换行的样子。"));

        TextView* album = makeView(QRect(15, 370, 345, 80));
        album->setPlaceholder(QStringLiteral("说点什么.."));
        album->setBorder(0.5, QColor("#C4C4C4"));
        QVERIFY(QFile::exists(testsupport::saveScreenshot(window, QStringLiteral("platform-text-view"))));
    }
};

// Registers the test class with the suite; the moc include below supplies the Q_OBJECT meta-object
// code for this file.
LUMORA_TEST(TextViewTest)

#include "tst_text_view.moc"
