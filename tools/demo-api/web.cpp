// Web pages for the in-app web screen: one whose link asks the app to share a
// painter's picture, and a second page reached by an ordinary link, so that
// back steps through the page's history.
#include "DemoApi.h"

#include <QUrl>

namespace {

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

DEMO_ROUTES(web) {
    server.Get("/web/share-demo.html", [ctx](const httplib::Request&, httplib::Response& res) {
        const QString picture = demo::pictureUrl(ctx, "painting-lighthouse", 1080, 1440);
        // Items of the share link: title, the painter's nickname (percent-encoded
        // UTF-8) and the picture, joined with "&".
        const QString share =
            QStringLiteral("lumora://rozivuvoze/title=%1&nickname=%2&pictureUrl=%3")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("晨雾中的灯塔"))),
                     QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("雾屿画师"))), picture);
        sendHtml(res,
                 page(QStringLiteral("画师作品分享"),
                      QStringLiteral("<h2>晨雾中的灯塔</h2><p>画师：雾屿画师</p><img src=\"%1\" alt=\"\">"
                                     "<a id=\"share\" href=\"%2\">分享这幅画</a>"
                                     "<a id=\"next\" href=\"%3/web/share-demo-next.html\">查看更多作品</a>")
                          .arg(picture, share.toHtmlEscaped(), ctx.base)));
    });

    server.Get("/web/share-demo-next.html", [ctx](const httplib::Request&, httplib::Response& res) {
        sendHtml(res, page(QStringLiteral("更多作品"),
                           QStringLiteral("<h2>更多作品</h2><img src=\"%1\" alt=\"\">"
                                          "<a id=\"back\" href=\"%2/web/share-demo.html\">回到分享页</a>")
                               .arg(demo::pictureUrl(ctx, "painting-harbour", 1200, 800), ctx.base)));
    });
}
