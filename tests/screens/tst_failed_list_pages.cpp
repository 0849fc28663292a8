/*
 * Checks how list screens behave when their first page, a refresh over a cached copy, or a record
 * they depend on fails, and that an empty answer is not treated as a failure. Each test function
 * starts from a fresh World, registers fake answers on w->api for the paths it needs, builds a
 * screen through ScreenRegistry (or directly) and pushes it, then waits until the request has been
 * handled. It then moves the shared Scheduler clock and inspects the passing failure tip, the
 * lasting failure line and the retry footer. Most tests then register a good answer and retry by a
 * tap or a pull, checking that the request count grows and items appear. Answers must be
 * registered before the push, because screens ask for their pages as they are pushed.
 */
#include "FailureLineKit.h"
#include "support/Patience.h"

#include "community/LMRMessageViewController.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "daily_news/LMRDailyViewController.h"
#include "daily_news/LMRNewsCarouselView.h"
#include "daily_news/LMRNewsDetailViewController.h"
#include "daily_news/LMRNewsMoreViewController.h"
#include "daily_news/NewsRecords.h"
#include "game/GameRecords.h"
#include "originals/LMRPaintingLeaderboardViewController.h"
#include "originals/OriginalsRecords.h"
#include "pictures/LMRMainViewController.h"
#include "pictures/LMRRecommendListCollectionView.h"
#include "pictures/LMRSearchTagViewController.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TableView.h"
#include "shell/LMRTipView.h"
#include "shell/ListHost.h"
#include "shell/ScreenRegistry.h"
#include "support/ListTestHelpers.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using failurekit::failureLine;
using failurekit::failureTips;
using failurekit::inWindow;
using failurekit::listInSight;
using failurekit::recordPage;
using failurekit::showing;
using failurekit::standsClear;
using failurekit::tapOver;
using screenskit::json;
using testsupport::FakeReply;

