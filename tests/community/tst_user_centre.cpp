/*
 * Tests LMRUserCenterViewController: its signed-out and signed-in layouts, where each header
 * button and row leads, the profile refresh and which fields it copies, and refreshes that must
 * not apply. It also covers check-in, the message button, how the page holds still while screens
 * slide over it in its tab, and the guess row's dot. show builds the page as the root of a
 * navigation stack, either signed out or signed in with recognisable field values. row, tapRow,
 * presented and pushed drive the page and read where it went, each returning the stack to the page
 * so a loop can visit row after row. Most slots make the profile request fail so that show's
 * values stay on screen.
 */
#include "CommentsTestKit.h"
#include "support/Patience.h"

#include "community/CommunityModule.h"
#include "community/LMRMessageViewController.h"
#include "community/LMRUserCenterViewController.h"
#include "community/LMRUserFansViewController.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/TabBarController.h"
#include "shell/LMRNavigationController.h"
#include "shell/LMRSettingTableViewCell.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/ScreenRegistry.h"
#include "support/TestRegistry.h"

#include <QBuffer>

using comments::kProfile;
using comments::kSocial;
using testsupport::FakeReply;

namespace {

QByteArray ownProfile(int ticket, const QString& role = QStringLiteral("painter")) {
    // A profile answer for uid 7 with seventeen fields. The refresh must copy thirteen of them,
    // while uid, email, phone and ticketNum stay as they were locally, as
    // theRefreshCopiesThirteenFields checks.
    return testsupport::envelope(QJsonObject{{"uid", 7},
                                             {"nickname", "新名字"},
                                             {"avatar", "http://127.0.0.1:1/new.jpg"},
                                             {"email", "a@b.c"},
                                             {"phone", "13900000000"},
                                             {"role", role},
                                             {"leveltitle", "中级画师"},
                                             {"levelnum", 3},
                                             {"signed", 1},
                                             {"guess_pass", 5},
                                             {"dailyCount", 6},
                                             {"likedNum", 8},
                                             {"ticket", ticket},
                                             {"ticketNum", 999},
                                             {"originalNum", 9},
                                             {"next_ticket", "50/100"},
                                             {"next_leveltitle", "高级画师"}});
}

bool equalsNamedImage(const QImage& a, const char* name) {
    // A pixel comparison with the named platform image, so an icon matches only if it is exactly
    // that image.
    return a == platform::Images::named(QLatin1String(name));
}

} // namespace

class UserCentreTest : public QObject {
    Q_OBJECT
    std::unique_ptr<comments::World> w;
    // Set by show and cleared in cleanup before the comments::World is released.
    LMRUserCenterViewController* centre = nullptr;

