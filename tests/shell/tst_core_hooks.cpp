/*
 * Tests the hooks the shell installs for the core, each one in a fresh shellkit::World whose fake
 * API and services record what was asked of them. Start-up is checked through the statistics
 * start, the update check and the social configuration. The web user agent is read once through a
 * web view, cached, and then sent on later requests. Further tests cover the device token upload
 * after a sign-in, the update alert's presenter opening the store page or showing a failure tip,
 * and the arithmetic of comment cell heights.
 */
#include "ShellTestKit.h"
#include "support/Patience.h"

#include "core/LMRConfigManager.h"
#include "core/ReplyEnvelope.h"
#include "core/Session.h"
#include "platform/base/Configuration.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "shell/AnalyticsSocialManager.h"
#include "shell/CoreHooks.h"
#include "shell/Function.h"
#include "shell/LMRTipView.h"
#include "shell/ShellModule.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>

using testsupport::FakeReply;

// What the shell does for the core: the start-up's outside services and user
// agent, the store's page, and text measurement.
class CoreHooksTest : public QObject {
    Q_OBJECT
    std::unique_ptr<shellkit::World> w;

private slots:
    // A new world for each test function, so every fake's counters and recorded requests start
    // empty.
    void init() { w = std::make_unique<shellkit::World>(); }
    void cleanup() {
        // The presenter set in the update-alert test captures one of that test's locals by
        // reference, so it is cleared before the next test can reach it.
        LMRConfigManager::setUpdateAlertPresenter(nullptr);
        w.reset();
    }

    void startUpStartsTheServicesAndReadsTheWebAgentOnce() {
        // Removing the cached agent makes loadWebUserAgent build a web view to read it, which is
        // counted below.
        CacheManager::removeObjectForKey(LMRConstant::KeyUserAgent);
        const int viewsBefore = platform::WebView::createdCount();
        LMRConfigManager::configApplication();
        // The update check's lookup request has gone out once start-up has finished.
        QVERIFY(w->api.waitFor(1, "/lookup"));

        const auto& stats = *w->services.statistics;
        QCOMPARE(stats.starts.size(), 1);
        // Start-up is expected to report with policy 1 on channel "AppStore", with an app key of
        // 24 lowercase hex characters that the social configuration shares.
        QCOMPARE(stats.starts[0].reportPolicy, 1);
        QCOMPARE(stats.starts[0].channel, QString("AppStore"));
        QVERIFY(QRegularExpression("^[0-9a-f]{24}$").match(stats.starts[0].appKey).hasMatch());
        QCOMPARE(stats.updateChecks, 1);
        QCOMPARE(w->services.social->configurations.size(), 1);
        QCOMPARE(w->services.social->configurations[0].appKey, stats.starts[0].appKey);
        QVERIFY(!w->services.social->configurations[0].weChatTargetsHidden);

        // Read once, kept for the installation, and carried by every request
        // from the start-up's first on.
        shell::loadWebUserAgent();
        // Exactly one web view is created to read the agent.
        QCOMPARE(platform::WebView::createdCount(), viewsBefore + 1);
        const QString stored = CacheManager::valueForKey(LMRConstant::KeyUserAgent).toString();
        QVERIFY(stored.startsWith("Mozilla/"));
        QCOMPARE(Session::current().userAgent, stored);
        // After the flush, both the lookup request and the flush request carry the stored agent.
        w->flush();
        QCOMPARE(w->api.last("/lookup").header("user-agent"), stored);
        QCOMPARE(w->api.last("/flush").header("user-agent"), stored);
    }

    // The hooks are the shell's install, not the link's: installing the shell
    // again adds no second token upload to a sign-in.
    void aSignInSendsTheDeviceTokenOnceHoweverOftenTheShellIsInstalled() {
        // The shell is installed twice on purpose; the upload count below must still be one.
        installShell();
        installShell();
        // The token has to be saved before the sign-in for the sign-in to upload it.
        CacheManager::saveValue("a1b2c3", LMRConstant::KeyDeviceToken);
        w->api.on("POST", "/user/registerToken", FakeReply::json(QByteArray(R"({"code":1})")));
        QVERIFY(Session::signIn(std::make_shared<LMRUserInfoModel>(
            QVariantMap{{"ak", "AK-NEW"}, {"uid", 10001}, {"nickName", "画师"}})));
        QVERIFY(w->api.waitFor(1, "/user/registerToken"));
        w->flush();
        // There is one upload, and it carries the new user's ak.
        QCOMPARE(w->api.count("/user/registerToken"), 1);
        QCOMPARE(w->api.last("/user/registerToken").formValue("ak"), QString("AK-NEW"));
    }

