/*
 * Tests the picture home screen against a fake server held by a fresh albums::World for each test.
 * init gives the themes, album-list and leaderboard paths their default replies, and cleanup drops
 * the world. Most tests call showHome to put the screen on a navigation stack and aim the world's
 * list at the latest-albums collection. They then drive title taps, notifications, cached values
 * and scheduler time, and check which of the four pages shows, which requests went out and how the
 * lists' load states change. recommendedPages and comeBack are the shared helpers: one counts
 * recommended-page requests, the other covers and uncovers the screen.
 */
#include "AlbumsTestKit.h"
#include "support/Patience.h"

#include "core/Coerce.h"
#include "pictures/LMRMainViewController.h"
#include "pictures/LMRPropertyTestViewController.h"
#include "pictures/LMRTagsListCollectionView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "shell/LMRAnalysisWebView.h"
#include "shell/LMROpenScreenView.h"
#include "shell/LMRTabBarController.h"
#include "shell/Palette.h"
#include "shell/PictureSearchBar.h"
#include "shell/ScreenRegistry.h"
#include "support/TestRegistry.h"

#include <QWebEngineView>

using albums::albumsFrom;
using albums::kSpecial;
using albums::page;
using testsupport::FakeReply;

class PictureHomeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<albums::World> w;
    // Null until a test builds the screen, either through showHome or with its own stack.
    LMRMainViewController* home = nullptr;
    // Pages of the recommended list: the album requests that carry `gender`.
    int recommendedPages() const {
        // Latest-page and recommended-page requests share the kSpecial path, so only the `gender`
        // query tells them apart. For example, one latest request plus two recommended ones gives
        // 2.
        int n = 0;
        for (const auto& r : w->api.requests(kSpecial))
            n += r.hasQuery("gender") ? 1 : 0;
        return n;
    }

    void showHome() {
        // The world's list is pointed at the latest collection so that w->shownIds and w->settled
        // read that page; the layout pass settles geometry before any check.
        home = new LMRMainViewController;
        w->showStack(home);
        w->list = home->allCollectionView();
        QVERIFY(w->list);
        w->list->layoutIfNeeded();
    }
    // Another screen on top and back again.
    void comeBack() {
        // Pushing and popping without animation makes the home screen disappear and reappear;
        // advancing the shared scheduler 10 ms lets work scheduled on the way back run before the
        // caller checks.
        w->nav->pushViewController(new platform::ViewController, false);
        w->nav->popViewController(false);
        platform::Scheduler::instance().advance(10);
    }
    // A null page counts as not shown; isHidden reads only the widget's own flag, not its
    // ancestors'.
    bool shows(QWidget* page) const { return page && !page->isHidden(); }

