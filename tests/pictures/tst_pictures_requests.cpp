/*
 * Checks the pictures request layer against a fake server in a fresh kit::World signed in as
 * "AK-1". Each named operation in a table is launched, and the test verifies the method, path,
 * query fields, common parameters, header, read mode and timeout of the outgoing request. It then
 * checks how replies become records or errors. Calls gathers one operation's outcome: failed and
 * detail adapt error and detail callbacks into it, and loadPage runs paged operations through a
 * PagedList so their outcome lands in the same fields. run launches an operation from the table
 * through testsupport::runOperation, and serve answers every path in kPaths plus the write-token
 * endpoint.
 */
#include "core/RequestTestKit.h"
#include "support/Patience.h"

#include "core/Function.h"
#include "pictures/LMRPhotoListModel.h"
#include "pictures/PicturesRecords.h"
#include "pictures/PicturesRequests.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/Scheduler.h"
#include "support/RequestTable.h"
#include "support/TestRegistry.h"

using testsupport::FakeReply;
using testsupport::kCommon;
using testsupport::RecordedRequest;
using testsupport::sorted;

namespace {

// What one call of the layer ended with.
// The error is not kept: its kind, or the page's outcome, is.
struct Calls : testsupport::RequestCalls<std::monostate, QVariant> {
    // Detail and banner successes never set it, so it stays -1. This is the value
    // readsEachReplyOnce expects when a record arrives.
    int kind = -1;     // the requests::Error kind, or the page's outcome
    bool read = false; // the reply reached the reading (no failure on the way)
};
using CallsPtr = std::shared_ptr<Calls>;

// Any error kind other than Failed, such as Refused or Damaged, means the body was read and then
// rejected, so read is true for those.
requests::Failed failed(const CallsPtr& c) {
    return [c](const requests::Error& e) {
        ++c->failures;
        c->kind = e.kind;
        c->read = e.kind != requests::Error::Failed;
    };
}

// The result is the id, title and cover followed by the image URLs, for example "42", "图集",
// "c.jpg", "1.jpg", "2.jpg".
std::function<void(const LMRPhotoDetailModelPtr&)> detail(const CallsPtr& c) {
    return [c](const LMRPhotoDetailModelPtr& d) {
        ++c->successes;
        c->read = true;
        c->result = QStringList{d->dataID.toString(), d->title, d->coverImage} + d->imageURLs;
    };
}

// A page loaded by a paging list that lives until the next one.
void loadPage(const CallsPtr& c, const shell::ListPaging::Request& request) {
    // Static so that the list outlives the asynchronous reply its callback reads. Each call
    // replaces the previous owner and list, destroying them.
    static std::unique_ptr<QObject> owner;
    static std::unique_ptr<shell::PagedList<LMRPhotoListModel>> list;
    owner = std::make_unique<QObject>();
    shell::PagedList<LMRPhotoListModel>::Settings settings;
    // A refused page leaves the list idle, so it still ends the call once.
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    list = std::make_unique<shell::PagedList<LMRPhotoListModel>>(settings);
    list->loadFirstPage(request, owner.get(), [c](shell::ListPaging::Outcome o) {
        // Only a Failed outcome counts as a failure; every other outcome, a refusal included,
        // counts as a success and records its outcome number in kind.
        if (o == shell::ListPaging::Outcome::Failed)
            ++c->failures;
        else
            ++c->successes;
        c->kind = int(o);
        c->read = o != shell::ListPaging::Outcome::Failed;
        // The result is the ids of the loaded albums, in list order.
        QStringList ids;
        for (const auto& album : list->items())
            ids << album->dataID.toString();
        c->result = ids;
    });
}

using Launch = std::function<void(const CallsPtr&)>;

const QHash<QString, Launch>& operations() {
    // Keys are the op names used in the data rows; each launcher starts one request and reports
    // into the given Calls.
    static const QHash<QString, Launch> ops{
        {"latest", [](auto c) { loadPage(c, pictures::latestAlbumsPage()); }},
        {"recommended", [](auto c) { loadPage(c, pictures::recommendedAlbumsPage(2)); }},
        {"theme", [](auto c) { loadPage(c, pictures::themeAlbumsPage("7", false)); }},
        {"themeRaw", [](auto c) { loadPage(c, pictures::themeAlbumsPage("7", true)); }},
        {"search", [](auto c) { loadPage(c, pictures::searchAlbumsPage("猫", QString())); }},
        {"searchOfType", [](auto c) { loadPage(c, pictures::searchAlbumsPage("猫", "2")); }},
        {"themes", [](auto c) { loadPage(c, pictures::themesPage()); }},
        {"leaderboard", [](auto c) { loadPage(c, pictures::leaderboardPage()); }},
        {"liked", [](auto c) { loadPage(c, pictures::likedAlbumsPage()); }},
        {"albumDetail",
         [](auto c) { pictures::albumDetail(core::AlbumId("42"), nullptr, detail(c), failed(c)); }},
        {"lostAlbumDetail",
         [](auto c) { pictures::lostAlbumDetail(core::AlbumId("42"), nullptr, detail(c), failed(c)); }},
        {"carousel",
         [](auto c) {
             pictures::carousel(
                 nullptr,
                 [c](const QList<LMRNewsCarouselModelPtr>& banners) {
                     ++c->successes;
                     c->read = true;
                     c->result = int(banners.size());
                 },
                 failed(c));
         }},
        // The like's answer is not read: it counts as sent at once.
        {"like",
         [](auto c) {
             // The like goes through the write-token step, so the server sees two requests while
             // only one success is counted.
             pictures::postAlbumLike(core::AlbumId(42), true);
             ++c->successes;
         }},
    };
    return ops;
}

// Every path an operation in the table can hit. serve answers each of them for any method.
const char* const kPaths[] = {"/picture/special",   "/picture/themePicture", "/picture/theme",
                              "/api/search",        "/api/leaderboard",      "/like/my",
                              "/picture/imageList", "/startup/slider",       "/like"};

} // namespace

class PicturesRequestsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<kit::World> w;

    // Launches the named operation with a fresh Calls and returns it once runOperation is done
    // with it.
    CallsPtr run(const QString& op) {
        return testsupport::runOperation<Calls>(
            [&](const CallsPtr& calls) { operations().value(op)(calls); });
    }
    void serve(const FakeReply& reply) {
        testsupport::serveEach(w->api, "*", kPaths, reply);
        // The write token "tok-42" is fetched before a protected write and used to build its `t`
        // parameter.
        w->api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":1,"atk":"tok-42"})")));
    }

private slots:
    // Records are registered once for the whole case, before any test reads a reply into them.
    void initTestCase() { pictures::registerPicturesRecords(); }
    void init() {
        w = std::make_unique<kit::World>();
        // The sign-in supplies the `ak` value that common parameters and the header carry.
        kit::World::signIn("AK-1");
    }
    void cleanup() {
        // The timeout check switches the scheduler to manual; later tests need it automatic again.
        platform::Scheduler::instance().setManual(false);
        w.reset();
    }

    void eachRequestGoesOutAsItAlwaysHas_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("common");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<bool>("protectedWrite"); // the write token first, then the write with `t`
        QTest::addColumn<bool>("raw");            // a body that is not JSON is still read
        QTest::addColumn<int>("timeout");         // seconds

        QTest::newRow("latest") << "latest"
                                << "GET"
                                << "/picture/special" << true << QVariantMap{} << false << true << 30;
        QTest::newRow("recommended") << "recommended"
                                     << "GET"
                                     << "/picture/special" << true << QVariantMap{{"gender", "2"}} << false
                                     << false << 60;
        QTest::newRow("theme") << "theme"
                               << "GET"
                               << "/picture/themePicture" << true << QVariantMap{{"themeId", "7"}} << false
                               << false << 30;
        QTest::newRow("theme, any reply")
            << "themeRaw"
            << "GET"
            << "/picture/themePicture" << true << QVariantMap{{"themeId", "7"}} << false << true << 30;
        QTest::newRow("search") << "search"
                                << "GET"
                                << "/api/search" << false << QVariantMap{{"keyword", "猫"}} << false << false
                                << 30;
        QTest::newRow("search of a type")
            << "searchOfType"
            << "GET"
            << "/api/search" << false << QVariantMap{{"keyword", "猫"}, {"type", "2"}} << false << false
            << 30;
        QTest::newRow("themes") << "themes"
                                << "GET"
                                << "/picture/theme" << true << QVariantMap{} << false << false << 60;
        QTest::newRow("leaderboard") << "leaderboard"
                                     << "GET"
                                     << "/api/leaderboard" << true << QVariantMap{} << false << false << 60;
        QTest::newRow("liked") << "liked"
                               << "GET"
                               << "/like/my" << false << QVariantMap{{"type", "4"}} << false << true << 60;
        QTest::newRow("album viewer's detail")
            << "albumDetail"
            << "GET"
            << "/picture/imageList" << false << QVariantMap{{"id", "42"}} << false << true << 30;
        QTest::newRow("lost album's detail")
            << "lostAlbumDetail"
            << "GET"
            << "/picture/imageList" << false << QVariantMap{{"id", "42"}} << false << false << 60;
        QTest::newRow("banners") << "carousel"
                                 << "GET"
                                 << "/startup/slider" << false << QVariantMap{} << false << false << 60;
        QTest::newRow("like") << "like"
                              << "POST"
                              << "/like" << false << QVariantMap{{"id", "42"}, {"liked", "1"}, {"type", "4"}}
                              << true << false << 60;
    }
    void eachRequestGoesOutAsItAlwaysHas() {
        QFETCH(QString, op);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(bool, common);
        QFETCH(QVariantMap, fields);
        QFETCH(bool, protectedWrite);
        QFETCH(bool, raw);
        QFETCH(int, timeout);

        serve(FakeReply::json(QByteArray(R"({"code":1,"msg":"ok","data":[],"images":["a.jpg"]})")));
        const auto calls = run(op);
        QCOMPARE(calls->failures, 0);
        QCOMPARE(calls->successes, 1);
        // A protected write sends the token request first and then the write, so two requests.
        const int sent = protectedWrite ? 2 : 1;
        QVERIFY(w->api.waitForAnswered(sent));
        QCOMPARE(w->api.count(), sent);
        if (protectedWrite) QCOMPARE(w->api.requests().first().path, QString("/user/atk"));
        const RecordedRequest r = w->api.last();
        QCOMPARE(r.method, method);
        QCOMPARE(r.path, path);
        // Expected keys are the row's fields, plus the common keys when the row says so, plus `t`
        // for a protected write; sorting makes the comparison ignore order.
        QStringList expected = fields.keys();
        if (common) expected += kCommon;
        if (protectedWrite) {
            expected += "t";
            QCOMPARE(r.param("t"), QString("448FECBB07921AE007B299EF9EAA8F0D")); // "tok-42", signed
        }
        QCOMPARE(sorted(r.paramKeys()), sorted(expected));
        for (auto it = fields.begin(); it != fields.end(); ++it)
            QCOMPARE(r.param(it.key()), it.value().toString());
        if (common) {
            QCOMPARE(r.param("ak"), QString("AK-1"));
            QCOMPARE(r.param("dk"), platform::DeviceIdentifier::value());
        }
        // Every request carries the header, whether or not its query has the common keys.
        QVERIFY(r.header("lumora").startsWith("ak=AK-1&dk="));
        if (protectedWrite) return; // its answer is not read

        // The mode: a body that is not JSON reaches the reading (no code 1
        // there) only when replies are read whatever their type.
        serve(FakeReply::raw("<html>busy</html>", "text/html"));
        // The call ends exactly once either way; read tells whether the HTML body got as far as
        // being read.
        const auto html = run(op);
        QCOMPARE(html->total(), 1);
        QCOMPARE(html->read, raw);

        // The timeout: an answer later than it fails the request.
        platform::Scheduler::instance().setManual(true, 1'000'000);
        w->api.clearLog();
        FakeReply slow = FakeReply::json(QByteArray(R"({"code":1,"data":[]})"));
        slow.delayMs = 1500;
        serve(slow);
        auto late = std::make_shared<Calls>();
        // Launched directly rather than through run, so the test can move time while the request
        // is pending.
        operations().value(op)(late);
        QVERIFY(w->api.waitFor(1));
        // With a 30 s timeout, advancing 29,999 ms must end nothing; the next 1 ms must fail the
        // call.
        platform::Scheduler::instance().advance(qint64(timeout) * 1000 - 1);
        // Lets anything due at this moment run before the check that nothing has ended yet.
        QCoreApplication::processEvents();
        QCOMPARE(late->total(), 0);
        platform::Scheduler::instance().advance(1);
        TRY_COMPARE(late->total(), 1);
        QCOMPARE(late->failures, 1);
    }

    // The details and the banners are read here once: a record, or why none.
    void readsEachReplyOnce_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("reply");
        // A refusal of -1 means a record arrived; otherwise it is the requests::Error kind
        // expected.
        QTest::addColumn<int>("refusal"); // -1: the record arrived
        // An invalid result skips the comparison of what was read.
        QTest::addColumn<QVariant>("result");
        using E = requests::Error;
        const QByteArray album =
            R"({"code":1,"id":"42","title":"图集","coverImage":"c.jpg","images":["1.jpg","2.jpg"]})";
        const QByteArray coverOnly =
            R"({"code":1,"id":"42","title":"图集","coverImage":"c.jpg","images":[]})";
        const QByteArray refused = R"({"code":0,"msg":"不存在"})";
        QTest::newRow("viewer: album")
            << "albumDetail" << album << -1 << QVariant(QStringList{"42", "图集", "c.jpg", "1.jpg", "2.jpg"});
        // The viewer rejects an album with no pages as Damaged, while the lost-album lookup
        // accepts a cover alone; with neither title nor cover, it is Damaged too.
        QTest::newRow("viewer: no pages") << "albumDetail" << coverOnly << int(E::Damaged) << QVariant();
        QTest::newRow("viewer: refused") << "albumDetail" << refused << int(E::Refused) << QVariant();
        QTest::newRow("lost album: a cover is enough")
            << "lostAlbumDetail" << coverOnly << -1 << QVariant(QStringList{"42", "图集", "c.jpg"});
        QTest::newRow("lost album: nothing")
            << "lostAlbumDetail" << QByteArray(R"({"code":1,"id":"42"})") << int(E::Damaged) << QVariant();
        QTest::newRow("lost album: refused") << "lostAlbumDetail" << refused << int(E::Refused) << QVariant();
        QTest::newRow("banners") << "carousel"
                                 << QByteArray(
                                        R"({"code":1,"data":[{"type":"post","id":1},{"type":"web","id":2}]})")
                                 << -1 << QVariant(2);
        // An empty-string data reads as zero banners, a success; an object in place of a list is
        // Damaged.
        QTest::newRow("no banner") << "carousel" << QByteArray(R"({"code":1,"data":""})") << -1
                                   << QVariant(0);
        QTest::newRow("banners, data no list")
            << "carousel" << QByteArray(R"({"code":1,"data":{"id":1}})") << int(E::Damaged) << QVariant();
        QTest::newRow("banners refused") << "carousel" << refused << int(E::Refused) << QVariant();
    }
    void readsEachReplyOnce() {
        QFETCH(QString, op);
        QFETCH(QByteArray, reply);
        QFETCH(int, refusal);
        QFETCH(QVariant, result);
        serve(FakeReply::json(reply));
        const auto calls = run(op);
        QCOMPARE(calls->total(), 1);
        // Exactly one failure when a refusal is expected, none otherwise.
        QCOMPARE(calls->failures, refusal < 0 ? 0 : 1);
        QCOMPARE(calls->kind, refusal);
        if (result.isValid()) QCOMPARE(calls->result, result);
    }

    // A server that cannot be reached fails every request the same way.
    void anUnansweredRequestFails() {
        // An empty body with status 502 stands for a server that cannot be reached.
        serve(FakeReply::json(QByteArray(), 502));
        // Only these three operations report through failed, so only they expose the Failed kind.
        for (const char* op : {"albumDetail", "lostAlbumDetail", "carousel"}) {
            const auto calls = run(op);
            QCOMPARE(calls->failures, 1);
            QCOMPARE(calls->kind, int(requests::Error::Failed));
        }
    }
};

LUMORA_TEST(PicturesRequestsTest)
#include "tst_pictures_requests.moc"

#include <variant>