namespace {

const QString kRetryText = QStringLiteral("加载失败，点击重新加载");

// The pages every list of the table reads, answered empty unless a row says
// otherwise: only the list under test fails.
const QStringList kListPaths{"/picture/special",
                             "/picture/theme",
                             "/api/leaderboard",
                             "/like/my",
                             "/painting/originalList",
                             "/painting/huatiList",
                             "/painting/userOriginal",
                             "/user/leaderboard",
                             "/Daily/all",
                             "/Daily/wall",
                             "/Daily/leaderboard",
                             "/api/news",
                             "/news/more",
                             "/api/gamenews",
                             "/Activity/all",
                             "/api/guessLeaderboard"};

// A successful answer (code 1) with empty `data` and `rank` arrays. A list reading it should show
// no items and no failure. It is registered on every list path by default, so only the path a row
// names fails.
QByteArray emptyPage() {
    return json({{"code", 1}, {"data", QJsonArray{}}, {"rank", QJsonArray{}}});
}

// One item in every shape the lists read: a `data` list (albums, paintings,
// posts, articles, activities, painters), the news' groups under `post`, the
// guess ranking under `rank`.
QByteArray onePage() {
    // One item carrying every id key and field the different list models read (pid, oid, aid, uid,
    // ranking, nickName, times in seconds), so whichever model parses it finds a record.
    const QJsonObject item{{"id", 1},
                           {"pid", 1},
                           {"oid", 1},
                           {"aid", 1},
                           {"uid", 1},
                           {"title", "t"},
                           {"type", "post"},
                           {"time", 1'700'000'000},
                           {"list", QJsonArray{}},
                           {"ranking", 1},
                           {"nickName", "n"},
                           {"postTime", 1'700'000'000}};
    // The same item is placed under `data`, under `post.data` and under `rank`, so one page yields
    // one item whatever shape the list under test reads.
    return json({{"code", 1},
                 {"data", QJsonArray{item}},
                 {"post", QJsonObject{{"data", QJsonArray{item}}}},
                 {"rank", QJsonArray{item}}});
}

// How a list tells that its first page failed, and how it is asked again.
enum class Told { Footer, Tip };

// The failure tips over the screen.
// `[[{…}],[{…}]]`: records, each inside a list.
QJsonArray listsOfRecords() {
    QJsonArray items;
    items.append(QJsonArray{QJsonObject{{"id", 1}}});
    items.append(QJsonArray{QJsonObject{{"id", 2}}});
    return items;
}

// Pages that hold items but no record, in every shape the lists read.
QByteArray pageOf(const QJsonArray& items) {
    // Puts the caller's items in the same three places onePage uses. With listsOfRecords() or {1,
    // 2, "x"} it builds a page that has items but no record, which the first-page table expects to
    // be told as a failure.
    return json({{"code", 1}, {"data", items}, {"post", QJsonObject{{"data", items}}}, {"rank", items}});
}

// Painter card served for /user/painterInfo, so painter pages get their card and only the request
// under test fails.
QJsonObject painterCard() {
    return {{"id", 5}, {"uid", 5}, {"nickname", "画师"}, {"gender", 1}, {"originalNum", 0}};
}

// User record served for /user/userinfo, used by the daily user page and another user's page. The
// empty avatar string keeps the record minimal.
QJsonObject dailyUser() {
    return {{"id", 5}, {"nickname", "雾屿画师"}, {"avatar", ""}, {"gender", 1}, {"dailyCount", 0}};
}

// Painting record served for /painting/originalDetail. `oid` is a string here, unlike the numeric
// ids in onePage.
QJsonObject paintingRecord() {
    return {
        {"oid", "7"}, {"uid", 105}, {"nickname", "画师"}, {"content", "一幅画"}, {"createTime", 1600000000}};
}

} // namespace

// A list whose first page brings nothing says that it failed and how to try
// again; an empty answer looks like an empty list, not like a failure.
class FailedListPagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<screenskit::World> w;

    // Every list of the tables answered empty, and the records the pages
    // need (a painter's card, a user, a painting) answered: only the request
    // under test fails.
    void serveRecordsAndEmptyLists() {
        // kListPaths plus the message, daily-user and comment paths answer empty, and the three
        // record paths answer with records. The callers register the answer under test after this
        // call and expect that later answer to be the one served for its path.
        for (const QString& list :
             kListPaths + QStringList{"/comment/history", "/like/history", "/daily/user", "/comment"})
            w->api.on("*", list, FakeReply::json(emptyPage()));
        w->api.on("*", "/user/painterInfo", FakeReply::json(recordPage(painterCard())));
        w->api.on("*", "/user/userinfo", FakeReply::json(recordPage(dailyUser())));
        w->api.on("*", "/painting/originalDetail", FakeReply::json(recordPage(paintingRecord())));
    }
    // The level page shows the signed-in user's record: here one without its
    // level, which the page asks for.
    void signInFor(const QString& screen) {
        if (screen == "LMRUserRankDetailViewController") w->signIn("AK-ME", 7);
    }

private slots:
    // A new World for every test function and every data row, so fake answers, request counts,
    // alerts and the screen stack never carry over. cleanup() destroys it.
    void init() { w = std::make_unique<screenskit::World>(); }
    void cleanup() { w.reset(); }

    // Every screen row is crossed with every answer kind: 19 screens × 8 answers gives 152 rows.
    void aFailedFirstPageSaysSoAndARetryBringsIt_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("page"); // what the screen then shows
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("told");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text"); // of the tip; empty: the answer is not a failure

        // `page` empty means the screen is checked on the page it opens on. Otherwise it names the
        // page the test switches to after the push.
        struct Screen {
            const char* name;
            QVariantMap args;
            const char* page;
            const char* path;
            Told told;
        };
        const QList<Screen> screens{
            {"LMRMainViewController", {}, "", "/picture/special", Told::Footer},
            {"LMRMainViewController", {}, "leaderboard", "/api/leaderboard", Told::Footer},
            {"LMRMainViewController", {}, "themes", "/picture/theme", Told::Tip},
            {"LMRLikedViewController", {}, "", "/like/my", Told::Tip},
            {"LMROriginalPaintingViewController", {}, "", "/painting/originalList", Told::Tip},
            {"LMROriginalTagSearchViewController",
             {{"keyword", "#画作#"}},
             "",
             "/painting/huatiList",
             Told::Tip},
            {"LMRUserOriginalListViewController", {{"uid", 5}}, "", "/painting/userOriginal", Told::Tip},
            {"LMRPainterOriginalViewController", {}, "", "/painting/userOriginal", Told::Tip},
            {"LMRPaintingLeaderboardViewController", {}, "", "/user/leaderboard", Told::Tip},
            {"LMRDailyViewController", {}, "daily", "/Daily/all", Told::Tip},
            {"LMRDailyViewController", {}, "ranking", "/Daily/leaderboard", Told::Tip},
            {"LMRDailyAllCollectionView", {{"type", 1}}, "", "/Daily/all", Told::Tip},
            {"LMRDailyWallCollectionView", {}, "", "/Daily/wall", Told::Tip},
            {"LMRDailyTagViewController", {{"keyword", "#漫展#"}}, "", "/Daily/all", Told::Tip},
            {"LMRNewsViewController", {}, "", "/api/news", Told::Tip},
            {"LMRNewsMoreViewController", {}, "", "/news/more", Told::Tip},
            {"LMRGameHomeViewController", {}, "", "/api/gamenews", Told::Tip},
            {"LMRGameListViewController", {}, "", "/Activity/all", Told::Tip},
            {"LMRGuessLeaderboardViewController", {}, "", "/api/guessLeaderboard", Told::Tip},
        };
        // The generic tip text, expected for a status error, a non-JSON body, a dropped reply, a
        // bare code 0 and damaged items. `reason` is the text the server sends with a refusal, and
        // it must come through as the tip unchanged.
        const QString failed = QStringLiteral("加载失败");
        const QString reason = QStringLiteral("服务器维护中");
        // A reply with `drop` set stands for the "no answer" case, distinct from an HTTP error.
        FakeReply dropped;
        dropped.drop = true;
        // Each entry is a tag suffix, the reply, and the expected tip text. An empty text marks
        // the empty page, which must not count as a failure.
        const QList<std::tuple<const char*, FakeReply, QString>> answers{
            {"status 500", FakeReply::json(QByteArray("{}"), 500), failed},
            {"not JSON", FakeReply::raw("<html>busy</html>", "text/html"), failed},
            {"no answer", dropped, failed},
            {"code 0", FakeReply::json(json({{"code", 0}})), failed},
            {"code 0 with a reason", FakeReply::json(json({{"code", 0}, {"msg", reason}})), reason},
            {"items that are lists", FakeReply::json(pageOf(listsOfRecords())), failed},
            {"items that are numbers and texts", FakeReply::json(pageOf({1, 2, "x"})), failed},
            {"empty", FakeReply::json(emptyPage()), QString()},
        };
        // Tag example: {"LMRMainViewController", "leaderboard"} with "status 500" gives
        // "LMRMainViewController leaderboard: status 500". An empty page drops the space, giving
        // "LMRLikedViewController: code 0".
        for (const Screen& s : screens)
            for (const auto& [kind, reply, text] : answers)
                QTest::addRow("%s%s%s: %s", s.name, *s.page ? " " : "", s.page, kind)
                    << s.name << s.args << s.page << s.path << int(s.told) << reply << text;
    }
    // Pushes the screen with one failing path and checks how the failure is told (footer or tip).
    // For real failures it then serves a good page, retries and expects items. Empty answers stop
    // after checking that nothing is told.
    void aFailedFirstPageSaysSoAndARetryBringsIt() {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, args);
        QFETCH(QString, page);
        QFETCH(QString, path);
        QFETCH(int, told);
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        // Defaults go first and the row's path second. The path is itself in kListPaths, so the
        // reverse order would leave it answering empty.
        for (const QString& list : kListPaths)
            w->api.on("*", list, FakeReply::json(emptyPage()));
        w->api.on("*", path, reply);

        // Rejects a null screen or a PlaceholderViewController, so a row naming a screen the
        // registry cannot build fails here instead of timing out later.
        platform::ViewController* shown = shell::ScreenRegistry::make(screen, args);
        QVERIFY(shown && !qobject_cast<shell::PlaceholderViewController*>(shown));
        w->nav->pushViewController(shown, false);
        // The home screen opens on its album list. The leaderboard and themes rows switch pages so
        // that the list in sight is the one whose path fails.
        if (auto* home = qobject_cast<LMRMainViewController*>(shown)) {
            if (page == "leaderboard") home->leaderBoardTap();
            if (page == "themes") home->themeTap();
        }
        // On the community screen both pages ask as it opens, but the page under test is out of
        // sight. Its failure must stay silent until titleBtnTap selects it: 1 for the daily page,
        // 2 for the ranking.
        if (auto* community = qobject_cast<LMRDailyViewController*>(shown)) {
            QVERIFY(w->handled.waitFor(1, path));
            // Failed out of sight, told once the page comes into sight.
            QVERIFY(failureTips(shown).isEmpty());
            community->titleBtnTap(page == "daily" ? 1 : 2);
        }
        QVERIFY(w->handled.waitFor(1, path));
        // Lets the queued consequences of the handled answer reach the widgets before they are
        // inspected.
        QCoreApplication::processEvents();
        if (text.isEmpty()) {
            // An empty list: neither the failed footer nor the failure tip.
            QVERIFY(!showing(w->window, kRetryText));
            QVERIFY(failureTips(shown).isEmpty());
            return;
        }
        // The list in sight is the one the retry must refill. Laying it out first ensures its
        // footer exists before `showing` searches for text.
        platform::ListViewBase* list = listInSight(shown, w->window);
        QVERIFY(list);
        list->layoutIfNeeded();
        QWidget* retry = nullptr;
        // The footer says the server's reason for a refusal, else how to try again.
        const QString footerText = text == QStringLiteral("加载失败") ? kRetryText : text;
        // A footer-telling list must show the footer text, which is remembered as the tap target
        // for the retry, and must raise no tip. A tip-telling list must raise exactly one tip with
        // the expected text and no retry footer.
        if (Told(told) == Told::Footer) {
            QVERIFY(QTest::qWaitFor([&] { return (retry = showing(w->window, footerText)) != nullptr; },
                                    testsupport::kPatienceMs));
            QVERIFY(failureTips(shown).isEmpty());
        } else {
            QVERIFY(
                QTest::qWaitFor([&] { return failureTips(shown).size() == 1; }, testsupport::kPatienceMs));
            QCOMPARE(failureTips(shown).first()->content(), text);
            QVERIFY(!showing(w->window, kRetryText));
        }
        // Moves the clock 300 ms so the tip has finished popping in before the screenshot is
        // taken.
        platform::Scheduler::instance().advance(300); // the tip has popped in
        QCoreApplication::processEvents();
        // Screenshots only the status-500 and refusal-with-reason rows. Example name:
        // "list-failed-LMRMainViewController-leaderboard-status-500", where section(": ", 1) takes
        // "status 500" and spaces become dashes.
        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        if (tag.endsWith(": status 500") || tag.endsWith("with a reason"))
            testsupport::saveScreenshot(w->window, QStringLiteral("list-failed-%1%2-%3")
                                                       .arg(screen, page.isEmpty() ? QString() : "-" + page,
                                                            tag.section(": ", 1).replace(' ', '-')));

        // Asked again, the page comes.
        const int asked = w->api.count(path);
        w->api.on("*", path, FakeReply::json(onePage()));
        // Moves the clock 3000 ms so the tip has gone and cannot cover the list or the footer
        // during the retry gesture.
        platform::Scheduler::instance().advance(3000); // the tip has gone
        // A footer is retried by tapping it. Any other list is retried by a pull-down drag from y
        // 100 to y 400 at x 187.
        if (retry)
            tapOver(w->window, retry);
        else
            testsupport::pointerDrag(list, QPoint(187, 100), QPoint(187, 400));
        QVERIFY2(w->api.waitFor(asked + 1, path), "asked again");
        // The retried page holds one item in every shape, so section 0 must become non-empty. The
        // extra 1000 ms lets the list settle before checking that no failure text remains.
        QVERIFY(
            QTest::qWaitFor([&] { return list->numberOfItemsInSection(0) > 0; }, testsupport::kPatienceMs));
        platform::Scheduler::instance().advance(1000);
        QVERIFY(!showing(w->window, kRetryText));
        QVERIFY(!showing(w->window, footerText));
    }

