#include "FailureLineKit.h"

#include "community/LMRMessageHelper.h"
#include "community/LMRMessageViewController.h"
#include "daily_news/LMRDailyViewController.h"
#include "daily_news/LMRNewsMoreViewController.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListView.h"
#include "shell/LMRTipView.h"
#include "shell/ScreenRegistry.h"
#include "support/ListTestHelpers.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <atomic>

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

// The kit's bound of a wait; each ends as soon as the event comes.
constexpr int kWait = testsupport::kPatienceMs;

// Items in every shape the lists read, ids `from` down: a `data` list
// (albums, paintings, posts, articles, activities, messages, comments), and
// the news' groups under `post`.
QByteArray pageFrom(int from, int count) {
    QJsonArray items;
    for (int id = from; id > from - count; --id)
        items.append(QJsonObject{{"id", id},
                                 {"pid", id},
                                 {"oid", id},
                                 {"aid", id},
                                 {"cid", id},
                                 {"uid", 1000 + id},
                                 {"title", QStringLiteral("第%1条").arg(id)},
                                 {"content", QStringLiteral("第%1条").arg(id)},
                                 {"nickname", "n"},
                                 {"nickName", "n"},
                                 {"type", "post"},
                                 {"time", 1'700'000'000 + id},
                                 {"postTime", 1'700'000'000 + id},
                                 {"createTime", 1'700'000'000 + id},
                                 {"list", QJsonArray{}}});
    return json({{"code", 1}, {"data", items}, {"post", QJsonObject{{"data", items}}}});
}

// A page after the first: it carries a paging key.
bool isLaterPage(const testsupport::RecordedRequest& request) {
    return request.hasParam("lastId") || request.hasParam("lastTime");
}

int laterPages(const testsupport::FakeApi& api, const QString& path) {
    int n = 0;
    for (const auto& request : api.requests(path))
        n += isLaterPage(request) ? 1 : 0;
    return n;
}

// The bottom, in the window, of the lowest row the list shows.
int lastRowBottom(platform::ListViewBase* list, QWidget* window) {
    int bottom = -1;
    for (platform::ReusableView* row : list->visibleViews(platform::ElementKind::Cell))
        if (row->isVisibleTo(window)) bottom = qMax(bottom, inWindow(row, window).bottom());
    return bottom;
}

// How the list tells of a later page that failed.
enum class LaterTold { Line, Footer };

// When the app reads a later page's failure, against the runs of wheel turns
// that took the list to its end: as the list springs back between two runs,
// while the last run is on, as the list springs back after it, or once the
// list rests.
enum class Answered { BetweenRuns, InTheLastRun, AsItSpringsBack, AtRest };

// The paged lists, each on the screen that shows it.
struct Screen {
    const char* tag;
    const char* name;
    QVariantMap args;
    int page;
    const char* path;
    LaterTold told;
    QStringList records{};
};
const QList<Screen>& pagedScreens() {
    static const QList<Screen> screens{
        {"latest albums", "LMRMainViewController", {}, 0, "/picture/special", LaterTold::Footer},
        {"liked albums", "LMRLikedViewController", {}, 0, "/like/my", LaterTold::Line},
        {"paintings feed",
         "LMROriginalPaintingViewController",
         {},
         0,
         "/painting/originalList",
         LaterTold::Line},
        {"painting topic",
         "LMROriginalTagSearchViewController",
         {{"keyword", "#画作#"}},
         0,
         "/painting/huatiList",
         LaterTold::Line},
        {"a user's paintings",
         "LMRUserOriginalListViewController",
         {{"uid", 5}},
         0,
         "/painting/userOriginal",
         LaterTold::Line},
        {"painter page",
         "LMRUserOriginalInfoViewController",
         {{"uid", 5}},
         0,
         "/painting/userOriginal",
         LaterTold::Line,
         {"/user/painterInfo"}},
        {"my paintings",
         "LMRPainterOriginalViewController",
         {},
         0,
         "/painting/userOriginal",
         LaterTold::Line},
        {"community daily", "LMRDailyViewController", {}, 1, "/Daily/all", LaterTold::Line},
        {"daily wall", "LMRDailyWallCollectionView", {}, 0, "/Daily/wall", LaterTold::Line},
        {"daily topic",
         "LMRDailyTagViewController",
         {{"keyword", "#漫展#"}},
         0,
         "/Daily/all",
         LaterTold::Line},
        {"a user's daily page",
         "LMRDalilyUserInfoViewController",
         {{"uid", 5}},
         0,
         "/daily/user",
         LaterTold::Line,
         {"/user/userinfo"}},
        {"news", "LMRNewsViewController", {}, 0, "/api/news", LaterTold::Line},
        {"more news", "LMRNewsMoreViewController", {}, 0, "/news/more", LaterTold::Line},
        {"game news", "LMRGameHomeViewController", {}, 0, "/api/gamenews", LaterTold::Line},
        {"activities", "LMRGameListViewController", {}, 0, "/Activity/all", LaterTold::Line},
        {"messages: comments", "LMRMessageViewController", {}, 0, "/comment/history", LaterTold::Line},
        {"messages: likes", "LMRMessageViewController", {}, 1, "/like/history", LaterTold::Line},
        {"my comments: received on daily posts",
         "LMRUserCommentsViewController",
         {{"uid", 7}},
         0,
         "/comment/history",
         LaterTold::Line},
        {"painting comments",
         "LMROriginalPaintingDetailViewController",
         {{"pid", 7}},
         0,
         "/comment",
         LaterTold::Line,
         {"/painting/originalDetail"}},
        {"daily post comments",
         "LMRDalilyDetailViewController",
         {{"pid", "3600"}},
         0,
         "/comment",
         LaterTold::Line,
         {"/Daily/detail"}},
        {"activity comments",
         "LMRGameViewController",
         {{"activityID", 12}},
         0,
         "/comment",
         LaterTold::Line,
         {"/activity/detail"}},
    };
    return screens;
}

} // namespace

Q_DECLARE_METATYPE(LaterTold)
Q_DECLARE_METATYPE(Answered)

// A page after the first that goes unanswered says so, on every paged list:
// the failure tip, and a line below the last row (a footer's retry on the
// album lists) that stays until a page comes. The list asks again once each
// time its end comes into sight, not on every scroll while it sits there; a
// tap on the line asks at once, and the page that comes takes the line away.
class FailedLaterPagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<screenskit::World> w;

private slots:
    void init() { w = std::make_unique<screenskit::World>(); }
    void cleanup() { w.reset(); }

    // A page that answers after the user has scrolled on leaves the list
    // where the user has it: the pull's first page answering once the user
    // has gone to the end, and the message poll between, move nothing; the
    // line of the next page, failed while the list springs back from beyond
    // its end, comes into sight as the list comes to rest there.
    void aPageAfterAPullLeavesTheListWhereTheUserHasIt_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("path");
        QTest::newRow("messages: comments")
            << "LMRMessageViewController" << QVariantMap() << 0 << "/comment/history";
        QTest::newRow("messages: likes")
            << "LMRMessageViewController" << QVariantMap() << 1 << "/like/history";
        QTest::newRow("my comments") << "LMRUserCommentsViewController" << QVariantMap{{"uid", 7}} << 0
                                     << "/comment/history";
    }
    void aPageAfterAPullLeavesTheListWhereTheUserHasIt() {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, args);
        QFETCH(int, page);
        QFETCH(QString, path);
        w->signIn("AK-PAGES", 7);
        // First pages after the first wait until the test lets them go.
        auto gate = std::make_shared<failurekit::Gate>();
        const auto letGo = qScopeGuard([gate] { gate->open(); });
        const auto serve = [gate](const testsupport::RecordedRequest& request) {
            if (isLaterPage(request)) return FakeReply::json(QByteArray("{}"), 500);
            gate->pass();
            return FakeReply::json(pageFrom(100, 20));
        };
        w->api.on("*", "/comment/history", serve);
        w->api.on("*", "/like/history", serve);
        const auto firstPages = [&] { return w->api.count(path) - laterPages(w->api, path); };
        gate->open();
        platform::ViewController* shown = shell::ScreenRegistry::make(screen, args);
        QVERIFY(shown);
        w->nav->pushViewController(shown, false);
        if (auto* messages = qobject_cast<LMRMessageViewController*>(shown); messages && page > 0)
            messages->segmentAction(page);
        QVERIFY(w->api.waitForAnswered(1, path));
        w->comeToRest();
        auto* list = qobject_cast<LMRMessageListTableView*>(listInSight(shown, w->window));
        QVERIFY(list);
        TRY_COMPARE(list->rows().size(), 20);
        auto& clock = platform::Scheduler::instance();
        const auto settle = [&] {
            clock.advance(1000); // the wheel's run ends, the list springs back
            QCoreApplication::processEvents();
        };
        // Turns of the wheel down until the list is beyond its end.
        const auto wheelPastTheEnd = [&] {
            for (int i = 0; i < 100 && list->contentOffset().y() <= list->maximumContentOffset().y(); ++i) {
                testsupport::wheelNotches(list, -1);
                clock.advance(30);
            }
            QVERIFY(list->contentOffset().y() > list->maximumContentOffset().y());
        };

        // The pull, its page held back.
        gate->close();
        const QPoint top(list->width() / 2, 60);
        testsupport::pointerDrag(list, top, top + QPoint(0, 400));
        QVERIFY(QTest::qWaitFor([&] { return firstPages() == 2; }, kWait));
        // To the end while the page is out.
        settle();
        wheelPastTheEnd();
        settle();
        const qreal atTheEnd = list->contentOffset().y();
        QCOMPARE(atTheEnd, list->maximumContentOffset().y());
        QCOMPARE(laterPages(w->api, path), 0); // not while the first page is out

        // The page comes, and the refresh ends: the list stays.
        gate->open();
        QVERIFY(testsupport::pageSettled(list));
        settle();
        QVERIFY(!list->refreshControl()->isRefreshing());
        QCOMPARE(list->contentOffset().y(), atTheEnd);
        // So does the message poll.
        const int before = w->handled.count("/comment/history");
        LMRMessageHelper::sharedInstance()->readMessage();
        QVERIFY(w->handled.waitFor(before + 1, "/comment/history"));
        settle();
        QCOMPARE(list->contentOffset().y(), atTheEnd);

        // Beyond the end again: the next page is asked as the wheel stops,
        // and fails while the list springs back.
        wheelPastTheEnd();
        clock.advance(200); // the wheel's run has ended; the spring back has begun
        QVERIFY(QTest::qWaitFor([&] { return laterPages(w->api, path) == 1; }, kWait));
        QVERIFY(QTest::qWaitFor([&] { return failureTips(shown).size() == 1; }, kWait));
        QVERIFY(list->isDecelerating());
        settle();
        QVERIFY(!list->isDecelerating());
        platform::Label* line = failureLine(w->window);
        QVERIFY2(line, "the line comes into sight as the list comes to rest");
        standsClear(line, w->window);
        QCOMPARE(list->contentOffset().y(), list->maximumContentOffset().y());
    }

    // Fast turns of the wheel take the list to its end and beyond while its
    // next page fails: once the list has come to rest at its end the line
    // is in sight below the last row, whether the failure is read before the
    // last turn of the wheel or after it.
    void aLaterPageThatFailsUnderTheWheelIsInSightAtRest_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<Answered>("answered");
        const QList<std::pair<const char*, Answered>> whens{
            {"read between two runs", Answered::BetweenRuns},
            {"read in the last run", Answered::InTheLastRun},
            {"read as the list springs back", Answered::AsItSpringsBack},
            {"read at rest", Answered::AtRest},
        };
        for (const Screen& s : pagedScreens())
            if (s.told == LaterTold::Line)
                for (const auto& [when, answered] : whens)
                    QTest::addRow("%s: %s", s.tag, when)
                        << s.name << s.args << s.page << s.path << s.records << answered;
    }
    void aLaterPageThatFailsUnderTheWheelIsInSightAtRest() {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, args);
        QFETCH(int, page);
        QFETCH(QString, path);
        QFETCH(QStringList, records);
        QFETCH(Answered, answered);
        w->signIn("AK-PAGES", 7);
        // The pages after the first fail, once the test lets them go.
        auto gate = std::make_shared<failurekit::Gate>();
        const auto letGo = qScopeGuard([gate] { gate->open(); });
        w->api.on("*", path, [gate](const testsupport::RecordedRequest& request) {
            if (!isLaterPage(request)) return FakeReply::json(pageFrom(100, 20));
            gate->pass();
            return FakeReply::json(QByteArray("{}"), 500);
        });
        platform::ViewController* shown = nullptr;
        platform::ListViewBase* list = nullptr;
        showFirstPage(screen, args, page, path, records, &shown, &list);
        if (!list) return;

        auto& clock = platform::Scheduler::instance();
        // Turns of the wheel 40 ms apart: one run, which ends 150 ms after
        // its last turn (lists that page as a drag ends ask then).
        const auto turn = [&] {
            testsupport::wheelNotches(list, -1);
            clock.advance(40);
            QCoreApplication::processEvents();
        };
        for (int i = 0; i < 400 && list->contentOffset().y() <= list->maximumContentOffset().y(); ++i)
            turn();
        QVERIFY(list->contentOffset().y() > list->maximumContentOffset().y());
        for (int i = 0; i < 10; ++i)
            turn();
        const auto runEnds = [&] {
            clock.advance(200); // the run has ended: the list springs back
            QCoreApplication::processEvents();
        };
        const auto comeToRest = [&] {
            clock.advance(1000);
            QCoreApplication::processEvents();
            QVERIFY(!list->isDragging() && !list->isDecelerating());
        };
        const auto read = [&] {
            gate->open();
            QVERIFY(QTest::qWaitFor([&] { return failureTips(shown).size() == 1; }, kWait));
        };
        runEnds();
        QVERIFY(QTest::qWaitFor([&] { return laterPages(w->api, path) == 1; }, kWait));
        switch (answered) {
        case Answered::BetweenRuns:
            read();
            // More turns down: the spring back stops, and starts again.
            for (int i = 0; i < 5; ++i)
                turn();
            runEnds();
            break;
        case Answered::InTheLastRun:
            comeToRest();
            // A turn beyond the end, and the room for the line comes before
            // the run ends: it ends with no spring back.
            turn();
            read();
            runEnds();
            break;
        case Answered::AsItSpringsBack:
            QVERIFY(list->isDecelerating());
            read();
            break;
        case Answered::AtRest:
            comeToRest();
            read();
            break;
        }
        clock.advance(1000);
        QCoreApplication::processEvents();
        QVERIFY(!list->isDragging() && !list->isDecelerating());
        platform::Label* line = failureLine(w->window);
        QVERIFY2(line, "the line is in sight as the list rests");
        QVERIFY(list->isAncestorOf(line));
        QVERIFY(inWindow(line, w->window).top() > lastRowBottom(list, w->window));
        standsClear(line, w->window);
        QCOMPARE(laterPages(w->api, path), 1);
    }

    void aFailedLaterPageSaysSoUntilAPageComes_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<int>("page"); // the screen's page switched to
        QTest::addColumn<QString>("path");
        QTest::addColumn<LaterTold>("told");
        QTest::addColumn<QStringList>("records"); // paths answered with a record
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text"); // of the tip, the line's first part

        const QString failed = QStringLiteral("加载失败");
        const QString reason = QStringLiteral("没有更多权限");
        const QList<std::tuple<const char*, FakeReply, QString>> answers{
            {"status 500", FakeReply::json(QByteArray("{}"), 500), failed},
            {"not JSON", FakeReply::raw("<html>busy</html>", "text/html"), failed},
            {"refused", FakeReply::json(json({{"code", 0}, {"msg", reason}})), reason},
        };
        for (const Screen& s : pagedScreens())
            for (const auto& [kind, reply, text] : answers)
                QTest::addRow("%s: %s", s.tag, kind)
                    << s.name << s.args << s.page << s.path << s.told << s.records << reply << text;
    }
    void aFailedLaterPageSaysSoUntilAPageComes() {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, args);
        QFETCH(int, page);
        QFETCH(QString, path);
        QFETCH(LaterTold, told);
        QFETCH(QStringList, records);
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        w->signIn("AK-PAGES", 7);
        // The first page holds twenty rows; the pages after it fail until
        // `answering` is set, and then bring ten more.
        auto answering = std::make_shared<std::atomic<bool>>(false);
        w->api.on("*", path, [reply, answering](const testsupport::RecordedRequest& request) {
            if (!isLaterPage(request)) return FakeReply::json(pageFrom(100, 20));
            return *answering ? FakeReply::json(pageFrom(80, 10)) : reply;
        });
        platform::ViewController* shown = nullptr;
        platform::ListViewBase* list = nullptr;
        showFirstPage(screen, args, page, path, records, &shown, &list);
        if (!list) return;
        QCOMPARE(laterPages(w->api, path), 0);

        // To the end of the list, where the next page is asked for.
        const auto toTheEnd = [&] {
            list->layoutIfNeeded();
            list->setContentOffset(QPointF(0, list->maximumContentOffset().y()));
            testsupport::dragEnds(list);
        };
        toTheEnd();
        QVERIFY(QTest::qWaitFor([&] { return laterPages(w->api, path) == 1; }, testsupport::kPatienceMs));
        // The app has read every page it asked for, the later one too.
        QVERIFY(w->handled.waitFor(w->api.count(path), path));
        QCoreApplication::processEvents();
        // The tip, once; the album lists' footer says it alone.
        if (told == LaterTold::Line) {
            QVERIFY(
                QTest::qWaitFor([&] { return failureTips(shown).size() == 1; }, testsupport::kPatienceMs));
            QCOMPARE(failureTips(shown).first()->content(), text);
        }
        platform::Scheduler::instance().advance(3000); // the tip has gone
        QCoreApplication::processEvents();
        QVERIFY(failureTips(shown).isEmpty());

        // The album lists keep their footer: how to try again, or the
        // server's reason.
        const QString footerText = text == failed() ? QStringLiteral("加载失败，点击重新加载") : text;
        QPointer<QWidget> retry;
        if (told == LaterTold::Footer) {
            QVERIFY(QTest::qWaitFor([&] { return (retry = showing(w->window, footerText)) != nullptr; },
                                    testsupport::kPatienceMs));
        } else {
            platform::Label* line = failureLine(w->window);
            QVERIFY2(line, "a line below the rows");
            QVERIFY(list->isAncestorOf(line));
            // How to ask again, but where the server said no: its reason
            // alone. (A list that reads its pages as they come takes a body
            // that is no JSON for a refusal without a reason.)
            if (text == failed() && line->text() != failed())
                QCOMPARE(line->text(), text + QStringLiteral("\n点击重新加载"));
            else
                QCOMPARE(line->text(), text);
            QVERIFY(!QString::fromUtf8(QTest::currentDataTag()).endsWith("status 500") ||
                    line->text() != failed());
            QVERIFY(inWindow(line, w->window).top() > lastRowBottom(list, w->window));
            standsClear(line, w->window);
            retry = line;
        }
        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        if (tag.endsWith("status 500") || tag.endsWith("refused"))
            testsupport::saveScreenshot(
                w->window, QStringLiteral("later-page-failed-%1")
                               .arg(QString(tag).replace(QRegularExpression("[^A-Za-z0-9]+"), "-")));

        // While the end stays in sight, the list does not ask again.
        for (int i = 0; i < 3; ++i) {
            list->setContentOffset(list->contentOffset() - QPointF(0, 20));
            toTheEnd();
        }
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(laterPages(w->api, path), 1);
        // Away from the end and back: once more.
        list->setContentOffset(QPointF(0, 0));
        toTheEnd();
        QVERIFY(QTest::qWaitFor([&] { return laterPages(w->api, path) == 2; }, testsupport::kPatienceMs));
        // Told again once the app has read it.
        if (told == LaterTold::Line)
            QVERIFY(
                QTest::qWaitFor([&] { return failureTips(shown).size() == 1; }, testsupport::kPatienceMs));
        else
            QVERIFY(QTest::qWaitFor([&] { return showing(w->window, footerText) != nullptr; },
                                    testsupport::kPatienceMs));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(laterPages(w->api, path), 2);

        // A tap on the line asks at once; the page comes, and the line goes.
        *answering = true;
        platform::Scheduler::instance().advance(3000);
        QCoreApplication::processEvents();
        if (told == LaterTold::Footer) retry = showing(w->window, footerText);
        QVERIFY(retry);
        const qreal before = list->contentOffset().y();
        tapOver(w->window, retry);
        QVERIFY(QTest::qWaitFor([&] { return laterPages(w->api, path) >= 3; }, testsupport::kPatienceMs));
        TRY_VERIFY(list->numberOfItemsInSection(list->numberOfSections() - 1) >= 30);
        w->comeToRest();
        QVERIFY(!failureLine(w->window));
        QVERIFY(!showing(w->window, footerText));
        // The rows come under the user's eyes; the list does not move.
        QCOMPARE(list->contentOffset().y(), before);
    }

