/*
 * Tests the paging of lists against a fake HTTP server and a fresh cache: when a scrolled or
 * pulled view should load more or refresh, how a reply body yields its `data` items, and which
 * paging keys a last item gives. Table-driven rows drive `PagedList<Item>` through first and next
 * pages, recording for each reply the outcome passed to the callback, the status, the end flag,
 * the shown items and the cached records. Each case starts a fresh home and fake API, and waits
 * for the asynchronous answer with `qWaitFor` before checking state. The last case checks that
 * superseded, cleared or ownerless requests never reach the callback or the list.
 */
#include "core/CacheManager.h"
#include "core/Coerce.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/ui/ScrollView.h"
#include "shell/Function.h"
#include "shell/ListPaging.h"
#include "support/FakeApi.h"
#include "support/HandledReplies.h"
#include "support/ListTestHelpers.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using shell::ListPaging;
using testsupport::FakeReply;

// These declarations let the test tables hold an optional item list and an outcome as column types
// for `QFETCH`.
Q_DECLARE_METATYPE(std::optional<QVariantList>)
Q_DECLARE_METATYPE(ListPaging::Outcome)

namespace {
// A record of a paged list: an id and a time, both paging keys.
class Item : public platform::Codable {
public:
    static constexpr const char* ClassName = "ListPagingTestItem";
    Item() = default;
    // Missing keys still coerce through `coerce::toInt`, so an item built from only an id, as the
    // cached 7 and 6 are, gets a time of 0.
    explicit Item(const QVariantMap& json)
        : id(coerce::toInt(json.value("id"))), time(coerce::toInt(json.value("time"))) {}
    QString className() const override { return ClassName; }
    // Encoding and decoding use the same two keys, so a record saved to the cache comes back with
    // its id and time.
    void encodeWithCoder(platform::KeyedEncoder& coder) const override {
        coder.encodeInteger("id", id);
        coder.encodeInteger("time", time);
    }
    void initWithCoder(const platform::KeyedDecoder& coder) override {
        id = coder.decodeInteger("id");
        time = coder.decodeInteger("time");
    }
    qint64 id = 0;
    qint64 time = 0;
};

const QString kCacheKey = QStringLiteral("KeyPagingTest");
const QString kItemsPath = QStringLiteral("/items");

// Each item's time is its id times 100, so id 8 carries time 800, which the next-page request must
// echo as `lastTime`. `code` defaults to 1, the value the paging treats as a success.
QByteArray itemsReply(const QList<int>& ids, int code = 1) {
    QJsonArray data;
    for (int id : ids)
        data.append(QJsonObject{{"id", id}, {"time", id * 100}});
    return testsupport::envelope(data, code);
}

// `raw` picks the client's response mode: Raw reads any body, while Json is the client that turns
// away non-JSON bodies in the reply tables.
ListPaging::Request get(const QString& url, const QVariantMap& parameters = {}, bool raw = false) {
    return ListPaging::request(
        {.name = "items",
         .url = url,
         .mode = raw ? HTTPRequestClient::ResponseMode::Raw : HTTPRequestClient::ResponseMode::Json},
        parameters);
}

// Reduces items to their ids so lists and cache contents can be compared as plain values.
QList<qint64> idsOf(const QList<std::shared_ptr<Item>>& items) {
    QList<qint64> ids;
    for (const auto& item : items)
        ids << item->id;
    return ids;
}
} // namespace

class ListPagingTest : public QObject {
    Q_OBJECT
private slots:
    // The registration under `ClassName` has to come before any case saves or reads `Item` records
    // through the cache.
    void initTestCase() { platform::CodableRegistry::add<Item>(Item::ClassName); }

