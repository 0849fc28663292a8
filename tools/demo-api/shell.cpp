// The core's and the shell's requests: the pictures every screen loads, the
// one-time write token, the store lookup, statistics, the push-token upload,
// the start screen and the pages of the web screen.
#include "Catalogue.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Draws a placeholder JPEG of the requested size whose colours, circles and label all follow from
// the seed.
QByteArray renderPicture(const QString& seed, int w, int h) {
    // Sizes are clamped to 8..2400 pixels, so a zero, negative or huge request still renders; e.g.
    // 5000x10 becomes 2400x10.
    w = qBound(8, w, 2400);
    h = qBound(8, h, 2400);
    // The MD5 of the seed supplies the colours and circle layout, so a given name always draws the
    // same picture.
    const QByteArray hash = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5);
    // Hue scales a byte into 0..359: byte 128 gives 128*360/256 = 180.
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
        // Radius is 10..49 percent of the shorter side: with a 600x800 image and byte 70,
        // (70%40+10)*600/100 = 240.
        const int r = (uchar(hash[2 + i]) % 40 + 10) * qMin(w, h) / 100;
        // Centres come from hash bytes 8..13 and 3..8, scaled into the image bounds.
        p.drawEllipse(QPoint(uchar(hash[8 + i]) * w / 256, uchar(hash[(i + 3) % 16]) * h / 256), r, r);
    }
    QFont f;
    // Label height is an eighth of the shorter side but never below 10 pixels.
    f.setPixelSize(qMax(10, qMin(w, h) / 8));
    p.setFont(f);
    // Only the first 12 characters of the seed are written.
    p.drawText(img.rect(), Qt::AlignCenter, seed.left(12));
    // The painter is ended before the image is encoded so all drawing is finished.
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // JPEG at quality 85; the encoded bytes go into out through the buffer.
    img.save(&buf, "JPEG", 85);
    return out;
}

// Every picture the demo hands out is drawn on request from its name.
void pictureFileRoutes(demo::Routes& server) {
    server.Get(R"(/img/([^/]+)\.jpg)", [](const httplib::Request& req, httplib::Response& res) {
        // The path name without its .jpg extension.
        const QString name = QString::fromStdString(req.matches[1]);
        // Names of the form seed_wW_hH with an optional _sN give the seed and size; e.g.
        // cover_w750_h1000_s2 draws seed cover at 750x1000, and the _s part is ignored.
        static const QRegularExpression re(QStringLiteral("^(.*)_w(\\d+)_h(\\d+)(_s\\d+)?$"));
        const auto m = re.match(name);
        // Any other name is used whole as the seed at 600x800.
        int w = 600, h = 800;
        QString seed = name;
        if (m.hasMatch()) {
            seed = m.captured(1);
            w = m.captured(2).toInt();
            h = m.captured(3).toInt();
        }
        // Crop suffixes (?imageView2/1/w/W/h/H) ask for a smaller picture.
        static const QRegularExpression crop(QStringLiteral("imageView2/1/w/(\\d+)/h/(\\d+)"));
        // Searched in the full target, query included, and it overrides the size from the name; a
        // number too large for int parses as 0 and is then clamped to 8.
        const auto c = crop.match(QString::fromStdString(req.target));
        if (c.hasMatch()) {
            w = c.captured(1).toInt();
            h = c.captured(2).toInt();
        }
        // Seeds starting with missing answer 404 with no body.
        if (seed.startsWith("missing")) {
            res.status = 404;
            return;
        }
        const QByteArray jpeg = renderPicture(seed, w, h);
        res.set_content(jpeg.toStdString(), "image/jpeg");
    });
}

// Wraps a body in the shared HTML shell; title and body are inserted unescaped, so body may carry
// markup.
QString page(const QString& title, const QString& body) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>%1</title><style>body{font-family:sans-serif;margin:16px;color:#333}"
               "a{display:block;margin:12px 0;color:#0596EB}img{width:100%;border-radius:6px}</style>"
               "</head><body>%2</body></html>\n")
        .arg(title, body);
}

void sendHtml(httplib::Response& res, const QString& html) {
    res.set_content(html.toUtf8().toStdString(), "text/html; charset=utf-8");
}

} // namespace

