// The core's and the shell's requests: the pictures every screen loads, the
// one-time write token, the store lookup, statistics, the push-token upload,
// the start screen, the pages of the web screen; and the account and
// community requests the shell still sends (verification codes, public
// profiles, the shipping address, and the legacy social acts on the web host:
// follows, tasks, check-in, levels, prizes).
#include "Catalogue.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <map>

namespace {

using demo::Catalogue;
using demo::Context;
using demo::VisitorState;

const Catalogue& cat() {
    return Catalogue::instance();
}

QString levelName(int level) {
    const auto& levels = cat().levels;
    return levels.value(qBound(1, level, int(levels.size())) - 1).name;
}

QJsonObject profile(const Context& ctx, const demo::DemoUser& u, const QString& viewerAk) {
    const int next = qMin(u.levelnum + 1, int(cat().levels.size()));
    const int needed = cat().levels.value(next - 1).start;
    return {{"uid", u.uid},
            {"nickname", u.nickname},
            {"avatar", demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(u.uid), 200, 200)},
            // A public profile does not give away how to reach its user.
            {"email", ""},
            {"phone", ""},
            {"gender", u.gender},
            {"signature", u.signature},
            {"role", u.painter ? "painter" : "user"},
            {"leveltitle", levelName(u.levelnum)},
            {"levelnum", u.levelnum},
            {"next_leveltitle", levelName(next)},
            {"next_ticket", QStringLiteral("%1/%2").arg(needed * 7 / 10).arg(needed)},
            {"ticket", int(u.uid % 50) * 3 + 40},
            {"ticketNum", int(u.uid % 50) * 3 + 40},
            {"guess_pass", int(u.uid % 23)},
            {"dailyCount", int(u.uid % 17)},
            {"likedNum", int(u.uid % 41)},
            {"originalNum", u.painter ? int(u.uid % 13) + 2 : 0},
            {"picture", int(u.uid % 29)},
            {"liked", QString::number(u.uid % 41)},
            {"follow", VisitorState::instance().follows(viewerAk, u.uid) ? 1 : 0},
            {"signed", 0}};
}

// Deterministic follow graph among the sample users.
QList<demo::DemoUser> followingOf(qint64 uid) {
    QList<demo::DemoUser> out;
    for (const auto& u : cat().users)
        if (u.uid != uid && (u.uid + uid) % 2 == 0) out.append(u);
    return out;
}

QList<demo::DemoUser> followersOf(qint64 uid) {
    QList<demo::DemoUser> out;
    for (const auto& u : cat().users)
        if (u.uid != uid && (u.uid * 7 + uid) % 3 != 0) out.append(u);
    return out;
}

QJsonArray userRows(const Context& ctx, const QList<demo::DemoUser>& users, const QString& ak) {
    QJsonArray rows;
    for (const auto& u : users)
        rows.append(QJsonObject{
            {"uid", u.uid},
            {"uname", u.nickname},
            {"avatar_small", demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(u.uid), 60, 60)},
            {"follow_state",
             QJsonObject{{"following", VisitorState::instance().follows(ak, u.uid) ? 1 : 0}}}});
    return rows;
}

