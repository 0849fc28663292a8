#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

// The demo backend's game and activity endpoints, asked as the screens ask.
class DemoGameTest : public QObject {
    Q_OBJECT

    QProcess server;
    QString base;
    QNetworkAccessManager net;

    QJsonObject send(const QString& method, const QString& path, const QUrlQuery& params,
                     const QString& ak = {}, int* status = nullptr) {
        QUrl url(path.startsWith("http") ? path : base + path);
        QNetworkRequest request;
        if (!ak.isEmpty())
            request.setRawHeader(
                "Lumora", QStringLiteral("ak=%1&dk=test-device&v=1.7&channel=AppStore").arg(ak).toUtf8());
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
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished()) done.wait(15000);
        if (status) *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return body;
    }
    QJsonObject get(const QString& path, const QUrlQuery& params = {}, const QString& ak = {}) {
        return send("GET", path, params, ak);
    }
    static QUrlQuery query(std::initializer_list<QPair<QString, QString>> items) {
        QUrlQuery q;
        for (const auto& [k, v] : items)
            q.addQueryItem(k, v);
        return q;
    }

private slots:
    void initTestCase() {
        const QString program = QCoreApplication::applicationDirPath() + "/../tools/demo-api/lumora-demo-api";
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start(program, {"--port", "0"});
        QVERIFY2(server.waitForStarted(10000), qPrintable(program));
        static const QRegularExpression listening("listening on (http://\\S+)");
        QByteArray out;
        while (!listening.match(QString::fromUtf8(out)).hasMatch() && server.waitForReadyRead(10000))
            out += server.readAllStandardOutput();
        base = listening.match(QString::fromUtf8(out)).captured(1);
        QVERIFY2(base.startsWith("http://127.0.0.1:"), out.constData());
    }
    void cleanupTestCase() {
        server.kill();
        server.waitForFinished(5000);
    }

    // A visitor's day: five questions whose pictures load, three chances,
    // a pass that names an album the albums endpoints know.
    void theGuessGameKeepsEachVisitorsDay() {
        const QString ak = "demo-guess-a";
        const QJsonObject first = get("/api/guess", query({{"ak", ak}}), ak);
        QCOMPARE(first.value("code").toInt(), 1);
        QCOMPARE(first.value("result").toBool(), false);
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
        QSignalSpy done(picture, &QNetworkReply::finished);
        QVERIFY(picture->isFinished() || done.wait(15000));
        status = picture->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QCOMPARE(status, 200);
        picture->deleteLater();

        QCOMPARE(get("/api/guess", query({{"ak", ak}, {"result", "0"}}), ak).value("chance").toInt(), 2);
        // Another visitor's day is untouched; the visitor without a key is one visitor.
        QCOMPARE(get("/api/guess", query({{"ak", "demo-guess-b"}}), "demo-guess-b").value("chance").toInt(),
                 3);

        const QJsonObject pass = get("/api/guess", query({{"ak", ak}, {"result", "1"}}), ak);
        QCOMPARE(pass.value("code").toInt(), 1);
        QVERIFY(pass.value("result").toBool());
        const qint64 album = pass.value("id").toInteger();
        QVERIFY(album > 0);
        QCOMPARE(get("/picture/imageList", query({{"id", QString::number(album)}})).value("code").toInt(), 1);
        const QJsonObject again = get("/api/guess", query({{"ak", ak}}), ak);
        QVERIFY(again.value("result").toBool());
        QCOMPARE(again.value("id").toInteger(), album);
    }

    void theGuessGameRunsOutOfChances() {
        const QString ak = "demo-guess-c";
        for (int left : {2, 1, 0, 0})
            QCOMPARE(get("/api/guess", query({{"result", "0"}}), ak).value("chance").toInt(), left);
        const QJsonObject first = get("/api/guess", {}, ak);
        QCOMPARE(first.value("chance").toInt(), 0);
        QVERIFY(first.value("data").toArray().isEmpty());
        QCOMPARE(get("/api/guess", query({{"result", "1"}}), ak).value("code").toInt(), 0);
        QCOMPARE(get("/api/guess", query({{"result", "x"}}), ak).value("code").toInt(), 0);
    }
};

LUMORA_TEST(DemoGameTest)
#include "tst_demo_game.moc"
