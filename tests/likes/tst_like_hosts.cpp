#include "community/CommentsTestKit.h"
#include "daily_news/DetailTestKit.h"
#include "game/GameTestKit.h"
#include "originals/OriginalsTestKit.h"
#include "pictures/AlbumsTestKit.h"
#include "support/Patience.h"

#include "core/LMRActivityLikedModel.h"
#include "core/ReactionStore.h"
#include "daily_news/LMRDailyLists.h"
#include "daily_news/LMRDalilyCollectionViewCell.h"
#include "game/GameModule.h"
#include "game/LMRGameViewController.h"
#include "originals/LMROriginalAlbumCollectionView.h"
#include "originals/LMROriginalAlbumDetailViewController.h"
#include "originals/LMROriginalPaintingCollectionView.h"
#include "originals/LMROriginalPaintingDetailViewController.h"
#include "originals/LMROriginalPaintingViewController.h"
#include "originals/LMRPaintingDetailCollectionHeaderView.h"
#include "originals/OriginalLikes.h"
#include "pictures/LMRLeaderboardListCollectionView.h"
#include "pictures/LMRLikedModel.h"
#include "pictures/LMRLikedViewController.h"
#include "pictures/LMRPhotoAlbumHelper.h"
#include "pictures/LMRPhotoBrowserViewController.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/ScreenRegistry.h"
#include "support/HandledReplies.h"
#include "support/TestRegistry.h"

#include <future>

using testsupport::FakeReply;
using testsupport::RecordedRequest;

// Every screen that shows a like button, each on its real screen against the
// fake server, with a second host of the same thing beside it: what a tap
// shows on both, what it sends, what its answer leaves, and what the pages
// and details that arrive meanwhile and afterwards do.
namespace {

enum class Case { SignedOut, LikeAndUnlike, Across, FloorAtZero, Accepted, Refused, Failed, Unanswered };

// What a host sends for a tap; an empty path: nothing.
struct Write {
    QString path;
    bool token = false; // a write token is asked for first
    // The parameters of the write for a tap that leaves the thing `liked`.
    std::function<void(const RecordedRequest&, bool liked)> check;
};

// Two hosts of one thing, shown on screens of one navigation stack (or the
// second beside it). Side 0 is the list or the first screen.
class Hosts {
public:
    virtual ~Hosts() = default;
    virtual testsupport::World& world() = 0;
    virtual platform::NavigationController* nav() = 0;
    // Shows both hosts, the thing as the server first says it: liked when
    // startsLiked(), by serverCount().
    virtual void show() = 0;
    virtual void tap(int side) = 0;
    virtual bool liked(int side) = 0;
    // The count the side shows; none for a host that shows no count.
    virtual std::optional<qint64> count(int side) = 0;
    virtual Write write(int side) = 0;
    virtual std::optional<reactions::State> stored() = 0;
    virtual qint64 serverCount() const = 0;
    virtual bool startsLiked() const { return false; }
    // From now on the server says the thing is `liked` by `count` (as its
    // pages and details carry the count).
    virtual void serverSays(bool liked, qint64 count) = 0;
    // The side's own page or detail arrives again (for a side without one
    // of its own, the other side's); returns once it is shown.
    virtual void reply(int side) = 0;
    // What the hosts show once the server said so.
    virtual reactions::State truth(bool liked, qint64 count) const { return {liked, count}; }
    // How many things the user's liked list holds where the hosts keep one
    // (held and cached alike; -2 when the two differ), else -1.
    virtual int keptLikes() { return -1; }
    // The records the hosts show from hold what they show, so that a host
    // drawn again from its record shows the same.
    virtual void recordsHold(const reactions::State&) {}
};

int heldAndCached(qsizetype held, qsizetype cached) {
    return held == cached ? int(held) : -2;
}

// The hosts on the screens of a test kit's world.
template <class World> class HostsIn : public Hosts {
protected:
    World w;

public:
    testsupport::World& world() override { return w; }
    platform::NavigationController* nav() override { return w.nav; }
};

// The cell a list shows for `item`, laid out.
template <class Cell, class List> Cell* cellAt(List* list, int item) {
    list->layoutIfNeeded();
    return qobject_cast<Cell*>(list->cellForItemAtIndexPath({0, item}));
}

const QByteArray kOk = R"({"code":1})";

qint64 plusCount(platform::Label* label) {
    return label->text().mid(label->text().startsWith('+') ? 1 : 0).toLongLong();
}

// ------------------------------------------------------------ albums

const QString kImageList = QStringLiteral("/picture/imageList");

QByteArray albumDetail(qint64 id, qint64 like, bool liked) {
    const QString base = platform::Configuration::instance().apiBase();
    return QJsonDocument(QJsonObject{{"code", 1},
                                     {"id", id},
                                     {"title", QStringLiteral("九号图集")},
                                     {"coverImage", base + "/img/1.jpg"},
                                     {"like", like},
                                     {"liked", liked ? 1 : 0},
                                     {"images", QJsonArray{base + "/img/2.jpg"}}})
        .toJson(QJsonDocument::Compact);
}

Write albumWrite() {
    return {"/like", true, [](const RecordedRequest& r, bool liked) {
                QCOMPARE(r.formKeys(), (QStringList{"id", "liked", "t", "type"}));
                QCOMPARE(r.formValue("id"), QString("9"));
                QCOMPARE(r.formValue("liked"), QString(liked ? "1" : "0"));
                QCOMPARE(r.formValue("type"), QString("4"));
            }};
}

// Albums show the page's count plus the user's own like, when liked.
class AlbumHostsBase : public HostsIn<albums::World> {
public:
    std::optional<reactions::State> stored() override {
        return reactions::Store::shared().state(core::AlbumId("9"));
    }
    reactions::State truth(bool liked, qint64 count) const override {
        return {liked, count + (liked ? 1 : 0)};
    }
    int keptLikes() override {
        return heldAndCached(LMRPhotoAlbumHelper::likedRecords().size(),
                             CacheManager::records<LMRLikedModel>(LMRConstant::KeyUserLiked).size());
    }

protected:
    // A card of the album (liked by 4 others) on the top screen.
    LMRPhotoListCollectionViewCell* cardElsewhere() {
        auto* cell = new LMRPhotoListCollectionViewCell(w.nav->topViewController()->view());
        auto card = std::make_shared<LMRPhotoListModel>();
        card->dataID = core::AlbumId("9");
        card->like = "4";
        cell->showCard(card);
        return cell;
    }
    void serveLikes() {
        w.api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":1,"atk":"tok"})")));
        w.api.on("POST", "/like", FakeReply::json(kOk));
    }
};

