/*
 * Checks the account page against a fresh accounts::World built for each test: what it shows
 * signed out and for each role, which screen each row, counter, avatar and message entry opens,
 * the guess row's red dot and its hand-off to the photo browser, and how changes of the signed-in
 * record and the avatar load reach it. show() makes the page by its registered name and sets it as
 * the root of a new stack in the window. signIn(role) fills the current user and must run before
 * show(), so that the page is built with that record. pushed() settles, reads the name of the top
 * screen and pops back to the page, so each tap starts from the root.
 */
#include "AccountsTestKit.h"
#include "support/Patience.h"

#include "accounts/LMRAccountViewController.h"
#include "accounts/LMRSettingViewController.h"
#include "accounts/LMRUserPreferencesViewController.h"
#include "community/LMRMessageViewController.h"
#include "core/CacheManager.h"
#include "core/Session.h"
#include "core/SignedInRecord.h"
#include "platform/base/Images.h"
#include "shell/LMRCacheClearing.h"
#include "shell/LMRSettingTableViewCell.h"
#include "shell/Palette.h"
#include "support/Pictures.h"
#include "support/TestRegistry.h"

using testsupport::FakeReply;

namespace {
// Reads the widget's own hidden flag, not whether its window is on screen; a null widget counts as
// not shown.
bool shown(const QWidget* view) {
    return view && !view->isHidden();
}
} // namespace

class AccountPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<accounts::World> w;
    // QPointer fields become null if the screen is deleted; cleanup() clears page before the world
    // goes.
    QPointer<LMRAccountViewController> page;
    QPointer<platform::NavigationController> nav;

    // The page as the root of the window's stack.
    void show() {
        // Made through the registry, as the shell makes it; if the registry hands back another
        // type, qobject_cast gives null and QVERIFY ends the test.
        page =
            qobject_cast<LMRAccountViewController*>(shell::ScreenRegistry::make("LMRAccountViewController"));
        QVERIFY(page);
        // The page is the root of its own stack, which replaces the window's root, so pushes from
        // the page land on nav.
        nav = new platform::NavigationController(page);
        w->window->setRootViewController(nav);
        // Lets the page lay out and appear before anything is checked.
        QCoreApplication::processEvents();
    }
    // The counters get distinct values 11, 22, 33 and 44, so a label showing the wrong field fails
    // its comparison. The avatar points at the fake server's route that init() answers.
    void signIn(int role) {
        kit::World::signIn("AK-ME", 10001);
        auto user = Session::currentUser();
        user->role = role;
        user->nickName = QStringLiteral("雾屿旅人");
        user->guessPass = 11;
        user->likedNum = 22;
        user->originalNum = 33;
        user->dailyCount = 44;
        user->avatar = w->api.baseUrl() + "/img/avatar.png";
    }
    // Pushing and popping a plain screen without animation makes the page disappear and appear
    // again, rerunning what it does on appearance; settle() ends the transitions and deletes the
    // popped screen.
    void appearAgain() {
        nav->pushViewController(new platform::ViewController, false);
        nav->popViewController(false);
        accounts::World::settle();
    }
    // The screen the last tap pushed, by its registered or class name; back to the page.
    QString pushed() {
        accounts::World::settle();
        // With only the page on the stack the tap pushed nothing, so the empty name is returned
        // and nothing is popped.
        if (nav->viewControllers().size() < 2) return {};
        platform::ViewController* top = nav->topViewController();
        // Screens made outside the registry have no registered name, so their class name is used
        // instead.
        QString name = shell::screenNameOf(top);
        if (name.isEmpty()) name = QLatin1String(top->metaObject()->className());
        nav->popToRootViewController(false);
        accounts::World::settle();
        return name;
    }
    // Lays the table out first so the cell at the path has been built; gives null if that cell is
    // not a setting cell.
    LMRSettingTableViewCell* row(platform::TableView* table, int section, int r) {
        table->layoutIfNeeded();
        return qobject_cast<LMRSettingTableViewCell*>(table->cellForRowAtIndexPath({section, r}));
    }
    // Calls the delegate's selection directly, with no mouse event, so the tap doesn't depend on
    // the row's geometry.
    void tapRow(platform::TableView* table, int section, int r) {
        table->delegate()->didSelectRowAtIndexPath(table, {section, r});
    }

