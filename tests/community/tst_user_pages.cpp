/*
 * Drives the other-user page and the follow and follower lists against a fake API, in a fresh
 * world for each test. The tests check the header filled from the profile reply, follow and
 * unfollow through the social endpoint, pull-to-refresh, navigation from header columns and rows,
 * and the handling of refused, failed or wrongly shaped replies. Each test registers its canned
 * replies with w->api.on before pushing a screen, because the screen asks as soon as it is built.
 * It then waits for the answer count with waitForAnswered and calls flush, so that queued UI work
 * has landed before anything is checked. init builds a new World and cleanup destroys it, so no
 * state carries from one test to the next.
 */
#include "CommentsTestKit.h"
#include "support/Patience.h"

#include "community/CommunityModule.h"
#include "community/LMROtherUserCenterViewController.h"
#include "community/LMRUserFansViewController.h"
#include "community/SignedInUser.h"
#include "core/Session.h"
#include "platform/base/Images.h"
#include "shell/LMRSettingTableViewCell.h"
#include "shell/LMRTipView.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/Palette.h"
#include "shell/ScreenRegistry.h"
#include "support/Pictures.h"
#include "support/TestRegistry.h"

#include <QImage>

using comments::kProfile;
using comments::kSocial;
using testsupport::FakeReply;

namespace {

// Builds a profile envelope for uid 10001 whose counters are distinct numbers (11, 22, "33" as a
// string, 44, 55), so each header label traces back to one field. painter switches the nickname
// and role, follow sets the flag the page starts from, and the avatar URL points at base so the
// image hits the fake avatar route.
QByteArray profile(const QString& base, bool painter, int follow) {
    return testsupport::envelope(QJsonObject{{"uid", 10001},
                                             {"nickname", painter ? "画师甲" : "读者乙"},
                                             {"avatar", base + "/img/avatar.jpg"},
                                             {"role", painter ? "painter" : "user"},
                                             {"leveltitle", "初级画师"},
                                             {"guess_pass", 11},
                                             {"originalNum", 22},
                                             {"dailyCount", "33"},
                                             {"likedNum", 44},
                                             {"ticket", 55},
                                             {"follow", follow}});
}

// A bare social answer with only code and msg; the tests treat code 1 as accepted and 0 as
// refused.
QByteArray socialReply(int code, const QString& msg = QStringLiteral("ok")) {
    return QJsonDocument(QJsonObject{{"code", code}, {"msg", msg}}).toJson(QJsonDocument::Compact);
}

// Rows of a follow list: state 1 for every second one; the last without
// avatar or name.
QByteArray rows(const QString& base, int n) {
    // The rows go under the "info" key, which is where the list screens read them.
    QJsonArray info;
    for (int i = 0; i < n; ++i) {
        // With n = 3 the rows are uids 500, 501 and 502 with following 0, 1 and 0, and 502 is the
        // blank one.
        const bool blank = i == n - 1;
        info.append(QJsonObject{{"uid", 500 + i},
                                {"uname", blank ? "" : QStringLiteral("用户%1").arg(i)},
                                {"avatar_small", blank ? "" : base + "/img/avatar.jpg"},
                                {"follow_state", QJsonObject{{"following", i % 2}}}});
    }
    // Code 1 marks the list reply as confirmed; a list that sees it fills its rows from info.
    return QJsonDocument(QJsonObject{{"code", 1}, {"msg", "ok"}, {"info", info}})
        .toJson(QJsonDocument::Compact);
}

// Compares cache keys first, which match when it is the same shared image, and otherwise falls
// back to pixel equality for a copy of the named image.
bool isNamedImage(const QImage& a, const char* name) {
    return a.cacheKey() == platform::Images::named(QLatin1String(name)).cacheKey() ||
           a == platform::Images::named(QLatin1String(name));
}

// A drag of the user's with the pointer from `from` to `to` (points of
// `page`), in `steps` moves, as the window delivers it: the press, the moves
// and the release go to the view under the pointer where it was pressed,
// whichever view that is.
void pointerDragOn(QWidget* page, QPoint from, QPoint to, int steps = 6) {
    // childAt returns the deepest visible child under the press point; when there is none, the
    // page itself takes the events.
    QWidget* pressed = page->childAt(from);
    if (!pressed) pressed = page;
    // Every point is given in page coordinates and mapped into the pressed widget, so moves past
    // its edges still reach it, as with a grabbed pointer.
    const auto at = [&](QPoint p) { return pressed->mapFrom(page, p); };
    QTest::mousePress(pressed, Qt::LeftButton, {}, at(from));
    // Steps are cumulative and use integer division: from (187,80) to (187,380) in 6 steps gives
    // moves 50 px apart, and the last one lands exactly on `to`.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(pressed, at(from + (to - from) * i / steps));
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, at(to));
}

} // namespace

