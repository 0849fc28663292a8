#pragma once

#include "HTTPRequestClient.h"
#include "RecordFields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QObject;

// What every subsystem's request layer is written in: one Endpoint per
// request the server knows, sent by `send` (or `sendFor`, which also reads
// the payload). Screens and cells call their subsystem's layer, never the
// request factory; the rule that tells a taken reply from a refusal or a
// failure is applied here, once, and the layers hand their callers records
// or an Error.
namespace requests {

// The transport's parts as the layers above the core name them: a request on
// its way (empty when none was sent), the file parts of a multipart body and
// the block that appends them, and how a reply is read.
using Operation = HTTPOperationPtr;
using Form = MultipartFormData;
using Body = HTTPRequestClient::BodyBlock;
using Mode = HTTPRequestClient::ResponseMode;

// Whether the five common parameters (dk, ak, v, channel, os) go under the
// caller's fields.
enum class Params { Bare, Common };
// A plain request, or a protected write (token first, then the write with `t`).
enum class Write { Plain, Protected };

// One request the server knows. The layers declare theirs with the named
// constructors, which send no common parameters unless told:
//
//   Endpoint::get("news_more", LMRConstant::URLNewsMore())
//   Endpoint::post("login", LMRConstant::URLUserLogin(), Params::Common)
//   Endpoint::protectedPost("like", LMRConstant::URLLike())
//   Endpoint::get("album_detail", LMRConstant::URLPictureImageList()).within(30).raw()
struct Endpoint {
    const char* name = "";     // for logs
    QByteArray method = "GET"; // GET or POST; a protected write is always a POST
    QString url;
    Params params = Params::Bare;
    Write write = Write::Plain;
    double timeout = 0; // seconds; 0 keeps the client's default
    Mode mode = Mode::Json;

