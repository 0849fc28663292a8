/*
 * Drives HTTPManager's client against the FakeApi of a fresh World and checks what goes on the
 * wire and which callback runs. Each request reports into an Outcome, which counts successes and
 * failures and keeps the last reply, error and operation; tests wait on it and then flush the
 * World before counting. The cases cover common parameters and the lumora identity header, query
 * and form encoding, multipart parts, how the reply envelope and response mode decide the
 * callback, transport, timeout, status and redirect errors, callbacks for a destroyed context, the
 * token-then-write path of tPOST, and log output. cleanup turns the manual scheduler clock off
 * before the World is reset.
 */
#include "RequestTestKit.h"
#include "support/Patience.h"

#include "core/Function.h"
#include "core/ReplyEnvelope.h"
#include "platform/base/Configuration.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/Scheduler.h"
#include "support/HandledReplies.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QLoggingCategory>

using namespace kit;
using testsupport::FakeApi;
using testsupport::FakeReply;
using testsupport::RecordedRequest;

namespace {
// A code 1 envelope with empty data, used by every route that only needs to succeed.
const QByteArray kOk = R"({"code":1,"msg":"ok","data":[]})";

// Filled by captureMessages while it is the installed Qt message handler; it is a global because
// qInstallMessageHandler takes a plain function pointer.
QStringList captured;
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& message) {
    captured << message;
}
} // namespace

class RequestTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;

