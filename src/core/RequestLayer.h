#pragma once

#include "HTTPRequestClient.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <functional>

class QObject;

// What every subsystem's request layer is written in: one Endpoint per
// request the server knows, sent by `send`. Screens and cells call their
// subsystem's layer, never the request factory; the layer reads each reply
// once and hands its callers records.
namespace requests {

// Whether the five common parameters (dk, ak, v, channel, os) go under the
// caller's fields.
enum class Params { Bare, Common };
// A plain request, or a protected write (token first, then the write with `t`).
enum class Write { Plain, Protected };

struct Endpoint {
    const char* name = "";     // for logs
    QByteArray method = "GET"; // GET or POST; a protected write is always a POST
    QString url;
    Params params = Params::Bare;
    Write write = Write::Plain;
    double timeout = 0; // seconds; 0 keeps the client's default
    HTTPRequestClient::ResponseMode mode = HTTPRequestClient::ResponseMode::Json;
};

// The parameters the endpoint sends for these fields: the common ones first
// when it takes them, the caller's fields winning for an equal key.
QVariantMap parameters(const Endpoint& endpoint, const QVariantMap& fields);

using Replied = std::function<void(const ReplyEnvelope& reply)>;
using Failed = std::function<void(const HTTPError& error)>;

// Why a request brought its caller nothing it can use: what every layer
// hands its callers on the failure path.
struct Error {
    enum Kind {
        Refused, // the server answered with a `code` other than 1 (or not with a JSON object)
        Damaged, // `code` 1, but what the reply carries is not what the request asks for
        Failed,  // no usable answer: transport, timeout, an error status, a body that is not
                 // JSON where JSON is read, a refused write token
    };
    Kind kind = Failed;
    QString message; // the server's `msg` of a refusal, as it stands
    HTTPError cause; // what the client reported of a failure, for logs

    bool refused() const { return kind == Refused; }
    // Whether the server answered at all: a refusal, a damaged reply, or a
    // body that is not JSON where JSON is read.
    bool answered() const { return kind != Failed || cause.kind == HTTPError::Content; }
    // The server's reason for a refusal, else `otherwise` (also for a refusal
    // that gives no reason: a message never comes up empty).
    QString text(const QString& otherwise) const {
        return refused() && !message.trimmed().isEmpty() ? message : otherwise;
    }

    static Error refusal(const ReplyEnvelope& reply);
    static Error failure(const HTTPError& error);
    static Error damaged();
};

// Sends the endpoint's request. Exactly one of `replied` and `failed` runs,
// on the main thread, and neither once `context` (when given) has gone.
// `body` adds the file parts of a multipart POST.
HTTPOperationPtr send(const Endpoint& endpoint, const QVariantMap& fields, QObject* context, Replied replied,
                      Failed failed = {}, HTTPRequestClient::BodyBlock body = {});

// Sends a write whose caller only needs to know whether the server took it:
// `taken(true)` for `code` 1, `taken(false)` for any other answer and for a
// failure. No context: the outcome counts whatever became of the screen
// that sent it.
HTTPOperationPtr sendWrite(const Endpoint& endpoint, const QVariantMap& fields,
                           std::function<void(bool taken)> taken);

} // namespace requests
