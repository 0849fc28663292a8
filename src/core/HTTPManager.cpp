#include "HTTPManager.h"

#include "Session.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

HTTPRequestClientPtr HTTPManager::manager(QObject* context) {
    auto client = std::make_shared<HTTPRequestClient>();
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
    if (!session.userAgent.isEmpty()) client.setHeader("User-Agent", session.userAgent);
}

void HTTPManager::setRequestLumoraHeader(HTTPRequestClient& client, const Session& session) {
    client.setHeader(ProductHeader, session.productHeader());
}

void HTTPManager::setRequestXMLHttpRequest(HTTPRequestClient& client) {
    client.setHeader("X-Requested-With", QStringLiteral("XMLHttpRequest"));
}

QNetworkAccessManager& HTTPManager::network() {
    static QPointer<QNetworkAccessManager> nam;
    if (nam) return *nam;
    QCoreApplication* app = QCoreApplication::instance();
    nam = new QNetworkAccessManager(app);
    if (!app) return *nam;
    // A reply still open at quit holds its operation (and through it the
    // client and the callbacks' captures) in its connections, and its
    // transport thread keeps the reply alive past the manager's own
    // destruction. Requests still running are dropped before the event loop
    // is gone: no callback runs, each reply lets go of its operation, and the
    // manager goes with them.
    QObject::connect(app, &QCoreApplication::aboutToQuit, nam.data(), [] {
        if (!nam) return;
        const QList<QNetworkReply*> replies = nam->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
        for (QNetworkReply* reply : replies) {
            reply->disconnect();
            reply->abort();
            delete reply;
        }
        delete nam.data();
    });
    return *nam;
}