    void socialHidesTheMessagingTargetsWithoutTheApp() {
        // Each call to social() appends a configuration, so the last one reflects the app being
        // absent.
        w->services.social->weChatInstalled = false;
        AnalyticsSocialManager::social();
        QVERIFY(w->services.social->configurations.last().weChatTargetsHidden);
    }

    void updateAlertOpensTheStorePage() {
        std::function<void(int)> answer;
        // Instead of showing a dialog, the presenter keeps the button callback, and the test calls
        // it with 1 to act as the tap that opens the store.
        LMRConfigManager::setUpdateAlertPresenter(
            [&](const LMRConfigManager::UpdateAlert&, std::function<void(int)> f) { answer = std::move(f); });
        const QJsonObject app{{"version", "9.0"}, {"releaseNotes", "新功能"}};
        w->api.on(
            "GET", "/lookup",
            FakeReply::json(QJsonDocument(QJsonObject{{"resultCount", 1}, {"results", QJsonArray{app}}})));
        CacheManager::saveValue(3, LMRConstant::KeyStartUpTime);
        auto op = LMRConfigManager::sharedInstance()->checkAppUpdate();
        QVERIFY(QTest::qWaitFor([&] { return op->isFinished(); }, testsupport::kPatienceMs));
        QVERIFY(answer);
        // The store page is opened as an itms-apps URL whose path is /app/id followed by the
        // configured store id.
        answer(1);
        const auto opened = w->services.urlOpener->opened;
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].scheme(), QString("itms-apps"));
        QCOMPARE(opened[0].path(), "/app/id" + platform::Configuration::instance().storeId());

        // Where nothing opens the page, a tip over the window's screens says so.
        auto* window = new platform::Window;
        // The scope guard deletes the window even when a failed comparison returns early.
        auto cleanUp = qScopeGuard([window] { delete window; });
        window->setRootViewController(new platform::ViewController);
        window->makeKeyAndVisible();
        // With the opener answering false, the attempt is still recorded (two opens), and a
        // failure tip is added to the root screen.
        w->services.urlOpener->answer = false;
        answer(1);
        QCOMPARE(w->services.urlOpener->opened.size(), 2);
        const auto tips = window->rootViewController()->view()->findChildren<LMRTipView*>();
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips[0]->label()->text(), QStringLiteral("无法打开应用商店页面"));
        QCOMPARE(tips[0]->backgroundColor(), LMRTipView::colorForType(LMRTipTypeFailure));
    }

    void commentCellHeights() {
        // A one-character comment at width 300 with nothing else is 61 plus one text line, so
        // subtracting 61 leaves the line height.
        const double line = Function::commentCellHeight({"", "好", false, "", ""}, 300, 250) - 61;
        QVERIFY(line > 10 && line < 25);

        // A main picture replaces the text and fixes that part at 141; a reply picture adds 125
        // (141 + 125 = 266), while a reply text adds one line plus 45.
        QCOMPARE(Function::commentCellHeight({"p.jpg", "ignored", true, "q.jpg", "ignored"}, 300, 250),
                 266.0);
        QCOMPARE(Function::commentCellHeight({"p.jpg", "", false, "", ""}, 300, 250), 141.0);
        QCOMPARE(Function::commentCellHeight({"p.jpg", "", true, "", "好"}, 300, 250), 141 + line + 45);
        QCOMPARE(Function::commentCellHeight({"", "好", true, "", "好"}, 300, 250), line + 61 + line + 45);

        // A long text wraps into several lines within the width.
        const QString longText = QString("很长的评论").repeated(30);
        // At width 120 the long text takes at least ten lines; at width 2000 it takes fewer.
        const double wrapped = Function::commentCellHeight({"", longText, false, "", ""}, 120, 0) - 61;
        QVERIFY(wrapped >= 10 * line);
        QCOMPARE(Function::commentCellHeight({"", longText, false, "", ""}, 2000, 0) - 61 < wrapped, true);
    }
};

LUMORA_TEST(CoreHooksTest)
#include "tst_core_hooks.moc"
