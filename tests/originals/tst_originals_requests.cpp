/*
 * Tests the request functions in `originals` against a fake API. A table maps each endpoint name
 * to a launcher that calls it with a sample argument and records its callbacks into a `Calls`.
 * Each test serves canned replies for the paths in `kPaths`, starts operations and then checks
 * what was recorded: the outgoing request's method, path, fields, file parts and header, or the
 * text decoded from a good reply, or the typed error from a bad one. `init` signs in as AK-1 and
 * answers `/user/atk` with a token, which protected writes fetch before the write itself;
 * `cleanup` destroys the context before the world. Further tests check that a write's result edits
 * only the sending user's record, and that a read whose context is gone reports nothing.
 */
#include "OriginalsTestKit.h"
#include "core/RequestTestKit.h"
#include "support/Patience.h"

#include "core/Function.h"
#include "core/LMRConfigManager.h"
#include "core/Session.h"
#include "originals/OriginalsRequests.h"
#include "platform/base/DeviceIdentifier.h"
#include "support/RequestTable.h"
#include "support/TestRegistry.h"

#include <QImage>

using originals_kit::kToken;
using testsupport::FakeReply;
using testsupport::kCommon;
using testsupport::RecordedRequest;
using testsupport::sorted;

namespace {

// What the callbacks of one call saw.
// The result is what success received, written out.
struct Calls : testsupport::RequestCalls<requests::Error> {
    // Handed to success by deletes and uploads; `writesChangeOnlyTheSendersRecord` calls it with
    // an edit and checks whether the edit applied.
    originals::SenderRecord sender;
    std::shared_ptr<void> keep; // a page list, alive until its answer
};
using CallsPtr = std::shared_ptr<Calls>;
using testsupport::failed;
// Builds the success callback shared by the delete and upload writes: it counts a success, sets
// the result to "written" and keeps the sender record for later checks.
originals::Written written(const CallsPtr& c) {
    return [c](const originals::SenderRecord& sender) {
        ++c->successes;
        c->result = QStringLiteral("written");
        c->sender = sender;
    };
}

// Sends a page request the way the lists do.
void loadFirstPage(const CallsPtr& c, QObject* context, const shell::ListPaging::Request& request) {
    // The list lives on the heap and is stored in `c->keep`, so it outlives this function until
    // its reply arrives.
    auto list = std::make_shared<shell::PagedList<LMRUserOriginalModel>>();
    c->keep = list;
    std::weak_ptr<Calls> weak = c; // the list lives in `c`
    // The callback holds `c` only weakly, because `c` owns the list through `keep`; it reaches the
    // list through a raw pointer, which stays valid while `c` holds it.
    list->loadFirstPage(request, context, [weak, list = list.get()](shell::ListPaging::Outcome outcome) {
        const CallsPtr c = weak.lock();
        // Once the `Calls` is gone, nothing is recorded.
        if (!c) return;
        if (outcome == shell::ListPaging::Outcome::Page) {
            ++c->successes;
            // A page's result is the number of rows the list now holds, e.g. "2" for a reply with
            // two rows.
            c->result = QString::number(list->count());
        } else {
            ++c->failures;
        }
    });
}

// An 8×8 picture filled with one colour, used as an application attachment; `picturesTravelAsJpeg`
// checks that each one decodes back at this size.
QImage plainPicture(QColor colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

using Launch = std::function<void(const CallsPtr&, QObject* context)>;

// Every endpoint, started with its sample argument. The likes report nothing.
const QHash<QString, Launch>& operations() {
    namespace o = originals;
    // Built once on first use. The keys are the op names used by the test rows; `value()` on an
    // unknown name gives an empty `std::function`, which throws `bad_function_call` when called.
    static const QHash<QString, Launch> ops{
        {"paintingsPage", [](auto c, auto ctx) { loadFirstPage(c, ctx, o::paintingsPage()); }},
        {"tagPaintingsPage",
         [](auto c, auto ctx) { loadFirstPage(c, ctx, o::tagPaintingsPage(QStringLiteral("春天"))); }},
        {"worksPage", [](auto c, auto ctx) { loadFirstPage(c, ctx, o::worksPage()); }},
        {"worksPageOf", [](auto c, auto ctx) { loadFirstPage(c, ctx, o::worksPage(core::UserId(42))); }},
        {"likersPage",
         [](auto c, auto ctx) {
             loadFirstPage(c, ctx, o::likersPage(core::PaintingId(QStringLiteral("77"))));
         }},
        {"loadBanners",
         [](auto c, auto ctx) {
             o::loadBanners(
                 ctx,
                 [c](const QList<LMRBannerModelPtr>& banners) {
                     ++c->successes;
                     QStringList out;
                     for (const auto& b : banners)
                         out << QStringLiteral("%1/%2:%3").arg(b->type).arg(b->bid).arg(b->attr);
                     c->result = out.join(',');
                 },
                 failed(c));
         }},
        {"loadPaintingDetail",
         [](auto c, auto ctx) {
             o::loadPaintingDetail(
                 core::PaintingId(QStringLiteral("77")), ctx,
                 [c](const LMROriginalDetailModelPtr& p) {
                     ++c->successes;
                     // Written as oid:nickname:likedNum, so a likedNum sent as the string "12"
                     // still reads "77:…:12".
                     c->result =
                         QStringLiteral("%1:%2:%3").arg(p->oid.toString(), p->nickname).arg(p->likedNum);
                 },
                 failed(c));
         }},
        {"loadPainterInfo",
         [](auto c, auto ctx) {
             o::loadPainterInfo(
                 core::UserId(42), ctx,
                 [c](const LMRPaintingInfoModelPtr& p) {
                     ++c->successes;
                     // Written as uid:nickname:originalNum; a uid sent as the string "42" comes
                     // out as 42 through `toInt()`.
                     c->result =
                         QStringLiteral("%1:%2:%3").arg(p->uid.toInt()).arg(p->nickname).arg(p->originalNum);
                 },
                 failed(c));
         }},
        {"loadLeaderboard",
         [](auto c, auto ctx) {
             o::loadLeaderboard(
                 2, ctx,
                 [c](const QList<LMRPaintingLeaderboardModelPtr>& rows) {
                     ++c->successes;
                     QStringList out;
                     for (const auto& r : rows)
                         out << QStringLiteral("%1.%2:%3").arg(r->ranking).arg(r->nickName).arg(r->num);
                     c->result = out.join(',');
                 },
                 failed(c));
         }},
        {"loadHotTopics",
         [](auto c, auto ctx) {
             o::loadHotTopics(
                 ctx,
                 [c](const QStringList& tags, bool none) {
                     ++c->successes;
                     // The `none` flag takes the place of the tags, so both a null list and an
                     // empty list read "none".
                     c->result = none ? QStringLiteral("none") : tags.join(',');
                 },
                 failed(c));
         }},
        {"likePainting", [](auto, auto) { o::likePainting(core::PaintingId(QStringLiteral("77")), true); }},
        {"likeAlbum", [](auto, auto) { o::likeAlbum(core::OriginalAlbumId(QStringLiteral("77")), false); }},
        {"deletePainting",
         [](auto c, auto) {
             // The delete writes report through `written`, so their result is "written" and their
             // sender record is kept.
             o::deletePainting(core::PaintingId(QStringLiteral("77")), written(c), failed(c));
         }},
        {"deleteAlbum",
         [](auto c, auto) {
             // The path is passed in here; the test rows expect it unchanged on the request.
             o::deleteAlbum(QStringLiteral("/user/albumDelete"), core::OriginalAlbumId(QStringLiteral("77")),
                            written(c), failed(c));
         }},
        {"uploadPainting",
         [](auto c, auto) {
             // The bytes go out as given, and `picturesTravelAsJpeg` expects them back unchanged
             // in the file part.
             o::uploadPainting(QStringLiteral("新作 #春天#"), QByteArray("JPEGBYTES"), written(c), failed(c));
         }},
        {"applyToPaint",
         [](auto c, auto ctx) {
             // Two pictures, so the multipart body carries the parts upfile[0] and upfile[1].
             o::applyToPaint(
                 QStringLiteral("我想成为画师"), QStringLiteral("13800000000"),
                 {plainPicture(Qt::red), plainPicture(Qt::blue)}, ctx,
                 [c] {
                     ++c->successes;
                     c->result = QStringLiteral("applied");
                 },
                 failed(c));
         }},
        {"applyByEmail",
         [](auto c, auto) {
             o::applyByEmail(
                 QStringLiteral("painter@lumora.test"),
                 [c](const QString& message, bool accepted) {
                     ++c->successes;
                     // The server's message is the result either way. A refusal (accepted false)
                     // still arrives through success, prefixed "refused: ".
                     c->result = accepted ? message : QStringLiteral("refused: ") + message;
                 },
                 failed(c));
         }},
    };
    return ops;
}

// Every path the operations call, so that `serve()` can answer all of them with one reply.
// `/user/atk` is not listed, so the token reply set in `init` stays in place.
const QStringList kPaths{"/painting/originalList", "/painting/huatiList",
                         "/painting/userOriginal", "/like/paintingList",
                         "/startup/banner",        "/painting/originalDetail",
                         "/user/painterInfo",      "/user/leaderboard",
                         "/topic/getHotTopic",     "/like",
                         "/painting/liked",        "/user/originalDelete",
                         "/user/albumDelete",      "/user/uploadPicture",
                         "/user/applyPainting",    "/api/applyUser"};

// The fields a request carried: its query or form, or the parts of a
// multipart body that are no file.
QVariantMap fieldsOf(const RecordedRequest& r) {
    // Collects query or form parameters first, then the multipart text parts, all into one map
    // keyed by field name.
    QVariantMap out;
    for (const QString& key : r.paramKeys())
        out.insert(key, r.param(key));
    // Parts with a file name are files and are checked separately against the parts column; the
    // other parts are form fields, decoded as UTF-8.
    for (const auto& part : r.parts)
        if (part.fileName.isEmpty()) out.insert(part.name, QString::fromUtf8(part.data));
    return out;
}

} // namespace

class OriginalsRequestsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<kit::World> w;
    std::unique_ptr<QObject> context;

