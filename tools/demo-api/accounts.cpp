// Accounts: the signed-in user's record.
#include "DemoApi.h"

DEMO_ROUTES(accounts) {
    server.Post("/user/getUserInfo", [ctx](const httplib::Request& req, httplib::Response& res) {
        const QString ak = demo::param(req, "ak");
        if (ak.isEmpty()) return demo::sendError(res, QStringLiteral("请先登录"));
        const QJsonObject info{
            {"uid", 10001},
            {"nickname", "雾屿旅人"},
            {"avatar", demo::pictureUrl(ctx, "avatar-10001", 200, 200)},
            {"email", ""},
            {"phone", ""},
            {"gender", 2},
            {"guess_pass", 3},
            {"liked", "12"},
            {"picture", 0},
            {"role", "painter"},
            {"signature", "画画的人"},
            {"likedNum", 12},
            {"originalNum", 4},
            {"ticketNum", 30},
            {"dailyCount", 7},
            {"password", 1},
            {"leveltitle", "初级画师"},
            {"next_leveltitle", "中级画师"},
            {"next_ticket", "30/100"},
            {"signed", 0},
            {"levelnum", 2},
            {"ticket", 30},
        };
        demo::sendJson(res, QJsonObject{{"code", 1}, {"msg", "ok"}, {"ak", ak}, {"info", info}});
    });
}