    // A list showing its cached copy keeps it when the refresh fails, and
    // says so all the same.
    void aCachedCopyStaysWhenItsRefreshFails_data() {
        // Three screens that read a cached copy before asking for a fresh page.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("path");
        QTest::newRow("paintings feed") << "LMROriginalPaintingViewController"
                                        << "/painting/originalList";
        QTest::newRow("news feed") << "LMRNewsViewController"
                                   << "/api/news";
        QTest::newRow("activity list") << "LMRGameListViewController"
                                       << "/Activity/all";
    }
    void aCachedCopyStaysWhenItsRefreshFails() {
        QFETCH(QString, screen);
        QFETCH(QString, path);
        // Both records share type and time. `second` overrides only the ids with 2, since
        // inserting a map replaces keys that already exist.
        const QVariantMap item{{"id", 1}, {"oid", 1}, {"aid", 1}, {"type", "post"}, {"time", 1'700'000'000}};
        QVariantMap second = item;
        second.insert({{"id", 2}, {"oid", 2}, {"aid", 2}});
        // All three caches are filled in every row, so each screen finds two records of its own
        // model under its own key whatever the row.
        CacheManager::saveRecords(QList{std::make_shared<LMROriginalListModel>(item),
                                        std::make_shared<LMROriginalListModel>(second)},
                                  LMRConstant::KeyOriginalPaintingList);
        CacheManager::saveRecords(
            QList{std::make_shared<LMRNewsDataModel>(item), std::make_shared<LMRNewsDataModel>(second)},
            LMRConstant::KeyNewsList);
        CacheManager::saveRecords(QList{std::make_shared<game::LMRActivityListModel>(item),
                                        std::make_shared<game::LMRActivityListModel>(second)},
                                  LMRConstant::KeyActivityList);
        // The refresh fails with status 500. The screen must still raise one tip and keep the two
        // cached records in its list.
        w->api.on("*", path, FakeReply::json(QByteArray("{}"), 500));
        platform::ViewController* shown = shell::ScreenRegistry::make(screen);
        w->nav->pushViewController(shown, false);
        QVERIFY(w->api.waitForAnswered(1, path));
        QVERIFY(QTest::qWaitFor([&] { return failureTips(shown).size() == 1; }, testsupport::kPatienceMs));
        platform::ListViewBase* list = listInSight(shown, w->window);
        QVERIFY(list);
        QCOMPARE(list->numberOfItemsInSection(0), 2);
        // The copy says enough: no line over it, even once the tip has gone.
        platform::Scheduler::instance().advance(5000);
        QVERIFY(!failureLine(w->window));
    }

    // Under cached albums the failed footer's retry asks for the first page
    // again, not for the page after the cached ones.
    void theRetryUnderACachedCopyAsksForTheFirstPage() {
        // Two cached albums, id 9 and an older id 8. A retry that continued from the cache would
        // ask for the page after id 8.
        const QVariantMap album{{"id", 9}, {"title", "t"}, {"postTime", 1'700'000'000}};
        QVariantMap older = album;
        older.insert({{"id", 8}, {"postTime", 1'600'000'000}});
        CacheManager::saveRecords(
            QList{std::make_shared<LMRPhotoListModel>(album), std::make_shared<LMRPhotoListModel>(older)},
            LMRConstant::KeyRecommendPhotoList);
        // Only GET is answered for /picture/special, matching how the album list asks.
        w->api.on("GET", "/picture/special", FakeReply::json(QByteArray("{}"), 500));
        // The album list is built directly on the screen's view, not through the registry, so it
        // is given the view's geometry and shown by hand.
        auto* list = new LMRRecommendListCollectionView(w->screen->view());
        list->setGeometry(w->screen->view()->rect());
        list->show();
        QVERIFY(w->api.waitForAnswered(1, "/picture/special"));
        QWidget* retry = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (retry = showing(w->window, kRetryText)) != nullptr; },
                                testsupport::kPatienceMs));
        // The failed refresh leaves both cached albums in place under the failed footer.
        QCOMPARE(list->dataArray().size(), 2);

        w->api.on("GET", "/picture/special", FakeReply::json(onePage()));
        tapOver(w->window, retry);
        QVERIFY(w->api.waitFor(2, "/picture/special"));
        // The retry must carry no `lastId`, so it asks for the first page. The data then drops
        // from the two cached albums to the single item of onePage, showing it replaced the cache
        // instead of appending.
        QVERIFY(!w->api.last("/picture/special").hasQuery("lastId"));
        QVERIFY(QTest::qWaitFor([&] { return list->dataArray().size() == 1; }, testsupport::kPatienceMs));
        QVERIFY(!showing(w->window, kRetryText));
    }

    // Several loads of a screen failing at once say so with one tip.
    void aScreenSaysItOnce() {
        // Both lists of the message screen fail at once with status 500.
        w->api.on("*", "/comment/history", FakeReply::json(QByteArray("{}"), 500));
        w->api.on("*", "/like/history", FakeReply::json(QByteArray("{}"), 500));
        platform::ViewController* shown =
            shell::ScreenRegistry::make(QStringLiteral("LMRMessageViewController"));
        w->nav->pushViewController(shown, false);
        QVERIFY(w->handled.waitFor(1, "/comment/history"));
        QVERIFY(w->handled.waitFor(1, "/like/history"));
        // After both answers are handled exactly one tip must appear. The second check, after
        // processEvents, catches a second tip that arrives late.
        QVERIFY(QTest::qWaitFor([&] { return failureTips(shown).size() == 1; }, testsupport::kPatienceMs));
        QCoreApplication::processEvents();
        QCOMPARE(failureTips(shown).size(), 1);
    }

    // The news card with no slide kept asks for the slides itself: a failure
    // says so over the empty card, and a tap on the card asks again.
    void theEmptyNewsCardSaysTheSlidesFailedAndATapAsksAgain() {
        // Only the slider request fails. The registry builds a screen hosting the carousel, and
        // the card starts with no model, so it must ask for slides itself.
        w->api.on("GET", "/startup/slider", FakeReply::json(QByteArray("{}"), 500));
        platform::ViewController* shown = shell::ScreenRegistry::make(QStringLiteral("LMRNewsCarouselView"));
        w->nav->pushViewController(shown, false);
        auto* card = shown->view()->findChild<LMRNewsCarouselView*>();
        QVERIFY(card && !card->model());
        QVERIFY(w->api.waitForAnswered(1, "/startup/slider"));
        // The failure is told by one tip carrying the generic text. The clock moves 300 ms so the
        // tip is fully shown for the screenshot.
        QVERIFY(QTest::qWaitFor([&] { return failureTips(shown).size() == 1; }, testsupport::kPatienceMs));
        QCOMPARE(failureTips(shown).first()->content(), QStringLiteral("加载失败"));
        platform::Scheduler::instance().advance(300);
        QCoreApplication::processEvents();
        testsupport::saveScreenshot(w->window, "list-failed-news-card");

        w->api.on(
            "GET", "/startup/slider",
            FakeReply::json(testsupport::envelope(QJsonArray{QJsonObject{{"type", "post"}, {"id", 301}}})));
        tapOver(w->window, card->pictureView());
        QVERIFY(w->api.waitFor(2, "/startup/slider"));
        TRY_VERIFY(card->model());
        QCOMPARE(card->model()->pid, QString("301"));
    }

    // An article that did not come leaves its page empty under a line that
    // says so; a tap on the line asks again, and the article comes.
    void anArticleThatFailedIsAskedAgainByATapOnItsLine() {
        // The article request fails with status 500. After the tip has passed (5000 ms) a failure
        // line with the tap-to-retry wording must remain.
        w->api.on("GET", "/api/newsdetail", FakeReply::json(QByteArray("{}"), 500));
        platform::ViewController* shown =
            shell::ScreenRegistry::make(QStringLiteral("LMRNewsDetailViewController"), {{"pid", "5"}});
        w->nav->pushViewController(shown, false);
        auto* article = qobject_cast<LMRNewsDetailViewController*>(shown);
        QVERIFY(article);
        QVERIFY(w->handled.waitFor(1, "/api/newsdetail"));
        QVERIFY(QTest::qWaitFor([&] { return failureTips(shown).size() == 1; }, testsupport::kPatienceMs));
        platform::Scheduler::instance().advance(5000);
        QCoreApplication::processEvents();
        platform::Label* line = failureLine(w->window);
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("加载失败\n点击重新加载"));

        // Tapping the line must ask once more and fill detailModel with the served title. Once the
        // network is quiet the total must be exactly two requests, so the tap asks only once.
        w->api.on("GET", "/api/newsdetail",
                  FakeReply::json(recordPage({{"id", 5}, {"title", "标题"}, {"content", "<p>正文</p>"}})));
        tapOver(w->window, line);
        QVERIFY(w->api.waitForAnswered(2, "/api/newsdetail"));
        TRY_VERIFY(article->detailModel());
        QCOMPARE(article->detailModel()->title, QStringLiteral("标题"));
        TRY_VERIFY(!failureLine(w->window));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count("/api/newsdetail"), 2);
    }

    // A list that failed while out of sight (a page of its screen not
    // chosen) says nothing then, and says so when it is chosen: the tip, and
    // the line that stays; a pull brings the page.
    void aListThatFailedOutOfSightSaysSoWhenShown_data() {
        // Each row names a screen, the path that fails, the page index passed to the switching
        // call, and how many requests the opening makes.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("page"); // what the screen is switched to
        // How many of the screen's lists ask the path as it opens: the news
        // screen's two lists ask the same one, the ranking's day, week and
        // month lists one each.
        QTest::addColumn<int>("asks");
        // The albums row's page is not used, because themeTap takes no index.
        QTest::newRow("albums: themes") << "LMRMainViewController"
                                        << "/picture/theme" << 1 << 1;
        QTest::newRow("community: daily") << "LMRDailyViewController"
                                          << "/Daily/all" << 1 << 1;
        QTest::newRow("community: ranking") << "LMRDailyViewController"
                                            << "/Daily/leaderboard" << 2 << 3;
        QTest::newRow("more news: topics") << "LMRNewsMoreViewController"
                                           << "/news/more" << 1 << 2;
        QTest::newRow("messages: liked") << "LMRMessageViewController"
                                         << "/like/history" << 1 << 1;
    }
    void aListThatFailedOutOfSightSaysSoWhenShown() {
        QFETCH(QString, screen);
        QFETCH(QString, path);
        QFETCH(int, page);
        QFETCH(int, asks);
        // The message paths answer empty too, because the messages row opens a screen that asks
        // both of them.
        for (const QString& list : kListPaths + QStringList{"/comment/history", "/like/history"})
            w->api.on("*", list, FakeReply::json(emptyPage()));
        w->api.on("*", path, FakeReply::json(QByteArray("{}"), 500));
        platform::ViewController* shown = shell::ScreenRegistry::make(screen);
        w->nav->pushViewController(shown, false);
        // Every list that asked has read its answer.
        QVERIFY(w->handled.waitFor(asks, path));
        QCoreApplication::processEvents();
        // Whatever the list in sight said has gone; the one out of sight has
        // said nothing.
        platform::Scheduler::instance().advance(3000);
        QCoreApplication::processEvents();
        // Nothing is told while the failed list is out of sight. The request count equal to `asks`
        // shows nothing asked again in the meantime.
        QVERIFY(failureTips(shown).isEmpty());
        QCOMPARE(w->api.count(path), asks);

        // Only the cast matching the row's screen succeeds, so exactly one switching call runs.
        if (auto* albums = qobject_cast<LMRMainViewController*>(shown)) albums->themeTap();
        if (auto* community = qobject_cast<LMRDailyViewController*>(shown)) community->titleBtnTap(page);
        if (auto* news = qobject_cast<LMRNewsMoreViewController*>(shown)) news->segmentAction(page);
        if (auto* messages = qobject_cast<LMRMessageViewController*>(shown)) messages->segmentAction(page);
        // Switching to the failed page raises one tip with the generic text. After the tip has
        // gone, the line with the pull-to-retry wording stays.
        QVERIFY(QTest::qWaitFor([&] { return failureTips(shown).size() == 1; }, testsupport::kPatienceMs));
        QCOMPARE(failureTips(shown).first()->content(), QStringLiteral("加载失败"));
        platform::Scheduler::instance().advance(5000);
        QCoreApplication::processEvents();
        QVERIFY(failureTips(shown).isEmpty());
        platform::Label* line = failureLine(w->window);
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("加载失败\n下拉重新加载"));

        // The line must sit inside the list now in sight, so the pull on that list is the retry.
        platform::ListViewBase* list = listInSight(shown, w->window);
        QVERIFY(list);
        QVERIFY(list->isAncestorOf(line));
        const int asked = w->api.count(path);
        w->api.on("*", path, FakeReply::json(onePage()));
        testsupport::pointerDrag(list, QPoint(187, 100), QPoint(187, 400));
        QVERIFY2(w->api.waitFor(asked + 1, path), "asked again");
        QVERIFY(
            QTest::qWaitFor([&] { return list->numberOfItemsInSection(0) > 0; }, testsupport::kPatienceMs));
        QVERIFY(!failureLine(w->window));
    }

    // A screen whose list fails while it slides in says so once it is in:
    // the list itself neither moves nor is shown again at the end.
    void aListThatFailedWhileItsScreenSlidInSaysSoWhenIn() {
        // Only /news/more fails, and the screen is pushed animated.
        for (const QString& list : kListPaths)
            w->api.on("*", list, FakeReply::json(emptyPage()));
        w->api.on("*", "/news/more", FakeReply::json(QByteArray("{}"), 500));
        platform::ViewController* shown = shell::ScreenRegistry::make("LMRNewsMoreViewController");
        w->nav->pushViewController(shown, true);
        QVERIFY(w->handled.waitFor(1, "/news/more"));
        QCoreApplication::processEvents();
        // No tip while the screen slides in. Once 600 ms have passed the slide is over and exactly
        // one tip appears, with the screen still on top of the stack.
        QVERIFY(failureTips(shown).isEmpty());
        platform::Scheduler::instance().advance(600); // the slide is over
        QVERIFY(QTest::qWaitFor([&] { return failureTips(shown).size() == 1; }, testsupport::kPatienceMs));
        QCOMPARE(w->nav->topViewController(), shown);
    }

    // Long after the tip has gone a failed list still says so (its line, or
    // its failed footer), where nothing covers it; an empty answer shows
    // neither. A refusal's line is the server's reason alone.
    void aFailureOutlastsItsTip_data() {
        // Each row gives the expected lasting line text, empty for none, and whether the retry
        // footer must show.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<int>("page"); // what the screen is switched to
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("line"); // empty: none
        QTest::addColumn<bool>("footer");  // the failed footer tells
        const FakeReply error = FakeReply::json(QByteArray("{}"), 500);
        const FakeReply empty = FakeReply::json(emptyPage());
        const FakeReply maintenance = FakeReply::json(json({{"code", 0}, {"msg", "服务器维护中"}}));
        const FakeReply signedOut = FakeReply::json(json({{"code", 0}, {"msg", "请先登录"}}));
        // Expected line for a plain failure: the failure text plus a pull-to-retry hint. Refusals
        // expect the server's reason alone, and a refusal with no reason expects the failure text
        // alone.
        const QString failed = QStringLiteral("加载失败\n下拉重新加载");
        struct Row {
            const char* tag;
            const char* screen;
            QVariantMap args;
            int page;
            const char* path;
            FakeReply reply;
            QString line;
            // Defaults to false: only the albums failure row tells by its footer instead of a
            // line.
            bool footer = false;
        };
        // uid 5 is shared by the painter page, the daily user page and another user's page.
        const QVariantMap painter{{"uid", 5}};
        const QList<Row> rows{
            {"paintings feed, failed",
             "LMROriginalPaintingViewController",
             {},
             0,
             "/painting/originalList",
             error,
             failed},
            {"paintings feed, refused with a reason",
             "LMROriginalPaintingViewController",
             {},
             0,
             "/painting/originalList",
             maintenance,
             "服务器维护中"},
            {"paintings feed, refused without one",
             "LMROriginalPaintingViewController",
             {},
             0,
             "/painting/originalList",
             FakeReply::json(json({{"code", 0}})),
             "加载失败"},
            {"paintings feed, empty",
             "LMROriginalPaintingViewController",
             {},
             0,
             "/painting/originalList",
             empty,
             ""},
            {"activity list, failed", "LMRGameListViewController", {}, 0, "/Activity/all", error, failed},
            {"activity list, empty", "LMRGameListViewController", {}, 0, "/Activity/all", empty, ""},
            {"albums, failed", "LMRMainViewController", {}, 0, "/picture/special", error, "", true},
            {"albums, empty", "LMRMainViewController", {}, 0, "/picture/special", empty, ""},
            {"game tab, failed", "LMRGameHomeViewController", {}, 0, "/api/gamenews", error, failed},
            {"painter ranking by likes, failed",
             "LMRPaintingLeaderboardViewController",
             {},
             0,
             "/user/leaderboard",
             error,
             failed},
            {"painter ranking by paintings, failed",
             "LMRPaintingLeaderboardViewController",
             {},
             1,
             "/user/leaderboard",
             error,
             failed},
            {"painter ranking, refused",
             "LMRPaintingLeaderboardViewController",
             {},
             0,
             "/user/leaderboard",
             maintenance,
             "服务器维护中"},
            {"painter ranking, empty",
             "LMRPaintingLeaderboardViewController",
             {},
             0,
             "/user/leaderboard",
             empty,
             ""},
            {"guess ranking, failed",
             "LMRGuessLeaderboardViewController",
             {},
             0,
             "/api/guessLeaderboard",
             error,
             failed},
            {"guess ranking, empty",
             "LMRGuessLeaderboardViewController",
             {},
             0,
             "/api/guessLeaderboard",
             empty,
             ""},
            {"painter page, card failed", "LMRUserOriginalInfoViewController", painter, 0,
             "/user/painterInfo", error, failed},
            {"painter page, works failed", "LMRUserOriginalInfoViewController", painter, 0,
             "/painting/userOriginal", error, failed},
            {"painter page, no works", "LMRUserOriginalInfoViewController", painter, 0,
             "/painting/userOriginal", empty, ""},
            {"activity quiz, failed",
             "LMRGameGuessViewController",
             {{"aid", 1}, {"Id", 3}},
             0,
             "/activity/guessquestion",
             error,
             failed},
            {"user's daily page, user failed", "LMRDalilyUserInfoViewController", painter, 0,
             "/user/userinfo", error, failed},
            {"user's daily page, posts failed", "LMRDalilyUserInfoViewController", painter, 0, "/daily/user",
             error, failed},
            {"liked albums, signed out", "LMRLikedViewController", {}, 0, "/like/my", signedOut, "请先登录"},
            {"messages, signed out",
             "LMRMessageViewController",
             {},
             0,
             "/comment/history",
             signedOut,
             "请先登录"},
            {"task list, failed", "LMRTaskListViewController", {}, 0, "/sns/api.php", error, failed},
            {"ticket store, failed", "LMRTicketStoreViewController", {}, 0, "/sns/api.php", error, failed},
            {"my prizes, failed", "LMRMyTickerStoreViewController", {}, 0, "/sns/api.php", error, failed},
            {"level table, failed", "LMRRankListViewController", {}, 0, "/sns/api.php", error, failed},
            {"level table, refused",
             "LMRRankListViewController",
             {},
             0,
             "/sns/api.php",
             maintenance,
             "服务器维护中"},
            {"level page, not JSON",
             "LMRUserRankDetailViewController",
             {},
             0,
             "/user/userinfo",
             FakeReply::raw("<html>not json</html>", "text/html"),
             failed},
            {"another user's page, failed", "LMROtherUserCenterViewController", painter, 0, "/user/userinfo",
             error, failed},
            {"another user's page, refused", "LMROtherUserCenterViewController", painter, 0, "/user/userinfo",
             maintenance, "服务器维护中"},
            {"shipping address, failed",
             "LMRShippingAddressViewController",
             {},
             0,
             "/user/shippingAddress",
             error,
             QStringLiteral("加载失败\n点击重新加载")},
            {"news article, failed",
             "LMRNewsDetailViewController",
             {{"pid", "5"}},
             0,
             "/api/newsdetail",
             error,
             QStringLiteral("加载失败\n点击重新加载")},
            {"painting, failed",
             "LMROriginalPaintingDetailViewController",
             {{"pid", "7"}},
             0,
             "/painting/originalDetail",
             error,
             failed},
            {"painting, comments failed",
             "LMROriginalPaintingDetailViewController",
             {{"pid", "7"}},
             0,
             "/comment",
             error,
             failed},
        };
        // Each row's tag is used as written and later turned into a screenshot name.
        for (const Row& r : rows)
            QTest::newRow(r.tag) << r.screen << r.args << r.page << r.path << r.reply << r.line << r.footer;
    }
    // Pushes the screen with one failing path, lets any tip pass, then checks the lasting line
    // text and footer against the row. Screens with a line are also checked for nothing covering
    // it and screenshotted.
    void aFailureOutlastsItsTip() {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, args);
        QFETCH(int, page);
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(QString, line);
        QFETCH(bool, footer);
        // Defaults and records are registered first, the row's answer second, and sign-in happens
        // before the screen is built.
        serveRecordsAndEmptyLists();
        w->api.on("*", path, reply);
        signInFor(screen);
        platform::ViewController* shown = shell::ScreenRegistry::make(screen, args);
        QVERIFY(shown && !qobject_cast<shell::PlaceholderViewController*>(shown));
        w->nav->pushViewController(shown, false);
        // The painter ranking starts on a page chosen by segmentAction: 0 for likes, 1 for
        // paintings.
        if (auto* board = qobject_cast<LMRPaintingLeaderboardViewController*>(shown))
            board->segmentAction(page);
        // The screen has read its answers (what it tells then runs on the
        // clock, which stands still until moved on below). The albums' two
        // lists and the ranking's two pages each ask for a page of their own.
        const int asks =
            screen == "LMRMainViewController" || screen == "LMRPaintingLeaderboardViewController" ? 2 : 1;
        QVERIFY(w->handled.waitFor(asks, path));
        QCoreApplication::processEvents();
        // An alert that said so is closed.
        if (w->alerts.openCount() > 0) QVERIFY(w->alerts.tap(QStringLiteral("确定")));
        // 5000 ms lets every tip pass. After that only the line or the footer can still tell the
        // failure.
        platform::Scheduler::instance().advance(5000);
        QCoreApplication::processEvents();
        QVERIFY(failureTips(shown).isEmpty());
        platform::Label* shownLine = failureLine(w->window);
        // A missing line is compared as an empty string, so empty-answer rows require no line at
        // all.
        QCOMPARE(shownLine ? shownLine->text() : QString(), line);
        QCOMPARE(showing(w->window, kRetryText) != nullptr, footer);
        if (!shownLine) return;
        // Checks that nothing covers the line, which is what the test promises.
        standsClear(shownLine, w->window);
        QString tag = QString::fromUtf8(QTest::currentDataTag());
        // Example: "paintings feed, failed" is saved as "list-failed-line-paintings-feed-failed".
        // Every run of non-Latin-letter characters becomes one dash.
        testsupport::saveScreenshot(w->window,
                                    "list-failed-line-" + tag.replace(QRegularExpression("[^A-Za-z]+"), "-"));
    }

