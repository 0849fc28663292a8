#include "DailyNewsModule.h"

#include "LMRDailyTagViewController.h"
#include "LMRDailyViewController.h"
#include "LMRDailyWallListModel.h"
#include "core/Coerce.h"
#include "shell/ScreenRegistry.h"

void installDailyNews() {
    LMRDailyWallListModel::registerForArchiving();

    using Args = shell::ScreenRegistry::Args;
    shell::ScreenRegistry::add(QStringLiteral("LMRDailyTagViewController"), [](const Args& args) {
        auto* screen = new LMRDailyTagViewController;
        screen->setKeyword(coerce::toString(args.value(QStringLiteral("keyword"))));
        return screen;
    });
    shell::ScreenRegistry::add(QStringLiteral("LMRDailyViewController"),
                               [](const Args&) { return new LMRDailyViewController; });
    shell::ScreenRegistry::add(QStringLiteral("LMRDailyWallCollectionView"), [](const Args&) {
        return new LMRDailyListHostViewController(LMRDailyListHostViewController::Kind::Wall, 0);
    });
    shell::ScreenRegistry::add(QStringLiteral("LMRDailyAllCollectionView"), [](const Args& args) {
        return new LMRDailyListHostViewController(LMRDailyListHostViewController::Kind::All,
                                                  coerce::toInt(args.value(QStringLiteral("type"))));
    });
}
