/*
 * Drives the painter works screens end to end against a faked API: the own-works grid shown from
 * the cache and then paged by the last pid, the albums tab, another painter's list, the painter
 * header and a leaderboard row. Each test starts from a fresh World, whose api stub answers kWorks
 * and records every request, so a test can read back paths and parameters afterwards. The helpers
 * build work records, write them into the works cache and scroll a grid near its end to ask for
 * the next page. A screen must be shown before grid() is used, because grid() reads the World's
 * current screen.
 */
#include "OriginalsTestKit.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "core/ReactionStore.h"
#include "originals/LMROriginalMoreSubCollectionView.h"
#include "originals/LMROriginalSingleCollectionView.h"
#include "originals/LMRPainterOriginalViewController.h"
#include "originals/LMRPaintingLeaderboardCollectionViewCell.h"
#include "originals/LMRUserOriginalInfoCollectionHeaderView.h"
#include "originals/LMRUserOriginalListViewController.h"
#include "originals/TileColours.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "shell/ScreenRegistry.h"
#include "support/HandledReplies.h"
#include "support/ListTestHelpers.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDateTime>

using namespace originals_kit;
using testsupport::FakeReply;

namespace {

// 7 March of this year, half past midnight on the device's clock.
qint64 seventhOfMarch() {
    // Built from the local date and time, so every card's date reads 03-07 (or 03/07) whatever the
    // device's time zone.
    return QDateTime(QDate(QDate::currentDate().year(), 3, 7), QTime(0, 30)).toSecsSinceEpoch();
}

// The like count is pid modulo 9, so work(4) shows +4 and work(50) shows +5. With withLike false
// the key is left out, and a card then shows +0.
QJsonObject work(qint64 pid, bool withLike = true) {
    QJsonObject o{{"id", pid},
                  {"picture", platform::Configuration::instance().apiBase() + "/img/p_w750_h500_s1000.jpg"},
                  {"createTime", seventhOfMarch()}};
    if (withLike) o.insert("like", QString::number(pid % 9));
    return o;
}
// Gives n records with pids counting down from first: worksFrom(50, 10) is 50 down to 41, so the
// next page request carries lastId 41.
QList<QJsonObject> worksFrom(qint64 first, int n) {
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out << work(first - i);
    return out;
}
QStringList pids(const QList<LMRUserOriginalModelPtr>& rows) {
    QStringList out;
    for (const auto& r : rows)
        out << r->pid.toString();
    return out;
}
// Reads back what the screen stored under the works list key.
QStringList cachedPids() {
    return pids(CacheManager::records<LMRUserOriginalModel>(LMRConstant::KeyUserOriginalList));
}
// Writes the rows under the same key the screen reads, replacing what was stored there.
void cacheWorks(const QList<QJsonObject>& items) {
    QList<LMRUserOriginalModelPtr> rows;
    for (const auto& o : items)
        rows << std::make_shared<LMRUserOriginalModel>(o.toVariantMap());
    CacheManager::saveRecords(rows, LMRConstant::KeyUserOriginalList);
}
// Lays out first so contentSize is current, then stops 50 points above the bottom. Content 1000
// high in a 600 view gives offset 350. When the content is shorter than the view, the offset is
// held at 1 instead of going to zero or below.
void scrollNearTheEnd(platform::CollectionView* list) {
    list->layoutIfNeeded();
    const qreal end = list->contentSize().height() - list->boundsSize().height();
    list->setContentOffset(QPointF(0, qMax<qreal>(1, end - 50)));
}

// A screen holding two grids, as a painter page does, for the painter header.
class TabsOwner : public platform::ViewController, public LMRPainterTabsOwner {
public:
    platform::CollectionView* paintings = nullptr;
    platform::CollectionView* albums = nullptr;
    LMRUserOriginalInfoCollectionHeaderView* header = nullptr;
    platform::CollectionView* collectionView() const override { return paintings; }
    platform::CollectionView* albumCollectionView() const override { return albums; }

protected:
    void viewDidLoad() override {
        paintings = new platform::CollectionView(nullptr, view());
        albums = new platform::CollectionView(nullptr, view());
        albums->hide();
        header = new LMRUserOriginalInfoCollectionHeaderView(view());
        // Set before any tab is clicked, since the header reaches the grids only through this
        // owner.
        header->setTabsOwner(this);
        header->setGeometry(0, 0, 375, 220);
    }
};
} // namespace

class PainterWorksTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;

    LMRPainterOriginalViewController* showMine() {
        auto* screen = new LMRPainterOriginalViewController;
        w->showScreen(screen);
        return screen;
    }
    LMROriginalSingleCollectionView* grid() {
        // Valid only while the painter screen is the World's current screen; the static_cast does
        // not check this.
        return static_cast<LMRPainterOriginalViewController*>(w->screen)->originalSingleCollectionView();
    }
    LMRUserOriginalListViewController* showTheirs(qint64 uid) {
        auto* screen = new LMRUserOriginalListViewController;
        screen->setUid(core::UserId(uid));
        w->showScreen(screen);
        return screen;
    }
    // Lays out first so the cell at that item exists. Returns null when the cell is not a Cell.
    template <class Cell> Cell* cellOf(platform::CollectionView* list, int item) {
        list->layoutIfNeeded();
        return qobject_cast<Cell*>(list->cellForItemAtIndexPath({0, item}));
    }

private slots:
    // Each test gets a fresh World and cleanup destroys it, so api routes and screens do not carry
    // over between tests.
    void init() { w = std::make_unique<World>(); }
    void cleanup() { w.reset(); }

    // ---- "我的画作"

    void myGridShowsTheCacheOnEveryAppearanceAndPagesByTheLastPid() {
        // The two cached works show at once, before the reply delayed 300 ms arrives. The reply of
        // ten then replaces them, both on screen and in the cache.
        cacheWorks(worksFrom(90, 2));
        w->api.on("GET", kWorks, FakeReply{200, page(worksFrom(50, 10)), "application/json", 300});
        auto* screen = showMine();
        QCOMPARE(pids(grid()->originalSingleArray()), (QStringList{"90", "89"}));
        QVERIFY(w->api.waitForAnswered(1, kWorks));
        QVERIFY(w->api.last(kWorks).paramKeys().isEmpty()); // the access key names the painter
        TRY_COMPARE(grid()->originalSingleArray().size(), 10);
        QCOMPARE(cachedPids().size(), 10);
        QVERIFY(screen->noOriginalLable()->isHidden());
        QVERIFY(!grid()->isHidden());

        w->api.on("GET", kWorks, FakeReply::json(testsupport::envelope(QJsonArray{})));
        scrollNearTheEnd(grid());
        QVERIFY(w->api.waitForAnswered(2, kWorks));
        // 41 is the last pid of the first page, which ran from 50 down to 41.
        QCOMPARE(w->api.last(kWorks).param("lastId"), QString("41"));
        TRY_VERIFY(grid()->noMore());
        QCOMPARE(grid()->originalSingleArray().size(), 10); // an empty next page appends nothing
        QVERIFY(!grid()->footerView()->activityIndicator()->isAnimating());
        // A second scroll after noMore must send nothing. The small offset first moves the grid
        // away from the end, so the next scroll is a fresh move.
        grid()->setContentOffset(QPointF(0, 2));
        scrollNearTheEnd(grid());
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kWorks), 2);

        // Another screen changed the cache (a painting deleted): the next appearance shows it.
        cacheWorks(worksFrom(50, 3));
        // Covering and uncovering the screen rereads the cache without a request, so the count
        // stays at 2.
        w->nav->pushViewController(new platform::ViewController, false);
        w->nav->popViewController(false);
        QCOMPARE(pids(grid()->originalSingleArray()), (QStringList{"50", "49", "48"}));
        QCOMPARE(w->api.count(kWorks), 2);
    }

    void anEmptyFirstReplyEmptiesGridAndCacheAndShowsTheText() {
        cacheWorks(worksFrom(90, 2));
        w->api.on("GET", kWorks, FakeReply::json(testsupport::envelope(QJsonArray{})));
        auto* screen = showMine();
        TRY_VERIFY(grid()->originalSingleArray().isEmpty());
        // An empty first page is stored as an empty list, not as a missing key, and the grid gives
        // way to the text.
        QVERIFY(CacheManager::hasCache(LMRConstant::KeyUserOriginalList));
        QVERIFY(cachedPids().isEmpty());
        QVERIFY(grid()->isHidden());
        QVERIFY(!screen->noOriginalLable()->isHidden());
        QCOMPARE(screen->noOriginalLable()->text(), QString("赶快上传你的精彩画作吧"));
    }

    void refusedOrDamagedRepliesKeepRowsAndCache_data() {
        QTest::addColumn<FakeReply>("reply");
        // Three ways a first page can fail: a refusal with code 0, an HTML body, and a dropped
        // connection.
        QTest::newRow("code 0") << FakeReply::json(testsupport::envelope(QJsonArray{work(1)}, 0, "忙"));
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html");
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true};
    }
    void refusedOrDamagedRepliesKeepRowsAndCache() {
        QFETCH(FakeReply, reply);
        cacheWorks(worksFrom(90, 3));
        w->api.on("GET", kWorks, reply);
        showMine();
        // Waits for the first kWorks reply to be taken by the app before checking what it left.
        testsupport::HandledReplies handled;
        QVERIFY(handled.waitFor(1, kWorks));
        // In every row, the three cached works stay both on screen and in the cache.
        TRY_COMPARE(grid()->requestStatus(), LoadState::Failed);
        QCOMPARE(pids(grid()->originalSingleArray()), (QStringList{"90", "89", "88"}));
        QCOMPARE(cachedPids(), (QStringList{"90", "89", "88"}));
    }

    void cardsShowTheirLikesAndTheLocalDay() {
        // work(5, false) has no like key and shows +0; work(4) shows 4 % 9, which is +4.
        w->api.on("GET", kWorks, FakeReply::json(page({work(5, false), work(4)})));
        showMine();
        TRY_COMPARE(grid()->originalSingleArray().size(), 2);
        auto* first = cellOf<LMROriginalSingleCollectionViewCell>(grid(), 0);
        QVERIFY(first);
        QCOMPARE(first->likedCountLabel->text(), QString("+0"));
        QCOMPARE(first->dateLable->text(), QString("03-07"));
        QCOMPARE(cellOf<LMROriginalSingleCollectionViewCell>(grid(), 1)->likedCountLabel->text(),
                 QString("+4"));
        // A like given on another screen shows on the card and in the cached works.
        reactions::Store::shared().put(core::PaintingId("5"), {true, 1});
        QCOMPARE(first->likedCountLabel->text(), QString("+1"));
        // Only pid 5 takes the new count; pid 4 keeps its own 4.
        const auto stored = onDisk<LMRUserOriginalModel>(LMRConstant::KeyUserOriginalList);
        QCOMPARE(pids(stored), (QStringList{"5", "4"}));
        QCOMPARE(stored[0]->like, QString("1"));
        QCOMPARE(stored[1]->like, QString("4"));
        // A square cover for two columns at 375 wide: (375 − 42) / 2 = 166.5, with the gradient at
        // half that, 83.25.
        const double s = (375 - 42) / 2.0;
        QCOMPARE(first->coverImageConstraintHeight, s);
        QCOMPARE(first->paintingGradientConstraintHeight, s / 2);

        grid()->layoutIfNeeded();
        // Tapping a card opens the detail screen with that card's pid.
        QTest::mouseClick(first, Qt::LeftButton);
        TRY_COMPARE(shell::screenNameOf(w->nav->topViewController()),
                    QString("LMROriginalPaintingDetailViewController"));
        QCOMPARE(shell::screenArgsOf(w->nav->topViewController()).value("pid").toString(), QString("5"));
    }

    void albumsShowTenRowsAndSwitchingBackShowsThePaintings() {
        // Seeds the tile colours with a fixed value before any tile is drawn.
        originals::seedTileColours(7);
        w->api.on("GET", kWorks, FakeReply::json(testsupport::envelope(QJsonArray{})));
        auto* screen = showMine();
        TRY_VERIFY(grid()->isHidden());
        screen->albumImageBtn()->click();
        LMROriginalMoreCollectionView* albums = screen->originalMoreCollectionView();
        QVERIFY(!albums->isHidden());
        QCOMPARE(screen->noOriginalLable()->text(), QString("赶快上传你的精彩画集吧"));
        QCOMPARE(screen->albumImageBtn()->titleColor(), QColor("#0596EB"));
        QCOMPARE(screen->paintingImageBtn()->titleColor(), QColor("#9CC8E6"));
        albums->layoutIfNeeded();
        QCOMPARE(albums->visibleCells().size() > 0, true);
        // Ten album rows appear with no albums request; the only kWorks call is the first
        // paintings page.
        QCOMPARE(albums->dataSource()->numberOfItemsInSection(albums, 0), 10);
        // Three tiles per row at 375: (375 − 124) / 3 ≈ 83.67. Three of them plus 16 give 251 + 16
        // = 267.
        const double t = (375 - 124) / 3.0;
        QCOMPARE(albums->visibleCells().first()->height(), int(3 * t + 16));
        // Nothing loads until pulled or scrolled; the footer stays still under 20 records.
        QCOMPARE(w->api.count(kWorks), 1);
        // At the bottom, with fewer than 20 records, the list is already at noMore and the footer
        // spinner stays still.
        albums->setContentOffset(albums->maximumContentOffset());
        albums->layoutIfNeeded();
        QVERIFY(albums->footerView());
        QVERIFY(!albums->footerView()->activityIndicator()->isAnimating());
        QVERIFY(albums->noMore());

        // Tiles are coloured anew each time they are shown.
        auto* row = cellOf<LMROriginalMoreCollectionViewCell>(albums, 0);
        albums->setContentOffset(QPointF(0, 0));
        albums->layoutIfNeeded();
        row = cellOf<LMROriginalMoreCollectionViewCell>(albums, 0);
        auto* tile = qobject_cast<LMROriginalMoreSubCollectionViewCell*>(
            row->originalMoreSubCollectionView->cellForItemAtIndexPath({0, 0}));
        QVERIFY(tile);
        // The colour is opaque. Reloading the row draws the tile again and gives it another
        // colour.
        const QColor before = tile->coverImage->backgroundColor();
        QCOMPARE(before.alphaF(), 1.0f);
        row->originalMoreSubCollectionView->reloadData();
        row->originalMoreSubCollectionView->layoutIfNeeded();
        tile = qobject_cast<LMROriginalMoreSubCollectionViewCell*>(
            row->originalMoreSubCollectionView->cellForItemAtIndexPath({0, 0}));
        QVERIFY(tile->coverImage->backgroundColor() != before);

        // Back on paintings, the text and both title colours switch back.
        screen->paintingImageBtn()->click();
        QVERIFY(albums->isHidden());
        QVERIFY(!grid()->isHidden());
        QCOMPARE(screen->noOriginalLable()->text(), QString("赶快上传你的精彩画作吧"));
        QCOMPARE(screen->paintingImageBtn()->titleColor(), QColor("#0596EB"));
        screen->toggleType(2); // nothing
        QVERIFY(!grid()->isHidden());
    }

    // ---- "Ta的画作"

    void theirWorksNameThePainterOnEveryPage() {
        // Another painter's list sends the uid as id on the first page, and again beside lastId on
        // the next.
        w->api.on("GET", kWorks, FakeReply::json(page(worksFrom(50, 10))));
        auto* screen = showTheirs(1005);
        QCOMPARE(screen->title(), QString("Ta的画作"));
        TRY_COMPARE(screen->originalArr().size(), 10);
        const auto first = w->api.last(kWorks);
        QCOMPARE(first.paramKeys(), QStringList{"id"});
        QCOMPARE(first.param("id"), QString("1005"));
        auto* cell = cellOf<LMROriginalSingleCollectionViewCell>(screen->userOriginal(), 0);
        // This list writes the same day with a slash, where the own grid uses a dash.
        QCOMPARE(cell->dateLable->text(), QString("03/07"));

        w->api.on("GET", kWorks, FakeReply::json(testsupport::envelope(QJsonArray{})));
        scrollNearTheEnd(screen->userOriginal());
        QVERIFY(w->api.waitForAnswered(2, kWorks));
        QCOMPARE(w->api.last(kWorks).param("id"), QString("1005"));
        QCOMPARE(w->api.last(kWorks).param("lastId"), QString("41"));
        TRY_VERIFY(screen->noMore());
    }

    void aPullWhileLoadingDoesNothingAndWhenIdleReloads() {
        // The first page is held back 400 ms, so the pull below lands while it is still loading.
        w->api.on("GET", kWorks, FakeReply{200, page(worksFrom(50, 3)), "application/json", 400});
        auto* screen = showTheirs(1005);
        platform::CollectionView* grid = screen->userOriginal();
        QVERIFY(w->api.waitFor(1, kWorks));
        // A pull while the first page loads is dropped, leaving one request only.
        grid->setContentOffset(QPointF(0, -120));
        testsupport::dragEnds(grid);
        TRY_COMPARE(screen->originalArr().size(), 3);
        QCOMPARE(w->api.count(kWorks), 1);

        // Once idle, a pull reloads from the top with id alone, replacing the rows with 20 and 19.
        w->api.on("GET", kWorks, FakeReply::json(page(worksFrom(20, 2))));
        grid->setContentOffset(QPointF(0, -108));
        testsupport::dragEnds(grid);
        QVERIFY(screen->refreshControl()->isRefreshing());
        QVERIFY(w->api.waitForAnswered(2, kWorks));
        QCOMPARE(w->api.last(kWorks).paramKeys(), QStringList{"id"});
        TRY_COMPARE(pids(screen->originalArr()), (QStringList{"20", "19"}));
        // The refresh spinner stops only after the scheduler moves on by 300 ms.
        platform::Scheduler::instance().advance(300);
        TRY_VERIFY(!screen->refreshControl()->isRefreshing());
    }

    // ---- painter header and leaderboard row

    void theHeaderShowsTheCard_data() {
        // Gender 1 takes the male icon; 2 and 0 both take the female one.
        QTest::addColumn<int>("gender");
        QTest::addColumn<QString>("icon");
        QTest::newRow("1 male") << 1 << "gender-male-icon";
        QTest::newRow("2 female") << 2 << "gender-female-icon";
        QTest::newRow("0 female") << 0 << "gender-female-icon";
    }
    void theHeaderShowsTheCard() {
        QFETCH(int, gender);
        QFETCH(QString, icon);
        LMRUserOriginalInfoCollectionHeaderView header;
        header.setPaintingInfoModel(
            std::make_shared<LMRPaintingInfoModel>(QVariantMap{{"id", 8},
                                                               {"nickname", QString("白鹭")},
                                                               {"gender", gender},
                                                               {"originalNum", 12},
                                                               {"guessPass", 3},
                                                               {"likedNum", 140}}));
        QCOMPARE(header.genderIconName(), icon);
        QVERIFY(!header.genderIcon->image().isNull());
        QCOMPARE(header.nickNameLabel->text(), QString("白鹭"));
        QCOMPARE(header.paintingCountLabel->text(), QString("12"));
        QCOMPARE(header.guessCountLabel->text(), QString("3"));
        QCOMPARE(header.likedCountLabel->text(), QString("140"));
        QCOMPARE(header.avatarImage->cornerRadius(), 52.5);
    }

    // The daily button opens the other user centre for the model's id, 1005.
    void theHeaderSwitchesItsOwnersGridsAndOpensTheDailyPage() {
        auto* owner = new TabsOwner;
        w->showScreen(owner);
        owner->header->setPaintingInfoModel(std::make_shared<LMRPaintingInfoModel>(
            QVariantMap{{"id", 1005}, {"nickname", QString("白鹭")}, {"gender", 2}}));
        owner->header->albumBtn->click();
        QVERIFY(owner->paintings->isHidden());
        QVERIFY(!owner->albums->isHidden());
        owner->header->paintingBtn->click();
        QVERIFY(!owner->paintings->isHidden());
        QVERIFY(owner->albums->isHidden());
        owner->header->dailyBtn->click();
        TRY_COMPARE(shell::screenNameOf(w->nav->topViewController()),
                    QString("LMROtherUserCenterViewController"));
        QCOMPARE(shell::screenArgsOf(w->nav->topViewController()).value("uid").toLongLong(), 1005);
    }

    void theLeaderboardRowWritesTheNumberByType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        // Type 1 writes the number as likes, type 2 as a count of paintings.
        QTest::newRow("likes") << 1 << "15 Liked";
        QTest::newRow("paintings") << 2 << "15 张";
    }
    void theLeaderboardRowWritesTheNumberByType() {
        QFETCH(int, type);
        QFETCH(QString, text);
        LMRPaintingLeaderboardCollectionViewCell cell;
        cell.setType(type);
        cell.setModel(std::make_shared<LMRPaintingLeaderboardModel>(QVariantMap{
            {"id", 3}, {"avatar", QString()}, {"nickname", QString("夜行猫")}, {"num", 15}, {"ranking", 2}}));
        QCOMPARE(cell.numLabel->text(), text);
        QCOMPARE(cell.rankingLabel->text(), QString("2"));
        QCOMPARE(cell.avatarImage->cornerRadius(), 16.0);
        QCOMPARE(cell.avatarImage->borderColor(), QColor("#D2D2D2"));
    }

    void screenshots() {
        // Waits for the first cover to load before each shot. The World is then rebuilt, so the
        // second shot holds only the other painter's list.
        w->api.on("GET", kWorks, FakeReply::json(page(worksFrom(50, 6))));
        showMine();
        TRY_COMPARE(grid()->originalSingleArray().size(), 6);
        QVERIFY(QTest::qWaitFor(
            [&] {
                auto* c = cellOf<LMROriginalSingleCollectionViewCell>(grid(), 0);
                return c && !c->coverImage->image().isNull();
            },
            testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "my-paintings");
        w.reset();
        w = std::make_unique<World>();
        w->api.on("GET", kWorks, FakeReply::json(page(worksFrom(50, 6))));
        auto* theirs = showTheirs(1005);
        TRY_COMPARE(theirs->originalArr().size(), 6);
        QVERIFY(QTest::qWaitFor(
            [&] {
                auto* c = cellOf<LMROriginalSingleCollectionViewCell>(theirs->userOriginal(), 0);
                return c && !c->coverImage->image().isNull();
            },
            testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "painter-works");
    }

    void screensAreRegisteredByName() {
        // The registry builds the list screen from its name, passing a uid argument of 5.
        QVERIFY(shell::ScreenRegistry::has("LMRPainterOriginalViewController"));
        std::unique_ptr<platform::ViewController> screen(
            shell::ScreenRegistry::make("LMRUserOriginalListViewController", {{"uid", 5}}));
        QCOMPARE(qobject_cast<LMRUserOriginalListViewController*>(screen.get())->uid(),
                 core::UserId(qint64(5)));
    }
};

LUMORA_TEST(PainterWorksTest)
#include "tst_painter_works.moc"