private slots:
    void init() { w = std::make_unique<World>(); }
    // Turning the manual clock off here means a test that set it, such as the timeout test, cannot
    // leave later tests waiting on frozen time.
    void cleanup() {
        platform::Scheduler::instance().setManual(false);
        w.reset();
    }

    // Signed out, ak is still sent, empty, both as the first field of the header and in the query.
    // The query keys come back in key order, with the caller's lastId among the common ones.
    void signedOutRequestCarriesEmptyAccessKey() {
        w->api.on("GET", "/list", FakeReply::json(kOk));
        auto out = std::make_shared<Outcome>();
        HTTPManager::manager()->GET(w->url("/list"), FunctionBase::commonParameters({{"lastId", 12}}),
                                    onSuccess(out), onFailure(out));
        QVERIFY(out->wait());
        const RecordedRequest r = w->api.last("/list");
        QCOMPARE(r.method, QString("GET"));
        // The device identifier is read at run time, so the expected header and dk value follow
        // whatever the device reports.
        const QString dk = platform::DeviceIdentifier::value();
        QCOMPARE(r.header("lumora"), QString("ak=&dk=%1&v=1.7&channel=AppStore").arg(dk));
        QCOMPARE(r.header("x-requested-with"), QString("XMLHttpRequest"));
        QCOMPARE(r.header("user-agent"), kAgent);
        QCOMPARE(r.queryKeys(), (QStringList{"ak", "channel", "dk", "lastId", "os", "v"}));
        QVERIFY(r.hasQuery("ak"));
        QCOMPARE(r.queryValue("ak"), QString());
        QCOMPARE(r.queryValue("dk"), dk);
        QCOMPARE(r.queryValue("os"), QString("iOS"));
        QCOMPARE(r.queryValue("lastId"), QString("12"));
    }

    // Once signed in, the header starts with the access key, and a POST carries ak as a form field
    // rather than in the query.
    void signedInHeaderCarriesTheAccessKey() {
        World::signIn("AK-1");
        w->api.on("POST", "/p", FakeReply::json(kOk));
        auto out = std::make_shared<Outcome>();
        HTTPManager::manager()->POST(w->url("/p"), FunctionBase::commonParameters(), onSuccess(out),
                                     onFailure(out));
        QVERIFY(out->wait());
        const RecordedRequest r = w->api.last("/p");
        QVERIFY(r.header("lumora").startsWith("ak=AK-1&dk="));
        QCOMPARE(r.formValue("ak"), QString("AK-1"));
    }

    // Each row's changes are laid over the signed-in defaults, so a caller's own v or ak replaces
    // the common value and an extra id is kept as an int.
    void commonParametersLetTheCallerWin_data() {
        QTest::addColumn<QVariantMap>("given");
        QTest::addColumn<QVariantMap>("changes");
        QTest::newRow("nothing") << QVariantMap{} << QVariantMap{};
        QTest::newRow("own v") << QVariantMap{{"v", "9.9"}} << QVariantMap{{"v", "9.9"}};
        QTest::newRow("own ak") << QVariantMap{{"ak", "mine"}} << QVariantMap{{"ak", "mine"}};
        QTest::newRow("extra id stays a number") << QVariantMap{{"id", 5}} << QVariantMap{{"id", 5}};
    }
    void commonParametersLetTheCallerWin() {
        QFETCH(QVariantMap, given);
        QFETCH(QVariantMap, changes);
        World::signIn("AK-2");
        QVariantMap expected{{"dk", platform::DeviceIdentifier::value()},
                             {"ak", "AK-2"},
                             {"v", "1.7"},
                             {"channel", "AppStore"},
                             {"os", "iOS"}};
        // For the "own v" row, for example, the default v of 1.7 is overwritten by 9.9, and the
        // other four defaults stay.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            expected.insert(it.key(), it.value());
        const QVariantMap got = FunctionBase::commonParameters(given);
        QCOMPARE(got, expected);
        if (got.contains("id")) QCOMPARE(got.value("id").typeId(), int(QMetaType::Int));
    }

    // URLSnsTasks already carries mod and act in its query; the GET keeps them first and appends q
    // and type. The reserved characters in q are escaped, so its value comes back whole.
    void getKeepsTheQueryAlreadyInTheUrl() {
        w->api.on("GET", "/sns/api.php", FakeReply::json(kOk));
        auto out = std::make_shared<Outcome>();
        HTTPManager::manager()->GET(LMRConstant::URLSnsTasks(), {{"type", 2}, {"q", "a&b=c d"}},
                                    onSuccess(out), onFailure(out));
        QVERIFY(out->wait());
        const RecordedRequest r = w->api.last("/sns/api.php");
        QCOMPARE(r.queryKeys(), (QStringList{"mod", "act", "q", "type"}));
        QCOMPARE(r.queryValue("act"), QString("tasks"));
        QCOMPARE(r.queryValue("q"), QString("a&b=c d"));
        QCOMPARE(r.queryValue("type"), QString("2"));
    }

    // Form rules checked below: a list becomes repeated ids[] fields, a map becomes nested[a],
    // true becomes 1, 3.0 becomes 3 and 1.5 stays. Nothing goes in the query, and the body is in
    // key order.
    void postSendsAUrlEncodedFormWithArraysAsRepeatedFields() {
        w->api.on("POST", "/form", FakeReply::json(kOk));
        auto out = std::make_shared<Outcome>();
        const QVariantMap params{{"id", qlonglong(5)},
                                 {"ids", QVariantList{1, 2, "x"}},
                                 {"name", "中 文&=+%"},
                                 {"flag", true},
                                 {"price", 1.5},
                                 {"whole", 3.0},
                                 {"nested", QVariantMap{{"a", 1}}}};
        HTTPManager::manager()->POST(w->url("/form"), params, onSuccess(out), onFailure(out));
        QVERIFY(out->wait());
        const RecordedRequest r = w->api.last("/form");
        QVERIFY(r.header("content-type").startsWith("application/x-www-form-urlencoded"));
        QCOMPARE(r.formValues("ids[]"), (QStringList{"1", "2", "x"}));
        QCOMPARE(r.formValue("name"), QString("中 文&=+%"));
        QCOMPARE(r.formValue("id"), QString("5"));
        QCOMPARE(r.formValue("whole"), QString("3"));
        QCOMPARE(r.formValue("price"), QString("1.5"));
        QCOMPARE(r.formValue("flag"), QString("1"));
        QCOMPARE(r.formValue("nested[a]"), QString("1"));
        QVERIFY(r.query.isEmpty());
        // On the wire: every byte but the unreserved ones escaped, in capitals.
        QCOMPARE(r.body,
                 QByteArray("flag=1&id=5&ids%5B%5D=1&ids%5B%5D=2&ids%5B%5D=x"
                            "&name=%E4%B8%AD%20%E6%96%87%26%3D%2B%25&nested%5Ba%5D=1&price=1.5&whole=3"));
    }

    // Plain fields become parts of their own, and a string list becomes repeated tags[] parts.
    // Each file part keeps its data, file name and content type.
    void multipartCarriesFieldsAndEveryFilePart() {
        w->api.on("POST", "/upload", FakeReply::json(kOk));
        auto out = std::make_shared<Outcome>();
        // These bytes are only compared, byte for byte, with what the server received as upfile.
        const QByteArray jpeg = QByteArray::fromHex("FFD8FFE0") + " not really a picture";
        HTTPManager::manager()->POST(
            w->url("/upload"), {{"title", "标题"}, {"tags", QStringList{"a", "b"}}},
            [&](MultipartFormData& form) {
                form.appendPartWithFileData(jpeg, "upfile", "img.jpg", "image/jpeg");
                // The file name holds a quote and a CR LF followed by a header line; the checks
                // below require that no newline reaches fileName and that no x-injected header
                // appears.
                form.appendPartWithFileData("second", "extra", "evil\"\r\nX-Injected: 1.png", "image/png");
            },
            onSuccess(out), onFailure(out));
        QVERIFY(out->wait());
        QCOMPARE(out->successes, 1);
        const RecordedRequest r = w->api.last("/upload");
        QVERIFY(r.header("content-type").startsWith("multipart/form-data"));
        QMap<QString, testsupport::MultipartPart> byName;
        QStringList tags;
        for (const auto& p : r.parts) {
            if (p.name == "tags[]")
                tags << QString::fromUtf8(p.data);
            else
                byName.insert(p.name, p);
        }
        QCOMPARE(tags, (QStringList{"a", "b"}));
        QCOMPARE(QString::fromUtf8(byName.value("title").data), QString("标题"));
        QCOMPARE(byName.value("upfile").data, jpeg);
        QCOMPARE(byName.value("upfile").fileName, QString("img.jpg"));
        QCOMPARE(byName.value("upfile").contentType, QString("image/jpeg"));
        QCOMPARE(byName.value("extra").data, QByteArray("second"));
        QVERIFY(!byName.value("extra").fileName.contains('\n'));
        QVERIFY(r.header("x-injected").isEmpty());
    }

    // callbackSuccess says which callback ran and envelopeSuccess what the envelope itself says.
    // They can differ: code 0 runs the success callback with an envelope that is not a success,
    // while a 500 runs the failure callback though its body still gives a msg.
    void replyEnvelopeDecidesTheOutcome_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("raw");
        QTest::addColumn<bool>("callbackSuccess");
        QTest::addColumn<bool>("envelopeSuccess");
        QTest::addColumn<QString>("msg");
        QTest::newRow("code number 1")
            << FakeReply::json(QByteArray(R"({"code":1,"data":{"x":1}})")) << false << true << true << "";
        QTest::newRow("code text 1") << FakeReply::json(QByteArray(R"({"code":"1","info":[]})")) << false
                                     << true << true << "";
        QTest::newRow("code 0 shows msg") << FakeReply::json(QByteArray(R"({"code":0,"msg":"出错了"})"))
                                          << false << true << false << "出错了";
        QTest::newRow("code missing")
            << FakeReply::json(QByteArray(R"({"data":1})")) << false << true << false << "";
        // A byte-order mark before a key is read as the document reads it.
        QTest::newRow("byte-order mark before the key")
            << FakeReply::json(QByteArray("{\"\xEF\xBB\xBF"
                                          "code\":1,\"data\":[]}"))
            << false << true << true << "";
        QTest::newRow("script type accepted")
            << FakeReply::raw(R"({"code":1})", "text/javascript") << false << true << true << "";
        QTest::newRow("type in capitals with a charset")
            << FakeReply::raw(R"({"code":1})", "Application/JSON ; charset=utf-8") << false << true << true
            << "";
        // The type must be JSON or script exactly; application/jsonp goes to the failure callback
        // even though the body parses to a success envelope.
        QTest::newRow("json in a longer type")
            << FakeReply::raw(R"({"code":1})", "application/jsonp") << false << false << true << "";
        QTest::newRow("json array to json client")
            << FakeReply::json(QByteArray("[1,2]")) << false << true << false << "";
        QTest::newRow("html to json client")
            << FakeReply::raw("<html>oops</html>", "text/html") << false << false << false << "";
        QTest::newRow("broken json") << FakeReply::json(QByteArray(R"({"code":1)")) << false << false << false
                                     << "";
        // A Raw client runs the success callback for HTML or a JSON array; only the envelope says
        // these did not succeed.
        QTest::newRow("html to raw client")
            << FakeReply::raw("<html>oops</html>", "text/html") << true << true << false << "";
        QTest::newRow("json array") << FakeReply::json(QByteArray("[1,2]")) << true << true << false << "";
        QTest::newRow("server error") << FakeReply::json(QByteArray(R"({"code":0,"msg":"维护中"})"), 500)
                                      << true << false << false << "维护中";
    }
    void replyEnvelopeDecidesTheOutcome() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, raw);
        QFETCH(bool, callbackSuccess);
        QFETCH(bool, envelopeSuccess);
        QFETCH(QString, msg);
        w->api.on("POST", "/e", reply);
        auto out = std::make_shared<Outcome>();
        auto client = HTTPManager::manager();
        // Raw mode is set on this client object alone, before the request is made.
        if (raw) client->setResponseMode(HTTPRequestClient::ResponseMode::Raw);
        client->POST(w->url("/e"), {}, onSuccess(out), onFailure(out));
        QVERIFY(out->wait());
        w->flush();
        QCOMPARE(out->total(), 1);
        QCOMPARE(out->successes == 1, callbackSuccess);
        // On failure the body is still there for whoever wants its message.
        const ReplyEnvelope env =
            callbackSuccess ? out->reply : ReplyEnvelope::parse(out->op->responseData());
        QCOMPARE(env.isSuccess(), envelopeSuccess);
        QCOMPARE(env.msg(), msg);
        QCOMPARE(env.body(), reply.body);
    }

    // A FakeApi destroyed at the end of the block leaves a base URL with nothing behind it, which
    // gives one Transport failure and no success.
    void transportFailureCallsFailureOnce() {
        QString deadBase;
        {
            FakeApi gone;
            deadBase = gone.baseUrl();
        }
        auto out = std::make_shared<Outcome>();
        HTTPManager::manager()->GET(deadBase + "/x", {}, onSuccess(out), onFailure(out));
        QVERIFY(out->wait());
        w->flush();
        QCOMPARE(out->failures, 1);
        QCOMPARE(out->successes, 0);
        QCOMPARE(out->error.kind, HTTPError::Transport);

        auto bad = std::make_shared<Outcome>();
        // An unparseable URL also fails, but not during the call: the count is still 0 on return
        // and the failure arrives later.
        HTTPManager::manager()->GET("not a url", {}, onSuccess(bad), onFailure(bad));
        QCOMPARE(bad->total(), 0); // never from within the call
        QVERIFY(bad->wait());
        QCOMPARE(bad->failures, 1);
    }

    // The manual clock starts at 1,000,000, and an interval of 20 expires after 20,000 clock
    // units: after 19,999 nothing has been called, and one more fires the Timeout. The 1500 delay
    // keeps the real reply from arriving before the clock is moved.
    void timeoutFailsOnTheManualClock() {
        platform::Scheduler::instance().setManual(true, 1'000'000);
        FakeReply slow = FakeReply::json(kOk);
        slow.delayMs = 1500;
        w->api.on("GET", "/slow", slow);
        auto out = std::make_shared<Outcome>();
        auto client = HTTPManager::manager();
        client->setTimeoutInterval(20);
        client->GET(w->url("/slow"), {}, onSuccess(out), onFailure(out));
        // Waiting until the server has the request means the timer is running before the clock is
        // advanced.
        QVERIFY(w->api.waitFor(1, "/slow"));
        platform::Scheduler::instance().advance(19'999);
        QCOMPARE(out->total(), 0);
        platform::Scheduler::instance().advance(1);
        QVERIFY(out->wait());
        QCOMPARE(out->failures, 1);
        QCOMPARE(out->error.kind, HTTPError::Timeout);
    }

    // The operation is made with a context object that is deleted while the reply is on its way.
    // The operation still finishes and holds the body, but neither callback runs.
    void callbacksNeverReachADestroyedContext() {
        FakeReply slow = FakeReply::json(kOk);
        slow.delayMs = 200;
        w->api.on("GET", "/slow", slow);
        auto out = std::make_shared<Outcome>();
        auto* screen = new QObject;
        auto op = HTTPManager::manager(screen)->GET(w->url("/slow"), {}, onSuccess(out), onFailure(out));
        QVERIFY(w->api.waitFor(1, "/slow"));
        delete screen;
        QVERIFY(QTest::qWaitFor([&] { return op->isFinished(); }, testsupport::kPatienceMs));
        QCOMPARE(out->total(), 0);
        QCOMPARE(op->responseString(), QString::fromUtf8(kOk));
    }

    // What the tests' reply watch counts as handled has been through its callback.
    void aReplyCountedAsHandledHasRunItsCallback() {
        // HandledReplies counts a reply only after its callback has run, so the outcome can be
        // checked as soon as waitFor returns, for a 500 as well as a success.
        w->api.on("GET", "/a", FakeReply::json(kOk));
        w->api.on("GET", "/b", FakeReply::json(QByteArray(), 500));
        testsupport::HandledReplies handled;
        auto a = std::make_shared<Outcome>();
        auto b = std::make_shared<Outcome>();
        HTTPManager::manager()->GET(w->url("/a"), {}, onSuccess(a), onFailure(a));
        HTTPManager::manager()->GET(w->url("/b"), {}, onSuccess(b), onFailure(b));
        QVERIFY(handled.waitFor(1, "/a"));
        QCOMPARE(a->successes, 1);
        QVERIFY(handled.waitFor(1, "/b"));
        QCOMPARE(b->failures, 1);
        QCOMPARE(handled.count(), 2);
    }

    // With no failure callback given, a 404 still finishes the operation, which records the status
    // and a Status error.
    void missingFailureCallbackIsAllowed() {
        w->api.on("GET", "/err", FakeReply::json(QByteArray("{}"), 404));
        auto op = HTTPManager::manager()->GET(w->url("/err"), {}, [](const ReplyEnvelope&) {});
        QVERIFY(QTest::qWaitFor([&] { return op->isFinished(); }, testsupport::kPatienceMs));
        QCOMPARE(op->statusCode(), 404);
        QCOMPARE(op->error().kind, HTTPError::Status);
    }

    // The write's form keys are the caller's keys plus t, in key order; a t given by the caller is
    // replaced rather than sent twice.
    void protectedWriteSendsTokenThenExactlyTheParametersAndT_data() {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("id") << QVariantMap{{"id", 5}} << QStringList{"id", "t"};
        QTest::newRow("none") << QVariantMap{} << QStringList{"t"};
        QTest::newRow("caller t replaced")
            << QVariantMap{{"t", "forged"}, {"id", 5}} << QStringList{"id", "t"};
    }
    // tPOST first posts to /user/atk with no form fields and reads atk from the reply, then sends
    // the write with t. The counts of 1 for each path show that the extra start() calls send
    // nothing more.
    void protectedWriteSendsTokenThenExactlyTheParametersAndT() {
        QFETCH(QVariantMap, params);
        QFETCH(QStringList, keys);
        World::signIn("AK-3");
        w->api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":1,"atk":"tok-42"})")));
        w->api.on("POST", "/like", FakeReply::json(QByteArray(R"({"code":1,"msg":"liked"})")));
        auto out = std::make_shared<Outcome>();
        auto op = HTTPManager::manager()->tPOST(w->url("/like"), params, onSuccess(out), onFailure(out));
        op->start(); // the callers start it again: nothing more happens
        op->start();
        QVERIFY(out->wait());
        w->flush();
        QCOMPARE(out->successes, 1);
        QCOMPARE(out->failures, 0);
        QCOMPARE(out->reply.msg(), QString("liked")); // the write's reply, not the token's
        const auto sent = w->api.requests();
        QCOMPARE(sent[0].path, QString("/user/atk"));
        QCOMPARE(sent[0].method, QString("POST"));
        QVERIFY(sent[0].formKeys().isEmpty());
        QCOMPARE(sent[1].path, QString("/like"));
        QCOMPARE(w->api.count("/user/atk"), 1);
        QCOMPARE(w->api.count("/like"), 1);
        const RecordedRequest write = w->api.last("/like");
        QCOMPARE(write.formKeys(), keys);
        QCOMPARE(write.formValue("t"),
                 QString("448FECBB07921AE007B299EF9EAA8F0D")); // md5("tok-42" + write key)
        QVERIFY(write.header("lumora").startsWith("ak=AK-3&"));
        // The token request and the write carry the same identity header.
        QCOMPARE(w->api.last("/user/atk").header("lumora"), write.header("lumora"));
    }

    // For a multipart write, t is the first part, ahead of the file, and the token request itself
    // has no parts. A code of "1" as text is also accepted for the token.
    void multipartProtectedWriteCarriesTAndTheParts() {
        w->api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":"1","atk":"tok-42"})")));
        w->api.on("POST", "/Daily/post", FakeReply::json(kOk));
        auto out = std::make_shared<Outcome>();
        HTTPManager::manager()->tPOST(
            w->url("/Daily/post"), {},
            [](MultipartFormData& form) {
                form.appendPartWithFileData("jpeg", "upfile", "img.jpg", "image/jpeg");
            },
            onSuccess(out), onFailure(out));
        QVERIFY(out->wait());
        QCOMPARE(out->successes, 1);
        const RecordedRequest write = w->api.last("/Daily/post");
        QStringList names;
        for (const auto& p : write.parts)
            names << p.name;
        QCOMPARE(names, (QStringList{"t", "upfile"}));
        QCOMPARE(QString::fromUtf8(write.parts[0].data), QString("448FECBB07921AE007B299EF9EAA8F0D"));
        QCOMPARE(write.parts[1].data, QByteArray("jpeg"));
        QVERIFY(w->api.last("/user/atk").parts.isEmpty());
    }

    // Code 0, and code 1 without atk, are both Refused; a 502 gives Status and HTML gives Content.
    // In every row the write to /like is never sent.
    void refusedTokenFailsOnceAndSendsNoWrite_data() {
        QTest::addColumn<FakeReply>("token");
        QTest::addColumn<int>("kind");
        QTest::newRow("code 0") << FakeReply::json(QByteArray(R"({"code":0,"msg":"no"})"))
                                << int(HTTPError::Refused);
        QTest::newRow("no token") << FakeReply::json(QByteArray(R"({"code":1})")) << int(HTTPError::Refused);
        QTest::newRow("server error")
            << FakeReply::json(QByteArray(R"({"code":1,"atk":"x"})"), 502) << int(HTTPError::Status);
        QTest::newRow("not json") << FakeReply::raw("<html>", "text/html") << int(HTTPError::Content);
    }
    void refusedTokenFailsOnceAndSendsNoWrite() {
        QFETCH(FakeReply, token);
        QFETCH(int, kind);
        w->api.on("POST", "/user/atk", token);
        w->api.on("POST", "/like", FakeReply::json(kOk));
        auto out = std::make_shared<Outcome>();
        HTTPManager::manager()->tPOST(w->url("/like"), {{"id", 5}}, onSuccess(out), onFailure(out));
        QVERIFY(out->wait());
        w->flush();
        QCOMPARE(out->failures, 1);
        QCOMPARE(out->successes, 0);
        QCOMPARE(int(out->error.kind), kind);
        // A refusal keeps the token reply's body in error.reply.
        if (kind == HTTPError::Refused) QVERIFY(out->error.reply.contains("code"));
        QCOMPARE(w->api.count("/like"), 0);
    }

    // A host set as the lookup base gets no lumora header and no ak or dk in its query, yet the
    // caller's id and the user agent still go.
    void otherHostsGetNoProductIdentity() {
        World::signIn("AK-SECRET");
        FakeApi store;
        platform::Configuration::instance().setLookupBase(store.baseUrl());
        store.on("GET", "/lookup", FakeReply::json(QByteArray(R"({"resultCount":0})")));
        auto out = std::make_shared<Outcome>();
        HTTPManager::manager()->GET(store.baseUrl() + "/lookup",
                                    FunctionBase::commonParameters({{"id", "1"}}), onSuccess(out),
                                    onFailure(out));
        QVERIFY(out->wait());
        const RecordedRequest r = store.last("/lookup");
        QVERIFY(r.header("lumora").isEmpty());
        QVERIFY(!r.hasQuery("ak"));
        QVERIFY(!r.hasQuery("dk"));
        QCOMPARE(r.queryValue("id"), QString("1"));
        QCOMPARE(r.header("user-agent"), kAgent);

        // Nor does a redirect carry it there.
        FakeReply away = FakeReply::json(QByteArray("{}"), 302);
        // A 302 from the product's own server to the lookup host fails with Redirect instead of
        // being followed; the lookup count stays at the single earlier request.
        away.headers = {{"Location", (store.baseUrl() + "/lookup").toUtf8()}};
        w->api.on("GET", "/moved", away);
        auto moved = std::make_shared<Outcome>();
        HTTPManager::manager()->GET(w->url("/moved"), FunctionBase::commonParameters(), onSuccess(moved),
                                    onFailure(moved));
        QVERIFY(moved->wait());
        QCOMPARE(moved->failures, 1);
        QCOMPARE(moved->error.kind, HTTPError::Redirect);
        QCOMPARE(store.count("/lookup"), 1);
    }

    // Every lumora.* log category is switched on and each message is captured. The 500 on login
    // and the code 0 token reply make both requests fail, so there is log output to search.
    void logsHoldNoSecrets() {
        World::signIn("AK-SECRET-77");
        QLoggingCategory::setFilterRules("lumora.*=true");
        captured.clear();
        const auto previous = qInstallMessageHandler(captureMessages);
        w->api.on("POST", "/user/login", FakeReply::json(QByteArray(R"({"code":0,"msg":"bad"})"), 500));
        w->api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":0,"atk":"TOKEN-99"})")));
        auto a = std::make_shared<Outcome>();
        auto b = std::make_shared<Outcome>();
        const QString digest = FunctionBase::passwordDigest("hunter2");
        HTTPManager::manager()->POST(
            LMRConstant::URLUserLogin(),
            FunctionBase::commonParameters({{"password", digest}, {"phone", "13800138000"}}), onSuccess(a),
            onFailure(a));
        HTTPManager::manager()->tPOST(LMRConstant::URLUserShippingAddress(),
                                      {{"address", "上海市某路1号"}, {"phone", "13800138000"}}, onSuccess(b),
                                      onFailure(b));
        // Both waits finish before the handler is restored, and done is checked only afterwards,
        // so a failed check cannot leave captureMessages installed.
        const bool done = a->wait() && b->wait();
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(done);
        QVERIFY(!captured.isEmpty()); // the failures were logged
        const QString all = captured.join('\n');
        // None of the access key, password digest, phone number, token, address prefix or device
        // identifier may appear in any captured message.
        for (const QString& secret :
             {QString("AK-SECRET-77"), digest, QString("13800138000"), QString("TOKEN-99"), QString("上海市"),
              platform::DeviceIdentifier::value()})
            QVERIFY2(!all.contains(secret), qPrintable(secret));
    }
};

LUMORA_TEST(RequestTest)
#include "tst_request.moc"
