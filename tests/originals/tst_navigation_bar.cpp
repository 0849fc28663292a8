#include "OriginalsTestKit.h"
#include "support/Patience.h"

#include "accounts/AccountsModule.h"
#include "community/CommunityModule.h"
#include "daily_news/DailyNewsModule.h"
#include "platform/ui/View.h"
#include "shell/LMRShortcutManager.h"
#include "shell/ScreenRegistry.h"
#include "shell/ViewCategories.h"
#include "support/Pictures.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QRegularExpression>

using namespace originals_kit;
using testsupport::FakeReply;

namespace {
// A page that draws its own header: it hides the navigation bar whenever it
// comes on screen and leaves it hidden.
const QString kBarHidingPage = QStringLiteral("LMROtherUserCenterViewController");

// The top of a stack's screens: the status strip and the bar.
QImage top(platform::NavigationController* nav) {
    return nav->view()->grab(QRect(0, 0, nav->view()->width(), platform::NavigationBar::kHeight)).toImage();
}

// Where the two screens of a transition stand at one moment: the one on the
// right (the entering screen of a push, the leaving one of a pop) from
// `split` on, each shifted from how it looks at rest.
struct Halves {
    QImage left;
    int leftAt;
    QImage right;
    int rightAt;
};

// Every pixel of `shot`, away from the seam, is that of the screen on its
// side as it looks at rest: its own bar (or none), never the other's, never
// a bare top.
QString sidesDiffer(const QImage& shot, const Halves& h) {
    // The status strip, and the bar's rows above and below its items.
    for (int y : {1, 10, 19, 23, 60, 63}) {
        for (int x = 0; x < shot.width(); x += 3) {
            if (qAbs(x - h.rightAt) <= 1) continue;
            const bool right = x > h.rightAt;
            const QImage& rest = right ? h.right : h.left;
            const int at = x - (right ? h.rightAt : h.leftAt);
            if (at < 0 || at >= rest.width()) continue;
            if (shot.pixelColor(x, y) != rest.pixelColor(at, y))
                return QStringLiteral("(%1, %2) on the %3: %4, at rest %5")
                    .arg(x)
                    .arg(y)
                    .arg(right ? "right" : "left", shot.pixelColor(x, y).name(),
                         rest.pixelColor(at, y).name());
        }
    }
    return {};
}

bool hasItem(platform::ViewController* screen, const QString& title) {
    const auto* item = screen->navigationItem();
    QList<platform::BarButtonItem*> all = item->leftBarButtonItems();
    all += item->rightBarButtonItems();
    for (const auto* b : all)
        if (b && b->title() == title) return true;
    return false;
}
} // namespace

// Every screen but the four that draw their own header shows the navigation
// bar again when it comes back on screen, so the way back (and the screen's
// own bar items) is there after a page that hid the bar.
class NavigationBarTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;

    // Over `screen`, a page that hides the bar, then back.
    void roundTrip(platform::NavigationController* nav) {
        nav->pushViewController(shell::ScreenRegistry::make(kBarHidingPage, {{"uid", 6}}), false);
        platform::Scheduler::instance().advance(500);
        QVERIFY(nav->isNavigationBarHidden());
        nav->popViewController(false);
        platform::Scheduler::instance().advance(500);
    }

