/*
 * Drives the community level page, level table, task list, task claims and ticket exchange through
 * a fake API held by comments::World, checking both the requests sent and what the screens show.
 * Each test gets a fresh World from init and loses it in cleanup, so no screen, reply or record
 * carries over. A test first registers canned replies with w->api.on, then opens screens by
 * registry name. It waits until the expected requests are answered and calls w->flush before
 * reading labels, table sections or the stored user record. The helpers seed the signed-in user,
 * push screens without animation, fetch cells and read the social acts in request order.
 */
#include "CommentsTestKit.h"
#include "support/Patience.h"

#include "community/CommunityModule.h"
#include "community/LMRTaskListViewController.h"
#include "community/LMRTicketAddressViewController.h"
#include "community/LMRUserCenterViewController.h"
#include "community/LMRUserRankDetailViewController.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/Images.h"
#include "shell/LMRSettingTableViewCell.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/Palette.h"
#include "shell/ScreenRegistry.h"
#include "support/HandledReplies.h"
#include "support/TestRegistry.h"

#include <future>

using comments::kProfile;
using comments::kSocial;
using testsupport::FakeReply;
using testsupport::kCommon;
using testsupport::sorted;

namespace {

// Wraps a payload in the {code, msg, info} reply shape as compact JSON; tests pass code 0 with a
// message to make the server refuse.
QByteArray info(const QJsonValue& info, int code = 1, const QString& msg = QStringLiteral("ok")) {
    return QJsonDocument(QJsonObject{{"code", code}, {"msg", msg}, {"info", info}})
        .toJson(QJsonDocument::Compact);
}

// The refreshed profile for uid 7 always says level 4 and "60/100", so a test can tell that a
// refresh landed by seeing "LV.4" or "60/100" replace the values seeded by signIn.
QByteArray ticketProfile(int ticket) {
    return testsupport::envelope(QJsonObject{{"uid", 7},
                                             {"nickname", "小明"},
                                             {"role", "user"},
                                             {"leveltitle", "中级画师"},
                                             {"levelnum", 4},
                                             {"ticket", ticket},
                                             {"next_ticket", "60/100"},
                                             {"next_leveltitle", "高级画师"}});
}

// task_level and task_type are derived from the id: for id 12, task_level is 120 and task_type is
// 12 % 3 + 1 = 1, which are the form values a claim on that task must carry.
QJsonObject task(int id, const QString& name, const QJsonValue& progress, int ticket) {
    return {{"id", id},
            {"task_name", name},
            {"task_desc", "说明"},
            {"progress_rate", progress},
            {"task_level", id * 10},
            {"ticket", ticket},
            {"status", 1},
            {"task_type", id % 3 + 1}};
}

// Three groups: two tasks, null tasks, no tasks.
QByteArray taskGroups() {
    // The first task has an empty progress and the second has "2/5", so the list must show one
    // name bare and one with its progress.
    return info(QJsonArray{
        QJsonObject{{"task_type_name", "日常任务"},
                    {"tasks", QJsonArray{task(11, "每日签到", "", 5), task(12, "评论画作", "2/5", 10)}}},
        QJsonObject{{"task_type_name", "成长任务"}, {"tasks", QJsonValue::Null}},
        QJsonObject{{"task_type_name", "活动任务"}, {"tasks", QJsonArray{}}}});
}

} // namespace

// Each test slot runs against the World that init builds; w is null between cleanup and the next
// init.
class LevelsTasksTest : public QObject {
    Q_OBJECT
    std::unique_ptr<comments::World> w;

