#include "ShellModule.h"

#include "LMRInfoViewController.h"
#include "ScreenRegistry.h"

void installShell() {
    shell::ScreenRegistry::add(QStringLiteral("LMRInfoViewController"),
                               [](const shell::ScreenRegistry::Args&) { return new LMRInfoViewController; });
}