// Owns one World per test through w; every helper assumes init has run.
class UserPagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<comments::World> w;

    // Builds the screen by its registry name with a uid argument. The static_cast depends on that
    // name making a T. The push is not animated, so the screen is on top as soon as the call
    // returns.
    template <class T> T* push(const QString& name, qint64 uid) {
        auto* screen = static_cast<T*>(shell::ScreenRegistry::make(name, {{"uid", uid}}));
        w->nav->pushViewController(screen, false);
        return screen;
    }
    // The default uid matches the uid in profile(), so header tests need no argument.
    LMROtherUserCenterViewController* page(qint64 uid = 10001) {
        return push<LMROtherUserCenterViewController>("LMROtherUserCenterViewController", uid);
    }
    // Waits for the first answered profile request. The comma expression runs flush only when that
    // wait succeeded and still yields true. The count is taken against the log since it was last
    // cleared.
    bool profiled() { return w->api.waitForAnswered(1, kProfile) && (w->flush(), true); }
    // The acts sent to the social endpoint, in order.
    QStringList acts() const {
        // Reads the act query value of each logged social request, so a whole run of taps can be
        // compared at once.
        QStringList out;
        for (const auto& r : w->api.requests(kSocial))
            out << r.queryValue("act");
        return out;
    }
    // Tests call this again between taps to change the answer the next tap gets.
    void serveActs(const FakeReply& reply) { w->api.on("POST", kSocial, reply); }

