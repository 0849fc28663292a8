/*
 * Builds a new request client for each call and sets its headers from one copy of the current
 * session: user agent, product header and X-Requested-With. It also passes on the shared transport
 * from HTTPRequestClient.
 */
#include "HTTPManager.h"

#include "LMRConstant.h"
#include "Session.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

HTTPRequestClientPtr HTTPManager::manager(QObject* context) {
    auto client = std::make_shared<HTTPRequestClient>();
    // Both session-based setters read this one copy, so they agree even if the session changes
    // while the client is built.
    const Session session = Session::current();
    setRequestUserAgent(*client, session);
    setRequestLumoraHeader(*client, session);
    setRequestXMLHttpRequest(*client);
    if (context) client->setContext(context);
    return client;
}

void HTTPManager::setRequestUserAgent(HTTPRequestClient& client, const Session& session) {
    // Before the shell has read the web engine's agent (a program without
    // the shell), the transport's own stands.
    if (session.userAgent.isEmpty()) return;
    client.setHeader("User-Agent", session.userAgent);
}

void HTTPManager::setRequestLumoraHeader(HTTPRequestClient& client, const Session& session) {
    client.setHeader(LMRConstant::ProductHeader, session.productHeader());
}

void HTTPManager::setRequestXMLHttpRequest(HTTPRequestClient& client) {
    client.setHeader("X-Requested-With", QStringLiteral("XMLHttpRequest"));
}

QNetworkAccessManager& HTTPManager::network() {
    return HTTPRequestClient::network();
}
