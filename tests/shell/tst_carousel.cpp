/*
 * Tests the news carousel: its automatic advance timer, its wrap-around, and how the advance
 * follows data changes and user scrolls. It also tests how a tap routes to a screen, and how
 * banner models round-trip through the keyed archiver. Before each test, init puts the scheduler
 * in manual mode so time moves only through advance calls, and builds a window whose navigation
 * controller holds one home controller, with a carousel placed on the home view. initTestCase
 * installs a reader that turns Slide records into news items, so data built by slide() is
 * readable. Tap outcomes are judged by the stack size and the top controller.
 */
#include "ShellTestKit.h"

#include "platform/base/Scheduler.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "shell/LMRCarouselView.h"
#include "shell/LMRWebViewController.h"
#include "shell/ScreenRegistry.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace platform;
using shellkit::flushDeletes;

namespace {

// A carousel item of the news service as the carousel reads it.
class Slide : public Codable {
public:
    // Codable needs these members; here slides are only read through the reader installed in
    // initTestCase, so encoding writes nothing and decoding reads nothing.
    QString className() const override { return QStringLiteral("TestSlide"); }
    void encodeWithCoder(KeyedEncoder&) const override {}
    void initWithCoder(const KeyedDecoder&) override {}
    LMRCarouselView::NewsCarouselItem item;
};

// Item fields go in order: type, pid, activity id, url and an empty string. An aid of 0 gives an
// activity id that the "news activity without id" row treats as absent.
CodablePtr slide(qint64 type, const QString& pid = {}, qint64 aid = 0, const QString& url = {}) {
    auto s = std::make_shared<Slide>();
    s->item = {type, pid, core::ActivityId(aid), url, QString()};
    return s;
}

// Tap routing reads the banner's type and attr, and either may arrive as a number or as text.
CodablePtr banner(const QVariantMap& json) {
    return std::make_shared<LMRBannerModel>(json);
}

// Builds n type-0 slides told apart only by their pids, "0" to "n-1".
QList<CodablePtr> slides(int n) {
    QList<CodablePtr> out;
    for (int i = 0; i < n; ++i)
        out << slide(0, QString::number(i));
    return out;
}

} // namespace

class CarouselTest : public QObject {
    Q_OBJECT

    Window* window = nullptr;
    NavigationController* nav = nullptr;
    ViewController* home = nullptr;
    LMRCarouselView* carousel = nullptr;

    // Stays false until the first advance has settled, so nextAdvance knows whether the extra 500
    // ms has already been added.
    bool settled = false;

    // Lets the timer fire once and the scroll it starts come to rest (the
    // clock then stays half a second past the firing); returns the item shown.
    int nextAdvance() {
        // The first call adds interval plus 500 ms; later calls add one interval. With interval T
        // the clock reads T+500, 2T+500, 3T+500, so each reading comes 500 ms after a firing, when
        // its scroll has ended.
        Scheduler::instance().advance(settled ? LMRCarouselView::kSwitchIntervalMs
                                              : LMRCarouselView::kSwitchIntervalMs + 500);
        settled = true;
        return carousel->currentItemIndex();
    }

private slots:
    void initTestCase() {
        WebView::addLinkScheme("lumora"); // before the first web view: taps open web pages
        // The reader is process-wide. It yields the item of a Slide and nullopt for any other
        // record, such as a banner.
        LMRCarouselView::setNewsItemReader(
            [](const CodablePtr& r) -> std::optional<LMRCarouselView::NewsCarouselItem> {
                if (auto s = std::dynamic_pointer_cast<Slide>(r)) return s->item;
                return std::nullopt;
            });
    }

