/*
 * Tests the picture themes screens against a fake API: the themes grid, a theme's paged album
 * list, searches, and the download sheet on artbook cards. Before each test, init creates a fresh
 * home, the fake API and services, an alert recorder and a manual scheduler, and cleanup takes
 * them down again. host puts a screen into a new navigation controller in the shared window. until
 * polls a condition and steps the manual clock, so timers scheduled through the scheduler can
 * fire. Each test opens a screen, waits on its request status or data, then checks the requests
 * the fake API recorded and what is shown.
 */
#include "core/CacheManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "pictures/LMRBenZiListCollectionView.h"
#include "pictures/LMRPhotoBrowserViewController.h"
#include "pictures/LMRSearchResultListCollectionView.h"
#include "pictures/LMRSearchTagViewController.h"
#include "pictures/LMRTagViewController.h"
#include "pictures/LMRTagsListCollectionView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/LMRTipView.h"
#include "shell/ScreenRegistry.h"
#include "support/FakeApi.h"
#include "support/FakeServices.h"
#include "support/Patience.h"
#include "support/Pictures.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using testsupport::FakeReply;

namespace {
// Wraps a list of records in the shared envelope with the given code. The default code 1 is the
// success case; the "code 0" rows below expect the reply to be refused.
QByteArray reply(const QJsonArray& data, int code = 1) {
    return testsupport::envelope(data, code);
}

// coverImage is only added for a non-empty cover, so theme "5" in serveThemes has no key at all,
// and the grid must leave its coverImage empty (checked in the first test).
QJsonObject theme(const QJsonValue& id, const QString& name, int type, const QString& cover = {}) {
    QJsonObject t{{"id", id}, {"name", name}, {"type", type}};
    if (!cover.isEmpty()) t.insert("coverImage", cover);
    return t;
}

// images is always a one-element array holding the cover, even when the cover is empty. pan, panPw
// and cp feed the artbook download sheet.
QJsonObject album(qint64 id, const QString& title, qint64 postTime, const QString& cover,
                  const QString& pan = {}, const QString& panPw = {}, const QString& cp = {}) {
    return {{"id", id},
            {"title", title},
            {"images", QJsonArray{cover}},
            {"postTime", postTime},
            {"pan", pan},
            {"panPw", panPw},
            {"cp", cp}};
}

} // namespace

class ThemesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshHome> home;
    // Replaced in every init, so routes set with on and onSequence and the request counts only
    // last for one test.
    std::unique_ptr<testsupport::FakeApi> api;
    std::unique_ptr<testsupport::FakeServices> services;
    // Tests read the alerts it records (last, count) and press their buttons by title with tap,
    // with no real dialog shown.
    std::unique_ptr<platform::RecordingAlertPresenter> alerts;
    // Owned by the test: created in init and deleted first in cleanup. navigation is replaced on
    // every host call.
    platform::Window* window = nullptr;
    platform::NavigationController* navigation = nullptr;

    // Absolute URL on the fake API, so cover URLs and the web view's requestURL can be compared as
    // exact strings.
    QString url(const QString& path) const { return api->baseUrl() + path; }

    // Each call builds a new navigation controller as the window's root. processEvents lets
    // showing the window take effect before the test checks anything.
    void host(platform::ViewController* screen) {
        navigation = new platform::NavigationController(screen);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        QCoreApplication::processEvents();
    }

    // Each look that finds `done` not yet true moves the manual clock on by 100 ms.
    template <class F> static bool until(F done) {
        return QTest::qWaitFor(
            [&] {
                if (done()) return true;
                // Needed because init puts the scheduler in manual mode: without this step, timers
                // scheduled through it would never fire and the wait would run until kPatienceMs.
                platform::Scheduler::instance().advance(100);
                return false;
            },
            testsupport::kPatienceMs);
    }

    // Five themes in a fixed order that the tap test indexes by position: 0 type 1 with numeric id
    // 7, 1 type 2, 2 and 3 type 3 with ids "19" and "5", and 4 type 4. Theme "5" has no cover.
    void serveThemes() {
        api->on("GET", "/picture/theme",
                FakeReply::json(
                    reply({theme(7, "风景", 1, url("/c/1.jpg")), theme("12", "会员", 2, url("/c/2.jpg")),
                           theme("19", "本子", 3, url("/c/3.jpg")), theme("5", "合集", 3),
                           theme("30", "未知", 4, url("/c/4.jpg"))})));
    }

    // Returns null when the registry makes something other than an LMRTagViewController. Otherwise
    // it waits until the grid is idle with all five themes. The result of that wait is not checked
    // here, so callers verify the grid themselves. layoutIfNeeded is needed so
    // cellForItemAtIndexPath finds cells.
    LMRTagsListCollectionView* openThemes(LMRTagViewController** out = nullptr) {
        serveThemes();
        pictures::registerThemesScreens();
        auto* screen =
            dynamic_cast<LMRTagViewController*>(shell::ScreenRegistry::make("LMRTagViewController"));
        if (!screen) return nullptr;
        host(screen);
        if (out) *out = screen;
        auto* grid = screen->tagsListCollectionView();
        until([&] { return grid->requestStatus() == LoadState::Idle && grid->tagsData().size() == 5; });
        grid->layoutIfNeeded();
        return grid;
    }

    // Null when the top screen is not a search-tag screen, as after a tap that only raised an
    // alert or did nothing.
    LMRSearchTagViewController* pushed() const {
        return dynamic_cast<LMRSearchTagViewController*>(navigation->topViewController());
    }

    // Pushes the screen, without animation, over a plain root, so it sits second in the stack as
    // it would after a tap. Its loading then starts with the window already shown.
    LMRSearchTagViewController* openList(LMRSearchTagViewController* screen) {
        host(new platform::ViewController);
        navigation->pushViewController(screen, false);
        QCoreApplication::processEvents();
        return screen;
    }

