/*
 * Tests the demo backend's comment and like message lists: comments a user received and sent,
 * split by kind of work, and whether each row points at a work the demo can open. The send helper
 * builds GET or form-encoded POST requests with an optional app header. The allPages helper
 * follows lastId through a whole list, so each slot checks complete lists rather than just first
 * pages.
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

// A user's comments by kind of work, received and sent, asked of the built
// demo backend.
class DemoMsgsTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;
    QNetworkAccessManager net;

    QJsonObject send(const QString& path, const QUrlQuery& params, const QString& ak, bool post = false) {
        QUrl url(server.base + path);
        if (!post) url.setQuery(params);
        QNetworkRequest request(url);
        if (!ak.isEmpty()) request.setRawHeader("Lumora", demokit::appHeader(ak));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply =
            post ? net.post(request, params.toString(QUrl::FullyEncoded).toUtf8()) : net.get(request);
        demokit::waitFor(reply);
        // deleteLater only schedules deletion for the event loop, so the body can still be read
        // after this call.
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

    // Every page of a list, following lastId to the empty page.
    QList<QJsonObject> allPages(const QString& path, QUrlQuery query, const QString& ak = {}) {
        QList<QJsonObject> items;
        for (int pages = 0; pages < 20; ++pages) {
            const QJsonObject reply = send(path, query, ak);
            // Any reply whose code is not 1 makes the whole result empty, which the callers'
            // non-empty checks then catch.
            if (reply.value("code").toInt() != 1) return {};
            const QJsonArray data = reply.value("data").toArray();
            if (data.isEmpty()) break;
            for (const auto& v : data)
                items.append(v.toObject());
            // The previous lastId is removed first so only one is ever sent. At most twenty pages
            // are read.
            query.removeQueryItem("lastId");
            query.addQueryItem("lastId", QString::number(items.last().value("id").toInteger()));
        }
        return items;
    }

private slots:
    void initTestCase() { QVERIFY2(server.start(), server.output.constData()); }
    void cleanupTestCase() { server.stop(); }

    // Each of the six lists holds only its kind, newest first, with no key
    // needed; a reader has no comments on paintings.
    void listsHoldOneKind_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("kind");
        for (const char* path : {"/comment/history", "/comment/my"}) {
            // Each path gets three rows: type 3 must list only daily rows, type 1 only paint and
            // type 6 only article.
            QTest::addRow("%s daily", path) << path << 3 << "daily";
            QTest::addRow("%s painting", path) << path << 1 << "paint";
            QTest::addRow("%s article", path) << path << 6 << "article";
        }
    }
    void listsHoldOneKind() {
        QFETCH(QString, path);
        QFETCH(int, type);
        QFETCH(QString, kind);
        const QList<QJsonObject> items =
            allPages(path, QUrlQuery{{"uid", "10001"}, {"type", QString::number(type)}});
        QVERIFY(!items.isEmpty());
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i].value("type").toString(), kind);
            QVERIFY(!items[i].value("content").toString().isEmpty());
            // Ids must fall strictly from row to row, so newer rows come first and none repeats.
            if (i > 0) QVERIFY(items[i].value("id").toInteger() < items[i - 1].value("id").toInteger());
        }
        // Type 2 is not one of the kinds and is refused with code 0.
        const QJsonObject bad = send(path, QUrlQuery{{"uid", "10001"}, {"type", "2"}}, {});
        QCOMPARE(bad.value("code").toInt(), 0);
        // Only on the history path's painting row: user 10002 received no painting comments, so
        // that list is empty.
        if (path == "/comment/history" && type == 1)
            QVERIFY(allPages(path, QUrlQuery{{"uid", "10002"}, {"type", "1"}}).isEmpty());
    }

    // A row opens its work: every work the message lists name is one the
    // demo has.
    void everyRowNamesAWorkTheDemoHas_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        // The comment and like histories take no uid or type, so the key alone names the user. The
        // remaining rows ask for received comments by kind.
        QTest::newRow("comments") << "/comment/history"
                                  << "";
        QTest::newRow("likes") << "/like/history"
                               << "";
        for (const char* type : {"1", "3", "6"})
            QTest::addRow("received, type %s", type)
                << "/comment/history" << QString("uid=10001&type=%1").arg(type);
    }
    void everyRowNamesAWorkTheDemoHas() {
        QFETCH(QString, path);
        QFETCH(QString, query);
        const QString ak = QStringLiteral("AK10001-5eed");
        const QList<QJsonObject> items = allPages(path, QUrlQuery(query), ak);
        QVERIFY(!items.isEmpty());
        for (const QJsonObject& item : items) {
            const QString kind = item.value("type").toString();
            // Any kind other than paint or daily is opened as an article through the news detail
            // endpoint.
            const QString detail = kind == "paint"   ? "/painting/originalDetail"
                                   : kind == "daily" ? "/Daily/detail"
                                                     : "/api/newsdetail";
            const QString pid = QString::number(item.value("pid").toInteger());
            QVERIFY2(send(detail, QUrlQuery{{"id", pid}}, ak).value("code").toInt() == 1,
                     qPrintable(kind + " " + pid));
        }
    }

    // What the visitor sends leads its own sent list of that kind only.
    void aSentCommentLeadsTheSentList() {
        const QString ak = QStringLiteral("AK10002-5eed");
        const QJsonObject added =
            send("/comment/add", QUrlQuery{{"id", "4321"}, {"type", "6"}, {"content", "写给文章的评论"}}, ak,
                 true);
        QCOMPARE(added.value("code").toInt(), 1);
        const QList<QJsonObject> mine =
            allPages("/comment/my", QUrlQuery{{"uid", "10002"}, {"type", "6"}}, ak);
        QVERIFY(!mine.isEmpty());
        QCOMPARE(mine.first().value("content").toString(), QStringLiteral("写给文章的评论"));
        QCOMPARE(mine.first().value("pid").toInteger(), 4321);
        QCOMPARE(mine.first().value("type").toString(), QStringLiteral("article"));
        // The new comment must not appear in that user's painting or daily sent lists.
        for (const QString& other : {QStringLiteral("1"), QStringLiteral("3")})
            for (const QJsonObject& item :
                 allPages("/comment/my", QUrlQuery{{"uid", "10002"}, {"type", other}}, ak))
                QVERIFY(item.value("content").toString() != QStringLiteral("写给文章的评论"));
        // Another user's sent list does not hold it.
        const QList<QJsonObject> theirs =
            allPages("/comment/my", QUrlQuery{{"uid", "10001"}, {"type", "6"}}, ak);
        QVERIFY(theirs.first().value("content").toString() != QStringLiteral("写给文章的评论"));
    }
};

LUMORA_TEST(DemoMsgsTest)
#include "tst_demo_msgs.moc"
