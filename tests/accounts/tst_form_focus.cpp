/*
 * Checks that forms reached by a tap open without keyboard focus. Each test taps a real control in
 * an active window, so the tapped control holds the focus when the new screen is pushed.
 * expectNoFocus then asserts that no line edit of the new screen has the focus or a selection,
 * that the application's focus widget lies outside the screen, and that the keyboard is down.
 * init() signs in a user with a phone and a password set, which the security rows and the unbind
 * mode read.
 */
#include "AccountsTestKit.h"

#include "accounts/LMRAccountSafeViewController.h"
#include "accounts/LMRFindPasswordViewController.h"
#include "accounts/LMRLoginViewController.h"
#include "community/CommunityModule.h"
#include "core/Session.h"
#include "game/GameModule.h"
#include "originals/OriginalsModule.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/FunctionLogin.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QLineEdit>

// A screen with text fields that a tap opens comes in without the focus: no
// cursor in its first field, nothing selected, the keyboard down. The tap
// leaves the focus on the control tapped, which goes out of sight with its
// screen; the focus must not pass on from there to the new screen's fields.
class FormFocusTest : public QObject {
    Q_OBJECT
    std::unique_ptr<accounts::World> w;
    // The opener button created by tapToPush, which is the control holding the focus when the push
    // happens.
    QPointer<platform::Button> opener;

    // A button on the root screen that pushes `make()` when tapped.
    void tapToPush(std::function<platform::ViewController*()> make) {
        // Parented to the root screen's view, so it is destroyed with that view.
        opener = new platform::Button(w->screen->view());
        opener->setTitle(QStringLiteral("打开"));
        opener->setGeometry(20, 300, 200, 40);
        opener->show();
        // w->screen is the connection's context, so the lambda disconnects if the root screen goes
        // away; the push is animated, like a user's tap.
        QObject::connect(opener, &platform::Button::clicked, w->screen,
                         [this, make] { w->nav->pushViewController(make(), true); });
        // A real tap rather than an emitted clicked signal, so the button takes the focus first,
        // which is the case under test.
        accounts::tap(opener);
        accounts::World::settle();
    }

    static void expectNoFocus(platform::ViewController* screen) {
        QVERIFY(screen);
        QVERIFY(screen->view()->isVisible());
        const QList<QLineEdit*> fields = screen->view()->findChildren<QLineEdit*>();
        // A screen without line edits would pass trivially, so at least one is required.
        QVERIFY(!fields.isEmpty());
        for (QLineEdit* field : fields) {
            // The placeholder names the failing field in the message.
            QVERIFY2(!field->hasFocus(), qPrintable(field->placeholderText()));
            QCOMPARE(field->selectedText(), QString());
        }
        QWidget* focused = QApplication::focusWidget();
        // The focus may stay on the opener or go nowhere, but it must not land on any widget
        // inside the new screen.
        QVERIFY(!focused || !screen->view()->isAncestorOf(focused));
        QVERIFY(!platform::Keyboard::instance().isVisible());
    }

private slots:
    // Installs the other modules once, so that screens they register can be made by name from the
    // registry.
    void initTestCase() {
        community::install();
        originals::install();
        game::install();
    }
    void init() {
        w = std::make_unique<accounts::World>();
        // Focus exists only in an active window, so without this wait every focus check would pass
        // vacuously.
        w->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
        // The bound phone and password set here are what the security rows and the bind screen's
        // field read.
        kit::World::signIn("AK-ME", 10001);
        Session::currentUser()->phone = QStringLiteral("13800000001");
        Session::currentUser()->password = true;
    }
    void cleanup() { w.reset(); }

