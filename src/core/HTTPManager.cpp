#include "HTTPManager.h"

#include "LMRConstant.h"
#include "Session.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <array>

HTTPRequestClientPtr HTTPManager::manager(QObject* context) {
    auto client = std::make_shared<HTTPRequestClient>();
    const Session session = Session::current();
    setRequestUserAgent(*client, session);
    setRequestLumoraHeader(*client, session);
    setRequestXMLHttpRequest(*client);
    if (context) client->setContext(context);
    return client;
}

namespace {
// One header value as the last request sent it, encoded: the next request's
// is the same text unless the session changed.
template <size_t N> struct EncodedHeader {
    std::array<QString, N> from;
    QByteArray bytes;

    template <typename Make> const QByteArray& of(const std::array<QString, N>& texts, Make make) {
        if (texts != from || bytes.isNull()) {
            from = texts;
            bytes = make().toUtf8();
        }
        return bytes;
    }
};
} // namespace

void HTTPManager::setRequestUserAgent(HTTPRequestClient& client, const Session& session) {
    // Before the shell has read the web engine's agent (a program without
    // the shell), the transport's own stands.
    if (session.userAgent.isEmpty()) return;
    thread_local EncodedHeader<1> agent;
    client.setHeaderBytes("User-Agent", agent.of({session.userAgent}, [&] { return session.userAgent; }));
}

void HTTPManager::setRequestLumoraHeader(HTTPRequestClient& client, const Session& session) {
    thread_local EncodedHeader<3> product;
    client.setHeaderBytes(LMRConstant::ProductHeader,
                          product.of({session.accessKey, session.deviceKey, session.version},
                                     [&] { return session.productHeader(); }));
}

void HTTPManager::setRequestXMLHttpRequest(HTTPRequestClient& client) {
    client.setHeaderBytes("X-Requested-With", QByteArrayLiteral("XMLHttpRequest"));
}

QNetworkAccessManager& HTTPManager::network() {
    return HTTPRequestClient::network();
}