private slots:
    // The community module is installed before the world is built, so its screens can be made by
    // name.
    void init() {
        community::install();
        w = std::make_unique<comments::World>();
        // Serves a 60×60 JPEG for every avatar URL, which lets avatar loads finish and the loading
        // flags clear.
        w->api.on("GET", "/img/avatar.jpg",
                  FakeReply::raw(testsupport::jpeg(QColor("#5BC0DE"), 60, 60), "image/jpeg"));
    }
    // Destroying the world here keeps screens, the request log and sign-in from leaking into the
    // next test.
    void cleanup() { w.reset(); }

    // Reader and painter: badge, column 0's caption, value and tap.
    void theProfileFillsTheHeader_data() {
        QTest::addColumn<bool>("painter");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("opens"); // by column 0; empty: nothing
        // For a reader, column 0 shows the guess count (11) and opens nothing.
        QTest::newRow("reader") << false << "份猜图"
                                << "11"
                                << "";
        // For a painter, column 0 shows the original-work count (22) and opens the original list.
        QTest::newRow("painter") << true << "份画作"
                                 << "22"
                                 << "LMRUserOriginalListViewController";
    }
    void theProfileFillsTheHeader() {
        QFETCH(bool, painter);
        // follow is 1, so the page should come up already followed.
        w->api.on("GET", kProfile, FakeReply::json(profile(w->api.baseUrl(), painter, 1)));
        LMROtherUserCenterViewController* p = page();
        // Before the answer, the badge shows and the action button has no image: this is the page
        // as built, before any profile.
        QVERIFY(p->hidesBottomBarWhenPushed());
        QVERIFY(w->nav->isNavigationBarHidden());
        community::UserHeaderView* header = p->userInfoView();
        QVERIFY(!header->badge()->isHidden());
        QVERIFY(header->actionButton()->backgroundImage().isNull());
        QVERIFY(profiled());
        const testsupport::RecordedRequest r = w->api.last(kProfile);
        QCOMPARE(r.method, QString("GET"));
        // The profile request carries nothing but the id.
        QCOMPARE(r.queryKeys(), QStringList{"id"});
        QCOMPARE(r.queryValue("id"), QString("10001"));

        // Only the painter role shows the badge.
        QCOMPARE(header->badge()->isHidden(), !painter);
        QTEST(header->firstLab()->text(), "caption");
        QCOMPARE(header->numberLabels().size(), 4);
        QTEST(header->numberLabels()[0]->text(), "value");
        // dailyCount arrives as the string "33" and still lands in column 1. Column 3 shows ticket
        // 55 in the accent colour. Column 2 is not checked.
        QCOMPARE(header->numberLabels()[1]->text(), QString("33"));
        QCOMPARE(header->numberLabels()[3]->text(), QString("55"));
        QCOMPARE(header->numberLabels()[3]->textColor(), community::UserHeaderView::kTicketAccent);
        QCOMPARE(header->levelLabel()->text(), QStringLiteral("初级画师"));
        // follow 1 leads to isAttention and the followed image.
        QVERIFY(p->isAttention());
        QVERIFY(isNamedImage(header->actionButton()->backgroundImage(), "user-attented"));
        // Polls until the avatar load from the fake route completes.
        TRY_VERIFY(!header->avatarView()->isLoading());
        // The separators between the counters show (the header sits in the
        // rows' list, whose own background is white).
        const QImage shot = w->window->grab().toImage();
        // Four counters make three separators. Each is sampled 15 px down, in window coordinates;
        // white there would mean a separator does not show against the list's background.
        const QList<QWidget*> separators = header->findChildren<QWidget*>(QStringLiteral("separator"));
        QCOMPARE(separators.size(), 3);
        for (QWidget* separator : separators)
            QVERIFY(shot.pixelColor(separator->mapTo(w->window, QPoint(0, 15))) != QColor(Qt::white));
        // saveScreenshot returns the saved path, and an empty one means nothing was written.
        QVERIFY(!testsupport::saveScreenshot(w->window, painter ? "other-user-painter" : "other-user-reader")
                     .isEmpty());

        QFETCH(QString, opens);
        // Columns 2 and 3 open nothing, so they go first to check that p stays on top. Column 1
        // opens the daily screen for both roles, and column 0 opens whatever the row says. Each
        // opened screen must carry uid 10001, and it is popped to bring p back.
        for (int column : {2, 3, 0, 1}) {
            header->columnButtons()[column]->click();
            const QString expected = column == 1   ? QStringLiteral("LMRDalilyUserInfoViewController")
                                     : column == 0 ? opens
                                                   : QString();
            if (expected.isEmpty()) {
                QCOMPARE(w->nav->topViewController(), p);
                continue;
            }
            QCOMPARE(shell::screenNameOf(w->nav->topViewController()), expected);
            QCOMPARE(shell::screenArgsOf(w->nav->topViewController()).value("uid").toLongLong(), 10001);
            w->nav->popViewController(false);
        }
    }

    // A refused, failed or unreadable profile leaves the page as built.
    void aMissingProfileLeavesThePageAsBuilt_data() {
        QTest::addColumn<FakeReply>("reply");
        // A confirmed envelope with code 0 and null data, standing for a refused profile.
        QTest::newRow("refused") << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "用户不存在"));
        QTest::newRow("server error") << FakeReply::json(QByteArray("{}"), 500);
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html");
    }
    void aMissingProfileLeavesThePageAsBuilt() {
        QFETCH(FakeReply, reply);
        w->api.on("GET", kProfile, reply);
        // The social route is answered, so a stray follow request would be logged and counted.
        serveActs(FakeReply::json(socialReply(1)));
        LMROtherUserCenterViewController* p = page();
        QVERIFY(profiled());
        community::UserHeaderView* header = p->userInfoView();
        // Every field still holds its built state: the badge shows, there are no counters or
        // column buttons, the reader caption is up, the button has no image and there is no
        // nickname.
        QVERIFY(!header->badge()->isHidden());
        QVERIFY(header->numberLabels().isEmpty());
        QVERIFY(header->columnButtons().isEmpty());
        QCOMPARE(header->firstLab()->text(), QStringLiteral("份猜图"));
        QVERIFY(header->actionButton()->backgroundImage().isNull());
        QVERIFY(header->nickLabel()->text().isEmpty());
        // With nothing known about the follow, a tap sends nothing.
        header->actionButton()->click();
        // Flush first, so a request the tap might have queued would already be logged before the
        // count.
        w->flush();
        QCOMPARE(w->api.count(kSocial), 0);
    }

    // After a failed profile a pull from anywhere on the page asks again,
    // the header included, wherever on it the finger goes down; a drag that
    // starts on a button does not tap it, and the follow button still
    // follows once the profile is in.
    void aPullFromTheHeaderAsksAgain_data() {
        // Each point is in page coordinates and lands on a different part of the page, as the row
        // names say.
        QTest::addColumn<QPoint>("from"); // on the page, where the finger goes down
        QTest::addColumn<FakeReply>("failure");
        QTest::newRow("avatar, 500") << QPoint(187, 80) << FakeReply::json(QByteArray("{}"), 500);
        QTest::newRow("follow button, not JSON") << QPoint(187, 180) << FakeReply::raw("<html>", "text/html");
        QTest::newRow("counters, 500") << QPoint(47, 225) << FakeReply::json(QByteArray("{}"), 500);
        QTest::newRow("back button, 500") << QPoint(40, 37) << FakeReply::json(QByteArray("{}"), 500);
        QTest::newRow("rows, 500") << QPoint(187, 290) << FakeReply::json(QByteArray("{}"), 500);
    }
    void aPullFromTheHeaderAsksAgain() {
        QFETCH(QPoint, from);
        QFETCH(FakeReply, failure);
        // Signs in with key AK-P and uid 7, as the other tests that send follows do.
        w->signIn("AK-P", 7);
        w->api.on("GET", kProfile, failure);
        serveActs(FakeReply::json(socialReply(1)));
        LMROtherUserCenterViewController* p = page();
        QVERIFY(profiled());
        QWidget* view = p->view();
        QVERIFY(p->userInfoView()->nickLabel()->text().isEmpty());

        // Released beyond the pull's distance (half the finger's travel).
        w->api.on("GET", kProfile, FakeReply::json(profile(w->api.baseUrl(), false, 0)));
        // A 300 px drag is released well past the pull distance of 150 px, half the travel.
        pointerDragOn(view, from, from + QPoint(0, 300));
        // Two answered profile requests: the failed one and the retry.
        QVERIFY2(w->api.waitForAnswered(2, kProfile), "asked again");
        w->flush();
        QCOMPARE(w->api.last(kProfile).queryValue("id"), QString("10001"));
        QCOMPARE(p->userInfoView()->nickLabel()->text(), QStringLiteral("读者乙"));
        // A drag that starts on the back button or the follow button must not count as a tap on
        // it.
        QCOMPARE(w->nav->topViewController(), p); // the back button was not tapped
        QCOMPARE(w->api.count(kSocial), 0);

        // With the profile in, a drag asks nothing and taps nothing.
        pointerDragOn(view, from, from + QPoint(0, 300));
        // Moves the scheduler on 1000 ms, so any delayed refresh would have fired before the
        // counts are read.
        platform::Scheduler::instance().advance(1000);
        w->flush();
        QCOMPARE(w->api.count(kProfile), 2);
        QCOMPARE(w->api.count(kSocial), 0);
        QCOMPARE(w->nav->topViewController(), p);

        // A tap on the follow button follows.
        platform::Button* follow = p->userInfoView()->actionButton();
        // The second profile said follow 0, so this tap sends follow_create; its answer of code 1
        // sets the flag.
        QTest::mouseClick(follow, Qt::LeftButton);
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        w->flush();
        QCOMPARE(acts(), QStringList{"follow_create"});
        QVERIFY(p->isAttention());
    }

    // Follow, then unfollow: the image and the flag change on code 1 only.
    void followThenUnfollow() {
        // The profile says follow 0, so the button starts on the unfollowed image.
        w->signIn("AK-F", 7);
        w->api.on("GET", kProfile, FakeReply::json(profile(w->api.baseUrl(), false, 0)));
        LMROtherUserCenterViewController* p = page();
        QVERIFY(profiled());
        platform::Button* button = p->userInfoView()->actionButton();
        QVERIFY(isNamedImage(button->backgroundImage(), "user-attention"));

        // The first answer is a refusal with code 0, so the flag and the image must stay as they
        // were.
        serveActs(FakeReply::json(socialReply(0, "已经关注过了")));
        button->click();
        // The loading overlay is looked up right after the click, before the answer. QPointer
        // guards it in case it is destroyed once the answer is handled.
        QPointer<LMRWindowLoadingView> overlay = w->window->findChild<LMRWindowLoadingView*>();
        QVERIFY(overlay);
        QCOMPARE(overlay->tipLabel()->text(), QStringLiteral("关注中..."));
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        w->flush();
        QVERIFY(!p->isAttention());
        QVERIFY(isNamedImage(button->backgroundImage(), "user-attention"));

        // The second tap is accepted and the page turns followed. Since the flag is now set, the
        // third tap sends follow_destroy. That is why the log shows create twice and then destroy.
        serveActs(FakeReply::json(socialReply(1)));
        button->click();
        QVERIFY(w->api.waitForAnswered(2, kSocial));
        w->flush();
        QVERIFY(p->isAttention());
        QVERIFY(isNamedImage(button->backgroundImage(), "user-attented"));
        button->click();
        QVERIFY(w->api.waitForAnswered(3, kSocial));
        w->flush();
        QVERIFY(!p->isAttention());
        QCOMPARE(acts(), (QStringList{"follow_create", "follow_create", "follow_destroy"}));
        // The last request is a POST with mod=User in the query. Its form carries the viewed
        // user_id, the ak from signIn, and the common dk, v, channel and os fields.
        const testsupport::RecordedRequest r = w->api.last(kSocial);
        QCOMPARE(r.method, QString("POST"));
        QCOMPARE(r.queryValue("mod"), QString("User"));
        QCOMPARE(r.formValue("user_id"), QString("10001"));
        QCOMPARE(r.formValue("ak"), QString("AK-F"));
        for (const char* key : {"dk", "v", "channel", "os"})
            QVERIFY(r.hasForm(key));
    }

    // A tap before the profile arrived sends nothing; an answer after the
    // page was popped touches nothing.
    void tapsBeforeAndAnswersAfterThePage() {
        // Delaying the answer by 200 ms makes the tap below land before the profile.
        FakeReply slow = FakeReply::json(profile(w->api.baseUrl(), true, 0));
        slow.delayMs = 200;
        w->api.on("GET", kProfile, slow);
        serveActs(FakeReply::json(socialReply(1)));
        QPointer<LMROtherUserCenterViewController> p = page();
        // The follow state is still unknown at this point, so the tap must not reach the social
        // endpoint.
        p->userInfoView()->actionButton()->click();
        QVERIFY(profiled());
        QCOMPARE(w->api.count(kSocial), 0);

        // A second page for 10002 gets the same slow reply and is popped before it is answered.
        // TRY_VERIFY waits for that page to be deleted.
        QPointer<LMROtherUserCenterViewController> gone = page(10002);
        w->nav->popViewController(false);
        TRY_VERIFY(!gone);
        // The second answered profile belongs to the gone page. After flush, p is still on top and
        // nothing else has moved.
        QVERIFY(w->api.waitForAnswered(2, kProfile));
        w->flush();
        QCOMPARE(w->nav->topViewController(), p.data());
    }

    // The rows open the user's follows, followers and comments.
    void theRowsOpenTheUsersLists() {
        // Social posts answer with two rows, so the lists this test opens have data to show.
        w->api.on("GET", kProfile, FakeReply::json(profile(w->api.baseUrl(), false, 0)));
        w->api.on("POST", kSocial, FakeReply::json(rows(w->api.baseUrl(), 2)));
        LMROtherUserCenterViewController* p = page(42);
        // Laying out first makes the visible cells exist; row 2 is the comments row.
        p->tableView()->layoutIfNeeded();
        auto* cell = qobject_cast<LMRSettingTableViewCell*>(p->tableView()->cellForRowAtIndexPath({0, 2}));
        QVERIFY(cell);
        QCOMPARE(cell->titleLabel()->text(), QStringLiteral("TA的评论"));
        const QStringList titles{"Ta的关注", "Ta的粉丝"};
        // Rows 0 and 1 open follow lists titled for another user and carrying uid 42. Each one is
        // popped before the next row is tried.
        for (int row = 0; row < 2; ++row) {
            p->tableView()->delegate()->didSelectRowAtIndexPath(p->tableView(), {0, row});
            auto* list = qobject_cast<LMRUserFollowListViewController*>(w->nav->topViewController());
            QVERIFY(list);
            QCOMPARE(list->uid(), core::UserId(42));
            QCOMPARE(list->title(), titles[row]);
            w->nav->popViewController(false);
        }
        // Row 2 opens the comments screen by registry name, with the same uid.
        p->tableView()->delegate()->didSelectRowAtIndexPath(p->tableView(), {0, 2});
        QCOMPARE(shell::screenNameOf(w->nav->topViewController()),
                 QStringLiteral("LMRUserCommentsViewController"));
        QCOMPARE(shell::screenArgsOf(w->nav->topViewController()).value("uid").toLongLong(), 42);
    }

    void listTitles_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<qint64>("signedIn"); // 0: nobody
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("act");
        // The title depends on whether the viewed uid equals the signed-in one. 7 viewing 7 gets
        // the "my" titles, while 7 viewing 8, or a signed-out viewer, gets the other user's
        // titles.
        QTest::newRow("my follows") << "LMRUserAttentionViewController" << 7ll << 7ll << "我的关注"
                                    << "user_following";
        QTest::newRow("my followers") << "LMRUserFansViewController" << 7ll << 7ll << "我的粉丝"
                                      << "user_followers";
        QTest::newRow("another's follows") << "LMRUserAttentionViewController" << 7ll << 8ll << "Ta的关注"
                                           << "user_following";
        QTest::newRow("another's followers, signed out")
            << "LMRUserFansViewController" << 0ll << 8ll << "Ta的粉丝"
            << "user_followers";
    }
    void listTitles() {
        QFETCH(QString, screen);
        QFETCH(qint64, signedIn);
        QFETCH(qint64, uid);
        // A zero in the signedIn column leaves nobody signed in.
        if (signedIn) w->signIn("AK-L", signedIn);
        w->api.on("POST", kSocial, FakeReply::json(rows(w->api.baseUrl(), 3)));
        auto* list = push<LMRUserFollowListViewController>(screen, uid);
        QVERIFY(list->hidesBottomBarWhenPushed());
        // Unlike the user page, a list keeps the navigation bar.
        QVERIFY(!w->nav->isNavigationBarHidden());
        QTEST(list->title(), "title");
        QVERIFY(list->subTableView()->tableHeaderView()); // the spinner until the answer
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        TRY_VERIFY(!list->subTableView()->tableHeaderView());
        const testsupport::RecordedRequest r = w->api.last(kSocial);
        QTEST(r.queryValue("act"), "act");
        // user_id is the viewed uid, not the signed-in one.
        QCOMPARE(r.formValue("user_id"), QString::number(uid));
        QCOMPARE(list->list().size(), 3);
    }

    // Rows follow their state; a follow or unfollow changes the tapped row
    // only on success; a reused cell shows the placeholder for a blank row.
    void rowsFollowAndUnfollow() {
        // Three rows: uids 500, 501 and 502, with states 0, 1 and 0; row 2 is blank.
        w->api.on("POST", kSocial, FakeReply::json(rows(w->api.baseUrl(), 3)));
        auto* list = push<LMRUserFollowListViewController>("LMRUserFansViewController", 8);
        TRY_VERIFY(list->list().size() == 3);
        platform::TableView* table = list->subTableView();
        table->layoutIfNeeded();
        const auto cell = [table](int row) {
            return qobject_cast<LMRUserFansTableViewCell*>(table->cellForRowAtIndexPath({0, row}));
        };
        QCOMPARE(cell(0)->attentionBtn()->title(), QStringLiteral("关注"));
        // The followed row shows the unfollow caption in the followed grey.
        QCOMPARE(cell(1)->attentionBtn()->title(), QStringLiteral("取消关注"));
        QCOMPARE(cell(1)->attentionBtn()->titleColor(), palette::FollowedGrey);
        QVERIFY(cell(1)->v()->isHidden());
        // The blank row shows the placeholder straight away, never starts loading, and has no
        // name.
        QVERIFY(!cell(2)->avatarView()->isLoading());
        QVERIFY(isNamedImage(cell(2)->avatarView()->image(), "login-icon"));
        QVERIFY(cell(2)->uname()->text().isEmpty());
        // Row 0 loads its avatar from the fake route.
        TRY_VERIFY(!cell(0)->avatarView()->isLoading());
        QVERIFY(!testsupport::saveScreenshot(w->window, "following-list").isEmpty());

        // Unfollow row 1: refused first, then accepted; follow it back, then unfollow again.
        w->api.clearLog();
        serveActs(FakeReply::json(socialReply(0, "尚未关注该用户")));
        cell(1)->attentionBtn()->click();
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        w->flush();
        // The refused unfollow leaves row 1 at state 1.
        QCOMPARE(list->list()[1]->state, 1);
        serveActs(FakeReply::json(socialReply(1)));
        // Taps 2 to 4 are accepted: destroy (1→0), create (0→1), destroy (1→0). Each waits for the
        // nth answer before the next tap.
        for (int n = 2; n <= 4; ++n) {
            cell(1)->attentionBtn()->click();
            QVERIFY(w->api.waitForAnswered(n, kSocial));
            w->flush();
        }
        QCOMPARE(acts(),
                 (QStringList{"follow_destroy", "follow_destroy", "follow_create", "follow_destroy"}));
        // 501 is row 1's uid.
        QCOMPARE(w->api.last(kSocial).formValue("user_id"), QString("501"));
        QCOMPARE(list->list()[1]->state, 0);
        QCOMPARE(cell(1)->attentionBtn()->title(), QStringLiteral("关注"));
        // Row 0 was never tapped and keeps state 0.
        QCOMPARE(list->list()[0]->state, 0);

        // A reused cell for the blank row: placeholder and no name.
        list->list()[0]->avatar.clear();
        list->list()[0]->uname.clear();
        table->reloadData();
        table->layoutIfNeeded();
        QVERIFY(isNamedImage(cell(0)->avatarView()->image(), "login-icon"));
        QVERIFY(cell(0)->uname()->text().isEmpty());

        // The avatar and the row open the user's page.
        cell(2)->headBtn()->click();
        auto* pageOpened = qobject_cast<LMROtherUserCenterViewController*>(w->nav->topViewController());
        QVERIFY(pageOpened);
        QCOMPARE(pageOpened->uid(), core::UserId(502));
        w->nav->popViewController(false);
        table->delegate()->didSelectRowAtIndexPath(table, {0, 0});
        QCOMPARE(qobject_cast<LMROtherUserCenterViewController*>(w->nav->topViewController())->uid(),
                 core::UserId(500));
    }

    // One user on a page and in a list under it: a follow given on either
    // shows on both once the server accepted it, and on a page opened later.
    void aFollowShowsOnEveryScreenOfTheUser_data() {
        QTest::addColumn<bool>("onThePage"); // else on the list's row
        QTest::addColumn<int>("code");
        // onThePage picks which screen takes the tap; code 1 accepts and 0 refuses.
        QTest::newRow("on a row") << false << 1;
        QTest::newRow("on the page") << true << 1;
        QTest::newRow("on a row, refused") << false << 0;
        QTest::newRow("on the page, refused") << true << 0;
    }
    void aFollowShowsOnEveryScreenOfTheUser() {
        QFETCH(bool, onThePage);
        QFETCH(int, code);
        w->signIn("AK-F", 7);
        w->api.on("GET", kProfile, FakeReply::json(profile(w->api.baseUrl(), false, 0)));
        w->api.on("POST", kSocial, FakeReply::json(rows(w->api.baseUrl(), 3)));
        // Both the page and the list's row 0 start unfollowed, since the profile says follow 0 and
        // row 500 has state 0.
        LMROtherUserCenterViewController* p = page(500); // the list's first row
        QVERIFY(profiled());
        // The list is pushed on top of the page, so the page stays alive underneath it.
        auto* list = push<LMRUserFollowListViewController>("LMRUserFansViewController", 8);
        TRY_COMPARE(list->list().size(), 3);
        platform::TableView* table = list->subTableView();
        table->layoutIfNeeded();
        const auto row = [table] {
            return qobject_cast<LMRUserFansTableViewCell*>(table->cellForRowAtIndexPath({0, 0}));
        };
        QCOMPARE(row()->attentionBtn()->title(), QStringLiteral("关注"));

        w->api.clearLog();
        serveActs(FakeReply::json(socialReply(code, "关注失败")));
        // attentTap is called directly because the list covers the page's button.
        if (onThePage)
            p->attentTap();
        else
            row()->attentionBtn()->click();
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        w->flush();
        QCOMPARE(acts(), QStringList{"follow_create"});
        QCOMPARE(w->api.last(kSocial).formValue("user_id"), QString("500"));
        // Both screens change only on code 1. Row 1 (uid 501) keeps state 1 either way.
        const bool followed = code == 1;
        QCOMPARE(p->isAttention(), followed);
        QVERIFY(isNamedImage(p->userInfoView()->actionButton()->backgroundImage(),
                             followed ? "user-attented" : "user-attention"));
        QCOMPARE(list->list()[0]->state, followed ? 1 : 0);
        QCOMPARE(row()->attentionBtn()->title(),
                 followed ? QStringLiteral("取消关注") : QStringLiteral("关注"));
        QCOMPARE(list->list()[1]->state, 1); // another user's row stays

        // A page opened now shows what this run did, over its profile's word.
        LMROtherUserCenterViewController* again = page(500);
        QVERIFY(w->api.waitForAnswered(1, kProfile)); // the log was cleared before the tap
        w->flush();
        QCOMPARE(again->isAttention(), followed);
    }

    // A confirmed reply whose payload is not of the shape its screen reads is
    // a failure there: the page says so and shows no counters, a list says
    // so in its alert, and the signed-in record keeps what it held. An empty
    // list is no failure.
    void aWrongShapedReplyIsAFailure_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QByteArray>("payload"); // `data` of the profile, `info` of a list
        QTest::addColumn<QString>("said");       // the tip or the alert; empty: nothing said
        const QString page = QStringLiteral("LMROtherUserCenterViewController");
        const QString following = QStringLiteral("LMRUserAttentionViewController");
        const QString followers = QStringLiteral("LMRUserFansViewController");
        // A profile whose data is not an object gets the failure tip on the page.
        QTest::newRow("profile, a list")
            << page << QByteArray(R"([{"uid":10002,"ticket":55}])") << "加载失败";
        QTest::newRow("profile, a text") << page << QByteArray(R"("10002")") << "加载失败";
        QTest::newRow("profile, a number") << page << QByteArray("55") << "加载失败";
        QTest::newRow("profile, null") << page << QByteArray("null") << "加载失败";
        // A list whose info is not an array gets the list's alert.
        QTest::newRow("following, a text") << following << QByteArray(R"("用户甲")") << "获取关注列表失败！";
        QTest::newRow("following, one row")
            << following << QByteArray(R"({"uid":500,"uname":"甲"})") << "获取关注列表失败！";
        QTest::newRow("followers, a number") << followers << QByteArray("0") << "获取用户粉丝列表失败！";
        // A null info for followers counts as an empty list and raises no alert.
        QTest::newRow("followers, null: none") << followers << QByteArray("null") << "";
    }
    void aWrongShapedReplyIsAFailure() {
        QFETCH(QString, screen);
        QFETCH(QByteArray, payload);
        QFETCH(QString, said);
        // Sign-in values are set so the final checks can show that a wrong reply overwrote none of
        // them.
        w->signIn("AK-S", 10001);
        Session::currentUser()->ticket = 80;
        Session::currentUser()->nickName = QStringLiteral("画师");
        const bool isPage = screen == QLatin1String("LMROtherUserCenterViewController");
        // For "profile, a number" the body becomes {"code":1,"msg":"ok","data":55}.
        const QByteArray body =
            QByteArray(R"({"code":1,"msg":"ok",")") + (isPage ? "data" : "info") + "\":" + payload + "}";
        w->api.on(isPage ? "GET" : "POST", isPage ? kProfile : kSocial, FakeReply::json(body));

        if (isPage) {
            // Uid 10002 is a different user from the signed-in 10001.
            LMROtherUserCenterViewController* p = page(10002);
            QVERIFY(profiled());
            community::UserHeaderView* header = p->userInfoView();
            QVERIFY(header->numberLabels().isEmpty());
            QVERIFY(header->columnButtons().isEmpty());
            QVERIFY(header->nickLabel()->text().isEmpty());
            QVERIFY(header->actionButton()->backgroundImage().isNull());
            // Waits until exactly one tip shows, then checks that it carries the failure type.
            TRY_COMPARE(p->view()->findChildren<LMRTipView*>().size(), 1);
            const LMRTipView* tip = p->view()->findChild<LMRTipView*>();
            QCOMPARE(tip->content(), said);
            QCOMPARE(tip->type(), int(LMRTipTypeFailure));
            // The user centre's refresh of the signed-in record reads the same reply.
            bool refreshed = false;
            // Calls the refresh with a null first argument and a callback. The callback must not
            // run for this reply. Waiting for the second profile answer makes sure the refresh was
            // actually answered.
            community::refreshSignedInUser(nullptr, [&refreshed] { refreshed = true; });
            QVERIFY(w->api.waitForAnswered(2, kProfile));
            w->flush();
            QVERIFY(!refreshed);
        } else {
            auto* list = push<LMRUserFollowListViewController>(screen, 8);
            QVERIFY(w->api.waitForAnswered(1, kSocial));
            // The spinner goes away and no rows come in, whatever the payload was.
            TRY_VERIFY(!list->subTableView()->tableHeaderView());
            QVERIFY(list->list().isEmpty());
            if (said.isEmpty())
                QCOMPARE(w->alerts.count(), 0);
            else
                QCOMPARE(w->alerts.last().message, said);
        }
        // The ticket, nickname and uid stay as they were set before the reply.
        QCOMPARE(Session::currentUser()->ticket, qint64(80));
        QCOMPARE(Session::currentUser()->nickName, QStringLiteral("画师"));
        QCOMPARE(Session::currentUser()->uid, core::UserId(10001));
    }

    void aFailedListRemovesTheSpinner() {
        // A 500 on the list request must remove the spinner, leave the list empty, and raise the
        // following-list failure alert.
        serveActs(FakeReply::json(QByteArray("{}"), 500));
        auto* list = push<LMRUserFollowListViewController>("LMRUserAttentionViewController", 8);
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        TRY_VERIFY(!list->subTableView()->tableHeaderView());
        QVERIFY(list->list().isEmpty());
        QCOMPARE(w->alerts.last().message, QStringLiteral("获取关注列表失败！"));
    }
};

// Registers the class with the test harness. The moc include supplies the Q_OBJECT code for a
// class that is defined in a .cpp file.
LUMORA_TEST(UserPagesTest)
#include "tst_user_pages.moc"
