// The daily wall and the news.
#include "Catalogue.h"
#include "DemoApi.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <mutex>

namespace {

using demo::Catalogue;
using demo::Context;
using demo::VisitorState;

constexpr int kDailyLikeType = 3;

struct Post {
    qint64 id = 0;
    qint64 uid = 0;
    QString nickname;
    QString content;
    demo::Picture picture;
    qint64 createTime = 0;
    int type = 0;
    int likes = 0; // of other users
    int comments = 0;
};

// The sample posts, newest first; posts sent from the app join at the top.
class Wall {
public:
    static Wall& instance() {
        static Wall wall;
        return wall;
    }
    QList<Post> posts() const {
        std::lock_guard lock(m_mutex);
        return m_posts;
    }
    qint64 now() const { return m_now; }

private:
    Wall() : m_now(QDateTime::currentSecsSinceEpoch()) {
        static const char* const texts[] = {
            "周末的#漫展#终于去了，人超多！",
            "新做的道具服，求评价 ＃cosplay＃",
            "家里的主子今天也很可爱 ＃猫＃",
            "入手了一批周边，开心",
            "这一集的作画太稳了 #番剧# 推荐大家补",
            "吐槽一下今天的更新……",
            "画了一张练习，#漫展# 上见",
            "CP 粮自产自销",
            "下雨天适合在家看番 #番剧#",
            "",
            "猫猫晒太阳 #猫# 和 #日常#",
            "第一次出 COS，紧张 #cosplay#",
        };
        const auto& users = Catalogue::instance().users;
        const int sizes[][2] = {{600, 800}, {800, 600}, {640, 1200}, {750, 750}, {900, 500}, {500, 700}};
        for (int i = 0; i < 36; ++i) {
            Post p;
            p.id = 3600 - i;
            const demo::DemoUser& u = users.at(i % users.size());
            p.uid = u.uid;
            p.nickname = u.nickname;
            p.content = QString::fromUtf8(texts[i % std::size(texts)]);
            const auto& s = sizes[i % std::size(sizes)];
            p.picture = {QStringLiteral("daily-%1").arg(p.id), s[0], s[1]};
            // Spread over about forty days, the newest a few hours old.
            p.createTime = m_now - 3 * 3600 - qint64(i) * 27 * 3600;
            p.type = i % 7;
            p.likes = (i * 37) % 90;
            p.comments = (i * 13) % 30;
            m_posts.append(p);
        }
    }
    mutable std::mutex m_mutex;
    QList<Post> m_posts;
    qint64 m_now;
};

QJsonObject postJson(const Context& ctx, const Post& p, const QString& ak) {
    const bool liked = VisitorState::instance().liked(ak, kDailyLikeType, p.id);
    return {{"id", p.id},
            {"picture", p.picture.url(ctx)},
            {"createTime", p.createTime},
            {"uid", p.uid},
            {"avatar", p.uid % 5 == 0
                           ? QString()
                           : demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(p.uid), 120, 120)},
            {"nickname", p.nickname},
            {"content", p.content},
            {"liked", liked ? 1 : 0},
            {"likedNum", p.likes + (liked ? 1 : 0)},
            {"comments", p.comments},
            {"type", QString::number(p.type)}};
}

bool hasTopic(const QString& content, const QString& topic) {
    const QRegularExpression re(QStringLiteral("[#＃]%1[#＃]").arg(QRegularExpression::escape(topic)),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(content).hasMatch();
}

// Ten posts after the one `lastId` names (from the top without it).
void sendPage(httplib::Response& res, const Context& ctx, const httplib::Request& req,
              const QList<Post>& posts) {
    bool ok = true;
    const auto lastId = demo::intParam(req, "lastId", &ok);
    if (!ok) return demo::sendError(res, QStringLiteral("参数错误"));
    const QString ak = demo::accessKey(req);
    QJsonArray data;
    for (const Post& p : posts) {
        if (lastId && p.id >= *lastId) continue;
        data.append(postJson(ctx, p, ak));
        if (data.size() == demo::kPageSize) break;
    }
    demo::sendOk(res, data);
}

} // namespace

DEMO_ROUTES(daily_news) {
    // Posts of one type (0: every post), or of one topic.
    server.Get("/Daily/all", [ctx](const httplib::Request& req, httplib::Response& res) {
        const QString topic = demo::param(req, "topic");
        bool ok = true;
        const qint64 type = demo::intParam(req, "type", &ok).value_or(0);
        if (!ok) return demo::sendError(res, QStringLiteral("参数错误"));
        QList<Post> posts;
        for (const Post& p : Wall::instance().posts()) {
            if (!topic.isEmpty() ? hasTopic(p.content, topic) : (type == 0 || p.type == type))
                posts.append(p);
        }
        sendPage(res, ctx, req, posts);
    });

    server.Get("/Daily/wall", [ctx](const httplib::Request& req, httplib::Response& res) {
        sendPage(res, ctx, req, Wall::instance().posts());
    });

    // The most liked posts of the last day, week or month.
    server.Get("/Daily/leaderboard", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const qint64 period = demo::intParam(req, "leaderboard", &ok).value_or(0);
        if (!ok || period < 1 || period > 3) return demo::sendError(res, QStringLiteral("参数错误"));
        const qint64 span = period == 1 ? 86400 * 2 : period == 2 ? 86400 * 7 : 86400 * 30;
        QList<Post> posts;
        for (const Post& p : Wall::instance().posts())
            if (p.createTime >= Wall::instance().now() - span) posts.append(p);
        std::stable_sort(posts.begin(), posts.end(),
                         [](const Post& a, const Post& b) { return a.likes > b.likes; });
        const QString ak = demo::accessKey(req);
        QJsonArray data;
        for (const Post& p : posts.mid(0, 20))
            data.append(postJson(ctx, p, ak));
        demo::sendOk(res, data);
    });
}