// An album's card on the latest list and the album's viewer opened from it.
class AlbumHosts : public AlbumHostsBase {
    QPointer<LMRPhotoBrowserViewController> viewer;

    LMRPhotoListCollectionViewCell* card() { return w.cell(0); }

public:
    void show() override {
        serveLikes();
        serverSays(false, 4);
        w.showList();
        w.list->loadDataWithURL();
        QVERIFY(w.settled());
        viewer = qobject_cast<LMRPhotoBrowserViewController*>(shell::ScreenRegistry::make(
            "LMRPhotoBrowserViewController",
            {{"dataID", "9"}, {"listModel", platform::recordVariant(w.list->dataArray().first())}}));
        QVERIFY(viewer);
        w.nav->pushViewController(viewer, false);
        QVERIFY(
            QTest::qWaitFor([this] { return viewer && viewer->detailModel(); }, testsupport::kPatienceMs));
        platform::Scheduler::instance().advance(1000);
        w.api.clearLog();
    }
    void tap(int side) override { side ? viewer->likedTap() : card()->tapLiked(); }
    bool liked(int side) override {
        return side ? viewer->likedBtn()->image() == platform::Images::named("liked-red-big")
                    : card()->liked();
    }
    std::optional<qint64> count(int side) override {
        return side ? viewer->shownLike().count : card()->likedLabel->text().toLongLong();
    }
    Write write(int) override { return albumWrite(); }
    qint64 serverCount() const override { return 4; }
    void serverSays(bool liked, qint64 count) override {
        w.api.on(
            "GET", albums::kSpecial,
            FakeReply::json(albums::page({albums::album(9, 900, QString::number(count), liked ? 1 : 0)})));
        w.api.on("GET", kImageList, FakeReply::json(albumDetail(9, count, liked)));
    }
    void reply(int side) override {
        testsupport::HandledReplies handled;
        if (side)
            viewer->loadDataWithImageID();
        else
            w.list->loadDataWithURL();
        QVERIFY(handled.waitFor(1, side ? kImageList : albums::kSpecial));
    }
    int keptLikes() override {
        const int kept = AlbumHostsBase::keptLikes();
        // The viewer holds the list's record of the album while it is liked.
        if (bool(viewer->likedModel()) != (kept > 0)) return -2;
        return kept;
    }
};

// An album's row on the leaderboard and a card of the album elsewhere.
class LeaderboardHosts : public AlbumHostsBase {
    LMRLeaderboardListCollectionView* board = nullptr;
    LMRPhotoListCollectionViewCell* elsewhere = nullptr;