    void init() {
        // From here on, timer firings and scroll animations happen only when a test calls advance,
        // so every run sees the same sequence.
        Scheduler::instance().setManual(true, 1'000'000);
        settled = false;
        window = new Window;
        home = new ViewController;
        nav = new NavigationController(home);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // The carousel is a child of the home view, so deleting the window in cleanup also removes
        // it.
        carousel = new LMRCarouselView(home->view());
        carousel->setItemSize(QSize(240, 145));
        carousel->setGeometry(0, 64, 375, 145);
        carousel->show();
    }

    void cleanup() {
        // Deferred deletions are flushed while the scheduler is still manual, then real time is
        // restored.
        delete window;
        flushDeletes();
        Scheduler::instance().setManual(false);
    }

    // One millisecond before the interval nothing has moved; the final millisecond starts a scroll
    // that has settled on item 1 after 500 ms. With three items, five further advances read 2, 0,
    // 1, 2, 0.
    void advancesEverySixAndAHalfSecondsAndWraps() {
        carousel->carouseData(slides(3), LMRCarouselDataNews);
        Scheduler::instance().advance(LMRCarouselView::kSwitchIntervalMs - 1);
        QCOMPARE(carousel->currentItemIndex(), 0);
        QVERIFY(!carousel->isScrolling());
        Scheduler::instance().advance(1);
        QVERIFY(carousel->isScrolling());
        Scheduler::instance().advance(500);
        settled = true;
        QCOMPARE(carousel->currentItemIndex(), 1);
        QList<int> shown;
        for (int i = 0; i < 5; ++i)
            shown << nextAdvance();
        QCOMPARE(shown, (QList<int>{2, 0, 1, 2, 0}));
        // The wrap from the last item to the first goes forward, the short way.
        QVERIFY(carousel->scrollOffset() < 0.01);
    }

    // With no carouseData call, five placeholders exist and the timer already runs. From item 0 it
    // shows 1 to 4, wraps to 0, then 1.
    void advancesThroughFivePlaceholdersBeforeData() {
        QCOMPARE(carousel->itemCount(), 5);
        QList<int> shown;
        for (int i = 0; i < 6; ++i)
            shown << nextAdvance();
        QCOMPARE(shown, (QList<int>{1, 2, 3, 4, 0, 1}));
    }

    void continuesFromTheItemAScrollEndedOn() {
        carousel->carouseData(slides(3), LMRCarouselDataNews);
        // An animated scroll to the last item makes the next index 3, one past the end, and the
        // next firing wraps to 0.
        carousel->scrollToItemAtIndex(2, true);
        Scheduler::instance().advance(500);
        settled = true;
        QCOMPARE(carousel->nextItemIndex(), 3);
        QCOMPARE(nextAdvance(), 0);
    }

    // Three advances from 0 leave item 3 shown and 4 next. Shrinking the data to three items keeps
    // 4 as the next index, yet the next firing shows 0 and then 1.
    void neverAdvancesPastTheLastItemAfterTheDataShrinks() {
        carousel->carouseData(slides(5), LMRCarouselDataNews);
        for (int i = 0; i < 3; ++i)
            nextAdvance();
        QCOMPARE(carousel->nextItemIndex(), 4);
        carousel->carouseData(slides(3), LMRCarouselDataNews);
        QCOMPARE(carousel->nextItemIndex(), 4); // kept as it was
        QCOMPARE(nextAdvance(), 0);
        QCOMPARE(nextAdvance(), 1);
    }

    // Deleting the carousel removes exactly one pending scheduler task, its timer. Three more
    // intervals then pass with the carousel gone.
    void theTimerStopsWithTheCarousel() {
        QVERIFY(carousel->isTimerRunning());
        const int pending = Scheduler::instance().pendingCount();
        delete carousel;
        QCOMPARE(Scheduler::instance().pendingCount(), pending - 1);
        Scheduler::instance().advance(3 * LMRCarouselView::kSwitchIntervalMs);
    }

