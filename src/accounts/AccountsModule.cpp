#include "AccountsModule.h"

#include "LMRAboutViewController.h"
#include "LMRFeedbackViewController.h"
#include "LMRLoginViewController.h"
#include "LMRSettingViewController.h"
#include "core/LMRUserInfoModel.h"
#include "shell/ScreenRegistry.h"

void installAccounts() {
    LMRUserInfoModel::registerForArchiving();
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
}
