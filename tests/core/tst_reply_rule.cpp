/*
 * Checks, against a fake server that each test's World provides, how every entry of the request
 * layer turns one reply into exactly one outcome. sendBy sends the same GET with the field id 5
 * through send, sendFor with an object, list or items reader, or sendForEveryAnswer. Every
 * callback writes into one shared Seen, so its call count shows whether a request ended once or
 * more than once. The data table pairs reply bodies, status codes and response modes with the
 * outcome, message and HTTP error cause expected. readersHandOnRecords checks that a typed reader
 * keeps only the object entries of data.
 */
#include "RequestTestKit.h"
#include "support/Patience.h"

#include "core/RequestLayer.h"
#include "support/TestRegistry.h"

using namespace kit;
using testsupport::FakeReply;
using testsupport::RecordedRequest;

namespace {

// How one request ended, as its callbacks saw it.
struct Seen {
    // Both success and failure callbacks add to this, so a value above 1 means one request ended
    // more than once.
    int calls = 0;
    QString outcome; // accepted, answered, or the Error's kind
    QString message;
    // Taken from the failure's e.cause.kind; it stays None for accepted and answered outcomes, and
    // in the table also for refusals and damaged replies.
    int cause = HTTPError::None;
};
using SeenPtr = std::shared_ptr<Seen>;

// A record that only counts.
struct Probe {
    // The map is ignored, so a list of Probe records tells only how many records the reader made.
    explicit Probe(const QVariantMap&) {}
};

// Gives each Error::Kind the same string that the table's outcome column uses; the empty return
// after the switch covers any value outside the three cases.
QString kindName(requests::Error::Kind kind) {
    switch (kind) {
    case requests::Error::Refused:
        return QStringLiteral("refused");
    case requests::Error::Damaged:
        return QStringLiteral("damaged");
    case requests::Error::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

// Every entry in sendBy uses this one failure callback, so the table can tell refused, damaged and
// failed apart by outcome and the HTTP error behind them by cause.
requests::Failed failed(const SeenPtr& seen) {
    return [seen](const requests::Error& e) {
        ++seen->calls;
        seen->outcome = kindName(e.kind);
        seen->message = e.message;
        seen->cause = e.cause.kind;
    };
}

// P must match the reader that sendFor is given: QVariantMap for dataObject, QVariantList for
// dataList and dataItems.
template <class P> std::function<void(const P&)> done(const SeenPtr& seen) {
    return [seen](const P&) {
        ++seen->calls;
        seen->outcome = QStringLiteral("accepted");
    };
}

// Sends GET /rule {id: 5} through the layer's entry `how` names.
void sendBy(const QString& how, const requests::Endpoint& endpoint, const SeenPtr& seen) {
    const QVariantMap fields{{QStringLiteral("id"), 5}};
    // A `how` that matches no branch sends nothing, so the test's wait for a callback would time
    // out.
    if (how == "send") {
        requests::send(
            endpoint, fields, nullptr,
            [seen](const ReplyEnvelope&) {
                ++seen->calls;
                seen->outcome = QStringLiteral("accepted");
            },
            failed(seen));
    } else if (how == "object") {
        requests::sendFor(endpoint, fields, nullptr, requests::dataObject, done<QVariantMap>(seen),
                          failed(seen));
    } else if (how == "list") {
        requests::sendFor(endpoint, fields, nullptr, requests::dataList, done<QVariantList>(seen),
                          failed(seen));
    } else if (how == "items") {
        requests::sendFor(endpoint, fields, nullptr, requests::dataItems, done<QVariantList>(seen),
                          failed(seen));
    } else if (how == "every") {
        // In the table this callback runs for a code 0 envelope and for a raw body with no
        // envelope; only an error status reaches the failure callback.
        requests::sendForEveryAnswer(
            endpoint, fields, nullptr,
            [seen](const ReplyEnvelope& reply) {
                ++seen->calls;
                seen->outcome = QStringLiteral("answered");
                seen->message = reply.msg();
            },
            failed(seen));
    }
}

} // namespace

// The rule every request layer sends by: `code` 1 goes on, any other answer
// is a refusal, no usable answer a failure, and a payload that is not what
// the request asks for a damaged reply.
class ReplyRuleTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;

private slots:
    // Each row starts from a new World with its own fake api, and routes set with api.on go when
    // it is reset.
    void init() { w = std::make_unique<World>(); }
    void cleanup() { w.reset(); }

    void aReplyHasOneOutcome_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("cause");

        // none marks rows where no HTTP error lies behind the outcome, refusals and damaged
        // replies included.
        const int none = HTTPError::None;
        const auto json = [](const char* body) { return FakeReply::json(QByteArray(body)); };

        // The code counts as 1 whether the JSON holds it as a number or as text.
        QTest::newRow("code 1") << "send" << json(R"({"code":1,"data":[1]})") << false << "accepted"
                                << "" << none;
        QTest::newRow("code 1 as text") << "send" << json(R"({"code":"1"})") << false << "accepted"
                                        << "" << none;
        QTest::newRow("code 0 with a reason")
            << "send" << json(R"({"code":0,"msg":"请先登录"})") << false << "refused"
            << "请先登录" << none;
        QTest::newRow("code 2") << "send" << json(R"({"code":2,"msg":"x"})") << false << "refused"
                                << "x" << none;
        // A missing code and a top-level array are both refusals, not failures: the reply came
        // back and was read.
        QTest::newRow("no code") << "send" << json(R"({"data":[]})") << false << "refused"
                                 << "" << none;
        QTest::newRow("a JSON array") << "send" << json("[1]") << false << "refused"
                                      << "" << none;
        // The same HTML body fails with a Content cause when read as JSON, but in Raw mode it
        // reads as an envelope without code 1 and is refused.
        QTest::newRow("not JSON, read as JSON")
            << "send" << FakeReply::raw("<html>busy</html>", "text/html") << false << "failed"
            << "" << int(HTTPError::Content);
        QTest::newRow("not JSON, read raw")
            << "send" << FakeReply::raw("<html>busy</html>", "text/html") << true << "refused"
            << "" << none;
        // A 502 status fails even though its body says code 1, so the status is judged before the
        // envelope.
        QTest::newRow("error status")
            << "send" << FakeReply::json(QByteArray(R"({"code":1})"), 502) << false << "failed"
            << "" << int(HTTPError::Status);
        // Sent to a server that has gone.
        QTest::newRow("no answer") << "send" << FakeReply{} << false << "failed"
                                   << "" << int(HTTPError::Transport);

        QTest::newRow("object: an object")
            << "object" << json(R"({"code":1,"data":{"id":1}})") << false << "accepted"
            << "" << none;
        // The object reader treats list data, or no data at all, as a damaged reply even though
        // the code is 1.
        QTest::newRow("object: a list")
            << "object" << json(R"({"code":1,"data":[{"id":1}]})") << false << "damaged"
            << "" << none;
        QTest::newRow("object: none") << "object" << json(R"({"code":1})") << false << "damaged"
                                      << "" << none;
        // A refusal is reported before the shape of data is looked at; here the list data would
        // otherwise count as damaged.
        QTest::newRow("object: refused first")
            << "object" << json(R"({"code":0,"msg":"不存在","data":[]})") << false << "refused"
            << "不存在" << none;
        QTest::newRow("list: empty") << "list" << json(R"({"code":1,"data":[]})") << false << "accepted"
                                     << "" << none;
        // A null data is damaged while an empty list is accepted; the items reader also accepts an
        // empty text.
        QTest::newRow("list: null") << "list" << json(R"({"code":1,"data":null})") << false << "damaged"
                                    << "" << none;
        QTest::newRow("items: an empty text")
            << "items" << json(R"({"code":1,"data":""})") << false << "accepted"
            << "" << none;
        QTest::newRow("items: an object")
            << "items" << json(R"({"code":1,"data":{"a":1}})") << false << "damaged"
            << "" << none;

        QTest::newRow("every answer: code 0")
            << "every" << json(R"({"code":0,"msg":"已申请"})") << false << "answered"
            << "已申请" << none;
        QTest::newRow("every answer: no envelope")
            << "every" << FakeReply::raw("plain", "text/plain") << true << "answered"
            << "" << none;
        QTest::newRow("every answer: error status")
            << "every" << FakeReply::json(QByteArray("{}"), 500) << false << "failed"
            << "" << int(HTTPError::Status);
    }
    void aReplyHasOneOutcome() {
        QFETCH(QString, how);
        QFETCH(FakeReply, reply);
        QFETCH(bool, raw);
        QFETCH(QString, outcome);
        QFETCH(QString, message);
        QFETCH(int, cause);
        w->api.on("GET", "/rule", reply);
        // Transport rows aim at a FakeApi that is made and destroyed within this line, so its base
        // URL answers nothing.
        const bool down = cause == HTTPError::Transport;
        QString base = w->api.baseUrl();
        if (down) base = testsupport::FakeApi().baseUrl();
        const requests::Endpoint endpoint{.name = "rule",
                                          .url = base + "/rule",
                                          .mode = raw ? HTTPRequestClient::ResponseMode::Raw
                                                      : HTTPRequestClient::ResponseMode::Json};
        const auto seen = std::make_shared<Seen>();
        sendBy(how, endpoint, seen);
        // Waits only for the first callback, then flushes the World before counting, so that a
        // second call can still be counted.
        QVERIFY(QTest::qWaitFor([&] { return seen->calls > 0; }, testsupport::kPatienceMs));
        w->flush();
        QCOMPARE(seen->calls, 1);
        QCOMPARE(seen->outcome, outcome);
        QCOMPARE(seen->message, message);
        QCOMPARE(seen->cause, cause);
        // When the server has gone, nothing is recorded, so the check of what was sent is skipped.
        if (down) return;
        const RecordedRequest sent = w->api.last("/rule");
        QCOMPARE(sent.method, QString("GET"));
        // For a GET the fields become the query: just id, with the value 5 as text.
        QCOMPARE(sent.queryKeys(), QStringList{"id"});
        QCOMPARE(sent.queryValue("id"), QString("5"));
    }

    // What the typed readers hand on: records of the objects, nothing of the rest.
    void readersHandOnRecords() {
        // data holds two objects and a bare number; a count of 2 shows that the number was
        // dropped.
        w->api.on("GET", "/rule", FakeReply::json(QByteArray(R"({"code":1,"data":[{"a":1},2,{"a":3}]})")));
        const requests::Endpoint endpoint{.name = "rule", .url = w->url("/rule")};
        std::optional<int> count;
        // The failure callback is left empty, since this reply is meant to succeed.
        requests::sendFor(endpoint, {}, nullptr, requests::itemRecords<Probe>,
                          [&](const QList<std::shared_ptr<Probe>>& records) { count = int(records.size()); },
                          {});
        QVERIFY(QTest::qWaitFor([&] { return count.has_value(); }, testsupport::kPatienceMs));
        QCOMPARE(*count, 2);
    }
};

LUMORA_TEST(ReplyRuleTest)
#include "tst_reply_rule.moc"
