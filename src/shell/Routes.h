#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/ViewController.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

class QWidget;

// The screens one subsystem opens in another, one route each. A route names
// the screen and builds its arguments in one place; the caller makes the
// screen with shell::routes::make(route), and the screen's subsystem, which
// registers it under Route::kName, reads the arguments back with
// Route::from(args). A screen not registered yet is a placeholder that shows
// its name and arguments (see ScreenRegistry).
//
//   shell::routes::push(view, shell::routes::make(shell::routes::Activity{aid}));
//
// Screens of one subsystem make each other directly, without a route.
namespace shell::routes {

platform::ViewController* makeNamed(const QString& name, const QVariantMap& args);
// Makes the screen of `route`.
template <class Route> platform::ViewController* make(const Route& route) {
    return makeNamed(QLatin1String(Route::kName), route.args());
}

// Pushes `screen`, animated, on the navigation stack of the screen that holds
// `from`; without one the screen is dropped.
void push(QWidget* from, platform::ViewController* screen);
void push(platform::ViewController* from, platform::ViewController* screen);

// ---- pictures

// The album viewer: an album by its id, with the card the caller shows (its
// title and picture count show while the pictures load), or an album kept on
// the device, or the album of a guess game.
struct AlbumViewer {
    static constexpr char kName[] = "LMRPhotoBrowserViewController";
    AlbumViewer() = default;
    explicit AlbumViewer(const QString& id, platform::CodablePtr albumCard = {})
        : dataID(id), card(std::move(albumCard)) {}

    QString dataID;
    platform::CodablePtr card;           // an album card record, when the caller has one
    platform::CodablePtr downloadRecord; // an album downloaded to the device
    bool guessCollection = false;

    QVariantMap args() const;
    static AlbumViewer from(const QVariantMap& args);
};

// The root of the albums tab.
struct PictureHome {
    static constexpr char kName[] = "LMRMainViewController";
    QVariantMap args() const { return {}; }
};

// The personality test offered in the settings.
struct PropertyTest {
    static constexpr char kName[] = "LMRPropertyTestViewController";
    QVariantMap args() const { return {}; }
};

// ---- accounts

struct SignIn {
    static constexpr char kName[] = "LMRLoginViewController";
    QVariantMap args() const { return {}; }
};

// ---- community

struct UserCenter {
    static constexpr char kName[] = "LMRUserCenterViewController";
    QVariantMap args() const { return {}; }
};

// Another user's public page.
struct OtherUserPage {
    static constexpr char kName[] = "LMROtherUserCenterViewController";
    qint64 uid = 0;
    QVariantMap args() const { return {{QStringLiteral("uid"), uid}}; }
    static OtherUserPage from(const QVariantMap& args);
};

// ---- originals

// A painting's detail, by its id as text.
struct PaintingDetail {
    static constexpr char kName[] = "LMROriginalPaintingDetailViewController";
    QVariant pid;
    QVariantMap args() const { return {{QStringLiteral("pid"), pid}}; }
    static PaintingDetail from(const QVariantMap& args) { return {args.value(QStringLiteral("pid"))}; }
};

// A painter's page.
struct PainterPage {
    static constexpr char kName[] = "LMRUserOriginalInfoViewController";
    qint64 uid = 0;
    QVariantMap args() const { return {{QStringLiteral("uid"), uid}}; }
    static PainterPage from(const QVariantMap& args);
};

// The paintings feed.
struct Paintings {
    static constexpr char kName[] = "LMROriginalPaintingViewController";
    QVariantMap args() const { return {}; }
};

// ---- daily wall and news

// A news article, by its id as received.
struct NewsArticle {
    static constexpr char kName[] = "LMRNewsDetailViewController";
    QVariant pid;
    QVariantMap args() const { return {{QStringLiteral("pid"), pid}}; }
    static NewsArticle from(const QVariantMap& args) { return {args.value(QStringLiteral("pid"))}; }
};

struct DailyWall {
    static constexpr char kName[] = "LMRDailyViewController";
    QVariantMap args() const { return {}; }
};

struct NewsFeed {
    static constexpr char kName[] = "LMRNewsViewController";
    QVariantMap args() const { return {}; }
};

struct MoreNews {
    static constexpr char kName[] = "LMRNewsMoreViewController";
    QVariantMap args() const { return {}; }
};

// ---- game

// An activity's detail.
struct Activity {
    static constexpr char kName[] = "LMRGameViewController";
    qint64 activityID = 0;
    QVariantMap args() const { return {{QStringLiteral("activityID"), activityID}}; }
    static Activity from(const QVariantMap& args);
};

struct ActivityList {
    static constexpr char kName[] = "LMRGameListViewController";
    QVariantMap args() const { return {}; }
};

struct GuessGame {
    static constexpr char kName[] = "LMRGuessViewController";
    QVariantMap args() const { return {}; }
};

struct GameHome {
    static constexpr char kName[] = "LMRGameHomeViewController";
    QVariantMap args() const { return {}; }
};

} // namespace shell::routes