    // A page whose list follows a record of its own (a painter's card, a
    // user, a quiz's questions, a painting): when the record fails, a pull
    // asks for it again, and the page comes.
    void aPageWithoutItsRecordIsAskedAgainByAPull_data() {
        // `list` names the request that follows the record. It is empty for screens that have none
        // or whose list is checked by its item count.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("good");
        QTest::addColumn<QString>("list"); // the path of the list the record brings
        QTest::newRow("painter page")
            << "LMRUserOriginalInfoViewController" << QVariantMap{{"uid", 5}} << "/user/painterInfo"
            << FakeReply::json(recordPage(painterCard())) << "/painting/userOriginal";
        QTest::newRow("user's daily page")
            << "LMRDalilyUserInfoViewController" << QVariantMap{{"uid", 5}} << "/user/userinfo"
            << FakeReply::json(recordPage(dailyUser())) << "/daily/user";
        QTest::newRow("activity quiz")
            << "LMRGameGuessViewController" << QVariantMap{{"aid", 1}, {"Id", 3}} << "/activity/guessquestion"
            << FakeReply::json(json({{"code", 1}, {"data", QJsonArray{"谜面"}}})) << "";
        QTest::newRow("painting") << "LMROriginalPaintingDetailViewController" << QVariantMap{{"pid", "7"}}
                                  << "/painting/originalDetail"
                                  << FakeReply::json(recordPage(paintingRecord())) << "/comment";
        QTest::newRow("another user's page")
            << "LMROtherUserCenterViewController" << QVariantMap{{"uid", 5}} << "/user/userinfo"
            << FakeReply::json(recordPage(dailyUser())) << "";
        QTest::newRow("level page") << "LMRUserRankDetailViewController" << QVariantMap{} << "/user/userinfo"
                                    << FakeReply::json(
                                           recordPage({{"uid", 7}, {"levelnum", 2}, {"leveltitle", "见习"}}))
                                    << "";
    }
    void aPageWithoutItsRecordIsAskedAgainByAPull() {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, args);
        QFETCH(QString, path);
        QFETCH(FakeReply, good);
        QFETCH(QString, list);
        // The record path fails while everything else answers. No follow-up list may be requested,
        // and a line must remain after the tip has passed.
        serveRecordsAndEmptyLists();
        w->api.on("*", path, FakeReply::json(QByteArray("{}"), 500));
        signInFor(screen);
        platform::ViewController* shown = shell::ScreenRegistry::make(screen, args);
        w->nav->pushViewController(shown, false);
        QVERIFY(w->handled.waitFor(1, path));
        QVERIFY(QTest::qWaitFor([&] { return failureTips(shown).size() == 1; }, testsupport::kPatienceMs));
        // Nothing follows the failed record.
        QVERIFY(w->api.waitForQuiet());
        platform::Scheduler::instance().advance(5000);
        QCoreApplication::processEvents();
        platform::Label* line = failureLine(w->window);
        QVERIFY(line);
        if (!list.isEmpty()) QCOMPARE(w->api.count(list), 0);

