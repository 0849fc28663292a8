/*
 * Drives the share panel end to end against fake services and a fake HTTP server, with the
 * scheduler in manual time so every animation and delay moves only on advance. init builds a
 * window whose navigation controller holds one bare screen, and each test opens the panel over
 * that screen. cleanup deletes the window, flushes deferred deletes and waits for the image loader
 * to go idle, then returns time to normal and drops the fakes. Tests cover what each target
 * shares, the desktop fallback that copies text, the fly-in layout, dismissal, and the picture
 * card rendered for the timeline target.
 */
#include "ShellTestKit.h"
#include "support/Patience.h"

#include "platform/base/Geometry.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/Scheduler.h"
#include "platform/services/DesktopServices.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "shell/LMRSharedMaskView.h"
#include "shell/LMRSharedView.h"
#include "shell/LMRTipView.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/ShellModule.h"
#include "support/FakeApi.h"
#include "support/FakeServices.h"
#include "support/Pictures.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace platform;
using shellkit::flushDeletes;
using testsupport::FakeApi;
using testsupport::FakeReply;
using testsupport::FakeSocialService;

// Registered so QTest data columns and QFETCH can carry the two share enums.
Q_DECLARE_METATYPE(platform::ShareTarget)
Q_DECLARE_METATYPE(platform::ShareMessageKind)

class SharedViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::FreshHome> home;
    // social() reads the shares and posts that the fake social service records here.
    std::unique_ptr<testsupport::FakeServices> services;
    // url() prefixes this server's base URL so loads reach the routes set with on().
    std::unique_ptr<FakeApi> api;
    // cleanup deletes only the window; nav and screen are never deleted on their own.
    Window* window = nullptr;
    NavigationController* nav = nullptr;
    ViewController* screen = nullptr;

    FakeSocialService& social() { return *services->social; }
    QString url(const QString& path) const { return api->baseUrl() + path; }

    // The panel comes from instanceLMRSharedView and is shown over the bare screen; tests then
    // reach its buttons and labels directly.
    LMRSharedView* openPanel() {
        LMRSharedView* panel = LMRSharedView::instanceLMRSharedView();
        panel->showOver(screen);
        return panel;
    }
    // The overlay that covers the screen while the card's pictures load.
    QWidget* loadingOverlay() const { return nav->view()->findChild<LMRWindowLoadingView*>(); }

