#include "DailyTestKit.h"
#include "support/Patience.h"

#include "core/LMRConstant.h"
#include "core/Session.h"
#include "daily_news/DailyCache.h"
#include "daily_news/LMRDailyViewController.h"
#include "daily_news/LMRDalilyCollectionViewCell.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/Services.h"
#include "shell/CachedPage.h"
#include "shell/Palette.h"
#include "shell/ScreenRegistry.h"
#include "support/ListTestHelpers.h"
#include "support/TestRegistry.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

using dailykit::FakeReply;
using dailykit::kAll;
using dailykit::kBoard;
using testsupport::RecordedRequest;

namespace {
// A paintings page that counts how often it was asked to show its cache.
class FakePaintingsPage : public platform::ViewController, public shell::CachedPage {
public:
    // Static so the registry's factory lambda needs no handle on the instance; init sets it back
    // to zero before each test.
    static inline int shown = 0;
    void fetchPageDataByCache() override { ++shown; }
};
} // namespace

// The community tab: its three pages, the leaderboard periods, what every
// appearance shows, and the add button.
class CommunityTabTest : public QObject {
    Q_OBJECT
    std::unique_ptr<dailykit::World> w;
    // Set by showTab or by the late-reply test, which builds its tab by hand; null between tests.
    LMRDailyViewController* tab = nullptr;

    // Builds the tab by registry name rather than by constructor, so the tab's own lookups go
    // through the same registry the fake paintings page is added to.
    void showTab() {
        tab = qobject_cast<LMRDailyViewController*>(shell::ScreenRegistry::make("LMRDailyViewController"));
        QVERIFY(tab);
        w->nav->pushViewController(tab, false);
        // Four answers are the one everyday request plus one per leaderboard period 1, 2 and 3, as
        // the first test checks.
        QVERIFY(w->api.waitForAnswered(4));
        QVERIFY(QTest::qWaitFor(
            [this] {
                for (auto* l : tab->dailyLeaderboardCollectionArray())
                    if (l->requestStatus() == LoadState::Loading) return false;
                return tab->dailyCollectionViewRC()->requestStatus() != LoadState::Loading;
            },
            testsupport::kPatienceMs));
    }
    // Replies: day 2 posts, week 3, month 4, everyday 5.
    void serveTheTab() {
        // Period N gets N+1 posts counting down from N×100: period 1 gives ids 100 and 99, period
        // 3 gives 300, 299, 298 and 297.
        w->api.on("GET", kBoard, [](const RecordedRequest& r) {
            const int period = r.queryValue("leaderboard").toInt();
            return FakeReply::json(dailykit::postsFrom(period * 100, period + 1));
        });
        w->api.on("GET", kAll, FakeReply::json(dailykit::postsFrom(500, 5)));
    }
    // Title colour is how the tests tell the selected page or period (Theme or a period colour)
    // from the others (Muted).
    static QColor colourOf(platform::Button* b) { return b->titleColor(); }
    // Signs in a user of `role`, with a user record unless told otherwise.
    static void signIn(qint64 role) {
        kit::World::signIn("AK-T");
        // Role 0 sends the add button on the paintings page to the application screen; role 1
        // sends it to the painting upload.
        Session::currentUser()->role = role;
    }

private slots:
    // A new World per test so fakes, request logs and cached keys start empty.
    void init() {
        w = std::make_unique<dailykit::World>();
        FakePaintingsPage::shown = 0;
        shell::ScreenRegistry::add("LMROriginalPaintingCollectionView",
                                   [](const shell::ScreenRegistry::Args&) { return new FakePaintingsPage; });
    }
    // tab points into the world's navigation stack, so it is cleared with the world; removing the
    // name keeps the fake page out of later tests.
    void cleanup() {
        tab = nullptr;
        w.reset();
        shell::ScreenRegistry::remove("LMROriginalPaintingCollectionView");
    }

