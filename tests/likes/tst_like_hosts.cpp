#include "community/CommentsTestKit.h"
#include "daily_news/DetailTestKit.h"
#include "game/GameTestKit.h"
#include "originals/OriginalsTestKit.h"
#include "pictures/AlbumsTestKit.h"

#include "core/LikeStore.h"
#include "daily_news/LMRDailyLists.h"
#include "daily_news/LMRDalilyCollectionViewCell.h"
#include "game/GameModule.h"
#include "game/LMRGameViewController.h"
#include "game/LikedActivities.h"
#include "originals/LMROriginalAlbumCollectionView.h"
#include "originals/LMROriginalAlbumDetailViewController.h"
#include "originals/LMROriginalPaintingCollectionView.h"
#include "originals/LMROriginalPaintingViewController.h"
#include "originals/LMRPaintingDetailCollectionHeaderView.h"
#include "originals/OriginalLikes.h"
#include "pictures/LMRLikedModel.h"
#include "pictures/LMRPhotoAlbumHelper.h"
#include "pictures/LMRPhotoBrowserViewController.h"
#include "platform/ui/Button.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/Label.h"
#include "shell/ScreenRegistry.h"
#include "support/HandledReplies.h"
#include "support/TestRegistry.h"

using testsupport::FakeReply;
using testsupport::RecordedRequest;

// Every screen that shows a like button, each on its real screen against the
// fake server, with a second host of the same thing beside it: what a tap
// shows on both, what it sends, and what a refused or failed write leaves.
namespace {

enum class Case { SignedOut, LikeAndUnlike, FloorAtZero, Refused, Failed };

// What a host sends for a tap; an empty path: nothing.
struct Write {
    QString path;
    bool token = false; // a write token is asked for first
    // The parameters of the write for a tap that leaves the thing `liked`.
    std::function<void(const RecordedRequest&, bool liked)> check;
};

// Two hosts of one thing, shown on screens of one navigation stack. Side 0 is
// on the root screen, side 1 on a screen pushed over it.
class Hosts {
public:
    virtual ~Hosts() = default;
    virtual testsupport::World& world() = 0;
    virtual platform::NavigationController* nav() = 0;
    // Shows both hosts, the thing not liked and liked by serverCount().
    virtual void show() = 0;
    virtual void tap(int side) = 0;
    virtual bool liked(int side) = 0;
    virtual qint64 count(int side) = 0;
    virtual Write write(int side) = 0;
    virtual likes::Kind kind() const = 0;
    virtual QString id() const = 0;
    virtual qint64 serverCount() const = 0;
    // How many things the user's liked list holds where the hosts keep one
    // (held and cached alike; -2 when the two differ), else -1.
    virtual int keptLikes() { return -1; }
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

// An album's card on the latest list and the album's viewer opened from it.
class AlbumHosts : public HostsIn<albums::World> {
    QPointer<LMRPhotoBrowserViewController> viewer;