private slots:
    // The stored guess-tap time is removed so every test starts with the guess dot due; the avatar
    // route answers an 8x8 blue PNG.
    void init() {
        w = std::make_unique<accounts::World>();
        CacheManager::removeObjectForKey(LMRConstant::KeyGuessTapGuessTime);
        w->api.on("GET", "/img/avatar.png", FakeReply::raw(testsupport::png(Qt::blue, 8, 8), "image/png"));
    }
    void cleanup() {
        page = nullptr;
        w.reset();
    }

    // Signed out: the settings list, the sign-in button and the sign-in
    // avatar only; clear cache is the shared procedure.
    void signedOut() {
        show();
        QVERIFY(nav->isNavigationBarHidden());
        QVERIFY(shown(page->settingTableView()));
        QVERIFY(!shown(page->accountTableView()));
        QVERIFY(shown(page->loginBtn()));
        for (QWidget* hidden :
             {static_cast<QWidget*>(page->nameLabel()), static_cast<QWidget*>(page->generalInfoView()),
              static_cast<QWidget*>(page->painterInfoView()),
              static_cast<QWidget*>(page->verificationImage()), static_cast<QWidget*>(page->messageView())})
            QVERIFY(!shown(hidden));
        // Signed out, the avatar is the sign-in icon rather than a loaded picture.
        QCOMPARE(page->avatarImage()->image(), platform::Images::named("login-icon"));
        QCOMPARE(page->avatarImage()->cornerRadius(), 52.5);
        QCOMPARE(page->settingTableView()->likedCountLabel()->text(), QString("0"));
        // Signed out there is no liked list: neither its heart nor its number shows.
        QVERIFY(!shown(page->settingTableView()->likedCountLabel()));
        // The footer may be absent as well as hidden; both pass.
        QVERIFY(!page->settingTableView()->tableFooterView() ||
                !shown(page->settingTableView()->tableFooterView()));
        QCOMPARE(page->backgroundView()->geometry(), page->settingTableView()->geometry());

        auto* list = page->settingTableView();
        // Two sections of two rows each; only section 1 has a 10-point header.
        QCOMPARE(list->numberOfSectionsInTableView(list), 2);
        QCOMPARE(list->heightForHeaderInSection(list, 1), qreal(10));
        QStringList titles;
        // Titles are read section by section, so the expected list is in the order section 0 row
        // 0, row 1, then section 1 row 0, row 1.
        for (int s = 0; s < 2; ++s)
            for (int r = 0; r < 2; ++r)
                titles << row(list, s, r)->titleLabel()->text();
        QCOMPARE(titles, (QStringList{"清除缓存", "你的属性", "关于我们", "反馈建议"}));
        QVERIFY(!row(list, 0, 0)->accessoryView());
        QCOMPARE(qobject_cast<platform::Label*>(row(list, 0, 1)->accessoryView())->text(), QString("未测试"));
        testsupport::saveScreenshot(w->window, "account-page-signed-out");

        // The first tap starts the clearing (status 1); the second, while it is under way, changes
        // nothing.
        tapRow(list, 0, 0);
        QCOMPARE(list->clearStatus(), int(LMRCacheClearing::ClearStatus(1)));
        tapRow(list, 0, 0); // under way: ignored
        QVERIFY(list->clearing()->clearCacheView());
        QCOMPARE(list->clearing()->clearCacheView()->parentWidget(), row(list, 0, 0)->contentView());
        // Done once the pill has faded out.
        platform::Scheduler::instance().advance(LMRCacheClearing::kResultDelayMs +
                                                LMRCacheClearing::kFadeDelayMs + LMRCacheClearing::kFadeMs +
                                                10);
        QCOMPARE(list->clearStatus(), 2);

        tapRow(list, 0, 1);
        QCOMPARE(pushed(), QString("LMRPropertyTestViewController"));
        tapRow(list, 1, 0);
        QCOMPARE(pushed(), QString("LMRAboutViewController"));
        tapRow(list, 1, 1);
        QCOMPARE(pushed(), QString("LMRFeedbackViewController"));
        // Signed out, the avatar presents a screen over the stack instead of pushing one.
        page->avatarTap();
        accounts::World::settle();
        QVERIFY(nav->presentedViewController());
    }

    // Reader and painter: the panel, the badge, the counters and the menu's
    // first row follow the role; the message dot follows the flag.
    void signedInByRole_data() {
        // Only role 0 counts as a reader in these checks, while the first menu row is the
        // painter's only for role 1; so role 2 shows the painter panel with the "申请画师" row in its
        // default colour.
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("newMessage");
        QTest::newRow("reader") << 0 << false;
        QTest::newRow("painter, new message") << 1 << true;
        QTest::newRow("other role") << 2 << false;
    }
    void signedInByRole() {
        QFETCH(int, role);
        QFETCH(bool, newMessage);
        signIn(role);
        // The flag is set before show() so the page reads it while it is built.
        LMRConfigManager::sharedInstance()->setHasNewMessage(newMessage);
        show();
        const bool painter = role != 0;
        QVERIFY(!shown(page->settingTableView()));
        QVERIFY(shown(page->accountTableView()));
        QVERIFY(!shown(page->loginBtn()));
        QCOMPARE(page->nameLabel()->text(), QString("雾屿旅人"));
        QCOMPARE(shown(page->generalInfoView()), !painter);
        QCOMPARE(shown(page->painterInfoView()), painter);
        QCOMPARE(shown(page->verificationImage()), painter);
        QVERIFY(shown(page->messageView()));
        QCOMPARE(shown(page->messageRedDot()), newMessage);
        // The painter panel has four counters, including the original works; the reader panel has
        // three.
        if (painter) {
            QCOMPARE(page->guessPassPainterLabel()->text(), QString("11"));
            QCOMPARE(page->likedPainterLabel()->text(), QString("22"));
            QCOMPARE(page->originalPainterLabel()->text(), QString("33"));
            QCOMPARE(page->dailyCountPainterLabel()->text(), QString("44"));
        } else {
            QCOMPARE(page->guessPassLabel()->text(), QString("11"));
            QCOMPARE(page->likedLabel()->text(), QString("22"));
            QCOMPARE(page->dailyCountLabel()->text(), QString("44"));
        }
        auto* menu = page->accountTableView();
        // The menu holds the role itself: three sections, three rows in section 1, headers of 1
        // and 6 points.
        QCOMPARE(menu->role(), role);
        QCOMPARE(menu->numberOfSectionsInTableView(menu), 3);
        QCOMPARE(menu->numberOfRowsInSection(menu, 1), 3);
        QCOMPARE(menu->heightForHeaderInSection(menu, 0), qreal(1));
        QCOMPARE(menu->heightForHeaderInSection(menu, 2), qreal(6));
        LMRSettingTableViewCell* first = row(menu, 0, 0);
        QCOMPARE(first->titleLabel()->text(), role == 1 ? QString("上传画作") : QString("申请画师"));
        QCOMPARE(first->titleLabel()->textColor() == palette::RegisterBlue, role == 1);
        QCOMPARE(row(menu, 1, 2)->titleLabel()->text(), QString("猜图"));
        QCOMPARE(row(menu, 2, 0)->titleLabel()->text(), QString("设置"));
        QCOMPARE(menu->likedCountLabel()->text(), QString("0"));
        // The liked count sits inside the first row of section 1, not in a separate view.
        QCOMPARE(menu->likedCountLabel()->parentWidget(), row(menu, 1, 0)->contentView());
        if (role == 1) testsupport::saveScreenshot(w->window, "account-page-painter");

        // The counters' columns and the message entry.
        if (painter) {
            // Column 0 opens the leaderboard for both panels; the daily column is 3 on the painter
            // panel and 2 on the reader panel.
            page->painterInfoView()->columnButtons()[0]->click();
            QCOMPARE(pushed(), QString("LMRGuessLeaderboardViewController"));
            page->painterInfoView()->columnButtons()[2]->click();
            QCOMPARE(pushed(), QString("LMRPainterOriginalViewController"));
            page->painterInfoView()->columnButtons()[3]->click();
        } else {
            page->generalInfoView()->columnButtons()[0]->click();
            QCOMPARE(pushed(), QString("LMRGuessLeaderboardViewController"));
            page->generalInfoView()->columnButtons()[2]->click();
        }
        accounts::World::settle();
        // The daily screen is opened for the signed-in uid, 10001, given in its arguments.
        QCOMPARE(shell::screenArgsOf(nav->topViewController()).value("uid").toLongLong(), 10001);
        QCOMPARE(pushed(), QString("LMRDalilyUserInfoViewController"));

        // Keeps the object of the has-new-message notification as a map, to check what opening the
        // messages posts.
        QVariantMap posted;
        QObject observer;
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, QLatin1String(LMRConstant::NotificationNameHasNewMessage),
            [&posted](const platform::Notification& n) { posted = n.object.toMap(); });
        // Opening the messages clears the flag and posts hasMessage "0"; back on the page the red
        // dot is hidden.
        page->messageView()->click();
        accounts::World::settle();
        QVERIFY(qobject_cast<LMRMessageViewController*>(nav->topViewController()));
        QVERIFY(!LMRConfigManager::sharedInstance()->hasNewMessage());
        QCOMPARE(posted.value("hasMessage").toString(), QString("0"));
        nav->popToRootViewController(false);
        accounts::World::settle();
        QVERIFY(!shown(page->messageRedDot()));

        // Signed in, the avatar pushes the preferences screen instead of presenting the sign-in.
        page->avatarTap();
        QCOMPARE(pushed(), QString("LMRUserPreferencesViewController"));
    }

    // The menu's rows; the first one by role (the painter's picks a picture).
    void theMenuOpensItsScreens() {
        signIn(1);
        show();
        auto* menu = page->accountTableView();
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The photo picker answers once with a 40x30 red picture, which the painter's first row
        // asks for.
        w->services.photoPicker->answers = {testsupport::FakePhotoPicker::picture(picture)};
        tapRow(menu, 0, 0);
        // TRY_COMPARE, since the picker answers later than the tap.
        TRY_COMPARE(nav->viewControllers().size(), 2);
        const QByteArray jpeg =
            shell::screenArgsOf(nav->topViewController()).value("imageData").toByteArray();
        // The upload screen gets the picture as JPEG bytes under imageData; decoding them gives
        // 40x30, so the picture is not resized on the way.
        QCOMPARE(QImage::fromData(jpeg).size(), QSize(40, 30));
        QCOMPARE(pushed(), QString("LMRUploadPaintingViewController"));
        tapRow(menu, 1, 0);
        QCOMPARE(pushed(), QString("LMRLikedViewController"));
        tapRow(menu, 1, 1);
        QCOMPARE(pushed(), QString("LMRDownloadViewController"));
        tapRow(menu, 2, 0);
        QCOMPARE(pushed(), QString("LMRSettingViewController"));
        // Switching the menu's role directly changes what its first row opens without rebuilding
        // the page.
        menu->setRole(0);
        tapRow(menu, 0, 0);
        QCOMPARE(pushed(), QString("LMRApplyPaintingViewController"));
    }

    // "猜图" stores the tap in whole seconds, hides the dot and opens the game;
    // the dot is back the next day.
    void theGuessRow() {
        signIn(0);
        show();
        auto* menu = page->accountTableView();
        // Building the cell first places the dot in the row, at 115,18 with a size of 7x7.
        row(menu, 1, 2);
        QVERIFY(shown(menu->guessRedDot()));
        QCOMPARE(menu->guessRedDot()->parentWidget(), row(menu, 1, 2)->contentView());
        QCOMPARE(menu->guessRedDot()->geometry(), QRect(115, 18, 7, 7));
        tapRow(menu, 1, 2);
        QVERIFY(!shown(menu->guessRedDot()));
        const qint64 stored = CacheManager::valueForKey(LMRConstant::KeyGuessTapGuessTime).toLongLong();
        // The stored time is the manual clock's now passed through Function::GMT8, in whole
        // seconds.
        QCOMPARE(stored, Function::GMT8(platform::Scheduler::instance().now()).toSecsSinceEpoch());
        QCOMPARE(pushed(), QString("LMRGuessViewController"));
        // On the same day the dot stays hidden when the row is built again.
        row(menu, 1, 2);
        QVERIFY(!shown(menu->guessRedDot()));
        // 24 * 3600 * 1000 = 86,400,000 ms, one day on the manual clock; the page's next
        // appearance shows the dot again.
        platform::Scheduler::instance().advance(24 * 3600 * 1000);
        appearAgain();
        row(menu, 1, 2);
        QVERIFY(shown(menu->guessRedDot()));
    }

    // Back from the guess game, the viewer opens with the album the game
    // handed over; with none, nothing opens and the note stays.
    void theGuessHandOff() {
        signIn(0);
        show();
        tapRow(page->accountTableView(), 1, 2);
        accounts::World::settle();
        QCOMPARE(shell::screenNameOf(nav->topViewController()), QString("LMRGuessViewController"));
        // The page keeps the guess screen after it is popped, ready for the hand-off on its next
        // appearance.
        QVERIFY(page->holdsGuessViewController());
        nav->popViewController(false);
        accounts::World::settle();
        QCOMPARE(nav->viewControllers().size(), 1);
        QVERIFY(page->holdsGuessViewController());

        // With an album id noted and the guess screen held, the next appearance pushes the photo
        // browser for that album and then drops both the id and the guess screen.
        page->setDataIDInGuess(core::AlbumId("2060"));
        appearAgain();
        QCOMPARE(nav->viewControllers().size(), 2);
        QCOMPARE(shell::screenNameOf(nav->topViewController()), QString("LMRPhotoBrowserViewController"));
        const QVariantMap args = shell::screenArgsOf(nav->topViewController());
        QCOMPARE(args.value("dataID").toString(), QString("2060"));
        QVERIFY(args.value("guessCollection").toBool());
        QVERIFY(page->dataIDInGuess().isEmpty());
        QVERIFY(!page->holdsGuessViewController());

        // Another screen on top notes nothing.
        nav->popToRootViewController(false);
        // A noted id without a held guess screen opens nothing: tapping another row and coming
        // back leaves only the page on the stack.
        page->setDataIDInGuess(core::AlbumId("2061"));
        tapRow(page->accountTableView(), 1, 1);
        accounts::World::settle();
        QVERIFY(!page->holdsGuessViewController());
        nav->popToRootViewController(false);
        accounts::World::settle();
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    // The avatar: the record's picture without a load; else loaded once and
    // kept in the record.
    // A change of the record shows at once, under another screen too; after
    // a sign-out there is no record to change.
    void aChangeOfTheRecordShowsAtOnce() {
        signIn(0);
        show();
        // A plain screen covers the page, so the updates below reach it while it is not on top.
        nav->pushViewController(new platform::ViewController, false);
        // change() returns true when a signed-in record takes the edit; the page's labels follow
        // without a new appearance.
        QVERIFY(SignedInRecord::current().change([](LMRUserInfoModel& user) {
            user.guessPass = 12;
            user.nickName = QStringLiteral("新名字");
        }));
        QCOMPARE(page->guessPassLabel()->text(), QString("12"));
        QCOMPARE(page->nameLabel()->text(), QStringLiteral("新名字"));
        // A role change alone switches to the painter panel, which carries the counter already
        // changed.
        QVERIFY(SignedInRecord::current().change([](LMRUserInfoModel& user) { user.role = 1; }));
        QVERIFY(shown(page->painterInfoView()));
        QCOMPARE(page->guessPassPainterLabel()->text(), QString("12"));

        // A copy of the record kept past sign-out refuses edits: change() returns false and the
        // label keeps 12.
        const SignedInRecord gone = SignedInRecord::current();
        kit::World::signOut();
        QVERIFY(!gone.change([](LMRUserInfoModel& user) { user.guessPass = 13; }));
        QCOMPARE(page->guessPassPainterLabel()->text(), QString("12"));
    }

    void theAvatar() {
        signIn(0);
        show();
        // Signing in before show() starts one load of the avatar from the fake server.
        QVERIFY(w->api.waitForAnswered(1, "/img/avatar.png"));
        TRY_VERIFY(!Session::currentUser()->avatarImage.isNull());
        auto stored = UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
        // The loaded picture is kept on the current user and in the record held by the user
        // defaults.
        QVERIFY(stored && !stored->avatarImage.isNull());
        // 4,4 is the centre of the 8x8 blue picture.
        QCOMPARE(page->avatarImage()->image().pixelColor(4, 4), QColor(Qt::blue));
        // A second appearance uses the kept picture: after the server goes quiet the avatar route
        // has still been asked once.
        appearAgain();
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count("/img/avatar.png"), 1);
    }
};

LUMORA_TEST(AccountPageTest)
#include "tst_account_page.moc"
