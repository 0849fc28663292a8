/*
 * Checks that the counts the demo backend reports agree with the lists it serves. Most requests go
 * through demokit::DemoServer::send, and uploads go through a multipart post built here. The
 * helpers walk paged endpoints by passing the last item's id back as lastId until an empty page or
 * a page cap, then compare their totals with counts on wall posts and user records. A single
 * server is started in initTestCase and stopped in cleanupTestCase, so writes made by one test
 * stay in place for later ones. Each test uses its own key string.
 */
#include "DemoServer.h"
#include "support/Pictures.h"
#include "support/TestRegistry.h"

#include <QCryptographicHash>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

// The demo backend's counts say what its own lists hold: a post's comments
// are its thread's, and a user's record counts the user's posts, paintings
// and likes, from the first sign-in of a new account on.
class DemoCountsTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;

    // Every comment of a thread, page after page.
    int threadLength(const QString& type, const QString& id, const QString& ak) {
        // Sums page sizes, paging by the last comment's "cid" rather than "id". The cap of 20
        // pages bounds the walk, so at most 20 pages are counted.
        int n = 0;
        QUrlQuery query{{"type", type}, {"id", id}};
        for (int pages = 0; pages < 20; ++pages) {
            const QJsonArray page = server.send("GET", "/comment", query, ak).value("data").toArray();
            if (page.isEmpty()) break;
            n += int(page.size());
            // Assigning a new query replaces it whole, so type and id must be repeated next to
            // lastId.
            query = {{"type", type},
                     {"id", id},
                     {"lastId", QString::number(page.last().toObject().value("cid").toInteger())}};
        }
        return n;
    }

    // Looks for the post with the given id on the wall listing (type "0"), page by page up to 10
    // pages. Returns an empty object if the post is not found before an empty page or the cap.
    // Callers check this with isEmpty, or else read its "comments" as 0.
    QJsonObject postOnTheWall(qint64 id, const QString& ak) {
        QUrlQuery query{{"type", "0"}};
        for (int pages = 0; pages < 10; ++pages) {
            const QJsonArray page = server.send("GET", "/Daily/all", query, ak).value("data").toArray();
            if (page.isEmpty()) break;
            for (const auto& p : page)
                if (p.toObject().value("id").toInteger() == id) return p.toObject();
            query = {{"type", "0"},
                     {"lastId", QString::number(page.last().toObject().value("id").toInteger())}};
        }
        return {};
    }

    // Returns the "data" object of the user info reply, or an empty object when the reply has
    // none.
    QJsonObject record(qint64 uid, const QString& ak) {
        return server.send("GET", "/user/userinfo", {{"id", QString::number(uid)}}, ak)
            .value("data")
            .toObject();
    }

    // A write from the app with a picture as "upfile" and the protected
    // write's token; the reply.
    QJsonObject postWithPicture(const QString& path, const QList<std::pair<const char*, QByteArray>>& fields,
                                const QString& ak) {
        // multi is created on the heap and later parented to the reply, so it is freed together
        // with the reply.
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const auto add = [multi](const QString& disposition, const QByteArray& body) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
            part.setBody(body);
            multi->append(part);
        };
        for (const auto& [name, value] : fields)
            add(QStringLiteral("form-data; name=\"%1\"").arg(name), value);
        // Every upload adds this fixed "t" field and a 20×20 blue JPEG as "upfile", after the
        // caller's fields.
        add(QStringLiteral("form-data; name=\"t\""), "ABC");
        add(QStringLiteral("form-data; name=\"upfile\"; filename=\"a.jpg\""),
            testsupport::jpeg(Qt::blue, 20, 20));
        QNetworkRequest request(QUrl(server.base + path));
        request.setRawHeader("Lumora", demokit::appHeader(ak));
        QNetworkReply* reply = server.net.post(request, multi);
        // Parenting keeps the parts alive while the request is sent and ties their deletion to the
        // reply's deleteLater.
        multi->setParent(reply);
        demokit::waitFor(reply);
        // The body is read before deleteLater is scheduled. The object is kept so the reply can
        // go.
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