private:
    static QString failed() { return QStringLiteral("加载失败"); }

    // Shows `screen` (switched to its `page`) once its list holds the first
    // page that the route of `path` answers, the records it follows answered
    // too; `list` stays null when it does not come.
    void showFirstPage(const QString& screen, const QVariantMap& args, int page, const QString& path,
                       const QStringList& records, platform::ViewController** shown,
                       platform::ListViewBase** list) {
        const QJsonObject record{{"id", 5},         {"uid", 5},
                                 {"oid", 7},        {"pid", 7},
                                 {"aid", 12},       {"nickname", "画师"},
                                 {"title", "活动"}, {"content", "一幅画"},
                                 {"type", 2},       {"gender", 1},
                                 {"dailyCount", 0}, {"originalNum", 0},
                                 {"status", 1},     {"createTime", 1'600'000'000}};
        for (const QString& recordPath : records)
            w->api.on("*", recordPath, FakeReply::json(recordPage(record)));

        *shown = shell::ScreenRegistry::make(screen, args);
        QVERIFY(*shown);
        w->nav->pushViewController(*shown, false);
        if (page > 0) {
            if (auto* community = qobject_cast<LMRDailyViewController*>(*shown)) community->titleBtnTap(page);
            if (auto* messages = qobject_cast<LMRMessageViewController*>(*shown))
                messages->segmentAction(page);
        }
        QVERIFY(w->api.waitForAnswered(1, path));
        w->comeToRest();
        platform::ListViewBase* found = listInSight(*shown, w->window);
        QVERIFY(found);
        TRY_VERIFY(found->numberOfItemsInSection(found->numberOfSections() - 1) >= 20);
        QCOMPARE(laterPages(w->api, path), 0);
        *list = found;
    }
};

LUMORA_TEST(FailedLaterPagesTest)
#include "tst_failed_later_pages.moc"