    // The centre as the root of a stack in the window; signed in as `role`
    // (empty: signed out). `inTabs`: the stack is a tab, over an opaque tab
    // bar, as the application shows it.
    void show(const QString& role, bool inTabs = false) {
        // "painter" gives role 1 and any other non-empty role gives role 0. The fields get
        // distinct values so the header labels can be traced, e.g. guess_pass 11 in a reader's
        // first column, originalNum 22 in a painter's and ticket 55 in the fourth.
        if (!role.isEmpty()) {
            w->signIn("AK-ME", 7);
            auto user = Session::currentUser();
            user->role = role == "painter" ? 1 : 0;
            user->nickName = QStringLiteral("我自己");
            user->leveltitle = QStringLiteral("初级画师");
            user->guess_pass = 11;
            user->originalNum = 22;
            user->dailyCount = 33;
            user->likedNum = 44;
            user->ticket = 55;
            user->email = QStringLiteral("me@lumora.test");
        }
        centre = static_cast<LMRUserCenterViewController*>(
            shell::ScreenRegistry::make("LMRUserCenterViewController"));
        // Without tabs, a plain navigation controller is the window's root. With tabs, the
        // application's navigation controller sits in a tab bar controller with an opaque bar, and
        // its tab is titled "我".
        if (!inTabs) {
            w->nav = new platform::NavigationController(centre);
            w->window->setRootViewController(w->nav);
            return;
        }
        w->nav = new LMRNavigationController(centre);
        auto* tabs = new platform::TabBarController;
        tabs->setViewControllers({w->nav});
        w->nav->tabBarItem()->setTitle(QStringLiteral("我"));
        tabs->tabBar()->setTranslucent(false);
        w->window->setRootViewController(tabs);
    }
    void appearAgain() {
        // Pushing and popping a blank screen without animation makes the page appear again, which
        // is when the slots expect it to show a sign-in, a sign-out or a new day.
        w->nav->pushViewController(new platform::ViewController, false);
        w->nav->popViewController(false);
    }
    LMRSettingTableViewCell* row(int section, int r) {
        platform::TableView* table = centre->userTableView();
        // Scrolling the row into view and laying out first gives the table a cell for it; the cast
        // yields null for any other kind of cell.
        table->scrollToRowAtIndexPath({section, r}, platform::ScrollPosition::None, false);
        table->layoutIfNeeded();
        return qobject_cast<LMRSettingTableViewCell*>(table->cellForRowAtIndexPath({section, r}));
    }
    void tapRow(int section, int r) {
        // Calls the delegate directly, as a tap on the row would, without hit testing.
        centre->userTableView()->delegate()->didSelectRowAtIndexPath(centre->userTableView(), {section, r});
    }
    QString presented() {
        platform::ViewController* p = centre->presentedViewController();
        // Returns an empty string when nothing is presented; a presented navigation controller is
        // named by its top screen.
        if (!p) return {};
        auto* nav = qobject_cast<platform::NavigationController*>(p);
        const QString name = shell::screenNameOf(nav ? nav->topViewController() : p);
        // Dismissed, and the clock advanced a second so the dismissal completes before the next
        // tap tries to present.
        centre->dismissViewController(false);
        platform::Scheduler::instance().advance(1000);
        return name;
    }
    QString pushed() {
        // An empty string while only the page is on the stack.
        if (w->nav->viewControllers().size() < 2) return {};
        // Screens of this subsystem are made directly, others by name.
        platform::ViewController* top = w->nav->topViewController();
        QString name = shell::screenNameOf(top);
        if (name.isEmpty()) name = QLatin1String(top->metaObject()->className());
        // Back to the page, ready for the next tap.
        w->nav->popToRootViewController(false);
        return name;
    }

private slots:
    void init() {
        community::install();
        // Registered before the comments::World is built, so the user record can be archived and
        // read back through UserDefaultsManager.
        LMRUserInfoModel::registerForArchiving();
        w = std::make_unique<comments::World>();
        // Clearing the last guess tap starts every slot with the guess row's dot shown.
        CacheManager::removeObjectForKey(LMRConstant::KeyGuessTapGuessTime);
    }
    void cleanup() {
        centre = nullptr;
        w.reset();
    }

    // Signed out: the prompt, nine rows; only the settings open, every other
    // row asks to sign in.
    void signedOut() {
        show({});
        // Signed out, the navigation bar is hidden, the prompt shows instead of the header, and no
        // profile request goes out.
        QVERIFY(w->nav->isNavigationBarHidden());
        QVERIFY(!centre->unLoginView()->isHidden());
        QVERIFY(centre->userInfoView()->isHidden());
        QCOMPARE(w->api.count(kProfile), 0);
        // Titles are read section by section: nine in all over three sections.
        QStringList titles;
        for (int s = 0; s < 3; ++s)
            for (int r = 0; r < centre->userTableView()->numberOfRowsInSection(s); ++r)
                titles << row(s, r)->titleLabel()->text();
        QCOMPARE(titles, (QStringList{"申请画师", "车票兑换", "我的评论", "我的关注", "我的粉丝", "猜图",
                                      "Liked", "下载", "设置"}));
        QVERIFY(!testsupport::saveScreenshot(w->window, "user-centre-signed-out").isEmpty());
        for (int s = 0; s < 3; ++s)
            for (int r = 0; r < centre->userTableView()->numberOfRowsInSection(s); ++r) {
                tapRow(s, r);
                // Only section 2, row 3 ("设置") pushes its screen, without presenting. Each other
                // row presents the sign-in screen and pushes nothing.
                if (s == 2 && r == 3) {
                    QCOMPARE(pushed(), QStringLiteral("LMRSettingViewController"));
                    QVERIFY(!centre->presentedViewController());
                } else {
                    QCOMPARE(presented(), QStringLiteral("LMRLoginViewController"));
                    QCOMPARE(w->nav->viewControllers().size(), 1);
                }
            }
    }