private slots:
    void initTestCase() { QVERIFY2(server.start(), server.output.constData()); }
    void cleanupTestCase() { server.stop(); }

    // Each visitor's count follows the thread that visitor sees, the comments
    // it sent included, on the wall and in the user's own list alike.
    void aPostCountsTheCommentsOfItsThread_data() {
        QTest::addColumn<qint64>("post");
        QTest::newRow("the newest post") << qint64(3600);
        QTest::newRow("an older post") << qint64(3587);
    }
    void aPostCountsTheCommentsOfItsThread() {
        QFETCH(qint64, post);
        const QString id = QString::number(post);
        // Each row gets a distinct key, for example "AK10002-c3600" for the first row, so the two
        // rows don't share a visitor.
        const QString ak = QStringLiteral("AK10002-c%1").arg(post);
        const QJsonObject before = postOnTheWall(post, ak);
        QVERIFY(!before.isEmpty());
        // Before any write, the wall count must equal the walked thread length and be positive, so
        // the +1 check later starts from a non-empty thread.
        QCOMPARE(before.value("comments").toInt(), threadLength("3", id, ak));
        QVERIFY(before.value("comments").toInt() > 0);

        QCOMPARE(server.send("POST", "/comment/add", {{"id", id}, {"type", "3"}, {"content", "好看"}}, ak)
                     .value("code")
                     .toInt(),
                 1);
        const QJsonObject after = postOnTheWall(post, ak);
        // One added comment must raise both the wall count and the thread walk by one, for example
        // from 5 to 6.
        QCOMPARE(after.value("comments").toInt(), before.value("comments").toInt() + 1);
        QCOMPARE(after.value("comments").toInt(), threadLength("3", id, ak));
        // Another visitor's thread has not changed.
        QCOMPARE(postOnTheWall(post, QStringLiteral("AK10001-other")).value("comments"),
                 before.value("comments"));

        // The author comes from the wall post's "uid". Only the first page of the author's own
        // list is fetched, and the comparison runs only if the post appears on that page.
        const qint64 author = after.value("uid").toInteger();
        const QJsonArray own =
            server.send("GET", "/daily/user", {{"id", QString::number(author)}}, ak).value("data").toArray();
        for (const auto& p : own)
            if (p.toObject().value("id").toInteger() == post)
                QCOMPARE(p.toObject().value("comments"), after.value("comments"));
    }

    // A post sent from the app starts with an empty thread and says so; the
    // first comment on it is its first floor and its count's first.
    void aNewPostStartsWithAnEmptyThread() {
        const QString ak = QStringLiteral("AK10002-newpost");
        // The new post's id is read from the reply's data.id and used for every later request in
        // this test.
        const QJsonObject sent = postWithPicture("/Daily/post", {{"content", "新的一天"}, {"type", "1"}}, ak);
        QCOMPARE(sent.value("code").toInt(), 1);
        const qint64 post = sent.value("data").toObject().value("id").toInteger();
        const QString id = QString::number(post);
        // The sender's wall count, the walked thread, and another key's wall count must all be 0
        // before any comment is sent.
        QCOMPARE(postOnTheWall(post, ak).value("comments").toInt(), 0);
        QCOMPARE(threadLength("3", id, ak), 0);
        QCOMPARE(postOnTheWall(post, QStringLiteral("AK10001-other")).value("comments").toInt(), 0);

        const QJsonObject added =
            server.send("POST", "/comment/add", {{"id", id}, {"type", "3"}, {"content", "沙发"}}, ak)
                .value("data")
                .toObject();
        // The first comment on an empty thread must report floor 1, and the count and thread walk
        // must both become 1.
        QCOMPARE(added.value("floor").toInt(), 1);
        QCOMPARE(postOnTheWall(post, ak).value("comments").toInt(), 1);
        QCOMPARE(threadLength("3", id, ak), 1);
    }

    // So does a painting a painter uploads.
    void aNewPaintingStartsWithAnEmptyThread() {
        const QString ak = QStringLiteral("AK10002-newpainting");
        QCOMPARE(postWithPicture("/user/uploadPicture", {{"content", "新画"}}, ak).value("code").toInt(), 1);
        // The first entry of the original list is taken as the upload just made, which the content
        // check confirms. A painting's thread is addressed by its "oid" string with type "1",
        // while posts use their numeric id with type "3".
        const QJsonObject first =
            server.send("GET", "/painting/originalList", {}, ak).value("data").toArray().first().toObject();
        QCOMPARE(first.value("content").toString(), QStringLiteral("新画"));
        QCOMPARE(threadLength("1", first.value("oid").toString(), ak), 0);
    }

    // The comment a visitor sends is the visitor's, not another user's.
    void aCommentSentIsTheSendersOwn() {
        const QString ak = QStringLiteral("AK10002-ab");
        const QJsonObject added =
            server.send("POST", "/comment/add", {{"id", "3001"}, {"type", "1"}, {"content", "第一"}}, ak)
                .value("data")
                .toObject();
        // The comment sent with "AK10002-ab" must carry uid 10002 and the same nickname the user
        // record shows for that user.
        QCOMPARE(added.value("uid").toInteger(), 10002);
        QCOMPARE(added.value("nickname").toString(), record(10002, ak).value("nickname").toString());
    }

    // A new account starts with nothing of its own, and its record counts
    // what it then does: a like, a post.
    void aNewAccountsRecordCountsWhatItDoes() {
        // The account is created by calling sendCode first and then register. register is given
        // code "123456" and, as the password, the uppercase hex MD5 of a fixed byte string.
        const QString phone = QStringLiteral("13900000123");
        QCOMPARE(
            server.send("POST", "/user/sendCode", {{"type", "phone"}, {"send", "1"}, {"identity", phone}})
                .value("code")
                .toInt(),
            1);
        const QString password = QString::fromLatin1(
            QCryptographicHash::hash("abcdefdemosalt", QCryptographicHash::Md5).toHex().toUpper());
        const QJsonObject registered = server.send("POST", "/user/register",
                                                   {{"type", "phone"},
                                                    {"identity", phone},
                                                    {"code", "123456"},
                                                    {"nickname", "新人"},
                                                    {"password", password}});
        QCOMPARE(registered.value("code").toInt(), 1);
        // The new account's key comes from the register reply's "ak", and its uid comes from the
        // "info" object.
        const QString ak = registered.value("ak").toString();
        const QJsonObject info = registered.value("info").toObject();
        const qint64 uid = info.value("uid").toInteger();
        // Both the info returned by register and a freshly fetched record must show zero counts.
        // "liked" is compared as the string "0", while the other fields are compared as numbers.
        for (const QJsonObject& r : {info, record(uid, ak)}) {
            QCOMPARE(r.value("dailyCount").toInt(), 0);
            QCOMPARE(r.value("likedNum").toInt(), 0);
            QCOMPARE(r.value("liked").toString(), QString("0"));
            QCOMPARE(r.value("guess_pass").toInt(), 0);
        }

        // Two likes on items of different types must bring likedNum to 2. Undoing one of them with
        // liked "0" must bring it back to 1.
        QCOMPARE(server.send("POST", "/like", {{"id", "2060"}, {"type", "4"}, {"liked", "1"}, {"t", "x"}}, ak)
                     .value("code")
                     .toInt(),
                 1);
        QCOMPARE(server.send("POST", "/like", {{"id", "3600"}, {"type", "3"}, {"liked", "1"}, {"t", "x"}}, ak)
                     .value("code")
                     .toInt(),
                 1);
        QCOMPARE(record(uid, ak).value("likedNum").toInt(), 2);
        QCOMPARE(server.send("POST", "/like", {{"id", "2060"}, {"type", "4"}, {"liked", "0"}, {"t", "x"}}, ak)
                     .value("code")
                     .toInt(),
                 1);
        QCOMPARE(record(uid, ak).value("likedNum").toInt(), 1);

        QCOMPARE(postWithPicture("/Daily/post", {{"content", "今天的日常"}, {"type", "1"}}, ak)
                     .value("code")
                     .toInt(),
                 1);
        // After one post, dailyCount must be 1. The user's list, fetched without a key, must hold
        // exactly that post, under the nickname given at registration.
        const QJsonObject mine = record(uid, ak);
        QCOMPARE(mine.value("dailyCount").toInt(), 1);
        const QJsonArray posts =
            server.send("GET", "/daily/user", {{"id", QString::number(uid)}}).value("data").toArray();
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().toObject().value("nickname").toString(), QString("新人"));
    }

    // The painter's count of paintings and posts is what its lists hold, and
    // grows with an upload.
    void thePaintersRecordCountsItsLists() {
        const QString ak = QStringLiteral("AK10001-counts");
        // Counts user 10001's entries in a paged list, using the given field of each page's last
        // item as lastId. The walk stops at an empty page or after 30 pages.
        const auto listed = [&](const QString& path, const char* key) {
            int n = 0;
            QUrlQuery query{{"id", "10001"}};
            for (int pages = 0; pages < 30; ++pages) {
                const QJsonArray page = server.send("GET", path, query).value("data").toArray();
                if (page.isEmpty()) break;
                n += int(page.size());
                query = {{"id", "10001"},
                         {"lastId", QString::number(page.last().toObject().value(key).toInteger())}};
            }
            return n;
        };
        // Before the upload, originalNum must match the walked painting list and dailyCount the
        // walked post list, and originalNum must be positive.
        QJsonObject me = record(10001, ak);
        QCOMPARE(me.value("originalNum").toInt(), listed("/painting/userOriginal", "id"));
        QCOMPARE(me.value("dailyCount").toInt(), listed("/daily/user", "id"));
        QVERIFY(me.value("originalNum").toInt() > 0);
        const int before = me.value("originalNum").toInt();

        // An upload must raise originalNum by exactly one, for example from N to N+1, and the
        // walked list must grow to the same number.
        QCOMPARE(postWithPicture("/user/uploadPicture", {{"content", "新画"}}, ak).value("code").toInt(), 1);
        me = record(10001, ak);
        QCOMPARE(me.value("originalNum").toInt(), before + 1);
        QCOMPARE(me.value("originalNum").toInt(), listed("/painting/userOriginal", "id"));
    }
};

LUMORA_TEST(DemoCountsTest)
#include "tst_demo_counts.moc"
