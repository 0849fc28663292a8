#include "DemoApi.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>
#include <vector>

namespace demo {

namespace {
std::vector<std::pair<const char*, RouteInstaller>>& installers() {
    static std::vector<std::pair<const char*, RouteInstaller>> v;
    return v;
}

QByteArray renderPicture(const QString& seed, int w, int h) {
    w = qBound(8, w, 2400);
    h = qBound(8, h, 2400);
    const QByteArray hash = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5);
    const QColor a = QColor::fromHsv(uchar(hash[0]) * 360 / 256, 150, 230);
    const QColor b = QColor::fromHsv(uchar(hash[1]) * 360 / 256, 200, 120);
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    p.setPen(QColor(255, 255, 255, 200));
    for (int i = 0; i < 6; ++i) {
        const int r = (uchar(hash[2 + i]) % 40 + 10) * qMin(w, h) / 100;
        p.drawEllipse(QPoint(uchar(hash[8 + i]) * w / 256, uchar(hash[(i + 3) % 16]) * h / 256), r, r);
    }
    QFont f;
    f.setPixelSize(qMax(10, qMin(w, h) / 8));
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, seed.left(12));
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 85);
    return out;
}
} // namespace

int addRoutes(const char* name, RouteInstaller installer) {
    installers().emplace_back(name, std::move(installer));
    return int(installers().size());
}

void sendJson(httplib::Response& res, const QJsonObject& body) {
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

void sendOk(httplib::Response& res, const QJsonValue& data, const QString& payloadKey) {
    QJsonObject o{{"code", 1}, {"msg", "ok"}};
    o.insert(payloadKey, data);
    sendJson(res, o);
}

void sendError(httplib::Response& res, const QString& msg) { sendJson(res, QJsonObject{{"code", 0}, {"msg", msg}}); }

QString param(const httplib::Request& req, const char* key) {
    if (req.has_param(key))
        return QString::fromStdString(req.get_param_value(key));
    return {};
}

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

// Every picture the demo hands out is drawn on request from its name.
DEMO_ROUTES(pictures) {
    server.Get(R"(/img/([^/]+)\.jpg)", [](const httplib::Request& req, httplib::Response& res) {
        const QString name = QString::fromStdString(req.matches[1]);
        static const QRegularExpression re(QStringLiteral("^(.*)_w(\\d+)_h(\\d+)(_s\\d+)?$"));
        const auto m = re.match(name);
        int w = 600, h = 800;
        QString seed = name;
        if (m.hasMatch()) {
            seed = m.captured(1);
            w = m.captured(2).toInt();
            h = m.captured(3).toInt();
        }
        // Crop suffixes (?imageView2/1/w/W/h/H) ask for a smaller picture.
        static const QRegularExpression crop(QStringLiteral("imageView2/1/w/(\\d+)/h/(\\d+)"));
        const auto c = crop.match(QString::fromStdString(req.target));
        if (c.hasMatch()) {
            w = c.captured(1).toInt();
            h = c.captured(2).toInt();
        }
        if (seed.startsWith("missing")) {
            res.status = 404;
            return;
        }
        const QByteArray jpeg = demo::renderPicture(seed, w, h);
        res.set_content(jpeg.toStdString(), "image/jpeg");
    });
}

int main(int argc, char** argv) {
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
    if (host != "127.0.0.1" && host != "localhost" && host != "::1") {
        std::fprintf(stderr, "demo-api: serves on loopback only\n");
        return 2;
    }
    httplib::Server server;
    demo::Context ctx;
    if (port == 0)
        port = server.bind_to_any_port(host.toStdString());
    else if (!server.bind_to_port(host.toStdString(), port)) {
        std::fprintf(stderr, "demo-api: cannot bind %s:%d\n", qPrintable(host), port);
        return 1;
    }
    ctx.base = QStringLiteral("http://%1:%2").arg(host).arg(port);
    for (auto& [name, install] : demo::installers())
        install(server, ctx);
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "demo-api: %s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
    });
    std::printf("demo-api listening on %s\n", qPrintable(ctx.base));
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