    static Endpoint get(const char* name, const QString& url, Params params = Params::Bare);
    static Endpoint post(const char* name, const QString& url, Params params = Params::Bare);
    // A POST sent as a protected write.
    static Endpoint protectedPost(const char* name, const QString& url, Params params = Params::Bare);
    // The same request, answered within `seconds`.
    Endpoint within(double seconds) const;
    // The same request, its replies read whatever their type (Mode::Raw).
    Endpoint raw(bool raw = true) const;
    // The same request, sent as a protected write when `protect`.
    Endpoint protectedIf(bool protect) const;
};

// The parameters the endpoint sends for these fields: the common ones first
// when it takes them, the caller's fields winning for an equal key.
QVariantMap parameters(const Endpoint& endpoint, const QVariantMap& fields);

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

// The failure callback of every request layer.
using Failed = std::function<void(const Error& error)>;
// A reply the rule below takes: `code` 1.
using Accepted = std::function<void(const ReplyEnvelope& reply)>;
// Any answer, as it came.
using Answered = std::function<void(const ReplyEnvelope& reply)>;

// Sends the endpoint's request and reads the reply by the rule every request
// follows: `code` 1 goes on to `accepted`; any other answer (a body that is
// not a JSON object too) reaches `failed` as Refused, with the server's
// `msg`; a request without a usable answer reaches it as Failed. Exactly one
// of them runs, on the main thread, and neither once `context` (when given)
// has gone. `body` adds the file parts of a multipart POST.
Operation send(const Endpoint& endpoint, const QVariantMap& fields, QObject* context, Accepted accepted,
               Failed failed = {}, Body body = {});

// Readers of what an accepted reply carries, for `sendFor`: the payload as
// the request asks for it, or nothing when the reply carries something else.
//
// `data` as an object.
std::optional<QVariantMap> dataObject(const ReplyEnvelope& reply);
// `data` as a list.
std::optional<QVariantList> dataList(const ReplyEnvelope& reply);
// The items of a page under `data`: an empty `data` (none, null, "", [] or
// {}) is a page without items, a list its items. `code` is not looked at; a
// body that is not a JSON object gives nothing.
std::optional<QVariantList> dataItems(const ReplyEnvelope& reply);
// The same for the items at `path` (keys from the root); an empty value on
// the way reads as a page without items.
std::optional<QVariantList> itemsAt(const ReplyEnvelope& reply, const QStringList& path);
// Whether a page's items can be read as records: no item at all, or at least
// one object among them (items that are no object are left out). A page of
// which no item is an object (lists of lists, numbers, texts) is not a page of
// records but a damaged reply.
bool holdsRecords(const QVariantList& items);
// The items at `path` (see itemsAt) of a page of records: nothing for a page
// that holds items but no record.
std::optional<QVariantList> recordItemsAt(const ReplyEnvelope& reply, const QStringList& path);
// `data` as a text that is not empty (an address the server made).
std::optional<QString> dataText(const ReplyEnvelope& reply);
// `info` as an object.
std::optional<QVariantMap> infoObject(const ReplyEnvelope& reply);
// The `data` object as a record T.
template <class T> std::optional<std::shared_ptr<T>> dataRecord(const ReplyEnvelope& reply) {
    const std::optional<QVariantMap> data = dataObject(reply);
    if (!data) return std::nullopt;
    return std::make_shared<T>(*data);
}
// The `data` list as records T; elements that are no object are left out,
// and a list without any record gives nothing (see holdsRecords).
template <class T> std::optional<QList<std::shared_ptr<T>>> dataRecords(const ReplyEnvelope& reply) {
    const std::optional<QVariantList> data = dataList(reply);
    if (!data || !holdsRecords(*data)) return std::nullopt;
    return ::records::recordsOfArray<T>(*data);
}
// The items under `data` (see dataItems) as records T; nothing for items
// without any record.
template <class T> std::optional<QList<std::shared_ptr<T>>> itemRecords(const ReplyEnvelope& reply) {
    const std::optional<QVariantList> items = recordItemsAt(reply, {QStringLiteral("data")});
    if (!items) return std::nullopt;
    return ::records::recordsOfArray<T>(*items);
}
// The reader of the items at `path` (see recordItemsAt) as records T.
template <class T> auto itemRecordsAt(QStringList path) {
    return [path = std::move(path)](const ReplyEnvelope& reply) -> std::optional<QList<std::shared_ptr<T>>> {
        const std::optional<QVariantList> items = recordItemsAt(reply, path);
        if (!items) return std::nullopt;
        return ::records::recordsOfArray<T>(*items);
    };
}

// What a reader gives, when it gives something.
template <class Read> using PayloadOf = typename std::invoke_result_t<Read, const ReplyEnvelope&>::value_type;

// Sends as `send` does and reads an accepted reply with `read` (one of the
// readers above, or the request's own): what it gives goes on to `done`; a
// reply it gives nothing for reaches `failed` as Damaged.
template <class Read>
Operation sendFor(const Endpoint& endpoint, const QVariantMap& fields, QObject* context, Read read,
                  std::function<void(const PayloadOf<Read>& payload)> done, Failed failed, Body body = {}) {
    Accepted accepted = [read = std::move(read), done = std::move(done), failed](const ReplyEnvelope& reply) {
        auto payload = read(reply);
        if (!payload) {
            if (failed) failed(Error::damaged());
        } else if (done) {
            done(*payload);
        }
    };
    return send(endpoint, fields, context, std::move(accepted), std::move(failed), std::move(body));
}

// For the replies the rule above does not read: those whose other `code`s
// mean something to their caller, and bodies that are no envelope (the store
// lookup). Every answer reaches `answered` as it came; only a request without
// a usable answer reaches `failed`, as Failed.
Operation sendForEveryAnswer(const Endpoint& endpoint, const QVariantMap& fields, QObject* context,
                             Answered answered, Failed failed = {}, Body body = {});

// Sends a write whose caller only needs to know whether the server took it:
// `taken(true)` for `code` 1, `taken(false)` for any other answer and for a
// failure. No context: the outcome counts whatever became of the screen
// that sent it.
Operation sendWrite(const Endpoint& endpoint, const QVariantMap& fields,
                    std::function<void(bool taken)> taken);

// The body of an upload of one JPEG picture, as the server takes it: the part
// "upfile", named "img.jpg", of type image/jpeg.
Body jpegUpload(const QByteArray& jpeg);

// Whether an address is on the service's hosts, the only ones that are told
// the access and device keys.
bool isServiceAddress(const QUrl& url);
// Whether every request sent has been answered (or has failed).
bool nothingInFlight();

} // namespace requests
