/*
 * Follows the route from the albums list into sign-in. With nobody signed in, tapping a cell's
 * heart presents the sign-in screen in its own navigation stack, and a password sign-in there sets
 * the Session user and dismisses that stack. The albums World supplies the fake API and the list,
 * and accounts::install() adds the sign-in screen.
 */
#include "accounts/AccountsModule.h"
#include "accounts/LMRLoginViewController.h"
#include "core/Session.h"
#include "pictures/AlbumsTestKit.h"
#include "shell/Function.h"
#include "shell/LMRNavigationController.h"
#include "shell/ScreenRegistry.h"
#include "support/Patience.h"
#include "support/TestRegistry.h"

using testsupport::FakeReply;

// The way in: a heart tapped while signed out presents the sign-in screen,
// and signing in there signs the user in for the albums too.
class SignInFromAlbumsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { shell::ScreenRegistry::remove("LMRLoginViewController"); }

    void aSignedOutHeartTapPresentsTheSignInScreen() {
        albums::World w;
        accounts::install();
        w.api.on("GET", "/picture/special", FakeReply::json(albums::page({albums::album(20, 900, "7", 0)})));
        w.api.on("POST", "/user/login",
                 FakeReply::json(QByteArray(R"({"code":1,"ak":"AK-HEART","info":{"uid":10002}})")));
        w.showList();
        w.list->loadDataWithURL();
        QVERIFY(w.settled());
        w.cell(0)->tapLiked();
        // Advancing the scheduler clock lets the timed presentation steps run.
        platform::Scheduler::instance().advance(1000);
        auto* stack = qobject_cast<LMRNavigationController*>(w.nav->presentedViewController());
        QVERIFY(stack);
        QPointer<LMRLoginViewController> screen =
            qobject_cast<LMRLoginViewController*>(stack->viewControllers().value(0));
        QVERIFY(screen);
        screen->emailTextField()->setText("reader@lumora.test");
        screen->passwordTextField()->setText("123456");
        screen->loginTap();
        TRY_VERIFY(Session::anyoneSignedIn());
        QCOMPARE(Session::currentUser()->uid, core::UserId(10002));
        platform::Scheduler::instance().advance(1000);
        // Flushes deferred deletions so that the QPointer reads null after the dismissal.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w.nav->presentedViewController());
        QVERIFY(!screen);
        // This World is local, so the session is signed out by hand to keep it from reaching later
        // tests.
        kit::World::signOut();
    }
};

LUMORA_TEST(SignInFromAlbumsTest)
#include "tst_sign_in_from_albums.moc"
