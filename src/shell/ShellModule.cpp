#include "ShellModule.h"

#include "CoreHooks.h"
#include "LMRInfoViewController.h"
#include "LMRTipView.h"
#include "ScreenRegistry.h"
#include "ShellRecords.h"
#include "core/LMRConstant.h"
#include "platform/services/DesktopServices.h"
#include "platform/ui/Window.h"
#include "platform/web/WebRequestGuard.h"

void installShell() {
    shell::installCoreHooks();
    registerShellRecords();
    // Pages of the service's hosts carry the access and device keys in their
    // addresses (an activity's page); no other host is to see them.
    platform::WebRequestGuard::setPrivateQueryItems(
        {QLatin1String(LMRConstant::ParamAk), QLatin1String(LMRConstant::ParamDk)});
    shell::ScreenRegistry::add(QStringLiteral("LMRInfoViewController"),
                               [](const shell::ScreenRegistry::Args&) { return new LMRInfoViewController; });
    // What a share did on the desktop (copied to the clipboard) shows as a tip.
    platform::DesktopSocialService::setNoticePresenter([](const QString& notice) {
        if (platform::Window* window = platform::Window::keyWindow())
            new LMRTipView(notice, LMRTipTypePlain, window);
    });
}