    LMRLeaderboardListCollectionViewCell* row() {
        return cellAt<LMRLeaderboardListCollectionViewCell>(board, 0);
    }
    LMRPhotoListCollectionViewCell* side(int s) { return s ? elsewhere : row(); }

public:
    void show() override {
        serveLikes();
        serverSays(false, 4);
        board = w.show<LMRLeaderboardListCollectionView>();
        reply(0);
        elsewhere = cardElsewhere();
        w.api.clearLog();
    }
    void tap(int s) override { side(s)->tapLiked(); }
    bool liked(int s) override { return side(s)->liked(); }
    std::optional<qint64> count(int s) override { return side(s)->likedLabel->text().toLongLong(); }
    Write write(int) override { return albumWrite(); }
    qint64 serverCount() const override { return 4; }
    void serverSays(bool liked, qint64 count) override {
        QJsonObject row = albums::album(9, 0, QString::number(count), liked ? 1 : 0);
        row.remove("postTime");
        w.api.on("GET", "/api/leaderboard", FakeReply::json(testsupport::envelope(QJsonArray{row})));
    }
    void reply(int) override {
        testsupport::HandledReplies handled;
        board->reload();
        QVERIFY(handled.waitFor(1, "/api/leaderboard"));
    }
};

// An album on the liked screen (liked, as the server lists it; the heart
// only unlikes) and a card of the album elsewhere.
class LikedScreenHosts : public AlbumHostsBase {
    LMRLikedListCollectionView* list = nullptr;
    LMRPhotoListCollectionViewCell* elsewhere = nullptr;

public:
    bool startsLiked() const override { return true; }
    void show() override {
        serveLikes();
        albums::likedOnDevice("9");
        serverSays(true, 4);
        w.showStack();
        auto* screen = shell::ScreenRegistry::make("LMRLikedViewController");
        w.nav->pushViewController(screen, false);
        list = static_cast<LMRLikedViewController*>(screen)->listView();
        QVERIFY(QTest::qWaitFor([this] { return list->requestStatus() == LoadState::Idle; },
                                testsupport::kPatienceMs));
        QCOMPARE(list->likedData().size(), 1);
        elsewhere = cardElsewhere();
        w.api.clearLog();
    }
    void tap(int s) override {
        if (s) return elsewhere->tapLiked();
        if (auto* cell = cellAt<LMRLikedListCollectionViewCell>(list, 0)) cell->tapLiked();
    }
    // The liked screen shows the album while it is liked, and no count.
    bool liked(int s) override { return s ? elsewhere->liked() : list->likedData().size() == 1; }
    std::optional<qint64> count(int s) override {
        if (!s) return std::nullopt;
        return elsewhere->likedLabel->text().toLongLong();
    }
    Write write(int) override { return albumWrite(); }
    qint64 serverCount() const override { return 5; } // 4 and the user's own like
    void serverSays(bool liked, qint64 count) override {
        QJsonArray data;
        if (liked)
            data.append(QJsonObject{
                {"id", 70}, {"pid", 9}, {"title", "九号图集"}, {"coverImage", ""}, {"like", count}});
        w.api.on("GET", "/like/my", FakeReply::json(testsupport::envelope(data)));
    }
    void reply(int) override {
        testsupport::HandledReplies handled;
        list->loadPage(false);
        QVERIFY(handled.waitFor(1, "/like/my"));
    }
    // A page without the album says nothing of its count.
    reactions::State truth(bool liked, qint64 count) const override {
        return liked ? reactions::State{true, count + 1} : reactions::State{false, 4};
    }
};

// ------------------------------------------------------------ paintings

// A painting's card on the feed and the painting's detail screen.
class PaintingHosts : public HostsIn<originals_kit::World> {
    LMROriginalPaintingViewController* feed = nullptr;
    QPointer<LMROriginalPaintingDetailViewController> detail;

