/*
 * Tests AlertController through two presenters: a RecordingAlertPresenter created in the test,
 * which captures shown alerts and can tap their buttons by title, and the desktop overlay inside a
 * real Window. The data-driven test fixes the button order of the two classic forms: an alert
 * lists cancel first and then the others, while an action sheet lists destructive first, the
 * others next and cancel last. The number passed to an alert's handler is the tapped button's
 * position in that list.
 */
#include "platform/base/Scheduler.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace platform;

class AlertTest : public QObject {
    Q_OBJECT

private slots:
    void classicFormsAnswerWithTheirButtonIndex_data() {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("destructive");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("buttons");
        // In an alert cancel takes index 0 and the others follow from 1.
        QTest::newRow("alert: cancel is 0")
            << false << "下次"
            << "" << QStringList{"更新"} << "下次" << 0 << QStringList{"下次", "更新"};
        QTest::newRow("alert: others from 1")
            << false << "下次"
            << "" << QStringList{"更新"} << "更新" << 1 << QStringList{"下次", "更新"};
        // Without a cancel button the first other button is index 0.
        QTest::newRow("alert without cancel")
            << false << ""
            << "" << QStringList{"确定"} << "确定" << 0 << QStringList{"确定"};
        // In a sheet the destructive button comes first and cancel comes after it.
        QTest::newRow("sheet: destructive is 0")
            << true << "取消"
            << "退出" << QStringList{} << "退出" << 0 << QStringList{"退出", "取消"};
        // With three others and no destructive button, cancel is index 3.
        QTest::newRow("sheet: cancel is last")
            << true << "取消"
            << "" << QStringList{"a", "b", "c"} << "取消" << 3 << QStringList{"a", "b", "c", "取消"};
        // Order is destructive, others, cancel, so a is index 1.
        QTest::newRow("sheet: others after destructive")
            << true << "取消"
            << "删除" << QStringList{"a"} << "a" << 1 << QStringList{"删除", "a", "取消"};
    }

    void classicFormsAnswerWithTheirButtonIndex() {
        QFETCH(bool, sheet);
        QFETCH(QString, cancel);
        QFETCH(QString, destructive);
        QFETCH(QStringList, others);
        QFETCH(QString, tapped);
        QFETCH(int, index);
        QFETCH(QStringList, buttons);
        RecordingAlertPresenter presenter;
        QList<int> answers;
        auto* a = sheet ? AlertController::actionSheet(QString(), cancel, destructive, others,
                                                       [&](int i) { answers << i; })
                        : AlertController::alert(QString(), QStringLiteral("有新版本"), cancel, others,
                                                 [&](int i) { answers << i; });
        a->show();
        QCOMPARE(presenter.count(), 1);
        QCOMPARE(presenter.last().buttons, buttons);
        QCOMPARE(presenter.last().style,
                 sheet ? AlertController::Style::ActionSheet : AlertController::Style::Alert);
        // tap returns true only when an open alert has a button with that title.
        QVERIFY(presenter.tap(tapped));
        QCOMPARE(answers, QList<int>{index});
        // An answered alert is no longer counted as open.
        QCOMPARE(presenter.openCount(), 0);
        QVERIFY(!presenter.tap(tapped)); // answered alerts take no more taps
    }

    // Both alerts carry a 确定 button; a tap goes to the newest open one, so the second runs first
    // and the next tap reaches the first.
    void recorderTapsTheNewestAlertThatHasTheButton() {
        RecordingAlertPresenter presenter;
        QStringList ran;
        auto* first = new AlertController(QString(), QStringLiteral("获取失败！"));
        first->addAction(
            AlertAction(QStringLiteral("确定"), AlertAction::Style::Default, [&] { ran << "first"; }));
        first->show();
        auto* second = new AlertController(QStringLiteral("提示"), QStringLiteral("确定删除？"));
        second->addAction(AlertAction(QStringLiteral("取消"), AlertAction::Style::Cancel));
        second->addAction(
            AlertAction(QStringLiteral("确定"), AlertAction::Style::Destructive, [&] { ran << "second"; }));
        second->show();
        QCOMPARE(presenter.last().title, QStringLiteral("提示"));
        QCOMPARE(presenter.last().message, QStringLiteral("确定删除？"));
        QVERIFY(presenter.tap(QStringLiteral("确定")));
        QVERIFY(presenter.tap(QStringLiteral("确定")));
        QCOMPARE(ran, (QStringList{"second", "first"}));
        // A title no open alert has returns false.
        QVERIFY(!presenter.tap(QStringLiteral("nothing")));
    }

    // Without a recording presenter the alert is shown as real widgets inside the key window.
    void desktopAlertIsARealOverlayInTheWindow() {
        Window window;
        window.makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(&window, testsupport::kPatienceMs));
        int answered = -1;
        AlertController::alert(QString(), QStringLiteral("密码错误"), QString(), {QStringLiteral("确定")},
                               [&](int i) { answered = i; })
            ->show();
        QPushButton* ok = nullptr;
        // Looks up the button by its text among the window's widgets.
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("确定")) ok = b;
        QVERIFY(ok);
        QVERIFY(ok->isVisible());
        testsupport::saveScreenshot(&window, "platform-alert");
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(answered, 0);
        // The overlay is removed by deferred deletion; flushing those events lets the check see
        // its buttons gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.findChildren<QPushButton*>().isEmpty());

        // Three others and a cancel: cancel is last, at index 3.
        AlertController::actionSheet(QString(), QStringLiteral("取消"), QString(),
                                     {QStringLiteral("好漂亮"), QStringLiteral("赞"), QStringLiteral("喜欢")},
                                     [&](int i) { answered = i; })
            ->show(&window);
        testsupport::saveScreenshot(&window, "platform-action-sheet");
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("取消")) QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(answered, 3);
    }

    // Messages come from servers: markup in one is shown as it stands.
    void desktopAlertShowsMarkupAsText() {
        Window window;
        window.makeKeyAndVisible();
        const QString markup = QStringLiteral("<b>错误</b><img src=x>");
        // Both title and message contain markup; 确定 is the cancel button and there are no others.
        AlertController::alert(QStringLiteral("<i>t</i>"), markup, QStringLiteral("确定"), {})->show(&window);
        QStringList shown;
        for (QLabel* label : window.findChildren<QLabel*>()) {
            // Only labels showing the raw strings count; plain text format shows the tags were
            // displayed rather than interpreted.
            if (label->text() != markup && label->text() != QStringLiteral("<i>t</i>")) continue;
            QCOMPARE(label->textFormat(), Qt::PlainText);
            shown << label->text();
        }
        // Both the title and the message appear as plain text.
        QCOMPARE(shown.size(), 2);
    }
};

LUMORA_TEST(AlertTest)
#include "tst_alerts.moc"
