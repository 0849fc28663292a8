/*
 * Starts the demo backend once for the class and sends it the requests made by the post detail,
 * deletion, comment, user page and cover upload screens, then checks the JSON codes and fields in
 * the replies. Most checks go through server.send, which returns the reply as a JSON object; the
 * tests read code 1 as accepted and code 0 as refused. The cover upload builds its multipart
 * request by hand on server.net. All slots share one server, so changes such as deleting post 3595
 * or setting a new cover remain for the rest of the run.
 */
#include "DemoServer.h"
#include "support/Pictures.h"
#include "support/TestRegistry.h"

#include <QHttpMultiPart>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTest>
#include <QUrlQuery>

// The demo backend's daily post pages and user daily pages, asked what those pages ask.
class DemoDailyPostTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;

private slots:
    // Every slot needs a running server. If it fails to start, the server's captured output
    // becomes the failure message.
    void initTestCase() { QVERIFY2(server.start(), server.output.constData()); }
    void cleanupTestCase() { server.stop(); }

    // Takes the entry at index 1 of the everyday list. Its detail must show the same content and
    // like count, and its oid must carry the list id.
    void aPostsDetailNamesThoseWhoLikedIt() {
        const QJsonObject first =
            server.send("GET", "/Daily/all", {{"type", "0"}}).value("data").toArray().at(1).toObject();
        const QString id = QString::number(first.value("id").toInteger());
        const QJsonObject reply = server.send("GET", "/Daily/detail", {{"id", id}});
        QCOMPARE(reply.value("code").toInt(), 1);
        const QJsonObject post = reply.value("data").toObject();
        QCOMPARE(QString::number(post.value("oid").toInteger()), id);
        QCOMPARE(post.value("content"), first.value("content"));
        QCOMPARE(post.value("likedNum"), first.value("likedNum"));
        QVERIFY(post.value("likedUsers").isArray());
        // Liker roles differ from post to post, so the scan covers posts 3590 to 3600. It passes
        // if any liker on any of them is a painter.
        bool painters = false;
        for (qint64 n = 3590; n <= 3600; ++n) {
            const QJsonArray likers = server.send("GET", "/Daily/detail", {{"id", QString::number(n)}})
                                          .value("data")
                                          .toObject()
                                          .value("likedUsers")
                                          .toArray();
            for (const auto& l : likers)
                painters = painters || l.toObject().value("role").toString() == "painter";
        }
        QVERIFY(painters);
        // An id with no post answers code 0 instead of an empty object.
        QCOMPARE(server.send("GET", "/Daily/detail", {{"id", "99"}}).value("code").toInt(), 0);
    }

    void onlyTheAuthorDeletesAPost() {
        const QJsonObject post =
            server.send("GET", "/Daily/detail", {{"id", "3595"}}).value("data").toObject();
        // Keys are built as AK<uid>-ab. The test expects the server to take the acting user from
        // that number, so uid+1 stands for a different user.
        const qint64 author = post.value("uid").toInteger();
        const QString someoneElse = QStringLiteral("AK%1-ab").arg(author + 1);
        // Deletion is refused with no key and with another user's key. Only the author's key
        // succeeds, and afterwards the post has no detail.
        QCOMPARE(server.send("POST", "/Daily/delete", {{"id", "3595"}}).value("code").toInt(), 0);
        QCOMPARE(server.send("POST", "/Daily/delete", {{"id", "3595"}}, someoneElse).value("code").toInt(),
                 0);
        QCOMPARE(server.send("POST", "/Daily/delete", {{"id", "3595"}}, QStringLiteral("AK%1-ab").arg(author))
                     .value("code")
                     .toInt(),
                 1);
        QCOMPARE(server.send("GET", "/Daily/detail", {{"id", "3595"}}).value("code").toInt(), 0);
        // A tip-off sent without any key is still accepted.
        QCOMPARE(server.send("POST", "/Daily/tipoff", {{"id", "3594"}}).value("code").toInt(), 1);
    }

    void postsTakeCommentsOfTheirOwn() {
        const QString ak = QStringLiteral("AK10002-cd");
        // Adds a type 3 comment on post 3590. When the list is read back with the same type, this
        // comment comes first, so the newest comment leads.
        const QJsonObject added =
            server.send("POST", "/comment/add", {{"id", "3590"}, {"type", "3"}, {"content", "好看"}}, ak);
        QCOMPARE(added.value("code").toInt(), 1);
        const QJsonArray page =
            server.send("GET", "/comment", {{"id", "3590"}, {"type", "3"}}, ak).value("data").toArray();
        QVERIFY(!page.isEmpty());
        QCOMPARE(page.first().toObject().value("content").toString(), QString("好看"));
    }
    void aUsersPageHasItsCountsPostsAndCover() {
        const QJsonObject user =
            server.send("GET", "/user/userinfo", {{"id", "10001"}}).value("data").toObject();
        QCOMPARE(user.value("id").toInteger(), 10001);
        QCOMPARE(user.value("uid").toInteger(), 10001);
        // Both the guessPass and guess_pass spellings must be present, alongside the cover, the
        // daily counts and the signature.
        for (const char* key :
             {"coverImage", "dailyLikes", "guessPass", "guess_pass", "dailyCount", "signature"})
            QVERIFY2(user.contains(key), key);
        // The user's own posts, ten a page by lastId, then none.
        QList<qint64> ids;
        // The loop stops after ten pages in case the list never empties. Each later request sends
        // the last id seen as lastId.
        QUrlQuery query{{"id", "10001"}};
        for (int pages = 0; pages < 10; ++pages) {
            const QJsonArray page = server.send("GET", "/daily/user", query).value("data").toArray();
            if (page.isEmpty()) break;
            for (const auto& p : page) {
                QCOMPARE(p.toObject().value("uid").toInteger(), 10001);
                ids << p.toObject().value("id").toInteger();
            }
            query = QUrlQuery{{"id", "10001"}, {"lastId", QString::number(ids.last())}};
        }
        QVERIFY(!ids.isEmpty());
        // A set drops duplicates, so equal sizes mean no post appeared on two pages.
        QCOMPARE(QSet<qint64>(ids.begin(), ids.end()).size(), ids.size());
    }

    void aNewCoverIsKeptAndServed() {
        const QByteArray jpeg = testsupport::jpeg(Qt::red, 40, 40);
        auto upload = [&](const QString& ak, const QByteArray& bytes) {
            // The body holds a t field and the picture as upfile. Because it is parented to the
            // reply, it stays alive until the reply finishes and is freed with it.
            auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            QHttpPart t;
            t.setHeader(QNetworkRequest::ContentDispositionHeader, QVariant("form-data; name=\"t\""));
            t.setBody("tok");
            QHttpPart file;
            file.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QVariant("form-data; name=\"upfile\"; filename=\"img.jpg\""));
            file.setHeader(QNetworkRequest::ContentTypeHeader, QVariant("image/jpeg"));
            file.setBody(bytes);
            multi->append(t);
            multi->append(file);
            QNetworkRequest request(QUrl(server.base + "/user/uploadThumb"));
            // With an empty key no app header is sent at all; the first call relies on this to
            // expect a refusal.
            if (!ak.isEmpty())
                request.setRawHeader("Lumora",
                                     QStringLiteral("ak=%1&dk=d&v=1.7&channel=AppStore").arg(ak).toUtf8());
            QNetworkReply* reply = server.net.post(request, multi);
            multi->setParent(reply);
            demokit::waitFor(reply);
            const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
            reply->deleteLater();
            return body;
        };
        QCOMPARE(upload({}, jpeg).value("code").toInt(), 0);
        // Bytes that are not a picture are refused even with a key. Only the real 40x40 JPEG
        // returns code 1 and a URL.
        QCOMPARE(upload("AK10002-ab", "not a picture").value("code").toInt(), 0);
        const QJsonObject taken = upload("AK10002-ab", jpeg);
        QCOMPARE(taken.value("code").toInt(), 1);
        const QString url = taken.value("data").toString();
        // The returned URL becomes user 10002's coverImage, and fetching it yields an image of the
        // uploaded 40x40 size.
        QCOMPARE(server.send("GET", "/user/userinfo", {{"id", "10002"}})
                     .value("data")
                     .toObject()
                     .value("coverImage")
                     .toString(),
                 url);
        QNetworkReply* served = server.net.get(QNetworkRequest(QUrl(url)));
        demokit::waitFor(served);
        QCOMPARE(QImage::fromData(served->readAll()).size(), QSize(40, 40));
        served->deleteLater();
    }
};

LUMORA_TEST(DemoDailyPostTest)
#include "tst_demo_daily2.moc"
