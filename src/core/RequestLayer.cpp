/*
 * Sends requests described by Endpoint values and sorts each outcome into a taken reply, a refusal
 * or a failure, plus readers that pull a payload out of an envelope. `send` wraps the caller's
 * `accepted` and `failed` into one Answered callback that checks `code`, and hands it to
 * `transmit`. `transmit` configures an HTTPManager client for the endpoint and picks the protected
 * POST, plain POST or GET call. It also wraps the callbacks so that every answer is logged by its
 * code and every transport error becomes an Error of kind Failed. The Endpoint modifiers copy and
 * return a new value, so a shared endpoint constant is never changed.
 */
#include "RequestLayer.h"

#include "Function.h"
#include "HTTPManager.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>

Q_LOGGING_CATEGORY(lcRequests, "lumora.requests")

namespace requests {

namespace {

// Sends the endpoint's request as it is configured; every answer reaches
// `answered`, a request without one `failed`, as Failed.
Operation transmit(const Endpoint& endpoint, const QVariantMap& fields, QObject* context, Answered answered,
                   Failed failed, Body body) {
    auto client = HTTPManager::manager(context);
    client->setResponseMode(endpoint.mode);
    // A timeout of 0 (or below) leaves the client's own interval; `.within(30)` sets it to 30
    // seconds.
    if (endpoint.timeout > 0) client->setTimeoutInterval(endpoint.timeout);
    const QVariantMap sent = parameters(endpoint, fields);
    // Replies are logged by their code only: profiles and addresses carry
    // what must not reach a log. Failures are logged by the client.
    auto ok = [name = endpoint.name, answered = std::move(answered)](const ReplyEnvelope& reply) {
        qCDebug(lcRequests) << name << "code" << reply.code();
        if (answered) answered(reply);
    };
    auto fail = [failed = std::move(failed)](const HTTPOperationPtr&, const HTTPError& error) {
        if (failed) failed(Error::failure(error));
    };
    // Protected is checked before the method, so `protectedPost`, whose method is "POST", goes
    // through tPOST. A non-empty `body` picks the multipart overload.
    const bool post = endpoint.write == Write::Protected || endpoint.method == "POST";
    if (endpoint.write == Write::Protected)
        return body ? client->tPOST(endpoint.url, sent, std::move(body), std::move(ok), std::move(fail))
                    : client->tPOST(endpoint.url, sent, std::move(ok), std::move(fail));
    if (post)
        return body ? client->POST(endpoint.url, sent, std::move(body), std::move(ok), std::move(fail))
                    : client->POST(endpoint.url, sent, std::move(ok), std::move(fail));
    // Any method other than "POST" is sent as a GET.
    return client->GET(endpoint.url, sent, std::move(ok), std::move(fail));
}

} // namespace

Endpoint Endpoint::get(const char* name, const QString& url, Params params) {
    // Fields not named keep their defaults: a plain write, timeout 0 and JSON mode.
    return {.name = name, .method = "GET", .url = url, .params = params};
}

Endpoint Endpoint::post(const char* name, const QString& url, Params params) {
    return {.name = name, .method = "POST", .url = url, .params = params};
}

Endpoint Endpoint::protectedPost(const char* name, const QString& url, Params params) {
    // The method stays "POST", so a later `protectedIf(false)` turns this into a plain POST.
    return post(name, url, params).protectedIf(true);
}

Endpoint Endpoint::within(double seconds) const {
    Endpoint e = *this;
    e.timeout = seconds;
    return e;
}

Endpoint Endpoint::raw(bool raw) const {
    Endpoint e = *this;
    e.mode = raw ? Mode::Raw : Mode::Json;
    return e;
}

// `protectedIf(false)` also resets an endpoint that was already protected back to Plain.
Endpoint Endpoint::protectedIf(bool protect) const {
    Endpoint e = *this;
    e.write = protect ? Write::Protected : Write::Plain;
    return e;
}

Error Error::refusal(const ReplyEnvelope& reply) {
    return {.kind = Refused, .message = reply.msg(), .cause = {}};
}

Error Error::failure(const HTTPError& error) {
    return {.kind = Failed, .message = {}, .cause = error};
}

Error Error::damaged() {
    return {.kind = Damaged, .message = {}, .cause = {}};
}

QVariantMap parameters(const Endpoint& endpoint, const QVariantMap& fields) {
    return endpoint.params == Params::Common ? FunctionBase::commonParameters(fields) : fields;
}

Operation send(const Endpoint& endpoint, const QVariantMap& fields, QObject* context, Accepted accepted,
               Failed failed, Body body) {
    // `failed` is copied into the lambda before it is moved into `transmit`, so a refusal and a
    // transport failure both still reach it.
    Answered answered = [accepted = std::move(accepted), failed](const ReplyEnvelope& reply) {
        // A body that is not a JSON object keeps code 0, so it lands here as a refusal.
        if (reply.isSuccess()) {
            if (accepted) accepted(reply);
        } else if (failed) {
            failed(Error::refusal(reply));
        }
    };
    return transmit(endpoint, fields, context, std::move(answered), std::move(failed), std::move(body));
}

Operation sendForEveryAnswer(const Endpoint& endpoint, const QVariantMap& fields, QObject* context,
                             Answered answered, Failed failed, Body body) {
    return transmit(endpoint, fields, context, std::move(answered), std::move(failed), std::move(body));
}

std::optional<QVariantMap> dataObject(const ReplyEnvelope& reply) {
    const QVariant data = reply.data();
    if (data.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return data.toMap();
}

std::optional<QVariantList> dataList(const ReplyEnvelope& reply) {
    const QVariant data = reply.data();
    if (data.typeId() != QMetaType::QVariantList) return std::nullopt;
    return data.toList();
}

std::optional<QVariantList> dataItems(const ReplyEnvelope& reply) {
    if (!reply.isJson()) return std::nullopt;
    const QVariant data = reply.data();
    // isJson is checked first, so a non-JSON body gives nothing rather than an empty page.
    if (FunctionBase::empty(data)) return QVariantList{};
    if (data.typeId() != QMetaType::QVariantList) return std::nullopt;
    return data.toList();
}

std::optional<QString> dataText(const ReplyEnvelope& reply) {
    const QVariant data = reply.data();
    // An empty text counts as no address.
    if (data.typeId() != QMetaType::QString || data.toString().isEmpty()) return std::nullopt;
    return data.toString();
}

std::optional<QVariantMap> infoObject(const ReplyEnvelope& reply) {
    const QVariant info = reply.info();
    if (info.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return info.toMap();
}

std::optional<QVariantList> itemsAt(const ReplyEnvelope& reply, const QStringList& path) {
    if (path == QStringList{QStringLiteral("data")}) return dataItems(reply);
    if (!reply.isJson()) return std::nullopt;
    QVariant data = QVariant(reply.root());
    // For the path {"data","list"}, an empty `data` gives an empty page, a `data` that is no
    // object gives nothing, and otherwise its "list" value is checked below.
    for (const QString& key : path) {
        if (FunctionBase::empty(data)) return QVariantList{};
        if (data.typeId() != QMetaType::QVariantMap) return std::nullopt;
        data = data.toMap().value(key);
    }
    if (FunctionBase::empty(data)) return QVariantList{};
    if (data.typeId() != QMetaType::QVariantList) return std::nullopt;
    return data.toList();
}

bool holdsRecords(const QVariantList& items) {
    // For example, [1,"a"] gives false and [1,{}] gives true; the non-object in the second list is
    // later skipped by recordsOfArray.
    if (items.isEmpty()) return true;
    return std::any_of(items.cbegin(), items.cend(),
                       [](const QVariant& item) { return item.typeId() == QMetaType::QVariantMap; });
}

std::optional<QVariantList> recordItemsAt(const ReplyEnvelope& reply, const QStringList& path) {
    std::optional<QVariantList> items = itemsAt(reply, path);
    // A missing result passes through unchanged. Only a page that has items but no object among
    // them is logged, with its size and dotted path, and dropped.
    if (items && !holdsRecords(*items)) {
        qCWarning(lcRequests) << "a page of" << items->size() << "items at" << path.join('.')
                              << "holds no record";
        return std::nullopt;
    }
    return items;
}

Operation sendWrite(const Endpoint& endpoint, const QVariantMap& fields,
                    std::function<void(bool taken)> taken) {
    // With no context, `taken` runs even after the sending screen is gone. It gets true only for
    // code 1, and false for a refusal or a failure.
    return send(
        endpoint, fields, nullptr,
        [taken](const ReplyEnvelope&) {
            if (taken) taken(true);
        },
        [taken](const Error&) {
            if (taken) taken(false);
        });
}

} // namespace requests

namespace requests {

Body jpegUpload(const QByteArray& jpeg) {
    // The bytes are captured by value, so they outlive the caller until the form is built.
    return [jpeg](Form& form) {
        form.appendPartWithFileData(jpeg, QStringLiteral("upfile"), QStringLiteral("img.jpg"),
                                    QStringLiteral("image/jpeg"));
    };
}

bool isServiceAddress(const QUrl& url) {
    return HTTPRequestClient::isServiceUrl(url);
}

bool nothingInFlight() {
    // Only direct children of the shared network manager are looked at. With no replies at all the
    // result is true.
    const auto replies =
        HTTPRequestClient::network().findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
    for (const QNetworkReply* reply : replies)
        if (!reply->isFinished()) return false;
    return true;
}

} // namespace requests
