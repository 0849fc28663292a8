// Original works.
#include "Catalogue.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <mutex>
#include <optional>

using demo::Catalogue;
using demo::Context;
using demo::VisitorState;

namespace {

constexpr int kPaintingLikeType = 1;

struct Painting {
    qint64 id = 0;
    qint64 postTime = 0;
    qint64 uid = 0;
    QString content;
    demo::Picture picture;
    QList<qint64> likers; // other users, newest first
};

QList<qint64> painterIds() {
    QList<qint64> out;
    for (const demo::DemoUser& u : Catalogue::instance().users)
        if (u.painter) out << u.uid;
    return out;
}

// Forty paintings by the demo's painters, newest first, with tags in both
// kinds of marks and zero to seven likers.
QList<Painting> makePaintings() {
    static const char* const texts[] = {
        "雨后的街角 #风景# 随手一画", "今天的练习 #画作# 请多指教",    "橘猫午睡 ＃猫＃ 阳光正好",
        "夏天的海边 #夏天# #风景#",   "同人练习，#同人# 角色是原创的", "＃原创＃ 新角色设定图",
        "机甲线稿 #机甲# 上色中",     "古风少女 #古风# ＃画作＃",      "黑猫与月亮 #猫# 夜晚的蓝色",
        "一张没有标签的小画",
    };
    static const int sizes[][2] = {{750, 500}, {600, 900}, {800, 800}, {1000, 3000}, {900, 600}};
    const QList<qint64> painters = painterIds();
    const auto& users = Catalogue::instance().users;
    QList<Painting> out;
    for (int i = 0; i < 40; ++i) {
        Painting p;
        p.id = 3040 - i;
        p.postTime = 1700000000 - qint64(i) * 5400;
        p.uid = painters.value(i % painters.size(), 1001);
        p.content = QString::fromUtf8(texts[i % 10]);
        p.picture = {QStringLiteral("painting-%1").arg(p.id), sizes[i % 5][0], sizes[i % 5][1]};
        for (int k = 0; k < (i * 3) % 8; ++k)
            p.likers << users.at((i + k) % users.size()).uid;
        out << p;
    }
    return out;
}

// The paintings, with those the visitors upload put in front.
class Gallery {
public:
    static Gallery& instance() {
        static Gallery g;
        return g;
    }
    QList<Painting> all() const {
        std::lock_guard lock(m_mutex);
        return m_paintings;
    }
    // A visitor's upload: the newest painting, drawn from its own seed.
    Painting add(qint64 uid, const QString& content) {
        std::lock_guard lock(m_mutex);
        Painting p;
        p.id = m_nextId++;
        p.postTime = QDateTime::currentSecsSinceEpoch();
        p.uid = uid;
        p.content = content;
        p.picture = {QStringLiteral("upload-%1").arg(p.id), 750, 1000};
        m_paintings.prepend(p);
        return p;
    }

    // A painting by its id; a small number (1 to the count) names the n-th
    // newest, so that short ids on the command line show a painting.
    std::optional<Painting> find(qint64 id) const {
        std::lock_guard lock(m_mutex);
        for (const Painting& p : m_paintings)
            if (p.id == id) return p;
        if (id >= 1 && id <= m_paintings.size()) return m_paintings.at(id - 1);
        return std::nullopt;
    }
    bool remove(qint64 id) {
        std::lock_guard lock(m_mutex);
        for (qsizetype i = 0; i < m_paintings.size(); ++i)
            if (m_paintings.at(i).id == id) {
                m_paintings.removeAt(i);
                return true;
            }
        return false;
    }

private:
    Gallery() : m_paintings(makePaintings()) {}
    mutable std::mutex m_mutex;
    QList<Painting> m_paintings;
    qint64 m_nextId = 9001;
};

QJsonObject listItem(const Context& ctx, const Painting& p, const QString& ak) {
    const demo::DemoUser author = Catalogue::instance().user(p.uid);
    QJsonArray likedUsers;
    for (qint64 uid : p.likers) {
        const demo::DemoUser u = Catalogue::instance().user(uid);
        likedUsers.append(
            QJsonObject{{"avatar", demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(uid), 60, 60)},
                        {"role", u.painter ? "painter" : "user"}});
    }
    const bool liked = !ak.isEmpty() && VisitorState::instance().liked(ak, kPaintingLikeType, p.id);
    return {{"oid", QString::number(p.id)},
            {"picture", p.picture.url(ctx)},
            {"createTime", p.postTime},
            {"uid", p.uid},
            {"avatar", demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(p.uid), 120, 120)},
            {"nickname", author.nickname},
            {"content", p.content},
            {"liked", liked ? 1 : 0},
            {"likedNum", int(p.likers.size()) + (liked ? 1 : 0)},
            {"likedUsers", likedUsers}};
}

