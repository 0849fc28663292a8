#pragma once

#include "core/Ids.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/ui/ViewController.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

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
// Screens of one subsystem make each other directly, without a route; a
// subsystem that also registers such a screen for others makes it with the
// same factory, which describes it with describe(screen, route).
namespace shell::routes {

platform::ViewController* makeNamed(const QString& name, const QVariantMap& args);
// Makes the screen of `route`.
template <class Route> platform::ViewController* make(const Route& route) {
    return makeNamed(QLatin1String(Route::kName), route.args());
}

// Gives a screen its subsystem made directly the name and arguments it would
// have had when made by route, and returns it.
platform::ViewController* describeNamed(platform::ViewController* screen, const QString& name,
                                        const QVariantMap& args);
template <class Route>
platform::ViewController* describe(platform::ViewController* screen, const Route& route) {
    return describeNamed(screen, QLatin1String(Route::kName), route.args());
}

// Whether the subsystem that shows `Route` registered it (a program or test
// may leave a subsystem out).
bool isRegistered(const char* name);
template <class Route> bool isRegistered() {
    return isRegistered(Route::kName);
}

// Pushes `screen`, animated, on the navigation stack of the screen that holds
// `from`; without one the screen is dropped.
void push(QWidget* from, platform::ViewController* screen);
void push(platform::ViewController* from, platform::ViewController* screen);

// Goes back to `screen`, which lies under the top of its navigation stack:
// `prepare` runs on it, then the screens above it are popped, animated. False,
// and nothing done, when it is gone or nothing lies above it. For the way
// back a screen hands to what it opens.
bool backTo(platform::ViewController* screen, const std::function<void()>& prepare);

// The screen directly below `screen` on its navigation stack, as a T; null
// when there is none or it is another kind. A screen hands something back to
// the screen it lies on (a painting chosen, word of a change) through this,
// unless that screen handed it a way back when it opened it (backTo).
platform::ViewController* screenBelow(const platform::ViewController* screen);
template <class T> T* below(const platform::ViewController* screen) {
    return dynamic_cast<T*>(screenBelow(screen));
}

// A screen that lists what others did with the user's works (the message
// centre): a work's detail pushed directly above it says that the user liked
// or commented there, and it reloads that list when it shows again.
class WorkChangeListener {
public:
    virtual ~WorkChangeListener() = default;
    virtual void workLikesChanged() = 0;
    virtual void workCommentsChanged() = 0;
};

// ---- pictures

// The album viewer: an album by its id, with the card the caller shows (its
// title and picture count show while the pictures load), or an album kept on
// the device, or the album of a guess game.
struct AlbumViewer {
    static constexpr char kName[] = "LMRPhotoBrowserViewController";
    AlbumViewer() = default;
    explicit AlbumViewer(core::AlbumId id, platform::CodablePtr albumCard = {})
        : dataID(std::move(id)), card(std::move(albumCard)) {}

