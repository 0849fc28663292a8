#include "ScreensTestKit.h"

#include "community/CommentBar.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "shell/LMRTipView.h"
#include "shell/ScreenRegistry.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QTest>

using testsupport::FakeReply;

namespace {
const QString kAdd = QStringLiteral("/comment/add");

bool tipSays(QWidget* window, const QString& text) {
    for (auto* tip : window->findChildren<LMRTipView*>())
        if (tip->content() == text) return true;
    return false;
}
} // namespace

// A detail screen's comment bar takes comments only for an item the user
// has on screen: while the item loads, and after it failed to load, the bar
// is disabled and nothing it is asked to send (the text, a reply, a photo)
// reaches the server; the failure tip says why.
class DetailCommentBarsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<screenskit::World> w;

private slots:
    void init() {
        w = std::make_unique<screenskit::World>();
        testsupport::World::signIn(QStringLiteral("AK-BARS"), 9);
        w->api.on("POST", kAdd,
                  FakeReply::json(screenskit::json({{"code", 1}, {"data", QJsonObject{{"cid", 1}}}})));
        w->api.on("POST", "/user/atk", FakeReply::json(screenskit::json({{"code", 1}, {"atk", "T"}})));
    }
    void cleanup() { w.reset(); }

    void theBarOfAnItemNotShownSendsNothing_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("told"); // the failure tip; empty while the item loads

        struct Screen {
            const char* name;
            QVariantMap args;
            const char* path;
        };
        const QList<Screen> screens{
            {"LMRNewsDetailViewController", {{"pid", "7000"}}, "/api/newsdetail"},
            {"LMRDalilyDetailViewController", {{"pid", "3600"}}, "/Daily/detail"},
            {"LMROriginalPaintingDetailViewController", {{"pid", "7"}}, "/painting/originalDetail"},
            {"LMRGameViewController", {{"activityID", 12}}, "/activity/detail"},
        };
        FakeReply awaited = FakeReply::json(QByteArray("{}"), 500);
        awaited.delayMs = 1500; // still on its way when the user types
        for (const Screen& s : screens) {
            QTest::addRow("%s: failed", s.name)
                << s.name << s.args << s.path << FakeReply::json(QByteArray("{}"), 500)
                << QString("加载失败");
            QTest::addRow("%s: refused", s.name)
                << s.name << s.args << s.path
                << FakeReply::json(screenskit::json({{"code", 0}, {"msg", QStringLiteral("内容已删除")}}))
                << QStringLiteral("内容已删除");
            QTest::addRow("%s: still loading", s.name) << s.name << s.args << s.path << awaited << QString();
        }
    }
    void theBarOfAnItemNotShownSendsNothing() {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, args);
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(QString, told);
        w->api.on("*", path, reply);
        platform::ViewController* shown = shell::ScreenRegistry::make(screen, args);
        QVERIFY(shown);
        w->nav->pushViewController(shown, false);
        if (told.isEmpty()) {
            QVERIFY(w->api.waitFor(1, path));
        } else {
            QVERIFY(w->api.waitForAnswered(1, path));
            QVERIFY2(QTest::qWaitFor([&] { return tipSays(w->window, told); }, 10000), qPrintable(told));
        }
        // Some screens show their bar only with the item; shown or not, it takes nothing.
        auto* bar = shown->view()->findChild<community::CommentBar*>();
        QVERIFY(bar);
        QVERIFY(!bar->acceptsComments());
        QVERIFY(!bar->isEnabled());
        QVERIFY(!bar->textView()->isEnabled());
        if (!told.isEmpty())
            testsupport::saveScreenshot(w->window, QStringLiteral("comment-bar-not-shown-%1").arg(screen));

        // Whatever way a send is asked for, none goes.
        bar->textView()->setText(QStringLiteral("评论一篇没看到的内容"));
        bar->sendComment();
        QTest::mouseClick(bar->sendBtn(), Qt::LeftButton);
        QVERIFY(!bar->beginReply(QStringLiteral("回复 谁")));
        bar->sendPhotoTap();
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kAdd), 0);
        QVERIFY(w->services.photoPicker->presentations.isEmpty()); // no picture picker either
    }
};

LUMORA_TEST(DetailCommentBarsTest)
#include "tst_detail_comment_bars.moc"
