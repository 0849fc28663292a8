#pragma once

#include "support/Patience.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

namespace testsupport {

struct MultipartPart {
    QString name;
    QString fileName;
    QString contentType;
    QByteArray data;
};

// One request as the server saw it.
struct RecordedRequest {
    QString method;
    QString path;
    QList<QPair<QString, QString>> query;   // in order, repeated keys kept
    QList<QPair<QString, QString>> headers; // names lower-cased
    QList<QPair<QString, QString>> form;    // URL-encoded body fields, in order
    QList<MultipartPart> parts;             // multipart body
    QByteArray body;

    QString header(const QString& name) const;
    QString queryValue(const QString& key) const;
    QString formValue(const QString& key) const;
    QStringList formValues(const QString& key) const;
    bool hasForm(const QString& key) const;
    bool hasQuery(const QString& key) const;
    QStringList formKeys() const;
    QStringList queryKeys() const;
    // Query for GET, form for POST: the parameters a request carried.
    QString param(const QString& key) const;
    bool hasParam(const QString& key) const;
    QStringList paramKeys() const;
};

struct FakeReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0; // the server waits before answering
    // An empty 500 whose connection is closed after it: the server cannot
    // close a connection without writing an answer. A test of a connection
    // that closes with no answer at all runs a listener of its own.
    bool drop = false;
    QList<QPair<QByteArray, QByteArray>> headers = {}; // further header fields of the answer

    static FakeReply json(const QByteArray& body, int status = 200) { return {status, body}; }
    static FakeReply json(const QJsonDocument& doc, int status = 200) {
        return {status, doc.toJson(QJsonDocument::Compact)};
    }
    static FakeReply raw(const QByteArray& body, const QByteArray& type, int status = 200) {
        return {status, body, type};
    }
};

// A real HTTP server on 127.0.0.1 and an ephemeral port, for tests. Routes are
// set per test (exact method and path); every request is recorded. Handlers
// run on the server's thread, so they must only build a reply.
class FakeApi {
public:
    using Handler = std::function<FakeReply(const RecordedRequest&)>;

    FakeApi();
    ~FakeApi();

    QString baseUrl() const; // http://127.0.0.1:PORT
    int port() const;

    // method "*" matches every method.
    void on(const QString& method, const QString& path, Handler handler);
    void on(const QString& method, const QString& path, const FakeReply& reply);
    // Replies served in turn; the last one repeats.
    void onSequence(const QString& method, const QString& path, QList<FakeReply> replies);
    void clearRoutes();

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QString& path) const;
    int count(const QString& path = {}) const;
    RecordedRequest last(const QString& path = {}) const;
    void clearLog();
    // Spins the Qt event loop until `n` requests (to `path`, if given) arrived.
    bool waitFor(int n, const QString& path = {}, int timeoutMs = kPatienceMs) const;

    // Requests (to `path`, if given) whose answer has been written out in full,
    // or whose connection was dropped. A request is logged when it arrives and
    // counted here only once its answer has left: the client may still be
    // reading it, so a test then waits for what the answer changes.
    int answered(const QString& path = {}) const;
    bool waitForAnswered(int n, const QString& path = {}, int timeoutMs = kPatienceMs) const;
    // Spins the event loop until every request that arrived has been answered
    // and none arrived for `quietMs`: for checks that a reply led to no further
    // request, after waiting for what proves the reply was handled.
    bool waitForQuiet(int quietMs = 150, int timeoutMs = kPatienceMs) const;
    // Whether it is quiet now: every request answered, none for `quietMs`.
    bool isQuiet(int quietMs = 150) const;

    // Points the configured API, web and lookup hosts at this server.
    void useForAllHosts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The parameters every request of the service carries besides its own:
// access key, channel, device key, system and version.
inline const QStringList kCommon{"ak", "channel", "dk", "os", "v"};

// The service's reply envelope: {"code":code,"msg":msg,"data":data}, without
// "msg" when it is empty and without "data" when `data` is undefined.
QByteArray envelope(const QJsonValue& data, int code = 1, const QString& msg = {});

} // namespace testsupport

// Replies can be columns of data-driven tests.
Q_DECLARE_METATYPE(testsupport::FakeReply)