    // The painter signs out in the settings pushed from the page: back on it,
    // the signed-out page with the signed-out rows, the first one a reader's
    // "申请画师" that asks to sign in. Signed in again, the rows are the new
    // user's.
    void afterTheSignOutTheRowsAreTheSignedOutOnes() {
        // The profile request fails, so the painter's values from show stay.
        w->api.on("GET", kProfile, FakeReply::json(QByteArray("{}"), 500));
        show("painter");
        // A painter's first row is "上传画作" with the upload icon.
        QCOMPARE(row(0, 0)->titleLabel()->text(), QStringLiteral("上传画作"));
        QVERIFY(equalsNamedImage(row(0, 0)->iconImageView()->image(), "picture-upload"));

        // What the settings do on a confirmed sign-out.
        tapRow(2, 3);
        QCOMPARE(w->nav->viewControllers().size(), 2);
        // Session::signOut stands for what the settings do; the animated pop finishes once the
        // clock has moved a second.
        Session::signOut();
        w->nav->popViewController(true);
        platform::Scheduler::instance().advance(1000);
        QCOMPARE(w->nav->topViewController(), static_cast<platform::ViewController*>(centre));
        QVERIFY(!centre->unLoginView()->isHidden());
        QVERIFY(centre->userInfoView()->isHidden());
        // The first row is a reader's again, icon included, and tapping it presents the sign-in
        // screen.
        QCOMPARE(row(0, 0)->titleLabel()->text(), QStringLiteral("申请画师"));
        QVERIFY(equalsNamedImage(row(0, 0)->iconImageView()->image(), "avatar-v-icon"));
        QVERIFY(!testsupport::saveScreenshot(w->window, "user-centre-after-sign-out").isEmpty());
        tapRow(0, 0);
        QCOMPARE(presented(), QStringLiteral("LMRLoginViewController"));

        // In again: as the painter, then as a reader.
        for (const qint64 role : {1, 0}) {
            w->signIn("AK-ME", 7);
            // The role is set after each sign-in. Appearing again shows that role's first row, and
            // after a sign-out the signed-out one.
            Session::currentUser()->role = role;
            appearAgain();
            QVERIFY(centre->unLoginView()->isHidden());
            QCOMPARE(row(0, 0)->titleLabel()->text(),
                     role == 1 ? QStringLiteral("上传画作") : QStringLiteral("申请画师"));
            w->signOut();
            appearAgain();
            QCOMPARE(row(0, 0)->titleLabel()->text(), QStringLiteral("申请画师"));
        }
    }

