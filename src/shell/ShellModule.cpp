#include "ShellModule.h"

#include "CoreHooks.h"
#include "LMRInfoViewController.h"
#include "LMRTipView.h"
#include "ScreenRegistry.h"
#include "ShellRecords.h"
#include "platform/services/DesktopServices.h"
#include "platform/ui/Window.h"

void installShell() {
    shell::installCoreHooks();
    registerShellRecords();
    shell::ScreenRegistry::add(QStringLiteral("LMRInfoViewController"),
                               [](const shell::ScreenRegistry::Args&) { return new LMRInfoViewController; });
    // What a share did on the desktop (copied to the clipboard) shows as a tip.
    platform::DesktopSocialService::setNoticePresenter([](const QString& notice) {
        if (platform::Window* window = platform::Window::keyWindow()) new LMRTipView(notice, LMRTipTypePlain, window);
    });
}