    LMROriginalPaintingCollectionViewCell* card() {
        return cellAt<LMROriginalPaintingCollectionViewCell>(feed->paintingCollectionView(), 0);
    }
    LMRPaintingDetailCollectionHeaderView* header() {
        detail->collectionView()->layoutIfNeeded();
        return detail->collectionView()->headerView();
    }

public:
    void show() override {
        w.api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":1,"atk":"tok"})")));
        w.api.on("POST", "/like", FakeReply::json(kOk));
        w.api.on("GET", "/comment", FakeReply::json(originals_kit::page({})));
        serverSays(false, 3);
        feed = new LMROriginalPaintingViewController;
        w.showScreen(feed);
        feed->view();
        QVERIFY(QTest::qWaitFor(
            [this] { return feed->paintingCollectionView()->originalPaintingArray().size() == 1; },
            testsupport::kPatienceMs));
        reply(1);
        w.api.clearLog();
    }
    void tap(int side) override { side ? header()->likeTap() : card()->tapLiked(); }
    bool liked(int side) override { return side ? header()->patintingLiked() : card()->liked(); }
    std::optional<qint64> count(int side) override {
        return plusCount(side ? header()->likeCountLabel : card()->likedQuantityLabel);
    }
    Write write(int) override {
        return {"/like", true, [](const RecordedRequest& r, bool liked) {
                    QCOMPARE(r.param("id"), QString("5"));
                    QCOMPARE(r.param("liked"), QString(liked ? "1" : "0"));
                    QCOMPARE(r.param("type"), QString("1"));
                    QVERIFY(r.param("dk").isEmpty());
                }};
    }
    std::optional<reactions::State> stored() override {
        return reactions::Store::shared().state(core::PaintingId("5"));
    }
    void recordsHold(const reactions::State& s) override {
        const auto item = feed->paintingCollectionView()->originalPaintingArray().first();
        QCOMPARE(item->liked, s.liked ? 1 : 0);
        QCOMPARE(item->likedNum, s.count);
        QCOMPARE(header()->originalDetailModel()->likedNum, s.count);
    }
    qint64 serverCount() const override { return 3; }
    void serverSays(bool liked, qint64 count) override {
        const QJsonObject painting = originals_kit::painting(5, "x", int(count), liked ? 1 : 0);
        w.api.on("GET", "/painting/originalList", FakeReply::json(originals_kit::page({painting})));
        w.api.on("GET", "/painting/originalDetail", FakeReply::json(testsupport::envelope(painting)));
    }
    // The feed's first page, or the detail screen opened again (its detail
    // arrives when it loads).
    void reply(int side) override {
        testsupport::HandledReplies handled;
        if (!side) {
            feed->paintingCollectionView()->loadPage(false);
            QVERIFY(handled.waitFor(1, "/painting/originalList"));
            return;
        }
        if (detail) w.nav->popViewController(false);
        detail = new LMROriginalPaintingDetailViewController;
        detail->setPid(core::PaintingId("5"));
        w.nav->pushViewController(detail, false);
        QVERIFY(handled.waitFor(1, "/painting/originalDetail"));
        QVERIFY(QTest::qWaitFor([this] { return header() && header()->originalDetailModel(); },
                                testsupport::kPatienceMs));
    }
};

// An album's tile on the original albums' list and the album's detail header
// (whose tap sends nothing, and which loads nothing of its own).
class OriginalAlbumHosts : public HostsIn<originals_kit::World> {
    LMROriginalAlbumViewController* screen = nullptr;
    LMROriginalAlbumDetailCollectionHeader* header = nullptr;

    LMROriginalAlbumCollectionViewCell* tile() {
        return cellAt<LMROriginalAlbumCollectionViewCell>(screen->collectionView(), 0);
    }

public:
    void show() override {
        w.api.on("POST", "/painting/liked", FakeReply::json(kOk));
        serverSays(false, 3);
        screen = new LMROriginalAlbumViewController;
        w.showScreen(screen);
        QVERIFY(w.api.waitForAnswered(1, "/painting/originalList"));
        QVERIFY(
            QTest::qWaitFor([this] { return screen->collectionView()->requestStatus() == LoadState::Idle; },
                            testsupport::kPatienceMs));
        QVERIFY(tile());
        auto* above = new platform::ViewController;
        w.nav->pushViewController(above, false);
        header = new LMROriginalAlbumDetailCollectionHeader(above->view());
        auto detail = std::make_shared<LMROriginalDetailModel>(originals_kit::painting(49).toVariantMap());
        detail->oid = core::PaintingId("049"); // the same album as the tile's "49"
        header->setOriginalDetailModel(detail);
        header->show();
        w.api.clearLog();
    }
    void tap(int side) override { side ? header->likeBtnClick() : tile()->tapLiked(); }
    bool liked(int side) override { return side ? header->albumLiked() : tile()->liked(); }
    std::optional<qint64> count(int side) override {
        return plusCount(side ? header->likeCountLabel : tile()->likedQuantityLabel);
    }
    Write write(int side) override {
        if (side) return {};
        return {"/painting/liked", false, [](const RecordedRequest& r, bool liked) {
                    QCOMPARE(r.method, QString("POST"));
                    QCOMPARE(r.formKeys().size(), 3); // no common parameters, no write token
                    QCOMPARE(r.formValue("id"), QString("49"));
                    QCOMPARE(r.formValue("liked"), QString(liked ? "1" : "0"));
                    QCOMPARE(r.formValue("type"), QString("1"));
                }};
    }
    std::optional<reactions::State> stored() override {
        return reactions::Store::shared().state(core::OriginalAlbumId("49"));
    }
    void recordsHold(const reactions::State& s) override {
        QCOMPARE(screen->collectionView()->originalAlbumArray().first()->likedNum, s.count);
        QCOMPARE(header->originalDetailModel()->likedNum, s.count);
        QCOMPARE(header->originalDetailModel()->liked, s.liked ? 1 : 0);
    }
    qint64 serverCount() const override { return 3; }
    void serverSays(bool liked, qint64 count) override {
        w.api.on("GET", "/painting/originalList",
                 FakeReply::json(
                     originals_kit::page({originals_kit::painting(49, "x", int(count), liked ? 1 : 0)})));
    }
    void reply(int) override {
        testsupport::HandledReplies handled;
        screen->collectionView()->loadPage(false);
        QVERIFY(handled.waitFor(1, "/painting/originalList"));
    }
};

