#pragma once

#include "ReplyEnvelope.h"
#include "platform/base/LifetimeGuard.h"
#include "platform/base/Scheduler.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class HTTPRequestClient;
class HTTPRequestOperation;
using HTTPOperationPtr = std::shared_ptr<HTTPRequestOperation>;
using HTTPRequestClientPtr = std::shared_ptr<HTTPRequestClient>;

// Why a request took the failure path.
struct HTTPError {
    enum Kind {
        None,
        Transport, // no answer: connection refused, reset, host not found, bad URL
        Timeout,   // no answer within the client's timeout
        Status,    // an answer whose status is not 2xx
        Content,   // a JSON client got a body it does not accept as JSON
        Refused,   // the write token was refused; `reply` holds the token reply
        Redirect,  // a redirect not followed: one that would carry the product's identity to another
                   // host or a POST's body to another origin, or a POST's second 307 or 308
    };
    Kind kind = None;
    int status = 0;      // HTTP status when there was an answer
    QString description; // for logs: never holds parameters or bodies
    QVariantMap reply;
};

// The file parts of a multipart body, appended by the caller's body block.
class MultipartFormData {
public:
    struct Part {
        QByteArray data;
        QString name;
        QString fileName;
        QString mimeType;
    };
    void appendPartWithFileData(const QByteArray& data, const QString& name, const QString& fileName,
                                const QString& mimeType);
    const QList<Part>& parts() const { return m_parts; }

private:
    QList<Part> m_parts;
};

// One request and, once it has finished, its answer.
class HTTPRequestOperation : public std::enable_shared_from_this<HTTPRequestOperation> {
public:
    // Success receives the reply read once: the envelope of a JSON reply, or
    // for a raw client the envelope read leniently from whatever came back
    // (its body() holds the bytes as they arrived).
    using Success = std::function<void(const ReplyEnvelope& reply)>;
    using Failure = std::function<void(const HTTPOperationPtr& operation, const HTTPError& error)>;
    using BodyBlock = std::function<void(MultipartFormData& formData)>;

    // Sends the request; every later call has no effect.
    void start();
    bool isFinished() const { return m_finished; }

    QString method() const { return QString::fromLatin1(m_method); }
    QUrl url() const { return m_url; }
    int statusCode() const { return m_status; }
    QByteArray responseData() const { return m_body; }
    QString responseString() const { return QString::fromUtf8(m_body); }
    const HTTPError& error() const { return m_error; }

    HTTPRequestOperation(); // made by HTTPRequestClient only

private:
    friend class HTTPRequestClient;
    void send();
    bool mayReadBodyAgain();
    void finished();
    void fail(const HTTPError& error);
    // Lets go of the callbacks and the client; false when the caller's context is gone.
    bool settle();
    void deliver(const ReplyEnvelope& reply);

    HTTPRequestClientPtr m_client;
    QByteArray m_method;
    QUrl m_url;
    QList<QPair<QString, QString>> m_fields;
    bool m_multipart = false;
    BodyBlock m_bodyBlock;
    Success m_success;
    Failure m_failure;
    platform::LifetimeGuard m_guard;
    bool m_identity = false; // carries the product header, ak and dk

    QPointer<QNetworkReply> m_reply;
    platform::Scheduler::TaskId m_timeoutTask = 0;
    bool m_started = false;
    bool m_finished = false;
    bool m_timedOut = false;
    bool m_redirectRefused = false;
    // What a POST's body may be read again for (mayReadBodyAgain).
    bool m_bodyKept = false;     // the request being answered carries the body
    bool m_tokenRequest = false; // a write token request, which may go again
    int m_answerStatus = 0;      // of the answer under way; 0 until its header block is whole
    int m_sentAgain = 0;
    bool m_followedWithBody = false;
    int m_status = 0;
    QByteArray m_body;
    HTTPError m_error;
};

// An HTTP client for one request (and, for a protected write, its token
// request). Made by HTTPManager::manager(); requests start at once and
// complete on the main thread with exactly one of success or failure. The
// client stays alive until its requests have finished.
//
// A POST goes over HTTP/1.1 and is never sent again by the client or by Qt
// once it has gone out: when its connection closes before a whole answer
// (with nothing of one, or part of its header block), the failure comes at
// once, as a Transport error, since the server may have taken it. A write
// that met a kept-alive connection the server was closing as idle fails so
// too, though it was not taken. Only the token request of a protected write
// goes again on a new connection. A 307 or 308 to the same origin is followed
// once, with the same body; 301, 302 and 303 go on as a GET.
class HTTPRequestClient : public std::enable_shared_from_this<HTTPRequestClient> {
public:
    using Success = HTTPRequestOperation::Success;
    using Failure = HTTPRequestOperation::Failure;
    using BodyBlock = HTTPRequestOperation::BodyBlock;

    enum class ResponseMode { Json, Raw };

    // Header fields, sent in the order they were first set.
    void setHeader(const QByteArray& name, const QString& value);
    QString header(const QByteArray& name) const;

    // Seconds without an answer before the request fails; 60 unless set.
    void setTimeoutInterval(double seconds) { m_timeoutSeconds = seconds; }
    // Json (the default) passes only replies it accepts as JSON to success
    // (an empty body as an empty envelope); Raw passes every reply with a 2xx
    // status.
    void setResponseMode(ResponseMode mode) { m_mode = mode; }
    // Callbacks are dropped once the context has been destroyed.
    void setContext(QObject* context);

    HTTPOperationPtr GET(const QString& url, const QVariantMap& parameters, Success success,
                         Failure failure = {});
    HTTPOperationPtr POST(const QString& url, const QVariantMap& parameters, Success success,
                          Failure failure = {});
    HTTPOperationPtr POST(const QString& url, const QVariantMap& parameters, BodyBlock block, Success success,
                          Failure failure = {});

    // Protected writes: POST the write token request first, then the write
    // with `t` added. Return the token request's operation.
    HTTPOperationPtr tPOST(const QString& url, const QVariantMap& parameters, Success success,
                           Failure failure = {});
    HTTPOperationPtr tPOST(const QString& url, const QVariantMap& parameters, BodyBlock block,
                           Success success, Failure failure = {});

    // Parameters as the form and query encodings send them: keys in order,
    // a list as repeated "key[]" fields, a dictionary as "key[sub]" fields.
    static QList<QPair<QString, QString>> encodeParameters(const QVariantMap& parameters);
    static QByteArray percentEncoded(const QList<QPair<QString, QString>>& fields);
    // Whether a URL points at the configured API or web host, the only hosts
    // that get the product header, the access key and the device key.
    static bool isServiceUrl(const QUrl& url);
    // The transport under every client: connections to a host are reused.
    static QNetworkAccessManager& network();

    HTTPRequestClient() = default; // use HTTPManager::manager()

private:
    friend class HTTPRequestOperation;
    HTTPOperationPtr make(const QByteArray& method, const QString& url, const QVariantMap& parameters,
                          bool multipart, BodyBlock block, Success success, Failure failure);
    HTTPOperationPtr protectedWrite(const QString& url, const QVariantMap& parameters, bool multipart,
                                    BodyBlock block, Success success, Failure failure);

    qsizetype indexOfHeader(const QByteArray& name) const;

    QList<QPair<QByteArray, QByteArray>> m_headers; // values in UTF-8
    double m_timeoutSeconds = 60;
    ResponseMode m_mode = ResponseMode::Json;
    platform::LifetimeGuard m_guard;
};