// The uploader of a visitor's painting: the user the demo's access key names.
qint64 uidOfAccessKey(const QString& ak) {
    static const QRegularExpression form(QStringLiteral("^AK(\\d+)-"));
    const auto match = form.match(ak);
    return match.hasMatch() ? match.captured(1).toLongLong() : 1001;
}

bool hasTag(const QString& content, const QString& tag) {
    for (const QChar open : {QChar(u'#'), QChar(u'＃')})
        for (const QChar close : {QChar(u'#'), QChar(u'＃')})
            if (content.contains(open + tag + close)) return true;
    return false;
}

// The users who liked a painting, newest first: the visitor's own like, then
// the painting's likers. A like's id falls with its age and pages the list.
QJsonArray likersOf(const Context& ctx, const Painting& p, const QString& ak) {
    struct Like {
        qint64 id;
        qint64 uid;
        qint64 time;
    };
    QList<Like> likes;
    if (!ak.isEmpty() && VisitorState::instance().liked(ak, kPaintingLikeType, p.id))
        likes << Like{p.id * 1000 + 999, uidOfAccessKey(ak), QDateTime::currentSecsSinceEpoch() - 30};
    for (qsizetype k = 0; k < p.likers.size(); ++k)
        likes << Like{p.id * 1000 + 900 - k, p.likers.at(k), p.postTime + 3600 * (p.likers.size() - k)};
    QJsonArray out;
    for (const Like& like : likes) {
        const demo::DemoUser u = Catalogue::instance().user(like.uid);
        out.append(QJsonObject{
            {"id", like.id},
            {"pid", p.id},
            {"uid", like.uid},
            {"nickname", u.nickname},
            {"avatar", demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(like.uid), 120, 120)},
            {"role", u.painter ? "painter" : "user"},
            {"timestamp", like.time},
            {"type", "paint"}});
    }
    return out;
}

// The painter whose works a user id shows: the id's own when it names a demo
// painter, else one of the painters, so that any id shows a painter's page.
qint64 standInPainter(qint64 uid) {
    const QList<qint64> painters = painterIds();
    if (painters.contains(uid) || painters.isEmpty()) return uid;
    return painters.at(int(qAbs(uid) % painters.size()));
}

// A user's works, newest first: their own uploads and the stand-in painter's paintings.
QList<Painting> worksOf(qint64 uid) {
    const qint64 painter = standInPainter(uid);
    QList<Painting> out;
    for (const Painting& p : Gallery::instance().all())
        if (p.uid == uid || p.uid == painter) out << p;
    return out;
}

} // namespace

int demo::paintingCount(qint64 uid) {
    return int(worksOf(uid).size());
}

namespace {

int likesOf(const QList<Painting>& works) {
    int likes = 0;
    for (const Painting& p : works)
        likes += int(p.likers.size());
    return likes;
}

// A multipart field, or a plain parameter of the same name.
QString formValue(const httplib::Request& req, const char* key) {
    return req.has_file(key) ? QString::fromStdString(req.get_file_value(key).content)
                             : demo::param(req, key);
}

} // namespace

