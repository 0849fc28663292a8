#include "RequestLayer.h"

#include "Function.h"
#include "HTTPManager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRequests, "lumora.requests")

namespace requests {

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

HTTPOperationPtr send(const Endpoint& endpoint, const QVariantMap& fields, QObject* context, Replied replied,
                      Failed failed, HTTPRequestClient::BodyBlock body) {
    auto client = HTTPManager::manager(context);
    client->setResponseMode(endpoint.mode);
    if (endpoint.timeout > 0) client->setTimeoutInterval(endpoint.timeout);
    const QVariantMap sent = parameters(endpoint, fields);
    // Replies are logged by their code only: profiles and addresses carry
    // what must not reach a log. Failures are logged by the client.
    auto ok = [name = endpoint.name, replied = std::move(replied)](const ReplyEnvelope& reply) {
        qCDebug(lcRequests) << name << "code" << reply.code();
        if (replied) replied(reply);
    };
    auto fail = [failed = std::move(failed)](const HTTPOperationPtr&, const HTTPError& error) {
        if (failed) failed(error);
    };
    const bool post = endpoint.write == Write::Protected || endpoint.method == "POST";
    if (endpoint.write == Write::Protected)
        return body ? client->tPOST(endpoint.url, sent, std::move(body), std::move(ok), std::move(fail))
                    : client->tPOST(endpoint.url, sent, std::move(ok), std::move(fail));
    if (post)
        return body ? client->POST(endpoint.url, sent, std::move(body), std::move(ok), std::move(fail))
                    : client->POST(endpoint.url, sent, std::move(ok), std::move(fail));
    return client->GET(endpoint.url, sent, std::move(ok), std::move(fail));
}

HTTPOperationPtr sendWrite(const Endpoint& endpoint, const QVariantMap& fields,
                           std::function<void(bool taken)> taken) {
    return send(
        endpoint, fields, nullptr,
        [taken](const ReplyEnvelope& reply) {
            if (taken) taken(reply.isSuccess());
        },
        [taken](const HTTPError&) {
            if (taken) taken(false);
        });
}

} // namespace requests