DEMO_ROUTES(shell) {
    server.Post("/api/statistics", [](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto type = demo::intParam(req, "type", &ok);
        // type 3 needs only a time that parses; type 2 needs an id list; any other type, or none,
        // is rejected.
        if (ok && type == 3)
            demo::intParam(req, "time", &ok);
        else if (ok && type == 2) {
            // Digits separated by single commas, or the empty string: 1,22,3 and an empty id pass,
            // while 1,,2 and 1, do not.
            static const QRegularExpression ids(QStringLiteral("^(\\d+(,\\d+)*)?$"));
            // The id parameter must be present even when its value is empty.
            ok = req.has_param("id") && ids.match(demo::param(req, "id")).hasMatch();
        } else
            ok = false;
        if (!ok) return demo::sendError(res, QStringLiteral("参数错误"));
        demo::sendJson(res, {{"code", 1}, {"msg", "ok"}});
    });

    // The signed push-token upload; the demo accepts any key, so it checks the
    // form of the signature, not its value.
    server.Post("/user/registerToken", [](const httplib::Request& req, httplib::Response& res) {
        // Exactly 32 uppercase hexadecimal digits; a lowercase digest is rejected.
        static const QRegularExpression md5(QStringLiteral("^[0-9A-F]{32}$"));
        bool ok = true;
        const auto ts = demo::intParam(req, "ts", &ok);
        // A missing ts or an empty token is a parameter error, reported before the signature is
        // looked at.
        if (!ok || !ts || demo::param(req, "token").isEmpty())
            return demo::sendError(res, QStringLiteral("参数错误"));
        if (!md5.match(demo::param(req, "sign")).hasMatch())
            return demo::sendError(res, QStringLiteral("签名错误"));
        demo::sendJson(res, {{"code", 1}, {"msg", "ok"}});
    });

    server.Post("/user/atk", [](const httplib::Request&, httplib::Response& res) {
        // A fresh random 64-bit value in lowercase hex without zero padding, so its length can
        // vary; this handler keeps no record of it.
        const QString token = QString::number(QRandomGenerator::global()->generate64(), 16);
        demo::sendJson(res, QJsonObject{{"code", 1}, {"msg", "ok"}, {"atk", token}});
    });

    server.Get("/lookup", [](const httplib::Request&, httplib::Response& res) {
        // A fixed version record, wrapped as a one-element results array with resultCount 1.
        const QJsonObject app{{"version", "1.7"}, {"releaseNotes", "修复了一些问题，体验更流畅。"}};
        demo::sendJson(res, QJsonObject{{"resultCount", 1}, {"results", QJsonArray{app}}});
    });

    // The application's page in the store, as the desktop opens the store's
    // link in a browser ("更新" of the update alert).
    server.Get(R"(/app/id(\d+))", [](const httplib::Request&, httplib::Response& res) {
        // The captured digits are not used; every id gets the same page.
        sendHtml(res,
                 page(QStringLiteral("雾屿 1.7"),
                      QStringLiteral("<h2>雾屿</h2><p>版本 1.7</p><p>修复了一些问题，体验更流畅。</p>")));
    });

    server.Get("/startup/openscreen", [ctx](const httplib::Request&, httplib::Response& res) {
        demo::sendOk(res, QJsonObject{{"image", demo::pictureUrl(ctx, "openscreen-dawn", 750, 1334)},
                                      {"name", QStringLiteral("晨雾中的灯塔")},
                                      {"author", QStringLiteral("雾屿画师")}});
    });

    server.Get("/web/share-demo.html", [ctx](const httplib::Request&, httplib::Response& res) {
        const QString picture = demo::pictureUrl(ctx, "painting-lighthouse", 1080, 1440);
        // Items of the share link: title, the painter's nickname (percent-encoded
        // UTF-8) and the picture, joined with "&".
        const QString share =
            QStringLiteral("lumora://rozivuvoze/title=%1&nickname=%2&pictureUrl=%3")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("晨雾中的灯塔"))),
                     QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("雾屿画师"))), picture);
        // share holds & between its items, so it is HTML-escaped before going into href; the
        // picture URL is placed as it is.
        sendHtml(res,
                 page(QStringLiteral("画师作品分享"),
                      QStringLiteral("<h2>晨雾中的灯塔</h2><p>画师：雾屿画师</p><img src=\"%1\" alt=\"\">"
                                     "<a id=\"share\" href=\"%2\">分享这幅画</a>"
                                     "<a id=\"next\" href=\"%3/web/share-demo-next.html\">查看更多作品</a>")
                          .arg(picture, share.toHtmlEscaped(), ctx.base)));
    });

    server.Get("/web/share-demo-next.html", [ctx](const httplib::Request&, httplib::Response& res) {
        // The back link returns to the share page by ordinary navigation.
        sendHtml(res, page(QStringLiteral("更多作品"),
                           QStringLiteral("<h2>更多作品</h2><img src=\"%1\" alt=\"\">"
                                          "<a id=\"back\" href=\"%2/web/share-demo.html\">回到分享页</a>")
                               .arg(demo::pictureUrl(ctx, "painting-harbour", 1200, 800), ctx.base)));
    });

    // Registers the on-demand picture route alongside the shell's requests.
    pictureFileRoutes(server);
}
