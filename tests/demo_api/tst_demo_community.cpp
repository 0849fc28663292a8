/*
 * Checks the demo backend's comment and like history endpoints over real HTTP requests.
 * initTestCase starts the server and keeps its base URL, which every get call and the picture
 * check rely on, and cleanupTestCase stops it. The data-driven test first asks without a key. It
 * then walks pages with the visitor's key, feeding the last id seen back as lastId until a page
 * comes back empty, and checks the gathered items as one list.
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

// The community screens' requests, asked of the built demo backend.
class DemoCommunityTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;
    QString base;
    QNetworkAccessManager net;

    // The URL is built from base, so this only works after initTestCase. An empty ak sends no app
    // header, which is how the refused request is made. A reply body that is not a JSON object
    // yields an empty object, whose "code" reads as 0.
    QJsonObject get(const QString& path, const QUrlQuery& params, const QString& ak) {
        QUrl url(base + path);
        url.setQuery(params);
        QNetworkRequest request(url);
        if (!ak.isEmpty()) request.setRawHeader("Lumora", demokit::appHeader(ak));
        QNetworkReply* reply = net.get(request);
        demokit::waitFor(reply);
        // deleteLater only frees the reply once the event loop runs again, so the readAll on the
        // next line still has it.
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

private slots:
    void initTestCase() {
        QVERIFY2(server.start(), server.output.constData());
        base = server.base;
    }

    void cleanupTestCase() { server.stop(); }

    // A visitor's message lists page by the last id to an empty page, newest
    // first, with works of the three kinds; without a key they are refused.
    void messageListsPageByLastId_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("comments");
        QTest::newRow("comments") << "/comment/history" << true;
        QTest::newRow("likes") << "/like/history" << false;
    }
    void messageListsPageByLastId() {
        QFETCH(QString, path);
        QFETCH(bool, comments);
        const QJsonObject refused = get(path, {}, {});
        QCOMPARE(refused.value("code").toInt(), 0);
        QCOMPARE(refused.value("msg").toString(), QStringLiteral("请先登录"));

        QList<QJsonObject> items;
        QUrlQuery query;
        int pages = 0;
        // The cap of 10 stops the loop if the backend never returns an empty page. pages counts
        // only non-empty pages, so the later check pages >= 2 needs at least two filled pages
        // before the empty one.
        for (; pages < 10; ++pages) {
            const QJsonObject reply = get(path, query, "demo-visitor");
            QCOMPARE(reply.value("code").toInt(), 1);
            const QJsonArray data = reply.value("data").toArray();
            if (data.isEmpty()) break;
            for (const auto& v : data)
                items.append(v.toObject());
            // items.last() is the last entry of the page just appended, because an empty page has
            // already broken out of the loop.
            query = QUrlQuery{{"lastId", QString::number(items.last().value("id").toInteger())}};
        }
        QVERIFY(pages >= 2);
        QSet<QString> kinds;
        for (int i = 0; i < items.size(); ++i) {
            const QJsonObject& item = items[i];
            QVERIFY(item.value("id").isDouble());
            // Ids must fall strictly across page boundaries too, so a page that repeats the
            // previous page's last item fails here.
            if (i > 0) QVERIFY(item.value("id").toInteger() < items[i - 1].value("id").toInteger());
            QVERIFY(!item.value("nickname").toString().isEmpty());
            // Every picture URL must point at the demo server's own base.
            QVERIFY(item.value("picture").toString().startsWith(base));
            // Only comment history items carry "content", and like history items must not have it.
            QCOMPARE(item.contains("content"), comments);
            kinds.insert(item.value("type").toString());
        }
        QCOMPARE(kinds, (QSet<QString>{"paint", "daily", "article"}));
    }
};

LUMORA_TEST(DemoCommunityTest)
#include "tst_demo_community.moc"