    // Slide rows use data type 0 and banner rows 1. For web rows argName is empty and argValue is
    // the expected request URL; otherwise it is the screen argument, compared as text.
    void aTapRoutesByItemType_data() {
        QTest::addColumn<int>("dataType");
        QTest::addColumn<CodablePtr>("item");
        QTest::addColumn<QString>("screen"); // empty: nothing opens
        QTest::addColumn<QString>("argName");
        QTest::addColumn<QVariant>("argValue");
        const QString web = "LMRWebViewController";
        QTest::newRow("news article") << 0 << slide(0, "301") << "LMRNewsDetailViewController"
                                      << "pid" << QVariant("301");
        QTest::newRow("news activity") << 0 << slide(1, "", 12) << "LMRGameViewController"
                                       << "activityID" << QVariant(12);
        // An activity whose id is 0 falls back to its url and opens a web page.
        QTest::newRow("news activity without id opens its page")
            << 0 << slide(1, "", 0, "http://h/event.html") << web << "" << QVariant("http://h/event.html");
        QTest::newRow("news web page")
            << 0 << slide(2, "", 0, "http://h/ad.html") << web << "" << QVariant("http://h/ad.html");
        QTest::newRow("news unknown type") << 0 << slide(7) << ""
                                           << "" << QVariant();
        QTest::newRow("banner page 1")
            << 1 << banner({{"type", 1}, {"attr", "http://h/b1"}}) << web << "" << QVariant("http://h/b1");
        QTest::newRow("banner page 2")
            << 1 << banner({{"type", "2"}, {"attr", "http://h/b2"}}) << web << "" << QVariant("http://h/b2");
        // Addresses that are not http still push a web screen with that request URL, but the test
        // expects nothing to be loaded.
        QTest::newRow("banner page, javascript:")
            << 1 << banner({{"type", 1}, {"attr", "javascript:alert(1)"}}) << web << ""
            << QVariant("javascript:alert(1)");
        QTest::newRow("slide page, file:")
            << 0 << slide(2, "", 0, "file:///etc/passwd") << web << "" << QVariant("file:///etc/passwd");
        // A numeric attr of 88 must reach the article screen as the pid "88".
        QTest::newRow("banner article with a numeric attr")
            << 1 << banner({{"type", 3}, {"attr", 88}}) << "LMRNewsDetailViewController"
            << "pid" << QVariant("88");
        QTest::newRow("banner activity")
            << 1 << banner({{"type", 4}, {"attr", "12"}}) << "LMRGameViewController"
            << "activityID" << QVariant(12);
        QTest::newRow("banner unknown type") << 1 << banner({{"type", 5}, {"attr", "x"}}) << ""
                                             << "" << QVariant();
    }
    void aTapRoutesByItemType() {
        QFETCH(int, dataType);
        QFETCH(CodablePtr, item);
        QFETCH(QString, screen);
        QFETCH(QString, argName);
        QFETCH(QVariant, argValue);
        carousel->carouseData({item}, dataType);
        // A real click on the centred item.
        QWidget* view = carousel->itemViewAtIndex(0);
        QVERIFY(view);
        // Clicks the centre of item 0's view in carousel coordinates. The advance lets any push
        // animation complete before the stack is read.
        QTest::mouseClick(carousel, Qt::LeftButton, {}, view->geometry().center());
        Scheduler::instance().advance(1000);
        if (screen.isEmpty()) {
            QCOMPARE(nav->viewControllers().size(), 1);
            return;
        }
        QCOMPARE(nav->viewControllers().size(), 2);
        ViewController* top = nav->topViewController();
        // Web screens are checked through their controller; other screens through their registry
        // name and one argument, compared as strings, so QVariant(12) matches 12.
        if (screen == "LMRWebViewController") {
            auto* web = qobject_cast<LMRWebViewController*>(top);
            QVERIFY(web);
            QCOMPARE(web->requestURL(), argValue.toString());
            QVERIFY(web->hidesBottomBarWhenPushed());
            // Only web addresses are loaded.
            QCOMPARE(web->loadedURL().isEmpty(), !argValue.toString().startsWith("http"));
            return;
        }
        QCOMPARE(shell::screenNameOf(top), screen);
        QCOMPARE(shell::screenArgsOf(top).value(argName).toString(), argValue.toString());
    }

