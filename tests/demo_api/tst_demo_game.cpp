/*
 * Tests the demo backend's guess game, activity list and details, quiz answers, guess leaderboard,
 * game news and activity web pages. The send helper builds each request itself: GET params go in
 * the query, and POST params go form-encoded in the body. A key adds the app header from
 * demokit::appHeader, and an optional pointer receives the HTTP status. Each guess slot uses its
 * own key, so the chances and passes one slot spends do not reach the others, even though the
 * server lives for the whole class.
 */
#include "DemoServer.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

// The demo backend's game and activity endpoints, asked as the screens ask.
class DemoGameTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;
    QString base;
    QNetworkAccessManager net;

    QJsonObject send(const QString& method, const QString& path, const QUrlQuery& params,
                     const QString& ak = {}, int* status = nullptr) {
        // A path that already starts with http is used as is, so the same helper can fetch
        // absolute URLs.
        QUrl url(path.startsWith("http") ? path : base + path);
        QNetworkRequest request;
        if (!ak.isEmpty()) request.setRawHeader("Lumora", demokit::appHeader(ak));
        QNetworkReply* reply;
        if (method == "POST") {
            request.setUrl(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            // POST sends the form-encoded params as the body and leaves the URL without a query.
            reply = net.post(request, params.toString(QUrl::FullyEncoded).toUtf8());
        } else {
            url.setQuery(params);
            request.setUrl(url);
            reply = net.get(request);
        }
        demokit::waitFor(reply);
        // The status is written only when a pointer is given. A body that is not a JSON object
        // parses to an empty object.
        if (status) *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return body;
    }
    QJsonObject get(const QString& path, const QUrlQuery& params = {}, const QString& ak = {}) {
        return send("GET", path, params, ak);
    }

private slots:
    void initTestCase() {
        QVERIFY2(server.start(), server.output.constData());
        base = server.base;
    }
    void cleanupTestCase() { server.stop(); }

    // A visitor's day: five questions whose pictures load, three chances,
    // a pass that names an album the albums endpoints know.
    void theGuessGameKeepsEachVisitorsDay() {
        const QString ak = "demo-guess-a";
        // In this slot the key is sent both as an ak parameter and in the header.
        const QJsonObject first = get("/api/guess", demokit::params({{"ak", ak}}), ak);
        QCOMPARE(first.value("code").toInt(), 1);
        QCOMPARE(first.value("result").toBool(), false);
        // A fresh visitor starts unpassed with three chances and five questions. Each question has
        // four options, one of which is its answer.
        QCOMPARE(first.value("chance").toInt(), 3);
        const QJsonArray data = first.value("data").toArray();
        QCOMPARE(data.size(), 5);
        for (const auto& q : data) {
            const QJsonObject o = q.toObject();
            const QJsonArray options = o.value("option").toArray();
            QCOMPARE(options.size(), 4);
            QVERIFY(options.contains(o.value("answer")));
        }
        int status = 0;
        QNetworkReply* picture =
            net.get(QNetworkRequest(QUrl(data.first().toObject().value("image").toString())));
        // The first question's image URL must load from the server with status 200.
        QVERIFY(demokit::waitFor(picture));
        status = picture->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QCOMPARE(status, 200);
        picture->deleteLater();

        // A result of 0 is a failed round and spends one chance, taking it from 3 to 2.
        QCOMPARE(
            get("/api/guess", demokit::params({{"ak", ak}, {"result", "0"}}), ak).value("chance").toInt(), 2);
        // Another visitor's day is untouched; the visitor without a key is one visitor.
        QCOMPARE(get("/api/guess", demokit::params({{"ak", "demo-guess-b"}}), "demo-guess-b")
                     .value("chance")
                     .toInt(),
                 3);

        // A result of 1 passes the day and returns an album id above zero. The album image list
        // accepts that id with code 1.
        const QJsonObject pass = get("/api/guess", demokit::params({{"ak", ak}, {"result", "1"}}), ak);
        QCOMPARE(pass.value("code").toInt(), 1);
        QVERIFY(pass.value("result").toBool());
        const qint64 album = pass.value("id").toInteger();
        QVERIFY(album > 0);
        QCOMPARE(get("/picture/imageList", demokit::params({{"id", QString::number(album)}}))
                     .value("code")
                     .toInt(),
                 1);
        // Asking again after passing keeps result true and the same album id, so the pass is
        // stored for that visitor's day.
        const QJsonObject again = get("/api/guess", demokit::params({{"ak", ak}}), ak);
        QVERIFY(again.value("result").toBool());
        QCOMPARE(again.value("id").toInteger(), album);
    }

    void theGuessGameRunsOutOfChances() {
        const QString ak = "demo-guess-c";
        // Here the key goes only in the header. Four failed rounds give 2, 1, 0 and 0, so chances
        // stop at zero.
        for (int left : {2, 1, 0, 0})
            QCOMPARE(get("/api/guess", demokit::params({{"result", "0"}}), ak).value("chance").toInt(), left);
        const QJsonObject first = get("/api/guess", {}, ak);
        QCOMPARE(first.value("chance").toInt(), 0);
        // With no chances left, the question list comes back empty.
        QVERIFY(first.value("data").toArray().isEmpty());
        // Once chances are gone, neither a pass nor an unknown result value is accepted; both
        // answer code 0.
        QCOMPARE(get("/api/guess", demokit::params({{"result", "1"}}), ak).value("code").toInt(), 0);
        QCOMPARE(get("/api/guess", demokit::params({{"result", "x"}}), ak).value("code").toInt(), 0);
    }
    // Twelve activities of every status, eight a page by the last id.
    void theActivityListPagesByTheLastId() {
        const QJsonObject first = get("/Activity/all");
        QCOMPARE(first.value("code").toInt(), 1);
        const QJsonArray one = first.value("data").toArray();
        // The first page holds 8 of the 12 activities and includes id 12. Every item has a title
        // and an image URL under the server's /img/ path.
        QCOMPARE(one.size(), 8);
        QSet<int> statuses;
        QList<qint64> ids;
        for (const auto& a : one) {
            statuses.insert(a.toObject().value("status").toInt());
            ids << a.toObject().value("id").toInteger();
            QVERIFY(!a.toObject().value("title").toString().isEmpty());
            QVERIFY(a.toObject().value("image").toString().startsWith(base + "/img/"));
        }
        QVERIFY(ids.contains(12));
        // Asking after the first page's last id gives the remaining 4, none of them repeated. The
        // status values across both pages must be exactly 0, 1 and 2.
        const QJsonArray two =
            get("/Activity/all", demokit::params({{"lastId", QString::number(ids.last())}}))
                .value("data")
                .toArray();
        QCOMPARE(two.size(), 4);
        for (const auto& a : two) {
            statuses.insert(a.toObject().value("status").toInt());
            QVERIFY(!ids.contains(a.toObject().value("id").toInteger()));
        }
        QCOMPARE(statuses, (QSet<int>{0, 1, 2}));
        const QString last = QString::number(two.last().toObject().value("id").toInteger());
        // After the second page's last id, the list is empty.
        QVERIFY(get("/Activity/all", demokit::params({{"lastId", last}})).value("data").toArray().isEmpty());
    }

    void theQuizTakesCompleteAnswers() {
        const QJsonArray questions =
            get("/activity/guessquestion", demokit::params({{"id", "31"}})).value("data").toArray();
        // Quiz 31 has three to five questions; an unknown quiz id answers code 0.
        QVERIFY(questions.size() >= 3 && questions.size() <= 5);
        QCOMPARE(get("/activity/guessquestion", demokit::params({{"id", "999"}})).value("code").toInt(), 0);

        // Sends one answer[] item per question. Leaving the second one blank makes the submission
        // incomplete, so it is refused with code 0 and the message checked next.
        QUrlQuery answers{{"id", "31"}, {"aid", "11"}, {"t", "token"}};
        for (int i = 0; i < questions.size(); ++i)
            answers.addQueryItem("answer[]", i == 1 ? "" : "答案");
        const QJsonObject partial = send("POST", "/activity/guessanswer", answers);
        QCOMPARE(partial.value("code").toInt(), 0);
        QCOMPARE(partial.value("msg").toString(), QString("还有题目没有作答哦"));

        QUrlQuery full{{"id", "31"}, {"aid", "11"}};
        for (int i = 0; i < questions.size(); ++i)
            full.addQueryItem("answer[]", "答案");
        QCOMPARE(send("POST", "/activity/guessanswer", full).value("code").toInt(), 0); // no write token
        full.addQueryItem("t", "token");
        // The same complete answers are accepted once t is added.
        QCOMPARE(send("POST", "/activity/guessanswer", full).value("code").toInt(), 1);
    }

    void theGuessLeaderboardRanksTwentyAndTheVisitor() {
        const QString ak = "demo-guess-board";
        // A fresh key is not on the board yet, so its own ranking is 0. The board itself lists 20
        // rows ranked 1 to 20 in order.
        QJsonObject board = get("/api/guessLeaderboard", {}, ak);
        QCOMPARE(board.value("code").toInt(), 1);
        const QJsonArray rank = board.value("rank").toArray();
        QCOMPARE(rank.size(), 20);
        for (int i = 0; i < rank.size(); ++i)
            QCOMPARE(rank[i].toObject().value("ranking").toInt(), i + 1);
        QCOMPARE(board.value("user").toObject().value("ranking").toInt(), 0);
        get("/api/guess", demokit::params({{"result", "1"}}), ak);
        board = get("/api/guessLeaderboard", {}, ak);
        QVERIFY(board.value("user").toObject().value("ranking").toInt() > 0);
        QCOMPARE(board.value("user").toObject().value("guess_pass").toInt(), 1);
    }
    // Activity pages of types 1, 3 and 5 show the client, never the access key.
    // Every activity of the list has its detail; winners only for type 1;
    // the like turns over per visitor; threads of 25 and of no comment.
    void anActivitysDetailWinnersLikeAndComments() {
        // Ids 1 to 12 are the activities the list pages through. Each has a detail with a title,
        // an attr and a type from 1 to 5, while id 99 answers code 0.
        for (int id = 1; id <= 12; ++id) {
            const QJsonObject d = get("/activity/detail", demokit::params({{"id", QString::number(id)}}));
            QCOMPARE(d.value("code").toInt(), 1);
            const QJsonObject a = d.value("data").toObject();
            QCOMPARE(a.value("id").toInt(), id);
            QVERIFY(!a.value("title").toString().isEmpty());
            QVERIFY(!a.value("attr").toString().isEmpty());
            QVERIFY(a.value("type").toInt() >= 1 && a.value("type").toInt() <= 5);
        }
        QCOMPARE(get("/activity/detail", demokit::params({{"id", "99"}})).value("code").toInt(), 0);
        // Activity 12 has seven leaderboard rows and activity 2 has none.
        QCOMPARE(get("/activity/leaderboard", demokit::params({{"id", "12"}})).value("data").toArray().size(),
                 7);
        QCOMPARE(get("/activity/leaderboard", demokit::params({{"id", "2"}})).value("data").toArray().size(),
                 0);
        // Activity 11's attr is 31, the quiz id used in the quiz slot.
        QCOMPARE(get("/activity/detail", demokit::params({{"id", "11"}}))
                     .value("data")
                     .toObject()
                     .value("attr")
                     .toString(),
                 QString("31"));

        // Reads activity 12's liked flag as seen with the demo-liker key.
        const auto liked = [this] {
            return get("/activity/detail", demokit::params({{"id", "12"}}), "demo-liker")
                .value("data")
                .toObject()
                .value("liked")
                .toInt();
        };
        QCOMPARE(liked(), 0);
        // Each updateActivityLike call flips that visitor's like: 0, then 1, then back to 0 after
        // the second call.
        QCOMPARE(send("POST", "/api/updateActivityLike", demokit::params({{"aid", "12"}}), "demo-liker")
                     .value("code")
                     .toInt(),
                 1);
        QCOMPARE(liked(), 1);
        send("POST", "/api/updateActivityLike", demokit::params({{"aid", "12"}}), "demo-liker");
        QCOMPARE(liked(), 0);

        int total = 0;
        QString lastId;
        // Type 5 comments are paged by the cid of the last comment until a page comes back empty.
        // Activity 12's pages add up to 25.
        for (;;) {
            QUrlQuery q = demokit::params({{"id", "12"}, {"type", "5"}});
            if (!lastId.isEmpty()) q.addQueryItem("lastId", lastId);
            const QJsonArray page = get("/comment", q).value("data").toArray();
            if (page.isEmpty()) break;
            total += int(page.size());
            lastId = QString::number(page.last().toObject().value("cid").toInteger());
        }
        QCOMPARE(total, 25);
        // Activity 1 has no comments, so its first page is already empty.
        QVERIFY(
            get("/comment", demokit::params({{"id", "1"}, {"type", "5"}})).value("data").toArray().isEmpty());
    }

    // Game news page by the last article group's time to the end; the game
    // topics page by the last topic.
    void theGameTabsListsPage() {
        QJsonObject page = get("/api/gamenews");
        QCOMPARE(page.value("code").toInt(), 1);
        const QJsonArray banners = page.value("carousel").toObject().value("data").toArray();
        // The carousel holds two banners: the first names a game id and the second has gid 0.
        QCOMPARE(banners.size(), 2);
        QVERIFY(banners[0].toObject().value("gid").toInt() != 0);
        QCOMPARE(banners[1].toObject().value("gid").toInt(), 0);
        int groups = 0, ads = 0;
        // Each pass first checks the page already fetched, then asks for groups older than the
        // time of its last non-ad group. At most ten pages are read.
        for (int pages = 0; pages < 10; ++pages) {
            const QJsonArray data = page.value("post").toObject().value("data").toArray();
            if (data.isEmpty()) break;
            qint64 lastTime = 0;
            for (const auto& g : data) {
                if (g.toObject().value("type").toString() == "post_ad") {
                    ++ads;
                    continue;
                }
                ++groups;
                const int n = int(g.toObject().value("list").toArray().size());
                QVERIFY(n >= 2 && n <= 4);
                lastTime = g.toObject().value("time").toInteger();
            }
            page = get("/api/gamenews", demokit::params({{"lastTime", QString::number(lastTime)}}));
        }
        // Across all pages there are 12 article groups of two to four articles each, plus 4 ad
        // groups.
        QCOMPARE(groups, 12);
        QCOMPARE(ads, 4);

        int topics = 0;
        QUrlQuery q = demokit::params({{"cat", "游戏资讯"}});
        for (int pages = 0; pages < 10; ++pages) {
            const QJsonArray data = get("/news/more", q).value("data").toArray();
            if (data.isEmpty()) break;
            topics += int(data.size());
            const QJsonObject last = data.last().toObject();
            // The next topics page passes both the id and the postTime of the last topic. Together
            // the pages hold 14 topics.
            q = demokit::params({{"cat", "游戏资讯"},
                                 {"lastId", QString::number(last.value("id").toInteger())},
                                 {"lastTime", QString::number(last.value("postTime").toInteger())}});
        }
        QCOMPARE(topics, 14);
    }

    void theActivityPagesShowNoKey() {
        for (int id : {12, 10, 8}) {
            QNetworkRequest request(QUrl(
                QStringLiteral("%1/web/activity-%2.html?ak=SECRET-AK&dk=d&os=iosapp").arg(base).arg(id)));
            QNetworkReply* reply = net.get(request);
            QVERIFY(demokit::waitFor(reply));
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            const QString page = QString::fromUtf8(reply->readAll());
            QVERIFY(page.contains("iosapp"));
            QVERIFY(!page.contains("SECRET-AK"));
            reply->deleteLater();
        }
        // Activity 11, the one tied to quiz 31, has no web page and returns 404.
        QNetworkReply* quiz = net.get(QNetworkRequest(QUrl(base + "/web/activity-11.html")));
        QVERIFY(demokit::waitFor(quiz));
        QCOMPARE(quiz->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        quiz->deleteLater();
    }
};

LUMORA_TEST(DemoGameTest)
#include "tst_demo_game.moc"
