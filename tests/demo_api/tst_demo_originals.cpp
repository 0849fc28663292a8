/*
 * Checks the demo backend's originals endpoints through its own QNetworkAccessManager. get builds
 * a URL from base and a query, and upload builds a multipart form. Both hand the reply to finish,
 * which blocks until the reply completes and parses the body as a JSON object. base is copied from
 * the server in initTestCase, so every helper depends on that running first. The upload slot is
 * declared last; the painting it posts becomes the newest feed item, which it then reads back.
 */
#include "DemoServer.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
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

// The demo backend's original works: the paintings feed and its pages, a
// tag's paintings, hot tags, banners and a painter's upload.
class DemoOriginalsTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;
    // Filled in initTestCase once the server knows its address; empty before that.
    QString base;
    QNetworkAccessManager net;

    // A body that is not a JSON object yields an empty object, so the callers' value() reads come
    // back missing and toInt gives 0.
    QJsonObject finish(QNetworkReply* reply) {
        demokit::waitFor(reply);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }
    QJsonObject get(const QString& path, const QUrlQuery& query = {}) {
        QUrl url(base + path);
        url.setQuery(query);
        return finish(net.get(QNetworkRequest(url)));
    }
    // An empty t leaves out the token field, and an empty picture leaves out the upfile part, so
    // each call can drop exactly one requirement.
    QJsonObject upload(const QString& ak, const QString& t, const QByteArray& picture) {
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto field = [multi](const QString& name, const QByteArray& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value);
            multi->append(part);
        };
        if (!t.isEmpty()) field("t", t.toUtf8());
        field("content", "新画 #猫#");
        if (!picture.isEmpty()) {
            QHttpPart file;
            file.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
            file.setHeader(QNetworkRequest::ContentDispositionHeader,
                           "form-data; name=\"upfile\"; filename=\"img.jpg\"");
            file.setBody(picture);
            multi->append(file);
        }
        QNetworkRequest request(QUrl(base + "/user/uploadPicture"));
        // The access key travels in the custom header as ak=<key>; the last slot expects the
        // uploader's uid to come from it.
        request.setRawHeader("Lumora", "ak=" + ak.toUtf8());
        QNetworkReply* reply = net.post(request, multi);
        // Parenting the multipart body to the reply keeps it alive for the whole upload and frees
        // it together with the reply.
        multi->setParent(reply);
        return finish(reply);
    }
    // oid arrives as a string, so the ids are collected as strings; a missing data array gives an
    // empty list.
    static QStringList oids(const QJsonObject& reply) {
        QStringList out;
        for (const auto& v : reply.value("data").toArray())
            out << v.toObject().value("oid").toString();
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY2(server.start(), server.output.constData());
        base = server.base;
    }
    void cleanupTestCase() { server.stop(); }

    void theFeedPagesOnFromItsLastPainting() {
        const QJsonObject first = get("/painting/originalList");
        QCOMPARE(first.value("code").toInt(), 1);
        const QJsonArray items = first.value("data").toArray();
        QCOMPARE(items.size(), 10);
        const QJsonObject last = items.last().toObject();
        // Picture URLs must carry width, height and size markers, such as _w800_h600_s12345.
        QVERIFY(last.value("picture").toString().contains(QRegularExpression("_w\\d+_h\\d+_s\\d+")));
        // The cursor is the last item's oid and createTime. The next page must not repeat that
        // item and must start with a smaller oid.
        QUrlQuery next;
        next.addQueryItem("lastId", last.value("oid").toString());
        next.addQueryItem("lastTime", QString::number(last.value("createTime").toInteger()));
        const QStringList second = oids(get("/painting/originalList", next));
        QCOMPARE(second.size(), 10);
        QVERIFY(!second.contains(last.value("oid").toString()));
        // The oids are compared as numbers, because text order would put "9" after "10".
        QVERIFY(second.first().toLongLong() < last.value("oid").toString().toLongLong());
    }

    void aTagFindsBothKindsOfMarks() {
        QUrlQuery query;
        query.addQueryItem("huati", "猫");
        const QJsonArray items = get("/painting/huatiList", query).value("data").toArray();
        QVERIFY(!items.isEmpty());
        // The same tag must match both the full-width ＃猫＃ and the ASCII #猫# marks in the returned
        // contents.
        bool fullWidth = false, ascii = false;
        for (const auto& v : items) {
            const QString content = v.toObject().value("content").toString();
            fullWidth |= content.contains("＃猫＃");
            ascii |= content.contains("#猫#");
        }
        QVERIFY(fullWidth && ascii);
    }

    void hotTagsAndBanners() {
        QVERIFY(get("/topic/getHotTopic").value("data").toArray().contains("画作"));
        QList<int> types;
        for (const auto& v : get("/startup/banner").value("data").toArray())
            types << v.toObject().value("type").toInt();
        // Banner types must come back exactly in this order, with one banner of each type.
        QCOMPARE(types, (QList<int>{1, 2, 3, 4}));
    }

    void anUploadNeedsTheTokenAndOnePicture() {
        const QString ak = "AK10001-abc";
        // Missing token, then missing picture: each is refused with code 0, and only a request
        // carrying both succeeds.
        QCOMPARE(upload(ak, {}, "jpeg").value("code").toInt(), 0);
        QCOMPARE(upload(ak, "tok", {}).value("code").toInt(), 0);
        QCOMPARE(upload(ak, "tok", "jpeg").value("code").toInt(), 1);
        // The accepted upload is expected at the head of the feed, with the fixed content and the
        // uid 10001 taken from the key AK10001-abc.
        const QJsonObject newest = get("/painting/originalList").value("data").toArray().first().toObject();
        QCOMPARE(newest.value("content").toString(), QString("新画 #猫#"));
        QCOMPARE(newest.value("uid").toInteger(), 10001);
    }
};

LUMORA_TEST(DemoOriginalsTest)
#include "tst_demo_originals.moc"