private slots:
    void init() {
        w = std::make_unique<World>();
        community::install();
        accounts::install();
        daily::install();
        w->api.on("GET", "/user/painterInfo",
                  FakeReply::json(testsupport::envelope(QJsonObject{{"uid", 5}, {"nickname", "画师五"}})));
        w->api.on("GET", "/painting/userOriginal", FakeReply::json(page({})));
        w->showScreen();
    }
    void cleanup() { w.reset(); }

    void aScreenShowsTheBarAgainWhenItComesBack_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("item"); // a bar item of the screen's own, shown after the trip
        const QVariantMap none;
        const QVariantMap uid{{"uid", 5}};
        for (const char* name : {"LMRLoginViewController",
                                 "LMRPhoneRegisterViewController",
                                 "LMRRegisterViewController",
                                 "LMRUserAgreementViewController",
                                 "LMRFindPasswordViewController",
                                 "LMRChangePasswordViewController",
                                 "LMRAccountSafeViewController",
                                 "LMRUserPreferencesViewController",
                                 "LMRSettingViewController",
                                 "LMRAboutViewController",
                                 "LMRFeedbackViewController",
                                 "LMRMessageViewController",
                                 "LMRRankListViewController",
                                 "LMRTaskListViewController",
                                 "LMRTicketStoreViewController",
                                 "LMRMyTickerStoreViewController",
                                 "LMRShippingAddressViewController",
                                 "LMROriginalTagViewController",
                                 "LMRPaintingLeaderboardViewController",
                                 "LMRPainterOriginalViewController",
                                 "LMRApplyViewController",
                                 "LMROriginalAlbumCollectionView",
                                 "LMRUploadAlbumViewController",
                                 "LMRApplyPaintingViewController"})
            QTest::newRow(name) << QString(name) << none << QString();
        for (const char* name : {"LMRUserAttentionViewController", "LMRUserFansViewController",
                                 "LMRUserCommentsViewController", "LMRUserOriginalListViewController"})
            QTest::newRow(name) << QString(name) << uid << QString();
        QTest::newRow("LMRModPasswordViewController")
            << "LMRModPasswordViewController"
            << QVariantMap{{"identity", "13800000001"}, {"vercode", "123456"}} << QString();
        QTest::newRow("LMRBindUserInfoViewController")
            << "LMRBindUserInfoViewController" << QVariantMap{{"isPhone", false}, {"type", "email"}}
            << QString();
        QTest::newRow("LMRTicketAddressViewController")
            << "LMRTicketAddressViewController"
            << QVariantMap{{"model", QVariantMap{{"id", 1}, {"name", "鼠标垫"}}}} << QString();
        QTest::newRow("LMROriginalTagSearchViewController")
            << "LMROriginalTagSearchViewController" << QVariantMap{{"keyword", "#画作#"}} << QString();
        QTest::newRow("LMROriginalAlbumDetailViewController")
            << "LMROriginalAlbumDetailViewController" << QVariantMap{{"pid", 7}} << QString();
        QTest::newRow("LMRAlbumBrowserViewController")
            << "LMRAlbumBrowserViewController"
            << QVariantMap{{"images",
                            QStringList{platform::Configuration::instance().apiBase() + "/img/avatar.jpg"}}}
            << QString();
        QTest::newRow("LMRUserOriginalInfoViewController (painter page)")
            << "LMRUserOriginalInfoViewController" << uid << QStringLiteral("看ta的日常");
        // The daily wall and the news.
        for (const char* name :
             {"LMRDailyViewController", "LMRNewsViewController", "LMRNewsMoreViewController",
              "LMRNewsCarouselView", "LMRDailyPostView", "LMRDailyWallCollectionView"})
            QTest::newRow(name) << QString(name) << none << QString();
        QTest::newRow("LMRDailyTagViewController (a topic)")
            << "LMRDailyTagViewController" << QVariantMap{{"keyword", "#漫展#"}} << QString();
        QTest::newRow("LMRDailyAllCollectionView")
            << "LMRDailyAllCollectionView" << QVariantMap{{"type", 3}} << QString();
        QTest::newRow("LMRDalilyDetailViewController (a post)")
            << "LMRDalilyDetailViewController" << QVariantMap{{"pid", "3600"}} << QString();
        QTest::newRow("LMRDalilyUserInfoViewController (a user's posts)")
            << "LMRDalilyUserInfoViewController" << uid << QString();
        QTest::newRow("LMRDailyUploadViewController")
            << "LMRDailyUploadViewController"
            << QVariantMap{{"imageData", testsupport::jpeg(Qt::red, 40, 30).toBase64()}, {"content", "猫"}}
            << QStringLiteral("上传");
    }
    void aScreenShowsTheBarAgainWhenItComesBack() {
        QFETCH(QString, name);
        QFETCH(QVariantMap, args);
        QFETCH(QString, item);
        platform::ViewController* screen = shell::ScreenRegistry::make(name, args);
        QVERIFY(screen);
        w->nav->pushViewController(screen, false);
        platform::Scheduler::instance().advance(500);
        QVERIFY(!w->nav->isNavigationBarHidden());

        roundTrip(w->nav);
        QCOMPARE(w->nav->topViewController(), screen);
        QVERIFY(!w->nav->isNavigationBarHidden());
        QVERIFY(w->nav->navigationBar()->isVisible());
        if (!item.isEmpty()) TRY_VERIFY(hasItem(screen, item));
    }

    // Every push and pop the app makes between two screens whose bars differ
    // (shown or hidden, clear or opaque, their colours): half way, each screen
    // slides with its own bar, as it looks at rest.
    void eachScreenSlidesWithItsOwnBar_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QVariantMap>("fromArgs");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QVariantMap>("toArgs");
        const QVariantMap none, painter{{"uid", 5}}, user{{"uid", 6}}, painting{{"pid", 7}},
            post{{"pid", "3600"}};
        const QString painterPage = QStringLiteral("LMRUserOriginalInfoViewController");
        const QString userPage = QStringLiteral("LMROtherUserCenterViewController");
        const QString dailyPosts = QStringLiteral("LMRDalilyUserInfoViewController");
        const QString paintingDetail = QStringLiteral("LMROriginalPaintingDetailViewController");
        const QString dailyPost = QStringLiteral("LMRDalilyDetailViewController");
        const QString albumDetail = QStringLiteral("LMROriginalAlbumDetailViewController");
        const QString me = QStringLiteral("LMRUserCenterViewController");
        // Opaque to clear, and back.
        QTest::newRow("painter leaderboard > painter page")
            << "LMRPaintingLeaderboardViewController" << none << painterPage << painter;
        QTest::newRow("album detail > painter page") << albumDetail << painting << painterPage << painter;
        QTest::newRow("album list > painter page")
            << "LMROriginalAlbumCollectionView" << none << painterPage << painter;
        QTest::newRow("painter page > painting") << painterPage << painter << paintingDetail << painting;
        QTest::newRow("daily posts > post") << dailyPosts << user << dailyPost << post;
        // Clear to none.
        QTest::newRow("painter page > user page") << painterPage << painter << userPage << user;
        QTest::newRow("user page > daily posts") << userPage << user << dailyPosts << user;
        QTest::newRow("me > daily posts") << me << none << dailyPosts << user;
        // Opaque to none.
        QTest::newRow("painting > user page") << paintingDetail << painting << userPage << user;
        QTest::newRow("paintings > user page")
            << "LMROriginalPaintingViewController" << none << userPage << user;
        QTest::newRow("post > user page") << dailyPost << post << userPage << user;
        QTest::newRow("daily wall > user page") << "LMRDailyViewController" << none << userPage << user;
        QTest::newRow("user page > fans") << userPage << user << "LMRUserFansViewController" << user;
        QTest::newRow("me > settings") << me << none << "LMRSettingViewController" << none;
        QTest::newRow("me > messages") << me << none << "LMRMessageViewController" << none;
        // White to the album browser's colours.
        QTest::newRow("album detail > album browser")
            << albumDetail << painting << "LMRAlbumBrowserViewController"
            << QVariantMap{{"images",
                            QStringList{platform::Configuration::instance().apiBase() + "/img/avatar.jpg"}}};
    }
    void eachScreenSlidesWithItsOwnBar() {
        QFETCH(QString, from);
        QFETCH(QVariantMap, fromArgs);
        QFETCH(QString, to);
        QFETCH(QVariantMap, toArgs);
        w->signIn("AK-BARS");
        QString shotName = QString::fromUtf8(QTest::currentDataTag());
        shotName.replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        platform::NavigationController* nav = w->nav;
        platform::Scheduler& clock = platform::Scheduler::instance();
        platform::ViewController* below = shell::ScreenRegistry::make(from, fromArgs);
        QVERIFY(below);
        nav->pushViewController(below, false);
        w->comeToRest();
        const QImage belowAtRest = top(nav);
        const bool barBelow = !nav->isNavigationBarHidden();
        // The bar a screen has at rest: none, or how it looks.
        const auto barAtRest = [nav] {
            return nav->isNavigationBarHidden() ? std::optional<platform::NavigationBarLook>()
                                                : nav->navigationBar()->look();
        };
        const auto belowBar = barAtRest();

        platform::ViewController* above = shell::ScreenRegistry::make(to, toArgs);
        QVERIFY(above);
        nav->pushViewController(above, true);
        clock.advance(175);
        const QImage pushing = top(nav);
        testsupport::saveScreenshot(nav->view(), "bar-push-" + shotName);
        const int aboveAt = above->view()->x(), belowAt = below->view()->x();

        QVERIFY(aboveAt > 100 && aboveAt < 275);
        clock.advance(400);
        QCOMPARE(nav->topViewController(), above);
        const QString pushed = sidesDiffer(pushing, {belowAtRest, belowAt, top(nav), aboveAt});
        QVERIFY2(pushed.isEmpty(), qPrintable("push: " + pushed));

        w->comeToRest();
        QVERIFY(barAtRest() != belowBar); // a transition between two bars
        const QImage aboveAtRest = top(nav);
        nav->popViewController(true);
        clock.advance(175);
        const QImage popping = top(nav);
        testsupport::saveScreenshot(nav->view(), "bar-pop-" + shotName);
        const int leavingAt = above->view()->x(), backAt = below->view()->x();
        QVERIFY(leavingAt > 100 && leavingAt < 275);
        clock.advance(400);
        QCOMPARE(nav->topViewController(), below);
        QCOMPARE(!nav->isNavigationBarHidden(), barBelow);
        const QString popped = sidesDiffer(popping, {top(nav), backAt, aboveAtRest, leavingAt});
        QVERIFY2(popped.isEmpty(), qPrintable("pop: " + popped));
        // Back at rest, the screen below looks as it did.
        w->comeToRest();
        QCOMPARE(sidesDiffer(top(nav), {belowAtRest, 0, belowAtRest, 0}), QString());
    }

    // A push to a screen under the same bar, and the pop: the bar's items
    // change in no frame before the screens move (the leaving screen's fade
    // out as they slide), and at rest each screen has its own.
    void aSharedBarChangesWithTheScreens_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("资讯 > 更多") << "LMRNewsViewController"
                                     << "LMRNewsMoreViewController";
        QTest::newRow("社区 > 榜") << "LMRDailyViewController"
                                   << "LMRPaintingLeaderboardViewController";
    }
    void aSharedBarChangesWithTheScreens() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        platform::NavigationController* nav = w->nav;
        platform::Scheduler& clock = platform::Scheduler::instance();
        // Frame by frame through a slide: the bar as `before` while the
        // screen on the right still stands at `start`.
        const auto ahead = [&](QWidget* right, int start, const QImage& before) -> QString {
            for (int t = 0; t < 350; t += 16) {
                if (t) clock.advance(16);
                if (right->x() == start && top(nav) != before)
                    return QStringLiteral("the bar changed at %1 ms, the screen at x = %2").arg(t).arg(start);
            }
            return {};
        };
        platform::ViewController* below = shell::ScreenRegistry::make(from);
        nav->pushViewController(below, false);
        w->comeToRest();
        const QImage belowAtRest = top(nav);
        platform::ViewController* above = shell::ScreenRegistry::make(to);
        nav->pushViewController(above, true);
        const QString pushing = ahead(above->view(), nav->view()->width(), belowAtRest);
        QVERIFY2(pushing.isEmpty(), qPrintable("push: " + pushing));
        w->comeToRest();
        const QImage aboveAtRest = top(nav);
        QVERIFY(aboveAtRest != belowAtRest);

        nav->popViewController(true);
        const QString popping = ahead(above->view(), 0, aboveAtRest);
        QVERIFY2(popping.isEmpty(), qPrintable("pop: " + popping));
        w->comeToRest();
        QCOMPARE(top(nav), belowAtRest);
    }

    // The painter page's bar fades in over its header as before: clear at
    // the top after the trip too.
    void thePainterPageKeepsItsClearBar() {
        platform::ViewController* screen =
            shell::ScreenRegistry::make("LMRUserOriginalInfoViewController", {{"uid", 5}});
        w->nav->pushViewController(screen, false);
        TRY_VERIFY(hasItem(screen, QStringLiteral("看ta的日常")));
        roundTrip(w->nav);
        QVERIFY(!w->nav->isNavigationBarHidden());
        TRY_VERIFY(hasItem(screen, QStringLiteral("看ta的日常")));
        auto* overlay = qobject_cast<platform::View*>(NavigationBarCustom::overlay(w->nav->navigationBar()));
        QVERIFY(overlay);
        QCOMPARE(overlay->backgroundColor().alphaF(), 0.0); // clear over the header at the top
    }

    // The quick action's paintings screen is the root of a stack of its own,
    // presented over the tabs: its "取消" is the only way out.
    void theQuickActionScreenKeepsItsWayOut() {
        LMRShortcutManager::handleShortcut({QStringLiteral("Original"), {}, {}});
        platform::Scheduler::instance().advance(1000);
        auto* stack = qobject_cast<platform::NavigationController*>(w->nav->presentedViewController());
        QVERIFY(stack);
        platform::ViewController* paintings = stack->topViewController();
        QVERIFY(hasItem(paintings, QStringLiteral("取消")));

        roundTrip(stack);
        QCOMPARE(stack->topViewController(), paintings);
        QVERIFY(!stack->isNavigationBarHidden());
        QVERIFY(stack->navigationBar()->isVisible());
        QVERIFY(hasItem(paintings, QStringLiteral("取消")));
        QVERIFY(hasItem(paintings, QStringLiteral("排行")));
        QVERIFY(hasItem(paintings, QStringLiteral("标签")));
    }
};

LUMORA_TEST(NavigationBarTest)
#include "tst_navigation_bar.moc"
