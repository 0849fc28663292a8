/*
 * Tests a user's daily page and its collection view. It covers loading the user and then their
 * posts on each appearance, a refused or failed user, paging by last id, a reply that comes after
 * the page has gone, the bar overlay fading with scrolling, and changing the cover on one's own
 * page. init serves a 75×60 cover image from the fake API. push registers a user reply built from
 * the queried id and a posts reply that returns the given list for a first page and an empty page
 * for any request with lastId. loaded waits for a running total of post-page answers and then for
 * the list to go idle.
 */
#include "DailyTestKit.h"
#include "support/Patience.h"

#include "daily_news/LMRDalilyUserInfoViewController.h"
#include "platform/base/Images.h"
#include "shell/LMRCommonLoadingView.h"
#include "shell/ScreenRegistry.h"
#include "shell/ViewCategories.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using dailykit::FakeReply;
using testsupport::FakePhotoPicker;
using testsupport::RecordedRequest;

namespace {
const QString kUser = QStringLiteral("/user/userinfo");
const QString kPosts = QStringLiteral("/daily/user");
const QString kThumb = QStringLiteral("/user/uploadThumb");

// dailyCount is sent as text "7" to check that it is read as a number. The cover URL points at the
// fake API base, so the /img/cover.jpg reply from init answers it.
QJsonObject user(qint64 id) {
    return {
        {"id", id},
        {"signature", "画画的人"},
        {"avatar", ""},
        {"nickname", "雾屿画师"},
        {"coverImage", QStringLiteral("%1/img/cover.jpg").arg(platform::Configuration::instance().apiBase())},
        {"gender", 1},
        {"dailyLikes", 88},
        {"guessPass", 12},
        {"dailyCount", "7"}};
}

// The post type is sent as text, as the server's posts carry it.
QJsonObject typed(int id, int type) {
    QJsonObject p = dailykit::post(id, QStringLiteral("第%1条").arg(id));
    p.insert("type", QString::number(type));
    return p;
}

// Gives an invalid colour when no overlay is installed on the bar.
QColor barColour(platform::NavigationController* nav) {
    auto* overlay = qobject_cast<platform::View*>(NavigationBarCustom::overlay(nav->navigationBar()));
    return overlay ? overlay->backgroundColor() : QColor();
}
} // namespace

// A user's daily page: the user and their posts, the fading bar, and the
// cover that one can change on one's own page.
class DailyUserPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<dailykit::World> w;
    LMRDalilyUserInfoViewController* page = nullptr;

    LMRDailyUserInfoCollectionView* list() const { return page->dailyUserinfoCollectionView(); }

    // Pushes the page of `uid` as another screen does; the fake answers the
    // user and a first page of `posts`.
    void push(qint64 uid, const QList<QJsonObject>& posts = {typed(30, 3), typed(29, 4)}) {
        // The reply names whatever id was asked for, so the tests can check which user was
        // requested.
        w->api.on("GET", kUser, [](const RecordedRequest& r) {
            return FakeReply::json(testsupport::envelope(user(r.queryValue("id").toLongLong())));
        });
        w->api.on("GET", kPosts, [posts](const RecordedRequest& r) {
            // Any request carrying lastId gets an empty page, so a second page always ends paging.
            return FakeReply::json(dailykit::page(r.hasQuery("lastId") ? QList<QJsonObject>{} : posts));
        });
        page = qobject_cast<LMRDalilyUserInfoViewController*>(
            shell::ScreenRegistry::make("LMRDalilyUserInfoViewController", {{"uid", uid}}));
        QVERIFY(page);
        w->nav->pushViewController(page, false);
    }
    // pages counts every post answer since the world was made, so a second appearance waits for 2.
    bool loaded(int pages = 1) {
        return w->api.waitForAnswered(pages, kPosts) &&
               QTest::qWaitFor([this] { return list()->requestStatus() == LoadState::Idle; },
                               testsupport::kPatienceMs);
    }