    // Scrolled down to "设置", signed out there, then signed in over the
    // page: after each change of user the page shows its top, first row
    // in view; coming back as the same user keeps the scroll.
    void aChangeOfUserShowsThePageFromItsTop() {
        show("painter");
        platform::TableView* table = centre->userTableView();
        const auto atTheEnd = [&] {
            // Scrolls so "设置" sits at the bottom, which needs a positive offset.
            table->scrollToRowAtIndexPath({2, 3}, platform::ScrollPosition::Bottom, false);
            QVERIFY(table->contentOffset().y() > 0);
        };
        const auto firstRowInView = [&] {
            // True when the first row has a cell and its whole rect lies within the visible
            // bounds.
            table->layoutIfNeeded();
            auto* first = table->cellForRowAtIndexPath({0, 0});
            return first && table->bounds().contains(table->rectForRowAtIndexPath({0, 0}));
        };
        atTheEnd();
        appearAgain(); // the same user: where it was
        QVERIFY(table->contentOffset().y() > 0);

        tapRow(2, 3); // the settings, where the user signs out
        w->signOut();
        w->nav->popToRootViewController(false);
        // After the sign-out and the pop, the offset is back at its minimum and the first row is
        // in view.
        QCOMPARE(table->contentOffset().y(), table->minimumContentOffset().y());
        QVERIFY(firstRowInView());

        atTheEnd();
        tapRow(2, 2); // a row that asks to sign in first
        auto* login = centre->presentedViewController();
        QVERIFY(login);
        // Signed in while the sign-in screen is up. Once that screen is dismissed and the clock
        // passes a second, the page is at its top again with a reader's first row.
        w->signIn("AK-ME", 7);
        centre->dismissViewController(false);
        platform::Scheduler::instance().advance(1000);
        QCOMPARE(table->contentOffset().y(), table->minimumContentOffset().y());
        QVERIFY(firstRowInView());
        QCOMPARE(row(0, 0)->titleLabel()->text(), QStringLiteral("申请画师"));
    }