    void aTappedButtonOpensAFormWithoutTheFocus_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantMap>("args");
        QTest::newRow("bind e-mail") << "LMRBindUserInfoViewController"
                                     << QVariantMap{{"isPhone", false}, {"type", "email"}};
        QTest::newRow("unbind phone")
            << "LMRBindUserInfoViewController" << QVariantMap{{"isPhone", true}, {"type", "phone"}};
        QTest::newRow("change password") << "LMRChangePasswordViewController" << QVariantMap{};
        QTest::newRow("e-mail registration") << "LMRRegisterViewController" << QVariantMap{};
        QTest::newRow("phone registration") << "LMRPhoneRegisterViewController" << QVariantMap{};
        QTest::newRow("password recovery") << "LMRFindPasswordViewController" << QVariantMap{};
        QTest::newRow("feedback") << "LMRFeedbackViewController" << QVariantMap{};
        QTest::newRow("profile") << "LMRUserPreferencesViewController" << QVariantMap{};
        QTest::newRow("account application by e-mail") << "LMRApplyViewController" << QVariantMap{};
        QTest::newRow("prize exchange form")
            << "LMRTicketAddressViewController"
            << QVariantMap{{"model", QVariantMap{{"id", 1}, {"name", "鼠标垫"}}}};
    }
    void aTappedButtonOpensAFormWithoutTheFocus() {
        QFETCH(QString, name);
        QFETCH(QVariantMap, args);
        QPointer<platform::ViewController> screen;
        // screen is captured by reference and assigned inside the factory, so it is set only when
        // the tap runs the push.
        tapToPush([&] { return screen = shell::ScreenRegistry::make(name, args); });
        QCOMPARE(w->nav->topViewController(), screen.data());
        expectNoFocus(screen);
    }

    // The security list's row buttons, both modes: in unbind mode the bound
    // number stands in its field, not selected.
    void theSecurityRowsOpenBindingWithoutTheFocus_data() {
        QTest::addColumn<int>("section");
        QTest::newRow("phone, bound") << 1;
        QTest::newRow("e-mail, not bound") << 2;
    }
    void theSecurityRowsOpenBindingWithoutTheFocus() {
        QFETCH(int, section);
        auto* safe = w->push<LMRAccountSafeViewController>("LMRAccountSafeViewController");
        QVERIFY(safe);
        // Sized to a phone screen, with events processed, so the table lays out and the row's cell
        // exists before it is fetched.
        safe->view()->resize(375, 667);
        QCoreApplication::processEvents();
        auto* cell = qobject_cast<LMRAccountSafeTableViewCell*>(
            safe->userTableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(0, section)));
        QVERIFY(cell);
        accounts::tap(cell->btn());
        accounts::World::settle();
        auto* bind = qobject_cast<LMRBindUserInfoViewController*>(w->nav->topViewController());
        QVERIFY(bind);
        // In unbind mode the bound number stands in the field; for e-mail binding the field is
        // empty.
        QCOMPARE(bind->phoneTF()->text(), section == 1 ? QString("13800000001") : QString());
        expectNoFocus(bind);
    }

    // "下一步" of password recovery, tapped while the code is being typed: the
    // keyboard goes down and the new-password screen comes in without it.
    void nextOpensTheNewPasswordScreenWithoutTheFocus() {
        presentLoginViewController(w->screen);
        accounts::World::settle();
        auto* login = qobject_cast<LMRLoginViewController*>(w->presentedStack()->viewControllers().value(0));
        QVERIFY(login);
        login->findPasswordTap();
        accounts::World::settle();
        auto* first = qobject_cast<LMRFindPasswordViewController*>(w->presentedStack()->topViewController());
        QVERIFY(first);
        first->phoneTF()->setText("13800000001");
        // The code field takes the focus first, so the keyboard is up when next is tapped.
        QVERIFY(first->vercodeTF()->becomeFirstResponder());
        first->vercodeTF()->setText("123456");
        QVERIFY(platform::Keyboard::instance().isVisible());
        accounts::tap(first->nextBtn());
        accounts::World::settle();
        auto* second = qobject_cast<LMRModPasswordViewController*>(w->presentedStack()->topViewController());
        // second may be null here; expectNoFocus's first check catches that.
        expectNoFocus(second);
    }
};

LUMORA_TEST(FormFocusTest)
#include "tst_form_focus.moc"