    void loadingAsksForTheEverydayListAndTheThreeBoards() {
        serveTheTab();
        showTab();
        QCOMPARE(w->api.count(kAll), 1);
        // The everyday list asks with type 0.
        QCOMPARE(w->api.last(kAll).queryValue("type"), QString("0"));
        QStringList periods;
        for (const RecordedRequest& r : w->api.requests(kBoard)) {
            // Each board request carries the leaderboard period as its only query key.
            QCOMPARE(r.queryKeys(), QStringList{"leaderboard"});
            periods << r.queryValue("leaderboard");
        }
        periods.sort();
        QCOMPARE(periods, (QStringList{"1", "2", "3"}));
        QVERIFY(!w->api.last(kAll).hasQuery("dk"));
        // The week list keeps type 0; its reply still goes under the week key.
        QCOMPARE(tab->dailyLeardboardCollectionViewWeek()->type(), 0);
        // The day list has type 1 while the week list keeps 0 until a period tap sets all three to
        // 2.
        QCOMPARE(tab->dailyLeardboardCollectionViewDay()->type(), 1);
        // Three ids because the period 2 reply holds three posts; the month key's four come from
        // period 3.
        QCOMPARE(dailykit::cachedIds(LMRConstant::KeyDailyWeekLearboardList).size(), 3);
        QCOMPARE(dailykit::cachedIds(LMRConstant::KeyDailyMonthLearboardList).size(), 4);
        QCOMPARE(dailykit::cachedIds(LMRConstant::KeyDailyAllRCList).size(), 5);
        // The paintings page showed its cache at load and on appearance.
        QCOMPARE(FakePaintingsPage::shown, 2);
        QVERIFY(!tab->wallView()->isHidden());
        QCOMPARE(colourOf(tab->titleButtons()[0]), palette::Theme);
        QCOMPARE(colourOf(tab->titleButtons()[1]), palette::Muted);
    }

    void titlesAndPeriodsSwitchPagesFromTheCache() {
        serveTheTab();
        showTab();
        // Cleared so the counts at the end only measure what page and period switching asks for.
        w->api.clearLog();
        tab->titleBtnTap(2);
        QVERIFY(tab->wallView()->isHidden() && tab->allView()->isHidden());
        QVERIFY(!tab->leardboardView()->isHidden());
        QCOMPARE(colourOf(tab->titleButtons()[2]), palette::Theme);
        QCOMPARE(colourOf(tab->titleButtons()[0]), palette::Muted);
        // Two posts: the period 1 reply.
        QCOMPARE(tab->dailyLeardboardCollectionViewDay()->posts().size(), 2);
        QVERIFY(QTest::qWaitFor([] { return platform::ImageLoader::shared().isIdle(); },
                                testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "community-leaderboard");

        // A period tap sets the period on all three and shows the tapped one
        // from its key, without a request.
        CacheManager::saveRecords(QList{std::make_shared<LMRDailyWallListModel>(QVariantMap{{"id", 7}})},
                                  LMRConstant::KeyDailyWeekLearboardList);
        // The week list then shows "7" instead of the 200, 199, 198 it was served, so the tap
        // reads the week key rather than keeping the earlier reply.
        tab->leaderTypeBtnTap(LMRDailyViewController::kWeekTag);
        for (auto* list : tab->dailyLeaderboardCollectionArray())
            QCOMPARE(list->type(), 2);
        QVERIFY(tab->dailyLeardboardCollectionViewDay()->isHidden());
        QVERIFY(!tab->dailyLeardboardCollectionViewWeek()->isHidden());
        QCOMPARE(dailykit::ids(tab->dailyLeardboardCollectionViewWeek()->posts()), QStringList{"7"});
        QCOMPARE(colourOf(tab->weekBtn()), palette::PeriodWeek);
        QCOMPARE(colourOf(tab->dayBtn()), palette::Muted);

        // "排行榜" after another page shows the week list again.
        tab->titleBtnTap(1);
        QVERIFY(!tab->allView()->isHidden());
        QCOMPARE(tab->dailyCollectionViewRC()->posts().size(), 5);
        tab->titleBtnTap(2);
        QVERIFY(!tab->dailyLeardboardCollectionViewWeek()->isHidden());
        // Waiting for a quiet fake first, so a late request would still be counted as nonzero.
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kAll) + w->api.count(kBoard), 0);

