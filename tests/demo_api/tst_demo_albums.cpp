/*
 * Checks album likes and the account application against one demo backend started for the class.
 * Requests go through server.send, which puts the access key in the product header rather than the
 * body. The like test reads the third entry of the original list before a like, after it, and
 * after an unlike, so that entry must start unliked for its key.
 */
#include "DemoServer.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <QUrlQuery>

// The demo backend's albums (likes of the list's entries) and the account
// application by e-mail.
class DemoAlbumsTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;

private slots:
    void initTestCase() { QVERIFY2(server.start(), server.output.constData()); }
    void cleanupTestCase() { server.stop(); }

    void anAlbumLikeShowsInTheListForThatVisitor() {
        // A key used only by this slot, so the like it records starts from an unliked entry.
        const QString ak = "AK1003-albums";
        // at(2) takes the third entry of the list; the same index is read again after each write.
        const QJsonObject entry =
            server.send("GET", "/painting/originalList", {}, ak).value("data").toArray().at(2).toObject();
        const QString oid = entry.value("oid").toString();
        QCOMPARE(entry.value("liked").toInt(), 0);
        const QJsonObject liked = server.send(
            "POST", "/painting/liked", demokit::params({{"id", oid}, {"liked", "1"}, {"type", "1"}}), ak);
        QCOMPARE(liked.value("code").toInt(), 1);
        QVERIFY(!liked.value("msg").toString().isEmpty());
        const QJsonObject after =
            server.send("GET", "/painting/originalList", {}, ak).value("data").toArray().at(2).toObject();
        QCOMPARE(after.value("liked").toInt(), 1);
        // The count rises by exactly one for the like, for example from 7 to 8.
        QCOMPARE(after.value("likedNum").toInt(), entry.value("likedNum").toInt() + 1);
        QCOMPARE(server
                     .send("POST", "/painting/liked",
                           demokit::params({{"id", oid}, {"liked", "0"}, {"type", "1"}}), ak)
                     .value("code")
                     .toInt(),
                 1);
        // Compared as a JSON value, so the unliked flag must come back as the number 0.
        QCOMPARE(server.send("GET", "/painting/originalList", {}, ak)
                     .value("data")
                     .toArray()
                     .at(2)
                     .toObject()
                     .value("liked"),
                 QJsonValue(0));
    }

    void badAlbumLikesAreRefused_data() {
        QTest::addColumn<QString>("ak");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("liked");
        QTest::addColumn<QString>("type");
        // An empty key makes send() add no header, so this row is signed out.
        QTest::newRow("signed out") << ""
                                    << "3040"
                                    << "1"
                                    << "1";
        QTest::newRow("unknown album") << "AK1003-x"
                                       << "777777"
                                       << "1"
                                       << "1";
        // Type 4 is refused here, where album likes use type 1.
        QTest::newRow("another type") << "AK1003-x"
                                      << "3040"
                                      << "1"
                                      << "4";
        // liked must be 0 or 1; any other text is refused.
        QTest::newRow("liked not 0 or 1") << "AK1003-x"
                                          << "3040"
                                          << "yes"
                                          << "1";
    }
    void badAlbumLikesAreRefused() {
        QFETCH(QString, ak);
        QFETCH(QString, id);
        QFETCH(QString, liked);
        QFETCH(QString, type);
        const QJsonObject answer = server.send(
            "POST", "/painting/liked", demokit::params({{"id", id}, {"liked", liked}, {"type", type}}), ak);
        QCOMPARE(answer.value("code").toInt(), 0);
        QVERIFY(!answer.value("msg").toString().isEmpty());
    }

    void anApplicationAnswersWithAMessageEitherWay_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("code");
        QTest::newRow("address") << "painter@example.com" << 1;
        QTest::newRow("no at") << "painter.example.com" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void anApplicationAnswersWithAMessageEitherWay() {
        QFETCH(QString, email);
        QFETCH(int, code);
        // Sent with no key; the reply carries a message whether the address is accepted or not.
        const QJsonObject answer =
            server.send("POST", "/api/applyUser", demokit::params({{"email", email}, {"dk", "d"}}));
        QCOMPARE(answer.value("code").toInt(), code);
        QVERIFY(!answer.value("msg").toString().isEmpty());
    }
};

LUMORA_TEST(DemoAlbumsTest)
#include "tst_demo_albums.moc"