private slots:
    void init() {
        w = std::make_unique<dailykit::World>();
        w->api.on("GET", "/img/cover.jpg",
                  FakeReply::raw(testsupport::jpeg(QColor("#2A3946"), 75, 60), "image/jpeg"));
    }
    void cleanup() {
        page = nullptr;
        w.reset();
    }

    // The user request and the posts request each carry only the id query. Popping back from a
    // post asks for the user and posts again.
    void eachAppearanceLoadsTheUserThenTheirPosts() {
        push(10001);
        QVERIFY(loaded());
        QVERIFY(page->hidesBottomBarWhenPushed());
        const RecordedRequest asked = w->api.last(kUser);
        QCOMPARE(asked.queryKeys(), QStringList{"id"});
        QCOMPARE(asked.queryValue("id"), QString("10001"));
        QCOMPARE(w->api.last(kPosts).queryKeys(), QStringList{"id"});
        QCOMPARE(w->api.last(kPosts).queryValue("id"), QString("10001"));
        // The text "7" from the server reads as the number 7.
        QCOMPARE(page->userinfoModel()->dailyCount, 7);
        list()->layoutIfNeeded();
        auto* header = list()->headerView();
        QVERIFY(header && header->isVisible());
        QCOMPARE(header->nameLabel()->text(), QString("雾屿画师"));
        QCOMPARE(header->qianmingLabel()->text(), QString("画画的人"));
        QCOMPARE(header->guessCountLabel()->text(), QString("12"));
        QCOMPARE(header->dailyCountLabel()->text(), QString("7"));
        QCOMPARE(header->likedCountLabel()->text(), QString("88"));
        // Each count says what it is, in a caption right under it, clear of the signature.
        const QList<platform::Label*> counts{header->guessCountLabel(), header->dailyCountLabel(),
                                             header->likedCountLabel()};
        QStringList captions;
        // Each caption sits centred under its count and below it, clear of the signature. The
        // counts stay clear of the name.
        for (int i = 0; i < 3; ++i) {
            platform::Label* caption = header->countCaptions().value(i);
            QVERIFY(caption && caption->isVisible());
            captions << caption->text();
            QCOMPARE(caption->geometry().center().x(), counts[i]->geometry().center().x());
            QVERIFY(caption->geometry().top() >= counts[i]->geometry().bottom());
            QVERIFY(!caption->geometry().intersects(header->qianmingLabel()->geometry()));
            QVERIFY(!counts[i]->geometry().intersects(header->nameLabel()->geometry()));
        }
        QCOMPARE(captions, (QStringList{"猜图", "日常", "获赞"}));
        // Gender 1 gives the male icon name.
        QCOMPARE(header->genderIconName(), QString("gender-male-icon"));
        // Item 0 is post 30 of type 3, shown as COS; item 1 is post 29 of type 4, shown as 日常.
        auto* cos = qobject_cast<LMRDailyUserInfoCollectionViewCell*>(list()->cellForItemAtIndexPath({0, 0}));
        auto* daily =
            qobject_cast<LMRDailyUserInfoCollectionViewCell*>(list()->cellForItemAtIndexPath({0, 1}));
        QVERIFY(cos && daily);
        QCOMPARE(cos->dailyTypeLabel()->text(), QString("COS"));
        QCOMPARE(daily->dailyTypeLabel()->text(), QString("日常"));
        QCOMPARE(daily->desLabel()->text(), QString("第29条"));
        // The cover arrives asynchronously from the fake API, so the test polls for it.
        QVERIFY(QTest::qWaitFor([&] { return !header->backGoundImage()->image().isNull(); },
                                testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "daily-user-page");

        // Back from a post: asked again.
        list()->didSelectItemAtIndexPath(list(), {0, 1});
        QCOMPARE(w->nav->topViewController()->metaObject()->className(), "LMRDalilyDetailViewController");
        w->nav->popViewController(false);
        QVERIFY(loaded(2));
        QCOMPARE(w->api.count(kUser), 2);
    }

    // Uid 0 sends no request at all, and no visible header is shown.
    void noUserAsksForNothing() {
        push(0);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);
        list()->layoutIfNeeded();
        QVERIFY(!list()->headerView() || !list()->headerView()->isVisible());
    }

    // Both rows must end in LoadState 3 rather than staying in a loading state.
    void aRefusedOrFailedUserAsksForNoPosts_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        // Neither leaves the page loading.
        QTest::newRow("refused") << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "用户不存在"))
                                 << 3;
        QTest::newRow("failed") << FakeReply{500, "oops"} << 3;
    }
    void aRefusedOrFailedUserAsksForNoPosts() {
        QFETCH(FakeReply, reply);
        push(10001);
        w->api.on("GET", kUser, reply);
        // The push's own request may have been answered already: ask again with the refusal.
        page->dailyUserinfoCollectionView()->loadDailyUserinfo(core::UserId(10002), {}, {});
        QVERIFY(w->api.waitForQuiet());
        // The server has answered; the list takes the answer on its next turn.
        QFETCH(int, status);
        // TRY_COMPARE polls, because the list applies the answer after the fake has replied.
        TRY_COMPARE(list()->requestStatus(), LoadState(status));
        QCOMPARE(w->api.requests(kPosts).size() <= 1, true);
        for (const auto& r : w->api.requests(kPosts))
            QCOMPARE(r.queryValue("id"), QString("10001"));
    }

    // An empty first page sets noMore and stops the footer indicator. A reload then starts from
    // the top again, and paging sends the last held id.
    void pagesFollowTheLastPostAndStopAtAnEmptyOne() {
        push(10001, {});
        QVERIFY(loaded());
        // An empty first page: nothing shown, the footer stopped.
        QVERIFY(list()->userDailyArray().isEmpty());
        QVERIFY(list()->noMore());
        list()->layoutIfNeeded();
        QVERIFY(list()->footerView());
        QVERIFY(!list()->footerView()->activityIndicator()->isAnimating());
        // A next page while empty sends only the user.
        w->api.on("GET", kPosts, [](const RecordedRequest& r) {
            if (!r.hasQuery("lastId")) return FakeReply::json(dailykit::postsFrom(50, 3));
            return FakeReply::json(dailykit::page({}));
        });
        // A first-page reload sends no lastId even though noMore was set.
        list()->loadPage(true);
        QVERIFY(loaded(2));
        QCOMPARE(w->api.last(kPosts).queryKeys(), QStringList{"id"});
        QCOMPARE(list()->userDailyArray().size(), 3);
        list()->loadPage(true);
        QVERIFY(loaded(3));
        // lastId is 48, the last of the three posts the fake gave starting from 50. The empty
        // answer sets noMore again and keeps the three posts.
        QCOMPARE(w->api.last(kPosts).queryValue("lastId"), QString("48"));
        QVERIFY(list()->noMore());
        QCOMPARE(list()->userDailyArray().size(), 3);
    }

    // The user reply is held back 300 ms while the page is popped and deleted. The late answer
    // must not lead to any posts request.
    void aReplyAfterThePageWentDoesNothing() {
        FakeReply late = FakeReply::json(testsupport::envelope(user(10001)));
        late.delayMs = 300;
        w->api.on("GET", kUser, late);
        page = qobject_cast<LMRDalilyUserInfoViewController*>(
            shell::ScreenRegistry::make("LMRDalilyUserInfoViewController", {{"uid", 10001}}));
        w->nav->pushViewController(page, false);
        QVERIFY(w->api.waitFor(1, kUser));
        w->nav->popViewController(false);
        // Forcing deferred deletes makes sure the page is really gone before the reply arrives.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w->api.waitForAnswered(1, kUser));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kPosts), 0);
    }

    // The rows fix alpha at 0 up to an offset of 20, 0.5 at 42 (halfway between 20 and 64) and 1
    // from 64 on.
    void theBarTurnsWhiteAsTheListScrolls_data() {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("alpha");
        QTest::newRow("top") << 0.0 << 0.0;
        QTest::newRow("20") << 20.0 << 0.0;
        QTest::newRow("42") << 42.0 << 0.5;
        QTest::newRow("64") << 64.0 << 1.0;
        QTest::newRow("200") << 200.0 << 1.0;
    }
    void theBarTurnsWhiteAsTheListScrolls() {
        QFETCH(double, offset);
        QFETCH(double, alpha);
        // Six posts make the list tall enough to scroll to 200.
        push(10001, {typed(30, 3), typed(29, 4), typed(28, 3), typed(27, 4), typed(26, 1), typed(25, 2)});
        QVERIFY(loaded());
        list()->layoutIfNeeded();
        // Scrolled there by way of 10, as a finger does.
        for (double y : {10.0, offset}) {
            list()->setContentOffset(QPointF(0, y));
            list()->scrollViewDidScroll(list());
        }
        QVERIFY2(qAbs(barColour(w->nav).alphaF() - alpha) < 0.001,
                 qPrintable(QString::number(barColour(w->nav).alphaF())));
        // Only the alpha changes; the colour is always white.
        QCOMPARE(barColour(w->nav).rgb(), QColor(Qt::white).rgb());
        if (offset == 200) {
            list()->layoutIfNeeded();
            testsupport::saveScreenshot(w->window, "daily-user-page-scrolled");
        }
    }

    // Pushing another screen removes the overlay once deferred deletes have run.
    void leavingResetsTheBar() {
        push(10001);
        QVERIFY(loaded());
        QVERIFY(NavigationBarCustom::overlay(w->nav->navigationBar()));
        w->nav->pushViewController(new platform::ViewController, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!NavigationBarCustom::overlay(w->nav->navigationBar()));
    }

    // On another user's page the cover takes no touches, and a tap shows no alert.
    void anotherUsersCoverDoesNothing() {
        kit::World::signIn("AK-D", 10002);
        push(10001);
        QVERIFY(loaded());
        list()->layoutIfNeeded();
        auto* header = list()->headerView();
        QVERIFY(!header->coverTakesTouches());
        header->backGoundImageTap();
        QCOMPARE(w->alerts.count(), 0);
    }

    // A taken change shows a success text and the new URL. A refusal shows the server's msg. A 500
    // answer shows a fixed failure text.
    void oneChangesOnesOwnCover_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("text");
        QTest::newRow("taken") << FakeReply::json(testsupport::envelope("http://127.0.0.1:1/new-cover.jpg"))
                               << true << "更换成功\n(๑•ᴗ•๑)";
        QTest::newRow("refused") << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "太大了")) << false
                                 << "太大了";
        QTest::newRow("failed") << FakeReply{500, "oops"} << false << "更换失败\n(｡•ˇ‸ˇ•｡)";
    }
    void oneChangesOnesOwnCover() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, changed);
        kit::World::signIn("AK-D", 10001);
        QImage picked(120, 80, QImage::Format_RGB32);
        picked.fill(QColor("#FF4C46"));
        // The movie answer is skipped, and the picture answer that follows is used. Only one
        // presentation and one close are expected.
        w->services.photoPicker->answers = {FakePhotoPicker::movie(), FakePhotoPicker::picture(picked, true)};
        w->api.on("POST", kThumb, reply);
        push(10001);
        QVERIFY(loaded());
        list()->layoutIfNeeded();
        auto* header = list()->headerView();
        QVERIFY(QTest::qWaitFor([&] { return !header->backGoundImage()->image().isNull(); },
                                testsupport::kPatienceMs));
        const QImage before = header->backGoundImage()->image();
        QVERIFY(header->coverTakesTouches());
        header->backGoundImageTap();
        QCOMPARE(w->alerts.last().style, platform::AlertController::Style::ActionSheet);
        QCOMPARE(w->alerts.last().buttons, (QStringList{"更换封面(๑•ᴗ•๑)", "取消"}));
        QVERIFY(w->alerts.tap("更换封面(๑•ᴗ•๑)"));
        QCOMPARE(w->services.photoPicker->presentations.size(), 1);
        // Editing is allowed, and the upload is an 80×80 square from the 120×80 picture.
        QVERIFY(w->services.photoPicker->presentations.first().allowsEditing);
        QVERIFY(w->api.waitForAnswered(1, kThumb));
        QCOMPARE(w->services.photoPicker->closes, 1);
        const RecordedRequest sent = w->api.last(kThumb);
        QStringList fields;
        for (const auto& p : sent.parts)
            fields << p.name;
        fields.sort();
        // The names are sorted first, so only the set matters: exactly t and upfile.
        QCOMPARE(fields, (QStringList{"t", "upfile"}));
        for (const auto& p : sent.parts) {
            if (p.name != "upfile") continue;
            QCOMPARE(p.fileName, QString("img.jpg"));
            QCOMPARE(p.contentType, QString("image/jpeg"));
            // The crop, not the whole picture.
            QCOMPARE(QImage::fromData(p.data, "JPEG").size(), QSize(80, 80));
        }
        QFETCH(QString, text);
        // The result is read from the loading view's tip text, which each row fixes.
        QVERIFY(QTest::qWaitFor(
            [&] {
                auto* loading = w->nav->view()->findChild<LMRCommonLoadingView*>();
                return loading && loading->tipLabel()->text() == text;
            },
            testsupport::kPatienceMs));
        if (changed) {
            // Even though the reloaded user still names the 75×60 cover from init, the header
            // keeps the picked 80×80 picture and the model holds the new URL.
            QCOMPARE(header->backGoundImage()->image().size(), QSize(80, 80));
            QCOMPARE(list()->userinfoModel()->coverImage, QString("http://127.0.0.1:1/new-cover.jpg"));
            // The next appearance keeps the picked cover.
            w->nav->pushViewController(new platform::ViewController, false);
            w->nav->popViewController(false);
            QVERIFY(loaded(2));
            list()->layoutIfNeeded();
            QVERIFY(w->api.waitForQuiet());
            QCOMPARE(list()->headerView()->backGoundImage()->image().size(), QSize(80, 80));
        } else {
            // On failure or refusal the header keeps the image it had before the tap.
            QCOMPARE(header->backGoundImage()->image(), before);
        }
    }
};

LUMORA_TEST(DailyUserPageTest)
#include "tst_daily_user_page.moc"