    // The live record the screens read, so edits made through it after sign-in are what the pages
    // display.
    static LMRUserInfoModelPtr me() { return Session::currentUser(); }
    // Signs in as uid 7 and then fills in the level fields, so the level page can be built without
    // a profile request. The avatar is cleared so the default image shows, and the balance is set
    // to 55 tickets.
    void signIn(const QString& nextTicket = QStringLiteral("35/100")) {
        w->signIn("AK-ME", 7);
        me()->avatar.clear();
        me()->levelnum = 3;
        me()->leveltitle = QStringLiteral("初级画师");
        me()->next_leveltitle = QStringLiteral("中级画师");
        me()->next_ticket = nextTicket;
        me()->ticket = 55;
    }
    // The cast gives null if the registry builds another type; the push is not animated, so the
    // screen is on top as soon as this returns.
    template <class T> T* open(const QString& name) {
        auto* screen = qobject_cast<T*>(shell::ScreenRegistry::make(name));
        w->nav->pushViewController(screen, false);
        return screen;
    }
    // The cell at a row, scrolled into view.
    template <class T> T* row(platform::TableView* table, int section, int r = 0) {
        // The table is scrolled and laid out before the lookup, so the cell for this row has been
        // built when it is asked for.
        table->scrollToRowAtIndexPath({section, r}, platform::ScrollPosition::None, false);
        table->layoutIfNeeded();
        return qobject_cast<T*>(table->cellForRowAtIndexPath({section, r}));
    }
    // Calls the delegate's selection handler directly rather than simulating a touch.
    static void tap(platform::TableView* table, int section, int r = 0) {
        table->delegate()->didSelectRowAtIndexPath(table, {section, r});
    }
    // Null while no loading view is attached to the window.
    LMRWindowLoadingView* overlay() const { return w->window->findChild<LMRWindowLoadingView*>(); }
    // The acts sent to the social endpoint.
    QStringList acts() const {
        QStringList out;
        // Requests are read in the order they were sent, so the list can be compared as a
        // sequence, for example tasks followed by two completetask.
        for (const auto& r : w->api.requests(kSocial))
            out << r.queryValue("act");
        return out;
    }

private slots:
    // Archiving is registered before the World is built, so a user record can be written to and
    // read back from UserDefaultsManager.
    void init() {
        community::install();
        LMRUserInfoModel::registerForArchiving();
        w = std::make_unique<comments::World>();
        w->nav->navigationBar()->setTranslucent(false);
    }
    // Destroys the world, with its screens and canned replies, before the next test.
    void cleanup() { w.reset(); }

    // value is the raw ratio from progressValue, and filled is the drawn share, capped at 1. So
    // "150/100" gives 1.5 but a full bar, while "5/0" gives 0 rather than dividing by zero.
    void theProgressOfNextTicket_data() {
        QTest::addColumn<QString>("nextTicket");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("filled"); // share of the bar's width
        QTest::newRow("35 of 100") << "35/100" << 0.35 << 0.35;
        QTest::newRow("all of it") << "100/100" << 1.0 << 1.0;
        QTest::newRow("one number") << "7" << 1.0 << 1.0;
        QTest::newRow("empty") << "" << 0.0 << 0.0;
        QTest::newRow("not numeric") << "x/y" << 0.0 << 0.0;
        QTest::newRow("none earned") << "0/5" << 0.0 << 0.0;
        QTest::newRow("none needed") << "5/0" << 0.0 << 0.0;
        QTest::newRow("beyond the end") << "150/100" << 1.5 << 1.0;
    }
    // For a bar 335 wide, "35/100" gives an inner width of qRound(335 × 0.35) = qRound(117.25) =
    // 117.
    void theProgressOfNextTicket() {
        QFETCH(QString, nextTicket);
        QFETCH(double, value);
        QFETCH(double, filled);
        QVERIFY(qAbs(LMRUserRankDetailViewController::progressValue(nextTicket) - value) < 1e-6);
        signIn(nextTicket);
        auto* page = open<LMRUserRankDetailViewController>("LMRUserRankDetailViewController");
        ZDProgressView* bar = page->progressView();
        QCOMPARE(bar->width(), platform::Screen::width() - 40);
        QCOMPARE(bar->oneView()->width(), qRound(bar->width() * filled));
    }