DEMO_ROUTES(originals) {
    // The feed, newest first; a later page continues after `lastId`/`lastTime`.
    server.Get("/painting/originalList", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto lastId = demo::intParam(req, "lastId", &ok);
        const auto lastTime = demo::intParam(req, "lastTime", &ok);
        if (!ok) return demo::sendError(res, QStringLiteral("参数错误"));
        const QString ak = demo::accessKey(req);
        QJsonArray data;
        for (const Painting& p : demo::pageAfter(Gallery::instance().all(), lastId, lastTime))
            data.append(listItem(ctx, p, ak));
        demo::sendOk(res, data);
    });

    // The paintings whose text carries the tag `huati`, after `lastId`.
    server.Get("/painting/huatiList", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const QString tag = demo::param(req, "huati");
        const auto lastId = demo::intParam(req, "lastId", &ok);
        if (!ok || tag.isEmpty()) return demo::sendError(res, QStringLiteral("参数错误"));
        const QString ak = demo::accessKey(req);
        QJsonArray data;
        for (const Painting& p : Gallery::instance().all()) {
            if ((lastId && p.id >= *lastId) || !hasTag(p.content, tag)) continue;
            data.append(listItem(ctx, p, ak));
            if (data.size() == demo::kPageSize) break;
        }
        demo::sendOk(res, data);
    });

    server.Get("/topic/getHotTopic", [](const httplib::Request&, httplib::Response& res) {
        demo::sendOk(res, QJsonArray{"画作", "风景", "猫", "同人", "原创", "夏天", "机甲", "古风"});
    });

    // The feed's banners: web pages (1, 2), a news article (3), an activity (4).
    server.Get("/startup/banner", [ctx](const httplib::Request&, httplib::Response& res) {
        const QString page = ctx.base + QStringLiteral("/web/share-demo.html");
        const QJsonArray data{
            QJsonObject{{"id", 1},
                        {"type", 1},
                        {"coverImage", demo::pictureUrl(ctx, "banner-1", 750, 150)},
                        {"attr", page}},
            QJsonObject{{"id", 2},
                        {"type", 2},
                        {"coverImage", demo::pictureUrl(ctx, "banner-2", 750, 150)},
                        {"attr", page}},
            QJsonObject{{"id", 3},
                        {"type", 3},
                        {"coverImage", demo::pictureUrl(ctx, "banner-3", 750, 150)},
                        {"attr", "1"}},
            QJsonObject{{"id", 4},
                        {"type", 4},
                        {"coverImage", demo::pictureUrl(ctx, "banner-4", 750, 150)},
                        {"attr", "1"}},
        };
        demo::sendOk(res, data);
    });

    // A painter's upload: a protected multipart write with one picture
    // "upfile" and the text `content`; the painting leads the feed.
    server.Post("/user/uploadPicture", [](const httplib::Request& req, httplib::Response& res) {
        const QString ak = demo::accessKey(req);
        if (ak.isEmpty()) return demo::sendError(res, QStringLiteral("请先登录"));
        if (demo::param(req, "t").isEmpty() && !req.has_file("t"))
            return demo::sendError(res, QStringLiteral("请求已失效，请重试"));
        if (req.files.count("upfile") != 1 || req.get_file_value("upfile").content.empty())
            return demo::sendError(res, QStringLiteral("请选择一张图片"));
        const QString content = req.has_file("content")
                                    ? QString::fromStdString(req.get_file_value("content").content)
                                    : demo::param(req, "content");
        const Painting added = Gallery::instance().add(uidOfAccessKey(ak), content);
        // Comments on a painting are of type 1: a new painting has none yet.
        demo::newThread(1, QString::number(added.id));
        demo::sendJson(res, {{"code", 1}, {"msg", QStringLiteral("上传成功")}});
    });

    // One painting: the feed's item and its painter's id as `author`.
    server.Get("/painting/originalDetail", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        if (!ok || !id) return demo::sendError(res, QStringLiteral("参数错误"));
        const auto painting = Gallery::instance().find(*id);
        if (!painting) return demo::sendError(res, QStringLiteral("画作不存在"));
        QJsonObject data = listItem(ctx, *painting, demo::accessKey(req));
        data.insert("author", painting->uid);
        demo::sendOk(res, data);
    });

    // Who liked a painting, after the like `lastId`.
    server.Get("/like/paintingList", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        const auto lastId = demo::intParam(req, "lastId", &ok);
        if (!ok || !id) return demo::sendError(res, QStringLiteral("参数错误"));
        const auto painting = Gallery::instance().find(*id);
        if (!painting) return demo::sendError(res, QStringLiteral("画作不存在"));
        QJsonArray data;
        for (const QJsonValue& like : likersOf(ctx, *painting, demo::accessKey(req))) {
            if (lastId && like.toObject().value("id").toInteger() >= *lastId) continue;
            data.append(like);
            if (data.size() == demo::kPageSize) break;
        }
        demo::sendOk(res, data);
    });

    // A painter deletes one of their own paintings.
    server.Post("/user/originalDelete", [](const httplib::Request& req, httplib::Response& res) {
        const QString ak = demo::accessKey(req);
        if (ak.isEmpty()) return demo::sendError(res, QStringLiteral("请先登录"));
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        if (!ok || !id) return demo::sendError(res, QStringLiteral("参数错误"));
        const auto painting = Gallery::instance().find(*id);
        if (!painting) return demo::sendError(res, QStringLiteral("画作不存在"));
        if (painting->uid != uidOfAccessKey(ak))
            return demo::sendError(res, QStringLiteral("只能删除自己的画作"));
        Gallery::instance().remove(painting->id);
        demo::sendJson(res, {{"code", 1}, {"msg", QStringLiteral("删除成功")}});
    });
    // A painter's works by `id`, else the visitor's own; paged by `lastId`.
    server.Get("/painting/userOriginal", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        const auto lastId = demo::intParam(req, "lastId", &ok);
        if (!ok) return demo::sendError(res, QStringLiteral("参数错误"));
        // Without an id, the painter the access key names (the first demo painter without one).
        const qint64 uid = id ? *id : uidOfAccessKey(demo::accessKey(req));
        QJsonArray data;
        for (const Painting& p : worksOf(uid)) {
            if (lastId && p.id >= *lastId) continue;
            data.append(QJsonObject{{"id", p.id},
                                    {"picture", p.picture.url(ctx)},
                                    {"createTime", p.postTime},
                                    {"like", QString::number(p.likers.size())}});
            if (data.size() == demo::kPageSize) break;
        }
        demo::sendOk(res, data);
    });

    // A painter's card.
    server.Get("/user/painterInfo", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        if (!ok || !id) return demo::sendError(res, QStringLiteral("参数错误"));
        const demo::DemoUser painter = Catalogue::instance().user(standInPainter(*id));
        const QList<Painting> works = worksOf(*id);
        demo::sendOk(
            res, QJsonObject{{"id", *id},
                             {"avatar",
                              demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(painter.uid), 120, 120)},
                             {"nickname", painter.nickname},
                             {"gender", painter.gender},
                             {"likedNum", likesOf(works)},
                             {"guessPass", int(painter.uid % 30)},
                             {"originalNum", int(works.size())}});
    });

    // The painters ranked by likes received (`type` 1) or by paintings (2).
    server.Get("/user/leaderboard", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto type = demo::intParam(req, "type", &ok);
        if (!ok || !type || (*type != 1 && *type != 2))
            return demo::sendError(res, QStringLiteral("参数错误"));
        struct Row {
            demo::DemoUser user;
            int num = 0;
        };
        QList<Row> rows;
        for (qint64 uid : painterIds()) {
            const QList<Painting> works = worksOf(uid);
            rows << Row{Catalogue::instance().user(uid), *type == 1 ? likesOf(works) : int(works.size())};
        }
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.num > b.num; });
        QJsonArray data;
        for (int i = 0; i < rows.size(); ++i)
            data.append(QJsonObject{
                {"id", rows[i].user.uid},
                {"avatar",
                 demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(rows[i].user.uid), 120, 120)},
                {"nickname", rows[i].user.nickname},
                {"num", rows[i].num},
                {"ranking", i + 1}});
        demo::sendOk(res, data);
    });

    // An application for the painter role: a protected multipart write with
    // `content`, `phone` and at least four pictures "upfile[0]" ….
    server.Post("/user/applyPainting", [](const httplib::Request& req, httplib::Response& res) {
        if (demo::param(req, "t").isEmpty() && !req.has_file("t"))
            return demo::sendError(res, QStringLiteral("请求已失效，请重试"));
        if (formValue(req, "content").isEmpty() || formValue(req, "phone").isEmpty())
            return demo::sendError(res, QStringLiteral("请填写申请说明和手机号"));
        int pictures = 0;
        while (req.has_file(QStringLiteral("upfile[%1]").arg(pictures).toStdString()) &&
               !req.get_file_value(QStringLiteral("upfile[%1]").arg(pictures).toStdString()).content.empty())
            ++pictures;
        if (pictures < 4) return demo::sendError(res, QStringLiteral("请至少上传四张作品"));
        demo::sendJson(res, {{"code", 1}, {"msg", QStringLiteral("申请成功")}});
    });

    // A like of an album of the album list; the list's entries are the feed's
    // paintings, so the like is the painting's.
    server.Post("/painting/liked", [](const httplib::Request& req, httplib::Response& res) {
        const QString ak = demo::accessKey(req);
        if (ak.isEmpty()) return demo::sendError(res, QStringLiteral("请先登录"));
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        const auto type = demo::intParam(req, "type", &ok);
        const QString liked = demo::param(req, "liked");
        if (!ok || !id || type != kPaintingLikeType || (liked != "1" && liked != "0"))
            return demo::sendError(res, QStringLiteral("参数错误"));
        const auto painting = Gallery::instance().find(*id);
        if (!painting) return demo::sendError(res, QStringLiteral("画集不存在"));
        VisitorState::instance().setLiked(ak, kPaintingLikeType, painting->id, liked == "1");
        demo::sendJson(
            res,
            {{"code", 1}, {"msg", liked == "1" ? QStringLiteral("点赞成功") : QStringLiteral("已取消点赞")}});
    });

    // An application for an account by e-mail (web host). The screen shows
    // the `msg` of every answer, accepted or not.
    server.Post("/api/applyUser", [](const httplib::Request& req, httplib::Response& res) {
        static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        const QString email = demo::param(req, "email").trimmed();
        if (!address.match(email).hasMatch()) return demo::sendError(res, QStringLiteral("邮箱格式不正确"));
        demo::sendJson(res, {{"code", 1}, {"msg", QStringLiteral("申请已提交，请留意邮箱")}});
    });
}
