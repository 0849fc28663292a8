/*
 * Registers LMRUserInfoModel for archiving, then adds the accounts and settings screens to
 * shell::ScreenRegistry under their class names. Each entry is a factory lambda that builds a new
 * controller from the registry's Args. Most factories ignore their arguments. The password-change
 * step and the binding screen copy named values from Args onto the new screen, and the binding
 * screen supplies defaults for values that are absent. Only the login entry is passed a
 * presentation (Modal); every other entry uses whatever add applies when that argument is omitted.
 */
#include "AccountsModule.h"

#include "LMRAboutViewController.h"
#include "LMRAccountSafeViewController.h"
#include "LMRAccountViewController.h"
#include "LMRChangePasswordViewController.h"
#include "LMRFeedbackViewController.h"
#include "LMRFindPasswordViewController.h"
#include "LMRLoginViewController.h"
#include "LMRPhoneRegisterViewController.h"
#include "LMRRegisterViewController.h"
#include "LMRSettingViewController.h"
#include "LMRUserAgreementViewController.h"
#include "LMRUserPreferencesViewController.h"
#include "core/LMRUserInfoModel.h"
#include "shell/ScreenRegistry.h"

// Archiving is registered before any screen entry is added. The add calls only hand over lambdas,
// so no controller is constructed at this point.
void accounts::install() {
    LMRUserInfoModel::registerForArchiving();
    // Login is the one entry registered with Presentation::Modal.
    shell::ScreenRegistry::add(
        QStringLiteral("LMRLoginViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRLoginViewController; },
        shell::ScreenRegistry::Presentation::Modal);
    shell::ScreenRegistry::add(
        QStringLiteral("LMRSettingViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRSettingViewController; });
    shell::ScreenRegistry::add(QStringLiteral("LMRAboutViewController"),
                               [](const shell::ScreenRegistry::Args&) { return new LMRAboutViewController; });
    shell::ScreenRegistry::add(
        QStringLiteral("LMRFeedbackViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRFeedbackViewController; });
    shell::ScreenRegistry::add(
        QStringLiteral("LMRPhoneRegisterViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRPhoneRegisterViewController; });
    shell::ScreenRegistry::add(
        QStringLiteral("LMRRegisterViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRRegisterViewController; });
    shell::ScreenRegistry::add(
        QStringLiteral("LMRUserAgreementViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRUserAgreementViewController; });
    shell::ScreenRegistry::add(
        QStringLiteral("LMRFindPasswordViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRFindPasswordViewController; });
    // {"identity", "vercode", "type"}: what the first step hands over.
    shell::ScreenRegistry::add(QStringLiteral("LMRModPasswordViewController"),
                               [](const shell::ScreenRegistry::Args& args) {
                                   // No defaults are given here, unlike the binding entry below.
                                   // An absent key is passed on as whatever value() returns
                                   // without a default, after toString().
                                   auto* screen = new LMRModPasswordViewController;
                                   screen->setIdentity(args.value(QStringLiteral("identity")).toString());
                                   screen->setVercode(args.value(QStringLiteral("vercode")).toString());
                                   screen->setType(args.value(QStringLiteral("type")).toString());
                                   return screen;
                               });
    shell::ScreenRegistry::add(
        QStringLiteral("LMRUserPreferencesViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRUserPreferencesViewController; });
    shell::ScreenRegistry::add(
        QStringLiteral("LMRAccountSafeViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRAccountSafeViewController; });
    shell::ScreenRegistry::add(
        QStringLiteral("LMRChangePasswordViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRChangePasswordViewController; });
    // {"isPhone": bool, "type": "phone" or "email"}; a phone number by default.
    shell::ScreenRegistry::add(
        QStringLiteral("LMRBindUserInfoViewController"), [](const shell::ScreenRegistry::Args& args) {
            auto* screen = new LMRBindUserInfoViewController;
            // isPhone defaults to true, and the default type then follows it. For example,
            // {"isPhone": false} with no type gives "email", and empty Args give true and "phone".
            // An explicit type is stored as given and is not checked against isPhone.
            const bool phone = args.value(QStringLiteral("isPhone"), true).toBool();
            screen->setIsPhone(phone);
            screen->setType(
                args.value(QStringLiteral("type"), phone ? QStringLiteral("phone") : QStringLiteral("email"))
                    .toString());
            return screen;
        });
    shell::ScreenRegistry::add(
        QStringLiteral("LMRAccountViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRAccountViewController; });
}
