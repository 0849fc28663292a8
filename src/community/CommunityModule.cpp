#include "CommunityModule.h"

#include "LMRMessageListModel.h"
#include "LMRMessageViewController.h"
#include "LMROtherUserCenterViewController.h"
#include "LMRUserCenterViewController.h"
#include "LMRUserFansViewController.h"
#include "core/Coerce.h"
#include "shell/ScreenRegistry.h"

namespace {
template <class List> platform::ViewController* followList(const shell::ScreenRegistry::Args& args) {
    auto* list = new List;
    list->setUid(coerce::toInt(args.value(QStringLiteral("uid"))));
    return list;
}
} // namespace

void installCommunity() {
    LMRMessageListModel::registerForArchiving();
    using shell::ScreenRegistry;
    ScreenRegistry::add(QStringLiteral("LMRMessageViewController"),
                        [](const ScreenRegistry::Args&) { return new LMRMessageViewController; });
    ScreenRegistry::add(QStringLiteral("LMROtherUserCenterViewController"),
                        &LMROtherUserCenterViewController::makeFromArgs);
    ScreenRegistry::add(QStringLiteral("LMRUserAttentionViewController"),
                        &followList<LMRUserAttentionViewController>);
    ScreenRegistry::add(QStringLiteral("LMRUserFansViewController"), &followList<LMRUserFansViewController>);
    ScreenRegistry::add(QStringLiteral("LMRUserCenterViewController"),
                        [](const ScreenRegistry::Args&) { return new LMRUserCenterViewController; });
}
