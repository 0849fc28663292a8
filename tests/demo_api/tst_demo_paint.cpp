/*
 * Exercises painting detail, likers and deletion against the demo backend. Its get and post
 * helpers both use finish to wait for a reply and parse its JSON object. Each slot first reads the
 * feed to pick a real painting, so the checks follow whatever the server seeds. post sends a
 * URL-encoded form and adds the app header only when an access key is given, so the delete check
 * can compare no key, another account's key and the painter's own key. The delete slot is declared
 * last, so the earlier slots make their picks by position before anything is removed.
 */
#include "DemoServer.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

// The demo backend's painting detail: one painting, who liked it, and a
// painter deleting their own.
class DemoPaintTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;
    QNetworkAccessManager net;

    QJsonObject finish(QNetworkReply* reply) {
        demokit::waitFor(reply);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }
    QJsonObject get(const QString& path, const QUrlQuery& query = {}) {
        QUrl url(server.base + path);
        url.setQuery(query);
        return finish(net.get(QNetworkRequest(url)));
    }
    QJsonObject post(const QString& path, const QString& ak, const QUrlQuery& form) {
        QNetworkRequest request(QUrl(server.base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        if (!ak.isEmpty()) request.setRawHeader("Lumora", demokit::appHeader(ak));
        // Full encoding percent-escapes the form values before they become the request body.
        return finish(net.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
    }

private slots:
    void initTestCase() { QVERIFY2(server.start(), server.output.constData()); }
    void cleanupTestCase() { server.stop(); }

    void aPaintingsDetailIsItsFeedItemWithTheAuthor() {
        // The second feed item is taken so that the lookup by the small id 2 below must return
        // this same painting.
        const QJsonObject item = get("/painting/originalList").value("data").toArray().at(1).toObject();
        const QJsonObject detail =
            get("/painting/originalDetail", demokit::params({{"id", item.value("oid").toString()}}))
                .value("data")
                .toObject();
        // oid and picture are compared as raw JSON values, so their types must match as well. The
        // detail's author must equal the feed item's uid.
        QCOMPARE(detail.value("oid"), item.value("oid"));
        QCOMPARE(detail.value("picture"), item.value("picture"));
        QCOMPARE(detail.value("author").toInteger(), item.value("uid").toInteger());
        // Id 99 must be refused with code 0.
        QCOMPARE(get("/painting/originalDetail", demokit::params({{"id", "99"}})).value("code").toInt(), 0);
        // A small number names the n-th newest painting.
        QCOMPARE(get("/painting/originalDetail", demokit::params({{"id", "2"}}))
                     .value("data")
                     .toObject()
                     .value("oid"),
                 item.value("oid"));
    }

    void likersPageByTheLastLike() {
        // The painting with the most likers on the first page.
        QJsonObject most;
        // most starts empty, and its likedNum then reads as 0, so only a painting with at least
        // one like can be picked; on a tie the earlier one is kept.
        for (const auto& v : get("/painting/originalList").value("data").toArray())
            if (v.toObject().value("likedNum").toInt() > most.value("likedNum").toInt()) most = v.toObject();
        const QString id = most.value("oid").toString();
        const QJsonArray all =
            get("/like/paintingList", demokit::params({{"id", id}})).value("data").toArray();
        // Without lastId the whole liker list comes back, so its length equals the feed's
        // likedNum.
        QCOMPARE(all.size(), most.value("likedNum").toInt());
        QVERIFY(all.size() > 2);
        const QJsonObject first = all.first().toObject();
        QVERIFY(first.value("role").toString() == "painter" || first.value("role").toString() == "user");
        QVERIFY(first.value("timestamp").toInteger() > 0);
        // Paging from the second liker's id must skip the first two. With five likers, rest holds
        // three and starts with what all had at index 2.
        const QString lastId = QString::number(all.at(1).toObject().value("id").toInteger());
        const QJsonArray rest = get("/like/paintingList", demokit::params({{"id", id}, {"lastId", lastId}}))
                                    .value("data")
                                    .toArray();
        QCOMPARE(rest.size(), all.size() - 2);
        QCOMPARE(rest.first(), all.at(2));
    }

    void onlyThePainterDeletesAPainting() {
        const QJsonObject item = get("/painting/originalList").value("data").toArray().at(2).toObject();
        const QString id = item.value("oid").toString();
        // The painter's key is built from the feed item's uid, e.g. uid 1001 gives AK1001-demo;
        // the server is expected to take the uid from the key.
        const QString painter = QStringLiteral("AK%1-demo").arg(item.value("uid").toInteger());
        // No key, then another account's key: both get code 0 and leave the painting in place for
        // the painter's own attempt.
        QCOMPARE(post("/user/originalDelete", {}, demokit::params({{"id", id}})).value("code").toInt(), 0);
        QCOMPARE(
            post("/user/originalDelete", "AK1-other", demokit::params({{"id", id}})).value("code").toInt(),
            0);
        QCOMPARE(post("/user/originalDelete", painter, demokit::params({{"id", id}})).value("code").toInt(),
                 1);
        // After deletion the painting is gone from the detail lookup and from the first feed page.
        QCOMPARE(get("/painting/originalDetail", demokit::params({{"id", id}})).value("code").toInt(), 0);
        for (const auto& v : get("/painting/originalList").value("data").toArray())
            QVERIFY(v.toObject().value("oid").toString() != id);
    }
};

LUMORA_TEST(DemoPaintTest)
#include "tst_demo_paint.moc"