    // Starts `op` with the test's context and returns its `Calls`; the tests read the outcome
    // right after it returns.
    CallsPtr run(const QString& op) {
        return testsupport::runOperation<Calls>(
            [&](const CallsPtr& calls) { operations().value(op)(calls, context.get()); });
    }
    // Answers every path in `kPaths`, for any method, with the same reply.
    void serve(const FakeReply& reply) { testsupport::serveEach(w->api, "*", kPaths, reply); }

private slots:
    // Each test gets a fresh world and context. Signing in as AK-1 is what the `ak` checks expect,
    // and the token reply serves the first request of every protected write.
    void init() {
        w = std::make_unique<kit::World>();
        context = std::make_unique<QObject>();
        kit::World::signIn("AK-1");
        w->api.on("POST", "/user/atk", FakeReply::json(kToken));
    }
    // The context is destroyed before the world it was used with.
    void cleanup() {
        context.reset();
        w.reset();
    }

    void eachEndpointSendsItsRequest_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        // Whether the request also carries the `kCommon` fields; of these, `ak` and `dk` are
        // checked by value.
        QTest::addColumn<bool>("common");
        QTest::addColumn<bool>("protectedWrite"); // token first, then the write with `t`
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QStringList>("parts"); // multipart file parts, in order

        // Rows with no file parts expect an empty list.
        const QStringList none;
        QTest::newRow("feed page") << "paintingsPage"
                                   << "GET"
                                   << "/painting/originalList" << false << false << QVariantMap{} << none;
        QTest::newRow("tag page") << "tagPaintingsPage"
                                  << "GET"
                                  << "/painting/huatiList" << false << false << QVariantMap{{"huati", "春天"}}
                                  << none;
        QTest::newRow("own works page")
            << "worksPage"
            << "GET"
            << "/painting/userOriginal" << false << false << QVariantMap{} << none;
        QTest::newRow("painter's works page")
            << "worksPageOf"
            << "GET"
            << "/painting/userOriginal" << false << false << QVariantMap{{"id", "42"}} << none;
        QTest::newRow("likers page") << "likersPage"
                                     << "GET"
                                     << "/like/paintingList" << false << false << QVariantMap{{"id", "77"}}
                                     << none;
        QTest::newRow("banners") << "loadBanners"
                                 << "GET"
                                 << "/startup/banner" << false << false << QVariantMap{} << none;
        QTest::newRow("painting detail")
            << "loadPaintingDetail"
            << "GET"
            << "/painting/originalDetail" << true << false << QVariantMap{{"id", "77"}} << none;
        QTest::newRow("painter card")
            << "loadPainterInfo"
            << "GET"
            << "/user/painterInfo" << true << false << QVariantMap{{"id", "42"}} << none;
        QTest::newRow("leaderboard") << "loadLeaderboard"
                                     << "GET"
                                     << "/user/leaderboard" << false << false << QVariantMap{{"type", "2"}}
                                     << none;
        QTest::newRow("hot tags") << "loadHotTopics"
                                  << "GET"
                                  << "/topic/getHotTopic" << false << false << QVariantMap{} << none;
        // The painting like is a protected write, while the album like in the next row goes out
        // without a token.
        QTest::newRow("painting like")
            << "likePainting"
            << "POST"
            << "/like" << false << true << QVariantMap{{"id", "77"}, {"liked", "1"}, {"type", "1"}} << none;
        QTest::newRow("album like") << "likeAlbum"
                                    << "POST"
                                    << "/painting/liked" << false << false
                                    << QVariantMap{{"id", "77"}, {"liked", "0"}, {"type", "1"}} << none;
        QTest::newRow("painting delete")
            << "deletePainting"
            << "POST"
            << "/user/originalDelete" << false << false << QVariantMap{{"id", "77"}} << none;
        QTest::newRow("album delete")
            << "deleteAlbum"
            << "POST"
            << "/user/albumDelete" << false << false << QVariantMap{{"id", "77"}} << none;
        // The upload is a protected multipart write: its text goes in a content field, and the
        // picture goes in one file part named upfile.
        QTest::newRow("upload") << "uploadPainting"
                                << "POST"
                                << "/user/uploadPicture" << false << true
                                << QVariantMap{{"content", "新作 #春天#"}} << QStringList{"upfile"};
        QTest::newRow("painter application")
            << "applyToPaint"
            << "POST"
            << "/user/applyPainting" << false << true
            << QVariantMap{{"content", "我想成为画师"}, {"phone", "13800000000"}}
            << QStringList{"upfile[0]", "upfile[1]"};
        // The e-mail application is the only POST row that carries the common fields.
        QTest::newRow("e-mail application")
            << "applyByEmail"
            << "POST"
            << "/api/applyUser" << true << false << QVariantMap{{"email", "painter@lumora.test"}} << none;
    }
    void eachEndpointSendsItsRequest() {
        QFETCH(QString, op);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(bool, common);
        QFETCH(bool, protectedWrite);
        QFETCH(QVariantMap, fields);
        QFETCH(QStringList, parts);
        // A list reply goes to every path. The detail and card reads are then given a dictionary,
        // because a list there is Damaged (see `badRepliesAreTypedErrors`).
        serve(FakeReply::json(QByteArray(R"({"code":1,"msg":"ok","data":[]})")));
        for (const char* single : {"/painting/originalDetail", "/user/painterInfo"})
            w->api.on("GET", single, FakeReply::json(QByteArray(R"({"code":1,"data":{}})")));
        auto calls = std::make_shared<Calls>();
        operations().value(op)(calls, context.get());
        // A protected write sends two requests, the token and then the write; the upload row, for
        // example, expects 2 and inspects the second.
        const int expected = protectedWrite ? 2 : 1;
        TRY_COMPARE(w->api.count(), expected);
        if (op.startsWith("like"))
            w->flush(); // nothing reports: wait for the answer another way
        else
            TRY_COMPARE(calls->total(), 1);
        QCOMPARE(calls->failures, 0);

        const QList<RecordedRequest> sent = w->api.requests();
        if (protectedWrite) {
            QCOMPARE(sent.first().method, QString("POST"));
            QCOMPARE(sent.first().path, QString("/user/atk"));
        }
        // The request under test is the last one sent: index 0 for reads and unprotected writes,
        // index 1 after a token.
        const RecordedRequest r = sent.at(expected - 1);
        QCOMPARE(r.method, method);
        QCOMPARE(r.path, path);
        const QVariantMap carried = fieldsOf(r);
        QStringList keys = fields.keys();
        // The expected keys are the row's fields, plus `kCommon`, plus `t` for protected writes;
        // both sides are sorted, so their order does not matter.
        if (common) keys += kCommon;
        if (protectedWrite) keys += "t";
        QCOMPARE(sorted(carried.keys()), sorted(keys));
        // Values are compared as strings, so the row's "2" matches a leaderboard type sent as a
        // number.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            QCOMPARE(carried.value(it.key()).toString(), it.value().toString());
        if (common) {
            QCOMPARE(carried.value("ak").toString(), QString("AK-1"));
            QCOMPARE(carried.value("dk").toString(), platform::DeviceIdentifier::value());
        }
        if (protectedWrite)
            QCOMPARE(carried.value("t").toString(),
                     QString("C26D5B267F326E3D04F5F2E2388FCB4D")); // "tok-9", signed
        QStringList partNames;
        // File parts must match the parts column in order, each named img.jpg with type
        // image/jpeg.
        for (const auto& part : r.parts) {
            if (part.fileName.isEmpty()) continue;
            partNames << part.name;
            QCOMPARE(part.fileName, QString("img.jpg"));
            QCOMPARE(part.contentType, QString("image/jpeg"));
        }
        QCOMPARE(partNames, parts);
        // Every request, read or write, carries this header beginning with the signed-in ak and
        // then dk.
        QVERIFY(r.header("lumora").startsWith("ak=AK-1&dk="));
    }

    // The upload sends its bytes as they are; the application its pictures as JPEGs.
    void picturesTravelAsJpeg() {
        serve(FakeReply::json(QByteArray(R"({"code":1})")));
        QCOMPARE(run("uploadPainting")->successes, 1);
        // `last()` is the upload itself, because the token request goes out before it.
        for (const auto& part : w->api.last().parts)
            if (!part.fileName.isEmpty()) QCOMPARE(part.data, QByteArray("JPEGBYTES"));
        QCOMPARE(run("applyToPaint")->successes, 1);
        for (const auto& part : w->api.last().parts) {
            if (part.fileName.isEmpty()) continue;
            // Application pictures are re-encoded, so each one decodes as JPG back to the 8×8 size
            // of `plainPicture`.
            const QImage image = QImage::fromData(part.data, "JPG");
            QCOMPARE(image.size(), QSize(8, 8));
        }
    }

    void goodRepliesBecomeRecords_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");

        // Fields arrive sometimes as strings and sometimes as numbers (type, id, attr), and both
        // give the same text.
        QTest::newRow("banners") << "loadBanners" << QByteArray(R"({"code":1,"data":[
                {"type":"1","id":5,"coverImage":"img/b5.jpg","attr":"news-a"},
                {"type":3,"id":"6","attr":812}]})")
                                 << "1/5:news-a,3/6:812";
        QTest::newRow("banners, none") << "loadBanners" << QByteArray(R"({"code":1,"data":""})") << "";
        QTest::newRow("painting detail")
            << "loadPaintingDetail"
            << QByteArray(R"({"code":1,"data":{"oid":77,"nickname":"画师甲","likedNum":"12"}})")
            << "77:画师甲:12";
        QTest::newRow("painter card")
            << "loadPainterInfo"
            << QByteArray(R"({"code":1,"data":{"id":"42","nickname":"画师乙","originalNum":9}})")
            << "42:画师乙:9";
        // A row that is not a dictionary ("x") is dropped instead of failing the whole reply.
        QTest::newRow("leaderboard, rows that are no dictionary left out")
            << "loadLeaderboard"
            << QByteArray(R"({"code":1,"data":[{"id":1,"nickname":"甲","num":"30","ranking":1},"x",
                {"id":2,"nickname":"乙","num":20,"ranking":"2"}]})")
            << "1.甲:30,2.乙:20";
        // A number among the tags is kept as its text, "2026".
        QTest::newRow("hot tags") << "loadHotTopics" << QByteArray(R"({"code":1,"data":["春天",2026]})")
                                  << "春天,2026";
        // Both a null list and an empty list set `none`, so both read "none".
        QTest::newRow("hot tags, none")
            << "loadHotTopics" << QByteArray(R"({"code":1,"data":null})") << "none";
        QTest::newRow("hot tags, an empty list")
            << "loadHotTopics" << QByteArray(R"({"code":1,"data":[]})") << "none";
        QTest::newRow("painting delete") << "deletePainting" << QByteArray(R"({"code":1})") << "written";
        QTest::newRow("album delete") << "deleteAlbum" << QByteArray(R"({"code":1})") << "written";
        QTest::newRow("upload") << "uploadPainting" << QByteArray(R"({"code":1})") << "written";
        QTest::newRow("application") << "applyToPaint" << QByteArray(R"({"code":1})") << "applied";
        QTest::newRow("e-mail application: the server's words")
            << "applyByEmail" << QByteArray(R"({"code":1,"msg":"邀请已发送"})") << "邀请已发送";
        // For this endpoint, code 0 still reaches success, carrying the server's message.
        QTest::newRow("e-mail application refused: the server's words too")
            << "applyByEmail" << QByteArray(R"({"code":0,"msg":"邮箱已申请"})") << "refused: 邮箱已申请";
        // A page's result is its row count: two rows give "2".
        QTest::newRow("a page") << "paintingsPage" << QByteArray(R"({"code":1,"data":[{"id":1},{"id":2}]})")
                                << "2";
    }
    // Each good reply must produce exactly one success, no failure, and the expected text.
    void goodRepliesBecomeRecords() {
        QFETCH(QString, op);
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        serve(FakeReply::json(reply));
        const auto calls = run(op);
        QCOMPARE(calls->failures, 0);
        QCOMPARE(calls->successes, 1);
        QCOMPARE(calls->result, expected);
    }

    void badRepliesAreTypedErrors_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");

        // Code 0 with a message becomes Refused carrying that message. `applyByEmail` is left out
        // of these rows because its code 0 goes to success.
        const FakeReply refused = FakeReply::json(QByteArray(R"({"code":0,"msg":"请先登录"})"));
        const FakeReply notJson = FakeReply::json(QByteArray("<html>busy</html>"));
        // A 502 with an empty body.
        const FakeReply down = FakeReply::json(QByteArray(), 502);
        for (const char* op :
             {"loadBanners", "loadPaintingDetail", "loadPainterInfo", "loadLeaderboard", "loadHotTopics",
              "deletePainting", "deleteAlbum", "uploadPainting", "applyToPaint"})
            QTest::addRow("%s refused", op) << op << refused << int(requests::Error::Refused) << "请先登录";
        for (const char* op :
             {"loadBanners", "loadPaintingDetail", "loadPainterInfo", "loadLeaderboard", "loadHotTopics",
              "deletePainting", "deleteAlbum", "uploadPainting", "applyToPaint", "applyByEmail"}) {
            // A body that is not JSON and a server error both become Failed with an empty message,
            // for every op listed.
            QTest::addRow("%s not JSON", op) << op << notJson << int(requests::Error::Failed) << "";
            QTest::addRow("%s server error", op) << op << down << int(requests::Error::Failed) << "";
        }
        // Damaged replies have code 1 but data of the wrong shape, or no data at all.
        const auto damaged = [](const char* body) { return FakeReply::json(QByteArray(body)); };
        QTest::newRow("banners, a dictionary") << "loadBanners" << damaged(R"({"code":1,"data":{"id":5}})")
                                               << int(requests::Error::Damaged) << "";
        QTest::newRow("detail, a list")
            << "loadPaintingDetail" << damaged(R"({"code":1,"data":[{"oid":77}]})")
            << int(requests::Error::Damaged) << "";
        QTest::newRow("detail, nothing")
            << "loadPaintingDetail" << damaged(R"({"code":1})") << int(requests::Error::Damaged) << "";
        QTest::newRow("card, text") << "loadPainterInfo" << damaged(R"({"code":1,"data":"画师"})")
                                    << int(requests::Error::Damaged) << "";
        QTest::newRow("leaderboard, nothing") << "loadLeaderboard" << damaged(R"({"code":1,"data":null})")
                                              << int(requests::Error::Damaged) << "";
        QTest::newRow("hot tags, a dictionary") << "loadHotTopics" << damaged(R"({"code":1,"data":{"a":1}})")
                                                << int(requests::Error::Damaged) << "";
    }
    // Each bad reply must produce exactly one failure of the expected kind and message.
    void badRepliesAreTypedErrors() {
        QFETCH(QString, op);
        QFETCH(FakeReply, reply);
        QFETCH(int, kind);
        QFETCH(QString, message);
        serve(reply);
        const auto calls = run(op);
        QCOMPARE(calls->successes, 0);
        QCOMPARE(calls->failures, 1);
        QCOMPARE(int(calls->error.kind), kind);
        QCOMPARE(calls->error.message, message);
    }

    // A refused write token fails the protected write; the write never goes out.
    void aRefusedTokenFailsTheWrite() {
        serve(FakeReply::json(QByteArray(R"({"code":1})")));
        // Replaces the token reply set in `init` with a refusal.
        w->api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":0,"msg":"no"})")));
        const auto calls = run("uploadPainting");
        QCOMPARE(calls->failures, 1);
        QCOMPARE(int(calls->error.kind), int(requests::Error::Failed));
        // The write fails as Failed, and its cause carries the Refused kind of the token request.
        QCOMPARE(int(calls->error.cause.kind), int(HTTPError::Refused));
        // The upload path is never requested once the token fails.
        QCOMPARE(w->api.count("/user/uploadPicture"), 0);
    }

    // A write edits the record of the user who sent it, and nobody else's.
    void writesChangeOnlyTheSendersRecord_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("then"); // what happens while the reply is on its way
        QTest::addColumn<bool>("applies");
        // Each of the three writes is run against all three cases.
        for (const char* op : {"deletePainting", "deleteAlbum", "uploadPainting"}) {
            QTest::addRow("%s, same user", op) << op << "" << true;
            QTest::addRow("%s, signed out meanwhile", op) << op << "out" << false;
            QTest::addRow("%s, another user meanwhile", op) << op << "other" << false;
        }
    }
    void writesChangeOnlyTheSendersRecord() {
        QFETCH(QString, op);
        QFETCH(QString, then);
        QFETCH(bool, applies);
        // The 150 ms delay leaves time to sign out or switch user before the reply arrives.
        serve(FakeReply{200, QByteArray(R"({"code":1})"), "application/json", 150});
        // The sender's count starts at 5, so an applied edit leaves 6.
        Session::currentUser()->originalNum = 5;
        auto calls = std::make_shared<Calls>();
        operations().value(op)(calls, context.get());
        if (then == "out") kit::World::signOut();
        if (then == "other") kit::World::signIn("AK-2", 8);
        TRY_COMPARE(calls->successes, 1);
        // The sender record applies the edit only when the signed-in user is still the sender, and
        // returns whether it did.
        const bool changed = calls->sender([](LMRUserInfoModel& user) { user.originalNum += 1; });
        QCOMPARE(changed, applies);
        // After a switch, the other user's originalNum must still read 0; after a sign-out there
        // is no user to check.
        if (const auto user = Session::currentUser()) QCOMPARE(user->originalNum, applies ? 6 : 0);
    }

    // Reads sent for a screen that has gone report nothing.
    void readsOfAGoneScreenReportNothing() {
        // The first read answers without the delay that the second one gets.
        w->api.on("GET", "/painting/originalDetail",
                  FakeReply::json(QByteArray(R"({"code":1,"data":{"oid":77}})")));
        // Answered well after the first: by then the first answer has been handled.
        w->api.on("GET", "/user/painterInfo",
                  FakeReply{200, QByteArray(R"({"code":1,"data":{"id":42}})"), "application/json", 200});
        auto gone = std::make_shared<Calls>();
        operations().value("loadPaintingDetail")(gone, context.get());
        // The context is destroyed before the detail reply arrives.
        context.reset();
        // The second read uses a live context; once its delayed success is in, the first reply has
        // been handled.
        QObject living;
        auto later = std::make_shared<Calls>();
        operations().value("loadPainterInfo")(later, &living);
        TRY_COMPARE(later->successes, 1);
        // The detail request did go out, yet below it no callback fired for it.
        QCOMPARE(w->api.count("/painting/originalDetail"), 1);
        QCOMPARE(gone->total(), 0);
    }
};

LUMORA_TEST(OriginalsRequestsTest)
#include "tst_originals_requests.moc"