private slots:
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        api = std::make_unique<testsupport::FakeApi>();
        // Sends every host to the fake, so the image URLs and the API calls made by the screens
        // all land on recorded routes.
        api->useForAllHosts();
        services = std::make_unique<testsupport::FakeServices>();
        alerts = std::make_unique<platform::RecordingAlertPresenter>();
        platform::Scheduler::instance().reset();
        // From here on, timers advance only through until's steps.
        platform::Scheduler::instance().setManual(true);
        // An empty token means signed out. The tap test swaps in "AK-1" for the signed-in rows.
        Session::restore(Session::currentUser(), QString());
        // Every cover URL answers with the same 160×150 solid-colour JPEG, so cover loads succeed
        // and screenshots are stable.
        for (const char* path : {"/c/1.jpg", "/c/2.jpg", "/c/3.jpg", "/c/4.jpg"})
            api->on("GET", path,
                    FakeReply::raw(testsupport::jpeg(QColor(60, 120, 200), 160, 150), "image/jpeg"));
        window = new platform::Window;
    }
    void cleanup() {
        // The window goes first, so its screens are gone before the fake services and API they
        // used are reset.
        delete window;
        window = nullptr;
        // Clears this viewer's registration so it does not carry into the next test.
        shell::ScreenRegistry::remove("LMRPhotoBrowserViewController");
        Session::restore(Session::currentUser(), QString());
        alerts.reset();
        services.reset();
        api.reset();
        home.reset();
        platform::Scheduler::instance().setManual(false);
    }

    void theGridShowsEveryKindOfThemeAndCachesThem() {
        // Starts with no cached themes, so the cache checked further down can only come from this
        // load.
        QVERIFY(!CacheManager::hasCache(LMRConstant::KeyTags));
        LMRTagViewController* screen = nullptr;
        auto* grid = openThemes(&screen);
        QVERIFY(grid);
        QCOMPARE(screen->title(), QString("主题"));
        QCOMPARE(screen->analysisWebView()->requestURL(), url("/picture/theme"));
        // The analysis web view is kept off-screen at 1×1 while it still loads the theme URL.
        QCOMPARE(screen->analysisWebView()->geometry(), QRect(-1, -1, 1, 1));
        const auto request = api->last("/picture/theme");
        QCOMPARE(request.method, QString("GET"));
        QCOMPARE(request.queryKeys(), (QStringList{"ak", "channel", "dk", "os", "v"}));
        QVERIFY(!request.header("user-agent").isEmpty());

        QCOMPARE(grid->numberOfItemsInSection(0), 5);
        auto* first = static_cast<LMRTagsListCollectionViewCell*>(grid->cellForItemAtIndexPath({0, 0}));
        QCOMPARE(first->tagsModel()->tid, QString("7")); // a numeric id becomes its text
        QCOMPARE(first->size(), QSize(170, 160));        // (375 - 35) / 2, then 16/17 of that
        QCOMPARE(grid->contentOffset().y(), 44.0);       // the search bar starts hidden
        QCOMPARE(grid->tagsData().at(3)->coverImage, QString());
        QList<bool> locks;
        for (int i = 0; i < 5; ++i)
            locks << !static_cast<LMRTagsListCollectionViewCell*>(grid->cellForItemAtIndexPath({0, i}))
                          ->lock()
                          ->isHidden();
        // Signed out, only the type 2 theme at index 1 shows its lock, and the lock must have an
        // image.
        QCOMPARE(locks, (QList<bool>{false, true, false, false, false}));
        QVERIFY(!static_cast<LMRTagsListCollectionViewCell*>(grid->cellForItemAtIndexPath({0, 1}))
                     ->lock()
                     ->image()
                     .isNull());

        // The grid writes what it loaded to the cache in server order; index 1 is the type 2 theme
        // and index 2 is "本子".
        const auto cached = CacheManager::records<LMRTagsModel>(LMRConstant::KeyTags);
        QCOMPARE(cached.size(), 5);
        QCOMPARE(cached.at(1)->type, 2);
        QCOMPARE(cached.at(2)->name, QString("本子"));
        // Waits for the first cover so the screenshot and the pixel checks see a loaded card.
        until([&] { return !first->coverImage()->image().isNull(); });
        testsupport::saveScreenshot(window, "themes-grid");

        // Rounded card corners: the corner pixel shows the grid behind the card.
        const QImage shot = window->grab().toImage();
        const QPoint corner = first->mapTo(window, QPoint(0, 0));
        // The pixel just left of the card is grid background. A square corner would differ from
        // it, while the mid-point of the top edge must differ because the card is drawn there.
        const QRgb behind = shot.pixel(corner - QPoint(1, 0));
        QCOMPARE(shot.pixel(corner), behind);
        QVERIFY(shot.pixel(corner + QPoint(first->width() / 2, 0)) != behind);
    }

    void aReplyThatIsNotASuccessKeepsTheCachedThemes_data() {
        QTest::addColumn<FakeReply>("answer");
        QTest::addColumn<int>("status");
        // "code 0" and the rows where data is not a list expect status 2. An unreadable body and a
        // 500 expect status 3.
        QTest::newRow("code 0") << FakeReply::json(reply({theme("1", "新", 1)}, 0)) << 2;
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << 3;
        QTest::newRow("server error") << FakeReply::json(QByteArray("{}"), 500) << 3;
        QTest::newRow("data an object")
            << FakeReply::json(QByteArray(R"({"code":1,"data":{"id":"1"}})")) << 2;
        QTest::newRow("data a text") << FakeReply::json(QByteArray(R"({"code":1,"data":"x"})")) << 2;
    }
    void aReplyThatIsNotASuccessKeepsTheCachedThemes() {
        QFETCH(FakeReply, answer);
        QFETCH(int, status);
        // Seeds the cache with one old theme before the screen exists, so the grid starts from it
        // and a bad reply must leave it in place.
        auto old = std::make_shared<LMRTagsModel>(QVariantMap{{"id", "3"}, {"name", "旧"}, {"type", 1}});
        QVERIFY(CacheManager::saveRecords(QList<LMRTagsModelPtr>{old}, LMRConstant::KeyTags));
        pictures::registerThemesScreens();
        api->on("GET", "/picture/theme", answer);
        auto* screen =
            static_cast<LMRTagViewController*>(shell::ScreenRegistry::make("LMRTagViewController"));
        host(screen);
        auto* grid = screen->tagsListCollectionView();
        // Waits only for the status to leave Loading, so each row's final status can be compared.
        QVERIFY(until([&] { return grid->requestStatus() != LoadState::Loading; }));
        QCOMPARE(grid->requestStatus(), LoadState(status));
        QCOMPARE(grid->tagsData().size(), 1);
        QCOMPARE(grid->tagsData().at(0)->name, QString("旧"));
        // The cache must not be overwritten by the failed reply either.
        QCOMPARE(CacheManager::records<LMRTagsModel>(LMRConstant::KeyTags).at(0)->name, QString("旧"));
    }

    void aTapActsByTheThemesType_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("signedIn");
        // Rows name the item by position in serveThemes. "benzi" applies only to collection id 19;
        // collection 5 opens a plain album list. An empty value means no screen and no alert.
        QTest::addColumn<QString>("opens"); // "album", "benzi", "alert" or ""
        QTest::newRow("open theme") << 0 << false << "album";
        QTest::newRow("sign-in theme, signed out") << 1 << false << "alert";
        QTest::newRow("sign-in theme, signed in") << 1 << true << "album";
        QTest::newRow("collection 19") << 2 << false << "benzi";
        QTest::newRow("collection 5") << 3 << false << "album";
        QTest::newRow("type 4") << 4 << true << "";
    }
    void aTapActsByTheThemesType() {
        QFETCH(int, item);
        QFETCH(bool, signedIn);
        QFETCH(QString, opens);
        // "AK-1" stands for a signed-in session; an empty token for signed out.
        Session::restore(Session::currentUser(), signedIn ? "AK-1" : "");
        auto* grid = openThemes();
        QVERIFY(grid);
        const auto tag = grid->tagsData().at(item);
        // Calls the delegate method directly, so selection is tested without hit-testing a cell.
        grid->didSelectItemAtIndexPath(grid, {0, item});
        QCoreApplication::processEvents();
        auto* screen = pushed();
        QCOMPARE(alerts->count(), opens == "alert" ? 1 : 0);
        QCOMPARE(screen != nullptr, opens == "album" || opens == "benzi");
        // Rows that open nothing stop here, after checking that neither a screen nor a stray alert
        // appeared.
        if (!screen) return;
        QCOMPARE(screen->tid(), tag->tid);
        QCOMPARE(screen->themeTitle(), tag->name);
        QCOMPARE(screen->benzi(), opens == "benzi");
        QCOMPARE(screen->benziCollectionView()->isVisible(), opens == "benzi");
        // The pushed screen titles itself with the theme name inside # marks, e.g. "#风景#".
        QCOMPARE(screen->title(), QString("#%1#").arg(tag->name));
    }

    void theSignInAlertLeadsToSignInAndSignInReloadsTheGrid() {
        auto* grid = openThemes();
        QVERIFY(grid);
        grid->didSelectItemAtIndexPath(grid, {0, 1});
        // Tapping the sign-in theme while signed out raises this alert; its single button leads to
        // the login screen.
        QCOMPARE(alerts->last().message, QString(" (。・`ω´・)该主题需要登录才能查看"));
        QCOMPARE(alerts->last().buttons, QStringList{"赶紧登录"});
        QVERIFY(alerts->tap("赶紧登录"));
        QCoreApplication::processEvents();
        auto* presented =
            dynamic_cast<platform::NavigationController*>(navigation->presentedViewController());
        QVERIFY(presented);
        QCOMPARE(shell::screenNameOf(presented->topViewController()), QString("LMRLoginViewController"));
        // The login screen is dismissed by hand. The session change and the notification below
        // stand in for a real sign-in.
        navigation->dismissViewController(false);

        // Counting before the notifications proves each one triggers its own new themes request:
        // one after sign-in and a second after logout.
        const int before = api->count("/picture/theme");
        Session::restore(Session::currentUser(), "AK-2");
        platform::NotificationCenter::defaultCenter().post(LMRConstant::NotificationLoginSuccess);
        QVERIFY(api->waitFor(before + 1, "/picture/theme"));
        QVERIFY(until([&] { return grid->requestStatus() == LoadState::Idle; }));
        grid->layoutIfNeeded();
        // With a token the type 2 lock is hidden. After logout at 282 it must show again.
        QVERIFY(static_cast<LMRTagsListCollectionViewCell*>(grid->cellForItemAtIndexPath({0, 1}))
                    ->lock()
                    ->isHidden());
        Session::restore(Session::currentUser(), QString());
        platform::NotificationCenter::defaultCenter().post(LMRConstant::NotificationLogoutSuccess);
        QVERIFY(api->waitFor(before + 2, "/picture/theme"));
        QVERIFY(until([&] { return grid->requestStatus() == LoadState::Idle; }));
        grid->layoutIfNeeded();
        QVERIFY(!static_cast<LMRTagsListCollectionViewCell*>(grid->cellForItemAtIndexPath({0, 1}))
                     ->lock()
                     ->isHidden());
    }

    void aThemesAlbumsArePagedAndOpenTheViewer() {
        QList<FakeReply> pages;
        QJsonArray first;
        // First page: ids 100 to 95 with postTime 1500000000 to 1499999995, newest first.
        for (int i = 0; i < 6; ++i)
            first.append(album(100 - i, QString("图集%1").arg(i), 1500000000 - i, url("/c/1.jpg")));
        pages << FakeReply::json(reply(first))
              << FakeReply::json(reply({album(50, "末", 1400000000, url("/c/2.jpg"))}))
              << FakeReply::json(reply({}));
        // Replies are served in order: six albums, then one, then an empty page.
        api->onSequence("GET", "/picture/themePicture", pages);
        auto* screen = new LMRSearchTagViewController;
        screen->themePicture("12");
        screen->setThemeTitle("会员");
        openList(screen);
        auto* list = screen->searchResultListCollectionView();
        QVERIFY(until(
            [&] { return list->pictureData().size() == 6 && list->requestStatus() == LoadState::Idle; }));
        auto r = api->last("/picture/themePicture");
        QCOMPARE(r.method, QString("GET"));
        QCOMPARE(r.queryKeys(), (QStringList{"ak", "channel", "dk", "os", "themeId", "v"}));
        QCOMPARE(r.queryValue("themeId"), QString("12"));
        // A theme's list shows a search bar whose placeholder names the theme in # marks.
        QVERIFY(list->showSearchBar());
        QCOMPARE(list->searchBar()->placeholder(), QString("搜索#会员#"));

        // Scrolling to exactly the bottom asks for the next page.
        list->setContentOffset(QPointF(0, list->contentSize().height() - list->boundsSize().height()));
        QVERIFY(until(
            [&] { return list->pictureData().size() == 7 && list->requestStatus() == LoadState::Idle; }));
        r = api->last("/picture/themePicture");
        // The cursor is the last loaded album, i = 5: id 100 − 5 = 95 and time 1500000000 − 5 =
        // 1499999995.
        QCOMPARE(r.queryValue("lastId"), QString("95"));
        QCOMPARE(r.queryValue("lastTime"), QString("1499999995"));
        QCOMPARE(r.queryValue("themeId"), QString("12"));

        // One point past the bottom asks for the third page. It is empty, which must set noMore.
        list->setContentOffset(QPointF(0, list->contentSize().height() - list->boundsSize().height() + 1));
        QVERIFY(until([&] { return list->noMore(); }));
        const int asked = api->count("/picture/themePicture");
        // Once noMore is set, reaching the bottom again must send no request, and the seven albums
        // stay as they are.
        list->setContentOffset(QPointF(0, list->contentSize().height() - list->boundsSize().height()));
        QVERIFY(api->waitForQuiet());
        QCOMPARE(api->count("/picture/themePicture"), asked);
        QCOMPARE(list->pictureData().size(), 7);

        list->didSelectItemAtIndexPath(list, {0, 2});
        auto* viewer = qobject_cast<LMRPhotoBrowserViewController*>(navigation->topViewController());
        QVERIFY(viewer);
        // Item 2 is the album with id 100 − 2 = 98, and the viewer opens on that id.
        QCOMPARE(viewer->dataID(), core::AlbumId(QString("98")));
    }

    // After a good first page, a next page that is refused, unreadable or
    // whose `data` is no list keeps the albums; only a refusal leaves the
    // list idle.
    void aBadPageKeepsAThemesAlbums_data() {
        QTest::addColumn<bool>("artbooks");
        QTest::addColumn<FakeReply>("answer");
        QTest::addColumn<int>("status");
        // Each row runs once for the plain album list (theme "12") and once for the artbook list
        // (theme "19").
        for (const bool artbooks : {false, true}) {
            const char* kind = artbooks ? "artbooks, " : "albums, ";
            QTest::addRow("%scode 0", kind)
                << artbooks << FakeReply::json(reply({album(1, "新", 1, "")}, 0)) << 2;
            QTest::addRow("%sdata an object", kind)
                << artbooks << FakeReply::json(QByteArray(R"({"code":1,"data":{"id":1}})")) << 2;
            // The artbooks are read raw: a body with no `code` 1 is a refusal.
            QTest::addRow("%snot JSON", kind)
                << artbooks << FakeReply::raw("<html>", "text/html") << (artbooks ? 2 : 3);
        }
    }
    void aBadPageKeepsAThemesAlbums() {
        QFETCH(bool, artbooks);
        QFETCH(FakeReply, answer);
        QFETCH(int, status);
        QJsonArray first;
        for (int i = 0; i < 6; ++i)
            first.append(album(100 - i, QString("图集%1").arg(i), 1500000000 - i, url("/c/1.jpg")));
        // A good first page, then the row's bad answer as the second page.
        api->onSequence("GET", "/picture/themePicture", {FakeReply::json(reply(first)), answer});
        auto* screen = new LMRSearchTagViewController;
        screen->themePicture(artbooks ? "19" : "12");
        screen->setBenzi(artbooks);
        openList(screen);
        LMRSearchResultListCollectionView* list =
            artbooks ? static_cast<LMRSearchResultListCollectionView*>(screen->benziCollectionView())
                     : screen->searchResultListCollectionView();
        QVERIFY(until(
            [&] { return list->pictureData().size() == 6 && list->requestStatus() == LoadState::Idle; }));
        list->setContentOffset(QPointF(0, list->contentSize().height() - list->boundsSize().height()));
        // Waits until the second reply has been delivered, so the status check below reflects how
        // it was handled.
        QVERIFY(api->waitForAnswered(2, "/picture/themePicture"));
        QVERIFY(until([&] { return list->requestStatus() != LoadState::Loading; }));
        QCOMPARE(list->requestStatus(), LoadState(status));
        QCOMPARE(list->pictureData().size(), 6);
        // noMore stays false after a bad page, so a later scroll can try again.
        QVERIFY(!list->noMore());
    }

    void searchTextReachesTheServerUnchanged_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("searchType");
        // Text with quotes, format specifiers, spaces, reserved query characters and shell
        // characters must reach the server exactly as typed. Only the "in a theme" row adds a
        // search type.
        QTest::newRow("quotes") << R"(say "hi" it's)"
                                << "";
        QTest::newRow("percent and format") << "100% %s %@ %n %d"
                                            << "";
        QTest::newRow("Chinese") << "风景 壁纸"
                                 << "";
        QTest::newRow("query characters, in a theme") << "a&b=c#d?e+f"
                                                      << "23";
        QTest::newRow("shell characters") << "`rm -rf`; $(id) | x"
                                          << "";
    }
    void searchTextReachesTheServerUnchanged() {
        QFETCH(QString, keyword);
        QFETCH(QString, searchType);
        api->on("GET", "/api/search",
                FakeReply::json(reply({album(9, "结果", 1500000000, url("/c/3.jpg")),
                                       album(8, "结果二", 1500000001, url("/c/4.jpg"))})));
        auto* screen = new LMRSearchTagViewController;
        // Both are set before the screen is shown, so the first request carries them.
        screen->search(keyword);
        screen->setSearchType(searchType);
        openList(screen);
        QVERIFY(api->waitFor(1, "/api/search"));
        const auto r = api->last("/api/search");
        QCOMPARE(r.method, QString("GET"));
        QCOMPARE(r.queryValue("keyword"), keyword);
        QCOMPARE(r.queryKeys(),
                 searchType.isEmpty() ? QStringList{"keyword"} : (QStringList{"keyword", "type"}));
        QCOMPARE(r.queryValue("type"), searchType);
        QCOMPARE(screen->title(), QString("#%1#").arg(keyword));
        auto* list = screen->searchResultListCollectionView();
        QVERIFY(until([&] { return list->pictureData().size() == 2; }));
        // Unlike a theme's list, a plain search result list has no search bar.
        QVERIFY(!list->showSearchBar());
        if (QTest::currentDataTag() == QByteArray("Chinese")) {
            list->layoutIfNeeded();
            auto* cell =
                static_cast<LMRSearchResultListCollectionViewCell*>(list->cellForItemAtIndexPath({0, 0}));
            until([&] { return !cell->coverImage()->image().isNull(); });
            testsupport::saveScreenshot(window, "search-result");
            // The title sits on a shade over the foot of the cover, not on the
            // list's own background.
            const QPoint inStrip(3, cell->height() - 3);
            const QColor shaded = cell->grab().toImage().pixelColor(inStrip);
            cell->titleLabel()->hide();
            const QColor cover = cell->grab().toImage().pixelColor(inStrip);
            cell->titleLabel()->show();
            // The shade keeps 1 − 110/255 ≈ 0.569 of the cover's colour. For the served cover (60,
            // 120, 200) that is about (34, 68, 114), allowing 3 per channel for JPEG error.
            const double keep = 1.0 - 110.0 / 255.0;
            QVERIFY2(std::abs(shaded.red() - cover.red() * keep) <= 3 &&
                         std::abs(shaded.green() - cover.green() * keep) <= 3 &&
                         std::abs(shaded.blue() - cover.blue() * keep) <= 3,
                     qPrintable(shaded.name() + " over " + cover.name()));
        }
    }

    void aHeaderSearchStaysInsideTheTheme_data() {
        QTest::addColumn<bool>("artbooks");
        QTest::newRow("album grid") << false;
        QTest::newRow("artbook list 23") << true;
    }
    void aHeaderSearchStaysInsideTheTheme() {
        QFETCH(bool, artbooks);
        // A one-album theme page, and an empty search reply so the pushed results screen can
        // settle.
        api->on("GET", "/picture/themePicture", FakeReply::json(reply({album(1, "一", 1, url("/c/1.jpg"))})));
        api->on("GET", "/api/search", FakeReply::json(reply({})));
        auto* screen = new LMRSearchTagViewController;
        screen->themePicture("23");
        screen->setThemeTitle("单行本");
        // Theme "23" with setDanxinben switches the screen to its artbook list, just as setBenzi
        // does for "19".
        screen->setDanxinben(artbooks);
        openList(screen);
        LMRSearchResultListCollectionView* list =
            artbooks ? static_cast<LMRSearchResultListCollectionView*>(screen->benziCollectionView())
                     : screen->searchResultListCollectionView();
        QVERIFY(until([&] { return list->requestStatus() == LoadState::Idle; }));
        list->searchBar()->setText("猫");
        // Searching from a theme's header pushes a new results screen that keeps the theme's id
        // "23" as its search type and the list style it came from.
        list->searchBarSearchButtonClicked();
        auto* results = pushed();
        QVERIFY(results && results != screen);
        QCOMPARE(results->benzi(), artbooks);
        QCOMPARE(results->searchType(), QString("23"));
        QVERIFY(api->waitFor(1, "/api/search"));
        QCOMPARE(api->last("/api/search").queryValue("type"), QString("23"));
        QCOMPARE(api->last("/api/search").queryValue("keyword"), QString("猫"));
        // Either list may be the one that loads, depending on the style the results screen was
        // given.
        QVERIFY(until([&] {
            return results->benziCollectionView()->requestStatus() == LoadState::Idle ||
                   results->searchResultListCollectionView()->requestStatus() == LoadState::Idle;
        }));
    }

    void anEmptySearchLoadsNothing() {
        auto* screen = new LMRSearchTagViewController;
        // An empty keyword makes the screen show the plain title "搜索" and send no request on any
        // path.
        screen->search("");
        openList(screen);
        QVERIFY(api->waitForQuiet());
        QCOMPARE(screen->title(), QString("搜索"));
        QCOMPARE(api->count(), 0);
    }

    void anArtbookCardCopiesItsCodeAndOpensOnlyWebLinks_data() {
        QTest::addColumn<QString>("pan");
        QTest::addColumn<bool>("opened");
        // Only http and https links may be opened. Scripts, files, other app schemes, plain text
        // and empty values must not be.
        QTest::newRow("https") << "https://pan.example.com/s/1abc" << true;
        QTest::newRow("http") << "http://pan.example.com/s/1abc" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("other app") << "myapp://open?x=1" << false;
        QTest::newRow("not a link") << "提取链接" << false;
        QTest::newRow("empty") << "" << false;
    }
    void anArtbookCardCopiesItsCodeAndOpensOnlyWebLinks() {
        QFETCH(QString, pan);
        QFETCH(bool, opened);
        // Served as text/html rather than JSON, so the artbook list has to read the body itself.
        // The second album also carries a cp line.
        api->on("GET", "/picture/themePicture",
                FakeReply::raw(reply({album(3, "画集", 1, url("/c/1.jpg"), pan, "ab12"),
                                      album(4, "画集二", 2, url("/c/2.jpg"), pan, "cd34", "解压密码 x")}),
                               "text/html"));
        auto* screen = new LMRSearchTagViewController;
        screen->themePicture("19");
        screen->setThemeTitle("本子");
        screen->setBenzi(true);
        openList(screen);
        auto* list = screen->benziCollectionView();
        QVERIFY(until([&] { return list->pictureData().size() == 2; })); // a raw reply is read as well
        QCOMPARE(list->listType(), 0);
        list->layoutIfNeeded();
        auto* card = static_cast<LMRBenZiCollectionViewCell*>(list->cellForItemAtIndexPath({0, 0}));
        auto* second = static_cast<LMRBenZiCollectionViewCell*>(list->cellForItemAtIndexPath({0, 1}));

        // The second card's sheet title lists the code and, on a new line, the cp text. Cancelling
        // must write nothing to the pasteboard.
        second->downloadTap();
        QCOMPARE(alerts->last().title, QString("提取码：cd34\n解压密码 x"));
        QVERIFY(alerts->tap("取消"));
        QVERIFY(services->pasteboard->writes.isEmpty());

        // A real mouse click on the first card's button goes through the button's own signal path.
        QTest::mouseClick(card->downloadButton(), Qt::LeftButton);
        const auto sheet = alerts->last();
        QCOMPARE(sheet.title, QString("提取码：ab12"));
        QCOMPARE(sheet.style, platform::AlertController::Style::ActionSheet);
        QCOMPARE(sheet.buttons, (QStringList{"复制提取码并跳转", "取消"}));
        QVERIFY(alerts->tap("复制提取码并跳转"));
        // The code is copied in every row, even when the link is then refused.
        QCOMPARE(services->pasteboard->text, QString("ab12"));
        QCOMPARE(services->urlOpener->opened, opened ? QList<QUrl>{QUrl(pan)} : QList<QUrl>{});
        // A refused link shows one tip view instead of opening anything.
        QCOMPARE(window->findChildren<LMRTipView*>().size(), opened ? 0 : 1);
        if (QTest::currentDataTag() == QByteArray("https")) {
            until([&] { return !card->coverImage()->image().isNull(); });
            testsupport::saveScreenshot(window, "artbook-list");
        }
    }

    void theZoomedCoversDownloadButtonShowsTheSameSheet() {
        api->on("GET", "/picture/themePicture",
                FakeReply::json(
                    reply({album(3, "画集", 1, url("/c/1.jpg"), "https://pan.example.com/s/1", "zz9")})));
        auto* screen = new LMRSearchTagViewController;
        screen->themePicture("19");
        screen->setBenzi(true);
        openList(screen);
        auto* list = screen->benziCollectionView();
        QVERIFY(until([&] { return list->pictureData().size() == 1; }));
        list->layoutIfNeeded();
        auto* card = static_cast<LMRBenZiCollectionViewCell*>(list->cellForItemAtIndexPath({0, 0}));
        // The cover must accept taps before coverViewTap can open the zoomed viewer.
        QVERIFY(until([&] { return card->coverTakesTaps(); }));
        card->coverViewTap();
        KVLImageViewController* viewer = nullptr;
        // The viewer is looked up as a child of the list screen. The check below fails if it never
        // appears.
        until([&] { return (viewer = screen->findChild<KVLImageViewController*>()) != nullptr; });
        QVERIFY(viewer);
        viewer->downloadTap();
        QCOMPARE(alerts->last().title, QString("提取码：zz9"));
        // The viewer's download shows the same code sheet and sends no request to save the image
        // to the photo library.
        QVERIFY(services->photoLibrary->saveRequests.isEmpty());
    }
};

LUMORA_TEST(ThemesTest)
#include "tst_themes.moc"
