#include "DemoServer.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

// The demo backend's daily post pages, asked what the post's page asks.
class DemoDailyPostTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;
    QNetworkAccessManager net;

    QJsonObject send(const QString& method, const QString& path, const QUrlQuery& params,
                     const QString& ak = {}) {
        QUrl url(server.base + path);
        QNetworkRequest request;
        if (!ak.isEmpty())
            request.setRawHeader("Lumora",
                                 QStringLiteral("ak=%1&dk=d&v=1.7&channel=AppStore").arg(ak).toUtf8());
        QNetworkReply* reply;
        if (method == "POST") {
            request.setUrl(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            reply = net.post(request, params.toString(QUrl::FullyEncoded).toUtf8());
        } else {
            url.setQuery(params);
            request.setUrl(url);
            reply = net.get(request);
        }
        demokit::waitFor(reply);
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return body;
    }

private slots:
    void initTestCase() { QVERIFY2(server.start(), server.output.constData()); }
    void cleanupTestCase() { server.stop(); }

    void aPostsDetailNamesThoseWhoLikedIt() {
        const QJsonObject first =
            send("GET", "/Daily/all", {{"type", "0"}}).value("data").toArray().at(1).toObject();
        const QString id = QString::number(first.value("id").toInteger());
        const QJsonObject reply = send("GET", "/Daily/detail", {{"id", id}});
        QCOMPARE(reply.value("code").toInt(), 1);
        const QJsonObject post = reply.value("data").toObject();
        QCOMPARE(QString::number(post.value("oid").toInteger()), id);
        QCOMPARE(post.value("content"), first.value("content"));
        QCOMPARE(post.value("likedNum"), first.value("likedNum"));
        QVERIFY(post.value("likedUsers").isArray());
        bool painters = false;
        for (qint64 n = 3590; n <= 3600; ++n) {
            const QJsonArray likers = send("GET", "/Daily/detail", {{"id", QString::number(n)}})
                                          .value("data")
                                          .toObject()
                                          .value("likedUsers")
                                          .toArray();
            for (const auto& l : likers)
                painters = painters || l.toObject().value("role").toString() == "painter";
        }
        QVERIFY(painters);
        QCOMPARE(send("GET", "/Daily/detail", {{"id", "99"}}).value("code").toInt(), 0);
    }

    void onlyTheAuthorDeletesAPost() {
        const QJsonObject post = send("GET", "/Daily/detail", {{"id", "3595"}}).value("data").toObject();
        const qint64 author = post.value("uid").toInteger();
        const QString someoneElse = QStringLiteral("AK%1-ab").arg(author + 1);
        QCOMPARE(send("POST", "/Daily/delete", {{"id", "3595"}}).value("code").toInt(), 0);
        QCOMPARE(send("POST", "/Daily/delete", {{"id", "3595"}}, someoneElse).value("code").toInt(), 0);
        QCOMPARE(send("POST", "/Daily/delete", {{"id", "3595"}}, QStringLiteral("AK%1-ab").arg(author))
                     .value("code")
                     .toInt(),
                 1);
        QCOMPARE(send("GET", "/Daily/detail", {{"id", "3595"}}).value("code").toInt(), 0);
        QCOMPARE(send("POST", "/Daily/tipoff", {{"id", "3594"}}).value("code").toInt(), 1);
    }

    void postsTakeCommentsOfTheirOwn() {
        const QString ak = QStringLiteral("AK10002-cd");
        const QJsonObject added =
            send("POST", "/comment/add", {{"id", "3590"}, {"type", "3"}, {"content", "好看"}}, ak);
        QCOMPARE(added.value("code").toInt(), 1);
        const QJsonArray page =
            send("GET", "/comment", {{"id", "3590"}, {"type", "3"}}, ak).value("data").toArray();
        QVERIFY(!page.isEmpty());
        QCOMPARE(page.first().toObject().value("content").toString(), QString("好看"));
    }
};

LUMORA_TEST(DemoDailyPostTest)
#include "tst_demo_daily2.moc"
