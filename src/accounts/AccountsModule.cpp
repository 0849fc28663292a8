#include "AccountsModule.h"

#include "LMRLoginViewController.h"
#include "core/LMRUserInfoModel.h"
#include "shell/ScreenRegistry.h"

void installAccounts() {
    LMRUserInfoModel::registerForArchiving();
    shell::ScreenRegistry::add(
        QStringLiteral("LMRLoginViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRLoginViewController; },
        shell::ScreenRegistry::Presentation::Modal);
}