// ------------------------------------------------------------ daily posts

// A post's cell on the everyday list and the post's detail screen.
class DailyHosts : public HostsIn<detailkit::World> {
    LMRDailyAllCollectionView* list = nullptr;
    bool serverLiked = false;
    qint64 serverLikes = 7;

    LMRDalilyCollectionViewCell* cell() { return cellAt<LMRDalilyCollectionViewCell>(list, 0); }

public:
    void show() override {
        w.api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":1,"atk":"tok"})")));
        w.api.on("POST", "/like", FakeReply::json(kOk));
        serverSays(false, 7);
        list = w.show<LMRDailyAllCollectionView>();
        list->loadPage(0, false);
        QVERIFY(w.settled(list));
        reply(1);
        w.api.clearLog();
    }
    void tap(int side) override { side ? w.header()->likedBtnTap() : cell()->tapLiked(); }
    bool liked(int side) override {
        return side ? w.header()->likeImageName() == "game-liked-red"
                    : cell()->likedImageView()->image() == platform::Images::named("liked-red-small");
    }
    std::optional<qint64> count(int side) override {
        return plusCount(side ? w.header()->likeCountLabel() : cell()->likedCountLabel());
    }
    Write write(int) override {
        return {"/like", true, [](const RecordedRequest& r, bool liked) {
                    QCOMPARE(r.formValue("id"), QString("77"));
                    QCOMPARE(r.formValue("liked"), QString(liked ? "1" : "0"));
                    QCOMPARE(r.formValue("type"), QString("3"));
                    QVERIFY(r.hasForm("t"));
                }};
    }
    std::optional<reactions::State> stored() override {
        return reactions::Store::shared().state(core::PostId("77"));
    }
    void recordsHold(const reactions::State& s) override {
        QCOMPARE(list->posts().first()->liked, s.liked ? 1 : 0);
        QCOMPARE(list->posts().first()->likedNum, s.count);
        QCOMPARE(w.header()->detailModel()->likedNum, s.count);
        QCOMPARE(list->posts().first()->comments, 2); // a like leaves the comment count
    }
    qint64 serverCount() const override { return 7; }
    void serverSays(bool liked, qint64 count) override {
        serverLiked = liked;
        serverLikes = count;
        w.api.on("GET", dailykit::kAll,
                 FakeReply::json(dailykit::page({dailykit::post(77, "x", int(count), liked ? 1 : 0, 2)})));
    }
    void reply(int side) override {
        if (side) {
            QVERIFY(w.open(detailkit::detail(77, "x", 1001, int(serverLikes), serverLiked ? 1 : 0)));
            return;
        }
        testsupport::HandledReplies handled;
        list->loadPage(0, false);
        QVERIFY(handled.waitFor(1, dailykit::kAll));
    }
};

// ------------------------------------------------------------ activities