        w->api.on("*", path, good);
        // The line's parent must be the list view itself, since the pull to retry is made on it.
        auto* scroll = qobject_cast<platform::ListViewBase*>(line->parentWidget());
        QVERIFY(scroll);
        testsupport::pointerDrag(scroll, QPoint(187, 100), QPoint(187, 400));
        // The pull asks for the record a second time. Where a follow-up list exists it must be
        // answered once the record arrives; otherwise the scroll view must show items.
        QVERIFY2(w->api.waitFor(2, path), "asked again");
        if (!list.isEmpty()) QVERIFY2(w->api.waitForAnswered(1, list), "the list follows");
        TRY_VERIFY(!failureLine(w->window));
        if (list.isEmpty()) TRY_VERIFY(scroll->numberOfItemsInSection(0) > 0);
    }

    // The album grids of a theme, a search and the artbooks keep the line
    // too, below the theme's search bar.
    void aThemesOrASearchsAlbumsKeepTheLine_data() {
        // kind 0 shows a theme's albums, 1 the same theme as artbooks (setDanxinben(true)), and 2
        // a search, which asks /api/search instead of /picture/themePicture.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("a theme's albums") << 0 << "/picture/themePicture";
        QTest::newRow("a theme's artbooks") << 1 << "/picture/themePicture";
        QTest::newRow("search results") << 2 << "/api/search";
    }
    void aThemesOrASearchsAlbumsKeepTheLine() {
        QFETCH(int, kind);
        QFETCH(QString, path);
        w->api.on("*", path, FakeReply::json(QByteArray("{}"), 500));
        // The screen is built directly and configured before the push, so its first request
        // already carries the theme or the search term.
        auto* screen = new LMRSearchTagViewController;
        if (kind == 2) {
            screen->search(QStringLiteral("猫"));
        } else {
            screen->themePicture("23");
            screen->setThemeTitle(QStringLiteral("单行本"));
            screen->setDanxinben(kind == 1);
        }
        w->nav->pushViewController(screen, false);
        QVERIFY(w->handled.waitFor(1, path));
        QVERIFY(QTest::qWaitFor([&] { return failureTips(screen).size() == 1; }, testsupport::kPatienceMs));
        platform::Scheduler::instance().advance(5000);
        QCoreApplication::processEvents();
        platform::Label* line = failureLine(w->window);
        QVERIFY(line);
        // The line keeps the pull-to-retry wording, and standsClear checks that the theme's search
        // bar does not cover it.
        QCOMPARE(line->text(), QStringLiteral("加载失败\n下拉重新加载"));
        standsClear(line, w->window);
    }

    // A record taller than the screen above comments that failed leaves no
    // clear room: the tip tells, and no line lies over the picture.
    void aRecordThatFillsTheListLeavesTheLineOut() {
        // The painting record gets a picture from the fake server that the test treats as taller
        // than the screen, while the comments fail with status 500.
        serveRecordsAndEmptyLists();
        QJsonObject tall = paintingRecord();
        tall.insert("picture", QStringLiteral("%1/img/p_w750_h1500_s1000.jpg").arg(w->api.baseUrl()));
        w->api.on("*", "/painting/originalDetail", FakeReply::json(recordPage(tall)));
        w->api.on("*", "/comment", FakeReply::json(QByteArray("{}"), 500));
        platform::ViewController* shown =
            shell::ScreenRegistry::make("LMROriginalPaintingDetailViewController", {{"pid", "7"}});
        w->nav->pushViewController(shown, false);
        QVERIFY(w->handled.waitFor(1, "/comment"));
        QVERIFY(QTest::qWaitFor([&] { return failureTips(shown).size() == 1; }, testsupport::kPatienceMs));
        platform::Scheduler::instance().advance(5000);
        QCoreApplication::processEvents();
        // The tip still tells, but no line may be placed over the picture, since no clear room is
        // left below it.
        QVERIFY(!failureLine(w->window));
    }

    // A page with some records among items that are none shows the records.
    void aPageShowsItsRecordsAndSkipsTheRest_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("path");
        QTest::newRow("paintings feed") << "LMROriginalPaintingViewController"
                                        << "/painting/originalList";
        QTest::newRow("activity list") << "LMRGameListViewController"
                                       << "/Activity/all";
        QTest::newRow("paintings leaderboard") << "LMRPaintingLeaderboardViewController"
                                               << "/user/leaderboard";
    }
    void aPageShowsItsRecordsAndSkipsTheRest() {
        QFETCH(QString, screen);
        QFETCH(QString, path);
        // The record is taken from onePage's `data`. The page then holds five items: two nested
        // arrays, the number 1, the record and "x". Only the record may be shown.
        const QJsonObject record =
            QJsonDocument::fromJson(onePage()).object().value("data").toArray().first().toObject();
        QJsonArray items = listsOfRecords();
        items.append(1);
        items.append(record);
        items.append("x");
        w->api.on("*", path, FakeReply::json(pageOf(items)));
        platform::ViewController* shown = shell::ScreenRegistry::make(screen);
        w->nav->pushViewController(shown, false);
        QVERIFY(w->api.waitForAnswered(1, path));
        platform::ListViewBase* list = listInSight(shown, w->window);
        QVERIFY(list);
        QVERIFY(
            QTest::qWaitFor([&] { return list->numberOfItemsInSection(0) == 1; }, testsupport::kPatienceMs));
        // Exactly one item, with no tip and no line: the skipped items do not count as a failure.
        QVERIFY(failureTips(shown).isEmpty());
        QVERIFY(!failureLine(w->window));
    }

    // The follow lists: the alert says why, the list keeps saying so, and a
    // pull asks again and brings the rows.
    void aFollowListIsAskedAgainByAPull_data() {
        // Each row gives the screen, the `act` query the request must carry, and the alert message
        // expected on failure.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("act");
        QTest::addColumn<QString>("alert");
        QTest::newRow("follows") << "LMRUserAttentionViewController"
                                 << "user_following"
                                 << "获取关注列表失败！";
        QTest::newRow("followers") << "LMRUserFansViewController"
                                   << "user_followers"
                                   << "获取用户粉丝列表失败！";
    }
    void aFollowListIsAskedAgainByAPull() {
        QFETCH(QString, screen);
        QFETCH(QString, act);
        QFETCH(QString, alert);
        const QString social = QStringLiteral("/sns/api.php");
        // The follow lists use POST on the social path, and its failure is reported by an alert
        // instead of a tip.
        w->api.on("POST", social, FakeReply::json(QByteArray("{}"), 500));
        platform::ViewController* shown = shell::ScreenRegistry::make(screen, {{"uid", 42}});
        w->nav->pushViewController(shown, false);
        QVERIFY(w->api.waitForAnswered(1, social));
        TRY_COMPARE(w->alerts.openCount(), 1);
        QCOMPARE(w->alerts.last().message, alert);
        // The alert is closed. After 5000 ms no tip may appear, because the alert already told,
        // but the pull-to-retry line stays.
        QVERIFY(w->alerts.tap(QStringLiteral("确定")));
        platform::Scheduler::instance().advance(5000);
        QCoreApplication::processEvents();
        QVERIFY(failureTips(shown).isEmpty()); // the alert told
        platform::Label* line = failureLine(w->window);
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("加载失败\n下拉重新加载"));

        // The good answer carries one user under `info`, so the retried list must show exactly one
        // row.
        QJsonArray info{
            QJsonObject{{"uid", 500}, {"uname", "用户"}, {"follow_state", QJsonObject{{"following", 0}}}}};
        w->api.on("POST", social, FakeReply::json(json({{"code", 1}, {"msg", "ok"}, {"info", info}})));
        platform::ListViewBase* list = listInSight(shown, w->window);
        QVERIFY(list);
        testsupport::pointerDrag(list, QPoint(187, 100), QPoint(187, 400));
        QVERIFY2(w->api.waitFor(2, social), "asked again");
        // The retry must repeat the same `act` and the `user_id` taken from the uid 42 the screen
        // was built with.
        QCOMPARE(w->api.last(social).queryValue("act"), act);
        QCOMPARE(w->api.last(social).formValue("user_id"), QStringLiteral("42"));
        QVERIFY(
            QTest::qWaitFor([&] { return list->numberOfItemsInSection(0) == 1; }, testsupport::kPatienceMs));
        QVERIFY(!failureLine(w->window));
        // The alert count stays at one, so the successful retry raises no new alert.
        QCOMPARE(w->alerts.count(), 1);
    }

    // The hot tags say that they failed (refused and damaged answers too)
    // and a pull asks again.
    void theHotTagsSayTheyFailed_data() {
        // Each row gives a reply and the tip text expected for it. "data no list" is a success
        // code whose `data` is a string.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("status 500") << FakeReply::json(QByteArray("{}"), 500) << "加载失败";
        QTest::newRow("refused with a reason")
            << FakeReply::json(json({{"code", 0}, {"msg", "服务器维护中"}})) << "服务器维护中";
        QTest::newRow("data no list") << FakeReply::json(json({{"code", 1}, {"data", "x"}})) << "加载失败";
    }
    void theHotTagsSayTheyFailed() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        const QString path = QStringLiteral("/topic/getHotTopic");
        w->api.on("GET", path, reply);
        platform::ViewController* shown =
            shell::ScreenRegistry::make(QStringLiteral("LMROriginalTagViewController"));
        w->nav->pushViewController(shown, false);
        QVERIFY(w->api.waitForAnswered(1, path));
        QVERIFY(QTest::qWaitFor([&] { return failureTips(shown).size() == 1; }, testsupport::kPatienceMs));
        QCOMPARE(failureTips(shown).first()->content(), text);
        platform::Scheduler::instance().advance(5000);
        QCoreApplication::processEvents();
        platform::Label* line = failureLine(w->window);
        QVERIFY(line);
        // A refusal is not cured by asking again: its line is the reason alone.
        const bool refused = QString::fromUtf8(QTest::currentDataTag()).startsWith("refused");
        QCOMPARE(line->text(), refused ? text : text + QStringLiteral("\n下拉重新加载"));

        // The good answer holds two tags. The longer drag to y 450 is the pull, and exactly two
        // items must then be shown with no line.
        w->api.on("GET", path, FakeReply::json(json({{"code", 1}, {"data", QJsonArray{"a", "b"}}})));
        platform::ListViewBase* list = listInSight(shown, w->window);
        QVERIFY(list);
        testsupport::pointerDrag(list, QPoint(187, 100), QPoint(187, 450));
        QVERIFY2(w->api.waitFor(2, path), "asked again");
        QVERIFY(
            QTest::qWaitFor([&] { return list->numberOfItemsInSection(0) == 2; }, testsupport::kPatienceMs));
        QVERIFY(!failureLine(w->window));
    }
};

// The moc file is included after the class because FailedListPagesTest declares Q_OBJECT inside a
// .cpp file. Without it the class has no meta-object and QTest cannot find its slots.
LUMORA_TEST(FailedListPagesTest)
#include "tst_failed_list_pages.moc"
