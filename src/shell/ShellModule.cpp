#include "ShellModule.h"

#include "LMRInfoViewController.h"
#include "ScreenRegistry.h"
#include "ShellRecords.h"

void installShell() {
    registerShellRecords();
    shell::ScreenRegistry::add(QStringLiteral("LMRInfoViewController"),
                               [](const shell::ScreenRegistry::Args&) { return new LMRInfoViewController; });
}
