/*
 * Checks the password change screen, the account security list and the form that binds or unbinds
 * a phone number or e-mail address, each pushed by name into a fresh accounts::World with a fake
 * server. signIn() first sets which identities are bound and whether the account has a password;
 * the form's mode, title, hint and password row follow from that record. Routes are set with
 * w->api.on() before the tap that sends; the tests then read the recorded forms and the alerts in
 * w->alerts, and an alert must be tapped before the screen can go on or close. Failures, refusals,
 * replies without a confirmation text and start-up refreshes that answer late are each checked for
 * what they leave in the form and in the signed-in record.
 */
#include "AccountsTestKit.h"
#include "support/Patience.h"

#include "accounts/LMRAccountSafeViewController.h"
#include "accounts/LMRChangePasswordViewController.h"
#include "accounts/LMRUserPreferencesViewController.h"
#include "accounts/LMRVerificationCode.h"
#include "core/LMRConfigManager.h"
#include "core/Session.h"
#include "shell/Palette.h"
#include "support/TestRegistry.h"

using accounts::kSendCode;
using accounts::storedUser;
using testsupport::FakeReply;

namespace {
// Paths of the change, bind and unbind requests; the send-code path comes from the kit.
const QString kChange = QStringLiteral("/api/changePassword");
const QString kBind = QStringLiteral("/user/bind");
const QString kUnbind = QStringLiteral("/user/unbind");
// The failing reply the tables below list under the row name "dropped".
const FakeReply kDropped{200, {}, "application/json", 0, true};

// The digests the server is sent: md5 of the password and the tests' salt, in capitals.
const QMap<QString, QString> kDigests{{"oldpass", "6ED632F175AA71C1789F41DE3E86E169"},
                                      {"newpass", "1D7A300B4BDDE7191E074780C044BCC8"},
                                      {"rightpw", "04F5FBDD2F3097D1255E6BD9D2E8A17D"},
                                      {"secret1", "877E70E75C24B0AB89FA293CAB13E159"}};
// A plain table lookup: a password not in kDigests gives an empty string, so only these four
// passwords can be compared by digest.
QString saltedMd5(const QString& password) {
    return kDigests.value(password);
}
// The session's current user, whose fields the tests write and read directly.
LMRUserInfoModelPtr me() {
    return Session::currentUser();
}
// Signed in with a bound phone number or e-mail address, with or without a password.
void signIn(const QString& phone, const QString& email, bool password) {
    // An empty phone or e-mail string leaves that identity unbound; the password flag says whether
    // the account already has one.
    kit::World::signIn("AK-ME", 10001);
    me()->phone = phone;
    me()->email = email;
    me()->password = password;
}
} // namespace

class AccountSecurityTest : public QObject {
    Q_OBJECT
    std::unique_ptr<accounts::World> w;

    // The screen is pushed without animation and its view resized to 375x667, so its table lays
    // out its rows at a phone size. The QPointer shows whether the screen has been deleted.
    QPointer<LMRChangePasswordViewController> openChange() {
        auto* screen = w->push<LMRChangePasswordViewController>("LMRChangePasswordViewController");
        if (screen) screen->view()->resize(375, 667);
        QCoreApplication::processEvents();
        return screen;
    }
    // Calls the base TableView's lookup explicitly; sections 0, 1 and 2 hold the old password, the
    // new one and the new one again, one row each.
    static platform::TextField* passwordField(LMRChangePasswordViewController* screen, int section) {
        auto* cell = qobject_cast<LMRChangePasswordTableViewCell*>(
            screen->tableView()->platform::TableView::cellForRowAtIndexPath(
                platform::IndexPath::forRow(0, section)));
        return cell ? cell->passwordTF() : nullptr;
    }
    // Fills the three fields in order, old, new, again; each setText lets the screen re-evaluate
    // its "修改" button.
    static void type(LMRChangePasswordViewController* screen, const QString& old, const QString& new1,
                     const QString& new2) {
        passwordField(screen, 0)->setText(old);
        passwordField(screen, 1)->setText(new1);
        passwordField(screen, 2)->setText(new2);
    }
    // Only the kind of identity is passed in; whether the form binds or unbinds is left to the
    // screen, which reads it from the signed-in record.
    QPointer<LMRBindUserInfoViewController> openBind(bool phone) {
        auto* screen = w->push<LMRBindUserInfoViewController>(
            "LMRBindUserInfoViewController",
            {{"isPhone", phone}, {"type", phone ? QString("phone") : QString("email")}});
        QCoreApplication::processEvents();
        return screen;
    }
    QPointer<LMRAccountSafeViewController> openSafe() {
        auto* screen = w->push<LMRAccountSafeViewController>("LMRAccountSafeViewController");
        if (screen) screen->view()->resize(375, 667);
        QCoreApplication::processEvents();
        return screen;
    }
    // Section 1 holds the phone row and section 2 the e-mail row, one row each.
    static LMRAccountSafeTableViewCell* safeCell(LMRAccountSafeViewController* screen, int section) {
        return qobject_cast<LMRAccountSafeTableViewCell*>(
            screen->userTableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(0, section)));
    }

