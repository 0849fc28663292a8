#include "AccountsModule.h"

#include "LMRLoginViewController.h"
#include "shell/ScreenRegistry.h"

void installAccounts() {
    shell::ScreenRegistry::add(QStringLiteral("LMRLoginViewController"),
                               [](const shell::ScreenRegistry::Args&) { return new LMRLoginViewController; });
}
