/*
 * Runs a local HTTP server that answers the application's requests with JSON, and holds the
 * helpers that handlers share for replies and request parameters. main reads --port and --host,
 * refuses any host but loopback, binds, and then has each area register its routes on one Routes
 * table in a fixed order. After that it logs each request and serves until the server stops.
 */
#include "DemoApi.h"

#include <QGuiApplication>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>

namespace demo {

void sendJson(httplib::Response& res, const QJsonObject& body) {
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

// The envelope carries code 1 and msg "ok", and insert overwrites, so a payloadKey of "code" or
// "msg" would replace them.
void sendOk(httplib::Response& res, const QJsonValue& data, const QString& payloadKey) {
    QJsonObject o{{"code", 1}, {"msg", "ok"}};
    o.insert(payloadKey, data);
    sendJson(res, o);
}

void sendError(httplib::Response& res, const QString& msg) {
    sendJson(res, QJsonObject{{"code", 0}, {"msg", msg}});
}

QString param(const httplib::Request& req, const char* key) {
    if (req.has_param(key)) return QString::fromStdString(req.get_param_value(key));
    return {};
}

// An absent or blank parameter gives nullopt and leaves *ok alone, and only unparsable text clears
// it. A caller can therefore set ok true, read several parameters and check once: " 12 " gives 12,
// while "abc" gives nullopt with ok false.
std::optional<qint64> intParam(const httplib::Request& req, const char* key, bool* ok) {
    const QString text = param(req, key).trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool valid = false;
    const qint64 value = text.toLongLong(&valid);
    if (!valid) {
        *ok = false;
        return std::nullopt;
    }
    return value;
}

// The query parameter wins; otherwise the header is split on '&' and the first "ak=" item is used,
// so "x=1&ak=AK1001-z" gives "AK1001-z".
QString accessKey(const httplib::Request& req) {
    const QString ak = param(req, "ak");
    if (!ak.isEmpty()) return ak;
    const QString header = QString::fromStdString(req.get_header_value("Lumora"));
    for (const QString& item : header.split('&'))
        if (item.startsWith(QLatin1String("ak="))) return item.mid(3);
    return {};
}

QString pictureUrl(const Context& ctx, const QString& seed, int w, int h) {
    // The byte count in the name is a plausible figure; lists only read w and h from it.
    return QStringLiteral("%1/img/%2_w%3_h%4_s%5.jpg").arg(ctx.base, seed).arg(w).arg(h).arg(w * h / 4);
}

} // namespace demo

int main(int argc, char** argv) {
    // The offscreen platform lets QGuiApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int port = 8765;
    QString host = "127.0.0.1";
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--port" && i + 1 < args.size())
            port = args[++i].toInt();
        else if (args[i] == "--host" && i + 1 < args.size())
            host = args[++i];
    }
    // Any other host exits with code 2 before anything is bound.
    if (host != "127.0.0.1" && host != "localhost" && host != "::1") {
        std::fprintf(stderr, "demo-api: serves on loopback only\n");
        return 2;
    }
    httplib::Server server;
    demo::Context ctx;
    // Port 0 lets the system choose a free port, which is kept so that ctx.base names the real
    // one.
    if (port == 0)
        port = server.bind_to_any_port(host.toStdString());
    else if (!server.bind_to_port(host.toStdString(), port)) {
        std::fprintf(stderr, "demo-api: cannot bind %s:%d\n", qPrintable(host), port);
        return 1;
    }
    // ctx.base must be set before registration, because areas receive ctx while registering.
    ctx.base = QStringLiteral("http://%1:%2").arg(host).arg(port);
    // Every subsystem's handlers, in the one order of the application's libraries.
    using Registration = void (*)(demo::Routes&, const demo::Context&);
    const std::pair<const char*, Registration> areas[] = {
        {"shell", demo::routes_shell},
        {"community", demo::routes_community},
        {"accounts", demo::routes_accounts},
        {"pictures", demo::routes_pictures},
        {"daily_news", demo::routes_daily_news},
        {"originals", demo::routes_originals},
        {"game", demo::routes_game},
    };
    demo::Routes routes(server);
    // A route registered twice stops start-up with exit code 1, before listening.
    try {
        for (const auto& [area, registration] : areas) {
            routes.setArea(area);
            registration(routes, ctx);
        }
    } catch (const demo::DuplicateRoute& e) {
        std::fprintf(stderr, "demo-api: %s\n", e.what());
        return 1;
    }
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "demo-api: %s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
    });
    std::printf("demo-api listening on %s\n", qPrintable(ctx.base));
    // The flush makes the address line visible at once to a process reading a pipe.
    std::fflush(stdout);
    // This blocks until the server stops.
    return server.listen_after_bind() ? 0 : 1;
}