private slots:
    void init() { w = std::make_unique<accounts::World>(); }
    void cleanup() { w.reset(); }

    // ------------------------------------------------------------ password

    // "修改" follows the lengths only; differing new passwords are caught on
    // the tap, before anything is sent.
    void changeIsEnabledByLengthsAlone_data() {
        // Only lengths decide here: six characters in every field enable "修改", five or none don't.
        // Six Chinese characters also count as six.
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all six, equal") << "abcdef"
                                        << "123456"
                                        << "123456" << true;
        QTest::newRow("all six, new differ") << "abcdef"
                                             << "123456"
                                             << "654321" << true;
        QTest::newRow("old five") << "abcde"
                                  << "123456"
                                  << "123456" << false;
        QTest::newRow("again five") << "abcdef"
                                    << "123456"
                                    << "12345" << false;
        QTest::newRow("new empty") << "abcdef"
                                   << ""
                                   << "123456" << false;
        QTest::newRow("six Chinese characters") << "旧密码旧密码"
                                                << "新密码新密码"
                                                << "新密码新密码" << true;
    }
    void changeIsEnabledByLengthsAlone() {
        QFETCH(QString, old);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        QFETCH(bool, enabled);
        signIn("13800000001", "", true);
        auto screen = openChange();
        QVERIFY(screen);
        // Before typing, the button is off, the table doesn't scroll and the new-password field's
        // text is blue.
        QCOMPARE(screen->title(), QString("修改密码"));
        QCOMPARE(screen->changeItem()->title(), QString("修改"));
        QVERIFY(!screen->changeItem()->isEnabled());
        QVERIFY(!screen->tableView()->isScrollEnabled());
        QCOMPARE(passwordField(screen, 1)->textColor(), palette::RegisterBlue);
        type(screen, old, new1, new2);
        QCOMPARE(screen->changeItem()->isEnabled(), enabled);
        // Rows that stay disabled end here; equal new passwords only save a screenshot.
        if (!enabled) return;
        if (new1 == new2) {
            testsupport::saveScreenshot(w->window, "change-password");
            return;
        }
        // Differing new passwords give one alert on the tap and no request at all: after the
        // server goes quiet its count is 0.
        screen->changePassword();
        QCOMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, QString("两次新密码不一致"));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);
    }

    // A failure keeps the texts: the retry sends the same digests.
    void aFailureRetriesTheSameDigests_data() {
        // Both a dropped reply and one that is not JSON count as a failure.
        QTest::addColumn<FakeReply>("failure");
        QTest::newRow("dropped") << kDropped;
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html");
    }
    void aFailureRetriesTheSameDigests() {
        QFETCH(FakeReply, failure);
        signIn("13800000001", "", true);
        w->api.on("POST", kChange, failure);
        auto screen = openChange();
        type(screen, "oldpass", "newpass", "newpass");
        screen->changePassword();
        // While the request is out the button is off; the failure alert turns it back on and hides
        // the network indicator.
        QVERIFY(!screen->changeItem()->isEnabled());
        QVERIFY(w->api.waitForAnswered(1, kChange));
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, QString("修改失败，请重试"));
        QVERIFY(screen->changeItem()->isEnabled());
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        const auto first = w->api.last(kChange);
        // The keys are sorted before comparing, so their order in the form doesn't matter: ak,
        // channel, dk, newPassword, oldPassword, os, v. The passwords go only as 32 upper-case hex
        // digits.
        QStringList keys = first.formKeys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"ak", "channel", "dk", "newPassword", "oldPassword", "os", "v"}));
        QCOMPARE(first.formValue("oldPassword"), saltedMd5("oldpass"));
        QCOMPARE(first.formValue("newPassword"), saltedMd5("newpass"));
        QVERIFY(QRegularExpression("^[0-9A-F]{32}$").match(first.formValue("newPassword")).hasMatch());

        // The alert has to be dismissed before the retry; the fields kept their text, so the
        // second request carries the same two digests.
        QVERIFY(w->alerts.tap("确定"));
        screen->changePassword();
        QVERIFY(w->api.waitForAnswered(2, kChange));
        QCOMPARE(w->api.last(kChange).formValue("oldPassword"), first.formValue("oldPassword"));
        QCOMPARE(w->api.last(kChange).formValue("newPassword"), first.formValue("newPassword"));
    }

    // A refusal leaves "修改" off until an edit; the next request carries the
    // newly typed old password with the same new one.
    void aRefusalWaitsForAnEdit() {
        signIn("13800000001", "", true);
        // Code 0 is a refusal; its msg becomes the alert and the button stays off after it.
        w->api.on("POST", kChange, FakeReply::json(QByteArray(R"({"code":0,"msg":"旧密码错误"})")));
        auto screen = openChange();
        type(screen, "wrongpw", "newpass", "newpass");
        screen->changePassword();
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, QString("旧密码错误"));
        QVERIFY(!screen->changeItem()->isEnabled());
        QVERIFY(w->alerts.tap("确定"));
        // Editing the old password re-enables the button; the route is then switched to a success
        // for the second request.
        passwordField(screen, 0)->setText("rightpw");
        QVERIFY(screen->changeItem()->isEnabled());
        w->api.on("POST", kChange, FakeReply::json(QByteArray(R"({"code":1,"msg":"ok"})")));
        screen->changePassword();
        QVERIFY(w->api.waitForAnswered(2, kChange));
        // The retry carries the digest of the newly typed old password with the unchanged new one.
        QCOMPARE(w->api.last(kChange).formValue("oldPassword"), saltedMd5("rightpw"));
        QCOMPARE(w->api.last(kChange).formValue("newPassword"), saltedMd5("newpass"));

        TRY_COMPARE(w->alerts.count(), 2);
        QCOMPARE(w->alerts.last().message, QString("修改成功"));
        QVERIFY(w->alerts.tap("确定"));
        // After the success alert is tapped the screen is still on top at 90 ms; after 20 more and
        // a settle it has been deleted, so it closes between 90 and 110 ms after the tap.
        platform::Scheduler::instance().advance(90);
        QCOMPARE(w->nav->topViewController(), screen.data());
        platform::Scheduler::instance().advance(20);
        accounts::World::settle();
        QVERIFY(!screen);
    }

    void signedOutNothingIsSent() {
        // No signIn() here: the change, the submit and the code request on the bind form all send
        // nothing.
        auto change = openChange();
        type(change, "oldpass", "newpass", "newpass");
        change->changePassword();
        // The change screen is popped first, so the bind form is the only screen pushed on the
        // root.
        w->nav->popViewController(false);
        auto bind = openBind(true);
        bind->phoneTF()->setText("13900000001");
        bind->vercodeTF()->setText("123456");
        bind->nextTap();
        bind->vercodeTap();
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);
    }

    // ------------------------------------------------------------ security list

    void theRowsFollowTheRecordAtEachAppearance() {
        signIn("13800000001", "", true);
        // The unbind route answers success with its confirmation text under info.
        w->api.on("POST", kUnbind, FakeReply::json(QByteArray(R"({"code":1,"info":"解绑成功"})")));
        auto screen = openSafe();
        QVERIFY(screen);
        QCOMPARE(screen->title(), QString("账号安全"));
        auto* list = screen->userTableView();
        // Three sections with headers of 15 and 5 points; section 0's row leads to the password
        // change.
        QCOMPARE(screen->numberOfSectionsInTableView(list), 3);
        QCOMPARE(screen->heightForHeaderInSection(list, 0), qreal(15));
        QCOMPARE(screen->heightForHeaderInSection(list, 2), qreal(5));
        QCOMPARE(qobject_cast<LMRUserPreferencesTableViewIndicatorCell*>(
                     list->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)))
                     ->fieldLabel()
                     ->text(),
                 QString("修改密码"));
        // The bound phone row shows the number and a red "解除绑定"; the unbound e-mail row shows
        // nothing and "绑定".
        auto* phone = safeCell(screen, 1);
        QCOMPARE(phone->leftLab()->text(), QString("绑定手机"));
        QCOMPARE(phone->rightLab()->text(), QString("13800000001"));
        QCOMPARE(phone->btn()->title(), QString("解除绑定"));
        QCOMPARE(phone->btn()->titleColor(), palette::UnbindRed);
        auto* email = safeCell(screen, 2);
        QCOMPARE(email->leftLab()->text(), QString("绑定邮箱"));
        QCOMPARE(email->rightLab()->text(), QString());
        QCOMPARE(email->btn()->title(), QString("绑定"));
        testsupport::saveScreenshot(w->window, "account-safe");

        // The row's button opens the unbinding of the phone number, filled in.
        accounts::tap(phone->btn());
        accounts::World::settle();
        auto bind = qobject_cast<LMRBindUserInfoViewController*>(w->nav->topViewController());
        QVERIFY(bind);
        QVERIFY(bind->isPhone());
        QCOMPARE(bind->type(), QString("phone"));
        QCOMPARE(bind->title(), QString("解绑手机号"));
        // Unbinding opens with the bound number filled in, so only the code is needed to enable
        // the submit.
        QCOMPARE(bind->phoneTF()->text(), QString("13800000001"));
        bind->vercodeTF()->setText("123456");
        QVERIFY(bind->nextBtn()->isEnabled());
        bind->nextTap();
        QVERIFY(w->api.waitForAnswered(1, kUnbind));
        // The request names the bound number as its identity.
        QCOMPARE(w->api.last(kUnbind).formValue("identity"), QString("13800000001"));
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, QString("解绑成功"));
        // Success clears the phone number on the session and in the stored record; the password
        // flag is untouched.
        QCOMPARE(me()->phone, QString());
        QVERIFY(me()->password);
        QCOMPARE(storedUser()->phone, QString());
        // Tapping the alert closes the form; on the list's next appearance the phone row reads
        // unbound, with a blue "绑定".
        QVERIFY(w->alerts.tap("确定"));
        accounts::World::settle();
        QCOMPARE(w->nav->topViewController(), screen.data());
        phone = safeCell(screen, 1);
        QCOMPARE(phone->rightLab()->text(), QString());
        QCOMPARE(phone->btn()->title(), QString("绑定"));
        QCOMPARE(phone->btn()->titleColor(), palette::FormBlue);

        // The first row changes the password.
        screen->didSelectRowAtIndexPath(list, platform::IndexPath::forRow(0, 0));
        accounts::World::settle();
        QVERIFY(qobject_cast<LMRChangePasswordViewController*>(w->nav->topViewController()));
    }

    void theProfileOpensAccountSecurity() {
        signIn("13800000001", "", true);
        auto profile = w->push<LMRUserPreferencesViewController>("LMRUserPreferencesViewController");
        QVERIFY(profile);
        // Row 5 of section 0 on the profile opens account security.
        profile->tableView()->didSelectRowAtIndexPath(profile->tableView(),
                                                      platform::IndexPath::forRow(0, 5));
        accounts::World::settle();
        QVERIFY(qobject_cast<LMRAccountSafeViewController*>(w->nav->topViewController()));
    }

    // ------------------------------------------------------------ binding

    // The mode comes from the record; the password part only for an account
    // without a password; the code is asked with send 1 (bind) or 2 (unbind).
    // The start-up refresh that answers after the form has opened redraws it:
    // a phone number the server no longer has is no longer offered to unbind,
    // and an account that has no password gets the password row.
    void aLateStartUpRefreshRedrawsTheForm() {
        signIn("13800000001", "", true);
        // Opened for a bound phone number on an account with a password: unbind mode with the
        // number filled in and no password row.
        auto screen = openBind(true);
        QVERIFY(screen);
        QCOMPARE(screen->title(), QStringLiteral("解绑手机号"));
        QCOMPARE(screen->phoneTF()->text(), QString("13800000001"));
        QVERIFY(!screen->passwordTF());
        // The refresh answers with no phone, no e-mail and no password; the form, untouched so
        // far, redraws into bind mode with an empty field, and the password row appears, moving
        // the submit from 170 to 240.
        QVERIFY(accounts::lateRefresh(
            w->api, {{"uid", 10001}, {"nickname", "我"}, {"phone", ""}, {"email", ""}, {"password", 0}}));
        QCOMPARE(screen->title(), QStringLiteral("绑定手机号"));
        QCOMPARE(screen->hintLabel()->text(), QStringLiteral("请输入您的新手机号码"));
        QVERIFY(screen->isBindMode());
        QVERIFY(screen->phoneTF()->text().isEmpty());
        QVERIFY(screen->passwordTF());
        QCOMPARE(screen->nextBtn()->geometry().y(), 240);
    }

    // Once the user has begun (a code asked for, a field taken), a refresh
    // that lands leaves the form as the user sees it, and the submit goes by
    // what it shows.
    void aLateRefreshAfterTheUserBeganLeavesTheForm_data() {
        QTest::addColumn<QString>("began");
        QTest::newRow("code asked for") << "code";
        QTest::newRow("code field taken") << "field";
    }
    void aLateRefreshAfterTheUserBeganLeavesTheForm() {
        QFETCH(QString, began);
        signIn("13800000001", "", true);
        w->api.on("POST", kSendCode, FakeReply::json(QByteArray(R"({"code":1})")));
        w->api.on("POST", kUnbind, FakeReply::json(QByteArray(R"({"code":0,"msg":"验证码错误"})")));
        auto screen = openBind(true);
        QVERIFY(screen);
        if (began == "code") {
            // Asking for a code in unbind mode sends send "2".
            screen->vercodeTap();
            QVERIFY(w->api.waitForAnswered(1, kSendCode));
            QCOMPARE(w->api.last(kSendCode).formValue("send"), QString("2"));
        } else {
            // The window has to be active before the code field can take the focus.
            w->window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
            screen->vercodeTF()->becomeFirstResponder();
            TRY_VERIFY(screen->vercodeTF()->hasFocus());
        }
        // Same refresh as above: the session loses the phone number, but the form the user began
        // keeps unbind mode, the number and no password row.
        QVERIFY(accounts::lateRefresh(
            w->api, {{"uid", 10001}, {"nickname", "我"}, {"phone", ""}, {"email", ""}, {"password", 0}}));
        QCOMPARE(me()->phone, QString());
        QCOMPARE(screen->title(), QStringLiteral("解绑手机号"));
        QCOMPARE(screen->hintLabel()->text(), QStringLiteral("请确认当前手机号"));
        QVERIFY(!screen->isBindMode());
        QCOMPARE(screen->phoneTF()->text(), QString("13800000001"));
        QVERIFY(!screen->passwordTF());
        QCOMPARE(screen->nextBtn()->geometry().y(), 170);
        screen->vercodeTF()->setText("123456");
        // The submit goes by what the form shows: an unbind with the old number, and no bind at
        // all.
        screen->nextTap();
        QVERIFY(w->api.waitForAnswered(1, kUnbind));
        QCOMPARE(w->api.last(kUnbind).formValue("identity"), QString("13800000001"));
        QCOMPARE(w->api.count(kBind), 0);
    }

    // The form's own success changes the record; under its alert the form
    // stands as it was loaded, in both directions, password row included.
    void theSuccessAlertStandsOverTheFormAsLoaded_data() {
        // The expected title, hint and success message follow from the kind, whether it is bound
        // and whether the account has a password.
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("password");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("message");
        QTest::newRow("bind e-mail") << false << false << true << "绑定邮箱号"
                                     << "请输入您的邮箱地址"
                                     << "绑定成功";
        QTest::newRow("unbind e-mail") << false << true << true << "解绑邮箱号"
                                       << "请确认当前邮箱号"
                                       << "解绑成功";
        QTest::newRow("bind phone, setting the password") << true << false << false << "绑定手机号"
                                                          << "请输入您的新手机号码"
                                                          << "绑定成功";
        QTest::newRow("unbind phone, no password") << true << true << false << "解绑手机号"
                                                   << "请确认当前手机号"
                                                   << "解绑成功";
    }
    void theSuccessAlertStandsOverTheFormAsLoaded() {
        QFETCH(bool, phone);
        QFETCH(bool, bound);
        QFETCH(bool, password);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        QFETCH(QString, message);
        const QString value = phone ? "13800000001" : "me@lumora.test";
        // The value is put into the phone or e-mail field of the record only when that identity is
        // bound.
        signIn(phone && bound ? value : "", !phone && bound ? value : "", password);
        // A bound identity is unbound, an unbound one bound; the reply's info carries the row's
        // message.
        w->api.on("POST", bound ? kUnbind : kBind,
                  FakeReply::json(QJsonDocument(QJsonObject{{"code", 1}, {"info", message}})));
        auto screen = openBind(phone);
        QVERIFY(screen);
        // Binding needs the identity typed; the password field exists only for an account without
        // a password.
        if (!bound) screen->phoneTF()->setText(value);
        screen->vercodeTF()->setText("123456");
        if (screen->passwordTF()) screen->passwordTF()->setText("secret1");
        screen->nextTap();
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, message);
        // The record took the change...
        QCOMPARE(phone ? me()->phone : me()->email, bound ? QString() : value);
        // ...and the form under the alert is the one the user submitted.
        QCOMPARE(screen->title(), title);
        QCOMPARE(screen->hintLabel()->text(), hint);
        QCOMPARE(screen->isBindMode(), !bound);
        QCOMPARE(screen->phoneTF()->text(), value);
        QCOMPARE(bool(screen->passwordTF()), !password);
        // The password row adds 70 points above the submit: 170 with a password on the account,
        // 240 without.
        QCOMPARE(screen->nextBtn()->geometry().y(), password ? 170 : 240);
        if (!phone && !bound) testsupport::saveScreenshot(w->window, "bind-email-success");
        // Tapping the alert closes the form, so the QPointer becomes null.
        QVERIFY(w->alerts.tap("确定"));
        accounts::World::settle();
        QVERIFY(!screen);
    }

    void theFormFollowsTheRecord_data() {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("password");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("send");
        // The first countdown title: one minute for a phone code, five for an e-mail code; send is
        // "1" for a bind and "2" for an unbind.
        QTest::addColumn<QString>("firstTick");
        QTest::newRow("bind phone") << true << false << true << "绑定手机号"
                                    << "请输入您的新手机号码"
                                    << "1"
                                    << "1分00秒";
        QTest::newRow("bind e-mail, no password") << false << false << false << "绑定邮箱号"
                                                  << "请输入您的邮箱地址"
                                                  << "1"
                                                  << "5分00秒";
        QTest::newRow("unbind phone, no password") << true << true << false << "解绑手机号"
                                                   << "请确认当前手机号"
                                                   << "2"
                                                   << "1分00秒";
        QTest::newRow("unbind e-mail") << false << true << true << "解绑邮箱号"
                                       << "请确认当前邮箱号"
                                       << "2"
                                       << "5分00秒";
    }
    void theFormFollowsTheRecord() {
        QFETCH(bool, phone);
        QFETCH(bool, bound);
        QFETCH(bool, password);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        QFETCH(QString, send);
        QFETCH(QString, firstTick);
        const QString value = phone ? "13800000001" : "me@lumora.test";
        signIn(phone && bound ? value : "", !phone && bound ? value : "", password);
        w->api.on("POST", kSendCode, FakeReply::json(QByteArray(R"({"code":1})")));
        auto screen = openBind(phone);
        QVERIFY(screen);
        QCOMPARE(screen->isBindMode(), !bound);
        QCOMPARE(screen->title(), title);
        QCOMPARE(screen->hintLabel()->text(), hint);
        QCOMPARE(screen->phoneTF()->text(), bound ? value : QString());
        QCOMPARE(screen->phoneTF()->placeholderText(), phone ? QString("手机号") : QString("邮箱号"));
        QCOMPARE(bool(screen->passwordTF()), !password);
        QCOMPARE(screen->nextBtn()->geometry().y(), password ? 170 : 240);
        // The code button sits 100 points in from the right of a 375-wide form: x 275, y 115,
        // 80x30.
        QCOMPARE(screen->vercodeBtn()->geometry(), QRect(375 - 100, 115, 80, 30));
        if (!phone && !bound && !password) testsupport::saveScreenshot(w->window, "bind-email-no-password");

        // "提交" needs the identity and the code; the password takes no part.
        QVERIFY(!screen->nextBtn()->isEnabled());
        // The password is typed first and the identity next, and the button still stays grey; one
        // character of code is enough to enable it in blue.
        if (screen->passwordTF()) screen->passwordTF()->setText("abcdef");
        screen->phoneTF()->setText(value);
        QVERIFY(!screen->nextBtn()->isEnabled());
        QCOMPARE(screen->nextBtn()->backgroundColor(), palette::FormGrey);
        screen->vercodeTF()->setText("1");
        QVERIFY(screen->nextBtn()->isEnabled());
        QCOMPARE(screen->nextBtn()->backgroundColor(), palette::FormBlue);

        // Two taps in a row send one request; the first tap's pending request covers the second.
        screen->vercodeTap();
        screen->vercodeTap();
        QVERIFY(w->api.waitForAnswered(1, kSendCode));
        QCOMPARE(w->api.last(kSendCode).formValue("type"), phone ? QString("phone") : QString("email"));
        QCOMPARE(w->api.last(kSendCode).formValue("identity"), value);
        QCOMPARE(w->api.last(kSendCode).formValue("send"), send);
        // The comma runs the manual clock's due timers without moving it on each try, then reads
        // the button's title.
        TRY_COMPARE((platform::Scheduler::instance().advance(0), screen->vercodeBtn()->title()), firstTick);
        // During the countdown a tap sends nothing, so the count stays at 1.
        screen->vercodeTap(); // counting down: nothing
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kSendCode), 1);
    }

    // What /user/bind carries, and what a confirmed bind does to the record.
    void aBindSendsThePasswordOnlyWhenTheAccountHasNone_data() {
        QTest::addColumn<bool>("password");
        QTest::newRow("account with a password") << true;
        QTest::newRow("account without one") << false;
    }
    void aBindSendsThePasswordOnlyWhenTheAccountHasNone() {
        QFETCH(bool, password);
        // Neither identity is bound; the test binds an e-mail address.
        signIn("", "", password);
        w->api.on("POST", kBind, FakeReply::json(QByteArray(R"({"code":1,"info":"绑定成功"})")));
        auto screen = openBind(false);
        screen->phoneTF()->setText("me@lumora.test");
        screen->vercodeTF()->setText("123456");
        if (!password) {
            // Without a typed password the submit doesn't start: the state stays NotLoaded until
            // the field is filled.
            screen->nextTap(); // no password typed yet: nothing
            QCOMPARE(screen->requestStatus(), LoadState::NotLoaded);
            screen->passwordTF()->setText("secret1");
        }
        screen->nextTap();
        // A submit that starts goes to Loading; the tap after it, while loading, sends no second
        // request.
        QCOMPARE(screen->requestStatus(), LoadState::Loading);
        screen->nextTap();
        QVERIFY(w->api.waitForAnswered(1, kBind));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kBind), 1);
        const auto sent = w->api.last(kBind);
        QStringList keys = sent.formKeys();
        keys.sort();
        QStringList expected{"ak", "channel", "code", "dk", "identity", "os", "type", "uid", "v"};
        // Index 6 keeps the list sorted: ak, channel, code, dk, identity, os, then password before
        // type, uid and v.
        if (!password) expected.insert(6, "password");
        QCOMPARE(keys, expected);
        QCOMPARE(sent.formValue("type"), QString("email"));
        QCOMPARE(sent.formValue("uid"), QString("10001"));
        if (!password) QCOMPARE(sent.formValue("password"), saltedMd5("secret1"));

        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, QString("绑定成功"));
        // After a confirmed bind the state is Idle, the e-mail is set on the session and in the
        // stored record, and the password flag is true in both, also for the account that had
        // none.
        QCOMPARE(screen->requestStatus(), LoadState::Idle);
        QCOMPARE(me()->email, QString("me@lumora.test"));
        QVERIFY(me()->password);
        QCOMPARE(storedUser()->email, QString("me@lumora.test"));
        QVERIFY(storedUser()->password);
        QVERIFY(w->alerts.tap("确定"));
        accounts::World::settle();
        QVERIFY(!screen);
    }

    void aFailedBindKeepsTheRecord_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        // A refusal shows the server's msg and leaves status 2; HTML or a dropped reply shows the
        // generic failure and leaves 3.
        QTest::newRow("refused") << FakeReply::json(QByteArray(R"({"code":0,"msg":"验证码错误"})"))
                                 << "验证码错误" << 2;
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << "提交失败，请重试" << 3;
        QTest::newRow("dropped") << kDropped << "提交失败，请重试" << 3;
    }
    void aFailedBindKeepsTheRecord() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QFETCH(int, status);
        // A bound phone number without a password: the form unbinds it.
        signIn("13800000001", "", false);
        w->api.on("POST", kUnbind, reply);
        auto screen = openBind(true);
        screen->vercodeTF()->setText("123456");
        screen->nextTap();
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, message);
        QCOMPARE(screen->requestStatus(), LoadState(status));
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        // The session keeps the number and nothing has been written to the user defaults.
        QCOMPARE(me()->phone, QString("13800000001"));
        QVERIFY(!storedUser());
        QVERIFY(w->alerts.tap("确定"));
        accounts::World::settle();
        // After the alert the form stays on top, and a second submit sends the request again.
        QCOMPARE(w->nav->topViewController(), screen.data());
        screen->nextTap();
        QVERIFY(w->api.waitFor(2, kUnbind));
    }

    // An accepted reply without the confirmation's text is no confirmation:
    // the form says the submit failed (never an empty alert), stays, and the
    // record keeps what it had.
    void aConfirmationWithoutItsTextFails_data() {
        QTest::addColumn<bool>("bindPhone"); // else unbind the e-mail address
        QTest::addColumn<QByteArray>("reply");
        // Each kind of reply is tried on a bind of a phone number and on an unbind of an e-mail
        // address.
        for (const bool bindPhone : {true, false}) {
            const char* form = bindPhone ? "bind phone" : "unbind e-mail";
            // Three accepted replies without a usable text: info as an object, no info, and info
            // of a single space.
            QTest::addRow("%s, info an object", form)
                << bindPhone << QByteArray(R"({"code":1,"info":{"a":1}})");
            QTest::addRow("%s, no info", form) << bindPhone << QByteArray(R"({"code":1,"msg":"ok"})");
            QTest::addRow("%s, info empty", form) << bindPhone << QByteArray(R"({"code":1,"info":" "})");
        }
    }
    void aConfirmationWithoutItsTextFails() {
        QFETCH(bool, bindPhone);
        QFETCH(QByteArray, reply);
        // The e-mail is bound only for the unbind rows; the phone stays unbound throughout.
        signIn("", bindPhone ? "" : "me@lumora.test", true);
        w->api.on("POST", bindPhone ? kBind : kUnbind, FakeReply::json(reply));
        auto screen = openBind(bindPhone);
        QVERIFY(screen);
        if (bindPhone) screen->phoneTF()->setText("13900000002");
        screen->vercodeTF()->setText("123456");
        screen->nextTap();
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, QStringLiteral("提交失败，请重试"));
        // The state returns to Idle, unlike the refusal and failure rows above; the record and the
        // user defaults are unchanged.
        QCOMPARE(screen->requestStatus(), LoadState::Idle);
        QCOMPARE(me()->phone, QString());
        QCOMPARE(me()->email, bindPhone ? QString() : QString("me@lumora.test"));
        QVERIFY(!storedUser());
        QVERIFY(w->alerts.tap("确定"));
        accounts::World::settle();
        QCOMPARE(w->nav->topViewController(), screen.data());
    }

    // A confirmation that arrives after the screen has gone still changes
    // the record.
    void aLateConfirmationStillChangesTheRecord() {
        signIn("13800000001", "", true);
        QPointer<LMRBindUserInfoViewController> screen;
        FakeReply late = FakeReply::json(QByteArray(R"({"code":1,"info":"解绑成功"})"));
        // The confirmation is held back 300 ms so the form can be popped while it is still
        // pending.
        late.delayMs = 300;
        w->api.on("POST", kUnbind, late);
        screen = openBind(true);
        screen->vercodeTF()->setText("123456");
        screen->nextTap();
        // The request has arrived but not been answered when the form is popped and deleted.
        QVERIFY(w->api.waitFor(1, kUnbind));
        w->nav->popViewController(false);
        accounts::World::settle();
        QVERIFY(!screen);
        QVERIFY(w->api.waitForAnswered(1, kUnbind));
        // A missing stored record reads as "-", which never equals the empty phone, so the retry
        // waits until a record has been written.
        TRY_COMPARE(storedUser() ? storedUser()->phone : QString("-"), QString());
        QCOMPARE(me()->phone, QString());
        // With the form gone, the confirmation raises no alert.
        QCOMPARE(w->alerts.count(), 0);
    }
};

LUMORA_TEST(AccountSecurityTest)
#include "tst_account_security.moc"
