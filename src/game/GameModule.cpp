#include "GameModule.h"

#include "LMRGuessViewController.h"
#include "shell/ScreenRegistry.h"

void installGame() {
    shell::ScreenRegistry::add(QStringLiteral("LMRGuessViewController"),
                               [](const shell::ScreenRegistry::Args&) { return new LMRGuessViewController; });
}