    core::AlbumId dataID;                // sent as text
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

// The albums the signed-in user liked.
struct LikedAlbums {
    static constexpr char kName[] = "LMRLikedViewController";
    QVariantMap args() const { return {}; }
};

// The albums kept on the device.
struct Downloads {
    static constexpr char kName[] = "LMRDownloadViewController";
    QVariantMap args() const { return {}; }
};

// ---- accounts

struct SignIn {
    static constexpr char kName[] = "LMRLoginViewController";
    QVariantMap args() const { return {}; }
};

// The signed-in user's own details.
struct UserPreferences {
    static constexpr char kName[] = "LMRUserPreferencesViewController";
    QVariantMap args() const { return {}; }
};

struct Settings {
    static constexpr char kName[] = "LMRSettingViewController";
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
    core::UserId uid; // sent as a number
    QVariantMap args() const { return {{QStringLiteral("uid"), uid.toInt()}}; }
    static OtherUserPage from(const QVariantMap& args);
};

// The signed-in user's shipping address.
// A user's comments.
struct UserComments {
    static constexpr char kName[] = "LMRUserCommentsViewController";
    core::UserId uid; // sent as a number
    QVariantMap args() const { return {{QStringLiteral("uid"), uid.toInt()}}; }
    static UserComments from(const QVariantMap& args);
};

struct ShippingAddress {
    static constexpr char kName[] = "LMRShippingAddressViewController";
    QVariantMap args() const { return {}; }
};

// ---- originals

// A painting's detail, by its id as received.
struct PaintingDetail {
    static constexpr char kName[] = "LMROriginalPaintingDetailViewController";
    core::PaintingId pid;
    QVariantMap args() const { return {{QStringLiteral("pid"), pid.value()}}; }
    static PaintingDetail from(const QVariantMap& args);
};

// A painter's page.
struct PainterPage {
    static constexpr char kName[] = "LMRUserOriginalInfoViewController";
    core::UserId uid; // sent as a number
    QVariantMap args() const { return {{QStringLiteral("uid"), uid.toInt()}}; }
    static PainterPage from(const QVariantMap& args);
};

// The paintings feed.
struct Paintings {
    static constexpr char kName[] = "LMROriginalPaintingViewController";
    QVariantMap args() const { return {}; }
};

// The paintings feed as a view another screen holds (the community tab).
struct PaintingsList {
    static constexpr char kName[] = "LMROriginalPaintingCollectionView";
    QVariantMap args() const { return {}; }
};

// The paintings by tag.
struct PaintingTags {
    static constexpr char kName[] = "LMROriginalTagViewController";
    QVariantMap args() const { return {}; }
};

struct PaintingLeaderboard {
    static constexpr char kName[] = "LMRPaintingLeaderboardViewController";
    QVariantMap args() const { return {}; }
};

// The signed-in painter's own works.
struct MyPaintings {
    static constexpr char kName[] = "LMRPainterOriginalViewController";
    QVariantMap args() const { return {}; }
};

// A user's works, as a list.
struct UserPaintings {
    static constexpr char kName[] = "LMRUserOriginalListViewController";
    core::UserId uid; // sent as a number
    QVariantMap args() const { return {{QStringLiteral("uid"), uid.toInt()}}; }
    static UserPaintings from(const QVariantMap& args);
};

// The form to become a painter.
struct ApplyPainting {
    static constexpr char kName[] = "LMRApplyPaintingViewController";
    QVariantMap args() const { return {}; }
};

// The form that uploads a painting, with the picked picture as JPEG bytes.
struct UploadPainting {
    static constexpr char kName[] = "LMRUploadPaintingViewController";
    QByteArray imageData;
    QVariantMap args() const { return {{QStringLiteral("imageData"), imageData}}; }
    // The bytes, or their base64 text as the command line gives them.
    static UploadPainting from(const QVariantMap& args);
};

// ---- daily wall and news

// A news article, by its id as received, in its category's colour when the
// caller shows one.
struct NewsArticle {
    static constexpr char kName[] = "LMRNewsDetailViewController";
    core::ArticleId pid;
    std::optional<QColor> mainColor = std::nullopt;
    QVariantMap args() const;
    // A colour, or its "#RRGGBB" text as the command line gives it.
    static NewsArticle from(const QVariantMap& args);
};

// A daily post's detail.
struct DailyPost {
    static constexpr char kName[] = "LMRDalilyDetailViewController";
    core::PostId pid; // sent as received
    QVariantMap args() const { return {{QStringLiteral("pid"), pid.value()}}; }
    static DailyPost from(const QVariantMap& args);
};

// A user's daily posts.
struct UserDailyPosts {
    static constexpr char kName[] = "LMRDalilyUserInfoViewController";
    core::UserId uid; // sent as a number
    QVariantMap args() const { return {{QStringLiteral("uid"), uid.toInt()}}; }
    static UserDailyPosts from(const QVariantMap& args);
};

// The form that posts a picture to the daily wall, with the picked picture as
// JPEG bytes, and the text it starts with when the caller has one.
struct DailyUpload {
    static constexpr char kName[] = "LMRDailyUploadViewController";
    QByteArray imageData;
    std::optional<QString> content = std::nullopt;
    QVariantMap args() const;
    // The bytes, or their base64 text as the command line gives them.
    static DailyUpload from(const QVariantMap& args);
};

struct DailyWall {
    static constexpr char kName[] = "LMRDailyViewController";
    QVariantMap args() const { return {}; }
};

// The daily posts under a topic.
struct DailyTag {
    static constexpr char kName[] = "LMRDailyTagViewController";
    QString keyword;
    QVariantMap args() const { return {{QStringLiteral("keyword"), keyword}}; }
    static DailyTag from(const QVariantMap& args);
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
    core::ActivityId activityID; // sent as a number
    QVariantMap args() const { return {{QStringLiteral("activityID"), activityID.toInt()}}; }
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

struct GuessLeaderboard {
    static constexpr char kName[] = "LMRGuessLeaderboardViewController";
    QVariantMap args() const { return {}; }
};

struct GameHome {
    static constexpr char kName[] = "LMRGameHomeViewController";
    QVariantMap args() const { return {}; }
};

} // namespace shell::routes
