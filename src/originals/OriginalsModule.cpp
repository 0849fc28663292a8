/*
 * originals::install first registers the originals records and hooks the cached like lists to the
 * reaction store. It then registers each originals screen factory with ScreenRegistry by name.
 * Each factory builds a new screen and copies its arguments from the Args map, either through a
 * typed route's from() or by reading named keys. Records and likes come first, ahead of any
 * screen, because cached feed records are decoded through them.
 */
#include "OriginalsModule.h"

#include "LMRAlbumBrowserViewController.h"
#include "LMRApplyPaintingViewController.h"
#include "LMRApplyViewController.h"
#include "LMROriginalAlbumCollectionView.h"
#include "LMROriginalAlbumDetailViewController.h"
#include "LMROriginalPaintingDetailViewController.h"
#include "LMROriginalPaintingPageViewController.h"
#include "LMROriginalPaintingViewController.h"
#include "LMROriginalTagSearchViewController.h"
#include "LMROriginalTagViewController.h"
#include "LMRPainterOriginalViewController.h"
#include "LMRPaintingLeaderboardViewController.h"
#include "LMRUploadAlbumViewController.h"
#include "LMRUploadPaintingViewController.h"
#include "LMRUserOriginalInfoViewController.h"
#include "LMRUserOriginalListViewController.h"
#include "OriginalLikes.h"
#include "OriginalsRecords.h"
#include "core/Coerce.h"
#include "shell/Routes.h"
#include "shell/ScreenRegistry.h"

namespace routes = shell::routes;

void originals::install() {
    // Before any cache is read: the feed's cache holds these records.
    originals::registerRecords();
    // Follows the cached lists right after the records are registered, still before any cache is
    // read.
    originals::followCachedLikes();

    using shell::ScreenRegistry;
    // Untyped screens are registered under a class-name string, and typed routes under their
    // kName.
    ScreenRegistry::add(QStringLiteral("LMROriginalPaintingViewController"),
                        [](const ScreenRegistry::Args&) { return new LMROriginalPaintingViewController; });
    // The registered name and the class built here differ: this name builds
    // LMROriginalPaintingPageViewController.
    ScreenRegistry::add(QStringLiteral("LMROriginalPaintingCollectionView"), [](const ScreenRegistry::Args&) {
        return new LMROriginalPaintingPageViewController;
    });
    ScreenRegistry::add(QStringLiteral("LMROriginalTagViewController"),
                        [](const ScreenRegistry::Args&) { return new LMROriginalTagViewController; });
    ScreenRegistry::add(QStringLiteral("LMROriginalTagSearchViewController"),
                        [](const ScreenRegistry::Args& args) {
                            auto* screen = new LMROriginalTagSearchViewController;
                            // The keyword argument is coerced to text before it is handed over.
                            screen->setKeyword(coerce::toString(args.value(QStringLiteral("keyword"))));
                            return screen;
                        });
    ScreenRegistry::add(QLatin1String(routes::UploadPainting::kName), [](const ScreenRegistry::Args& args) {
        auto* screen = new LMRUploadPaintingViewController;
        // The image bytes to upload come from the typed route's arguments.
        screen->setImageData(routes::UploadPainting::from(args).imageData);
        return screen;
    });
    // The painting's id as received; its requests send its text (a number's digits).
    ScreenRegistry::add(QLatin1String(shell::routes::PaintingDetail::kName),
                        [](const ScreenRegistry::Args& args) {
                            auto* screen = new LMROriginalPaintingDetailViewController;
                            screen->setPid(routes::PaintingDetail::from(args).pid);
                            return screen;
                        });
    ScreenRegistry::add(QStringLiteral("LMRPainterOriginalViewController"),
                        [](const ScreenRegistry::Args&) { return new LMRPainterOriginalViewController; });
    ScreenRegistry::add(QLatin1String(routes::UserPaintings::kName), [](const ScreenRegistry::Args& args) {
        auto* screen = new LMRUserOriginalListViewController;
        // The uid must be set here, before the screen loads, because its first page request in
        // viewDidLoad reads it.
        screen->setUid(routes::UserPaintings::from(args).uid);
        return screen;
    });
    // `isDetailControllerPush` only from an album detail, which takes the chosen painting back.
    ScreenRegistry::add(
        QLatin1String(shell::routes::PainterPage::kName), [](const ScreenRegistry::Args& args) {
            auto* screen = new LMRUserOriginalInfoViewController;
            screen->setUid(routes::PainterPage::from(args).uid);
            // A missing key reads as false through QVariant::toBool.
            screen->setIsDetailControllerPush(args.value(QStringLiteral("isDetailControllerPush")).toBool());
            return screen;
        });
    ScreenRegistry::add(QStringLiteral("LMRPaintingLeaderboardViewController"),
                        [](const ScreenRegistry::Args&) { return new LMRPaintingLeaderboardViewController; });
    // The album's id as a number.
    ScreenRegistry::add(
        QStringLiteral("LMROriginalAlbumDetailViewController"), [](const ScreenRegistry::Args& args) {
            auto* screen = new LMROriginalAlbumDetailViewController;
            // The pid argument is coerced to an integer and wrapped as an album id, despite the
            // setter's name.
            screen->setPid(core::OriginalAlbumId(coerce::toInt(args.value(QStringLiteral("pid")))));
            return screen;
        });
    ScreenRegistry::add(QStringLiteral("LMRApplyPaintingViewController"),
                        [](const ScreenRegistry::Args&) { return new LMRApplyPaintingViewController; });
    // `images`: picture URLs, loaded before they are shown; `album` true for the album mode.
    ScreenRegistry::add(
        QStringLiteral("LMRAlbumBrowserViewController"), [](const ScreenRegistry::Args& args) {
            auto* screen = new LMRAlbumBrowserViewController;
            // The index is coerced and then narrowed to int.
            screen->setIndex(int(coerce::toInt(args.value(QStringLiteral("index")))));
            screen->setIsFromOriginalAlbumDetailSubCollection(args.value(QStringLiteral("album")).toBool());
            screen->setImageURLs(args.value(QStringLiteral("images")).toStringList());
            return screen;
        });
    // No screen opens these three: they are reached by name.
    ScreenRegistry::add(QStringLiteral("LMROriginalAlbumCollectionView"),
                        [](const ScreenRegistry::Args&) { return new LMROriginalAlbumViewController; });
    ScreenRegistry::add(QStringLiteral("LMRUploadAlbumViewController"),
                        [](const ScreenRegistry::Args&) { return new LMRUploadAlbumViewController; });
    ScreenRegistry::add(QStringLiteral("LMRApplyViewController"),
                        [](const ScreenRegistry::Args&) { return new LMRApplyViewController; });
}
