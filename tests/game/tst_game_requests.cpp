/*
 * Exercises the game request calls against a fake API server. Each endpoint is started from a
 * table of sample calls, and its reply is registered on a path looked up in a second table. The
 * callbacks record their success or failure counts, their result written out as text, and any
 * error into a shared Calls record. Data-driven slots check the outgoing requests, the reading of
 * good replies, the typed errors for bad ones, timeouts under a manually advanced scheduler,
 * silence once the context object is deleted, and who a confirmed pass counts for. init builds a
 * fresh World and signs in before each slot, and cleanup tears it down.
 */
#include "GameTestKit.h"
#include "core/RequestTestKit.h"
#include "core/Session.h"
#include "support/Patience.h"

#include "daily_news/NewsRecords.h"
#include "game/GameRequests.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/Scheduler.h"
#include "support/HandledReplies.h"
#include "support/RequestTable.h"
#include "support/TestRegistry.h"

using game::LMRGameRequests;
using gamekit::kToken;
using kit::World;
using testsupport::FakeReply;
using testsupport::RecordedRequest;

namespace {

// What the callbacks of one call saw: the records (or values) it got, written
// out as text, or the error.
using Calls = testsupport::RequestCalls<requests::Error>;
using CallsPtr = std::shared_ptr<Calls>;
using testsupport::failed;
// A is given explicitly at each call site, and the formatter arrives as a std::function built by
// deduction, so its parameter types must match A exactly. Each call raises successes and
// overwrites result, so a callback fired twice shows up as successes == 2.
template <class... A> std::function<void(A...)> got(const CallsPtr& c, std::function<QString(A...)> show) {
    return [c, show](A... args) {
        ++c->successes;
        c->result = show(args...);
    };
}

// A paged list's request goes out through the list, which reads its pages.
template <class T>
void loadFirstPage(const CallsPtr& c, const shell::ListPaging::Request& request, QObject* context) {
    // The list is held by a shared_ptr captured in the callback, so it outlives this function
    // until its outcome arrives.
    auto list = std::make_shared<shell::PagedList<T>>();
    list->loadFirstPage(request, context, [c, list](shell::ListPaging::Outcome outcome) {
        // Any outcome other than Page counts as a failure, taking the list's last error or a
        // default Error when it has none.
        if (outcome == shell::ListPaging::Outcome::Page) {
            ++c->successes;
            // The result is the number of records on the first page. For example, data
            // [{"id":1},{"id":2}] gives "2".
            c->result = QString::number(list->count());
        } else {
            ++c->failures;
            c->error = list->lastError().value_or(requests::Error{});
        }
    });
}

using Launch = std::function<void(const CallsPtr&, QObject* context)>;

// Every endpoint, started with its sample arguments.
const QHash<QString, Launch>& operations() {
    using R = LMRGameRequests;
    // Built once and shared by every slot, with keys matching those of paths(). Calling value()
    // with an unknown name returns an empty std::function, and calling that throws
    // std::bad_function_call.
    static const QHash<QString, Launch> ops{
        {"activityDetail",
         [](auto c, auto ctx) {
             // Writes aid:title:type:attr. The good-reply row expects a reply with type 0 and a
             // null attr to read as "9:春季活动:1:".
             R::activityDetail(core::ActivityId(9), ctx,
                               got<const game::LMRActivityInfoModelPtr&>(
                                   c, std::function([](const game::LMRActivityInfoModelPtr& a) {
                                       return QStringLiteral("%1:%2:%3:%4")
                                           .arg(a->aid.toInt())
                                           .arg(a->title)
                                           .arg(a->type)
                                           .arg(a->attr);
                                   })),
                               failed(c));
         }},
        {"activityPrizeUsers",
         [](auto c, auto ctx) {
             // Writes each winner as uid:nickName, joined by commas in reply order.
             R::activityPrizeUsers(
                 core::ActivityId(9), ctx,
                 got<const QList<game::LMRActivityPrizeUserModelPtr>&>(
                     c, std::function([](const QList<game::LMRActivityPrizeUserModelPtr>& l) {
                         QStringList out;
                         for (const auto& u : l)
                             out << QStringLiteral("%1:%2").arg(u->uid.toInt()).arg(u->nickName);
                         return out.join(',');
                     })),
                 failed(c));
         }},
        {"activityLike",
         [](auto c, auto ctx) {
             // What comes back is whether the server took it.
             Q_UNUSED(ctx)
             R::activityLike(core::ActivityId(5),
                             [c](bool taken) { ++(taken ? c->successes : c->failures); });
         }},
        {"activityList",
         [](auto c, auto ctx) { loadFirstPage<game::LMRActivityListModel>(c, R::activityList(), ctx); }},
        {"quizQuestions",
         [](auto c, auto ctx) {
             // Quiz 31 is asked for; the questions are joined by '|' so that their order and count
             // show in the result.
             R::quizQuestions(
                 31, ctx,
                 got<const QStringList&>(c, std::function([](const QStringList& q) { return q.join('|'); })),
                 failed(c));
         }},
        {"quizAnswers",
         [](auto c, auto ctx) {
             // The three answers are an empty one, one with a space and non-ASCII text, and one
             // with '&'. They must go out as three answer[] entries in this order with their
             // values intact.
             R::quizAnswers(
                 31, core::ActivityId(9), {"", "春 天", "a&b"}, ctx, [c] { ++c->successes; }, failed(c));
         }},
        {"gameNews",
         [](auto c, auto ctx) {
             // The banners, when the reply gives them, and the page as the list took it.
             auto banners = std::make_shared<std::optional<QStringList>>();
             // Shared with the outcome callback so that the list can still be read when the page
             // arrives.
             auto list = std::make_shared<shell::PagedList<LMRNewsDataModel>>();
             // nullopt asks for the first page. The banner callback fills the shared optional, so
             // if the reply gives no readable banners it stays empty and the result reads "banners
             // kept".
             const auto request =
                 R::gameNewsPage(std::nullopt, [banners](const QList<game::LMRGameNewsADModelPtr>& got) {
                     QStringList shown;
                     for (const auto& b : got)
                         shown << b->pid + ":" + b->title;
                     *banners = shown;
                 });
             // Both the banners and the page are read only inside the outcome callback, after the
             // reply has been handled.
             list->loadFirstPage(request, ctx, [c, list, banners](shell::ListPaging::Outcome outcome) {
                 // Failure takes the list's last error, or a default Error, and leaves result
                 // untouched.
                 if (outcome != shell::ListPaging::Outcome::Page) {
                     ++c->failures;
                     c->error = list->lastError().value_or(requests::Error{});
                     return;
                 }
                 // Each group is shown by its time, so "90" sent as text appears as 90.
                 QStringList groups;
                 for (const auto& g : list->items())
                     groups << QString::number(g->time);
                 ++c->successes;
                 // For example, a reply with one banner and two posts gives "banners[12:新作] page
                 // groups[100,90]". " kept" starts with a space because it follows "banners"
                 // directly. noMore() selects "ended".
                 c->result = QStringLiteral("banners%1 %2 groups[%3]")
                                 .arg(*banners ? "[" + (*banners)->join(',') + "]" : QStringLiteral(" kept"),
                                      list->noMore() ? QStringLiteral("ended") : QStringLiteral("page"),
                                      groups.join(','));
             });
         }},
        {"gameNewsMore",
         [](auto c, auto ctx) { loadFirstPage<LMRNewsDataModel>(c, R::gameNewsPage(1700000000), ctx); }},
        {"gameTopics",
         [](auto c, auto ctx) { loadFirstPage<LMRNewsMoreListModel>(c, R::gameTopics(), ctx); }},
        {"guessRound",
         [](auto c, auto ctx) {
             // Writes passedToday:albumId:chance:answers. Each question is a QVariant map read by
             // its "answer" key, so a passed round with no questions ends in an empty field.
             R::guessRound(
                 ctx, got<const game::GuessRound&>(c, std::function([](const game::GuessRound& r) {
                                                       QStringList answers;
                                                       for (const QVariant& q : r.questions)
                                                           answers << q.toMap().value("answer").toString();
                                                       return QStringLiteral("%1:%2:%3:%4")
                                                           .arg(r.passedToday)
                                                           .arg(r.albumId.toString())
                                                           .arg(r.chance)
                                                           .arg(answers.join(','));
                                                   })),
                 failed(c));
         }},
        {"guessWrong",
         [](auto c, auto ctx) {
             // The callback's int is the number of chances left, written as plain digits.
             R::guessWrong(ctx,
                           got<int>(c, std::function([](int chance) { return QString::number(chance); })),
                           failed(c));
         }},
        {"guessPassed",
         [](auto c, auto ctx) {
             // Only the album id is shown. An empty id would give an empty result, the same as
             // quizAnswers.
             R::guessPassed(ctx, got<const core::AlbumId&>(c, std::function([](const core::AlbumId& id) {
                                                               return id.toString();
                                                           })),
                            failed(c));
         }},
        {"guessLeaderboard",
         [](auto c, auto ctx) {
             // The multi-argument arg() fills %2 and %3 together. For example, ranking 7, "我" and
             // two ranked users give "7:我 [1:甲,2:乙]".
             R::guessLeaderboard(ctx,
                                 got<const game::GuessLeaderboard&>(
                                     c, std::function([](const game::GuessLeaderboard& b) {
                                         QStringList rank;
                                         for (const auto& u : b.rank)
                                             rank << QStringLiteral("%1:%2").arg(u->ranking).arg(u->nickName);
                                         return QStringLiteral("%1:%2 [%3]")
                                             .arg(b.mine.ranking)
                                             .arg(b.mine.nickName, rank.join(','));
                                     })),
                                 failed(c));
         }},
    };
    return ops;
}

// Several names share a path: both gameNews rows use /api/gamenews and the three guess calls use
// /api/guess. A reply served on one of these paths therefore answers them all, and counts are kept
// per path.
const QHash<QString, QString>& paths() {
    static const QHash<QString, QString> p{
        {"activityDetail", "/activity/detail"},
        {"activityPrizeUsers", "/activity/leaderboard"},
        {"activityLike", "/api/updateActivityLike"},
        {"activityList", "/Activity/all"},
        {"quizQuestions", "/activity/guessquestion"},
        {"quizAnswers", "/activity/guessanswer"},
        {"gameNews", "/api/gamenews"},
        {"gameNewsMore", "/api/gamenews"},
        {"gameTopics", "/news/more"},
        {"guessRound", "/api/guess"},
        {"guessWrong", "/api/guess"},
        {"guessPassed", "/api/guess"},
        {"guessLeaderboard", "/api/guessLeaderboard"},
    };
    return p;
}

// A generic success with an empty data array. The slots that serve it check only the request,
// never how the reply was read.
const QByteArray kOk = R"({"code":1,"msg":"ok","data":[]})";

// A question of the guess game with its picture, its answer and options.
QByteArray guessQuestion(const QByteArray& answer, const QByteArray& options = {}) {
    // By default the answer sits between two other options, three in all; callers may pass their
    // own raw JSON list instead. For example, "猫" gives "option":["甲","猫","乙"]. The answer is
    // pasted in as raw JSON text, so it must need no escaping.
    const QByteArray list = options.isEmpty() ? R"(["甲",")" + answer + R"(","乙"])" : options;
    return R"({"image":"http://127.0.0.1/q.jpg","answer":")" + answer + R"(","option":)" + list + "}";
}

// Questions that lack what a question cannot do without, and why.
const QList<std::pair<const char*, QByteArray>>& brokenGuessQuestions() {
    // Each entry pairs a phrase used in row names with a question that reading must drop. They are
    // served both mixed with a playable question and one at a time alone.
    static const QList<std::pair<const char*, QByteArray>> list{
        {"without a picture", R"({"answer":"猫","option":["猫","狗"]})"},
        {"whose picture is no address", R"({"image":7,"answer":"猫","option":["猫","狗"]})"},
        {"without an answer", R"({"image":"http://127.0.0.1/q.jpg","option":["猫","狗"]})"},
        {"whose answer is an object",
         R"({"image":"http://127.0.0.1/q.jpg","answer":{"t":"猫"},"option":["猫","狗"]})"},
        {"without options", R"({"image":"http://127.0.0.1/q.jpg","answer":"猫"})"},
        {"whose options are a text", R"({"image":"http://127.0.0.1/q.jpg","answer":"猫","option":"猫"})"},
        {"with an option that is an object",
         R"({"image":"http://127.0.0.1/q.jpg","answer":"猫","option":["猫",{"t":"狗"}]})"},
        {"whose answer is not an option",
         R"({"image":"http://127.0.0.1/q.jpg","answer":"猫","option":["狗","鸟"]})"},
        {"with more options than shown",
         R"({"image":"http://127.0.0.1/q.jpg","answer":"猫","option":["狗","鸟","鱼","兔","猫"]})"},
    };
    return list;
}

} // namespace

// Each private slot runs between init and cleanup, so no World, sign-in or context carries over
// from one row to the next.
class GameRequestsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    // Passed as the context of every call. Deleting it stands for the caller going away; slots
    // that do so null it so that cleanup does not delete it twice.
    QObject* context = nullptr;

    // Starts the named operation with the current context through runOperation and returns the
    // record its callbacks filled.
    CallsPtr run(const QString& op) {
        return testsupport::runOperation<Calls>(
            [&](const CallsPtr& calls) { operations().value(op)(calls, context); }, 10000);
    }
    // "*" answers any method, so the same reply serves GET and POST calls on that path.
    void serve(const QString& op, const FakeReply& reply) { w->api.on("*", paths().value(op), reply); }

private slots:
    // Signing in as AK-1 supplies the ak value checked in parameters and headers. Serving kToken
    // on /user/atk lets protected writes obtain their token.
    void init() {
        w = std::make_unique<World>();
        World::signIn("AK-1");
        w->api.on("POST", "/user/atk", FakeReply::json(kToken));
        context = new QObject;
    }
    // The context goes before the World it talks to. The scheduler is put back to automatic
    // because the timeout slot switches it to manual.
    void cleanup() {
        delete context;
        context = nullptr;
        w.reset();
        platform::Scheduler::instance().setManual(false);
    }

    // Method, path, parameters in the order and encoding they go out, the
    // headers every request carries, and the write kind.
    void eachEndpointSendsItsRequest_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>(
            "params"); // "key=value", or "key" for a common one or the token (checked below)
        // True only for a write that must fetch a token before it is sent.
        QTest::addColumn<bool>("protectedWrite");

        // The five shared keys in the order they go out, used for calls that send nothing else.
        const QStringList common{"ak", "channel", "dk", "os", "v"};
        QTest::newRow("activity") << "activityDetail"
                                  << "GET" << QStringList{"id=9"} << false;
        QTest::newRow("prize winners") << "activityPrizeUsers"
                                       << "GET" << QStringList{"id=9"} << false;
        // As a POST, the like sends aid and the shared keys in its form body rather than its
        // query.
        QTest::newRow("like") << "activityLike"
                              << "POST" << QStringList{"aid=5", "ak", "channel", "dk", "os", "v"} << false;
        QTest::newRow("activity list") << "activityList"
                                       << "GET" << QStringList{} << false;
        QTest::newRow("quiz questions") << "quizQuestions"
                                        << "GET" << QStringList{"id=31"} << false;
        // Keys come out sorted: aid, the three answers in their given order, id, then the token t,
        // whose value is checked separately.
        QTest::newRow("quiz answers, protected")
            << "quizAnswers"
            << "POST" << QStringList{"aid=9", "answer[]=", "answer[]=春 天", "answer[]=a&b", "id=31", "t"}
            << true;
        QTest::newRow("game news") << "gameNews"
                                   << "GET" << common << false;
        // The later page differs from the first only by lastTime, which carries the number passed
        // to gameNewsPage.
        QTest::newRow("game news, later page")
            << "gameNewsMore"
            << "GET" << QStringList{"ak", "channel", "dk", "lastTime=1700000000", "os", "v"} << false;
        // Topics send only their category, without the shared keys.
        QTest::newRow("game topics") << "gameTopics"
                                     << "GET" << QStringList{"cat=游戏资讯"} << false;
        QTest::newRow("guess round") << "guessRound"
                                     << "GET" << common << false;
        // guessWrong and guessPassed share a path and differ only by result=0 against result=1.
        QTest::newRow("guess wrong") << "guessWrong"
                                     << "GET" << QStringList{"ak", "channel", "dk", "os", "result=0", "v"}
                                     << false;
        QTest::newRow("guess passed")
            << "guessPassed"
            << "GET" << QStringList{"ak", "channel", "dk", "os", "result=1", "v"} << false;
        QTest::newRow("guess leaderboard") << "guessLeaderboard"
                                           << "GET" << common << false;
    }
    // The reply is always kOk; only what was sent is compared here.
    void eachEndpointSendsItsRequest() {
        QFETCH(QString, op);
        QFETCH(QString, method);
        QFETCH(QStringList, params);
        QFETCH(bool, protectedWrite);
        const QString path = paths().value(op);
        serve(op, FakeReply::json(kOk));
        run(op);

        // Exactly one request on the path: a retry or a duplicate send would fail here.
        QCOMPARE(w->api.count(path), 1);
        const RecordedRequest r = w->api.last(path);
        QCOMPARE(r.method, method);
        QStringList sent;
        // A GET is compared by its query and a POST by its form.
        const auto pairs = method == "GET" ? r.query : r.form;
        for (const auto& [key, value] : pairs) {
            // Keys whose values depend on the session, device, build or token are reduced to their
            // names. Session, device and channel values are checked just below, and the token's
            // further down.
            const bool keyOnly = QStringList{"ak", "channel", "dk", "os", "v", "t"}.contains(key);
            sent << (keyOnly ? key : key + "=" + value);
        }
        // QStringList comparison is ordered, so the keys must go out in exactly this order.
        QCOMPARE(sent, params);
        // ak must be the signed-in key, dk the device identifier, and channel the fixed channel
        // value, whenever the shared keys are sent.
        if (params.contains("ak")) {
            QCOMPARE(r.param("ak"), QString("AK-1"));
            QCOMPARE(r.param("dk"), platform::DeviceIdentifier::value());
            QCOMPARE(r.param("channel"), QString("AppStore"));
        }
        // Every request carries the product header, the agent and the XHR mark.
        QVERIFY(r.header("lumora").startsWith("ak=AK-1&dk=" + platform::DeviceIdentifier::value()));
        QCOMPARE(r.header("user-agent"), kit::kAgent);
        QCOMPARE(r.header("x-requested-with"), QString("XMLHttpRequest"));

        // A protected write asks for its token first; nothing else does.
        QCOMPARE(w->api.count("/user/atk"), protectedWrite ? 1 : 0);
        if (protectedWrite) {
            const auto all = w->api.requests();
            // Only two requests in all, with the token request first. This proves the write waited
            // for its token.
            QCOMPARE(all.size(), 2);
            QCOMPARE(all[0].path, QString("/user/atk"));
            QCOMPARE(all[0].method, QString("POST"));
            // The token must actually have been placed in the write's form.
            QVERIFY(!r.formValue("t").isEmpty());
        }
    }

    // Each endpoint's reading of a good reply.
    void goodRepliesGiveRecords_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");

        // type 0 is expected to read as 1, and a null attr as an empty text.
        QTest::newRow("activity")
            << "activityDetail"
            << QByteArray(R"({"code":1,"data":{"id":"9","title":"春季活动","type":0,"attr":null}})")
            << "9:春季活动:1:";
        // The "x" entry is skipped, and an id sent as a text or as a number reads the same.
        QTest::newRow("prize winners, non-objects skipped")
            << "activityPrizeUsers"
            << QByteArray(R"({"code":1,"data":[{"id":"17","nickname":"甲"},"x",{"id":18,"nickname":"乙"}]})")
            << "17:甲,18:乙";
        QTest::newRow("activity list")
            << "activityList" << QByteArray(R"({"code":1,"data":[{"id":1},{"id":2}]})") << "2";
        // The number 2 is taken as the text "2" rather than dropped.
        QTest::newRow("quiz questions as texts")
            << "quizQuestions" << QByteArray(R"({"code":1,"data":["一",2,"三"]})") << "一|2|三";
        // A bare success with no data still calls success once, and its result stays empty.
        QTest::newRow("quiz answers") << "quizAnswers" << QByteArray(R"({"code":1})") << "";
        // The "x" post is skipped and the time "90" sent as text reads as 90. The banner gid 12
        // becomes pid 12, and a non-empty page reads "page".
        QTest::newRow("game news, first page with banners")
            << "gameNews" << QByteArray(R"({"code":1,"carousel":{"data":[{"gid":12,"title":"新作"}]},
                 "post":{"data":[{"type":"post","time":100},"x",{"type":"ad","time":"90"}]}})")
            << "banners[12:新作] page groups[100,90]";
        // A null carousel hands over an empty banner list, and an empty post page reads as ended.
        QTest::newRow("game news, empty page, banners withdrawn")
            << "gameNews" << QByteArray(R"({"code":1,"carousel":{"data":null},"post":{"data":[]}})")
            << "banners[] ended groups[]";
        // Without carousel or post, the banners still come back empty rather than untaken, and the
        // page ends.
        QTest::newRow("game news, post missing reads as an empty page")
            << "gameNews" << QByteArray(R"({"code":1})") << "banners[] ended groups[]";
        // Banners that cannot be read are not taken; the page beside them is.
        QTest::newRow("game news, banners not a list")
            << "gameNews"
            << QByteArray(
                   R"({"code":1,"carousel":{"data":{"gid":1}},"post":{"data":[{"type":0,"time":100}]}})")
            << "banners kept page groups[100]";
        // A carousel that is a text gives no banner callback, and with no post the page ends.
        QTest::newRow("game news, carousel not an object")
            << "gameNews" << QByteArray(R"({"code":1,"carousel":"x"})") << "banners kept ended groups[]";
        QTest::newRow("game topics") << "gameTopics" << QByteArray(R"({"code":1,"data":[{"id":"4"}]})")
                                     << "1";
        // The chance "3" sent as text reads as 3. The second question's answer "2024" matches the
        // number 2024 among its options, and result 0 leaves passedToday 0 with an empty album.
        QTest::newRow("guess round, questions")
            << "guessRound"
            << "{\"code\":1,\"result\":0,\"chance\":\"3\",\"data\":[" + guessQuestion("猫") + "," +
                   guessQuestion("2024", R"(["2023",2024])") + "]}"
            << "0::3:猫,2024";
        // Questions that cannot be played are left out; the one that can plays.
        QByteArray broken;
        // Each broken question is followed by a comma, so the playable question, and the "x" after
        // it, complete a valid array.
        for (const auto& [why, question] : brokenGuessQuestions())
            broken += question + ",";
        // Of the nine broken questions, one good question and a non-object, only 狗 remains.
        QTest::newRow("guess round, one question among broken ones")
            << "guessRound"
            << R"({"code":1,"result":0,"chance":3,"data":[)" + broken + guessQuestion("狗") + R"(,"x"]})"
            << "0::3:狗";
        // Without a chance the alert is due, whatever the questions.
        QTest::newRow("guess round, no chance and no question")
            << "guessRound" << QByteArray(R"({"code":1,"result":0,"chance":0,"data":[{"id":7}]})") << "0::0:";
        // result "1" sent as text counts as passed; the album 2060 is read from id, and the
        // missing chance reads as 0.
        QTest::newRow("guess round, passed today")
            << "guessRound" << QByteArray(R"({"code":1,"result":"1","id":2060})") << "1:2060:0:";
        QTest::newRow("guess wrong") << "guessWrong" << QByteArray(R"({"code":1,"chance":2})") << "2";
        // An album id sent as a text is taken as it stands.
        QTest::newRow("guess passed")
            << "guessPassed" << QByteArray(R"({"code":1,"result":1,"id":"2060"})") << "2060";
        QTest::newRow("guess leaderboard")
            << "guessLeaderboard" << QByteArray(R"({"code":1,"user":{"ranking":7,"nickname":"我"},
                 "rank":[{"ranking":1,"nickname":"甲"},{"ranking":"2","nickname":"乙"}]})")
            << "7:我 [1:甲,2:乙]";
        // An empty list as user leaves the user's own entry at ranking 0 with no name, giving "0:
        // []".
        QTest::newRow("guess leaderboard, visitor not ranked, nobody ranked")
            << "guessLeaderboard" << QByteArray(R"({"code":1,"user":[],"rank":[]})") << "0: []";
    }
    void goodRepliesGiveRecords() {
        QFETCH(QString, op);
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        serve(op, FakeReply::json(reply));
        const auto calls = run(op);
        // Exactly one callback, and it is the success one.
        QCOMPARE(calls->failures, 0);
        QCOMPARE(calls->successes, 1);
        QCOMPARE(calls->result, expected);
    }

    // Refused, damaged and failed replies reach the caller as a typed error.
    void badRepliesGiveATypedError_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // The HTTPError kind behind a Failed error, or None for errors read from the reply body.
        QTest::addColumn<int>("cause"); // HTTPError kind of a failure

        // code 0 is a refusal, and its msg becomes the error message.
        const FakeReply refused = FakeReply::json(QByteArray(R"({"code":0,"msg":"活动不存在"})"));
        // A body that is not JSON fails with a Content cause.
        const FakeReply notJson = FakeReply::raw("<html>busy</html>", "text/html");
        // JSON that is not an object counts as refused, with no message.
        const FakeReply notAnObject = FakeReply::json(QByteArray("[1,2]"));
        // Status 502 fails with a Status cause.
        const FakeReply down = FakeReply::json(QByteArray(), 502);
        const int none = HTTPError::None;
        // Each of these nine calls gets the same four rows. The like and the paged lists report
        // outcomes another way and are not listed.
        for (const char* op : {"activityDetail", "activityPrizeUsers", "quizQuestions", "quizAnswers",
                               "gameNews", "guessRound", "guessWrong", "guessPassed", "guessLeaderboard"}) {
            QTest::addRow("%s refused", op)
                << op << refused << int(requests::Error::Kind::Refused) << "活动不存在" << none;
            QTest::addRow("%s not an object", op)
                << op << notAnObject << int(requests::Error::Kind::Refused) << "" << none;
            QTest::addRow("%s not JSON", op)
                << op << notJson << int(requests::Error::Kind::Failed) << "" << int(HTTPError::Content);
            QTest::addRow("%s server error", op)
                << op << down << int(requests::Error::Kind::Failed) << "" << int(HTTPError::Status);
        }
        // An empty array where the activity object belongs is damaged.
        QTest::newRow("activity without an object")
            << "activityDetail" << FakeReply::json(QByteArray(R"({"code":1,"data":[]})"))
            << int(requests::Error::Kind::Damaged) << "" << none;
        QTest::newRow("prize winners not a list")
            << "activityPrizeUsers" << FakeReply::json(QByteArray(R"({"code":1,"data":{"id":1}})"))
            << int(requests::Error::Kind::Damaged) << "" << none;
        // What is accepted must carry what was asked for: another shape is
        // damaged, never zeros or an empty list read from nothing.
        const int damaged = int(requests::Error::Kind::Damaged);
        // Adds a Damaged row with no message and no HTTP cause.
        const auto wrongShape = [&](const char* name, const char* op, const char* body) {
            QTest::newRow(name) << op << FakeReply::json(QByteArray(body)) << damaged << "" << none;
        };
        wrongShape("quiz questions not a list", "quizQuestions", R"({"code":1,"data":{"a":"b"}})");
        wrongShape("game news page not a list", "gameNews", R"({"code":1,"post":{"data":"no"}})");
        // A page whose entries are all non-objects is damaged, while a page that mixes them with
        // records only skips them.
        wrongShape("game news page of no records", "gameNews",
                   R"({"code":1,"carousel":{"data":[]},"post":{"data":[1,"x"]}})");
        wrongShape("guess round, data a text", "guessRound", R"({"code":1,"data":"x"})");
        // With result 0, a missing chance is damaged rather than read as 0.
        wrongShape("guess round, no chances", "guessRound", R"({"code":1,"result":0,"data":[]})");
        wrongShape("guess round, chances not a number", "guessRound",
                   R"({"code":1,"result":0,"chance":"many","data":[]})");
        wrongShape("guess round, questions not a list", "guessRound",
                   R"({"code":1,"result":0,"chance":3,"data":{"answer":"猫"}})");
        // A passed round must name its album.
        wrongShape("guess round, passed without an album", "guessRound", R"({"code":1,"result":1})");
        // A round with chances left and nothing to play: every question
        // lacks what a question cannot do without.
        wrongShape("guess round, questions without their fields", "guessRound",
                   R"({"code":1,"chance":3,"data":[{"id":7}]})");
        // chance 3 with nothing to play is damaged, while chance 0 with no playable question
        // succeeds.
        wrongShape("guess round, no question", "guessRound", R"({"code":1,"chance":3,"data":[]})");
        // Each broken question served alone leaves no playable question, so the round is damaged.
        for (const auto& [why, question] : brokenGuessQuestions())
            QTest::addRow("guess round, only a question %s", why)
                << "guessRound" << FakeReply::json(R"({"code":1,"chance":3,"data":[)" + question + "]}")
                << damaged << "" << none;
        // The quiz's answers go back one per question: a question that is no
        // text is no empty question.
        wrongShape("quiz question an object", "quizQuestions", R"({"code":1,"data":["一",{"text":"二"}]})");
        wrongShape("quiz question a list", "quizQuestions", R"({"code":1,"data":[["一"],"二"]})");
        wrongShape("quiz question null", "quizQuestions", R"({"code":1,"data":["一",null]})");
        // A boolean is not read as text either, unlike the number accepted among the good
        // questions.
        wrongShape("quiz question a boolean", "quizQuestions", R"({"code":1,"data":[true]})");
        wrongShape("guess wrong, data a text", "guessWrong", R"({"code":1,"data":"x"})");
        wrongShape("guess wrong, chances not a number", "guessWrong", R"({"code":1,"chance":[2]})");
        wrongShape("guess leaderboard, rank not a list", "guessLeaderboard",
                   R"({"code":1,"user":[],"rank":"none"})");
        // None of these rank entries is an object, so no record can be read.
        wrongShape("guess leaderboard, rank of no records", "guessLeaderboard",
                   R"({"code":1,"user":[],"rank":[[{"ranking":1}],2,"x"]})");
        wrongShape("guess leaderboard, user not an object", "guessLeaderboard",
                   R"({"code":1,"user":"我","rank":[]})");
        wrongShape("guess leaderboard, data a text", "guessLeaderboard", R"({"code":1,"data":"x"})");
        wrongShape("guess passed without its album", "guessPassed", R"({"code":1,"result":1})");
        // A pass with result 0 is a refusal, and its msg is kept as the message.
        QTest::newRow("pass not confirmed")
            << "guessPassed" << FakeReply::json(QByteArray(R"({"code":1,"result":0,"msg":"还有题目"})"))
            << int(requests::Error::Kind::Refused) << "还有题目" << none;
    }
    void badRepliesGiveATypedError() {
        QFETCH(QString, op);
        QFETCH(FakeReply, reply);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, cause);
        serve(op, reply);
        const auto calls = run(op);
        QCOMPARE(calls->successes, 0);
        QCOMPARE(calls->failures, 1);
        QCOMPARE(int(calls->error.kind), kind);
        QCOMPARE(calls->error.message, message);
        QCOMPARE(int(calls->error.cause.kind), cause);
    }

