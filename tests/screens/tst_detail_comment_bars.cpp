#include "FailureLineKit.h"

#include "community/CommentBar.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "shell/LMRTipView.h"
#include "shell/ScreenRegistry.h"
#include "support/ListTestHelpers.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using failurekit::failureLine;
using failurekit::inWindow;
using failurekit::recordPage;
using failurekit::standsClear;
using testsupport::FakeReply;

namespace {
const QString kAdd = QStringLiteral("/comment/add");

bool tipSays(QWidget* window, const QString& text) {
    for (auto* tip : window->findChildren<LMRTipView*>())
        if (tip->content() == text) return true;
    return false;
}

// Records that leave the screen nearly full: a picture 150 pt tall under the
// painting and the post, the activity's cover and its texts. (Under a record
// taller than the screen the line stands at the end of the list.)
QJsonObject painting(const QString& picture) {
    return {
        {"oid", "7"},         {"uid", 105},   {"nickname", "画师"},          {"content", "一幅画"},
        {"picture", picture}, {"avatar", ""}, {"createTime", 1'600'000'000}, {"likedUsers", QJsonArray{}}};
}
QJsonObject dailyPost(const QString& picture) {
    return {{"oid", "7"},
            {"uid", 1001},
            {"nickname", "雾屿画师"},
            {"content", "今天也很好"},
            {"picture", picture},
            {"avatar", ""},
            {"createTime", 1'600'000'000},
            {"author", 1001},
            {"likedUsers", QJsonArray{}}};
}
QJsonObject activity() {
    return {{"id", 12},    {"title", "春日插画大赛"},
            {"image", ""}, {"status", 1},
            {"rule", ""},  {"prize", "一等奖：数位板一块；二等奖：画集三本；参与奖：限定头像框。"},
            {"like", 3},   {"liked", 0},
            {"type", 1},   {"shareUrl", "http://x.test/share/12"}};
}
// What the user does to the list before the line is looked at.
enum class Gesture { None, WheelUp, ShortPull };
} // namespace

Q_DECLARE_METATYPE(Gesture)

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
            QVERIFY2(QTest::qWaitFor([&] { return tipSays(w->window, told); }, testsupport::kPatienceMs),
                     qPrintable(told));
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

    // The line of a detail whose record or comments did not come stands in
    // sight at rest, clear of the comment bar, with the keyboard down or up
    // (the bar then sits on it); a record that did not come leaves no room
    // for itself, and the line stands in the list's clear part. A record
    // that nearly fills the list leaves the line in sight at the list's top
    // too: after a turn of the wheel up there, or a pull too short to ask
    // again, it still stands above the bar.
    void theFailureLineStandsClearOfTheBar_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("record"); // empty: it fails
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<Gesture>("gesture"); // at rest, before the line is looked at
        // The picture's address is the fake server's, known once it runs.
        const QString picture = QStringLiteral("/img/p_w750_h300_s1000.jpg");
        struct Screen {
            const char* tag;
            const char* name;
            QVariantMap args;
            const char* path;
            QJsonObject record;
        };
        const QList<Screen> screens{
            {"painting",
             "LMROriginalPaintingDetailViewController",
             {{"pid", "7"}},
             "/painting/originalDetail",
             painting(picture)},
            {"daily post",
             "LMRDalilyDetailViewController",
             {{"pid", "7"}},
             "/Daily/detail",
             dailyPost(picture)},
            {"activity", "LMRGameViewController", {{"activityID", 12}}, "/activity/detail", activity()},
        };
        for (const Screen& s : screens) {
            QTest::addRow("%s: record failed", s.tag)
                << s.name << s.args << s.path << QJsonObject() << false << Gesture::None;
            QTest::addRow("%s: comments failed", s.tag)
                << s.name << s.args << s.path << s.record << false << Gesture::None;
            QTest::addRow("%s: comments failed, keyboard up", s.tag)
                << s.name << s.args << s.path << s.record << true << Gesture::None;
            QTest::addRow("%s: comments failed, the wheel turned up at the top", s.tag)
                << s.name << s.args << s.path << s.record << false << Gesture::WheelUp;
        }
        QTest::newRow("activity: comments failed, a short pull")
            << "LMRGameViewController" << QVariantMap{{"activityID", 12}} << "/activity/detail" << activity()
            << false << Gesture::ShortPull;
        QTest::newRow("news: article failed") << "LMRNewsDetailViewController" << QVariantMap{{"pid", "7000"}}
                                              << "/api/newsdetail" << QJsonObject() << false << Gesture::None;
    }
    void theFailureLineStandsClearOfTheBar() {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, args);
        QFETCH(QString, path);
        QFETCH(QJsonObject, record);
        QFETCH(bool, keyboard);
        QFETCH(Gesture, gesture);
        const FakeReply failed = FakeReply::json(QByteArray("{}"), 500);
        if (record.contains("picture"))
            record.insert("picture", w->api.baseUrl() + record.value("picture").toString());
        w->api.on("*", path, record.isEmpty() ? failed : FakeReply::json(recordPage(record)));
        w->api.on("*", "/comment", failed);
        w->api.on("*", "/activity/leaderboard",
                  FakeReply::json(screenskit::json({{"code", 1}, {"data", QJsonArray{}}})));
        platform::ViewController* shown = shell::ScreenRegistry::make(screen, args);
        QVERIFY(shown);
        w->nav->pushViewController(shown, false);
        QVERIFY(w->api.waitForAnswered(1, record.isEmpty() ? path : QStringLiteral("/comment")));
        QVERIFY(QTest::qWaitFor([&] { return tipSays(w->window, QStringLiteral("加载失败")); },
                                testsupport::kPatienceMs));
        auto* bar = shown->view()->findChild<community::CommentBar*>();
        QVERIFY(bar);
        if (keyboard) {
            QVERIFY(bar->textView()->becomeFirstResponder());
            TRY_VERIFY(platform::Keyboard::instance().isVisible());
        }
        w->comeToRest();
        platform::Scheduler::instance().advance(5000); // the tip has gone, the bar has moved
        QCoreApplication::processEvents();
        if (gesture != Gesture::None) {
            auto* list = shown->view()->findChild<platform::ListViewBase*>();
            QVERIFY(list);
            if (gesture == Gesture::WheelUp) {
                testsupport::wheelNotches(list, 1);
            } else {
                // Less than the pull that asks again.
                const QPoint from(list->width() / 2, 100);
                testsupport::pointerDrag(list, from, from + QPoint(0, 80));
            }
            QVERIFY(w->api.waitForQuiet());
            // Nothing asked again.
            QCOMPARE(w->api.count(path), 1);
            QCOMPARE(w->api.count(QStringLiteral("/comment")), 1);
            platform::Scheduler::instance().advance(15000); // the list has come to rest
            QCoreApplication::processEvents();
        }

        testsupport::saveScreenshot(w->window,
                                    QStringLiteral("failure-line-and-bar-%1")
                                        .arg(QString::fromUtf8(QTest::currentDataTag())
                                                 .replace(QRegularExpression("[^A-Za-z0-9]+"), "-")));
        platform::Label* line = failureLine(w->window);
        QVERIFY2(line, "the line is in sight");
        const QRect at = inWindow(line, w->window);
        QVERIFY2(!at.intersects(inWindow(bar, w->window)), "clear of the comment bar");
        if (keyboard) QVERIFY(!at.intersects(platform::Keyboard::instance().frame()));
        if (qobject_cast<platform::ListViewBase*>(line->parentWidget())) standsClear(line, w->window);
        if (record.isEmpty() && qobject_cast<platform::ListViewBase*>(line->parentWidget())) {
            // In the list's clear part, as under a list with nothing: not at
            // the foot of room kept for a record that is not there.
            const QRect list = inWindow(line->parentWidget(), w->window);
            QVERIFY(at.bottom() < list.top() + list.height() * 2 / 3);
        }
    }
};

LUMORA_TEST(DetailCommentBarsTest)
#include "tst_detail_comment_bars.moc"