    // Offsets are given as the distance from the end of 2000 pt of content
    // to the bottom of the list.
    void loadMoreTest_data() {
        // The 1, 2 and 3 in the `status` column follow the row names: 1 is loading, 3 comes after
        // a failure and 2 is the ordinary state.
        QTest::addColumn<double>("fromEnd");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("noMore");
        QTest::addColumn<bool>("loads");
        QTest::newRow("far from the end") << 400.0 << 2 << false << false;
        QTest::newRow("exactly 200 from the end") << 200.0 << 2 << false << false;
        // The 199 row loads while the 200 row does not, so a load needs strictly less than 200 pt
        // left below the view.
        QTest::newRow("within 200") << 199.0 << 2 << false << true;
        QTest::newRow("past the end") << -50.0 << 2 << false << true;
        QTest::newRow("loading") << 100.0 << 1 << false << false;
        QTest::newRow("after a failure") << 100.0 << 3 << false << true;
        QTest::newRow("at the end of the list") << 100.0 << 2 << true << false;
        // 2000 − 600 − 1800 is negative, so the offset is clamped to 0 and the view sits at the
        // top, far from the end.
        QTest::newRow("at the top of a short list") << 1800.0 << 2 << false << false;
    }
    void loadMoreTest() {
        QFETCH(double, fromEnd);
        QFETCH(int, status);
        QFETCH(bool, noMore);
        QFETCH(bool, loads);
        platform::ScrollView list;
        list.resize(375, 600);
        list.setContentSize(QSizeF(375, 2000));
        // With 600 pt of bounds, a `fromEnd` of 400 gives an offset of 2000 − 600 − 400 = 1000,
        // and −50 gives 1450, scrolled past the end.
        const double offset = qMax(0.0, 2000 - list.boundsSize().height() - fromEnd);
        list.setContentOffset(QPointF(0, offset));
        ListPaging paging;
        paging.setStatus(ListPaging::Status(status));
        paging.setNoMore(noMore);
        QCOMPARE(paging.shouldLoadMore(list), loads);
    }

    void refreshControlTest_data() {
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("refreshes");
        // The cut-off is 108 pt above the top: −107 does not refresh and −108 does. A pull while
        // loading is ignored, and one after a failure is allowed.
        QTest::newRow("107 beyond the top") << -107.0 << 2 << false;
        QTest::newRow("108") << -108.0 << 2 << true;
        QTest::newRow("further, after a failure") << -150.0 << 3 << true;
        QTest::newRow("while loading") << -150.0 << 1 << false;
    }
    void refreshControlTest() {
        QFETCH(double, offset);
        QFETCH(int, status);
        QFETCH(bool, refreshes);
        platform::ScrollView list;
        list.resize(375, 600);
        list.setContentOffset(QPointF(0, offset));
        ListPaging paging;
        paging.setStatus(ListPaging::Status(status));
        QCOMPARE(paging.shouldRefreshAfterDrag(list), refreshes);
    }