    LMRPhotoListCollectionViewCell* card() { return w.cell(0); }

public:
    void show() override {
        w.api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":1,"atk":"tok"})")));
        w.api.on("POST", "/like", FakeReply::json(kOk));
        w.api.on("GET", "/picture/special", FakeReply::json(albums::page({albums::album(9, 900, "4", 0)})));
        const QString base = platform::Configuration::instance().apiBase();
        w.api.on("GET", "/picture/imageList",
                 FakeReply::json(QJsonDocument(QJsonObject{{"code", 1},
                                                           {"id", 9},
                                                           {"title", "九号图集"},
                                                           {"coverImage", base + "/img/1.jpg"},
                                                           {"like", 4},
                                                           {"liked", 0},
                                                           {"images", QJsonArray{base + "/img/2.jpg"}}})));
        w.showList();
        w.list->loadDataWithURL();
        QVERIFY(w.settled());
        viewer = qobject_cast<LMRPhotoBrowserViewController*>(shell::ScreenRegistry::make(
            "LMRPhotoBrowserViewController",
            {{"dataID", "9"}, {"listModel", platform::recordVariant(w.list->dataArray().first())}}));
        QVERIFY(viewer);
        w.nav->pushViewController(viewer, false);
        QVERIFY(QTest::qWaitFor([this] { return viewer && viewer->detailModel(); }));
        platform::Scheduler::instance().advance(1000);
        w.api.clearLog();
    }
    void tap(int side) override { side ? viewer->likedTap() : card()->tapLiked(); }
    bool liked(int side) override {
        return side ? viewer->likedBtn()->image() == platform::Images::named("liked-red-big")
                    : card()->liked();
    }
    qint64 count(int side) override {
        return side ? viewer->shownLike().count : card()->likedLabel->text().toLongLong();
    }
    Write write(int) override {
        return {"/like", true, [](const RecordedRequest& r, bool liked) {
                    QCOMPARE(r.formKeys(), (QStringList{"id", "liked", "t", "type"}));
                    QCOMPARE(r.formValue("id"), QString("9"));
                    QCOMPARE(r.formValue("liked"), QString(liked ? "1" : "0"));
                    QCOMPARE(r.formValue("type"), QString("4"));
                }};
    }
    likes::Kind kind() const override { return likes::Kind::Album; }
    QString id() const override { return "9"; }
    qint64 serverCount() const override { return 4; }
    int keptLikes() override {
        const auto held = LMRPhotoAlbumHelper::likedRecords().size();
        // The viewer holds the list's record of the album while it is liked.
        if (bool(viewer->likedModel()) != (held > 0)) return -2;
        return heldAndCached(held, CacheManager::records<LMRLikedModel>(LMRConstant::KeyUserLiked).size());
    }
};

// A painting's card on the feed and the painting's detail header.
class PaintingHosts : public HostsIn<originals_kit::World> {
    LMROriginalPaintingViewController* feed = nullptr;
    LMRPaintingDetailCollectionHeaderView* header = nullptr;

    LMROriginalPaintingCollectionViewCell* card() {
        return cellAt<LMROriginalPaintingCollectionViewCell>(feed->paintingCollectionView(), 0);
    }

public:
    void show() override {
        w.api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":1,"atk":"tok"})")));
        w.api.on("POST", "/like", FakeReply::json(kOk));
        const QJsonObject painting = originals_kit::painting(5, "x", 3, 0);
        w.api.on("GET", "/painting/originalList", FakeReply::json(originals_kit::page({painting})));
        feed = new LMROriginalPaintingViewController;
        w.showScreen(feed);
        feed->view();
        QVERIFY(QTest::qWaitFor(
            [this] { return feed->paintingCollectionView()->originalPaintingArray().size() == 1; }));
        auto* screen = new platform::ViewController;
        w.nav->pushViewController(screen, false);
        header = new LMRPaintingDetailCollectionHeaderView(screen->view());
        const auto detail = std::make_shared<LMROriginalDetailModel>(painting.toVariantMap());
        header->setGeometry(0, 0, platform::Screen::width(),
                            int(LMRPaintingDetailCollectionHeaderView::headerHeight(*detail)));
        header->show();
        header->setOriginalDetailModel(detail);
        w.api.clearLog();
    }
    void tap(int side) override { side ? header->likeTap() : card()->tapLiked(); }
    bool liked(int side) override { return side ? header->patintingLiked() : card()->liked(); }
    qint64 count(int side) override {
        return plusCount(side ? header->likeCountLabel : card()->likedQuantityLabel);
    }
    Write write(int) override {
        return {"/like", true, [](const RecordedRequest& r, bool liked) {
                    QCOMPARE(r.param("id"), QString("5"));
                    QCOMPARE(r.param("liked"), QString(liked ? "1" : "0"));
                    QCOMPARE(r.param("type"), QString("1"));
                    QVERIFY(r.param("dk").isEmpty());
                }};
    }
    likes::Kind kind() const override { return likes::Kind::Painting; }
    QString id() const override { return "5"; }
    qint64 serverCount() const override { return 3; }
};

// A post's cell on the everyday list and the post's detail screen.
class DailyHosts : public HostsIn<detailkit::World> {
    LMRDailyAllCollectionView* list = nullptr;

