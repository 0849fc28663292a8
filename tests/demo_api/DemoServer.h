#pragma once

#include "support/Patience.h"
#include "support/TestChild.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QUrlQuery>

namespace demokit {

// The built demo backend on a free port of 127.0.0.1, for one test class,
// killed when the test program ends (testsupport::startDemoBackend).
struct DemoServer {
    QProcess process;
    QNetworkAccessManager net; // for send() and the tests' own requests
    QString base;              // "http://127.0.0.1:PORT" once started
    QByteArray output;         // what it printed, for the failure message

    bool start() {
        base = testsupport::startDemoBackend(process, output);
        return !base.isEmpty();
    }

    void stop() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(testsupport::kChildPatienceMs);
    }

    ~DemoServer() { stop(); }

    // A request to this backend, as demokit::send below makes it.
    QJsonObject send(const QString& method, const QString& path, const QUrlQuery& params = {},
                     const QString& ak = {});
};

// The header the app sends with its access key.
inline QByteArray appHeader(const QString& ak) {
    return QStringLiteral("ak=%1&dk=test-device&v=1.7&channel=AppStore").arg(ak).toUtf8();
}

// Spins the event loop until the reply has finished (bounded); false when it
// did not.
inline bool waitFor(QNetworkReply* reply) {
    QSignalSpy done(reply, &QNetworkReply::finished);
    return reply->isFinished() || done.wait(testsupport::kChildPatienceMs);
}

// Parameters for send(), in order.
inline QUrlQuery params(std::initializer_list<std::pair<QString, QString>> items) {
    QUrlQuery q;
    for (const auto& [k, v] : items)
        q.addQueryItem(k, v);
    return q;
}

// A form POST, or a GET with the parameters as its query, to the backend at
// `base`, with the access key in the product header when one is given; the
// reply's JSON object (empty when it is not JSON).
inline QJsonObject send(QNetworkAccessManager& net, const QString& base, const QString& method,
                        const QString& path, const QUrlQuery& params, const QString& ak = {}) {
    QUrl url(base + path);
    QNetworkRequest request;
    if (!ak.isEmpty())
        request.setRawHeader("Lumora", QStringLiteral("ak=%1&dk=d&v=1.7&channel=AppStore").arg(ak).toUtf8());
    QNetworkReply* reply;
    if (method == "POST") {
        request.setUrl(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        reply = net.post(request, params.toString(QUrl::FullyEncoded).toUtf8());
    } else {
        url.setQuery(params);
        request.setUrl(url);
        reply = net.get(request);
    }
    waitFor(reply);
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return body;
}

inline QJsonObject DemoServer::send(const QString& method, const QString& path, const QUrlQuery& params,
                                    const QString& ak) {
    return demokit::send(net, base, method, path, params, ak);
}

} // namespace demokit