// Two detail screens of one activity, one pushed over the other.
class ActivityHosts : public HostsIn<gamekit::World> {
    LMRGameViewController* screens[2] = {nullptr, nullptr};

public:
    void show() override {
        game::install();
        w.api.on("GET", "/comment", FakeReply::json(comments::page(comments::commentsFrom(20, 3))));
        w.api.on("POST", "/api/updateActivityLike", FakeReply::json(kOk));
        serverSays(false, 3);
        reply(0);
        reply(1);
        w.api.clearLog();
    }
    void tap(int side) override { screens[side]->likedTap(); }
    bool liked(int side) override { return screens[side]->activityLiked(); }
    std::optional<qint64> count(int side) override { return screens[side]->activityInfoModel()->like; }
    Write write(int) override {
        // Like and unlike send the same request.
        return {"/api/updateActivityLike", false, [](const RecordedRequest& r, bool) {
                    QStringList keys = r.formKeys();
                    keys.sort();
                    QCOMPARE(keys, (QStringList{"aid", "ak", "channel", "dk", "os", "v"}));
                    QCOMPARE(r.formValue("aid"), QString("9"));
                    QCOMPARE(r.formValue("ak"), QString("AK-LIKE"));
                }};
    }
    std::optional<reactions::State> stored() override {
        return reactions::Store::shared().state(core::ActivityId("9"));
    }
    qint64 serverCount() const override { return 3; }
    void serverSays(bool liked, qint64 count) override {
        w.api.on("GET", "/activity/detail",
                 FakeReply::json(comments::envelope(QJsonObject{{"id", 9},
                                                                {"title", QStringLiteral("春日插画大赛")},
                                                                {"image", ""},
                                                                {"status", 1},
                                                                {"like", count},
                                                                {"liked", liked ? 1 : 0},
                                                                {"type", 3}})));
    }
    // The activity opened again on the side's place in the stack: its detail
    // arrives when it loads.
    void reply(int side) override {
        testsupport::HandledReplies handled;
        auto* screen = w.push<LMRGameViewController>("LMRGameViewController", {{"activityID", 9}});
        QVERIFY(screen);
        QVERIFY(handled.waitFor(1, "/activity/detail"));
        QCoreApplication::processEvents();
        platform::Scheduler::instance().advance(400);
        QVERIFY(screen->activityInfoModel());
        screens[side] = screen;
    }
    int keptLikes() override {
        const QString key = QString::fromLatin1(LMRConstant::KeyActivityLiked);
        return heldAndCached(
            reactions::Store::shared().likedRecords<LMRActivityLikedModel>(reactions::Kind::Activity).size(),
            CacheManager::objectArrayForKey(key).toList().size());
    }
};

std::unique_ptr<Hosts> makeHosts(const QString& name) {
    if (name == "album") return std::make_unique<AlbumHosts>();
    if (name == "leaderboard") return std::make_unique<LeaderboardHosts>();
    if (name == "liked albums") return std::make_unique<LikedScreenHosts>();
    if (name == "painting") return std::make_unique<PaintingHosts>();
    if (name == "daily post") return std::make_unique<DailyHosts>();
    if (name == "original album") return std::make_unique<OriginalAlbumHosts>();
    if (name == "activity") return std::make_unique<ActivityHosts>();
    return {};
}

// The writes the server received: pictures and pages are read meanwhile.
int posts(const testsupport::FakeApi& api) {
    int n = 0;
    for (const RecordedRequest& r : api.requests())
        n += r.method == "POST";
    return n;
}

// The sign-in screen, presented from any screen of the stack.
bool asksToSignIn(platform::NavigationController* nav) {
    platform::ViewController* presented = nav->presentedViewController();
    for (auto* screen : nav->viewControllers())
        if (!presented) presented = screen->presentedViewController();
    auto* stack = qobject_cast<platform::NavigationController*>(presented);
    return stack && shell::screenNameOf(stack->viewControllers().value(0)) == "LMRLoginViewController";
}

} // namespace

Q_DECLARE_METATYPE(Case)

class LikeHostsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Hosts> hosts;

    // Both hosts show the thing liked or not, liked by `count`.
    void bothShow(bool liked, qint64 count, const char* when) {
        for (int side : {0, 1}) {
            QVERIFY2(hosts->liked(side) == liked,
                     qPrintable(
                         QString("%1: side %2 shows %3liked").arg(when).arg(side).arg(liked ? "not " : "")));
            const auto shown = hosts->count(side);
            QVERIFY2(!shown || *shown == count,
                     qPrintable(
                         QString("%1: side %2 shows %3, not %4").arg(when).arg(side).arg(*shown).arg(count)));
        }
        hosts->recordsHold({liked, count});
    }
    void bothShow(const reactions::State& state, const char* when) {
        bothShow(state.liked, state.count, when);
    }
    // Waits for the `n`th write of a tapped host and checks it.
    void sent(const Write& write, int n, bool liked) {
        testsupport::World& w = hosts->world();
        QVERIFY(w.api.waitFor(n, write.path));
        write.check(w.api.last(write.path), liked);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(w.api.count("/user/atk"), write.token ? n : 0);
    }

