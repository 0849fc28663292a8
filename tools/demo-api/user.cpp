/*
 * Registers two fixed handlers: POST /user/atk answers each call with a fresh random 64-bit hex
 * token, and GET /lookup answers with a one-result version record.
 */
#include "DemoApi.h"

#include <QRandomGenerator>

// The one-time write token and the store lookup.
DEMO_ROUTES(user) {
    server.Post("/user/atk", [](const httplib::Request&, httplib::Response& res) {
        const QString token = QString::number(QRandomGenerator::global()->generate64(), 16);
        demo::sendJson(res, QJsonObject{{"code", 1}, {"msg", "ok"}, {"atk", token}});
    });

    server.Get("/lookup", [](const httplib::Request&, httplib::Response& res) {
        const QJsonObject app{{"version", "1.7"}, {"releaseNotes", "修复了一些问题，体验更流畅。"}};
        demo::sendJson(res, QJsonObject{{"resultCount", 1}, {"results", QJsonArray{app}}});
    });
}