    void readerAndPainter_data() {
        // role "user" is the reader and badge says whether the header badge shows. caption and
        // value are the first column's text and number, firstRow is the first row's title, and
        // column0 is where the first column leads.
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<QString>("column0");
        // A reader's first column shows "份猜图" with guess_pass 11, and a painter's shows "份画作" with
        // originalNum 22.
        QTest::newRow("reader") << "user" << false << "份猜图"
                                << "11"
                                << "申请画师"
                                << "LMRGuessLeaderboardViewController";
        QTest::newRow("painter") << "painter" << true << "份画作"
                                 << "22"
                                 << "上传画作"
                                 << "LMRPainterOriginalViewController";
    }
    void readerAndPainter() {
        QFETCH(QString, role);
        // The profile request fails, so the header keeps show's values, including ticket 55 in the
        // fourth column.
        w->api.on("GET", kProfile, FakeReply::json(QByteArray("{}"), 500));
        show(role);
        community::UserHeaderView* header = centre->userInfoView();
        QVERIFY(!header->isHidden() && centre->unLoginView()->isHidden());
        // The badge shows only for the painter.
        QTEST(!header->badge()->isHidden(), "badge");
        QTEST(header->firstLab()->text(), "caption");
        QTEST(header->numberLabels()[0]->text(), "value");
        QCOMPARE(header->numberLabels()[3]->text(), QString("55"));
        QCOMPARE(header->nickLabel()->text(), QStringLiteral("我自己"));
        QTEST(row(0, 0)->titleLabel()->text(), "firstRow");
        QVERIFY(equalsNamedImage(centre->signBtn()->backgroundImage(), "user-sign"));
        QVERIFY(centre->signBtn()->isEnabled());
        QVERIFY(!testsupport::saveScreenshot(w->window,
                                             role == "painter" ? "user-centre-painter" : "user-centre-reader")
                     .isEmpty());

        // Column 0 leads to the role's screen, column 1 to the daily screen with uid 7 in its
        // arguments, and columns 2 and 3 push nothing. The level and head buttons push their own
        // screens.
        header->columnButtons()[0]->click();
        QTEST(pushed(), "column0");
        header->columnButtons()[1]->click();
        QCOMPARE(shell::screenArgsOf(w->nav->topViewController()).value("uid").toLongLong(), 7);
        QCOMPARE(pushed(), QStringLiteral("LMRDalilyUserInfoViewController"));
        header->columnButtons()[2]->click();
        header->columnButtons()[3]->click();
        QCOMPARE(w->nav->viewControllers().size(), 1);
        header->levelButton()->click();
        QCOMPARE(pushed(), QStringLiteral("LMRUserRankDetailViewController"));
        header->headBtn()->click();
        QCOMPARE(pushed(), QStringLiteral("LMRUserPreferencesViewController"));

        // The first row: the application, or the upload pick.
        if (role == "painter") {
            // A painter's first row opens the photo picker once, without editing, with a movie and
            // then a picture queued. TRY_COMPARE waits for the upload screen's push, and that
            // screen gets JPEG bytes that decode to the 40 × 30 picture.
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::red);
            w->services.photoPicker->answers = {testsupport::FakePhotoPicker::movie(),
                                                testsupport::FakePhotoPicker::picture(picture)};
            tapRow(0, 0);
            TRY_COMPARE(w->nav->viewControllers().size(), 2);
            QCOMPARE(w->services.photoPicker->presentations.size(), 1);
            QVERIFY(!w->services.photoPicker->presentations[0].allowsEditing);
            const QByteArray jpeg =
                shell::screenArgsOf(w->nav->topViewController()).value("imageData").toByteArray();
            QCOMPARE(QImage::fromData(jpeg).size(), QSize(40, 30));
            QCOMPARE(pushed(), QStringLiteral("LMRUploadPaintingViewController"));
        } else {
            tapRow(0, 0);
            QCOMPARE(pushed(), QStringLiteral("LMRApplyPaintingViewController"));
        }
        // The other rows, signed in.
        const QList<QPair<QPoint, QString>> rows{{{0, 1}, "LMRTicketStoreViewController"},
                                                 {{1, 0}, "LMRUserCommentsViewController"},
                                                 {{2, 1}, "LMRLikedViewController"},
                                                 {{2, 2}, "LMRDownloadViewController"}};
        // Each of these rows pushes its named screen while signed in. Row (1, 1) is checked apart
        // because its screen is read for the uid.
        for (const auto& [at, name] : rows) {
            tapRow(at.x(), at.y());
            QCOMPARE(pushed(), name);
        }
        tapRow(1, 1);
        // The follows screen is made for uid 7, the signed-in user.
        auto* follows = qobject_cast<LMRUserAttentionViewController*>(w->nav->topViewController());
        QVERIFY(follows);
        QCOMPARE(follows->uid(), core::UserId(7));
        w->nav->popToRootViewController(false);
    }

    // The refresh at load copies exactly thirteen fields and archives the
    // record; the header shows them at once, also under another screen.
    void theRefreshCopiesThirteenFields() {
        // The answer carries ticket 77 and role "painter", while show signed in a reader.
        w->api.on("GET", kProfile, FakeReply::json(ownProfile(77)));
        show("user");
        // Another screen covers the page before the answer, so the header must update while out of
        // sight.
        w->nav->pushViewController(new platform::ViewController, false);
        QVERIFY(w->api.waitForAnswered(1, kProfile));
        w->flush();
        // The request carries only id, with the signed-in uid.
        QCOMPARE(w->api.last(kProfile).queryKeys(), QStringList{"id"});
        QCOMPARE(w->api.last(kProfile).queryValue("id"), QString("7"));
        const LMRUserInfoModelPtr user = Session::currentUser();
        // The thirteen copied fields: role becomes 1 from "painter", and isSigned comes from
        // "signed".
        QCOMPARE(user->ticket, 77);
        QCOMPARE(user->role, 1);
        QCOMPARE(user->nickName, QStringLiteral("新名字"));
        QCOMPARE(user->avatar, QStringLiteral("http://127.0.0.1:1/new.jpg"));
        QCOMPARE(user->leveltitle, QStringLiteral("中级画师"));
        QCOMPARE(user->levelnum, 3);
        QVERIFY(user->isSigned);
        QCOMPARE(user->guess_pass, 5);
        QCOMPARE(user->dailyCount, 6);
        QCOMPARE(user->likedNum, 8);
        QCOMPARE(user->originalNum, 9);
        QCOMPARE(user->next_ticket, QStringLiteral("50/100"));
        QCOMPARE(user->next_leveltitle, QStringLiteral("高级画师"));
        // email keeps show's value, phone and ticketNum are not taken from the answer, and the ak
        // stays.
        QCOMPARE(user->email, QStringLiteral("me@lumora.test"));
        QVERIFY(user->phone.isEmpty());
        QCOMPARE(user->ticketNum, 0);
        QCOMPARE(user->ak, QStringLiteral("AK-ME"));
        // The refreshed record is archived under KeyUserInfo with the local email.
        const auto stored = UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
        QVERIFY(stored);
        QCOMPARE(stored->ticket, 77);
        QCOMPARE(stored->email, QStringLiteral("me@lumora.test"));

        // The header is already updated under the other screen. After the pop it shows the painter
        // caption and a disabled, signed button, and there is still only one profile request.
        QCOMPARE(centre->userInfoView()->numberLabels()[3]->text(), QString("77"));
        QCOMPARE(centre->userInfoView()->nickLabel()->text(), QStringLiteral("新名字"));
        w->nav->popViewController(false);
        QCOMPARE(centre->userInfoView()->numberLabels()[3]->text(), QString("77"));
        QCOMPARE(centre->userInfoView()->firstLab()->text(), QStringLiteral("份画作"));
        QVERIFY(!centre->signBtn()->isEnabled());
        QVERIFY(equalsNamedImage(centre->signBtn()->backgroundImage(), "user-signed"));
        QCOMPARE(w->api.count(kProfile), 1);
    }

    void aRefreshThatDoesNotApplyChangesNothing_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("change"); // 0 none, 1 signed out, 2 another user
        // Refused, failed and non-JSON answers, and good answers that arrive after a sign-out or a
        // change of user.
        QTest::newRow("refused") << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "no")) << 0;
        QTest::newRow("failed") << FakeReply::json(QByteArray("{}"), 500) << 0;
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << 0;
        QTest::newRow("signed out meanwhile") << FakeReply::json(ownProfile(77)) << 1;
        QTest::newRow("another user meanwhile") << FakeReply::json(ownProfile(77)) << 2;
    }
    void aRefreshThatDoesNotApplyChangesNothing() {
        QFETCH(FakeReply, reply);
        QFETCH(int, change);
        // Held 150 ms so the change of user happens while the request is in flight.
        reply.delayMs = 150;
        w->api.on("GET", kProfile, reply);
        show("user");
        const LMRUserInfoModelPtr mine = Session::currentUser();
        if (change == 1) w->signOut();
        if (change == 2) w->signIn("AK-OTHER", 8);
        QVERIFY(w->api.waitForAnswered(1, kProfile));
        w->flush();
        // The first user's object keeps show's 55 and nickname. A current user, if any, has 55
        // only when it is that same object and 0 otherwise, and no record is archived.
        QCOMPARE(mine->ticket, 55);
        QCOMPARE(mine->nickName, QStringLiteral("我自己"));
        if (const LMRUserInfoModelPtr now = Session::currentUser())
            QCOMPARE(now->ticket, mine == now ? 55 : 0);
        QVERIFY(!UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo));
    }

    // Check-in: the overlay; success marks the button and the record in memory
    // only; a refusal keeps the button.
    void checkIn() {
        w->api.on("GET", kProfile, FakeReply::json(QByteArray("{}"), 500));
        show("user");
        // An archived copy, so the slot can show that success changes only the record in memory.
        UserDefaultsManager::saveObjectValue(platform::recordVariant(Session::currentUser()),
                                             LMRConstant::KeyUserInfo);
        // A refusal first: the overlay shows "签到中..." while the POST with act=checkin is in
        // flight, and afterwards the button stays enabled with "user-sign".
        w->api.on("POST", kSocial, FakeReply::json(QByteArray(R"({"code":0,"msg":"今天已经签到过了"})")));
        centre->signBtn()->click();
        QPointer<LMRWindowLoadingView> overlay = w->window->findChild<LMRWindowLoadingView*>();
        QVERIFY(overlay);
        QCOMPARE(overlay->tipLabel()->text(), QStringLiteral("签到中..."));
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        w->flush();
        QCOMPARE(w->api.last(kSocial).queryValue("act"), QString("checkin"));
        QVERIFY(centre->signBtn()->isEnabled());
        QVERIFY(equalsNamedImage(centre->signBtn()->backgroundImage(), "user-sign"));

        // Success disables the button and shows "user-signed". The session user is now signed, but
        // the archived record is not.
        w->api.on("POST", kSocial, FakeReply::json(QByteArray(R"({"code":1,"msg":"ok"})")));
        centre->signBtn()->click();
        QVERIFY(w->api.waitForAnswered(2, kSocial));
        w->flush();
        QVERIFY(!centre->signBtn()->isEnabled());
        QVERIFY(equalsNamedImage(centre->signBtn()->backgroundImage(), "user-signed"));
        QVERIFY(Session::currentUser()->isSigned);
        QVERIFY(!UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo)->isSigned);
    }

    void theMessageButtonOpensTheCentreAndClearsTheFlag() {
        w->api.on("GET", kProfile, FakeReply::json(QByteArray("{}"), 500));
        show("user");
        // The flag is raised so the click has something to clear.
        LMRConfigManager::sharedInstance()->setHasNewMessage(true);
        QVariantMap posted;
        QObject observer;
        // The stack-held observer records the notification's object as a map.
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, QLatin1String(LMRConstant::NotificationNameHasNewMessage),
            [&posted](const platform::Notification& n) { posted = n.object.toMap(); });
        // The click pushes the message centre, clears the flag and posts hasMessage as the text
        // "0".
        centre->messageButton()->click();
        QVERIFY(qobject_cast<LMRMessageViewController*>(w->nav->topViewController()));
        QVERIFY(!LMRConfigManager::sharedInstance()->hasNewMessage());
        QCOMPARE(posted.value("hasMessage").toString(), QString("0"));
    }

    // A push from the page in its tab, and the way back: while the other
    // screen slides, the page stands where it stood and looks as it did, its
    // header and the icons of its rows, with nothing bare above it and its
    // tab bar below it; also when the screen pushed shows the navigation bar
    // as it loads and hides the tab bar (the message centre).
    void thePageStaysInPlaceWhileAScreenSlidesOverIt_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("messages"); // else the row "我的关注"
        QTest::newRow("消息, a painter") << "painter" << true;
        QTest::newRow("消息, a reader") << "user" << true;
        QTest::newRow("我的关注") << "painter" << false;
    }
    void thePageStaysInPlaceWhileAScreenSlidesOverIt() {
        QFETCH(QString, role);
        QFETCH(bool, messages);
        w->api.on("GET", kProfile, FakeReply::json(QByteArray("{}"), 500));
        // Hosted in the tab bar, as the application shows the page.
        show(role, true);
        platform::Scheduler& clock = platform::Scheduler::instance();
        w->comeToRest();
        QVERIFY(w->nav->isNavigationBarHidden());
        // At rest, with the navigation bar hidden, the page's geometry and a full window image are
        // the reference for both slides.
        const QRect pageAtRest = centre->view()->geometry();
        const QImage atRest = w->window->grab().toImage();
        // A moment into the slide, left of the other screen: the page and
        // its tab bar as at rest, moved across.
        const auto pageAsAtRest = [&](QWidget* other, const QString& shot) -> QString {
            // 120 ms into the slide, the other screen's left edge must lie between x 40 and 370,
            // so the check samples a moment midway.
            clock.advance(120);
            const int otherAt = other->mapTo(w->window, QPoint()).x();
            if (otherAt < 40 || otherAt > 370)
                return QStringLiteral("the other screen at x = %1").arg(otherAt);
            const QImage sliding = w->window->grab().toImage();
            testsupport::saveScreenshot(w->window, shot);
            const QRect page = centre->view()->geometry();
            // The page moves left as the other screen comes in, so a page not left of 0 fails.
            if (page.left() >= 0) return QStringLiteral("the page is not moving");
            int differing = 0;
            QString first;
            // On every second row, each pixel left of the other screen's edge must equal the rest
            // image at the same spot on the page. With the page at left -60, window x 10 is
            // compared with rest x 70; the edge column itself is skipped.
            for (int y = 0; y < atRest.height(); y += 2)
                for (int x = 0; x < otherAt - 1; ++x) {
                    const QColor now = sliding.pixelColor(x, y), was = atRest.pixelColor(x - page.left(), y);
                    if (now == was) continue;
                    if (first.isEmpty())
                        first = QStringLiteral("(%1, %2): %3, at rest %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(now.name(QColor::HexArgb), was.name(QColor::HexArgb));
                    ++differing;
                }
            // Reports the count and the first differing pixel; an empty string means the check
            // passed, for QVERIFY2.
            if (differing) return QStringLiteral("%1 pixels differ, first %2").arg(differing).arg(first);
            if (page.top() != pageAtRest.top()) return QStringLiteral("the page's top at %1").arg(page.top());
            return {};
        };
        const QString name =
            messages ? "user-centre-messages-" + role : QStringLiteral("user-centre-attention");

        // The message button, or the "我的关注" row at section 1, row 1.
        if (messages)
            centre->messageButton()->click();
        else
            tapRow(1, 1);
        QWidget* above = w->nav->topViewController()->view();
        QVERIFY(above != centre->view());
        const QString pushing = pageAsAtRest(above, name + "-push");
        QVERIFY2(pushing.isEmpty(), qPrintable("push: " + pushing));
        w->comeToRest();
        // At rest, the other screen fills from x 0 and the tab bar is hidden, in every row.
        QCOMPARE(above->geometry().left(), 0);
        QVERIFY(centre->tabBarController()->tabBar()->isHidden());

        // The animated pop gets the same check. At rest afterwards the page is back where it was
        // and the tab bar shows again.
        w->nav->popViewController(true);
        const QString popping = pageAsAtRest(above, name + "-pop");
        QVERIFY2(popping.isEmpty(), qPrintable("pop: " + popping));
        w->comeToRest();
        QCOMPARE(centre->view()->geometry(), pageAtRest);
        QVERIFY(!centre->tabBarController()->tabBar()->isHidden());
    }

    // The guess row's dot: shown until a tap, hidden for the rest of the day,
    // shown the next day; never on another row.
    void theGuessDot() {
        w->api.on("GET", kProfile, FakeReply::json(QByteArray("{}"), 500));
        show("user");
        // Shown at first, parented to the guess row's cell at section 2, row 0.
        QVERIFY(!centre->guessRedDot()->isHidden());
        QCOMPARE(centre->guessRedDot()->parentWidget(), row(2, 0)->contentView());
        // The tap pushes the guess screen, hides the dot and stores a tap time above 0.
        tapRow(2, 0);
        QCOMPARE(pushed(), QStringLiteral("LMRGuessViewController"));
        QVERIFY(centre->guessRedDot()->isHidden());
        QVERIFY(CacheManager::valueForKey(LMRConstant::KeyGuessTapGuessTime).toLongLong() > 0);
        appearAgain();
        // The row is laid out again so the check covers its current cell; the dot stays hidden on
        // the same day.
        row(2, 0);
        QVERIFY(centre->guessRedDot()->isHidden());
        // Once the clock has moved a day, the dot shows again when the page appears.
        platform::Scheduler::instance().advance(24 * 3600 * 1000);
        appearAgain();
        QVERIFY(!centre->guessRedDot()->isHidden());
        // Scrolled through, whatever cell the row gets, only it has the dot.
        for (int pass = 0; pass < 2; ++pass)
            for (int s = 0; s < 3; ++s)
                for (int r = 0; r < centre->userTableView()->numberOfRowsInSection(s); ++r) {
                    LMRSettingTableViewCell* cell = row(s, r);
                    // The dot counts as on a cell only when parented to that cell's content view
                    // and shown; two passes cover cells the table reuses.
                    const bool dot = centre->guessRedDot()->parentWidget() == cell->contentView() &&
                                     !centre->guessRedDot()->isHidden();
                    QCOMPARE(dot, s == 2 && r == 0);
                }
    }
};

LUMORA_TEST(UserCentreTest)
#include "tst_user_centre.moc"