    LMRDalilyCollectionViewCell* cell() { return cellAt<LMRDalilyCollectionViewCell>(list, 0); }

public:
    void show() override {
        w.api.on("GET", dailykit::kAll, FakeReply::json(dailykit::page({dailykit::post(77, "x", 7, 0, 2)})));
        list = w.show<LMRDailyAllCollectionView>();
        list->loadPage(0, false);
        QVERIFY(w.settled(list));
        QVERIFY(w.open(detailkit::detail(77, "x", 1001, 7, 0)));
        w.api.clearLog();
    }
    void tap(int side) override { side ? w.header()->likedBtnTap() : cell()->tapLiked(); }
    bool liked(int side) override {
        return side ? w.header()->likeImageName() == "game-liked-red"
                    : cell()->likedImageView()->image() == platform::Images::named("liked-red-small");
    }
    qint64 count(int side) override {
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
    likes::Kind kind() const override { return likes::Kind::DailyPost; }
    QString id() const override { return "77"; }
    qint64 serverCount() const override { return 7; }
};

// An album's tile on the original albums' list and the album's detail header
// (whose tap sends nothing).
class OriginalAlbumHosts : public HostsIn<originals_kit::World> {
    LMROriginalAlbumViewController* screen = nullptr;
    LMROriginalAlbumDetailCollectionHeader* header = nullptr;

