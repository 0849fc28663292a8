/*
 * Tests for two screens: a painter's page and the painting leaderboard. Each runs against a fresh
 * World whose fake API serves canned JSON for the painter card, the works pages and the
 * leaderboard. A test serves its replies first, then shows the screen, waits for the expected
 * requests to be answered, and then checks the grids, header, navigation bar and status bar.
 * Paging, pull-to-reload, failed replies, bar fading, tile taps, tab switching, layout clearance
 * and registry lookups each get their own test. The screenshots test also saves images of both
 * screens.
 */
#include "OriginalsTestKit.h"
#include "originals/LMRPaintingLeaderboardCollectionViewCell.h"
#include "originals/LMRPaintingLeaderboardViewController.h"
#include "originals/LMRUserOriginalInfoViewController.h"
#include "originals/TileColours.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/View.h"
#include "shell/ScreenRegistry.h"
#include "shell/ViewCategories.h"
#include "support/HandledReplies.h"
#include "support/ListTestHelpers.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using namespace originals_kit;
using testsupport::FakeReply;

namespace {
// Request paths are matched by the fake API's on/last/count/waitFor calls, so a test's
// expectations hold only for requests sent to exactly these paths.
const char kCard[] = "/user/painterInfo";
const char kBoard[] = "/user/leaderboard";
using Page = LMRUserOriginalInfoViewController;

// Builds the painter card payload. The avatar URL is built on the configured API base so the image
// request goes to the fake server. The id defaults to the painter the tests open.
QJsonObject card(qint64 uid = 1005) {
    return {
        {"id", uid},          {"avatar", platform::Configuration::instance().apiBase() + "/img/avatar.jpg"},
        {"nickname", "白鹭"}, {"gender", 2},
        {"likedNum", 140},    {"guessPass", 3},
        {"originalNum", 12}};
}
// Builds n works with descending ids. For example, first 50 and n 3 give ids 50, 49 and 48. Each
// work's createTime is one day (86400 s) earlier than the one before it, and all works share one
// picture URL.
QList<QJsonObject> dailyWorksFrom(qint64 first, int n) {
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out << QJsonObject{
            {"id", first - i},
            {"picture", platform::Configuration::instance().apiBase() + "/img/p_w750_h500_s1000.jpg"},
            {"createTime", 1700000000 - i * 86400},
            {"like", "3"}};
    return out;
}
// Builds one leaderboard row. The empty avatar and the uid-derived nickname keep rows apart, and
// num is the figure that the leaderboard cells print.
QJsonObject row(qint64 uid, int num, int ranking) {
    return {{"id", uid},
            {"avatar", ""},
            {"nickname", QStringLiteral("画师%1").arg(uid)},
            {"num", num},
            {"ranking", ranking}};
}

// The album detail that opened a painter page, taking a painting back.
class AlbumDetailStandIn : public platform::ViewController, public LMRPaintingPidReceiver {
public:
    // Holds the last painting id handed back through setPid, so a test can check which tile sent
    // the page back here.
    core::PaintingId pid;
    void setPid(const core::PaintingId& id) override { pid = id; }
};

// Reads the alpha of the custom overlay painted behind the navigation bar. It returns -1 when no
// overlay is installed, because no real alpha can take that value, so a missing overlay never
// matches an expected fade.
double barAlpha(platform::NavigationController* nav) {
    auto* overlay = qobject_cast<platform::View*>(NavigationBarCustom::overlay(nav->navigationBar()));
    return overlay ? overlay->backgroundColor().alphaF() : -1;
}
} // namespace

class PainterPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;

    // Creates the page for uid. With a screen below, that screen becomes the root and the page is
    // pushed on top without animation, so the bar has a back button and the page can return to it.
    // Without one, the page is the root screen.
    Page* showPage(qint64 uid = 1005, platform::ViewController* below = nullptr) {
        auto* page = new Page;
        page->setUid(core::UserId(uid));
        if (below) {
            w->showScreen(below);
            w->nav->pushViewController(page, false);
        } else {
            w->showScreen(page);
        }
        return page;
    }
    // Serves one card and a first page of works with ids starting at 50. Repeated on() calls for
    // the same path replace the reply, which lets tests change the next page.
    void serveCardAndWorks(int works = 10) {
        w->api.on("GET", kCard, FakeReply::json(testsupport::envelope(card())));
        w->api.on("GET", kWorks, FakeReply::json(originals_kit::page(dailyWorksFrom(50, works))));
    }
    // Lays the list out first so contentSize is current, then puts the offset 50 points above the
    // bottom. qMax keeps the offset at 1 or more when the content is shorter than the view, so the
    // scroll is still a real move.
    static void scrollNearTheEnd(platform::CollectionView* list) {
        list->layoutIfNeeded();
        const qreal end = list->contentSize().height() - list->boundsSize().height();
        list->setContentOffset(QPointF(0, qMax<qreal>(1, end - 50)));
    }