QString dateText(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// One act of the legacy social endpoint. Replies carry their payload in `info`.
using Act = std::function<void(const httplib::Request&, httplib::Response&, const QString& ak)>;

void sendInfo(httplib::Response& res, const QJsonValue& info) {
    demo::sendOk(res, info, "info");
}

// Code 0 with the refusal when there is one, else code 1 with the text of success.
void answer(httplib::Response& res, const QString& refusal, const QString& done) {
    if (!refusal.isEmpty()) return demo::sendError(res, refusal);
    demo::sendJson(res, {{"code", 1}, {"msg", done}});
}

std::map<QString, Act> socialActs(const Context& ctx) {
    std::map<QString, Act> acts;

    const auto follow = [](bool on) {
        return [on](const httplib::Request& req, httplib::Response& res, const QString& ak) {
            bool ok = true;
            const auto uid = demo::intParam(req, "user_id", &ok);
            if (!ok || !uid || *uid <= 0) return demo::sendError(res, QStringLiteral("参数错误"));
            const bool changed = VisitorState::instance().setFollow(ak, *uid, on);
            answer(res,
                   changed ? QString()
                   : on    ? QStringLiteral("已经关注过了")
                           : QStringLiteral("尚未关注该用户"),
                   on ? QStringLiteral("关注成功") : QStringLiteral("已取消关注"));
        };
    };
    acts["follow_create"] = follow(true);
    acts["follow_destroy"] = follow(false);

    const auto list = [ctx](bool following) {
        return [ctx, following](const httplib::Request& req, httplib::Response& res, const QString& ak) {
            bool ok = true;
            const auto uid = demo::intParam(req, "user_id", &ok);
            if (!ok || !uid) return demo::sendError(res, QStringLiteral("参数错误"));
            sendInfo(res, userRows(ctx, following ? followingOf(*uid) : followersOf(*uid), ak));
        };
    };
    acts["user_following"] = list(true);
    acts["user_followers"] = list(false);

    acts["gifts"] = [ctx](const httplib::Request&, httplib::Response& res, const QString&) {
        QJsonArray data;
        for (const auto& g : cat().gifts)
            data.append(QJsonObject{{"id", g.id},
                                    {"name", g.name},
                                    {"image", g.image.url(ctx)},
                                    {"score", g.score},
                                    {"stock", VisitorState::instance().stockLeft(g)}});
        sendInfo(res, QJsonObject{{"data", data}});
    };

    acts["used_gifts"] = [ctx](const httplib::Request&, httplib::Response& res, const QString& ak) {
        QList<demo::Exchange> list = VisitorState::instance().exchanges(ak);
        list.append({4, 1, 1766448000}); // every visitor's first prize, before the demo began
        QJsonArray data;
        for (const auto& e : list) {
            const demo::Gift* g = cat().gift(e.giftId);
            data.append(QJsonObject{{"name", g->name},
                                    {"image_src", g->image.url(ctx)},
                                    {"date", dateText(e.time)},
                                    {"score", g->score * e.num},
                                    {"time", e.time},
                                    {"stock", e.num}});
        }
        sendInfo(res, QJsonObject{{"data", data}});
    };

    acts["buy_gift"] = [](const httplib::Request& req, httplib::Response& res, const QString& ak) {
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        const demo::Gift* gift = ok && id ? cat().gift(*id) : nullptr;
        if (!gift) return demo::sendError(res, QStringLiteral("奖品不存在"));
        bool numOk = false;
        const int num = demo::param(req, "num").trimmed().toInt(&numOk);
        if (!numOk || num <= 0) return demo::sendError(res, QStringLiteral("请输入正确的兑换数量"));
        for (const char* key : {"name", "phone", "addres"})
            if (demo::param(req, key).trimmed().isEmpty())
                return demo::sendError(res, QStringLiteral("请填写完整的收货信息"));
        using Buy = VisitorState::Buy;
        const Buy result = VisitorState::instance().buy(ak, *gift, num, QDateTime::currentSecsSinceEpoch());
        answer(res,
               result == Buy::SoldOut   ? QStringLiteral("该奖品已兑换完")
               : result == Buy::TooMany ? QStringLiteral("库存不足")
                                        : QString(),
               QStringLiteral("兑换成功"));
    };

    acts["get_level"] = [ctx](const httplib::Request&, httplib::Response& res, const QString&) {
        QJsonArray info;
        for (const auto& l : cat().levels)
            info.append(
                QJsonObject{{"name", l.name},
                            {"image", demo::pictureUrl(ctx, QStringLiteral("level%1").arg(l.level), 80, 80)},
                            {"level", l.level},
                            {"start", l.start},
                            {"end", l.end}});
        sendInfo(res, info);
    };

    acts["tasks"] = [](const httplib::Request&, httplib::Response& res, const QString& ak) {
        QStringList groups;
        QHash<QString, QJsonArray> rows;
        for (const auto& t : cat().tasks) {
            if (!groups.contains(t.group)) groups.append(t.group);
            const bool claimed = VisitorState::instance().claimed(ak, t.id);
            rows[t.group].append(QJsonObject{{"id", t.id},
                                             {"task_name", t.name},
                                             {"task_desc", t.desc},
                                             {"progress_rate", t.progress},
                                             {"task_level", t.level},
                                             {"ticket", t.ticket},
                                             {"status", claimed  ? 2
                                                        : t.done ? 1
                                                                 : 0},
                                             {"task_type", t.type}});
        }
        QJsonArray info;
        for (const QString& g : groups)
            info.append(QJsonObject{{"task_type_name", g}, {"tasks", rows.value(g)}});
        info.append(QJsonObject{{"task_type_name", QStringLiteral("活动任务")}, {"tasks", QJsonArray{}}});
        sendInfo(res, info);
    };

    acts["completetask"] = [](const httplib::Request& req, httplib::Response& res, const QString& ak) {
        bool ok = true;
        const auto id = demo::intParam(req, "taskid", &ok);
        const auto type = demo::intParam(req, "tasktype", &ok);
        const auto level = demo::intParam(req, "tasklevel", &ok);
        const demo::Task* task = ok && id ? cat().task(*id) : nullptr;
        if (!task || type != task->type || level != task->level)
            return demo::sendError(res, QStringLiteral("任务不存在"));
        using Claim = VisitorState::Claim;
        const Claim result = VisitorState::instance().claimTask(ak, *task);
        answer(res,
               result == Claim::NotDone          ? QStringLiteral("任务尚未完成")
               : result == Claim::AlreadyClaimed ? QStringLiteral("奖励已领取")
                                                 : QString(),
               QStringLiteral("领取成功，车票+%1").arg(task->ticket));
    };

    acts["checkin"] = [](const httplib::Request&, httplib::Response& res, const QString& ak) {
        const bool first = VisitorState::instance().checkIn(ak, QDate::currentDate().toString(Qt::ISODate));
        answer(res, first ? QString() : QStringLiteral("今天已经签到过了"),
               QStringLiteral("签到成功，车票+5"));
    };
    return acts;
}

// Acts that change or show what belongs to the visitor.
bool needsSignIn(const QString& act) {
    static const QStringList acts{"follow_create", "follow_destroy", "completetask",
                                  "checkin",       "buy_gift",       "used_gifts"};
    return acts.contains(act);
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

// Every picture the demo hands out is drawn on request from its name.
void pictureFileRoutes(demo::Routes& server) {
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
        const QByteArray jpeg = renderPicture(seed, w, h);
        res.set_content(jpeg.toStdString(), "image/jpeg");
    });
}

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
        if (ok && type == 3)
            demo::intParam(req, "time", &ok);
        else if (ok && type == 2) {
            static const QRegularExpression ids(QStringLiteral("^(\\d+(,\\d+)*)?$"));
            ok = req.has_param("id") && ids.match(demo::param(req, "id")).hasMatch();
        } else
            ok = false;
        if (!ok) return demo::sendError(res, QStringLiteral("参数错误"));
        demo::sendJson(res, {{"code", 1}, {"msg", "ok"}});
    });

    // The signed push-token upload; the demo accepts any key, so it checks the
    // form of the signature, not its value.
    server.Post("/user/registerToken", [](const httplib::Request& req, httplib::Response& res) {
        static const QRegularExpression md5(QStringLiteral("^[0-9A-F]{32}$"));
        bool ok = true;
        const auto ts = demo::intParam(req, "ts", &ok);
        if (!ok || !ts || demo::param(req, "token").isEmpty())
            return demo::sendError(res, QStringLiteral("参数错误"));
        if (!md5.match(demo::param(req, "sign")).hasMatch())
            return demo::sendError(res, QStringLiteral("签名错误"));
        demo::sendJson(res, {{"code", 1}, {"msg", "ok"}});
    });

    server.Post("/user/sendCode", [](const httplib::Request& req, httplib::Response& res) {
        static const QRegularExpression phone(QStringLiteral("^1\\d{10}$"));
        static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        const QString type = demo::param(req, "type");
        const QString identity = demo::param(req, "identity").trimmed();
        if (type == "phone" && !phone.match(identity).hasMatch())
            return demo::sendError(res, QStringLiteral("手机号格式不正确"));
        if (type == "email" && !email.match(identity).hasMatch())
            return demo::sendError(res, QStringLiteral("邮箱格式不正确"));
        if (type != "phone" && type != "email") return demo::sendError(res, QStringLiteral("参数错误"));
        demo::sendJson(res, {{"code", 1}, {"msg", QStringLiteral("验证码已发送")}});
    });

    server.Get("/user/userinfo", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        if (!ok || !id || *id <= 0) return demo::sendError(res, QStringLiteral("用户不存在"));
        demo::sendOk(res, profile(ctx, cat().user(*id), demo::accessKey(req)));
    });

    server.Get("/user/shippingAddress", [](const httplib::Request& req, httplib::Response& res) {
        const QString ak = demo::accessKey(req);
        if (ak.isEmpty()) return demo::sendError(res, QStringLiteral("请先登录"));
        const auto a = VisitorState::instance().address(ak);
        demo::sendOk(res,
                     QJsonObject{{"addressee", a.addressee}, {"address", a.address}, {"phone", a.phone}});
    });

    // Routed on the `act` of the query; lists are read with GET, acts sent with POST.
    const auto acts = std::make_shared<std::map<QString, Act>>(socialActs(ctx));
    const auto social = [acts](const httplib::Request& req, httplib::Response& res) {
        if (demo::param(req, "mod") != "User") return demo::sendError(res, QStringLiteral("未知模块"));
        const QString act = demo::param(req, "act");
        const auto it = acts->find(act);
        if (it == acts->end()) return demo::sendError(res, QStringLiteral("未知操作"));
        const QString ak = demo::accessKey(req);
        if (ak.isEmpty() && needsSignIn(act)) return demo::sendError(res, QStringLiteral("请先登录"));
        it->second(req, res, ak);
    };
    server.Get("/sns/api.php", social);
    server.Post("/sns/api.php", social);

    server.Post("/user/atk", [](const httplib::Request&, httplib::Response& res) {
        const QString token = QString::number(QRandomGenerator::global()->generate64(), 16);
        demo::sendJson(res, QJsonObject{{"code", 1}, {"msg", "ok"}, {"atk", token}});
    });

    server.Get("/lookup", [](const httplib::Request&, httplib::Response& res) {
        const QJsonObject app{{"version", "1.7"}, {"releaseNotes", "修复了一些问题，体验更流畅。"}};
        demo::sendJson(res, QJsonObject{{"resultCount", 1}, {"results", QJsonArray{app}}});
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

    pictureFileRoutes(server);
}
