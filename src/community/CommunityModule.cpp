#include "CommunityModule.h"

#include "LMRMessageListModel.h"
#include "LMRMessageViewController.h"
#include "shell/ScreenRegistry.h"

void installCommunity() {
    LMRMessageListModel::registerForArchiving();
    shell::ScreenRegistry::add(
        QStringLiteral("LMRMessageViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRMessageViewController; });
}