    // The token endpoint refuses with code 0. The write must then fail with a Refused cause and
    // never reach its own path.
    void aRefusedTokenFailsTheAnswersUnsent() {
        w->api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":0,"msg":"no"})")));
        serve("quizAnswers", FakeReply::json(QByteArray(R"({"code":1})")));
        const auto calls = run("quizAnswers");
        QCOMPARE(calls->failures, 1);
        QCOMPARE(int(calls->error.kind), int(requests::Error::Kind::Failed));
        QCOMPARE(calls->error.cause.kind, HTTPError::Refused);
        QCOMPARE(w->api.count("/activity/guessanswer"), 0);
    }

    // The game news wait 30 s for their answer; every other request the
    // client's 60 s.
    void timeouts_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("seconds");
        // activityLike is left out because its callback carries no error to check. The names
        // starting with "gameNews" expect 30 s, the rest 60 s.
        for (const QString& op : paths().keys())
            if (op != "activityLike")
                QTest::newRow(qPrintable(op)) << op << (op.startsWith("gameNews") ? 30 : 60);
    }
    void timeouts() {
        QFETCH(QString, op);
        QFETCH(int, seconds);
        // Scheduled time now moves only when advance() is called, so the timeout can be reached to
        // the millisecond.
        platform::Scheduler::instance().setManual(true, 1'000'000);
        FakeReply slow = FakeReply::json(kOk);
        // The delayed reply keeps the request unanswered while the scheduler is advanced.
        slow.delayMs = 600;
        serve(op, slow);
        auto calls = std::make_shared<Calls>();
        operations().value(op)(calls, context);
        // Waits until the request has reached the fake server, so the timeout is counted from a
        // request that has gone out.
        QVERIFY(w->api.waitFor(1, paths().value(op)));
        // One millisecond short of the limit, for example 29999 ms for the news, no callback may
        // have run.
        platform::Scheduler::instance().advance(seconds * 1000 - 1);
        QCoreApplication::processEvents();
        QCOMPARE(calls->total(), 0);
        // The last millisecond reaches the limit, and the single failure must carry a Timeout
        // cause.
        platform::Scheduler::instance().advance(1);
        QVERIFY(QTest::qWaitFor([&] { return calls->total() > 0; }, testsupport::kPatienceMs));
        QCOMPARE(calls->failures, 1);
        QCOMPARE(calls->error.cause.kind, HTTPError::Timeout);
    }

    void nothingReachesACallerThatHasGone_data() {
        QTest::addColumn<QString>("op");
        for (const char* op : {"activityDetail", "quizQuestions", "gameNews", "guessRound", "guessPassed"})
            QTest::newRow(op) << op;
    }
    void nothingReachesACallerThatHasGone() {
        QFETCH(QString, op);
        // One body that every listed call accepts as a success.
        FakeReply slow = FakeReply::json(QByteArray(R"({"code":1,"result":1,"id":1,"data":{}})"));
        slow.delayMs = 100;
        serve(op, slow);
        // Created before the call so that it sees the reply being handled.
        testsupport::HandledReplies handled;
        auto calls = std::make_shared<Calls>();
        operations().value(op)(calls, context);
        QVERIFY(w->api.waitFor(1, paths().value(op)));
        // The context is deleted after the request has left but before its reply arrives.
        delete context;
        context = nullptr;
        // Once the reply has been handled, neither callback may have run.
        QVERIFY(handled.waitFor(1, paths().value(op)));
        QCOMPARE(calls->total(), 0);
    }

    // A confirmed pass is one more day for the user who sent it: even when
    // the caller has gone, never for whoever signed in meanwhile.
    void aPassCountsForTheSenderOnly_data() {
        QTest::addColumn<bool>("callerGoes");
        QTest::addColumn<QString>("signedInMeanwhile");
        QTest::addColumn<int>("senderDays");
        // With the caller gone, the sender's count still goes from 4 to 5, but no success callback
        // runs.
        QTest::newRow("caller gone") << true << "" << 5;
        // When another user has signed in, or nobody is signed in, by the time the reply comes,
        // the sender stays at 4 and the new user stays at 0.
        QTest::newRow("another user by then") << false << "AK-2" << 4;
        QTest::newRow("signed out by then") << false << "-" << 4;
    }
    void aPassCountsForTheSenderOnly() {
        QFETCH(bool, callerGoes);
        QFETCH(QString, signedInMeanwhile);
        QFETCH(int, senderDays);
        // Taken before any change of user, so the sender's count can still be read afterwards.
        const auto sender = Session::currentUser();
        sender->guessPass = 4;
        FakeReply slow = FakeReply::json(QByteArray(R"({"code":1,"result":1,"id":2060})"));
        slow.delayMs = 100;
        serve("guessPassed", slow);
        testsupport::HandledReplies handled;
        auto calls = std::make_shared<Calls>();
        operations().value("guessPassed")(calls, context);
        QVERIFY(w->api.waitFor(1, "/api/guess"));
        if (callerGoes) {
            delete context;
            context = nullptr;
        }
        // "-" means sign out, an empty value means nobody changes, and any other value signs that
        // key in.
        if (signedInMeanwhile == "-")
            World::signOut();
        else if (!signedInMeanwhile.isEmpty())
            World::signIn(signedInMeanwhile, 8);
        QVERIFY(handled.waitFor(1, "/api/guess"));
        QCOMPARE(sender->guessPass, senderDays);
        // The success callback runs only while the context is alive.
        QCOMPARE(calls->successes, callerGoes ? 0 : 1);
        if (!signedInMeanwhile.isEmpty() && signedInMeanwhile != "-")
            QCOMPARE(Session::currentUser()->guessPass, 0);
    }
};

LUMORA_TEST(GameRequestsTest)
#include "tst_game_requests.moc"