    LMROriginalAlbumCollectionViewCell* tile() {
        return cellAt<LMROriginalAlbumCollectionViewCell>(screen->collectionView(), 1);
    }

public:
    void show() override {
        w.api.on("POST", "/painting/liked", FakeReply::json(kOk));
        w.api.on("GET", "/painting/originalList",
                 FakeReply::json(originals_kit::page(originals_kit::paintingsFrom(50, 3))));
        screen = new LMROriginalAlbumViewController;
        w.showScreen(screen);
        QVERIFY(w.api.waitForAnswered(1, "/painting/originalList"));
        QVERIFY(
            QTest::qWaitFor([this] { return screen->collectionView()->requestStatus() == LoadState::Idle; }));
        QVERIFY(tile());
        auto* above = new platform::ViewController;
        w.nav->pushViewController(above, false);
        header = new LMROriginalAlbumDetailCollectionHeader(above->view());
        auto detail = std::make_shared<LMROriginalDetailModel>(originals_kit::painting(49).toVariantMap());
        detail->oid = "049"; // the same album as the tile's "49"
        header->setOriginalDetailModel(detail);
        header->show();
        w.api.clearLog();
    }
    void tap(int side) override { side ? header->likeBtnClick() : tile()->tapLiked(); }
    bool liked(int side) override { return side ? header->albumLiked() : tile()->liked(); }
    qint64 count(int side) override {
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
    likes::Kind kind() const override { return originals::kAlbumLikes; }
    QString id() const override { return originals::albumKey("49"); }
    qint64 serverCount() const override { return 3; }
};

// Two detail screens of one activity, one pushed over the other.
class ActivityHosts : public HostsIn<gamekit::World> {
    LMRGameViewController* screens[2] = {nullptr, nullptr};

public:
    void show() override {
        game::install();
        w.api.on("GET", "/activity/detail",
                 FakeReply::json(comments::envelope(QJsonObject{{"id", 9},
                                                                {"title", QStringLiteral("春日插画大赛")},
                                                                {"image", ""},
                                                                {"status", 1},
                                                                {"like", 3},
                                                                {"liked", 0},
                                                                {"type", 3}})));
        w.api.on("GET", "/comment", FakeReply::json(comments::page(comments::commentsFrom(20, 3))));
        w.api.on("POST", "/api/updateActivityLike", FakeReply::json(kOk));
        for (int side : {0, 1}) {
            testsupport::HandledReplies handled;
            screens[side] = w.push<LMRGameViewController>("LMRGameViewController", {{"activityID", 9}});
            QVERIFY(screens[side]);
            QVERIFY(handled.waitFor(1, "/activity/detail"));
            QVERIFY(w.api.waitForAnswered(side + 1, "/comment"));
            QCoreApplication::processEvents();
            platform::Scheduler::instance().advance(400);
            QVERIFY(screens[side]->activityInfoModel());
        }
        w.api.clearLog();
    }
    void tap(int side) override { screens[side]->likedTap(); }
    bool liked(int side) override { return screens[side]->activityLiked(); }
    qint64 count(int side) override { return screens[side]->activityInfoModel()->like; }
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
    likes::Kind kind() const override { return likes::Kind::Activity; }
    QString id() const override { return "9"; }
    qint64 serverCount() const override { return 3; }
    int keptLikes() override {
        return heldAndCached(game::LikedActivities::shared().records().size(),
                             CacheManager::objectArrayForKey(LMRConstant::KeyActivityLiked).toList().size());
    }
};

std::unique_ptr<Hosts> makeHosts(const QString& name) {
    if (name == "album") return std::make_unique<AlbumHosts>();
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
    void bothShow(bool liked, qint64 count) {
        for (int side : {0, 1}) {
            QVERIFY2(hosts->liked(side) == liked, qPrintable(QString("side %1").arg(side)));
            QVERIFY2(
                hosts->count(side) == count,
                qPrintable(QString("side %1 shows %2, not %3").arg(side).arg(hosts->count(side)).arg(count)));
        }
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
    void init() { likes::Store::shared().clear(); }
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
            {Case::FloorAtZero, "unlike at 0", false},
            {Case::Refused, "refused", true},
            {Case::Failed, "failed", true},
        };
        for (const auto& h : hostRows)
            for (const auto& c : cases)
                if (h.sends || !c.needsWrite)
                    QTest::addRow("%s: %s", h.host, c.name) << QString(h.thing) << h.side << c.kase;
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
        const qint64 before = hosts->serverCount();
        bothShow(false, before);
        const Write write = hosts->write(side);

        switch (kase) {
        case Case::SignedOut:
            hosts->tap(side);
            QVERIFY(asksToSignIn(hosts->nav()));
            bothShow(false, before);
            QVERIFY(!likes::Store::shared().state(hosts->kind(), hosts->id()));
            QVERIFY(hosts->keptLikes() <= 0 && hosts->keptLikes() != -2);
            QVERIFY(w.api.waitForQuiet());
            QCOMPARE(posts(w.api), 0);
            break;

        case Case::LikeAndUnlike:
            // Each tap moves the count once, on both hosts, before any answer.
            hosts->tap(side);
            bothShow(true, before + 1);
            if (hosts->keptLikes() != -1) QCOMPARE(hosts->keptLikes(), 1);
            if (!write.path.isEmpty()) sent(write, 1, true);
            hosts->tap(side);
            bothShow(false, before);
            if (hosts->keptLikes() != -1) QCOMPARE(hosts->keptLikes(), 0);
            if (!write.path.isEmpty()) sent(write, 2, false);
            QVERIFY(w.api.waitForQuiet());
            if (write.path.isEmpty()) QCOMPARE(posts(w.api), 0);
            bothShow(false, before);
            break;

        case Case::FloorAtZero:
            // Liked by 0, as another screen may have left it.
            likes::Store::shared().put(hosts->kind(), hosts->id(), {true, 0});
            bothShow(true, 0);
            hosts->tap(side);
            bothShow(false, 0);
            if (!write.path.isEmpty()) sent(write, 1, false);
            break;

        case Case::Refused:
        case Case::Failed:
            // The answer is not read: the tap's state stays, on the device
            // and on both hosts, and nothing is sent again.
            w.api.on("POST", write.path,
                     kase == Case::Refused
                         ? FakeReply::json(testsupport::envelope(QJsonValue(), 0, QStringLiteral("点赞失败")))
                         : FakeReply{200, {}, "application/json", 0, true});
            hosts->tap(side);
            QVERIFY(w.api.waitForAnswered(1, write.path));
            QVERIFY(w.api.waitForQuiet());
            QCoreApplication::processEvents();
            bothShow(true, before + 1);
            QCOMPARE(w.api.count(write.path), 1);
            break;
        }
    }
};

LUMORA_TEST(LikeHostsTest)
#include "tst_like_hosts.moc"
