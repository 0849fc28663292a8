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

// A server that cuts off its answers to one path: it reads the whole
// request, writes the start of an answer (nothing, the status line, or that
// and a header line) and closes the connection, by an orderly close or a
// reset; the first request to the path only, or every one. It answers the
// rest.
class CuttingListener : public QObject {
public:
    enum Cut { Nothing, StatusLine, StatusAndHeader };
    struct Arrival {
        int connection = 0;
        bool reused = false; // came on a connection that carried a request before
        QByteArray method, path, body;
        bool cut = false;
    };

    CuttingListener(const QByteArray& path, Cut cut, bool reset, bool once)
        : m_path(path), m_cut(cut), m_reset(reset), m_once(once) {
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
        return int(std::count_if(all.begin(), all.end(), [](const Arrival& a) { return !a.cut; }));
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
            a.cut = a.path == m_path && !(m_once && !to(m_path).isEmpty());
            arrivals << a;
            if (a.cut) {
                m_buffers.remove(socket);
                if (m_cut != Nothing) socket->write("HTTP/1.1 200 OK\r\n");
                if (m_cut == StatusAndHeader) socket->write("Content-Type: application/json\r\n");
                socket->flush();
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

    const QByteArray m_path;
    const Cut m_cut;
    const bool m_reset;
    const bool m_once;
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
Q_DECLARE_METATYPE(CuttingListener::Cut)

class PostDeliveryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;

private slots:
    void init() { w = std::make_unique<World>(); }
    void cleanup() { w.reset(); }

    // Leaves a kept-alive connection to the listener that the next POST goes
    // out on (POSTs keep to HTTP/1.1, so not one a GET left).
    static bool warm(const CuttingListener& listener) {
        auto out = std::make_shared<Outcome>();
        HTTPManager::manager()->POST(listener.baseUrl() + "/warm", {}, onSuccess(out), onFailure(out));
        return out->wait() && out->successes == 1;
    }

    // A write whose connection closes before a whole answer came may have
    // been taken, with a byte of an answer or without one (a server that
    // crashed after its commit, a proxy that cut the answer off): it is sent
    // once, from a kept-alive connection as from a new one, and its failure
    // is told.
    void aWriteCutOffIsNeverSentAgain_data() {
        QTest::addColumn<Write>("write");
        QTest::addColumn<bool>("keptAlive");
        QTest::addColumn<CuttingListener::Cut>("cut");
        QTest::addColumn<bool>("reset"); // closed by a reset, not an orderly close
        const auto nothing = CuttingListener::Nothing;
        const auto status = CuttingListener::StatusLine;
        const auto header = CuttingListener::StatusAndHeader;
        QTest::newRow("kept alive, nothing") << Write::Form << true << nothing << false;
        QTest::newRow("kept alive, nothing, reset") << Write::Form << true << nothing << true;
        QTest::newRow("kept alive, nothing, multipart") << Write::Multipart << true << nothing << false;
        QTest::newRow("kept alive, status line") << Write::Form << true << status << false;
        QTest::newRow("kept alive, status line and a header") << Write::Form << true << header << false;
        QTest::newRow("kept alive, status line and a header, reset")
            << Write::Multipart << true << header << true;
        // The write goes on the connection its token came back on.
        QTest::newRow("protected write, nothing") << Write::Protected << true << nothing << false;
        QTest::newRow("protected write, status line") << Write::Protected << false << status << false;
        QTest::newRow("new connection, nothing") << Write::Form << false << nothing << false;
        QTest::newRow("new connection, nothing, reset") << Write::Form << false << nothing << true;
        QTest::newRow("new connection, status line") << Write::Multipart << false << status << false;
        QTest::newRow("new connection, status line and a header") << Write::Form << false << header << false;
    }
    void aWriteCutOffIsNeverSentAgain() {
        QFETCH(Write, write);
        QFETCH(bool, keptAlive);
        QFETCH(CuttingListener::Cut, cut);
        QFETCH(bool, reset);
        CuttingListener listener("/comment/add", cut, reset, false);
        // The write token comes from the API host.
        platform::Configuration::instance().setApiBase(listener.baseUrl());
        if (keptAlive) QVERIFY(warm(listener));

        const OutcomePtr out = send(write, listener.baseUrl() + "/comment/add");
        QVERIFY(out->wait());
        w->api.useForAllHosts();
        const auto writes = listener.to("/comment/add");
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().reused, keptAlive || write == Write::Protected);
        QVERIFY(writes.first().body.contains(write == Write::Multipart ? QByteArray("name=\"upfile\"")
                                                                       : QByteArray("id=5")));
        if (write == Write::Multipart) QVERIFY(writes.first().body.contains(picture()));
        if (write == Write::Protected) QCOMPARE(listener.answered("/user/atk"), 1);
        QCOMPARE(out->failures, 1);
        QCOMPARE(out->error.kind, HTTPError::Transport);
        QCOMPARE(out->total(), 1);
    }

    // A write token request cut off goes again on a new connection (another
    // token changes nothing on the server; Qt may send it a third time when
    // part of an answer came), and its write follows once.
    void aWriteTokenRequestCutOffGoesAgain_data() {
        QTest::addColumn<CuttingListener::Cut>("cut");
        QTest::newRow("nothing") << CuttingListener::Nothing;
        QTest::newRow("status line") << CuttingListener::StatusLine;
        QTest::newRow("status line and a header") << CuttingListener::StatusAndHeader;
    }
    void aWriteTokenRequestCutOffGoesAgain() {
        QFETCH(CuttingListener::Cut, cut);
        CuttingListener listener("/user/atk", cut, false, true);
        platform::Configuration::instance().setApiBase(listener.baseUrl());
        QVERIFY(warm(listener));

        const OutcomePtr out = send(Write::Protected, listener.baseUrl() + "/comment/add");
        QVERIFY(out->wait());
        w->api.useForAllHosts();
        QCOMPARE(out->successes, 1);
        QCOMPARE(out->total(), 1);
        QVERIFY(listener.to("/user/atk").size() >= 2);
        QVERIFY(listener.answered("/user/atk") >= 1);
        QCOMPARE(listener.to("/comment/add").size(), 1);
        QCOMPARE(listener.answered("/comment/add"), 1);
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
