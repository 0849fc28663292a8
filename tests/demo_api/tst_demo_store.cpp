/*
 * Checks levels, tasks, the ticket store, each account's tickets and the shipping address against
 * the demo backend. Every request goes through ask. For GET it puts params in the query, otherwise
 * it sends them as the URL-encoded body; it adds the app header when a key is given, then waits
 * and parses the JSON reply. social aims ask at /sns/api.php with mod=User and the action in the
 * query. Tickets and addresses are kept per access key, so the slots use distinct keys, and each
 * balance is checked against a start value read in the same slot.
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

// The levels, tasks, ticket store and shipping address requests, asked of
// the built demo backend.
class DemoStoreTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;
    QNetworkAccessManager net;

    // GET with `params` in the query, or POST with them as the form; `act`
    // addresses the legacy social endpoint.
    QJsonObject ask(const QString& method, const QString& path, const QUrlQuery& params, const QString& ak,
                    const QString& act = {}) {
        QUrl url(server.base + path);
        QUrlQuery query;
        // The mod and act pair always goes in the query. For POST it is the whole query, because
        // params travel only in the body.
        if (!act.isEmpty()) query = QUrlQuery{{"mod", "User"}, {"act", act}};
        if (method == "GET")
            for (const auto& [k, v] : params.queryItems())
                query.addQueryItem(k, v);
        url.setQuery(query);
        QNetworkRequest request(url);
        if (!ak.isEmpty()) request.setRawHeader("Lumora", demokit::appHeader(ak));
        QNetworkReply* reply = nullptr;
        if (method == "GET") {
            reply = net.get(request);
        } else {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            // Full encoding percent-escapes the non-ASCII form values in the body.
            reply = net.post(request, params.toString(QUrl::FullyEncoded).toUtf8());
        }
        demokit::waitFor(reply);
        // deleteLater acts only once control returns to the event loop, so reading the body on the
        // next line still works.
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object();
    }
    QJsonObject social(const QString& method, const QString& act, const QUrlQuery& params,
                       const QString& ak) {
        return ask(method, "/sns/api.php", params, ak, act);
    }
    // Legacy replies nest their lists under info.data; anything missing yields an empty array.
    QJsonArray data(const QJsonObject& reply) {
        return reply.value("info").toObject().value("data").toArray();
    }

private slots:
    void initTestCase() { QVERIFY2(server.start(), server.output.constData()); }
    void cleanupTestCase() { server.stop(); }

    // Levels and task groups (the last without tasks) for anyone; a claim needs a key.
    void levelsAndTasks() {
        // get_level puts its list directly in info, not under info.data, and each later level must
        // start higher than the one before.
        const QJsonArray levels = social("GET", "get_level", {}, {}).value("info").toArray();
        QVERIFY(levels.size() >= 2);
        QVERIFY(levels.at(1).toObject().value("start").toInt() >
                levels.at(0).toObject().value("start").toInt());
        const QJsonArray groups = social("GET", "tasks", {}, "store-visitor").value("info").toArray();
        QVERIFY(groups.size() >= 2);
        // The last group is expected to have no tasks, so the claim is built from the first task
        // of the first group.
        QVERIFY(groups.last().toObject().value("tasks").toArray().isEmpty());
        const QJsonObject task = groups.first().toObject().value("tasks").toArray().first().toObject();
        const QUrlQuery claim{{"taskid", QString::number(task.value("id").toInteger())},
                              {"tasktype", QString::number(task.value("task_type").toInteger())},
                              {"tasklevel", QString::number(task.value("task_level").toInteger())}};
        // Without a key the exact login prompt comes back; with a key, any non-empty message is
        // accepted.
        QCOMPARE(social("POST", "completetask", claim, {}).value("msg").toString(),
                 QStringLiteral("请先登录"));
        QVERIFY(!social("POST", "completetask", claim, "store-visitor").value("msg").toString().isEmpty());
    }

    // The store has an ended prize; an exchange shows among the visitor's prizes.
    void storeAndPrizes() {
        const QJsonArray prizes = data(social("GET", "gifts", {}, {}));
        QVERIFY(!prizes.isEmpty());
        bool ended = false;
        QJsonObject open;
        // Any prize with zero stock marks the store as having an ended one, and the first prize
        // with stock left is the one bought.
        for (const auto& p : prizes) {
            if (p.toObject().value("stock").toInt() == 0)
                ended = true;
            else if (open.isEmpty())
                open = p.toObject();
        }
        QVERIFY(ended);
        // The painter's key: an account with tickets to spend.
        const QString buyer = QStringLiteral("AK10001-5b");
        // Rereads the buyer's prize list on every call, so its count can be compared before and
        // after the purchase.
        const auto mine = [&] { return data(social("GET", "used_gifts", {{"type", "1"}}, buyer)); };
        const qsizetype before = mine().size();
        // The order names uid 10002 while the key is AK10001-5b, yet the list read with the
        // buyer's key is the one expected to grow by one.
        const QJsonObject bought = social("POST", "buy_gift",
                                          {{"id", QString::number(open.value("id").toInteger())},
                                           {"uid", "10002"},
                                           {"num", "1"},
                                           {"type", "1"},
                                           {"addres", "上海"},
                                           {"say", ""},
                                           {"name", "王"},
                                           {"phone", "139"}},
                                          buyer);
        QCOMPARE(bought.value("code").toInt(), 1);
        const QJsonArray after = mine();
        QCOMPARE(after.size(), before + 1);
        // The new exchange is expected first in the list and must carry a date.
        QVERIFY(!after.first().toObject().value("date").toString().isEmpty());
    }

    // /user/userinfo answers a demo account as itself, its tickets as its own
    // visitor has them: a claim and a check-in raise them, an exchange takes
    // its price, one beyond the balance is refused.
    void eachAccountHasItsProfileAndItsTickets() {
        const QString painter = QStringLiteral("AK10001-7c");
        const auto me = [&](qint64 uid, const QString& ak) {
            return ask("GET", "/user/userinfo", {{"id", QString::number(uid)}}, ak).value("data").toObject();
        };
        // Seen with no key, accounts 10001 and 10002 show fixed roles and nicknames, and 10005
        // gets a nickname built from its uid.
        const QJsonObject painterSeen = me(10001, {});
        QCOMPARE(painterSeen.value("role").toString(), QString("painter"));
        QCOMPARE(painterSeen.value("nickname").toString(), QStringLiteral("雾屿旅人"));
        QCOMPARE(painterSeen.value("phone").toString(), QString()); // not given away
        QCOMPARE(me(10002, {}).value("role").toString(), QString("user"));
        QCOMPARE(me(10002, {}).value("nickname").toString(), QStringLiteral("读图的人"));
        QCOMPARE(me(10005, {}).value("nickname").toString(), QStringLiteral("画友10005"));

        // start is the balance this key sees; every later figure is an offset from it.
        const int start = me(10001, painter).value("ticket").toInt();
        QVERIFY(start > 0);
        QCOMPARE(me(10001, painter).value("signed").toInt(), 0);
        // Task 7 adds 50 and the check-in adds 5 more: start + 50, then start + 55, while signed
        // turns from 0 to 1.
        QCOMPARE(
            social("POST", "completetask", {{"taskid", "7"}, {"tasktype", "3"}, {"tasklevel", "2"}}, painter)
                .value("code")
                .toInt(),
            1);
        QCOMPARE(me(10001, painter).value("ticket").toInt(), start + 50);
        QCOMPARE(social("POST", "checkin", {}, painter).value("code").toInt(), 1);
        QCOMPARE(me(10001, painter).value("ticket").toInt(), start + 55);
        QCOMPARE(me(10001, painter).value("signed").toInt(), 1);
        // Another visitor of the same page sees none of it.
        QCOMPARE(me(10001, {}).value("ticket").toInt(), start);

        const auto order = [&](const QString& id, const QString& num) {
            return social("POST", "buy_gift",
                          {{"id", id},
                           {"uid", "10001"},
                           {"num", num},
                           {"type", "1"},
                           {"addres", "上海"},
                           {"say", ""},
                           {"name", "王"},
                           {"phone", "139"}},
                          painter);
        };
        QCOMPARE(order("4", "1").value("code").toInt(), 1); // 40 tickets
        // start + 55 − 40 = start + 15.
        QCOMPARE(me(10001, painter).value("ticket").toInt(), start + 15);
        const QJsonObject refused = order("2", "1"); // 300 tickets
        // The 300-ticket prize is expected to cost more than the remaining balance, so it is
        // refused with the shortage message and the balance stays at start + 15.
        QCOMPARE(refused.value("code").toInt(), 0);
        QCOMPARE(refused.value("msg").toString(), QStringLiteral("车票不足"));
        QCOMPARE(me(10001, painter).value("ticket").toInt(), start + 15);
        // The user refresh of the app's start carries the same balance.
        QCOMPARE(ask("POST", "/user/getUserInfo", {{"ak", painter}}, painter)
                     .value("info")
                     .toObject()
                     .value("ticket")
                     .toInt(),
                 start + 15);
    }

    // The editor's write needs the token and keeps the address per visitor.
    void theShippingAddressIsSavedPerVisitor() {
        const QUrlQuery address{
            {"addressee", "王小明"}, {"address", "上海市静安区1号"}, {"phone", "13900000000"}};
        // Without the token t the save gets code 0; the same form with t added succeeds.
        QCOMPARE(ask("POST", "/user/updateShippingAddress", address, "addr-visitor").value("code").toInt(),
                 0);
        QUrlQuery withToken = address;
        withToken.addQueryItem("t", "token");
        QCOMPARE(ask("POST", "/user/updateShippingAddress", withToken, "addr-visitor").value("code").toInt(),
                 1);
        const QJsonObject saved =
            ask("GET", "/user/shippingAddress", {}, "addr-visitor").value("data").toObject();
        // The saved address is read back with the same visitor key.
        QCOMPARE(saved.value("addressee").toString(), QStringLiteral("王小明"));
        QCOMPARE(saved.value("phone").toString(), QStringLiteral("13900000000"));
        const QJsonObject other =
            ask("GET", "/user/shippingAddress", {}, "addr-other").value("data").toObject();
        // A different visitor key must not see this address.
        QVERIFY(other.value("addressee").toString() != QStringLiteral("王小明"));
    }
};

LUMORA_TEST(DemoStoreTest)
#include "tst_demo_store.moc"
