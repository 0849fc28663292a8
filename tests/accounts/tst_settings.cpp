/*
 * Exercises the settings screen inside a fake world. It covers the row layout and the screens each
 * row pushes, the labels for the stored test result and the account name, the timed states of the
 * cache-clearing pill, and sign-out through the action sheet against faked logout replies. Each
 * test gets a fresh accounts::World from init, and cleanup drops it together with any image cache
 * cleaner the test installed. Helpers open the screen at a fixed size, fetch cells by section and
 * row, and sign in a user with a chosen phone, nickname and email. Sign-out tests seed every store
 * a signed-in user leaves, then check that a confirmed logout empties them and a failed one keeps
 * them.
 */
#include "AccountsTestKit.h"
#include "support/Patience.h"

#include "accounts/LMRSettingViewController.h"
#include "core/Session.h"
#include "platform/base/Images.h"
#include "platform/ui/ImageView.h"
#include "shell/LMRCacheClearing.h"
#include "shell/LMRCommonLoadingView.h"
#include "shell/LMRSettingTableViewCell.h"
#include "shell/LMRTipView.h"
#include "shell/Palette.h"
#include "support/TestRegistry.h"

#include <QPushButton>

using testsupport::FakeReply;

namespace {
// The path the fake API answers on; tests give it a reply with w->api.on and then wait for
// requests to it.
const QString kLogout = QStringLiteral("/api/logout");
// Per-user cache keys: signInWithEverythingStored fills each, a confirmed sign-out must remove
// each, and a failed one must leave each in place.
const char* const kUserCaches[] = {LMRConstant::KeyMessageCommentList, LMRConstant::KeyMessageLikedList,
                                   LMRConstant::KeyUserOriginalList, LMRConstant::KeyUserOriginalMoreList,
                                   LMRConstant::KeyOriginalAlbumList};
} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<accounts::World> w;
    // A QPointer, so tests can tell the screen was destroyed after a pop or sign-out: it reads as
    // null then.
    QPointer<LMRSettingViewController> screen;

    // Pushes the screen by name and gives it a fixed size. One pass of the event loop then lets
    // the list lay out its cells before any test reads them.
    void open() {
        screen = w->push<LMRSettingViewController>("LMRSettingViewController");
        QVERIFY(screen);
        screen->view()->resize(375, 667);
        QCoreApplication::processEvents();
    }
    LMRUserSettingTableView* list() const { return screen->settingTableView(); }
    // The qualified call reaches TableView's own cellForRowAtIndexPath without virtual dispatch to
    // an override. The cast gives null when the cell there is not an LMRSettingTableViewCell.
    LMRSettingTableViewCell* cell(int section, int row = 0) const {
        return qobject_cast<LMRSettingTableViewCell*>(
            list()->platform::TableView::cellForRowAtIndexPath(platform::IndexPath::forRow(row, section)));
    }
    // Null when the row has no accessory or it is not a label; tests read section 1 for the test
    // result and section 3 for the account name.
    platform::Label* accessoryLabel(int section) const {
        return qobject_cast<platform::Label*>(cell(section)->accessoryView());
    }
    // Signs in with the access key "AK-SET", which the logout test later expects in the "ak" form
    // field. The three fields are then overwritten on the current user in place.
    static void signIn(const QString& phone, const QString& nickname, const QString& email) {
        kit::World::signIn("AK-SET");
        auto user = Session::currentUser();
        user->phone = phone;
        user->nickName = nickname;
        user->email = email;
    }
    // A signed-in user as a launch leaves one: the record in user defaults and
    // in the cache file, the user's own lists cached, a new message flagged.
    static void signInWithEverythingStored() {
        signIn("13800000001", "雾屿旅人", "");
        // The same record goes into both user defaults and the cache, so sign-out tests can check
        // that each store is cleared or kept on its own.
        const QVariant record = platform::recordVariant(Session::currentUser());
        UserDefaultsManager::saveObjectValue(record, LMRConstant::KeyUserInfo);
        CacheManager::saveObjectValue(record, LMRConstant::KeyUserInfo);
        for (const char* key : kUserCaches)
            CacheManager::saveValue(QStringLiteral("mine"), key);
        // The flag is set here so a confirmed sign-out can be seen turning it off.
        LMRConfigManager::sharedInstance()->setHasNewMessage(true);
    }
    // Every sign-out test passes through this tap on section 3, row 0. It checks for an untitled
    // action sheet that offers both "取消" and "退出" before any test taps one.
    void signOutTap() {
        list()->didSelectRowAtIndexPath(list(), platform::IndexPath::forRow(0, 3));
        QCOMPARE(w->alerts.last().style, platform::AlertController::Style::ActionSheet);
        QCOMPARE(w->alerts.last().title, QString());
        QVERIFY(w->alerts.last().buttons.contains("取消"));
        QVERIFY(w->alerts.last().buttons.contains("退出"));
    }

