/*
 * Checks the demo backend's painter endpoints: a painter's works list and its lastId paging,
 * painter cards, the two leaderboards and the painter application. get turns a list of key-value
 * pairs into the query and adds the app header only when an access key is given. apply builds a
 * multipart form from an optional token, fixed content, a phone and a chosen number of pictures.
 * Both pass the reply to finish, which waits for it, parses the body as a JSON object and
 * schedules the reply for deletion.
 */
#include "DemoServer.h"
#include "support/TestRegistry.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

// The demo backend's painters: works lists, painter cards, the leaderboards
// and the painter application.
class DemoPainterTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;
    QNetworkAccessManager net;

    QJsonObject finish(QNetworkReply* reply) {
        demokit::waitFor(reply);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }
    QJsonObject get(const QString& path, const QList<QPair<QString, QString>>& items = {},
                    const QString& ak = {}) {
        QUrl url(server.base + path);
        QUrlQuery query;
        query.setQueryItems(items);
        url.setQuery(query);
        QNetworkRequest request(url);
        if (!ak.isEmpty()) request.setRawHeader("Lumora", demokit::appHeader(ak));
        return finish(net.get(request));
    }
    // phone defaults to a filled number, so only the call that passes an empty one tests a missing
    // phone.
    QJsonObject apply(bool withToken, int pictures, const QByteArray& phone = "13800000009") {
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto field = [multi](const QString& name, const QByteArray& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value);
            multi->append(part);
        };
        if (withToken) field("t", "tok");
        field("content", "我想成为画师");
        field("phone", phone);
        // The pictures are named upfile[0], upfile[1] and so on, all with the same small body, so
        // the count alone varies between calls.
        for (int i = 0; i < pictures; ++i) {
            QHttpPart file;
            file.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
            file.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"upfile[%1]\"; filename=\"img.jpg\"").arg(i));
            file.setBody("jpeg-bytes");
            multi->append(file);
        }
        QNetworkReply* reply = net.post(QNetworkRequest(QUrl(server.base + "/user/applyPainting")), multi);
        // Keeps the multipart body alive until the reply itself is deleted.
        multi->setParent(reply);
        return finish(reply);
    }

private slots:
    void initTestCase() { QVERIFY2(server.start(), server.output.constData()); }
    void cleanupTestCase() { server.stop(); }

    void aPaintersWorksPageOnByLastId() {
        const QJsonArray first = get("/painting/userOriginal", {{"id", "1001"}}).value("data").toArray();
        QCOMPARE(first.size(), 10);
        // Each works entry must carry these four keys; the failing key doubles as the failure
        // message.
        for (const char* key : {"id", "picture", "createTime", "like"})
            QVERIFY2(first.last().toObject().contains(key), key);
        // The cursor is taken from the fifth of ten entries. The page after it is expected to hold
        // exactly five works, all with smaller ids.
        const QJsonObject last = first.at(4).toObject();
        const QJsonArray next =
            get("/painting/userOriginal",
                {{"id", "1001"}, {"lastId", QString::number(last.value("id").toInteger())}})
                .value("data")
                .toArray();
        QCOMPARE(next.size(), 5);
        QVERIFY(next.first().toObject().value("id").toInteger() < last.value("id").toInteger());
        // Any id shows a painter's works; without one the access key names the painter.
        QVERIFY(!get("/painting/userOriginal", {{"id", "5"}}).value("data").toArray().isEmpty());
        QVERIFY(!get("/painting/userOriginal", {}, "AK10001-demo").value("data").toArray().isEmpty());
    }

    void aPainterCardAndTheTwoLeaderboards() {
        // Painter 5's card must report its own id, a nickname and at least one original work.
        const QJsonObject card = get("/user/painterInfo", {{"id", "5"}}).value("data").toObject();
        QCOMPARE(card.value("id").toInteger(), 5);
        QVERIFY(!card.value("nickname").toString().isEmpty());
        QVERIFY(card.value("originalNum").toInt() > 0);
        // Without an id the card request fails with code 0.
        QCOMPARE(get("/user/painterInfo").value("code").toInt(), 0);

        // Both leaderboard types must rank from 1 upward with no gap, and num must never rise down
        // the list: nums 30, 30, 12 pass, while 12, 30 fails.
        for (int type : {1, 2}) {
            const QJsonArray rows =
                get("/user/leaderboard", {{"type", QString::number(type)}}).value("data").toArray();
            QVERIFY(rows.size() >= 3);
            for (int i = 0; i < rows.size(); ++i) {
                QCOMPARE(rows.at(i).toObject().value("ranking").toInt(), i + 1);
                if (i)
                    QVERIFY(rows.at(i - 1).toObject().value("num").toInt() >=
                            rows.at(i).toObject().value("num").toInt());
            }
        }
        // Any other type, such as 3, gets code 0.
        QCOMPARE(get("/user/leaderboard", {{"type", "3"}}).value("code").toInt(), 0);
    }

    void anApplicationNeedsTokenPhoneAndFourPictures() {
        // Four pictures with a token and a phone pass. Three pictures, no token, or an empty phone
        // each get code 0, the last two even with five pictures.
        QCOMPARE(apply(true, 4).value("code").toInt(), 1);
        QCOMPARE(apply(true, 3).value("code").toInt(), 0);
        QCOMPARE(apply(false, 5).value("code").toInt(), 0);
        QCOMPARE(apply(true, 5, "").value("code").toInt(), 0);
    }
};

LUMORA_TEST(DemoPainterTest)
#include "tst_demo_painter.moc"
