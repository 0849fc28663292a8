/*
 * Installs the shell and each subsystem module once per process: the function-local static runs
 * its lambda only on the first call, and later calls only read the flag.
 */
#include "Subsystems.h"

#include "accounts/AccountsModule.h"
#include "community/CommunityModule.h"
#include "daily_news/DailyNewsModule.h"
#include "game/GameModule.h"
#include "originals/OriginalsModule.h"
#include "pictures/PicturesModule.h"
#include "shell/ShellModule.h"

namespace testsupport {

void installEverySubsystem() {
    static const bool installed = [] {
        installShell();
        community::install();
        accounts::install();
        pictures::install();
        daily::install();
        originals::install();
        game::install();
        return true;
    }();
    (void)installed;
}

} // namespace testsupport
