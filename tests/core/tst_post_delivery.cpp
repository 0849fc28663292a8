#include "RequestTestKit.h"
#include "support/Patience.h"

#include "platform/base/Configuration.h"
#include "support/TestRegistry.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace kit;
using testsupport::FakeApi;
using testsupport::FakeReply;
using testsupport::RecordedRequest;

namespace {

const QByteArray kOk = R"({"code":1,"msg":"ok"})";
const QByteArray kToken = R"({"code":1,"atk":"TOKEN-1"})";

// A server that closes POSTs without an answer: those arriving on a
// connection that carried a request before (as a server or a middlebox does
// with a connection left idle too long), or every one. It answers the rest.
class ClosingListener : public QObject {
public:
    enum Closes { PostsOnReusedConnections, EveryPost };
    struct Arrival {
        int connection = 0;
        bool reused = false;
        QByteArray method, path, body;
        bool closed = false;
    };

    ClosingListener(Closes closes, bool reset) : m_closes(closes), m_reset(reset) {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                const int number = ++m_connections;
                connect(socket, &QTcpSocket::readyRead, this,
                        [this, socket, number] { read(socket, number); });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    QList<Arrival> arrivals;
    QList<Arrival> to(const QByteArray& path) const {
        QList<Arrival> out;
        for (const Arrival& a : arrivals)
            if (a.path == path) out << a;
        return out;
    }
    int answered(const QByteArray& path) const {
        const auto all = to(path);
        return int(std::count_if(all.begin(), all.end(), [](const Arrival& a) { return !a.closed; }));
    }

private:
    void read(QTcpSocket* socket, int connection) {
        QByteArray& in = m_buffers[socket];
        in += socket->readAll();
        for (;;) {
            const qsizetype headEnd = in.indexOf("\r\n\r\n");
            if (headEnd < 0) return;
            qsizetype length = 0;
            for (const QByteArray& line : in.left(headEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (in.size() < headEnd + 4 + length) return;
            const QList<QByteArray> requestLine = in.left(in.indexOf("\r\n")).split(' ');
            Arrival a{connection, m_served.contains(socket), requestLine.value(0),
                      requestLine.value(1).split('?').value(0), in.mid(headEnd + 4, length)};
            in.remove(0, headEnd + 4 + length);
            a.closed = a.method == "POST" && (m_closes == EveryPost || a.reused);
            arrivals << a;
            if (a.closed) {
                m_buffers.remove(socket);
                if (m_reset)
                    socket->abort();
                else
                    socket->disconnectFromHost();
                return;
            }
            m_served.insert(socket);
            const QByteArray body = a.path == "/user/atk" ? kToken : kOk;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

    const Closes m_closes;
    const bool m_reset;
    QTcpServer m_server;
    int m_connections = 0;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QSet<QTcpSocket*> m_served;
};

enum class Write { Form, Multipart, Protected };

// A picture's bytes, every byte value among them.
QByteArray picture() {
    QByteArray bytes(70'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 + i / 256);
    return bytes;
}

OutcomePtr send(Write write, const QString& url) {
    auto out = std::make_shared<Outcome>();
    const QVariantMap params{{"id", 5}, {"content", "一条评论"}};
    const auto block = [](MultipartFormData& form) {
        form.appendPartWithFileData(picture(), "upfile", "a.jpg", "image/jpeg");
    };
    auto client = HTTPManager::manager();
    if (write == Write::Form) client->POST(url, params, onSuccess(out), onFailure(out));
    if (write == Write::Multipart) client->POST(url, params, block, onSuccess(out), onFailure(out));
    if (write == Write::Protected) client->tPOST(url, params, onSuccess(out), onFailure(out));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(ClosingListener::Closes)

class PostDeliveryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;

private slots:
    void init() { w = std::make_unique<World>(); }
    void cleanup() { w.reset(); }

    // A POST whose kept-alive connection closes before any answer never
    // reached the server: it goes once more, the same bytes, on a new
    // connection. One whose own new connection closes unanswered may have
    // been taken: it fails at once and is not sent again.
    void aPostWhoseConnectionClosesUnansweredIsSentAgainOnlyFromAKeptAliveOne_data() {
        QTest::addColumn<Write>("write");
        QTest::addColumn<bool>("keptAlive");
        QTest::addColumn<ClosingListener::Closes>("closes");
        QTest::addColumn<bool>("reset"); // closed by a reset, not an orderly close
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("taken");
        const auto reused = ClosingListener::PostsOnReusedConnections;
        const auto every = ClosingListener::EveryPost;
        QTest::newRow("kept alive, form") << Write::Form << true << reused << false << 2 << true;
        QTest::newRow("kept alive, multipart") << Write::Multipart << true << reused << false << 2 << true;
        QTest::newRow("kept alive, reset") << Write::Form << true << reused << true << 2 << true;
        // Its token request goes again first, then the write on the
        // connection the token came back on.
        QTest::newRow("kept alive, protected write")
            << Write::Protected << true << reused << false << 2 << true;
        QTest::newRow("kept alive, then new closes too")
            << Write::Form << true << every << false << 2 << false;
        QTest::newRow("new connection, form") << Write::Form << false << every << false << 1 << false;
        QTest::newRow("new connection, multipart")
            << Write::Multipart << false << every << false << 1 << false;
        QTest::newRow("new connection, reset") << Write::Form << false << every << true << 1 << false;
    }
    void aPostWhoseConnectionClosesUnansweredIsSentAgainOnlyFromAKeptAliveOne() {
        QFETCH(Write, write);
        QFETCH(bool, keptAlive);
        QFETCH(ClosingListener::Closes, closes);
        QFETCH(bool, reset);
        QFETCH(int, sent);
        QFETCH(bool, taken);
        ClosingListener listener(closes, reset);
        // The write token comes from the API host.
        platform::Configuration::instance().setApiBase(listener.baseUrl());
        const QString url = listener.baseUrl() + "/comment/add";
        if (keptAlive) {
            auto warm = std::make_shared<Outcome>();
            HTTPManager::manager()->GET(listener.baseUrl() + "/warm", {}, onSuccess(warm), onFailure(warm));
            QVERIFY(warm->wait());
            QCOMPARE(warm->successes, 1);
        }

        const OutcomePtr out = send(write, url);
        QVERIFY(out->wait());
        w->api.useForAllHosts();
        const auto writes = listener.to("/comment/add");
        QCOMPARE(writes.size(), sent);
        QCOMPARE(listener.answered("/comment/add"), taken ? 1 : 0);
        if (taken) {
            QCOMPARE(out->successes, 1);
            QVERIFY(out->reply.isSuccess());
        } else {
            QCOMPARE(out->failures, 1);
            QCOMPARE(out->error.kind, HTTPError::Transport);
        }
        QCOMPARE(writes.first().reused, keptAlive);
        if (sent == 2) {
            QVERIFY(!writes.last().reused);
            QCOMPARE(writes.last().body, writes.first().body);
        }
        QVERIFY(writes.first().body.contains(write == Write::Multipart ? QByteArray("name=\"upfile\"")
                                                                       : QByteArray("id=5")));
        if (write == Write::Multipart) QVERIFY(writes.first().body.contains(picture()));
        if (write == Write::Protected) {
            QCOMPARE(listener.to("/user/atk").size(), 2);
            QCOMPARE(listener.answered("/user/atk"), 1);
        }
        QCOMPARE(out->total(), 1);
    }

    // A 307 or 308 to the same origin is followed once, with the method and
    // the body; 301, 302 and 303 go on as a GET without the body, as they
    // did. Not followed: one to another origin (a body with the keys in it),
    // a second one.
    void aRedirectedPostIsFollowedOnceToItsOwnOrigin_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<Write>("write");
        QTest::addColumn<QString>("to");     // "same", "other" origin, "again" (a second redirect)
        QTest::addColumn<QString>("method"); // of the request that answers; empty: not followed
        QTest::newRow("307") << 307 << Write::Form << "same"
                             << "POST";
        QTest::newRow("308") << 308 << Write::Form << "same"
                             << "POST";
        QTest::newRow("307, multipart") << 307 << Write::Multipart << "same"
                                        << "POST";
        QTest::newRow("308, protected write") << 308 << Write::Protected << "same"
                                              << "POST";
        QTest::newRow("301") << 301 << Write::Form << "same"
                             << "GET";
        QTest::newRow("302") << 302 << Write::Multipart << "same"
                             << "GET";
        QTest::newRow("303") << 303 << Write::Form << "same"
                             << "GET";
        QTest::newRow("307 to another origin") << 307 << Write::Form << "other"
                                               << "";
        QTest::newRow("308 then 307") << 308 << Write::Form << "again"
                                      << "";
    }
    void aRedirectedPostIsFollowedOnceToItsOwnOrigin() {
        QFETCH(int, status);
        QFETCH(Write, write);
        QFETCH(QString, to);
        QFETCH(QString, method);
        World::signIn("AK-9");
        FakeApi other;
        const auto redirect = [](int status, const QString& target) {
            FakeReply r = FakeReply::json(QByteArray("{}"), status);
            r.headers = {{"Location", target.toUtf8()}};
            return r;
        };
        w->api.on("POST", "/user/atk", FakeReply::json(kToken));
        w->api.on("POST", "/comment/add",
                  redirect(status, (to == "other" ? other.baseUrl() : w->api.baseUrl()) + "/t"));
        w->api.on("*", "/t", to == "again" ? redirect(307, w->url("/u")) : FakeReply::json(kOk));
        other.on("*", "/t", FakeReply::json(kOk));
        w->api.on("*", "/u", FakeReply::json(kOk));

        const OutcomePtr out = send(write, w->url("/comment/add"));
        QVERIFY(out->wait());
        QCOMPARE(w->api.count("/comment/add"), 1);
        QCOMPARE(other.count("/t"), 0);
        QCOMPARE(w->api.count("/u"), 0);
        if (write == Write::Protected) QCOMPARE(w->api.count("/user/atk"), 1);
        if (method.isEmpty()) {
            QCOMPARE(out->failures, 1);
            QCOMPARE(out->error.kind, HTTPError::Redirect);
            QCOMPARE(w->api.count("/t"), to == "again" ? 1 : 0);
            return;
        }
        QCOMPARE(out->successes, 1);
        QCOMPARE(w->api.count("/t"), 1);
        const RecordedRequest sent = w->api.last("/comment/add");
        const RecordedRequest followed = w->api.last("/t");
        QCOMPARE(followed.method, method);
        if (method == "POST") {
            QCOMPARE(followed.body, sent.body);
            QCOMPARE(followed.header("content-type"), sent.header("content-type"));
            QVERIFY(followed.header("lumora").startsWith("ak=AK-9&"));
        } else {
            QVERIFY(followed.body.isEmpty());
        }
        QCOMPARE(out->total(), 1);
    }
};

LUMORA_TEST(PostDeliveryTest)
#include "tst_post_delivery.moc"