private slots:
    // Each test gets a new World, so replies, requests and screens never leak between tests.
    void init() { w = std::make_unique<World>(); }
    // The status bar is a process-wide singleton outside World, so its network indicator is reset
    // here by hand.
    void cleanup() {
        w.reset();
        platform::StatusBar::shared().reset();
    }

    // ---- painter page

    void everyAppearanceAsksForTheCardThenTheFirstPage() {
        // Ten works fill the first page, which is enough for scrolling near the end to ask for a
        // second page.
        serveCardAndWorks();
        Page* page = showPage();
        QVERIFY(w->api.waitForAnswered(1, kWorks));
        const auto cardRequest = w->api.last(kCard);
        QCOMPARE(cardRequest.param("id"), QString("1005"));
        QVERIFY(cardRequest.hasParam("dk")); // over the common parameters
        // The first page is requested with the painter id alone. No lastId means start from the
        // newest.
        QCOMPARE(w->api.last(kWorks).paramKeys(), QStringList{"id"});
        TRY_COMPARE(page->paintingsGrid()->userOriginalInfoArray().size(), 10);
        // The right bar item appears only after the card has loaded (see the failed-card test,
        // where it stays absent).
        QCOMPARE(page->navigationItem()->rightBarButtonItem()->title(), QString("看ta的日常"));
        page->paintingsGrid()->layoutIfNeeded();
        auto* header = qobject_cast<LMRUserOriginalInfoCollectionHeaderView*>(
            page->paintingsGrid()->supplementaryView(platform::ElementKind::Header, 0));
        QVERIFY(header && header->isCardShown());
        // Colours of the paintings and albums tab buttons. #0596EB marks the active tab, which is
        // checked again after switching to albums.
        QCOMPARE(header->paintingBtn->titleColor(), QColor("#0596EB"));
        QCOMPARE(header->albumBtn->titleColor(), QColor("#9CC8E6"));

        // The second page holds ids 40 and 39. Together with the first ten (50..41) the grid holds
        // 12.
        w->api.on("GET", kWorks, FakeReply::json(originals_kit::page(dailyWorksFrom(40, 2))));
        scrollNearTheEnd(page->paintingsGrid());
        QVERIFY(w->api.waitForAnswered(2, kWorks));
        // lastId is the id of the last loaded work: after 50..41 it is 41.
        QCOMPARE(w->api.last(kWorks).param("lastId"), QString("41"));
        QCOMPARE(w->api.last(kWorks).param("id"), QString("1005"));
        TRY_COMPARE(page->paintingsGrid()->userOriginalInfoArray().size(), 12);

        // Back from a screen above: the card and the first page again.
        w->nav->pushViewController(new platform::ViewController, false);
        // Popping the covering screen makes the page appear again. That triggers the second card
        // request and a third works request, which starts over from the first page.
        w->nav->popViewController(false);
        QVERIFY(w->api.waitForAnswered(2, kCard));
        QVERIFY(w->api.waitForAnswered(3, kWorks));
        QCOMPARE(w->api.last(kWorks).paramKeys(), QStringList{"id"});
        // The daily item opens the other-user centre screen with the same painter uid as its
        // argument.
        page->dailyTap();
        TRY_COMPARE(shell::screenNameOf(w->nav->topViewController()),
                    QString("LMROtherUserCenterViewController"));
        QCOMPARE(shell::screenArgsOf(w->nav->topViewController()).value("uid").toLongLong(), 1005);
    }

    void aDragReloadsOnlyWhenIdle() {
        w->api.on("GET", kCard, FakeReply::json(testsupport::envelope(card())));
        // The works reply is built with an extra delay field, so the first works request is still
        // outstanding when the first drag ends.
        w->api.on("GET", kWorks,
                  FakeReply{200, originals_kit::page(dailyWorksFrom(50, 4)), "application/json", 400});
        Page* page = showPage();
        auto* grid = page->paintingsGrid();
        // waitFor (sent) rather than waitForAnswered: the drag below must happen while that
        // request is in flight.
        QVERIFY(w->api.waitFor(1, kWorks));
        grid->setContentOffset(QPointF(0, -120));
        testsupport::dragEnds(grid);
        TRY_COMPARE(grid->userOriginalInfoArray().size(), 4);
        // A pull to -120 during the load sends nothing new; the count stays at one.
        QCOMPARE(w->api.count(kWorks), 1);

        w->api.on("GET", kWorks, FakeReply::json(originals_kit::page(dailyWorksFrom(20, 1))));
        // Once idle, -107 is not pulled far enough and -108 is. The reload threshold lies between
        // these two offsets.
        grid->setContentOffset(QPointF(0, -107));
        testsupport::dragEnds(grid);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kWorks), 1);
        grid->setContentOffset(QPointF(0, -108));
        testsupport::dragEnds(grid);
        QVERIFY(w->api.waitForAnswered(2, kWorks));
        // A reload asks for the first page again, with id only, and replaces the grid's contents:
        // 4 items become 1.
        QCOMPARE(w->api.last(kWorks).paramKeys(), QStringList{"id"});
        TRY_COMPARE(grid->userOriginalInfoArray().size(), 1);
    }

    // Four ways the card can fail: a code 0 envelope, an HTML body, a dropped connection, and a
    // card that is an array rather than an object.
    void aFailedCardShowsNothingAndLoadsNoWorks_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("code 0") << FakeReply::json(testsupport::envelope(card(), 0, "没有这个画师"));
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html");
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true};
        QTest::newRow("card not a dictionary") << FakeReply::json(testsupport::envelope(QJsonArray{1, 2}));
    }
    void aFailedCardShowsNothingAndLoadsNoWorks() {
        QFETCH(FakeReply, reply);
        w->api.on("GET", kCard, reply);
        w->api.on("GET", kWorks, FakeReply::json(originals_kit::page(dailyWorksFrom(50, 3))));
        Page* page = showPage();
        // HandledReplies waits until the page has processed the card reply, including the dropped
        // case where no answer arrives.
        testsupport::HandledReplies handled;
        QVERIFY(handled.waitFor(1, kCard));
        TRY_COMPARE(page->paintingsGrid()->requestStatus(), LoadState::Failed);
        QVERIFY(!page->paintingInfoModel());
        QVERIFY(!page->navigationItem()->rightBarButtonItem());
        // After the failure settles, no works request may follow, because works load only after a
        // good card.
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kWorks), 0);
        page->paintingsGrid()->layoutIfNeeded();
        auto* header = qobject_cast<LMRUserOriginalInfoCollectionHeaderView*>(
            page->paintingsGrid()->supplementaryView(platform::ElementKind::Header, 0));
        // The header may not exist yet, or it may exist without a card. Both count as showing
        // nothing.
        QVERIFY(!header || !header->isCardShown());
    }

    void anEmptyFirstPageShowsTheHeaderAndStops() {
        // Zero works on the first page.
        serveCardAndWorks(0);
        Page* page = showPage();
        auto* grid = page->paintingsGrid();
        QVERIFY(w->api.waitForAnswered(1, kWorks));
        // An empty first page marks the end of the list at once, so no further page is asked for.
        TRY_VERIFY(grid->noMore());
        QVERIFY(grid->userOriginalInfoArray().isEmpty());
        grid->layoutIfNeeded();
        QVERIFY(qobject_cast<LMRUserOriginalInfoCollectionHeaderView*>(
                    grid->supplementaryView(platform::ElementKind::Header, 0))
                    ->isCardShown());
        QVERIFY(grid->footerView());
        // The footer exists but its spinner is stopped, because there is nothing more to load.
        QVERIFY(!grid->footerView()->activityIndicator()->isAnimating());
    }

    void theBarWhitensWithTheOffsetAndIsResetWhenThePageGoes() {
        serveCardAndWorks(10);
        Page* page = showPage();
        auto* grid = page->paintingsGrid();
        TRY_COMPARE(grid->userOriginalInfoArray().size(), 10);
        grid->layoutIfNeeded();
        QCOMPARE(barAlpha(w->nav), 0.0);
        // Alpha follows (y - 20) / 44, clamped to 0..1. For example, 42 gives 22/44 = 0.5, 64
        // gives 1, and 30 gives 10/44. At 20 or less the bar stays clear.
        const QList<QPair<double, double>> steps{{20, 0}, {42, 0.5}, {64, 1}, {30, 10 / 44.0}};
        for (const auto& [y, alpha] : steps) {
            grid->setContentOffset(QPointF(0, y));
            QVERIFY2(qAbs(barAlpha(w->nav) - alpha) < 0.01, qPrintable(QString::number(y)));
        }
        // A jump of exactly 64 leaves the bar as it was.
        grid->setContentOffset(QPointF(0, 94));
        QVERIFY(qAbs(barAlpha(w->nav) - 10 / 44.0) < 0.01);
        // The ignored jump from 30 to 94 also leaves the remembered offset at 30. So the next move
        // to 95 is a jump of 65 and is applied, which gives full alpha.
        QCOMPARE(grid->previousOffsetY(), 30.0);
        grid->setContentOffset(QPointF(0, 95));
        QCOMPARE(barAlpha(w->nav), 1.0);

        // Pushing another screen removes the overlay and makes the bar opaque again, so the next
        // screen does not inherit the fade.
        w->nav->pushViewController(new platform::ViewController, false);
        QVERIFY(!NavigationBarCustom::overlay(w->nav->navigationBar()));
        QVERIFY(!w->nav->navigationBar()->isTranslucent());
    }

    void aTileOpensTheDetailOrGoesBackToTheAlbumBelow() {
        serveCardAndWorks(3);
        Page* page = showPage();
        TRY_COMPARE(page->paintingsGrid()->userOriginalInfoArray().size(), 3);
        page->paintingsGrid()->layoutIfNeeded();
        // Item 1 is the second work, id 49, when the list starts at 50.
        QTest::mouseClick(page->paintingsGrid()->cellForItemAtIndexPath({0, 1}), Qt::LeftButton);
        TRY_COMPARE(shell::screenNameOf(w->nav->topViewController()),
                    QString("LMROriginalPaintingDetailViewController"));
        QCOMPARE(shell::screenArgsOf(w->nav->topViewController()).value("pid").toString(), QString("49"));
        // The World is rebuilt so the second case starts with an empty navigation stack.
        w.reset();

        w = std::make_unique<World>();
        serveCardAndWorks(3);
        auto* album = new AlbumDetailStandIn;
        Page* fromAlbum = showPage(1005, album);
        // With this flag set, a tile tap hands the painting to the screen below instead of opening
        // a detail screen.
        fromAlbum->setIsDetailControllerPush(true);
        TRY_COMPARE(fromAlbum->paintingsGrid()->userOriginalInfoArray().size(), 3);
        fromAlbum->paintingsGrid()->layoutIfNeeded();
        QTest::mouseClick(fromAlbum->paintingsGrid()->cellForItemAtIndexPath({0, 2}), Qt::LeftButton);
        TRY_COMPARE(w->nav->topViewController(), static_cast<platform::ViewController*>(album));
        QCOMPARE(album->pid.toString(), QString("48"));
    }

    void theAlbumsTabShowsTenTilesUnderTheCard() {
        // Seeds the shared tile colour table before the albums grid draws its tiles.
        originals::seedTileColours(3);
        serveCardAndWorks(2);
        Page* page = showPage();
        TRY_VERIFY(page->paintingInfoModel());
        page->paintingsGrid()->layoutIfNeeded();
        auto* header = qobject_cast<LMRUserOriginalInfoCollectionHeaderView*>(
            page->paintingsGrid()->supplementaryView(platform::ElementKind::Header, 0));
        // The album tab is reached through the paintings grid's header. Switching hides one grid
        // and shows the other.
        header->albumBtn->click();
        LMRUserInfoAlbumCollectionView* albums = page->albumsGrid();
        QVERIFY(!albums->isHidden());
        QVERIFY(page->paintingsGrid()->isHidden());
        albums->layoutIfNeeded();
        // The albums grid shows ten tiles whatever the number of works served (two here).
        QCOMPARE(albums->dataSource()->numberOfItemsInSection(albums, 0), 10);
        for (int i = 0; i < 4; ++i) {
            auto* tile =
                qobject_cast<LMRUserOriginalInfoCollectionViewCell*>(albums->cellForItemAtIndexPath({0, i}));
            QVERIFY(tile);
            // On even tiles the date and album count are hidden, and on odd tiles they are shown.
            // Cover backgrounds are fully opaque.
            QCOMPARE(tile->dateLable->isHidden(), i % 2 == 0);
            QCOMPARE(tile->albumCountView->isHidden(), i % 2 == 0);
            QCOMPARE(tile->coverImage->backgroundColor().alphaF(), 1.0f);
        }
        auto* albumHeader = qobject_cast<LMRUserOriginalInfoCollectionHeaderView*>(
            albums->supplementaryView(platform::ElementKind::Header, 0));
        QVERIFY(albumHeader && albumHeader->isCardShown());
        // The albums grid has its own header with the card, and in it the albums button carries
        // the active colour.
        QCOMPARE(albumHeader->albumBtn->titleColor(), QColor("#0596EB"));
        albumHeader->paintingBtn->click();
        QVERIFY(albums->isHidden());
        QVERIFY(!page->paintingsGrid()->isHidden());
    }

    // ---- leaderboard

    void theLeaderboardLoadsBothListsOnce() {
        // Both leaderboard requests share one delayed reply, so the network indicator can be seen
        // while they are pending.
        w->api.on("GET", kBoard,
                  FakeReply{200,
                            testsupport::envelope(QJsonArray{row(11, 40, 1), row(12, 20, 2), row(13, 12, 3)}),
                            "application/json", 200});
        auto* board = new LMRPaintingLeaderboardViewController;
        w->showScreen(board);
        QVERIFY(w->api.waitFor(2, kBoard));
        QVERIFY(platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        const auto requests = w->api.requests(kBoard);
        // The two requests differ only in type, 1 and 2, and their order is not checked.
        QCOMPARE(QSet<QString>({requests.at(0).param("type"), requests.at(1).param("type")}),
                 QSet<QString>({"1", "2"}));
        TRY_COMPARE(board->likedCollectionView()->rows().size(), 3);
        TRY_COMPARE(board->numCollectionView()->rows().size(), 3);
        // The indicator is off again once both lists are filled.
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        QCOMPARE(board->navigationItem()->titleView(), static_cast<QWidget*>(board->segmentedControl()));
        QCOMPARE(board->segmentedControl()->size(), QSize(150, 30));

        board->likedCollectionView()->layoutIfNeeded();
        auto* third = qobject_cast<LMRPaintingLeaderboardCollectionViewCell*>(
            board->likedCollectionView()->cellForItemAtIndexPath({0, 2}));
        // In the liked list the third row prints its num with a Liked suffix.
        QCOMPARE(third->numLabel->text(), QString("12 Liked"));
        QVERIFY(!board->likedCollectionView()->isHidden());
        QVERIFY(board->numCollectionView()->isHidden());
        board->segmentedControl()->setSelectedSegmentIndex(1);
        // Setting the index alone does not switch lists. Emitting valueChanged is what hides the
        // liked list.
        emit board->segmentedControl()->valueChanged(1);
        QVERIFY(board->likedCollectionView()->isHidden());
        board->numCollectionView()->layoutIfNeeded();
        QCOMPARE(qobject_cast<LMRPaintingLeaderboardCollectionViewCell*>(
                     board->numCollectionView()->cellForItemAtIndexPath({0, 2}))
                     ->numLabel->text(),
                 QString("12 张"));
        QVERIFY(w->api.waitForQuiet());
        // Switching tabs sends no new requests: each list is loaded once.
        QCOMPARE(w->api.count(kBoard), 2);

        // Tapping row 3 (uid 13) in the count list opens that painter's page.
        QTest::mouseClick(board->numCollectionView()->cellForItemAtIndexPath({0, 2}), Qt::LeftButton);
        TRY_COMPARE(shell::screenNameOf(w->nav->topViewController()),
                    QString("LMRUserOriginalInfoViewController"));
        QCOMPARE(qobject_cast<Page*>(w->nav->topViewController())->uid(), core::UserId(qint64(13)));
    }

    void aRefusedLeaderboardStaysEmpty_data() {
        QTest::addColumn<FakeReply>("reply");
        // A code 0 envelope and a dropped reply both leave the lists empty.
        QTest::newRow("code 0") << FakeReply::json(testsupport::envelope(QJsonArray{row(1, 2, 1)}, 0, "忙"));
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true};
    }
    void aRefusedLeaderboardStaysEmpty() {
        QFETCH(FakeReply, reply);
        w->api.on("GET", kBoard, reply);
        auto* board = new LMRPaintingLeaderboardViewController;
        w->showScreen(board);
        testsupport::HandledReplies handled;
        // Waits until both replies have been handled, so the empty lists below reflect the outcome
        // and not a pending load.
        QVERIFY(handled.waitFor(2, kBoard));
        // The indicator must be cleared after failures too, not only after successes.
        TRY_VERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        QVERIFY(board->likedCollectionView()->rows().isEmpty());
        QVERIFY(board->numCollectionView()->rows().isEmpty());
    }

    // Under the page's clear bar, the card in the header stays below the bar:
    // the back control and the daily item never lie over the avatar, on the
    // paintings tab and on the albums tab.
    void theHeaderCardStaysClearOfTheBar() {
        serveCardAndWorks(4);
        // A screen below gives the bar a back button, which this test checks the card against.
        Page* page = showPage(1005, new platform::ViewController);
        TRY_COMPARE(page->paintingsGrid()->userOriginalInfoArray().size(), 4);
        // Advances the platform scheduler so scheduled work has run before any geometry is
        // measured.
        platform::Scheduler::instance().advance(1000);
        platform::NavigationBar* bar = w->nav->navigationBar();
        QVERIFY(bar->backButton() && bar->backButton()->isVisible());
        // The bar's rectangle in window coordinates. Each header part is mapped into the same
        // space before the comparison.
        const QRect barArea(bar->mapTo(w->window, QPoint(0, 0)), bar->size());
        for (platform::CollectionView* grid : {static_cast<platform::CollectionView*>(page->paintingsGrid()),
                                               static_cast<platform::CollectionView*>(page->albumsGrid())}) {
            // Each grid is shown in turn, because the hidden one would not lay out its header.
            grid->show();
            grid->layoutIfNeeded();
            auto* header = qobject_cast<LMRUserOriginalInfoCollectionHeaderView*>(
                grid->supplementaryView(platform::ElementKind::Header, 0));
            QVERIFY(header && header->isCardShown());
            for (QWidget* part :
                 {static_cast<QWidget*>(header->avatarImage), static_cast<QWidget*>(header->nickNameLabel),
                  static_cast<QWidget*>(header->dailyBtn)}) {
                const QRect shown(part->mapTo(w->window, QPoint(0, 0)), part->size());
                QVERIFY2(!shown.intersects(barArea), part->metaObject()->className());
            }
            const QRect avatar(header->avatarImage->mapTo(w->window, QPoint(0, 0)),
                               header->avatarImage->size());
            QCOMPARE(avatar.size(), QSize(105, 105));
            const QRect tabs(header->paintingBtn->mapTo(w->window, QPoint(0, 0)),
                             header->paintingBtn->size());
            // The avatar ends above the tab buttons, so the tabs never cover it.
            QVERIFY(avatar.bottom() < tabs.top());
            grid->hide();
        }
        // Leaves the page on its paintings tab, as it started.
        page->paintingsGrid()->show();
    }

    void screenshots() {
        // A signed-in session, so the screenshots show a logged-in state.
        kit::World::signIn("AK-SHOT");
        serveCardAndWorks(10);
        Page* page = showPage(1005, new platform::ViewController);
        TRY_COMPARE(page->paintingsGrid()->userOriginalInfoArray().size(), 10);
        // Waits until the first cover image has actually loaded, so the screenshot does not
        // capture empty tiles.
        QVERIFY(QTest::qWaitFor(
            [&] {
                page->paintingsGrid()->layoutIfNeeded();
                auto* c = qobject_cast<LMRUserOriginalInfoCollectionViewCell*>(
                    page->paintingsGrid()->cellForItemAtIndexPath({0, 0}));
                return c && !c->coverImage->image().isNull();
            },
            testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "painter-page");
        // Scrolling 180 points moves later tiles into view, and the next wait requires item 4's
        // cover to be loaded.
        page->paintingsGrid()->setContentOffset(QPointF(0, 180));
        page->paintingsGrid()->layoutIfNeeded();
        QVERIFY(QTest::qWaitFor(
            [&] {
                auto* c = qobject_cast<LMRUserOriginalInfoCollectionViewCell*>(
                    page->paintingsGrid()->cellForItemAtIndexPath({0, 4}));
                return c && !c->coverImage->image().isNull();
            },
            testsupport::kPatienceMs));
        testsupport::saveScreenshot(w->window, "painter-page-scrolled");
        w.reset();

        // A fresh World for the leaderboard, with four rows so the list has more than the podium.
        w = std::make_unique<World>();
        w->api.on("GET", kBoard,
                  FakeReply::json(testsupport::envelope(
                      QJsonArray{row(11, 40, 1), row(12, 20, 2), row(13, 12, 3), row(14, 8, 4)})));
        auto* board = new LMRPaintingLeaderboardViewController;
        w->showScreen(board);
        TRY_COMPARE(board->likedCollectionView()->rows().size(), 4);
        board->likedCollectionView()->layoutIfNeeded();
        testsupport::saveScreenshot(w->window, "painter-leaderboard");
    }

    void screensAreRegisteredByName() {
        // The registry builds the page from its name and an argument map, setting uid and the
        // detail-push flag from the map's entries.
        std::unique_ptr<platform::ViewController> page(shell::ScreenRegistry::make(
            "LMRUserOriginalInfoViewController", {{"uid", 5}, {"isDetailControllerPush", true}}));
        QCOMPARE(qobject_cast<Page*>(page.get())->uid(), core::UserId(qint64(5)));
        QVERIFY(qobject_cast<Page*>(page.get())->isDetailControllerPush());
        QVERIFY(shell::ScreenRegistry::has("LMRPaintingLeaderboardViewController"));
    }
};

// Registers the test class with the project's test runner. The moc include after it is needed
// because the Q_OBJECT class is declared in this .cpp file.
LUMORA_TEST(PainterPageTest)
#include "tst_painter_page.moc"