    // Built from the stored record without a request; the rows lead on.
    void theLevelPage() {
        // signIn seeds level 3, so every label below comes from the stored record.
        signIn();
        auto* page = open<LMRUserRankDetailViewController>("LMRUserRankDetailViewController");
        QVERIFY(page->hidesBottomBarWhenPushed());
        QVERIFY(w->nav->isNavigationBarHidden());
        QStringList texts;
        for (platform::Label* l : page->levelLabels())
            texts << l->text();
        // Captions and values alternate: even indexes are captions and odd indexes are values.
        QCOMPARE(texts, (QStringList{"等级:", "3", "当前头衔:", "初级画师", "下一级头衔:", "中级画师"}));
        // The value label uses the level highlight colour, while the caption after it stays black.
        QCOMPARE(page->levelLabels()[1]->textColor(), palette::LevelHighlight);
        QCOMPARE(page->levelLabels()[2]->textColor(), QColor(Qt::black));
        QCOMPARE(page->ticketLabel()->text(), QStringLiteral("35/100"));
        QCOMPARE(page->levelLabel()->text(), QStringLiteral("LV.3"));
        QCOMPARE(page->progressView()->prsColor(), palette::ViewTint);
        QCOMPARE(page->avatarView()->image(), platform::Images::named("avatar-default"));
        auto* first = row<LMRSettingTableViewCell>(page->tableView(), 0);
        QCOMPARE(first->titleLabel()->text(), QStringLiteral("查看各等级对应的经验值，头衔"));
        QCOMPARE(row<LMRSettingTableViewCell>(page->tableView(), 1)->titleLabel()->text(),
                 QStringLiteral("升级小攻略"));
        QVERIFY(!testsupport::saveScreenshot(w->window, "level-page").isEmpty());
        // No request at all is expected, because the record already holds its level.
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);

