#include "OriginalsTestKit.h"

#include "accounts/AccountsModule.h"
#include "community/CommunityModule.h"
#include "daily_news/DailyNewsModule.h"
#include "platform/ui/View.h"
#include "shell/LMRShortcutManager.h"
#include "shell/ScreenRegistry.h"
#include "shell/ViewCategories.h"
#include "support/Pictures.h"
#include "support/TestRegistry.h"

using namespace originals_kit;
using testsupport::FakeReply;

namespace {
// A page that draws its own header: it hides the navigation bar whenever it
// comes on screen and leaves it hidden.
const QString kBarHidingPage = QStringLiteral("LMROtherUserCenterViewController");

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
        if (!item.isEmpty()) QTRY_VERIFY(hasItem(screen, item));
    }

    // The painter page's bar fades in over its header as before: clear at
    // the top after the trip too.
    void thePainterPageKeepsItsClearBar() {
        platform::ViewController* screen =
            shell::ScreenRegistry::make("LMRUserOriginalInfoViewController", {{"uid", 5}});
        w->nav->pushViewController(screen, false);
        QTRY_VERIFY(hasItem(screen, QStringLiteral("看ta的日常")));
        roundTrip(w->nav);
        QVERIFY(!w->nav->isNavigationBarHidden());
        QTRY_VERIFY(hasItem(screen, QStringLiteral("看ta的日常")));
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
