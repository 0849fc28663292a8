/*
 * Registers the daily wall and news screens with shell::ScreenRegistry by name, alongside the
 * archived record classes and the like-following hook. Each route-backed factory turns the
 * registry's Args into a typed route with that route's from(), builds a new screen, and passes it
 * through routes::describe so the screen carries the route's name and arguments. The make helpers
 * in the anonymous namespace serve the registry lambdas and direct callers alike;
 * LMRDailyListView, for one, pushes makeDailyPost itself. Screens registered under a class-name
 * string take no route and ignore their Args, except the carousel host, which gets the Args whole.
 */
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
#include "LMRNewsViewController.h"
#include "NewsRecords.h"
#include "core/Coerce.h"
#include "shell/Routes.h"
#include "shell/ScreenRegistry.h"

namespace routes = shell::routes;

namespace {

// The screens this subsystem registers for routes; its own screens open them
// through the same routes (shell::routes::make), so they carry the same name
// and arguments (shell::screenNameOf) either way.
platform::ViewController* makeNewsArticle(const routes::NewsArticle& route) {
    auto* screen = new LMRNewsDetailViewController;
    screen->setPid(route.pid);
    // mainColor is optional; the screen's colour is set only when one is given and valid, so an
    // absent or invalid colour leaves the screen's own default.
    if (route.mainColor && route.mainColor->isValid()) screen->setMainColor(*route.mainColor);
    return routes::describe(screen, route);
}

platform::ViewController* makeDailyPost(const routes::DailyPost& route) {
    auto* screen = new LMRDalilyDetailViewController;
    screen->setPid(route.pid);
    return routes::describe(screen, route);
}

platform::ViewController* makeDailyUpload(const routes::DailyUpload& route) {
    auto* screen = new LMRDailyUploadViewController;
    screen->setImageData(route.imageData);
    // An absent content becomes an empty string, so the upload screen always gets a text.
    screen->setContent(route.content.value_or(QString()));
    return routes::describe(screen, route);
}

// MoreNews carries no arguments, so describe gets a default-constructed route.
platform::ViewController* makeMoreNews() {
    return routes::describe(new LMRNewsMoreViewController, routes::MoreNews{});
}

// Takes the bare keyword rather than a route, so a caller holding only a string can open the
// screen; the DailyTag route is rebuilt from it for describe.
platform::ViewController* makeDailyTag(const QString& keyword) {
    auto* screen = new LMRDailyTagViewController;
    screen->setKeyword(keyword);
    return routes::describe(screen, routes::DailyTag{keyword});
}

} // namespace

void daily::install() {
    LMRDailyWallListModel::registerForArchiving();
    LMRDailyDetailModel::registerForArchiving();
    registerNewsRecords();
    daily::followLikes();

    using Args = shell::ScreenRegistry::Args;
    shell::ScreenRegistry::add(QLatin1String(routes::DailyTag::kName), [](const Args& args) {
        return makeDailyTag(routes::DailyTag::from(args).keyword);
    });
    shell::ScreenRegistry::add(QStringLiteral("LMRDailyViewController"),
                               [](const Args&) { return new LMRDailyViewController; });
    shell::ScreenRegistry::add(QStringLiteral("LMRNewsViewController"),
                               [](const Args&) { return new LMRNewsViewController; });
    shell::ScreenRegistry::add(QLatin1String(routes::NewsArticle::kName), [](const Args& args) {
        return makeNewsArticle(routes::NewsArticle::from(args));
    });
    shell::ScreenRegistry::add(QLatin1String(routes::MoreNews::kName),
                               [](const Args&) { return makeMoreNews(); });
    // The card has no screen of its own: this one holds it, showing the slide
    // given (its JSON fields) or the first cached one.
    shell::ScreenRegistry::add(QStringLiteral("LMRNewsCarouselView"),
                               [](const Args& args) { return new LMRNewsCarouselHostViewController(args); });
    shell::ScreenRegistry::add(QLatin1String(routes::DailyUpload::kName), [](const Args& args) {
        return makeDailyUpload(routes::DailyUpload::from(args));
    });
    shell::ScreenRegistry::add(QLatin1String(routes::DailyPost::kName),
                               [](const Args& args) { return makeDailyPost(routes::DailyPost::from(args)); });
    // This factory returns the screen without passing it through routes::describe, unlike the
    // other route-backed screens here.
    shell::ScreenRegistry::add(QLatin1String(routes::UserDailyPosts::kName), [](const Args& args) {
        auto* screen = new LMRDalilyUserInfoViewController;
        screen->setUid(routes::UserDailyPosts::from(args).uid);
        return screen;
    });
    shell::ScreenRegistry::add(QStringLiteral("LMRDailyPostView"),
                               [](const Args&) { return new LMRDailyPostViewHostController; });
    shell::ScreenRegistry::add(QStringLiteral("LMRDailyWallCollectionView"), [](const Args&) {
        // The wall list is always built with a type of 0; only the All list reads a type from its
        // arguments.
        return new LMRDailyListHostViewController(LMRDailyListHostViewController::Kind::Wall, 0);
    });
    shell::ScreenRegistry::add(QStringLiteral("LMRDailyAllCollectionView"), [](const Args& args) {
        return new LMRDailyListHostViewController(LMRDailyListHostViewController::Kind::All,
                                                  coerce::toInt(args.value(QStringLiteral("type"))));
    });
}