        // The rank list asks for its data as soon as it opens, so the reply must be registered
        // before the tap.
        w->api.on("GET", kSocial, FakeReply::json(info(QJsonArray{})));
        tap(page->tableView(), 0);
        QVERIFY(qobject_cast<LMRRankListViewController*>(w->nav->topViewController()));
        w->nav->popViewController(false);
        QVERIFY(w->nav->isNavigationBarHidden());
        tap(page->tableView(), 1);
        QVERIFY(qobject_cast<LMRTaskListViewController*>(w->nav->topViewController()));
        QVERIFY(!w->nav->isNavigationBarHidden());
        w->nav->popViewController(false);
        // backTap pops the level page itself, leaving only the root screen.
        page->backTap();
        QCOMPARE(w->nav->viewControllers().size(), 1);
    }

    // A record without its level (its refresh has not come) is asked for
    // once, for the signed-in user, and the page shows it when it comes; a
    // failure keeps the empty fields under a line (see FailedListPagesTest).
    void aRecordWithoutItsLevelIsAskedFor() {
        // Signing in without the helper leaves the level fields empty, which is what makes the
        // page ask for the profile.
        w->signIn("AK-ME", 7);
        w->api.on("GET", kProfile, FakeReply::json(ticketProfile(80)));
        auto* page = open<LMRUserRankDetailViewController>("LMRUserRankDetailViewController");
        QVERIFY(w->api.waitForAnswered(1, kProfile));
        QCOMPARE(w->api.last(kProfile).queryValue("id"), QString("7"));
        // TRY_COMPARE polls, because the label changes only once the profile reply has been
        // applied.
        TRY_COMPARE(page->levelLabel()->text(), QStringLiteral("LV.4"));
        QCOMPARE(page->levelLabels().at(3)->text(), QStringLiteral("中级画师"));
        QCOMPARE(page->ticketLabel()->text(), QStringLiteral("60/100"));
        QVERIFY(w->api.waitForQuiet());
        // One profile request in total, not one per layout or reappearance.
        QCOMPARE(w->api.count(kProfile), 1);
    }

    void theUserCentreOpensTheLevelPage() {
        signIn();
        // The profile refresh fails with 500; rankTap must still push the level page.
        w->api.on("GET", kProfile, FakeReply::json(QByteArray("{}"), 500));
        auto* centre = open<LMRUserCenterViewController>("LMRUserCenterViewController");
        centre->rankTap();
        QVERIFY(qobject_cast<LMRUserRankDetailViewController*>(w->nav->topViewController()));
    }

    void theLevelTable() {
        signIn();
        // The second entry sends level, start and end as strings and the first sends them as
        // numbers; both must render as "start-end".
        w->api.on("GET", kSocial,
                  FakeReply::json(info(QJsonArray{
                      QJsonObject{{"name", "见习"}, {"level", 1}, {"start", 0}, {"end", 99}},
                      QJsonObject{{"name", "初级画师"}, {"level", "2"}, {"start", "100"}, {"end", "299"}}})));
        auto* table = open<LMRRankListViewController>("LMRRankListViewController");
        QVERIFY(!w->nav->isNavigationBarHidden());
        QCOMPARE(table->title(), QStringLiteral("等级说明"));
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        w->flush();
        const testsupport::RecordedRequest r = w->api.last(kSocial);
        QCOMPARE(r.method, QString("GET"));
        QCOMPARE(r.queryValue("mod"), QString("User"));
        QCOMPARE(r.queryValue("act"), QString("get_level"));
        // Only the common parameters plus mod and act are sent, and ak carries the signed-in key.
        QCOMPARE(sorted(r.paramKeys()), sorted(kCommon + QStringList{"mod", "act"}));
        QCOMPARE(r.param("ak"), QString("AK-ME"));
        QCOMPARE(table->tableView()->numberOfSections(), 2);
        auto* second = row<LMRRankListTableViewCell>(table->tableView(), 1);
        QCOMPARE(second->lab2()->text(), QStringLiteral("初级画师"));
        QCOMPARE(second->lab3()->text(), QStringLiteral("100-299"));
        QCOMPARE(row<LMRRankListTableViewCell>(table->tableView(), 0)->lab3()->text(),
                 QStringLiteral("0-99"));
        // A title and its range sit on one centre line.
        QVERIFY(qAbs(testsupport::twiceInkCentre(second->lab2(), second) -
                     testsupport::twiceInkCentre(second->lab3(), second)) <= 1);
        // Screenshot saving is expected to return a non-empty path.
        QVERIFY(!testsupport::saveScreenshot(w->window, "level-table").isEmpty());
        QCOMPARE(w->alerts.count(), 0);
    }

    // A code-0 reply shows the server's message, while an HTTP 500 and a non-JSON body both show
    // the generic failure text.
    void aLevelTableThatFailsStaysEmpty_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("alert");
        QTest::newRow("refused") << FakeReply::json(info(QJsonValue::Null, 0, "请先登录")) << "请先登录";
        QTest::newRow("failed") << FakeReply::json(QByteArray("{}"), 500) << "获取失败！";
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << "获取失败！";
    }
    // No sign-in here; every failure must leave exactly one untitled alert with a single button
    // and no table sections.
    void aLevelTableThatFailsStaysEmpty() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, alert);
        w->api.on("GET", kSocial, reply);
        auto* table = open<LMRRankListViewController>("LMRRankListViewController");
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, alert);
        QCOMPARE(w->alerts.last().buttons, QStringList{"确定"});
        QVERIFY(w->alerts.last().title.isEmpty());
        QCOMPARE(table->tableView()->numberOfSections(), 0);
    }

    // Headings of empty groups, names with and without progress, rewards.
    void theTaskList() {
        signIn();
        w->api.on("GET", kSocial, FakeReply::json(taskGroups()));
        auto* list = open<LMRTaskListViewController>("LMRTaskListViewController");
        QCOMPARE(list->title(), QStringLiteral("升级小攻略"));
        // The balance comes from the 55 tickets seeded by signIn, before any reply.
        QCOMPARE(list->balanceLabel()->text(), QStringLiteral("我的车票  55"));
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        w->flush();
        QCOMPARE(w->api.last(kSocial).queryValue("act"), QString("tasks"));
        QCOMPARE(w->api.last(kSocial).method, QString("GET"));
        platform::TableView* table = list->tableView();
        // A group whose tasks are null and one with an empty array each keep a section with zero
        // rows, so their headings still show.
        QCOMPARE(table->numberOfSections(), 3);
        QCOMPARE(table->numberOfRowsInSection(0), 2);
        QCOMPARE(table->numberOfRowsInSection(1), 0);
        QCOMPARE(table->numberOfRowsInSection(2), 0);
        auto* plain = row<LMRTaskListTableViewCell>(table, 0, 0);
        QCOMPARE(plain->lab1()->text(), QStringLiteral("每日签到"));
        QCOMPARE(plain->lab2()->text(), QStringLiteral("+5"));
        auto* withProgress = row<LMRTaskListTableViewCell>(table, 0, 1);
        // The progress is appended in parentheses only when it is non-empty.
        QCOMPARE(withProgress->lab1()->text(), QStringLiteral("评论画作 (2/5)"));
        QCOMPARE(withProgress->lab2()->text(), QStringLiteral("+10"));
        QStringList headings;
        // Only visible labels named groupName count, and the list is sorted because the order in
        // which headings are laid out is not asserted.
        for (auto* name : table->findChildren<platform::Label*>("groupName"))
            if (name->isVisible()) headings << name->text();
        headings.sort();
        QCOMPARE(headings, (QStringList{"成长任务", "日常任务", "活动任务"}));
        QVERIFY(!testsupport::saveScreenshot(w->window, "task-list").isEmpty());
    }

    // Every answered claim refreshes the record, which is archived; the
    // balance follows it at once, the list stays as built.
    void aClaimRefreshesTheRecord_data() {
        // Each answer is paired with the overlay text it should leave: a fixed success text, the
        // server's msg for code 0, or the generic failure for a body that is not JSON.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("result");
        QTest::newRow("claimed") << QByteArray(R"({"code":1,"msg":"ok"})") << "领取成功！";
        QTest::newRow("refused") << QByteArray(R"({"code":0,"msg":"任务尚未完成"})") << "任务尚未完成";
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << "领取失败！";
    }
    // In every row, including the refused and non-JSON ones, the claim is followed by a profile
    // refresh.
    void aClaimRefreshesTheRecord() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, result);
        signIn();
        w->api.on("GET", kSocial, FakeReply::json(taskGroups()));
        w->api.on("POST", kSocial,
                  answer.startsWith('{') ? FakeReply::json(answer) : FakeReply::raw(answer, "text/html"));
        w->api.on("GET", kProfile, FakeReply::json(ticketProfile(80)));
        auto* list = open<LMRTaskListViewController>("LMRTaskListViewController");
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        w->flush();
        // Row 1 of section 0 is task 12, so the form must carry 12, 1 and 120.
        tap(list->tableView(), 0, 1);
        QVERIFY(overlay());
        QCOMPARE(overlay()->tipLabel()->text(), QStringLiteral("领取任务..."));
        QVERIFY(w->api.waitForAnswered(1, kProfile));
        w->flush();
        const testsupport::RecordedRequest claim = w->api.last(kSocial);
        QCOMPARE(claim.method, QString("POST"));
        QCOMPARE(claim.queryValue("act"), QString("completetask"));
        QCOMPARE(sorted(claim.formKeys()), sorted(kCommon + QStringList{"taskid", "tasktype", "tasklevel"}));
        QCOMPARE(claim.formValue("taskid"), QString("12"));
        QCOMPARE(claim.formValue("tasktype"), QString("1"));
        QCOMPARE(claim.formValue("tasklevel"), QString("120"));
        QCOMPARE(overlay()->tipLabel()->text(), result);
        QCOMPARE(w->api.last(kProfile).queryValue("id"), QString("7"));

        QCOMPARE(me()->ticket, 80);
        QCOMPARE(me()->next_ticket, QStringLiteral("60/100"));
        // The refreshed record is archived with the 80 tickets and keeps the ak of the signed-in
        // user.
        const auto stored = UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
        QVERIFY(stored);
        QCOMPARE(stored->ticket, 80);
        QCOMPARE(stored->ak, QStringLiteral("AK-ME"));
        QCOMPARE(list->balanceLabel()->text(), QStringLiteral("我的车票  80"));
        // The list is not fetched again: the two social requests are the task list and the claim.
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), 2);
        QCOMPARE(w->api.count(kSocial), 2);
    }

    // An exchange's tickets come off the balance at once on every screen that
    // shows it ("我" and the task list, the level page below them), and the
    // refresh that follows brings the server's word to all of them.
    void anExchangeShowsTheNewBalanceOnEveryScreen() {
        // Starts with a balance of 55, which the user centre also shows after its own profile
        // refresh on opening.
        signIn(); // 55 tickets
        w->api.on("GET", kProfile, FakeReply::json(ticketProfile(55)));
        auto* centre = open<LMRUserCenterViewController>("LMRUserCenterViewController");
        QVERIFY(w->api.waitForAnswered(1, kProfile));
        w->flush();
        // The balance is the fourth of the centre's number labels.
        const auto centreShows = [centre] { return centre->userInfoView()->numberLabels().value(3)->text(); };
        QCOMPARE(centreShows(), QString("55"));
        // The level page is pushed between the centre and the task list, so it sits below the task
        // list when the exchange happens.
        auto* level = open<LMRUserRankDetailViewController>("LMRUserRankDetailViewController");
        w->api.on("GET", kSocial, FakeReply::json(taskGroups()));
        auto* tasks = open<LMRTaskListViewController>("LMRTaskListViewController");
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        w->flush();
        QCOMPARE(tasks->balanceLabel()->text(), QStringLiteral("我的车票  55"));

        // The server's count comes later than the exchange's answer.
        std::promise<void> release;
        // The second profile reply blocks on this future until release.set_value, so the balance
        // that the exchange's answer sets locally can be checked before the server's count
        // arrives.
        std::shared_future<void> released = release.get_future().share();
        const QByteArray refreshed = ticketProfile(30);
        w->api.on("GET", kProfile, [released, refreshed](const testsupport::RecordedRequest&) {
            released.wait();
            return FakeReply::json(refreshed);
        });
        w->api.on("POST", kSocial, FakeReply::json(QByteArray(R"({"code":1,"msg":"兑换成功"})")));
        // The model costs 20 tickets, so 55 − 20 = 35 is expected before the refresh.
        auto* form = qobject_cast<LMRTicketAddressViewController*>(shell::ScreenRegistry::make(
            "LMRTicketAddressViewController",
            {{"model", QVariantMap{{"id", "3"}, {"name", "画集"}, {"score", 20}, {"stock", 5}}}}));
        w->nav->pushViewController(form, false);
        // Counts replies whose handlers have run, which is stricter than counting answered
        // requests.
        testsupport::HandledReplies handled;
        form->commitTap();
        QVERIFY(handled.waitFor(1, kSocial));
        // One piece of 20 tickets, shown at once, before the refresh answers.
        QCOMPARE(me()->ticket, 35);
        QCOMPARE(centreShows(), QString("35"));
        QCOMPARE(tasks->balanceLabel()->text(), QStringLiteral("我的车票  35"));
        // The second profile request, after the one from the centre opening, must be in flight
        // before it is released.
        QVERIFY(w->api.waitFor(2, kProfile));
        release.set_value();
        QVERIFY(handled.waitFor(1, kProfile));
        // The server's 30 replaces the local 35 on the centre, the task list and the level page
        // below them.
        QCOMPARE(me()->ticket, 30);
        QCOMPARE(centreShows(), QString("30"));
        QCOMPARE(tasks->balanceLabel()->text(), QStringLiteral("我的车票  30"));
        QCOMPARE(level->ticketLabel()->text(), QStringLiteral("60/100"));
        QCOMPARE(level->levelLabels().at(1)->text(), QString("4"));
    }

    // A claim answered with 500 shows the generic failure, and no profile refresh follows it.
    void aClaimThatFailsSendsNoRefresh() {
        signIn();
        w->api.on("GET", kSocial, FakeReply::json(taskGroups()));
        w->api.on("POST", kSocial, FakeReply::json(QByteArray("{}"), 500));
        auto* list = open<LMRTaskListViewController>("LMRTaskListViewController");
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        w->flush();
        tap(list->tableView(), 0, 0);
        QVERIFY(w->api.waitForAnswered(2, kSocial));
        w->flush();
        QCOMPARE(overlay()->tipLabel()->text(), QStringLiteral("领取失败！"));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kProfile), 0);
    }

    // Two taps, two claims and two refreshes.
    void claimsOneAfterAnother() {
        signIn();
        w->api.on("GET", kSocial, FakeReply::json(taskGroups()));
        // A code-0 answer still counts as answered, so each claim is followed by a refresh.
        w->api.on("POST", kSocial, FakeReply::json(QByteArray(R"({"code":0,"msg":"奖励已领取"})")));
        w->api.on("GET", kProfile, FakeReply::json(ticketProfile(80)));
        auto* list = open<LMRTaskListViewController>("LMRTaskListViewController");
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        w->flush();
        tap(list->tableView(), 0, 0);
        // Two taps on the same row before any answer both send a claim; nothing merges them.
        tap(list->tableView(), 0, 0);
        QVERIFY(w->api.waitForAnswered(2, kProfile));
        QCOMPARE(acts(), (QStringList{"tasks", "completetask", "completetask"}));
    }

    // The refresh after a claim is the record's, not the list's: leaving the
    // list before the claim or its refresh is answered still brings the new
    // balance into the record, for the user who claimed. Another user signed
    // in by the time the claim is answered gets no refresh of theirs.
    void aClaimRefreshesTheRecordAfterTheListHasGone_data() {
        // slow chooses which reply is delayed by 200 ms: the claim or the profile refresh.
        QTest::addColumn<QString>("slow");
        QTest::addColumn<bool>("otherUser");
        QTest::newRow("left before the claim's answer") << "claim" << false;
        QTest::newRow("left before the refresh's answer") << "refresh" << false;
        QTest::newRow("another user by the claim's answer") << "claim" << true;
    }
    void aClaimRefreshesTheRecordAfterTheListHasGone() {
        QFETCH(QString, slow);
        QFETCH(bool, otherUser);
        signIn();
        w->api.on("GET", kSocial, FakeReply::json(taskGroups()));
        FakeReply claimed = FakeReply::json(QByteArray(R"({"code":1,"msg":"ok"})"));
        FakeReply refreshed = FakeReply::json(ticketProfile(95));
        (slow == "claim" ? claimed : refreshed).delayMs = 200;
        w->api.on("POST", kSocial, claimed);
        w->api.on("GET", kProfile, refreshed);
        auto* list = open<LMRTaskListViewController>("LMRTaskListViewController");
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        w->flush();
        tap(list->tableView(), 0, 1);
        // It waits only until the slow request is sent, not answered, so the list is popped while
        // that request is pending.
        if (slow == "claim")
            QVERIFY(w->api.waitFor(2, kSocial));
        else
            QVERIFY(w->api.waitFor(1, kProfile));
        // The QPointer becomes null once the list is deleted, which proves the refresh cannot
        // depend on the list.
        QPointer<LMRTaskListViewController> gone(list);
        w->nav->popViewController(false);
        w->flush();
        QVERIFY(!gone);
        // The switch to uid 8 happens before the delayed claim answer arrives.
        if (otherUser) w->signIn("AK-OTHER", 8);
        QVERIFY(w->api.waitForAnswered(2, kSocial));
        w->flush();
        if (otherUser) {
            // With another user signed in, no profile request is sent, and the stored record is
            // gone rather than overwritten.
            QVERIFY(w->api.waitForQuiet());
            w->flush();
            QCOMPARE(w->api.count(kProfile), 0);
            QCOMPARE(me()->uid, core::UserId(8));
            QVERIFY(!UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo));
            return;
        }
        QVERIFY(w->api.waitForAnswered(1, kProfile));
        // TRY_COMPARE polls because the refresh is applied after the list has been destroyed.
        TRY_COMPARE(me()->ticket, 95);
        const auto stored = UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
        QVERIFY(stored);
        QCOMPARE(stored->ticket, 95);
        QCOMPARE(stored->ak, QStringLiteral("AK-ME"));
        // Exactly one refresh, for the user who claimed.
        QCOMPARE(w->api.count(kProfile), 1);
    }
};

LUMORA_TEST(LevelsTasksTest)
#include "tst_levels_tasks.moc"