    void payloadOfAReply_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QVariantList>>("items");
        // Elements of `data` pass through as they are, maps and plain numbers alike, and `code` is
        // not checked here.
        QTest::newRow("items") << QByteArray(R"({"code":1,"data":[{"id":1},2]})")
                               << std::optional<QVariantList>(QVariantList{QVariantMap{{"id", 1}}, 2});
        QTest::newRow("code not looked at")
            << QByteArray(R"({"code":0,"data":[3]})") << std::optional<QVariantList>(QVariantList{3});
        QTest::newRow("empty list") << QByteArray(R"({"data":[]})")
                                    << std::optional<QVariantList>(QVariantList{});
        // A null or missing `data` reads as an empty list. `data` that is an object, a body that
        // is not JSON, a top-level array and an empty body all give no list at all.
        QTest::newRow("null") << QByteArray(R"({"data":null})")
                              << std::optional<QVariantList>(QVariantList{});
        QTest::newRow("no data") << QByteArray(R"({"code":0,"msg":"x"})")
                                 << std::optional<QVariantList>(QVariantList{});
        QTest::newRow("data an object")
            << QByteArray(R"({"data":{"id":1}})") << std::optional<QVariantList>();
        QTest::newRow("not JSON") << QByteArray("<html>") << std::optional<QVariantList>();
        QTest::newRow("a JSON array") << QByteArray("[1]") << std::optional<QVariantList>();
        QTest::newRow("nothing") << QByteArray() << std::optional<QVariantList>();
    }
    void payloadOfAReply() {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QVariantList>, items);
        // Only the presence of a result is compared first, so the absent rows never dereference
        // `got`.
        const auto got = requests::dataItems(ReplyEnvelope::parse(body));
        QCOMPARE(got.has_value(), items.has_value());
        if (items) QCOMPARE(*got, *items);
    }

    void pagingKeysOfTheLastItem() {
        // With two arguments both keys are set and the time is stored as a `qlonglong`. The id
        // keeps the type it was given, so a text id stays text.
        QCOMPARE(ListPaging::pagingKeys("19", 800),
                 (QVariantMap{{"lastId", "19"}, {"lastTime", qlonglong(800)}}));
        // The one-argument form sends only `lastId`, with no `lastTime`.
        QCOMPARE(ListPaging::pagingKeys(42), (QVariantMap{{"lastId", 42}}));
    }

    // One first page over a list showing its cached [7, 6]: what each reply
    // leaves of the state, the end flag, the items and the cache, read by a
    // client that takes only JSON and by one that reads any body.
    void aReplyUnderEachSetting_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<ListPaging::Refused>("refused");
        QTest::addColumn<QList<bool>>("clients"); // raw replies or not
        QTest::addColumn<ListPaging::Outcome>("outcome");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("noMore");
        QTest::addColumn<QList<qint64>>("ids"); // shown and cached
        using R = ListPaging::Refused;
        using O = ListPaging::Outcome;
        // `kept` is the cache the list shows before the reply. Rows that refuse or fail expect it
        // left in place, both on screen and in the cache.
        const QList<qint64> kept{7, 6};
        const QList<bool> both{false, true}, jsonOnly{false}, rawOnly{true};
        // A `code` 1 reply with items replaces the cached items whatever the `Refused` setting. An
        // empty list or a null `data` also counts as a page, but it sets the end flag and empties
        // the list and the cache.
        QTest::newRow("code 1 with items") << FakeReply::json(itemsReply({1, 2})) << R::Fails << both
                                           << O::Page << 2 << false << QList<qint64>{1, 2};
        QTest::newRow("code 1, empty data") << FakeReply::json(itemsReply({})) << R::StaysIdle << both
                                            << O::Page << 2 << true << QList<qint64>{};
        QTest::newRow("code 1, data null") << FakeReply::json(R"({"code":1,"data":null})") << R::Fails << both
                                           << O::Page << 2 << true << QList<qint64>{};
        // A `code` other than 1, including the text "0", is a refusal. With `StaysIdle` the
        // outcome is Refused with status 2, and with `Fails` it is Failed with status 3. The items
        // are kept either way.
        QTest::newRow("code 0, stays idle") << FakeReply::json(itemsReply({1}, 0)) << R::StaysIdle << both
                                            << O::Refused << 2 << false << kept;
        QTest::newRow("code 0, fails")
            << FakeReply::json(itemsReply({1}, 0)) << R::Fails << both << O::Failed << 3 << false << kept;
        QTest::newRow("code as text \"0\", stays idle")
            << FakeReply::json(R"({"code":"0","data":[{"id":1}]})") << R::StaysIdle << both << O::Refused << 2
            << false << kept;
        // A body that is no JSON object has no `code` 1: a refusal, where
        // the body is read at all. A client that takes only JSON turns it
        // away as it turns away a transport error.
        QTest::newRow("not JSON, read raw, stays idle")
            << FakeReply::raw("<html>busy</html>", "text/html") << R::StaysIdle << rawOnly << O::Refused << 2
            << false << kept;
        QTest::newRow("not JSON, read raw, fails") << FakeReply::raw("<html>busy</html>", "text/html")
                                                   << R::Fails << rawOnly << O::Failed << 3 << false << kept;
        QTest::newRow("not JSON, turned away") << FakeReply::raw("<html>busy</html>", "text/html")
                                               << R::StaysIdle << jsonOnly << O::Failed << 3 << false << kept;
        QTest::newRow("a JSON array")
            << FakeReply::json("[1,2]") << R::StaysIdle << both << O::Refused << 2 << false << kept;
        // `code` 1 with a `data` that is no list: idle, whatever the setting.
        QTest::newRow("data an object") << FakeReply::json(R"({"code":1,"data":{"id":1}})") << R::StaysIdle
                                        << both << O::Refused << 2 << false << kept;
        // Like the object row, a text `data` under `code` 1 gives a Refused outcome and stays
        // idle, even with `Fails` set.
        QTest::newRow("data a text") << FakeReply::json(R"({"code":1,"data":"none"})") << R::Fails << both
                                     << O::Refused << 2 << false << kept;
        // An HTTP 500 fails even though its body holds a `code` 1 page, and even under
        // `StaysIdle`.
        QTest::newRow("server error") << FakeReply::json(itemsReply({1}), 500) << R::StaysIdle << both
                                      << O::Failed << 3 << false << kept;
    }
    void aReplyUnderEachSetting() {
        QFETCH(FakeReply, reply);
        QFETCH(ListPaging::Refused, refused);
        QFETCH(QList<bool>, clients);
        QFETCH(ListPaging::Outcome, outcome);
        QFETCH(int, status);
        QFETCH(bool, noMore);
        QFETCH(QList<qint64>, ids);
        testsupport::FreshHome home;
        testsupport::FakeApi api;
        // Each client in the row runs in turn against the same fake API. The cache is saved again
        // as [7, 6] at the top of each pass, so the second pass never sees what the first one
        // left.
        for (const bool raw : clients) {
            CacheManager::saveRecords(
                QList<std::shared_ptr<Item>>{std::make_shared<Item>(QVariantMap{{"id", 7}}),
                                             std::make_shared<Item>(QVariantMap{{"id", 6}})},
                kCacheKey);
            shell::PagedList<Item>::Settings settings;
            settings.refused = refused;
            settings.cacheKey = kCacheKey;
            shell::PagedList<Item> list(settings);
            list.showCache();
            // `showCache` loads the saved records into the list before any request goes out.
            QCOMPARE(idsOf(list.items()), (QList<qint64>{7, 6}));
            api.on("GET", kItemsPath, reply);
            QObject owner;
            std::optional<ListPaging::Outcome> told;
            list.loadFirstPage(get(api.baseUrl() + kItemsPath, {}, raw), &owner,
                               [&](ListPaging::Outcome o) { told = o; });
            // The request is asynchronous: the status is Loading as soon as `loadFirstPage`
            // returns, and only after the callback fires does it show the row's result.
            QCOMPARE(int(list.status()), int(ListPaging::Loading));
            QVERIFY(QTest::qWaitFor([&] { return told.has_value(); }, testsupport::kPatienceMs));
            QCOMPARE(*told, outcome);
            QCOMPARE(int(list.status()), status);
            QCOMPARE(list.noMore(), noMore);
            QCOMPARE(idsOf(list.items()), ids);
            // The cache must match the shown items, whether it was replaced or left alone.
            QCOMPARE(idsOf(CacheManager::records<Item>(kCacheKey)), ids);
        }
    }

    // An empty list whose next page is asked for (a first start offline, a
    // cache cleared by an upgrade): the bare first-page request goes out and
    // its page becomes the list. When that request fails or is refused, the
    // list is not left loading: the user's next scroll and pull each send a
    // request again.
    void anEmptyListAskedForMoreNeverWaitsForNothing_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<ListPaging::Refused>("refused");
        using R = ListPaging::Refused;
        QTest::newRow("transport failure") << FakeReply::json(QByteArray("{}"), 500) << R::StaysIdle;
        QTest::newRow("refused, stays idle") << FakeReply::json(itemsReply({1}, 0)) << R::StaysIdle;
        QTest::newRow("refused, fails") << FakeReply::json(itemsReply({1}, 0)) << R::Fails;
        QTest::newRow("not a list") << FakeReply::json(R"({"code":1,"data":{"id":1}})") << R::Fails;
    }
    void anEmptyListAskedForMoreNeverWaitsForNothing() {
        QFETCH(FakeReply, reply);
        QFETCH(ListPaging::Refused, refused);
        testsupport::FreshHome home;
        testsupport::FakeApi api;
        shell::PagedList<Item>::Settings settings;
        settings.refused = refused;
        // These paging keys take the id and the time from the last held item, though an empty list
        // has no last item to take them from.
        settings.pagingKeys = [](const Item& last) { return ListPaging::pagingKeys(last.id, last.time); };
        shell::PagedList<Item> list(settings);
        QObject owner;
        const ListPaging::Request request = get(api.baseUrl() + kItemsPath, {{"type", 4}});
        int answers = 0;
        const auto count = [&](ListPaging::Outcome) { ++answers; };
        // Scrolled to the end of nothing, and pulled down beyond the top.
        platform::ScrollView view;
        view.resize(375, 600);
        // No content size is set, so an offset of 30 already counts as the end of the empty
        // content.
        view.setContentOffset(QPointF(0, 30));

        api.on("GET", kItemsPath, reply);
        // `loadNextPage` returns true when a request goes out. On an empty list it sends the bare
        // request with only `type`, and no `lastId`.
        QVERIFY(list.loadNextPage(request, &owner, count));
        QCOMPARE(int(list.status()), int(ListPaging::Loading));
        QVERIFY(QTest::qWaitFor([&] { return answers == 1; }, testsupport::kPatienceMs));
        QCOMPARE(api.count(kItemsPath), 1);
        QCOMPARE(api.last().queryValue("type"), QString("4"));
        QVERIFY(!api.last().hasQuery("lastId"));
        // After a failure or a refusal the status must leave Loading. If it did not, neither the
        // scroll below nor the pull could send another request.
        QVERIFY(!list.isLoading()); // the footer stops
        QVERIFY(list.isEmpty());

        QVERIFY(list.shouldLoadMore(view));
        // This second request shows that the earlier unanswered outcome blocked nothing.
        QVERIFY(list.loadNextPage(request, &owner, count));
        QVERIFY(QTest::qWaitFor([&] { return answers == 2; }, testsupport::kPatienceMs));
        QCOMPARE(api.count(kItemsPath), 2);
        QVERIFY(!list.isLoading());

        // A pull to −108 passes the refresh cut-off checked in `refreshControlTest`.
        view.setContentOffset(QPointF(0, -108));
        QVERIFY(list.shouldRefreshAfterDrag(view));
        api.on("GET", kItemsPath, FakeReply::json(itemsReply({9, 8})));
        QVERIFY(list.loadFirstPage(request, &owner, count));
        QVERIFY(QTest::qWaitFor([&] { return answers == 3; }, testsupport::kPatienceMs));
        QCOMPARE(idsOf(list.items()), (QList<qint64>{9, 8}));
        QCOMPARE(int(list.status()), int(ListPaging::Idle));

        // And the other way round: a bare next page that answers fills the
        // empty list and pages on from there.
        list.clear();
        api.on("GET", kItemsPath, FakeReply::json(itemsReply({5, 4})));
        // A successful page fills the empty list, and the request again carries no `lastId`.
        list.loadNextPage(request, &owner, count);
        QVERIFY(QTest::qWaitFor([&] { return answers == 4; }, testsupport::kPatienceMs));
        QCOMPARE(idsOf(list.items()), (QList<qint64>{5, 4}));
        QVERIFY(!api.last().hasQuery("lastId"));
    }

    // A next page asks after the last item held and appends; an empty one
    // ends the list.
    void theNextPageFollowsTheLastItem() {
        testsupport::FreshHome home;
        testsupport::FakeApi api;
        shell::PagedList<Item>::Settings settings;
        settings.cacheKey = kCacheKey;
        settings.pagingKeys = [](const Item& last) { return ListPaging::pagingKeys(last.id, last.time); };
        shell::PagedList<Item> list(settings);
        QObject owner;
        const ListPaging::Request request = get(api.baseUrl() + kItemsPath, {{"type", 4}});
        int answers = 0;
        const auto count = [&](ListPaging::Outcome) { ++answers; };

        api.on("GET", kItemsPath, FakeReply::json(itemsReply({9, 8})));
        list.loadFirstPage(request, &owner, count);
        QVERIFY(QTest::qWaitFor([&] { return answers == 1; }, testsupport::kPatienceMs));
        // The first page is requested without any paging keys.
        QVERIFY(!api.last().hasQuery("lastId"));

        api.on("GET", kItemsPath, FakeReply::json(itemsReply({5})));
        list.loadNextPage(request, &owner, count);
        QVERIFY(QTest::qWaitFor([&] { return answers == 2; }, testsupport::kPatienceMs));
        const auto sent = api.last();
        QCOMPARE(sent.queryValue("type"), QString("4"));
        // Item 8 is the last of [9, 8], and `itemsReply` gave it time 800, so both keys are echoed
        // as query text.
        QCOMPARE(sent.queryValue("lastId"), QString("8"));
        QCOMPARE(sent.queryValue("lastTime"), QString("800"));
        // A next page is appended after the held items and written through to the cache.
        QCOMPARE(idsOf(list.items()), (QList<qint64>{9, 8, 5}));
        QCOMPARE(idsOf(CacheManager::records<Item>(kCacheKey)), (QList<qint64>{9, 8, 5}));
        QVERIFY(!list.noMore());

        api.on("GET", kItemsPath, FakeReply::json(itemsReply({})));
        list.loadNextPage(request, &owner, count);
        QVERIFY(QTest::qWaitFor([&] { return answers == 3; }, testsupport::kPatienceMs));
        // An empty next page sets the end flag and leaves the held items as they are.
        QVERIFY(list.noMore());
        QCOMPARE(idsOf(list.items()), (QList<qint64>{9, 8, 5}));
    }

    // Only the latest first page counts; a cleared list drops what was on
    // its way; a gone owner hears nothing.
    void lateAnswersAreDropped() {
        testsupport::FreshHome home;
        testsupport::FakeApi api;
        shell::PagedList<Item> list;
        auto slow = FakeReply::json(itemsReply({1}));
        // The 300 ms delay makes the `/old` first page answer after the `/new` one sent after it.
        slow.delayMs = 300;
        api.on("GET", "/old", slow);
        api.on("GET", "/new", FakeReply::json(itemsReply({2})));
        QObject owner;
        QList<ListPaging::Outcome> told;
        const auto note = [&](ListPaging::Outcome o) { told << o; };
        testsupport::HandledReplies handled;
        list.loadFirstPage(get(api.baseUrl() + "/old"), &owner, note);
        list.loadFirstPage(get(api.baseUrl() + "/new"), &owner, note);
        // Both replies must have been handled before the checks, so a late `/old` answer would
        // have had its chance to land.
        QVERIFY(handled.waitFor(1, "/old"));
        QVERIFY(handled.waitFor(1, "/new"));
        // Only the `/new` page reaches the callback and the list. The delayed `/old` page is
        // dropped because a newer first page replaced its request.
        QCOMPARE(told, QList<ListPaging::Outcome>{ListPaging::Outcome::Page});
        QCOMPARE(idsOf(list.items()), QList<qint64>{2});

        list.loadNextPage(get(api.baseUrl() + "/old"), &owner, note);
        // Clearing the list returns it to Idle at once. The pending `/old` next page is then
        // neither reported nor added.
        list.clear();
        QCOMPARE(int(list.status()), int(ListPaging::Idle));
        QVERIFY(handled.waitFor(2, "/old"));
        QCOMPARE(told.size(), 1);
        QVERIFY(list.isEmpty());

        auto gone = std::make_unique<QObject>();
        list.loadFirstPage(get(api.baseUrl() + "/new"), gone.get(), note);
        // The owner is destroyed before the reply arrives, so the callback must not run. `told`
        // stays at one entry.
        gone.reset();
        QVERIFY(handled.waitFor(2, "/new"));
        QCOMPARE(told.size(), 1);
    }
};

LUMORA_TEST(ListPagingTest)
#include "tst_list_paging.moc"