private slots:
    void init() {
        // Manual time, so animations and timers move only when a test calls advance.
        Scheduler::instance().setManual(true, 1'000'000);
        home = std::make_unique<testsupport::FreshHome>();
        services = std::make_unique<testsupport::FakeServices>();
        api = std::make_unique<FakeApi>();
        // Emptying the loader's memory means pictures from an earlier test are not reused without
        // a request.
        ImageLoader::shared().clearMemory();
        window = new Window;
        screen = new ViewController;
        nav = new NavigationController(screen);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }

    void cleanup() {
        // The window goes, deferred deletes are flushed and the loader must be idle before the
        // fakes are reset, so no pending load or share reaches a destroyed fake.
        delete window;
        flushDeletes();
        TRY_VERIFY(ImageLoader::shared().isIdle());
        // Real time is restored before the fakes are dropped.
        Scheduler::instance().setManual(false);
        api.reset();
        services.reset();
        home.reset();
    }

    // Each row pairs the tapped button and the share type given to all three targets with what
    // must be recorded. Type 0 gets no page URL and shares a picture. Type 3 shares a web page.
    // Type 5 is a web page for chat but shares nothing for the timeline.
    void eachTargetSharesWhatItWasGiven_data() {
        QTest::addColumn<QString>("tap");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<ShareTarget>("target");
        QTest::addColumn<ShareMessageKind>("kind");
        QTest::addColumn<QString>("pageUrl");
        const auto picture = ShareMessageKind::Picture;
        const auto page = ShareMessageKind::WebPage;
        QTest::newRow("chat picture") << "chat" << 0 << true << ShareTarget::WeChatSession << picture << "";
        QTest::newRow("chat web page")
            << "chat" << 3 << true << ShareTarget::WeChatSession << page << "http://s/p";
        QTest::newRow("chat other type is a web page")
            << "chat" << 5 << true << ShareTarget::WeChatSession << page << "http://s/p";
        QTest::newRow("timeline web page")
            << "timeline" << 3 << true << ShareTarget::WeChatTimeline << page << "http://s/p";
        QTest::newRow("timeline other type shares nothing")
            << "timeline" << 5 << false << ShareTarget::WeChatTimeline << page << "";
        QTest::newRow("microblog") << "microblog" << 0 << true << ShareTarget::SinaWeibo << picture << "";
    }
    void eachTargetSharesWhatItWasGiven() {
        QFETCH(QString, tap);
        QFETCH(int, type);
        QFETCH(bool, shared);
        QFETCH(ShareTarget, target);
        QFETCH(ShareMessageKind, kind);
        QFETCH(QString, pageUrl);
        LMRSharedView* panel = openPanel();
        // Type 0 gets an empty page URL and any other type gets the page, matching the rows'
        // expected pageUrl.
        const QString page = type == 0 ? QString() : QStringLiteral("http://s/p");
        panel->wechatSessionImageURL("http://s/chat.jpg", page, "chat text", type);
        panel->wechatFriendImageURL("http://s/timeline.jpg", page, "timeline text", type);
        panel->sinaImageURL("http://s/blog.jpg", "blog text http://s/p");
        // Lets the fly-in finish so the click lands on each button's final frame.
        Scheduler::instance().advance(1000);
        Button* button = tap == "chat"       ? panel->wechatSessionBtn()
                         : tap == "timeline" ? panel->wechatFriendBtn()
                                             : panel->sinaBtn();
        QTest::mouseClick(button, Qt::LeftButton);
        if (!shared) {
            QVERIFY(social().shares.isEmpty());
            return;
        }
        QCOMPARE(social().shares.size(), 1);
        const FakeSocialService::Share s = social().shares.first();
        QCOMPARE(s.target, target);
        // The microblog share carries text and a picture URL and is presented from the navigation
        // view. The other targets are checked for kind, page, text and URL, and must carry no
        // rendered image.
        if (target == ShareTarget::SinaWeibo) {
            QCOMPARE(s.text, QString("blog text http://s/p"));
            QCOMPARE(s.pictureUrl, QString("http://s/blog.jpg"));
            QCOMPARE(s.presenter, nav->view()); // the screen that holds the panel
        } else {
            const bool chat = target == ShareTarget::WeChatSession;
            QCOMPARE(s.kind, kind);
            QCOMPARE(s.pageUrl, pageUrl);
            QCOMPARE(s.text, QString(chat ? "chat text" : "timeline text"));
            QCOMPARE(s.pictureUrl, QString(chat ? "http://s/chat.jpg" : "http://s/timeline.jpg"));
            QVERIFY(s.image.isNull());
        }
        // A share leaves the panel up.
        Scheduler::instance().advance(1000);
        flushDeletes();
        QVERIFY(panel->isVisible());
    }

    // The desktop has no sharing service: a share copies what it would have
    // posted and a tip in the window says so.
    void onTheDesktopAShareCopiesItsLinkAndSaysSo_data() {
        // Chat and timeline rows expect the text followed by the page, or by the picture URL when
        // type 0 has no page. The microblog row expects its text and picture URL joined by a
        // space, and a different tip.
        QTest::addColumn<QString>("tap");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("tip");
        QTest::newRow("chat web page")
            << "chat" << 3 << "chat text http://s/p" << DesktopSocialService::kLinkCopied;
        QTest::newRow("chat picture")
            << "chat" << 0 << "chat text http://s/chat.jpg" << DesktopSocialService::kLinkCopied;
        QTest::newRow("timeline web page")
            << "timeline" << 3 << "timeline text http://s/p" << DesktopSocialService::kLinkCopied;
        QTest::newRow("microblog") << "microblog" << 0 << "blog text http://s/p http://s/blog.jpg"
                                   << DesktopSocialService::kTextCopied;
    }
    void onTheDesktopAShareCopiesItsLinkAndSaysSo() {
        QFETCH(QString, tap);
        QFETCH(int, type);
        QFETCH(QString, copied);
        QFETCH(QString, tip);
        // The desktop social service replaces the fake, so the share goes to the pasteboard rather
        // than into social().shares.
        installShell();
        Services::setSocial(std::make_shared<DesktopSocialService>());
        LMRSharedView* panel = openPanel();
        const QString page = type == 0 ? QString() : QStringLiteral("http://s/p");
        panel->wechatSessionImageURL("http://s/chat.jpg", page, "chat text", type);
        panel->wechatFriendImageURL("http://s/timeline.jpg", page, "timeline text", type);
        panel->sinaImageURL("http://s/blog.jpg", "blog text http://s/p");
        Scheduler::instance().advance(1000);
        Button* button = tap == "chat"       ? panel->wechatSessionBtn()
                         : tap == "timeline" ? panel->wechatFriendBtn()
                                             : panel->sinaBtn();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(Services::pasteboard().string(), copied);
        // The tip is waited for rather than checked at once.
        TRY_VERIFY(window->findChild<LMRTipView*>());
        QCOMPARE(window->findChild<LMRTipView*>()->label()->text(), tip);
    }

    // Every button starts 100 px below the screen and the microblog label is transparent. At 300
    // ms the middle button has reached its designed frame but the third has not. At 600 ms all
    // three have, and by 800 ms the label is opaque. Calling layoutSubviews again drops the first
    // button back below the screen, and it flies in again within 600 ms.
    void targetsFlyInFromBelowAndAgainOnEveryLayout() {
        LMRSharedView* panel = openPanel();
        Button* buttons[] = {panel->wechatSessionBtn(), panel->wechatFriendBtn(), panel->sinaBtn()};
        for (Button* b : buttons)
            QCOMPARE(b->geometry().top(), Screen::height() + 100);
        QCOMPARE(alpha(panel->sinaLabel()), 0.0);
        Scheduler::instance().advance(300);
        QCOMPARE(buttons[1]->geometry(), LMRSharedView::designedFrame(1)); // the 0.28 s spring has ended
        QVERIFY(buttons[2]->geometry().top() != LMRSharedView::designedFrame(2).top());
        Scheduler::instance().advance(300);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(buttons[i]->geometry(), LMRSharedView::designedFrame(i));
        Scheduler::instance().advance(200);
        QCOMPARE(alpha(panel->sinaLabel()), 1.0);
        panel->layoutSubviews();
        QCOMPARE(buttons[0]->geometry().top(), Screen::height() + 100);
        Scheduler::instance().advance(600);
        QCOMPARE(buttons[0]->geometry(), LMRSharedView::designedFrame(0));
        testsupport::saveScreenshot(window, "share-panel");
    }

    // With the messaging app reported missing, both chat buttons and labels are hidden. The
    // microblog button keeps its designed top but is centred at left = (width − kTargetSize) / 2,
    // and its label is centred by its own width.
    void withoutTheMessagingAppOnlyTheMicroblogTargetShowsCentred() {
        social().weChatInstalled = false;
        LMRSharedView* panel = openPanel();
        Scheduler::instance().advance(800);
        QVERIFY(panel->wechatSessionBtn()->isHidden() && panel->wechatSessionLabel()->isHidden());
        QVERIFY(panel->wechatFriendBtn()->isHidden() && panel->wechatFriendLabel()->isHidden());
        const QRect sina = panel->sinaBtn()->geometry();
        QCOMPARE(sina.left(), (Screen::width() - LMRSharedView::kTargetSize) / 2);
        QCOMPARE(sina.top(), LMRSharedView::designedFrame(2).top());
        const QRect label = panel->sinaLabel()->geometry();
        QCOMPARE(label.left(), (Screen::width() - label.width()) / 2);
        testsupport::saveScreenshot(window, "share-panel-microblog-only");
    }

    void aTapOnThePanelFadesItOutAndRemovesIt() {
        QPointer<LMRSharedView> panel = openPanel();
        Scheduler::instance().advance(800);
        // The click lands near the panel's top-left corner, away from the target buttons.
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(20, 20));
        Scheduler::instance().advance(250);
        flushDeletes();
        QVERIFY(panel);
        QVERIFY(ViewAnimation::isAnimating(panel->sinaBtn())); // still on its way up
        // Between 250 and 350 ms the fade ends and the panel deletes itself; flushDeletes makes
        // that deletion take effect.
        Scheduler::instance().advance(100);
        flushDeletes();
        QVERIFY(!panel); // gone before the slowest spring (0.75 s) ends
        QVERIFY(social().shares.isEmpty());
    }

    // Rows vary the author line, the text length, whether the avatar request succeeds (404
    // otherwise), and whether the panel is dismissed while the card's pictures load. Every row
    // still expects exactly one post.
    void theTimelineCardIsRenderedAndPosted_data() {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("avatarLoads");
        QTest::addColumn<bool>("dismissWhileLoading");
        QTest::newRow("author and text") << "雾屿画师"
                                         << "晨雾中的灯塔" << true << false;
        QTest::newRow("no nickname nor text") << ""
                                              << "" << true << false;
        QTest::newRow("long text wraps and makes the card taller")
            << "雾屿画师" << QString("很长的一段文字").repeated(12) << true << false;
        QTest::newRow("avatar fails: posted without it") << "雾屿画师"
                                                         << "文字" << false << false;
        QTest::newRow("panel dismissed while loading") << "雾屿画师"
                                                       << "文字" << true << true;
    }
    void theTimelineCardIsRenderedAndPosted() {
        QFETCH(QString, nickname);
        QFETCH(QString, content);
        QFETCH(bool, avatarLoads);
        QFETCH(bool, dismissWhileLoading);
        // The picture is 1600 × 1200 and answers after 150 ms, so the loading overlay is still up
        // when checked right after the click.
        FakeReply picture = FakeReply::raw(testsupport::jpeg(Qt::red, 1600, 1200), "image/jpeg");
        picture.delayMs = 150;
        api->on("GET", "/picture.jpg", picture);
        api->on("GET", "/avatar.jpg",
                FakeReply::raw(testsupport::jpeg(Qt::blue, 200, 200), "image/jpeg", avatarLoads ? 200 : 404));
        LMRSharedView* panel = openPanel();
        panel->wechatFriendImageURL(url("/picture.jpg"), QString(), "来自「雾屿画师」画师 #雾屿#",
                                    LMRShareTypePicture);
        panel->setAvatarURL(url("/avatar.jpg"));
        panel->setNickname(nickname);
        panel->setContent(content);
        Scheduler::instance().advance(800);
        QTest::mouseClick(panel->wechatFriendBtn(), Qt::LeftButton);
        QWidget* overlay = loadingOverlay();
        QVERIFY(overlay);
        QVERIFY(overlay->findChild<QLabel*>()->text() == "获取图片");
        // Dismissing the panel during loading does not cancel the post; the share still arrives
        // and the overlay is removed.
        if (dismissWhileLoading) {
            panel->tapViewAction();
            Scheduler::instance().advance(400);
            flushDeletes();
        }
        TRY_COMPARE(social().shares.size(), 1);
        QVERIFY(!loadingOverlay());
        const FakeSocialService::Share s = social().shares.first();
        QCOMPARE(s.target, ShareTarget::WeChatTimeline);
        QCOMPARE(s.kind, ShareMessageKind::Picture);
        QCOMPARE(s.text, QString("来自「雾屿画师」画师 #雾屿#"));
        QVERIFY(s.pictureUrl.isEmpty());
        // The picture is scaled to 800 wide, so 1200 × 800 / 1600 gives 600 px of picture height;
        // the band with author and text sits below it.
        QCOMPARE(s.image.width(), 800);
        // Band height is the laid-out band less 29 plus the text height, so longer text makes the
        // card taller.
        const int band =
            LMRSharedMaskView::kLaidOutBandHeight - 29 + LMRSharedMaskView::contentHeight(content);
        QCOMPARE(s.image.height(), 600 + band);
        // The middle of the picture area must be red, and a point near the band's bottom-right
        // corner must be white.
        QVERIFY(testsupport::looksLike(s.image.pixelColor(400, 300), Qt::red));
        QCOMPARE(s.image.pixelColor(790, 600 + band - 5), QColor(Qt::white));
        // The avatar sits in the band at the left.
        const QColor avatar = s.image.pixelColor(90, 600 + 75);
        QCOMPARE(testsupport::looksLike(avatar, Qt::blue), avatarLoads);
        // Only the long-text row, whose text must wrap past two lines of the content font, saves a
        // scaled screenshot of the card.
        if (content.size() > 50) {
            QVERIFY(LMRSharedMaskView::contentHeight(content) > 2 * LMRSharedMaskView::kContentFontSize);
            QLabel shot;
            shot.setPixmap(QPixmap::fromImage(s.image.scaledToWidth(375, Qt::SmoothTransformation)));
            shot.resize(shot.pixmap().size());
            testsupport::saveScreenshot(&shot, "share-card");
        }
    }

    // A 404 for the picture changes the overlay's words. The overlay then stays as long as a tip
    // does and is removed, with nothing shared or posted.
    void aCardWhosePictureFailsEndsTheWaitAndSharesNothing() {
        api->on("GET", "/picture.jpg", FakeReply::raw("missing", "text/plain", 404));
        LMRSharedView* panel = openPanel();
        panel->wechatFriendImageURL(url("/picture.jpg"), QString(), "text", LMRShareTypePicture);
        Scheduler::instance().advance(800);
        // wechatFriendTap is called directly rather than through a mouse click.
        panel->wechatFriendTap();
        QPointer<QWidget> overlay = loadingOverlay();
        QVERIFY(overlay);
        TRY_COMPARE(overlay->findChild<QLabel*>()->text(), QString("获取图片失败"));
        Scheduler::instance().advance(LMRTipView::kStayMs + 200); // the words stay as a tip does
        flushDeletes();
        QVERIFY(!overlay);
        QVERIFY(social().shares.isEmpty());
        QVERIFY(social().posts.isEmpty());
    }
};

LUMORA_TEST(SharedViewTest)
#include "tst_shared_view.moc"
