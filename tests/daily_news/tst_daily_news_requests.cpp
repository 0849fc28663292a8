/*
 * Checks the daily and news request layer endpoint by endpoint against a fake server. operations()
 * maps a name to an Op whose launch starts one call and turns what comes back into text in a Seen
 * through settle; paged endpoints go through a shell::PagedList, while like, unlike and tip-off
 * have no callback and are marked unanswered. run launches an Op and waits either for its callback
 * or, for those writes, for two answered requests. One table checks each request's method, path,
 * fields, common parameters, token signing, picture part and timeout; another maps replies to
 * outcome strings; two more tests cover a refused token and a context deleted before its reply.
 */
#include "core/RequestTestKit.h"
#include "support/Patience.h"

#include "core/Function.h"
#include "daily_news/DailyRequests.h"
#include "daily_news/LMRDailyWallListModel.h"
#include "platform/base/DeviceIdentifier.h"
#include "support/RequestTable.h"
#include "support/TestRegistry.h"

using namespace kit;
using testsupport::FakeReply;
using testsupport::kCommon;
using testsupport::RecordedRequest;
using testsupport::sorted;

namespace {

// The token reply for protected writes: code 1 with the token text the writes are signed with.
const QByteArray kToken = R"({"code":1,"atk":"tok-9"})";
// Sample picture bytes, compared byte for byte with the multipart file part.
const QByteArray kJpeg = "\xFF\xD8jpeg-bytes\xFF\xD9";

// What one call of the layer came to, as text: the record it gave, or its error.
struct Seen {
    // calls counts callbacks so a second delivery shows up; outcome keeps only the last one.
    int calls = 0;
    QString outcome;
    std::shared_ptr<void> list;                                   // a paged list, kept until its page arrives
    std::shared_ptr<QObject> owner = std::make_shared<QObject>(); // the list's owner, as a screen would be
};
using SeenPtr = std::shared_ptr<Seen>;

// Called from every callback so that run, waiting on calls, sees the call end.
void settle(const SeenPtr& s, const QString& outcome) {
    ++s->calls;
    s->outcome = outcome;
}

// Refusals keep the server's message, damaged records give "damaged", and failures give "no
// answer:" plus their cause, such as "no answer:status" for a 502.
QString describe(const requests::Error& e) {
    switch (e.kind) {
    case requests::Error::Refused:
        return "refused:" + e.message;
    case requests::Error::Damaged:
        return "damaged";
    case requests::Error::Failed:
        break;
    }
    static const QHash<int, QString> kinds{
        {HTTPError::Transport, "transport"}, {HTTPError::Timeout, "timeout"},
        {HTTPError::Status, "status"},       {HTTPError::Content, "content"},
        {HTTPError::Refused, "token"},       {HTTPError::Redirect, "redirect"}};
    // A cause missing from the table shows as "?".
    return "no answer:" + kinds.value(e.cause.kind, "?");
}
// Wraps a Seen into the failure callback the layer expects.
requests::Failed failed(const SeenPtr& s) {
    return [s](const requests::Error& e) { settle(s, describe(e)); };
}

// A first page through the shell's paged list, which reads page replies.
template <class T>
void loadFirstPage(const SeenPtr& s, const shell::ListPaging::Request& request, QString (*id)(const T&)) {
    using List = shell::PagedList<T>;
    typename List::Settings settings;
    // A refused page leaves the list idle; the callback still reports it as "refused".
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    auto list = std::make_shared<List>(settings);
    // The Seen keeps the list alive until its page arrives; the callback takes a raw pointer so
    // the list does not hold itself.
    s->list = list;
    list->loadFirstPage(
        request, s->owner.get(), [s, list = list.get(), id](shell::ListPaging::Outcome outcome) {
            // A page gives "page:" with the ids joined by commas, e.g. "page:5,4"; a refusal gives
            // "refused" and anything else "no answer".
            if (outcome != shell::ListPaging::Outcome::Page)
                return settle(s, outcome == shell::ListPaging::Outcome::Refused ? "refused" : "no answer");
            QStringList ids;
            for (const auto& item : list->items())
                ids << id(*item);
            settle(s, "page:" + ids.join(','));
        });
}
// Posts are named by Id, news groups by time and more-news articles by pid.
QString postId(const LMRDailyWallListModel& p) {
    return p.Id.toString();
}
QString groupTime(const LMRNewsDataModel& g) {
    return QString::number(g.time);
}
QString articleId(const LMRNewsMoreListModel& a) {
    return a.pid.toString();
}

// launch starts the call; request is set only for paged endpoints, whose timeout is checked;
// answered false means no callback will come.
struct Op {
    std::function<void(const SeenPtr&)> launch;
    std::function<shell::ListPaging::Request()> request = {}; // the page request of a list
    bool answered = true;                                     // false: the reply is not read
};

// Every endpoint of the layer, with its sample arguments.
const QHash<QString, Op>& operations() {
    // Built once on first use and shared by every test.
    static const QHash<QString, Op> ops = [] {
        QHash<QString, Op> o;
        // Stores both the launch and the request factory, so the timeout check can build the same
        // request again.
        auto pages = [&o](const QString& name, auto id, std::function<shell::ListPaging::Request()> request) {
            o.insert(name, {[request, id](const SeenPtr& s) { loadFirstPage(s, request(), id); }, request});
        };
        pages("allPostsPage", &postId, [] { return daily::allPostsPage(2); });
        pages("topicPostsPage", &postId, [] { return daily::topicPostsPage("原创#绘画"); });
        pages("wallPage", &postId, [] { return daily::wallPage(); });
        pages("leaderboardPage", &postId, [] { return daily::leaderboardPage(3); });
        pages("userPostsPage", &postId, [] { return daily::userPostsPage(core::UserId(1001)); });
        pages("newsPage", &groupTime, [] { return daily::newsPage(std::nullopt); });
        // A later news page passes a last time, which the request sends as lastTime.
        pages("newsPage later", &groupTime, [] { return daily::newsPage(qint64(1700000000)); });
        pages("moreNewsPage", &articleId, [] { return daily::moreNewsPage("wonderful"); });

        // A null context, so the reply is always delivered to the callback.
        o.insert("fetchPostDetail", {[](const SeenPtr& s) {
                     daily::fetchPostDetail(
                         core::PostId("77"), nullptr,
                         [s](const LMRDailyDetailModelPtr& p) {
                             settle(s, "post:" + p->oid.toString() + ":" + p->nickname);
                         },
                         failed(s));
                 }});
        o.insert("fetchDailyUser", {[](const SeenPtr& s) {
                     daily::fetchDailyUser(
                         core::UserId(1001), nullptr,
                         [s](const LMRDailyUserinfoModelPtr& u) {
                             settle(s, QStringLiteral("user:%1:%2:%3")
                                           .arg(u->Id.toString(), u->nickname)
                                           .arg(u->dailyCount));
                         },
                         failed(s));
                 }});
        o.insert("fetchNewsArticle", {[](const SeenPtr& s) {
                     daily::fetchNewsArticle(
                         core::ArticleId("n5"), nullptr,
                         [s](const LMRNewsDetailModelPtr& a) {
                             settle(s, "article:" + a->pid.toString() + ":" + a->title);
                         },
                         failed(s));
                 }});
        // Like, unlike and tip-off give no callback, so run waits for the fake server to answer
        // instead.
        o.insert("likePost", {[](const SeenPtr&) { daily::likePost(core::PostId("77"), true); }, {}, false});
        o.insert("unlikePost",
                 {[](const SeenPtr&) { daily::likePost(core::PostId("77"), false); }, {}, false});
        o.insert("tipOffPost", {[](const SeenPtr&) { daily::tipOffPost(core::PostId("77")); }, {}, false});
        o.insert("deletePost", {[](const SeenPtr& s) {
                     daily::deletePost(
                         core::PostId("77"), [s] { settle(s, "deleted"); }, failed(s));
                 }});
        o.insert("uploadCover", {[](const SeenPtr& s) {
                     daily::uploadCover(
                         kJpeg, [s](const QString& cover) { settle(s, "cover:" + cover); }, failed(s));
                 }});
        o.insert("sendDailyPost", {[](const SeenPtr& s) {
                     daily::sendDailyPost(
                         "今天也很好", 3, kJpeg, [s] { settle(s, "posted"); }, failed(s));
                 }});
        return o;
    }();
    return ops;
}

// The fields a request carried: its query or form, or the parts of a
// multipart body that are not files.
QVariantMap fieldsOf(const RecordedRequest& r) {
    // Multipart bodies give their non-file parts as text; other requests give their query or form
    // parameters.
    QVariantMap out;
    if (!r.parts.isEmpty()) {
        for (const auto& p : r.parts)
            if (p.fileName.isEmpty()) out.insert(p.name, QString::fromUtf8(p.data));
        return out;
    }
    for (const QString& key : r.paramKeys())
        out.insert(key, r.param(key));
    return out;
}

} // namespace

class DailyNewsRequestsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;

    SeenPtr run(const QString& op) {
        auto seen = std::make_shared<Seen>();
        // An unknown name would give an empty Op, so names must match operations() exactly.
        const Op o = operations().value(op);
        o.launch(seen);
        if (o.answered) {
            // On a timeout run only warns; the test's own comparisons then fail on the empty
            // outcome.
            if (!QTest::qWaitFor([&] { return seen->calls > 0; }, testsupport::kPatienceMs))
                qWarning("no callback arrived");
        } else if (!w->api.waitForAnswered(2)) {
            qWarning("the write was not answered");
        }
        return seen;
    }
    // The reply of every endpoint's path (the token request keeps its own).
    void serve(const FakeReply& reply) {
        // Every endpoint path gets the same reply for any method; the token path is left out so it
        // keeps the stub set in init.
        testsupport::serveEach(w->api, "*",
                               {"/Daily/all", "/Daily/wall", "/Daily/leaderboard", "/daily/user", "/api/news",
                                "/news/more", "/Daily/detail", "/user/userinfo", "/api/newsdetail", "/like",
                                "/Daily/tipoff", "/Daily/delete", "/user/uploadThumb", "/Daily/post"},
                               reply);
    }

private slots:
    void init() {
        w = std::make_unique<World>();
        // Signs in with AK-1, which common requests send as ak and in the header checked below.
        World::signIn("AK-1");
        w->api.on("POST", "/user/atk", FakeReply::json(kToken));
    }
    void cleanup() { w.reset(); }

    void eachEndpointSendsItsRequest_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<bool>("common");
        QTest::addColumn<bool>("protectedWrite");
        QTest::addColumn<bool>("picture"); // the JPEG as a multipart file
        QTest::addColumn<double>("timeout");

        // GET rows are never protected and carry no picture; common and timeout default to false
        // and 0.
        const auto get = [](const char* row, const char* op, const char* path, const QVariantMap& fields,
                            bool common = false, double timeout = 0) {
            QTest::newRow(row) << op << "GET" << path << fields << common << false << false << timeout;
        };
        // Write rows are POSTs needing a token first, without common parameters, with timeout 0.
        const auto write = [](const char* row, const char* op, const char* path, const QVariantMap& fields,
                              bool picture = false) {
            QTest::newRow(row) << op << "POST" << path << fields << false << true << picture << 0.0;
        };
        get("all posts of a kind", "allPostsPage", "/Daily/all", {{"type", "2"}});
        get("posts of a topic", "topicPostsPage", "/Daily/all", {{"topic", "原创#绘画"}});
        get("picture wall", "wallPage", "/Daily/wall", {});
        get("leaderboard", "leaderboardPage", "/Daily/leaderboard", {{"leaderboard", "3"}});
        get("a user's posts", "userPostsPage", "/daily/user", {{"id", "1001"}});
        get("news, first page", "newsPage", "/api/news", {}, true, 30);
        get("news, later page", "newsPage later", "/api/news", {{"lastTime", "1700000000"}}, true, 30);
        get("more news", "moreNewsPage", "/news/more", {{"cat", "wonderful"}});
        get("post detail", "fetchPostDetail", "/Daily/detail", {{"id", "77"}});
        get("daily user", "fetchDailyUser", "/user/userinfo", {{"id", "1001"}});
        get("news article", "fetchNewsArticle", "/api/newsdetail", {{"id", "n5"}}, true);
        // Liking sends liked 1 and unliking liked 0, both with type 3.
        write("like", "likePost", "/like", {{"id", "77"}, {"liked", "1"}, {"type", "3"}});
        write("unlike", "unlikePost", "/like", {{"id", "77"}, {"liked", "0"}, {"type", "3"}});
        write("tip-off", "tipOffPost", "/Daily/tipoff", {{"id", "77"}});
        write("delete", "deletePost", "/Daily/delete", {{"id", "77"}});
        write("cover", "uploadCover", "/user/uploadThumb", {}, true);
        write("post", "sendDailyPost", "/Daily/post", {{"content", "今天也很好"}, {"type", "3"}}, true);
    }
    void eachEndpointSendsItsRequest() {
        QFETCH(QString, op);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QVariantMap, fields);
        QFETCH(bool, common);
        QFETCH(bool, protectedWrite);
        QFETCH(bool, picture);
        QFETCH(double, timeout);
        // A good empty record for every path, so each call ends its wait.
        serve(FakeReply::json(QByteArray(R"({"code":1,"data":{}})")));
        run(op);

        const QList<RecordedRequest> sent = w->api.requests();
        // A protected write sends two requests, the token and the write; any other call sends one.
        QCOMPARE(sent.size(), protectedWrite ? 2 : 1);
        const RecordedRequest& r = sent.last();
        QCOMPARE(r.method, method);
        QCOMPARE(r.path, path);
        QVariantMap expected = fields;
        // Common requests add ak and dk, and carry channel, os and v, which are checked only for
        // presence.
        if (common) {
            expected.insert("ak", "AK-1");
            expected.insert("dk", platform::DeviceIdentifier::value());
        }
        if (protectedWrite) {
            // The token first, then the write signed with it.
            QCOMPARE(sent.first().method, QString("POST"));
            QCOMPARE(sent.first().path, QString("/user/atk"));
            expected.insert("t", "C26D5B267F326E3D04F5F2E2388FCB4D"); // "tok-9", signed
        }
        const QVariantMap carried = fieldsOf(r);
        QStringList keys = expected.keys();
        if (common) keys += QStringList{"channel", "os", "v"};
        // The key sets must match exactly, so an extra or missing field fails here.
        QCOMPARE(sorted(carried.keys()), sorted(keys));
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(carried.value(it.key()).toString(), it.value().toString());
        // Every request carries the header starting with the signed-in ak and a dk.
        QVERIFY(r.header("lumora").startsWith("ak=AK-1&dk="));

        const auto file =
            std::find_if(r.parts.begin(), r.parts.end(), [](const auto& p) { return !p.fileName.isEmpty(); });
        QCOMPARE(file != r.parts.end(), picture);
        if (picture) {
            QCOMPARE(file->name, QString("upfile"));
            QCOMPARE(file->fileName, QString("img.jpg"));
            QCOMPARE(file->contentType, QString("image/jpeg"));
            QCOMPARE(file->data, kJpeg);
        }
        // Only paged endpoints have a request factory; news must have 30 s and every other one 0.
        if (const auto request = operations().value(op).request)
            QCOMPARE(request().endpoint.timeout, timeout);
    }

    // How each endpoint reads a good reply, a refusal, a body that is not
    // JSON (JSON or raw mode) and a record that is not there.
    void eachEndpointReadsItsReply_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("outcome");

        // JSON replies are served with status 200 unless a status is given, as with the 502 below.
        const auto json = [](const char* body) { return FakeReply::json(QByteArray(body)); };
        const FakeReply refused = json(R"({"code":0,"msg":"请先登录"})");
        const FakeReply notJson = FakeReply::raw("<html>busy</html>", "text/html");
        const FakeReply down = FakeReply::json(QByteArray(), 502);

        // Paged endpoints read a numeric id 5 and a string id "4" alike, and report only "refused"
        // or "no answer", without the server's message.
        for (const char* op :
             {"allPostsPage", "topicPostsPage", "wallPage", "leaderboardPage", "userPostsPage"}) {
            QTest::addRow("%s: page", op)
                << op << json(R"({"code":1,"data":[{"id":5},{"id":"4"}]})") << "page:5,4";
            QTest::addRow("%s: refused", op) << op << refused << "refused";
            QTest::addRow("%s: not JSON", op) << op << notJson << "no answer";
        }
        // News takes its items from post.data and ignores the top-level data.
        QTest::newRow("news: items under post.data")
            << "newsPage" << json(R"({"code":1,"data":[{"time":1}],"post":{"data":[{"time":9},{"time":8}]}})")
            << "page:9,8";
        QTest::newRow("news: not JSON") << "newsPage" << notJson << "no answer";
        QTest::newRow("more news: page")
            << "moreNewsPage" << json(R"({"code":1,"data":[{"id":"a1"}]})") << "page:a1";
        QTest::newRow("more news: refused") << "moreNewsPage" << refused << "refused";

        QTest::newRow("detail") << "fetchPostDetail"
                                << json(R"({"code":1,"data":{"oid":77,"nickname":"雾屿"}})")
                                << "post:77:雾屿";
        QTest::newRow("user") << "fetchDailyUser"
                              << json(R"({"code":1,"data":{"id":"1001","nickname":"画师","dailyCount":"6"}})")
                              << "user:1001:画师:6";
        QTest::newRow("article") << "fetchNewsArticle"
                                 << json(R"({"code":1,"data":{"id":"n5","title":"新番"}})")
                                 << "article:n5:新番";
        // Single-record endpoints keep the refusal message, call an array or missing data damaged,
        // and name the cause of other failures.
        for (const char* op : {"fetchPostDetail", "fetchDailyUser", "fetchNewsArticle"}) {
            QTest::addRow("%s: refused", op) << op << refused << "refused:请先登录";
            QTest::addRow("%s: data not an object", op)
                << op << json(R"({"code":1,"data":[1]})") << "damaged";
            QTest::addRow("%s: no data", op) << op << json(R"({"code":1})") << "damaged";
            QTest::addRow("%s: not JSON", op) << op << notJson << "no answer:content";
            QTest::addRow("%s: server error", op) << op << down << "no answer:status";
        }

        QTest::newRow("delete") << "deletePost" << json(R"({"code":1})") << "deleted";
        QTest::newRow("delete refused")
            << "deletePost" << json(R"({"code":0,"msg":"不能删除"})") << "refused:不能删除";
        // Read raw: a body that is not JSON came from the server all the same.
        QTest::newRow("delete, not JSON") << "deletePost" << notJson << "refused:";
        // A 502 fails on its status even though the body is read raw.
        QTest::newRow("delete, server error") << "deletePost" << down << "no answer:status";
        QTest::newRow("cover") << "uploadCover" << json(R"({"code":1,"data":"img/c.jpg"})")
                               << "cover:img/c.jpg";
        QTest::newRow("cover refused") << "uploadCover" << refused << "refused:请先登录";
        QTest::newRow("cover, not JSON") << "uploadCover" << notJson << "no answer:content";
        QTest::newRow("post") << "sendDailyPost" << json(R"({"code":1})") << "posted";
        QTest::newRow("post refused") << "sendDailyPost" << refused << "refused:请先登录";
        // The post write is read raw as well, so a body that is not JSON is a refusal with no
        // message.
        QTest::newRow("post, not JSON") << "sendDailyPost" << notJson << "refused:";
        QTest::newRow("post, server error") << "sendDailyPost" << down << "no answer:status";
    }
    void eachEndpointReadsItsReply() {
        QFETCH(QString, op);
        QFETCH(FakeReply, reply);
        QFETCH(QString, outcome);
        serve(reply);
        const SeenPtr seen = run(op);
        QCOMPARE(seen->outcome, outcome);
        // Waits until the server is quiet, then requires exactly one callback: no second one came
        // after the first.
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(seen->calls, 1);
    }

    // A refused token ends a write before it is sent.
    void writesEndOnARefusedToken() {
        // Overrides the token stub from init with a refusal.
        w->api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":0})")));
        serve(FakeReply::json(QByteArray(R"({"code":1})")));
        QCOMPARE(run("deletePost")->outcome, QString("no answer:token"));
        QCOMPARE(run("sendDailyPost")->outcome, QString("no answer:token"));
        // Neither write reached its path after the token was refused.
        QCOMPARE(w->api.count("/Daily/delete") + w->api.count("/Daily/post"), 0);
    }

    // The screen's stale-reply guard: nothing is delivered to a caller that has gone.
    void aGoneContextGetsNoAnswer() {
        // A reply delayed 100 ms gives time to delete the context first.
        w->api.on("GET", "/Daily/detail",
                  FakeReply{200, QByteArray(R"({"code":1,"data":{"oid":77}})"), "application/json", 100});
        auto seen = std::make_shared<Seen>();
        auto* screen = new QObject;
        daily::fetchPostDetail(
            core::PostId("77"), screen, [seen](const LMRDailyDetailModelPtr&) { settle(seen, "post"); },
            failed(seen));
        delete screen;
        // Waits until the reply was sent and flushes pending work, so a late callback would have
        // been counted.
        QVERIFY(w->api.waitForAnswered(1, "/Daily/detail"));
        w->flush();
        // Neither the success nor the failure callback ran.
        QCOMPARE(seen->calls, 0);
    }
};

LUMORA_TEST(DailyNewsRequestsTest)
#include "tst_daily_news_requests.moc"