    // Placeholders have item views, yet clicking the carousel centre before any data pushes
    // nothing.
    void aTapOnAPlaceholderDoesNothing() {
        QWidget* view = carousel->itemViewAtIndex(0);
        QVERIFY(view);
        QTest::mouseClick(carousel, Qt::LeftButton, {}, carousel->rect().center());
        Scheduler::instance().advance(1000);
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    void aSwipeSettlesOnTheNextItemAndTheAdvanceFollowsIt() {
        carousel->carouseData(slides(4), LMRCarouselDataNews);
        const QPoint centre = carousel->rect().center();
        // Drags 140 to the left in 20-unit steps, 16 ms apart, then releases; the fling may settle
        // on item 1 or item 2.
        QTest::mousePress(carousel, Qt::LeftButton, {}, centre);
        for (int dx = 20; dx <= 140; dx += 20)
            QTest::mouseMove(carousel, centre - QPoint(dx, 0), 16);
        QTest::mouseRelease(carousel, Qt::LeftButton, {}, centre - QPoint(140, 0));
        Scheduler::instance().advance(500);
        QVERIFY(!carousel->isScrolling());
        const int settled = carousel->currentItemIndex();
        QVERIFY(settled == 1 || settled == 2);
        // A settled offset equals the item index, e.g. index 2 gives 2.00, checked to two
        // decimals.
        QCOMPARE(qRound(carousel->scrollOffset() * 100), settled * 100);
        // After the swipe, the timer continues from the item the swipe settled on.
        QCOMPARE(carousel->nextItemIndex(), settled + 1);
        QCOMPARE(nav->viewControllers().size(), 1); // a swipe is not a tap
    }

    // Fields may be numbers or text. Absent ones read as 0 and empty text, and coverImage is
    // compared with the JSON value, which is empty when missing.
    void bannersReadAndArchiveTheirFields_data() {
        QTest::addColumn<QVariantMap>("json");
        QTest::addColumn<qint64>("type");
        QTest::addColumn<qint64>("bid");
        QTest::addColumn<QString>("attr");
        QTest::newRow("numbers") << QVariantMap{{"type", 3}, {"id", 9}, {"attr", 88}, {"coverImage", "c"}}
                                 << qint64(3) << qint64(9) << "88";
        QTest::newRow("texts") << QVariantMap{{"type", "4"}, {"id", "10"}, {"attr", "12"}} << qint64(4)
                               << qint64(10) << "12";
        QTest::newRow("absent") << QVariantMap{} << qint64(0) << qint64(0) << "";
    }
    void bannersReadAndArchiveTheirFields() {
        QFETCH(QVariantMap, json);
        QFETCH(qint64, type);
        QFETCH(qint64, bid);
        QFETCH(QString, attr);
        // Registers the class before archiving, so the unarchiver can rebuild an LMRBannerModel
        // from the data.
        LMRBannerModel::registerForArchiving();
        auto model = std::make_shared<LMRBannerModel>(json);
        bool ok = false;
        const QByteArray data = KeyedArchiver::archivedData(recordVariant(model), &ok);
        QVERIFY(ok);
        const auto back = recordFrom<LMRBannerModel>(KeyedUnarchiver::unarchive(data, &ok));
        QVERIFY(ok && back);
        // The same checks run on the original and on the decoded copy, so both reading the JSON
        // and archiving are covered.
        for (const auto& m : {model, back}) {
            QCOMPARE(m->type, type);
            QCOMPARE(m->bid, bid);
            QCOMPARE(m->attr, attr);
            QCOMPARE(m->coverImage, json.value("coverImage").toString());
        }
    }
};

LUMORA_TEST(CarouselTest)
#include "tst_carousel.moc"
