#include "DailyNewsModule.h"

#include "DailyCache.h"
#include "LMRDailyDetailModel.h"
#include "LMRDailyPostView.h"
#include "LMRDailyTagViewController.h"
#include "LMRDailyUploadViewController.h"
#include "LMRDailyViewController.h"
#include "LMRDailyWallListModel.h"
#include "LMRDalilyDetailViewController.h"
#include "LMRDalilyUserInfoViewController.h"
#include "LMRNewsDetailViewController.h"
#include "LMRNewsMoreViewController.h"
#include "LMRNewsRecords.h"
#include "LMRNewsViewController.h"
#include "core/Coerce.h"
#include "shell/ScreenRegistry.h"

void installDailyNews() {
    LMRDailyWallListModel::registerForArchiving();
    LMRDailyDetailModel::registerForArchiving();
    registerNewsRecords();
    daily::followLikes();

    using Args = shell::ScreenRegistry::Args;
    shell::ScreenRegistry::add(QStringLiteral("LMRDailyTagViewController"), [](const Args& args) {
        auto* screen = new LMRDailyTagViewController;
        screen->setKeyword(coerce::toString(args.value(QStringLiteral("keyword"))));
        return screen;
    });
    shell::ScreenRegistry::add(QStringLiteral("LMRDailyViewController"),
                               [](const Args&) { return new LMRDailyViewController; });
    shell::ScreenRegistry::add(QStringLiteral("LMRNewsViewController"),
                               [](const Args&) { return new LMRNewsViewController; });
    shell::ScreenRegistry::add(QStringLiteral("LMRNewsDetailViewController"), [](const Args& args) {
        auto* screen = new LMRNewsDetailViewController;
        screen->setPid(coerce::toString(args.value(QStringLiteral("pid"))));
        // A colour from a list, or its "#RRGGBB" text from the command line.
        const QVariant color = args.value(QStringLiteral("mainColor"));
        const QColor main = color.typeId() == QMetaType::QColor ? color.value<QColor>()
                                                                : QColor::fromString(color.toString());
        if (main.isValid()) screen->setMainColor(main);
        return screen;
    });
    shell::ScreenRegistry::add(QStringLiteral("LMRNewsMoreViewController"),
                               [](const Args&) { return new LMRNewsMoreViewController; });
    // The card has no screen of its own: this one holds it, showing the slide
    // given (its JSON fields) or the first cached one.
    shell::ScreenRegistry::add(QStringLiteral("LMRNewsCarouselView"),
                               [](const Args& args) { return new LMRNewsCarouselHostViewController(args); });
    shell::ScreenRegistry::add(QStringLiteral("LMRDailyUploadViewController"), [](const Args& args) {
        auto* screen = new LMRDailyUploadViewController;
        // JPEG bytes, or their base64 text when they come from the command line.
        const QVariant data = args.value(QStringLiteral("imageData"));
        screen->setImageData(data.typeId() == QMetaType::QByteArray
                                 ? data.toByteArray()
                                 : QByteArray::fromBase64(data.toString().toLatin1()));
        screen->setContent(coerce::toString(args.value(QStringLiteral("content"))));
        return screen;
    });
    shell::ScreenRegistry::add(QStringLiteral("LMRDalilyDetailViewController"), [](const Args& args) {
        auto* screen = new LMRDalilyDetailViewController;
        screen->setPid(coerce::toString(args.value(QStringLiteral("pid"))));
        return screen;
    });
    shell::ScreenRegistry::add(QStringLiteral("LMRDalilyUserInfoViewController"), [](const Args& args) {
        auto* screen = new LMRDalilyUserInfoViewController;
        screen->setUid(coerce::toInt(args.value(QStringLiteral("uid"))));
        return screen;
    });
    shell::ScreenRegistry::add(QStringLiteral("LMRDailyPostView"),
                               [](const Args&) { return new LMRDailyPostViewHostController; });
    shell::ScreenRegistry::add(QStringLiteral("LMRDailyWallCollectionView"), [](const Args&) {
        return new LMRDailyListHostViewController(LMRDailyListHostViewController::Kind::Wall, 0);
    });
    shell::ScreenRegistry::add(QStringLiteral("LMRDailyAllCollectionView"), [](const Args& args) {
        return new LMRDailyListHostViewController(LMRDailyListHostViewController::Kind::All,
                                                  coerce::toInt(args.value(QStringLiteral("type"))));
    });
}