private slots:
    void init() {
        // The kSpecial reply is a page of three albums whose ids read 20, 19, 18; tests may
        // register another reply for the same path to replace it.
        w = std::make_unique<albums::World>();
        w->api.on("GET", "/picture/theme", FakeReply::json(QByteArray(R"({"code":1,"data":[]})")));
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(20, 3))));
        w->api.on("GET", "/api/leaderboard", FakeReply::json(QByteArray(R"({"code":1,"data":[]})")));
    }
    void cleanup() { w.reset(); }

    void pageViewsAreCountedAsTheAlbumsAndAsTheThemes() {
        showHome();
        QStringList urls;
        // Only direct children of the home view are counted; each counter is a 1x1 view at
        // (-1,-1), out of sight. They are listed in child order: the album counter first, then the
        // themes counter.
        for (auto* counter : home->view()->findChildren<LMRAnalysisWebView*>(Qt::FindDirectChildrenOnly)) {
            QCOMPARE(counter->geometry(), QRect(-1, -1, 1, 1));
            urls << counter->requestURL();
        }
        QCOMPARE(urls, (QStringList{w->url("/picture/special"), w->url("/picture/theme")}));
        // The screen's own analysisWebView accessor returns the themes counter, not the album one.
        QCOMPARE(home->analysisWebView()->requestURL(), w->url("/picture/theme"));
    }

    // As at launch: the counters' pages, and the web engine with them, wait
    // until the window has drawn its first frame.
    void pageViewCountersLoadOnlyAfterTheFirstFrame() {
        // The first-frame mark is cleared so that the gate is armed again, and the stack is built
        // by hand so that the window is not yet shown.
        platform::Window::forgetFirstFrame();
        home = new LMRMainViewController;
        w->window = new platform::Window;
        w->nav = new platform::NavigationController(home);
        w->window->setRootViewController(w->nav);
        const auto counters = home->view()->findChildren<LMRAnalysisWebView*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(counters.size(), 2);
        for (auto* counter : counters)
            QVERIFY(!counter->findChild<QWebEngineView*>());
        // After the window is shown, TRY_VERIFY polls until each counter has created its web
        // engine view.
        w->window->makeKeyAndVisible();
        for (auto* counter : counters)
            TRY_VERIFY(counter->findChild<QWebEngineView*>());
    }

    void atLaunchTheLatestPageShowsItsCachedAlbumsBeforeTheFirstPage() {
        // Seeds the shared latest-albums store with albums 30 and 29, which the page shows before
        // its first reply arrives.
        QList<LMRPhotoListModelPtr>& held = pictures::LatestAlbums::shared().albums();
        for (const auto& a : albumsFrom(30, 2))
            held << std::make_shared<LMRPhotoListModel>(a.toVariantMap());
        // A 300 ms delay on the first page leaves time to observe the cached albums before they
        // are replaced.
        auto slow = FakeReply::json(page(albumsFrom(20, 3)));
        slow.delayMs = 300;
        w->api.on("GET", kSpecial, slow);
        showHome();
        QVERIFY(shows(home->allCollectionView()));
        QVERIFY(!shows(home->themeCollectionView()) && !shows(home->recommendView()) &&
                !shows(home->leaderboardCollectionView()));
        QCOMPARE(home->allBtn()->titleColor(), QColor("#0596EB"));
        QCOMPARE(home->themeBtn()->titleColor(), QColor("#9CC8E6"));
        // Cached ids show first; once the list settles, the served page (20, 19, 18) takes their
        // place.
        QCOMPARE(w->shownIds(), (QStringList{"30", "29"}));
        QVERIFY(w->settled());
        QCOMPARE(w->shownIds(), (QStringList{"20", "19", "18"}));
        // The four titles sit in the navigation bar.
        QWidget* titleView = home->navigationItem()->titleView();
        // The title view is 245x44 and the leaderboard title sits at x 190 with width 50, inside
        // it.
        QCOMPARE(titleView->size(), QSize(245, 44));
        QCOMPARE(home->leaderboardBtn()->geometry(), QRect(190, 9, 50, 26));
        QCOMPARE(home->leaderboardBtn()->title(), QString("排行榜"));
    }

    void eachTitleShowsItsPage_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("shown"); // 0 recommended, 1 themes, 2 latest, 3 leaderboard
        // Each row is a type passed to toggleType and the index of the page expected to show, in
        // the order of the pages list in the test body. Types 7 and -1 have no page of their own
        // and fall back to the latest page, index 2.
        QTest::newRow("推荐") << 0 << 0;
        QTest::newRow("主题") << 1 << 1;
        QTest::newRow("全部") << 2 << 2;
        QTest::newRow("排行榜") << 3 << 3;
        QTest::newRow("no such page") << 7 << 2;
        QTest::newRow("negative") << -1 << 2;
    }
    void eachTitleShowsItsPage() {
        QFETCH(int, type);
        QFETCH(int, shown);
        showHome();
        home->toggleType(type);
        const QList<QWidget*> pages{home->recommendView(), home->themeCollectionView(),
                                    home->allCollectionView(), home->leaderboardCollectionView()};
        const QList<platform::Button*> buttons{home->recommendBtn(), home->themeBtn(), home->allBtn(),
                                               home->leaderboardBtn()};
        // Exactly one page shows, and only its title button has the highlighted colour; the other
        // three keep the plain one.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(shows(pages[i]), i == shown);
            QCOMPARE(buttons[i]->titleColor(), QColor(i == shown ? "#0596EB" : "#9CC8E6"));
        }
    }

    // The themes page is built before the screen gives it its size; its search
    // bar spans the page once shown, field and all.
    void theThemesSearchBarSpansThePage() {
        showHome();
        home->toggleType(1);
        auto* themes = home->themeCollectionView();
        themes->layoutIfNeeded();
        auto* bar = themes->findChild<PictureSearchBar*>();
        QVERIFY(bar);
        // The bar is 24 px narrower than the page. The width above 300 shows the page took the
        // screen's size rather than the size it was built with.
        QCOMPARE(bar->width(), themes->width() - 24);
        QVERIFY(themes->width() > 300);
        auto* field = bar->searchField();
        TRY_VERIFY(field->isVisible());
        // The field is inset 8 px on every side of the bar and uses the palette's Body text size.
        QCOMPARE(field->geometry(), bar->rect().adjusted(8, 8, -8, -8));
        QCOMPARE(field->font().pixelSize(), int(palette::TextSize::Body));
    }

    void withoutATestResultTheRecommendedPageInvitesToTheTest() {
        showHome();
        // With no test result cached, the recommended page shows the invitation subview instead of
        // its list.
        home->recommendTap();
        QVERIFY(shows(home->recommendSubView()));
        QVERIFY(!shows(home->recommendCollectionView()));
        // Tapping the start button and advancing the scheduler 500 ms lets the push finish, so the
        // property test screen is on top.
        home->recommendSubView()->findChild<platform::Button*>("startTestBtn")->click();
        platform::Scheduler::instance().advance(500);
        QVERIFY(qobject_cast<LMRPropertyTestViewController*>(w->nav->topViewController()));
    }

    // A result 0 counts like any other; the change flag asks for a fresh
    // first page once and is then reset.
    void comingBackToTheRecommendedPageFollowsTheTestResult_data() {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("pagesSent");
        // Result 4 with the change flag 1 sends one fresh page; result 0 with the flag 0 sends
        // none.
        QTest::newRow("other group") << QVariant(4) << 1 << 1;
        QTest::newRow("same group") << QVariant(0) << 0 << 0;
    }
    void comingBackToTheRecommendedPageFollowsTheTestResult() {
        QFETCH(QVariant, result);
        QFETCH(int, changed);
        QFETCH(int, pagesSent);
        showHome();
        home->recommendTap();
        // The list asks for its first page once, when it is made.
        QVERIFY(w->api.waitFor(1, kSpecial));
        QVERIFY(
            QTest::qWaitFor([&] { return home->recommendCollectionView()->loadStatus() == LoadState::Idle; },
                            testsupport::kPatienceMs));
        // Taken once the first recommended page has loaded, so only pages asked for after coming
        // back are counted.
        const int before = recommendedPages();
        // Both values are saved before comeBack, because the screen reads them as it reappears.
        CacheManager::saveValue(result, LMRConstant::KeyPropertyGender);
        CacheManager::saveValue(changed, LMRConstant::KeyPhotoListGenderChanged);
        comeBack();
        // A page asked for puts the list in its loading state at once.
        QCOMPARE(home->recommendCollectionView()->loadStatus(),
                 pagesSent ? LoadState::Loading : LoadState::Idle);
        QVERIFY(QTest::qWaitFor([&] { return recommendedPages() == before + pagesSent; },
                                testsupport::kPatienceMs));
        // The flag is 0 afterwards in both rows: reset when it asked for a page, left at 0
        // otherwise.
        QCOMPARE(coerce::toInt(CacheManager::valueForKey(LMRConstant::KeyPhotoListGenderChanged)), 0);
        QVERIFY(shows(home->recommendCollectionView()));
        QVERIFY(!shows(home->recommendSubView()));
        QVERIFY(
            QTest::qWaitFor([&] { return home->recommendCollectionView()->loadStatus() == LoadState::Idle; },
                            testsupport::kPatienceMs));
        // A second return with the flag already reset must not ask again, so the list stays idle.
        comeBack();
        QCOMPARE(home->recommendCollectionView()->loadStatus(), LoadState::Idle);
    }

    void theLeaderboardLoadsOnItsFirstShowingOnly() {
        // Leaderboard, then latest, then leaderboard again: the second showing must not send
        // another request.
        showHome();
        home->leaderBoardTap();
        home->allTap();
        home->leaderBoardTap();
        // The status is Loading straight after the taps because the single request is still
        // unanswered.
        QCOMPARE(home->leaderboardCollectionView()->requestStatus(), LoadState::Loading);
        QVERIFY(w->api.waitForAnswered(1, "/api/leaderboard"));
        QVERIFY(w->api.waitForQuiet());
        // Counted after the server goes quiet, so a late duplicate would still show up.
        QCOMPARE(w->api.count("/api/leaderboard"), 1);
        QVERIFY(home->loadLeaderboardCollectionView());
    }

    void signingInOrOutReloadsTheThemesWhateverPageShows() {
        showHome();
        QVERIFY(w->api.waitFor(1, "/picture/theme"));
        QVERIFY(w->api.waitForQuiet());
        // Taken after the first load settles, so the baseline includes the themes request made
        // when the screen appeared.
        const int before = w->api.count("/picture/theme");
        auto& center = platform::NotificationCenter::defaultCenter();
        // Login reloads the themes while the latest page shows; logout does so again after the
        // leaderboard is brought up, so the page on screen makes no difference.
        center.post(LMRConstant::NotificationLoginSuccess, QVariantMap{{"mode", "email"}});
        QVERIFY(w->api.waitFor(before + 1, "/picture/theme"));
        home->leaderBoardTap();
        center.post(LMRConstant::NotificationLogoutSuccess);
        QVERIFY(w->api.waitFor(before + 2, "/picture/theme"));
    }

    // The first tab of the shell, under the start screen until it fades.
    void theAlbumsTabOpensUnderTheStartScreen() {
        // Overrides the album page with albums 12 down to 7 and serves a start-up slider reply.
        w->api.on("GET", kSpecial, FakeReply::json(page(albumsFrom(12, 6))));
        w->api.on("GET", "/startup/slider", FakeReply::json(albums::sliderShowing(4)));
        auto* tabs = new LMRTabBarController;
        w->window = new platform::Window;
        w->window->setRootViewController(tabs);
        w->window->makeKeyAndVisible();
        // The first tab is expected to be a navigation controller whose root is the home screen;
        // value(0) gives null on an empty list, and QVERIFY catches that.
        w->nav = qobject_cast<platform::NavigationController*>(tabs->viewControllers().value(0));
        QVERIFY(w->nav);
        home = qobject_cast<LMRMainViewController*>(w->nav->viewControllers().value(0));
        QVERIFY(home);
        w->list = home->allCollectionView();
        QVERIFY(w->list);
        // A QPointer turns null if the start screen is deleted after fading, so the later check
        // accepts either a deleted or a hidden view.
        QPointer<LMROpenScreenView> start = tabs->view()->findChild<LMROpenScreenView*>();
        QVERIFY(start && start->isVisible());
        QVERIFY(w->settled());
        // Two covers must be shown while the start screen is still on top.
        QVERIFY(w->coversShown(2));
        // Advances past the show and fade durations with 100 ms to spare.
        platform::Scheduler::instance().advance(LMROpenScreenView::kShowMs + LMROpenScreenView::kFadeMs +
                                                100);
        TRY_VERIFY(!start || !start->isVisible());
        // A screenshot of the finished window must be saved and its path returned.
        QVERIFY(!testsupport::saveScreenshot(w->window, "albums-latest").isEmpty());
    }
};

LUMORA_TEST(PictureHomeTest)
#include "tst_picture_home.moc"
