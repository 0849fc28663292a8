#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <httplib.h>
#include <optional>

// The demo backend: a loopback server with sample data. Each area adds its
// endpoints in its own file with DEMO_ROUTES, so the files stay apart.
namespace demo {

struct Context {
    QString base; // http://127.0.0.1:PORT
};

using RouteInstaller = std::function<void(httplib::Server&, const Context&)>;
int addRoutes(const char* name, RouteInstaller installer);

// Replies in the service's envelope.
void sendJson(httplib::Response& res, const QJsonObject& body);
void sendOk(httplib::Response& res, const QJsonValue& data, const QString& payloadKey = "data");
void sendError(httplib::Response& res, const QString& msg);

// Parameters of a request: query and URL-encoded form merged.
QString param(const httplib::Request& req, const char* key);

// A whole-number parameter: nothing when absent or empty; *ok turns false
// when it is present but not a number (and stays as it was otherwise).
std::optional<qint64> intParam(const httplib::Request& req, const char* key, bool* ok);

// The visitor's access key: the `ak` parameter, else the one the product
// header carries (requests without the common parameters still send it).
QString accessKey(const httplib::Request& req);

// A URL of a generated picture whose name carries its size, as the image
// store's names do: {base}/img/{seed}_w{w}_h{h}_s{bytes}.jpg
QString pictureUrl(const Context& ctx, const QString& seed, int w, int h);

} // namespace demo

#define DEMO_ROUTES(name)                                                                                        \
    static void demo_routes_##name(httplib::Server& server, const demo::Context& ctx);                          \
    static const int demo_registered_##name = demo::addRoutes(#name, demo_routes_##name);                      \
    static void demo_routes_##name([[maybe_unused]] httplib::Server& server,                                   \
                                   [[maybe_unused]] const demo::Context& ctx)
