#include "HTTPManager.h"

#include "CacheManager.h"
#include "Function.h"
#include "LMRConfigManager.h"
#include "LMRConstant.h"
#include "platform/Configuration.h"
#include "platform/DeviceIdentifier.h"
#include "platform/WebUserAgent.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

HTTPRequestClientPtr HTTPManager::manager(QObject* context) {
    auto client = std::make_shared<HTTPRequestClient>();
    setRequestUserAgent(*client);
    setRequestLumoraHeader(*client);
    setRequestXMLHttpRequest(*client);
    if (context) client->setContext(context);
    return client;
}

void HTTPManager::setRequestUserAgent(HTTPRequestClient& client) {
    QString agent = CacheManager::valueForKey(LMRConstant::KeyUserAgent).toString();
    if (FunctionBase::empty(agent)) agent = webViewUserAgent();
    client.setHeader("User-Agent", agent);
}

void HTTPManager::setRequestLumoraHeader(HTTPRequestClient& client) {
    client.setHeader(ProductHeader,
                     QStringLiteral("ak=%1&dk=%2&v=%3&channel=%4")
                         .arg(LMRConfigManager::sharedInstance()->ak(), platform::DeviceIdentifier::value(),
                              platform::Configuration::instance().shortVersion(),
                              QStringLiteral("AppStore")));
}

void HTTPManager::setRequestXMLHttpRequest(HTTPRequestClient& client) {
    client.setHeader("X-Requested-With", QStringLiteral("XMLHttpRequest"));
}

QString HTTPManager::webViewUserAgent() {
    // Taken from a new web view's profile at once: no page is loaded and no
    // event loop runs, so nothing else can happen in between.
    const QString agent = platform::readWebUserAgent();
    if (agent.isEmpty()) return platform::defaultWebUserAgent();
    CacheManager::saveValue(agent, LMRConstant::KeyUserAgent);
    return agent;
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
