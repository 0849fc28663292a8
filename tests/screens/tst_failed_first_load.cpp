#include "ScreensTestKit.h"
#include "support/Patience.h"

#include "daily_news/LMRNewsDetailViewController.h"
#include "pictures/LMRPhotoBrowserViewController.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"
#include "shell/LMRMultiColorLoadingIndicator.h"
#include "shell/LMRNavigationController.h"
#include "shell/LMRTipView.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/ScreenRegistry.h"
#include "support/ScreenWorld.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using testsupport::FakeReply;

namespace {

// Texts that say something is on its way.
bool saysLoading(const QString& text) {
    return text.contains(QStringLiteral("加载中")) || text.contains(QStringLiteral("获取中"));
}

// What still tells the user that something loads: spinners that run, and
// texts that say so, shown in the window.
QStringList loadingLooks(QWidget* window) {
    QStringList found;
    for (auto* spinner : window->findChildren<platform::ActivityIndicatorView*>())
        if (spinner->isAnimating() && spinner->isVisibleTo(window)) found << "spinner";
    for (auto* spinner : window->findChildren<LMRMultiColorLoadingIndicator*>())
        if (spinner->isAnimating() && spinner->isVisibleTo(window)) found << "coloured spinner";
    for (auto* label : window->findChildren<platform::Label*>())
        if (label->isVisibleTo(window) && saysLoading(label->text())) found << label->text();
    if (platform::StatusBar::shared().isNetworkActivityIndicatorVisible()) found << "network activity";
    return found;
}

// Whether a shown label of the window reads `text`.
bool shows(QWidget* window, const QString& text) {
    for (auto* label : window->findChildren<platform::Label*>())
        if (label->isVisibleTo(window) && label->text() == text) return true;
    return false;
}

} // namespace

// Every screen that loads what it shows, when its first request brings
// nothing: no loading look is left, the screen says why (its own failure
// look, or the failure tip), and back leaves it.
class FailedFirstLoadTest : public QObject {
    Q_OBJECT
    std::unique_ptr<screenskit::World> w;

private slots:
    void init() { w = std::make_unique<screenskit::World>(); }
    void cleanup() { w.reset(); }

    void theScreenSaysSoAndLetsTheUserLeave_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("told");

        const QString tip = QStringLiteral("加载失败");
        struct Screen {
            const char* name;
            QVariantMap args;
            QStringList paths;
            QString told;            // what says the load failed
            bool bareRecord = false; // the record lies at the reply's root
            QByteArray wrongType{};  // a reply whose payload is of the wrong type, when not the usual
        };
        const QList<Screen> screens{
            {"LMRPhotoBrowserViewController", {{"dataID", 2060}}, {"/picture/imageList"}, tip, true},
            {"LMRGameViewController", {{"activityID", 12}}, {"/activity/detail"}, tip},
            {"LMRDalilyDetailViewController", {{"pid", "3600"}}, {"/Daily/detail"}, tip},
            {"LMROriginalPaintingDetailViewController", {{"pid", "7"}}, {"/painting/originalDetail"}, tip},
            {"LMRNewsDetailViewController", {{"pid", "301"}}, {"/api/newsdetail"}, tip},
            {"LMRMessageViewController", {}, {"/comment/history", "/like/history"}, tip},
            {"LMRShippingAddressViewController", {}, {"/user/shippingAddress"}, QStringLiteral("获取失败")},
            // Further screens that show one record, or nothing without it.
            {"LMRDalilyUserInfoViewController", {{"uid", 10001}}, {"/user/userinfo"}, tip},
            {"LMRUserOriginalInfoViewController", {{"uid", 5}}, {"/user/painterInfo"}, tip},
            {"LMRGameGuessViewController",
             {{"aid", 12}, {"Id", 31}},
             {"/activity/guessquestion"},
             tip,
             false,
             screenskit::json({{"code", 1}, {"data", "none"}})},
            {"LMRGuessViewController",
             {},
             {"/api/guess"},
             tip,
             false,
             screenskit::json({{"code", 1}, {"chance", 3}, {"data", "none"}})},
        };
        for (const Screen& s : screens) {
            const QByteArray wrongType = !s.wrongType.isEmpty() ? s.wrongType
                                         : s.bareRecord
                                             ? screenskit::json({{"code", 1}, {"images", "p.jpg"}})
                                             : screenskit::json({{"code", 1}, {"data", QJsonArray{1, 2}}});
            // The lists read an array: a text is their wrong type.
            const QByteArray wrongForLists = screenskit::json({{"code", 1}, {"data", "none"}});
            const bool list = QString(s.name) == "LMRMessageViewController";
            QTest::addRow("%s: status 500", s.name)
                << s.name << s.args << s.paths << FakeReply::json(QByteArray("{}"), 500) << s.told;
            QTest::addRow("%s: not JSON", s.name)
                << s.name << s.args << s.paths << FakeReply::raw("<html>busy</html>", "text/html") << s.told;
            QTest::addRow("%s: code 0", s.name)
                << s.name << s.args << s.paths << FakeReply::json(screenskit::json({{"code", 0}})) << s.told;
            QTest::addRow("%s: data of the wrong type", s.name)
                << s.name << s.args << s.paths << FakeReply::json(list ? wrongForLists : wrongType) << s.told;
        }
        // A refusal with a reason: the tip gives it.
        QTest::addRow("LMRDalilyDetailViewController: refused with a reason")
            << "LMRDalilyDetailViewController" << QVariantMap{{"pid", "3600"}} << QStringList{"/Daily/detail"}
            << FakeReply::json(screenskit::json({{"code", 0}, {"msg", QStringLiteral("日常不存在")}}))
            << QStringLiteral("日常不存在");
    }
    void theScreenSaysSoAndLetsTheUserLeave() {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, args);
        QFETCH(QStringList, paths);
        QFETCH(FakeReply, reply);
        QFETCH(QString, told);
        for (const QString& path : paths)
            w->api.on("*", path, reply);
        platform::ViewController* shown = shell::ScreenRegistry::make(screen, args);
        QVERIFY(shown && !qobject_cast<shell::PlaceholderViewController*>(shown));
        w->nav->pushViewController(shown, false);
        for (const QString& path : paths)
            QVERIFY(w->handled.waitFor(1, path));
        QVERIFY2(QTest::qWaitFor([&] { return shows(w->window, told); }, testsupport::kPatienceMs),
                 qPrintable(told));
        QVERIFY2(loadingLooks(w->window).isEmpty(), qPrintable(loadingLooks(w->window).join(", ")));
        testsupport::saveScreenshot(
            w->window,
            QStringLiteral("failed-first-load-%1-%2")
                .arg(screen,
                     QString::fromLatin1(QTest::currentDataTag()).section(": ", 1).replace(' ', '-')));

        // The tip goes by itself; the screen stays usable: back leaves it.
        platform::Scheduler::instance().advance(3000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w->window->findChildren<LMRTipView*>().isEmpty());
        if (auto* article = qobject_cast<LMRNewsDetailViewController*>(shown)) {
            // The article draws its own way back over the page.
            QVERIFY(article->backView()->isVisibleTo(w->window));
            QTest::mouseClick(article->backView(), Qt::LeftButton, {}, article->backView()->rect().center());
        } else {
            QAbstractButton* back = w->nav->navigationBar()->backButton();
            QVERIFY(back && back->isVisibleTo(w->window));
            back->click();
        }
        TRY_COMPARE(w->nav->topViewController(), w->screen);
    }
};

LUMORA_TEST(FailedFirstLoadTest)
#include "tst_failed_first_load.moc"
