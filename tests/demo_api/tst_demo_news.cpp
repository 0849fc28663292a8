/*
 * Drives the demo backend over HTTP the way the news screens do. Each slot sends a request through
 * the shared DemoServer and checks the code and data fields of the JSON reply. The server is
 * started once in initTestCase, so everything the slots write, such as the posted comment, stays
 * on that one instance. Paging follows the server's cursor: the id and postTime of a page's last
 * item become lastId and lastTime of the next request.
 */
#include "DemoServer.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTest>
#include <QUrlQuery>

// The demo backend's article pages and more-news lists, asked what the screens ask.
class DemoNewsTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;

private slots:
    // QVERIFY2 prints the server's captured output when start fails, so a failed launch shows its
    // cause; every later slot needs the running server.
    void initTestCase() { QVERIFY2(server.start(), server.output.constData()); }

    void articlesOfTheFeedAndOthersHaveBodiesWithLinks() {
        // Both ids must yield the same article shape. The reply's numeric id is turned back into
        // text so it compares with the query string, e.g. 77 becomes "77".
        for (const QString id : {"7000", "77"}) {
            const QJsonObject reply = server.send("GET", "/api/newsdetail", QUrlQuery{{"id", id}});
            QCOMPARE(reply.value("code").toInt(), 1);
            const QJsonObject a = reply.value("data").toObject();
            QCOMPARE(QString::number(a.value("id").toInteger()), id);
            QVERIFY(!a.value("title").toString().isEmpty());
            QVERIFY(!a.value("category").toString().isEmpty());
            QVERIFY(a.value("time").toInteger() > 0);
            const QString body = a.value("content").toString();
            // Body images must point back at the local demo server, outbound links must use https,
            // and the in-page #more link must have its matching target id.
            QVERIFY(body.contains("<img src=\"http://127.0.0.1:"));
            QVERIFY(body.contains("href=\"https://"));
            QVERIFY(body.contains("href=\"#more\"") && body.contains("id=\"more\""));
            QVERIFY(a.value("share_url").toString().startsWith(server.base + "/web/"));
        }
        // A non-numeric id gets code 0, the failure code the other slots also check for.
        QCOMPARE(server.send("GET", "/api/newsdetail", QUrlQuery{{"id", "abc"}}).value("code").toInt(), 0);
    }

    void moreNewsPagesByLastIdPerCategory() {
        for (const QString cat : {"动漫资讯", "LMR精品文章"}) {
            QStringList seen;
            QUrlQuery query{{"cat", cat}};
            // At most ten pages are read per category; an empty data array ends paging sooner.
            for (int pages = 0; pages < 10; ++pages) {
                const QJsonObject reply = server.send("GET", "/news/more", query);
                QCOMPARE(reply.value("code").toInt(), 1);
                const QJsonArray data = reply.value("data").toArray();
                if (data.isEmpty()) break;
                for (const QJsonValue& v : data) {
                    const QJsonObject a = v.toObject();
                    QVERIFY(a.value("postTime").toInteger() > 0);
                    QVERIFY(!a.value("category").toString().isEmpty());
                    seen << QString::number(a.value("id").toInteger());
                }
                const QJsonObject last = data.last().toObject();
                // The query is rebuilt from scratch so lastId and lastTime replace the previous
                // cursor instead of being added beside it.
                query = QUrlQuery{{"cat", cat},
                                  {"lastId", QString::number(last.value("id").toInteger())},
                                  {"lastTime", QString::number(last.value("postTime").toInteger())}};
            }
            // More than ten ids, all distinct, shows the cursor moved past the first page without
            // repeating items.
            QVERIFY(seen.size() > 10);
            QCOMPARE(QSet<QString>(seen.begin(), seen.end()).size(), seen.size());
            // An article of the lists opens.
            QCOMPARE(
                server.send("GET", "/api/newsdetail", QUrlQuery{{"id", seen.first()}}).value("code").toInt(),
                1);
        }
        // A category with no articles yields an empty data array, the same condition that ends the
        // paging loop above.
        QVERIFY(
            server.send("GET", "/news/more", QUrlQuery{{"cat", "其他"}}).value("data").toArray().isEmpty());
    }

    void articleCommentsAreTaken() {
        const QJsonObject reply = server.send(
            "POST", "/comment/add", QUrlQuery{{"id", "77"}, {"type", "6"}, {"content", "好文"}}, "ak-news");
        // The reply echoes the stored comment, so its content must equal what was sent.
        QCOMPARE(reply.value("code").toInt(), 1);
        QCOMPARE(reply.value("data").toObject().value("content").toString(), QString("好文"));
    }
};

LUMORA_TEST(DemoNewsTest)
#include "tst_demo_news.moc"