private slots:
    void init() { reactions::Store::shared().clear(); }
    void cleanup() { hosts.reset(); }

    void aTapOnEveryLikeHost_data() {
        QTest::addColumn<QString>("thing");
        QTest::addColumn<int>("side");
        QTest::addColumn<Case>("kase");
        const struct {
            const char* thing;
            int side;
            const char* host;
            bool sends;
        } hostRows[] = {
            {"album", 0, "album card", true},
            {"album", 1, "album viewer", true},
            {"leaderboard", 0, "leaderboard row", true},
            {"liked albums", 0, "liked screen", true},
            {"liked albums", 1, "a card of a liked screen's album", true},
            {"painting", 0, "painting card", true},
            {"painting", 1, "painting header", true},
            {"daily post", 0, "daily cell", true},
            {"daily post", 1, "daily detail", true},
            {"original album", 0, "original album tile", true},
            {"original album", 1, "original album header", false},
            {"activity", 1, "activity", true},
        };
        const struct {
            Case kase;
            const char* name;
            bool needsWrite;
        } cases[] = {
            {Case::SignedOut, "signed out", false},
            {Case::LikeAndUnlike, "like and unlike", false},
            {Case::Across, "like here, unlike on the other host", false},
            {Case::FloorAtZero, "unlike at 0", false},
            {Case::Accepted, "a page after an accepted like", false},
            {Case::Refused, "a page after a refused like", true},
            {Case::Failed, "a page after a failed like", true},
            {Case::Unanswered, "a page during an unanswered like", true},
        };
        for (const auto& h : hostRows)
            for (const auto& c : cases) {
                if (!h.sends && c.needsWrite) continue;
                // The liked screen shows no count, and its heart only unlikes.
                const bool liked = QLatin1String(h.thing) == QLatin1String("liked albums");
                if (liked && h.side == 0 && c.kase == Case::FloorAtZero) continue;
                if (liked && h.side == 1 && c.kase == Case::Across) continue;
                QTest::addRow("%s: %s", h.host, c.name) << QString(h.thing) << h.side << c.kase;
            }
    }
    void aTapOnEveryLikeHost() {
        QFETCH(QString, thing);
        QFETCH(int, side);
        QFETCH(Case, kase);
        hosts = makeHosts(thing);
        QVERIFY(hosts);
        testsupport::World& w = hosts->world();
        if (kase != Case::SignedOut) kit::World::signIn("AK-LIKE");
        hosts->show();
        if (QTest::currentTestFailed()) return;
        const bool start = hosts->startsLiked();
        const qint64 before = hosts->serverCount();
        const qint64 tappedCount = start ? before - 1 : before + 1;
        const int keptBefore = hosts->keptLikes();
        bothShow(start, before, "at first");
        const Write write = hosts->write(side);
        const bool daily = thing == "daily post";

        switch (kase) {
        case Case::SignedOut:
            hosts->tap(side);
            QVERIFY(asksToSignIn(hosts->nav()));
            bothShow(start, before, "after the tap");
            QVERIFY(!hosts->stored());
            QCOMPARE(hosts->keptLikes(), keptBefore);
            QVERIFY(w.api.waitForQuiet());
            QCOMPARE(posts(w.api), 0);
            break;

        case Case::LikeAndUnlike:
            // Each tap moves the count once, on both hosts, before any answer.
            hosts->tap(side);
            bothShow(!start, tappedCount, "after a tap");
            if (keptBefore >= 0) QCOMPARE(hosts->keptLikes(), start ? keptBefore - 1 : keptBefore + 1);
            if (!write.path.isEmpty()) sent(write, 1, !start);
            if (start && side == 0) break; // the liked screen's heart only unlikes: its row is gone
            hosts->tap(side);
            bothShow(start, before, "after a second tap");
            if (keptBefore >= 0) QCOMPARE(hosts->keptLikes(), keptBefore);
            if (!write.path.isEmpty()) sent(write, 2, start);
            if (!write.path.isEmpty()) QVERIFY(w.handled.waitFor(2, write.path));
            QVERIFY(w.api.waitForQuiet());
            if (write.path.isEmpty()) QCOMPARE(posts(w.api), 0);
            bothShow(start, before, "after the answers");
            break;

        case Case::Across: {
            // A tap on one host shows on the other, whose tap takes it back.
            const Write other = hosts->write(1 - side);
            hosts->tap(side);
            bothShow(!start, tappedCount, "after a tap");
            hosts->tap(1 - side);
            bothShow(start, before, "after the other host's tap");
            if (keptBefore >= 0) QCOMPARE(hosts->keptLikes(), keptBefore);
            QStringList states; // each write waits for its own token: either may arrive first
            if (!write.path.isEmpty()) states << (start ? "0" : "1");
            if (!other.path.isEmpty()) states << (start ? "1" : "0");
            const QString path = write.path.isEmpty() ? other.path : write.path;
            if (!path.isEmpty()) QVERIFY(w.handled.waitFor(int(states.size()), path));
            QVERIFY(w.api.waitForQuiet());
            QStringList sentStates;
            for (const RecordedRequest& r : w.api.requests())
                if (r.method == "POST" && r.path != "/user/atk") sentStates << r.param("liked");
            if (thing == "activity") states = sentStates; // like and unlike send the same
            states.sort();
            sentStates.sort();
            QCOMPARE(sentStates, states);
            bothShow(start, before, "after the answers");
            break;
        }

        case Case::FloorAtZero: {
            // Liked by 0, as another screen may have left it.
            if (thing == "album" || thing == "leaderboard" || thing == "liked albums")
                reactions::Store::shared().put(core::AlbumId("9"), {true, 0});
            else if (thing == "painting")
                reactions::Store::shared().put(core::PaintingId("5"), {true, 0});
            else if (thing == "daily post")
                reactions::Store::shared().put(core::PostId("77"), {true, 0});
            else if (thing == "original album")
                reactions::Store::shared().put(core::OriginalAlbumId("49"), {true, 0});
            else
                reactions::Store::shared().put(core::ActivityId("9"), {true, 0});
            bothShow(true, 0, "liked by 0");
            hosts->tap(side);
            bothShow(false, 0, "unliked");
            if (!write.path.isEmpty()) sent(write, 1, false);
            break;
        }

        case Case::Accepted: {
            // Taken: the tap stays; the next page is the server's word, which
            // the store takes (here the count has moved on meanwhile).
            testsupport::HandledReplies handled;
            hosts->tap(side);
            if (!write.path.isEmpty()) QVERIFY(handled.waitFor(1, write.path));
            bothShow(!start, tappedCount, "taken");
            hosts->serverSays(!start, 30);
            hosts->reply(side);
            bothShow(hosts->truth(!start, 30), "the page after");
            hosts->reply(1 - side);
            bothShow(hosts->truth(!start, 30), "the other side's page after");
            break;
        }

        case Case::Refused:
        case Case::Failed: {
            // Not taken: the state and count from before the tap come back on
            // both hosts (a daily post keeps its tap until the next page);
            // nothing is sent again, and the next page is the truth.
            w.api.on("POST", write.path,
                     kase == Case::Refused
                         ? FakeReply::json(testsupport::envelope(QJsonValue(), 0, QStringLiteral("点赞失败")))
                         : FakeReply{200, {}, "application/json", 0, true});
            testsupport::HandledReplies handled;
            hosts->tap(side);
            QVERIFY(handled.waitFor(1, write.path));
            if (daily)
                bothShow(!start, tappedCount, "refused, kept until the next page");
            else
                bothShow(start, before, "refused, back as before");
            if (keptBefore >= 0) QCOMPARE(hosts->keptLikes(), keptBefore);
            QVERIFY(w.api.waitForQuiet());
            QCOMPARE(w.api.count(write.path), 1);
            hosts->serverSays(start, 30);
            hosts->reply(side);
            bothShow(hosts->truth(start, 30), "the page after");
            break;
        }

        case Case::Unanswered: {
            // While the write is out, a page that still says the old state
            // leaves the tap shown everywhere; the answer then keeps it.
            std::promise<void> release;
            std::shared_future<void> released = release.get_future().share();
            w.api.on("POST", write.path, [released](const RecordedRequest&) {
                released.wait();
                return FakeReply::json(kOk);
            });
            testsupport::HandledReplies handled;
            hosts->tap(side);
            QVERIFY(w.api.waitFor(1, write.path));
            hosts->serverSays(start, 30);
            hosts->reply(side);
            bothShow(!start, tappedCount, "a page while the write is out");
            hosts->reply(1 - side);
            bothShow(!start, tappedCount, "the other side's page while the write is out");
            if (keptBefore >= 0) QCOMPARE(hosts->keptLikes(), start ? keptBefore - 1 : keptBefore + 1);
            release.set_value();
            QVERIFY(handled.waitFor(1, write.path));
            bothShow(!start, tappedCount, "taken");
            hosts->serverSays(!start, 30);
            hosts->reply(side);
            bothShow(hosts->truth(!start, 30), "the page after");
            break;
        }
        }
    }
};

LUMORA_TEST(LikeHostsTest)
#include "tst_like_hosts.moc"