private slots:
    void init() { w = std::make_unique<accounts::World>(); }
    // The cleaners installed by tests capture locals by reference, so the hook is reset here to
    // keep one from outliving its test.
    void cleanup() {
        w.reset();
        LMRConfigManager::setImageCacheCleaner(nullptr);
    }

    // Four sections holding 1, 1, 2 and 1 rows give the five rows whose titles and icons are
    // checked in order.
    void theRowsAndTheirScreens() {
        signIn("13800000001", "", "");
        CacheManager::saveValue(5, LMRConstant::KeyPropertyGender);
        open();
        QCOMPARE(screen->title(), QString("设置"));
        QVERIFY(screen->hidesBottomBarWhenPushed());
        QCOMPARE(list()->numberOfSectionsInTableView(list()), 4);
        const QList<int> rows{1, 1, 2, 1};
        for (int s = 0; s < 4; ++s)
            QCOMPARE(list()->numberOfRowsInSection(list(), s), rows[s]);
        const QStringList titles{"清除缓存", "你的属性", "关于我们", "反馈建议", "退出登录"};
        const QStringList icons{"setting-clearCache", "setting-property-type", "setting-about",
                                "setting-feedback", "logout-icon"};
        // Each pair is {section, row}, matching the counts above: section 2 is the only one with a
        // row 1.
        const QList<platform::IndexPath> paths{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 0}};
        for (int i = 0; i < 5; ++i) {
            auto* c = qobject_cast<LMRSettingTableViewCell*>(
                list()->platform::TableView::cellForRowAtIndexPath(paths[i]));
            QVERIFY(c);
            QCOMPARE(c->titleLabel()->text(), titles[i]);
            QVERIFY(platform::Images::exists(icons[i]));
            QCOMPARE(c->iconImageView()->image(), platform::Images::named(icons[i]));
        }
        // The clear-cache row has neither an accessory nor a selection highlight; the two rows in
        // section 2 carry an image accessory instead.
        QVERIFY(!cell(0)->accessoryView());
        QCOMPARE(cell(0)->selectionStyle(), platform::TableViewCell::SelectionStyle::None);
        QVERIFY(qobject_cast<platform::ImageView*>(cell(2, 0)->accessoryView()));
        QVERIFY(qobject_cast<platform::ImageView*>(cell(2, 1)->accessoryView()));
        testsupport::saveScreenshot(w->window, "settings");

        const QStringList pushed{"LMRPropertyTestViewController", "LMRAboutViewController",
                                 "LMRFeedbackViewController"};
        const QList<platform::IndexPath> taps{{1, 0}, {2, 0}, {2, 1}};
        for (int i = 0; i < 3; ++i) {
            list()->didSelectRowAtIndexPath(list(), taps[i]);
            accounts::World::settle();
            platform::ViewController* top = w->nav->topViewController();
            const QString made = shell::screenNameOf(top); // made by name: a screen of another subsystem
            // When the pushed screen was not made by name, its class name stands in for comparison
            // with the expected screen.
            QCOMPARE(made.isEmpty() ? QString(top->metaObject()->className()) : made, pushed[i]);
            if (pushed[i] == "LMRAboutViewController") {
                QCOMPARE(w->nav->topViewController()->title(), QString("关于我们"));
                QVERIFY(w->nav->topViewController()->hidesBottomBarWhenPushed());
                testsupport::saveScreenshot(w->window, "about");
            }
            // Pops without animation and settles, so the next tap starts again from the settings
            // screen on top.
            w->nav->popViewController(false);
            accounts::World::settle();
        }
    }

    // Numbers and numeric text map alike ("2" shows the same as 2). Nothing stored, out-of-range
    // values (9, -1) and non-numeric text ("x") all show "未测试".
    void theResultLabelNamesTheStoredResult_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing") << QVariant() << "未测试";
        QTest::newRow("0") << QVariant(0) << "萌王";
        QTest::newRow("5") << QVariant(5) << "腐女";
        QTest::newRow("2 as text") << QVariant("2") << "宅男";
        QTest::newRow("9") << QVariant(9) << "未测试";
        QTest::newRow("-1") << QVariant(-1) << "未测试";
        QTest::newRow("x") << QVariant("x") << "未测试";
    }
    void theResultLabelNamesTheStoredResult() {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        // The "nothing" row stores no value at all, so it tests a missing key rather than a stored
        // null.
        if (stored.isValid()) CacheManager::saveValue(stored, LMRConstant::KeyPropertyGender);
        open();
        auto* label = accessoryLabel(1);
        QVERIFY(label);
        QCOMPARE(label->text(), shown);
        QCOMPARE(label->textColor(), palette::SettingAccent);
        QCOMPARE(label->font().pixelSize(), 15);

        // A result taken meanwhile shows when the screen appears again.
        CacheManager::saveValue(3, LMRConstant::KeyPropertyGender);
        // Pushing and popping a blank controller makes the settings screen appear again, which is
        // when the new result 3 must show as "公主".
        w->nav->pushViewController(new platform::ViewController, false);
        w->nav->popViewController(false);
        accounts::World::settle();
        QCOMPARE(accessoryLabel(1)->text(), QString("公主"));
    }

    // The label shows the first non-empty of phone, nickname and email. When all are empty, or
    // nobody is signed in, the label still exists but holds empty text.
    void theAccountLabelPrefersPhoneThenNicknameThenEmail_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("shown");
        QTest::newRow("phone") << true << "13800000001"
                               << "雾屿"
                               << "a@b.c"
                               << "13800000001";
        QTest::newRow("nickname") << true << ""
                                  << "雾屿"
                                  << "a@b.c"
                                  << "雾屿";
        QTest::newRow("e-mail") << true << ""
                                << ""
                                << "a@b.c"
                                << "a@b.c";
        QTest::newRow("none") << true << ""
                              << ""
                              << ""
                              << "";
        QTest::newRow("signed out") << false << ""
                                    << ""
                                    << ""
                                    << "";
    }
    void theAccountLabelPrefersPhoneThenNicknameThenEmail() {
        QFETCH(bool, signedIn);
        QFETCH(QString, phone);
        QFETCH(QString, nickname);
        QFETCH(QString, email);
        QFETCH(QString, shown);
        if (signedIn) signIn(phone, nickname, email);
        open();
        auto* label = accessoryLabel(3);
        QVERIFY(label);
        QCOMPARE(label->text(), shown);
        QCOMPARE(label->textColor(), palette::SettingAccent);
        // A bit test, because the alignment may also carry a vertical flag.
        QVERIFY(label->alignment() & Qt::AlignRight);
    }

    // The record refreshed while the list is shown (the start-up refresh,
    // late): the label follows it without the screen appearing again.
    void theAccountLabelFollowsALateRefresh() {
        signIn("13800000001", "雾屿", "");
        open();
        QCOMPARE(accessoryLabel(3)->text(), QString("13800000001"));
        // The refreshed record has an empty phone, so the label falls through to the nickname
        // "新名字" while the screen stays shown.
        QVERIFY(accounts::lateRefresh(
            w->api, {{"uid", 7}, {"nickname", "新名字"}, {"phone", ""}, {"email", "a@b.c"}}));
        QCOMPARE(accessoryLabel(3)->text(), QString("新名字"));
        // The refresh leaves the other rows intact: row 0 still carries its title.
        QCOMPARE(cell(0)->titleLabel()->text(), QString("清除缓存"));
    }

    void aLongAccountNameShrinksToFit() {
        // No phone, and a nickname of 40 wide characters, so the nickname is what the account
        // label must fit.
        signIn("", QString(40, QChar(0x96FE)), "");
        open();
        auto* label = accessoryLabel(3);
        // The label stays within its maximum width by shrinking its font below 14 px, but never
        // below 7 px.
        QVERIFY(label->width() <= LMRUserSettingTableView::kAccountLabelMaxWidth);
        QVERIFY(label->font().pixelSize() < 14);
        QVERIFY(label->font().pixelSize() >= 7);
    }

    // The clearing timeline in scheduler milliseconds. At the tap, the cleaner runs once and the
    // cached article is removed at once. At 640 the pill still reads clearing and a second tap is
    // ignored. At 650 it reads done. It is still shown at 1540 and is gone by 1560, when the
    // list's status becomes 2.
    void clearingShowsThePillThenRemovesIt() {
        int cleared = 0;
        // Returning true reports a successful image cache clearing.
        LMRConfigManager::setImageCacheCleaner([&cleared] {
            ++cleared;
            return true;
        });
        CacheManager::saveValue(QStringLiteral("article"), LMRConstant::KeyNewsDetail);
        open();
        auto& clock = platform::Scheduler::instance();
        list()->didSelectRowAtIndexPath(list(), platform::IndexPath::forRow(0, 0));
        QPointer<LMRClearCacheView> pill = list()->clearing()->clearCacheView();
        QVERIFY(pill);
        QCOMPARE(pill->parentWidget(), cell(0)->contentView());
        QCOMPARE(pill->clearStatus(), int(LMRClearCacheView::LMRClearStatusClearing));
        QCOMPARE(list()->clearStatus(), 1);
        QCOMPARE(cleared, 1);
        QVERIFY(!CacheManager::valueForKey(LMRConstant::KeyNewsDetail).isValid());

        clock.advance(640);
        QCOMPARE(pill->clearStatus(), int(LMRClearCacheView::LMRClearStatusClearing));
        list()->didSelectRowAtIndexPath(list(), platform::IndexPath::forRow(0, 0)); // while clearing: nothing
        QCOMPARE(cleared, 1);
        QCOMPARE(list()->clearing()->clearCacheView(), pill.data());
        clock.advance(10);
        QCOMPARE(pill->clearStatus(), int(LMRClearCacheView::LMRClearStatusDone));
        testsupport::saveScreenshot(w->window, "settings-cache-cleared");
        // 890 more brings the clock from 650 to 1540, just before the pill goes.
        clock.advance(1540 - 650);
        QVERIFY(pill);
        QCOMPARE(list()->clearStatus(), 1);
        // Another 20 reaches 1560. The pill is removed by deferred deletion, so those events are
        // flushed before the QPointer can read as null.
        clock.advance(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pill);
        QCOMPARE(list()->clearStatus(), 2);

        // A new clearing gets a new pill.
        list()->didSelectRowAtIndexPath(list(), platform::IndexPath::forRow(0, 0));
        QCOMPARE(cleared, 2);
        QVERIFY(list()->clearing()->clearCacheView());
    }

    // With the cleaner reporting failure, the pill shows failed at 650 and is gone after settling.
    // The list keeps the failed status, yet the row takes a new tap, which asks the cleaner again
    // and goes back to status 1.
    void aFailedClearingShowsItAndUnlocksTheRow() {
        int asked = 0;
        LMRConfigManager::setImageCacheCleaner([&asked] {
            ++asked;
            return false;
        });
        open();
        list()->didSelectRowAtIndexPath(list(), platform::IndexPath::forRow(0, 0));
        QPointer<LMRClearCacheView> pill = list()->clearing()->clearCacheView();
        platform::Scheduler::instance().advance(650);
        QCOMPARE(pill->clearStatus(), int(LMRClearCacheView::LMRClearStatusFailed));
        accounts::World::settle();
        QVERIFY(!pill);
        QCOMPARE(list()->clearStatus(), int(LMRClearCacheView::LMRClearStatusFailed));
        list()->didSelectRowAtIndexPath(list(), platform::IndexPath::forRow(0, 0));
        QCOMPARE(asked, 2);
        QCOMPARE(list()->clearStatus(), 1);
    }

    // Cancelling the sheet sends no request at all and leaves the user signed in.
    void aCancelledSheetSendsNothing() {
        signInWithEverythingStored();
        open();
        signOutTap();
        QVERIFY(w->alerts.tap("取消"));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);
        QVERIFY(Session::anyoneSignedIn());
    }

    void aConfirmedSignOutClearsEverythingOfTheUser() {
        // A reply with code 1 is the success case.
        w->api.on("POST", kLogout, FakeReply::json(QByteArray(R"({"code":1,"msg":"ok"})")));
        signInWithEverythingStored();
        QStringList posted;
        QVariantList newMessage;
        // The observer object owns both subscriptions, so they last only as long as this test.
        QObject observer;
        auto& center = platform::NotificationCenter::defaultCenter();
        center.addObserver(&observer, LMRConstant::NotificationNameHasNewMessage,
                           [&](const platform::Notification& n) {
                               posted << n.name;
                               newMessage << n.object;
                           });
        center.addObserver(&observer, LMRConstant::NotificationLogoutSuccess,
                           [&](const platform::Notification& n) { posted << n.name; });
        open();
        signOutTap();
        QVERIFY(w->alerts.tap("退出"));
        // The loading view is looked up under the navigation view, where it shows "正在退出" while the
        // request is out.
        auto* loading = w->nav->view()->findChild<LMRCommonLoadingView*>();
        QVERIFY(loading);
        QCOMPARE(loading->tipLabel()->text(), QString("正在退出"));

        QVERIFY(w->api.waitForAnswered(1, kLogout));
        // Polled, because the session is cleared only after the reply is handled.
        TRY_VERIFY(!Session::anyoneSignedIn());
        const auto sent = w->api.last(kLogout);
        QCOMPARE(sent.method, QString("POST"));
        QStringList keys = sent.formKeys();
        // Sorted, so the order in which the form fields were sent does not matter.
        keys.sort();
        QCOMPARE(keys, (QStringList{"ak", "channel", "dk", "os", "v"}));
        QCOMPARE(sent.formValue("ak"), QString("AK-SET"));

        QVERIFY(!Session::currentUser());
        QCOMPARE(Session::currentAccessKey(), QString(""));
        QVERIFY(!UserDefaultsManager::objectValueForKey(LMRConstant::KeyUserInfo).isValid());
        QVERIFY(!CacheManager::valueForKey(LMRConstant::KeyUserInfo).isValid());
        for (const char* key : kUserCaches)
            QVERIFY2(!CacheManager::valueForKey(key).isValid(), key);
        QVERIFY(!LMRConfigManager::sharedInstance()->hasNewMessage());
        // The new-message notification must come before logout success. Its object is a map whose
        // "hasMessage" holds the text "0".
        QCOMPARE(posted, (QStringList{LMRConstant::NotificationNameHasNewMessage,
                                      LMRConstant::NotificationLogoutSuccess}));
        QCOMPARE(newMessage.value(0).toMap().value("hasMessage"), QVariant("0"));
        accounts::World::settle();
        // After settling, the settings screen has been popped and destroyed, the world's base
        // screen is on top, and the loading view is gone.
        QVERIFY(!screen);
        QCOMPARE(w->nav->topViewController(), w->screen);
        QVERIFY(!w->nav->view()->findChild<LMRCommonLoadingView*>());

        // The next launch finds nobody signed in.
        LMRConfigManager::prepareData();
        QVERIFY(!Session::anyoneSignedIn());
    }

    // Four failure shapes. A refusal with a msg shows that msg; a refusal without one, a non-JSON
    // body and the row named "dropped" all show "退出失败".
    void aFailedSignOutKeepsEverything_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << FakeReply::json(QByteArray(R"({"code":0,"msg":"no"})")) << "no";
        QTest::newRow("refused without a reason")
            << FakeReply::json(QByteArray(R"({"code":0})")) << "退出失败";
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << "退出失败";
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true} << "退出失败";
    }
    void aFailedSignOutKeepsEverything() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, shown);
        w->api.on("POST", kLogout, reply);
        signInWithEverythingStored();
        accounts::NotificationLog logouts(LMRConstant::NotificationLogoutSuccess);
        open();
        signOutTap();
        QVERIFY(w->alerts.tap("退出"));
        QPointer<LMRCommonLoadingView> loading = w->nav->view()->findChild<LMRCommonLoadingView*>();
        QVERIFY(w->api.waitForAnswered(1, kLogout));
        // Polled, because the tip text changes only once the reply has been handled.
        TRY_COMPARE(loading->tipLabel()->text(), shown);
        QVERIFY(Session::anyoneSignedIn());
        QVERIFY(UserDefaultsManager::objectValueForKey(LMRConstant::KeyUserInfo).isValid());
        QVERIFY(CacheManager::valueForKey(LMRConstant::KeyUserInfo).isValid());
        for (const char* key : kUserCaches)
            QVERIFY(CacheManager::valueForKey(key).isValid());
        QVERIFY(LMRConfigManager::sharedInstance()->hasNewMessage());
        QVERIFY(logouts.objects.isEmpty());
        accounts::World::settle();
        // The loading view removes itself after settling, while the settings screen stays on top.
        QVERIFY(!loading);
        QCOMPARE(w->nav->topViewController(), screen.data());
    }

    // Tapped on the sheet as drawn in the window, "退出" closes the sheet and
    // the refusal's reason is what the screen shows, at full strength, for
    // as long as a tip stays.
    void aRefusedSignOutSaysWhyForAsLongAsATip() {
        w->api.on("POST", kLogout, FakeReply::json(QByteArray(R"({"code":0,"msg":"账号正在同步"})")));
        signIn("13800000001", "", "");
        open();
        // With no presenter installed, the sheet is drawn in the window as real buttons. The fake
        // recorder is reinstalled once the button is found, so any later alert goes back to it.
        platform::AlertPresenter::install(nullptr); // the sheet in the window
        list()->didSelectRowAtIndexPath(list(), platform::IndexPath::forRow(0, 3));
        // Only visible buttons count, so a hidden leftover with the same text is not picked.
        const auto button = [&](const QString& title) -> QPushButton* {
            for (QPushButton* b : w->window->findChildren<QPushButton*>())
                if (b->text() == title && b->isVisible()) return b;
            return nullptr;
        };
        QPushButton* signOut = button("退出");
        platform::AlertPresenter::install(&w->alerts);
        QVERIFY(signOut);
        QTest::mouseClick(signOut, Qt::LeftButton);
        QPointer<LMRCommonLoadingView> loading = w->nav->view()->findChild<LMRCommonLoadingView*>();
        QVERIFY(loading);
        QVERIFY(w->api.waitForAnswered(1, kLogout));
        TRY_COMPARE(loading->tipLabel()->text(), QString("账号正在同步"));
        // Flushes deferred deletions so the closed sheet's buttons are really gone before the
        // check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!button("退出")); // the sheet has gone
        // The tip container's rectangle in window coordinates, used to compare what is drawn on
        // screen with a fresh grab.
        const QRect box(loading->containerView()->mapTo(w->window, QPoint()),
                        loading->containerView()->size());
        // Steps through the tip's stay in 200 ms ticks. At every tick the view must be visible
        // with no graphics effect on it or its container, and the pixels on screen must match a
        // grab of the same box.
        for (int stayed = 0; stayed < LMRTipView::kStayMs; stayed += 200) {
            QCoreApplication::processEvents();
            QVERIFY2(loading && loading->isVisible() && !loading->graphicsEffect() &&
                         !loading->containerView()->graphicsEffect(),
                     qPrintable(QString::number(stayed)));
            QCOMPARE(loading->tipLabel()->text(), QString("账号正在同步"));
            QCOMPARE(testsupport::drawnOnScreen(w->window).copy(box),
                     w->window->grab(box).toImage().convertToFormat(QImage::Format_RGB32));
            platform::Scheduler::instance().advance(200);
        }
        accounts::World::settle();
        QVERIFY(!loading);
        QVERIFY(Session::anyoneSignedIn());
    }

    // The screen is popped before the reply arrives, yet the logout still completes: the session
    // and record are cleared, exactly one logout notification is posted, and the base screen is on
    // top.
    void aSignOutConfirmedAfterTheScreenHasGoneStillSignsOut() {
        w->api.on("POST", kLogout, FakeReply::json(QByteArray(R"({"code":1})")));
        signInWithEverythingStored();
        accounts::NotificationLog logouts(LMRConstant::NotificationLogoutSuccess);
        open();
        signOutTap();
        QVERIFY(w->alerts.tap("退出"));
        w->nav->popViewController(false);
        accounts::World::settle();
        QVERIFY(!screen);
        QVERIFY(w->api.waitForAnswered(1, kLogout));
        TRY_VERIFY(!Session::anyoneSignedIn());
        QVERIFY(!UserDefaultsManager::objectValueForKey(LMRConstant::KeyUserInfo).isValid());
        QCOMPARE(logouts.objects.size(), 1);
        QCOMPARE(w->nav->topViewController(), w->screen);
    }
};

LUMORA_TEST(SettingsTest)
#include "tst_settings.moc"