        // A pull on the month list after a month tap asks for period 3;
        // scrolling to its end asks for nothing more.
        tab->leaderTypeBtnTap(LMRDailyViewController::kMonthTag);
        QCOMPARE(colourOf(tab->monthBtn()), palette::PeriodMonth);
        auto* month = tab->dailyLeardboardCollectionViewMonth();
        // Released at −120, above the −47 resting top of the boards, the drag starts a refresh.
        month->setContentOffset(QPointF(0, -120));
        testsupport::dragEnds(month);
        QVERIFY(w->settled(month));
        QCOMPARE(w->api.last(kBoard).queryValue("leaderboard"), QString("3"));
        // The refresh reply is a full page, so noMore stays false, yet scrolling to the end must
        // still not ask for a next page.
        QVERIFY(!month->noMore());
        month->layoutIfNeeded();
        // qMax keeps the target at least 1, so the move stays downward even when the content is
        // shorter than 100.
        month->setContentOffset(QPointF(0, qMax<qreal>(1, month->contentSize().height() - 100)));
        QVERIFY(w->api.waitForQuiet());
        // One request is the pull alone, since the log was cleared before the title taps.
        QCOMPARE(w->api.count(kBoard), 1);
        QVERIFY(month->footerView() && !month->footerView()->activityIndicator()->isAnimating());
    }

    // The day, week and month buttons float over the top of the boards:
    // each board rests 47 pt down, its first post below them, from the
    // first show on, and comes back there after a refresh.
    void theBoardsRestBelowThePeriodButtons() {
        serveTheTab();
        showTab();
        tab->titleBtnTap(2);
        for (auto* list : tab->dailyLeaderboardCollectionArray()) {
            QCOMPARE(list->contentInset().top(), 47.0);
            QCOMPARE(list->contentOffset().y(), -47.0);
        }
        auto* day = tab->dailyLeardboardCollectionViewDay();
        day->layoutIfNeeded();
        const QList<platform::CollectionViewCell*> cells = day->visibleCells();
        QVERIFY(!cells.isEmpty());
        // Starts at INT_MAX so the first visible cell sets the minimum top edge.
        int top = INT_MAX;
        for (auto* cell : cells)
            top = qMin(top, cell->mapToGlobal(QPoint(0, 0)).y());
        QVERIFY(top >= tab->weekBtn()->mapToGlobal(QPoint(0, tab->weekBtn()->height())).y());

        // A period tap also puts the newly shown board at the −47 rest point.
        tab->leaderTypeBtnTap(LMRDailyViewController::kWeekTag);
        QCOMPARE(tab->dailyLeardboardCollectionViewWeek()->contentOffset().y(), -47.0);
    }

    void anEmptyBoardEmptiesItsListAndKey() {
        // A day record saved before the tab loads, so the empty reply has something to replace.
        CacheManager::saveRecords(QList{std::make_shared<LMRDailyWallListModel>(QVariantMap{{"id", 7}})},
                                  LMRConstant::KeyDailyDayLearboardList);
        w->api.on("GET", kBoard, FakeReply::json(dailykit::page({})));
        w->api.on("GET", kAll, FakeReply::json(dailykit::postsFrom(500, 1)));
        showTab();
        QVERIFY(tab->dailyLeardboardCollectionViewDay()->posts().isEmpty());
        // The key still exists but holds no ids: an empty reply overwrites the cached list instead
        // of removing the key.
        QVERIFY(CacheManager::hasCache(LMRConstant::KeyDailyDayLearboardList));
        QVERIFY(dailykit::cachedIds(LMRConstant::KeyDailyDayLearboardList).isEmpty());
    }

    void aLikeWrittenElsewhereShowsOnReturn() {
        serveTheTab();
        showTab();
        tab->titleBtnTap(1);
        QVERIFY(QTest::qWaitFor([] { return platform::ImageLoader::shared().isIdle(); },
                                testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "community-daily");
        // A blank screen covers the tab so the pop below makes the tab appear again.
        w->nav->pushViewController(new platform::ViewController, false);
        // Another process wrote the cached list meanwhile.
        auto cached = CacheManager::records<LMRDailyWallListModel>(LMRConstant::KeyDailyAllRCList);
        // The list is not empty: serveTheTab gave the everyday list five posts.
        cached.first()->likedNum = 99;
        CacheManager::saveRecords(cached, LMRConstant::KeyDailyAllRCList);
        w->api.clearLog();
        w->nav->popViewController(false);
        // The 99 shows straight after the pop with no request, so appearance rereads the cached
        // key.
        QCOMPARE(tab->dailyCollectionViewRC()->posts().first()->likedNum, 99);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kAll) + w->api.count(kBoard), 0);
    }

    void aBoardReplyAfterTheTabIsGoneDoesNothing() {
        FakeReply slow = FakeReply::json(dailykit::postsFrom(100, 2));
        // 300 ms keeps every reply in flight while the tab is popped and destroyed.
        slow.delayMs = 300;
        w->api.on("GET", kBoard, slow);
        w->api.on("GET", kAll, slow);
        tab = qobject_cast<LMRDailyViewController*>(shell::ScreenRegistry::make("LMRDailyViewController"));
        w->nav->pushViewController(tab, false);
        QVERIFY(w->api.waitFor(4));
        w->nav->popViewController(false);
        // Runs pending deferred deletions now, so the popped tab is gone before any delayed reply
        // arrives.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tab = nullptr;
        // Waits until the fake has handled as many board replies as were asked for; only then is
        // the absent day key meaningful.
        QVERIFY(w->handled.waitFor(w->api.count(kBoard), kBoard));
        QVERIFY(!CacheManager::hasCache(LMRConstant::KeyDailyDayLearboardList));
    }

    void theAddButtonChoosesByUserAndPage() {
        serveTheTab();
        showTab();
        // Signed out: the sign-in screen.
        tab->addBtnTap();
        // Signed out, the add button presents a screen instead of pushing one.
        QVERIFY(tab->presentedViewController());
        tab->dismissViewController(false);
        // A non-painter on "画作": the application screen.
        signIn(0);
        tab->addBtnTap();
        // Page 0 is the paintings page, so a user without role 1 gets the application screen.
        QCOMPARE(shell::screenNameOf(w->nav->topViewController()), QString("LMRApplyPaintingViewController"));
        w->nav->popViewController(false);
        // The same user on "日常": the picker, with every kind, editing off.
        tab->titleBtnTap(1);
        tab->addBtnTap();
        QCOMPARE(w->services.photoPicker->presentations.size(), 1);
        QVERIFY(!w->services.photoPicker->presentations[0].allowsEditing);
        QCOMPARE(w->services.photoPicker->presentations[0].mediaTypes.size(), 2);
        // A movie is ignored and the picker stays.
        w->services.photoPicker->answer(testsupport::FakePhotoPicker::movie());
        // A movie answer leaves the picker open and pushes nothing; only the picture below closes
        // it.
        QVERIFY(w->services.photoPicker->open());
        QCOMPARE(w->nav->topViewController(), tab);
        w->services.photoPicker->answer(testsupport::FakePhotoPicker::picture(
            QImage::fromData(testsupport::jpeg(QColor("#D9534F"), 40, 30))));
        QVERIFY(!w->services.photoPicker->open());
        platform::ViewController* upload = w->nav->topViewController();
        QCOMPARE(shell::screenNameOf(upload), QString("LMRDailyUploadViewController"));
        // The upload screen gets the picked picture as encoded bytes under "imageData", at its 40
        // × 30 size.
        QCOMPARE(QImage::fromData(shell::screenArgsOf(upload).value("imageData").toByteArray()).size(),
                 QSize(40, 30));
    }

    void aPaintersPickOnPaintingsGoesToThePaintingUpload() {
        serveTheTab();
        showTab();
        signIn(1);
        // A photo tagged as turned a quarter: the library hands it over upright.
        QTemporaryDir dir;
        const QString path = dir.filePath("turned.jpg");
        {
            QImageWriter writer(path, "jpeg");
            // Written 60 wide and 20 high, with an orientation tag of a quarter turn.
            writer.setTransformation(QImageIOHandler::TransformationRotate90);
            QVERIFY(writer.write(QImage::fromData(testsupport::jpeg(QColor("#5CB85C"), 60, 20))));
        }
        tab->addBtnTap();
        w->services.photoPicker->answer({false, platform::DesktopPhotoPicker::mediaFromFile(path, false)});
        platform::ViewController* upload = w->nav->topViewController();
        QCOMPARE(shell::screenNameOf(upload), QString("LMRUploadPaintingViewController"));
        const QImage sent = QImage::fromData(shell::screenArgsOf(upload).value("imageData").toByteArray());
        // 20 × 60 means the orientation tag was applied before the bytes reached the upload
        // screen.
        QCOMPARE(sent.size(), QSize(20, 60));
    }
};

LUMORA_TEST(CommunityTabTest)
#include "tst_community_tab.moc"
