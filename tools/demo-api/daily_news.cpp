// The daily wall and the news.
#include "Catalogue.h"
#include "DemoApi.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <mutex>
#include <optional>

namespace {

using demo::Catalogue;
using demo::Context;
using demo::VisitorState;

// The type under which VisitorState records likes of daily posts; postJson looks a like up with it
// and the post id.
constexpr int kDailyLikeType = 3;
// The type of the comment threads of daily posts: /Daily/post opens one under it and postJson
// counts its comments.
constexpr int kDailyCommentType = 3;

// One post of the wall; createTime is in seconds since the epoch, and the seed posts use types 0
// to 6.
struct Post {
    qint64 id = 0;
    qint64 uid = 0;
    QString nickname;
    QString content;
    demo::Picture picture;
    qint64 createTime = 0;
    int type = 0;
    int likes = 0; // of other users
};

// The sample posts, newest first; posts sent from the app join at the top.
class Wall {
public:
    // One wall per process, built on first use; the constructor takes each index modulo the number
    // of catalogue users, so at least one user must be loaded by then.
    static Wall& instance() {
        static Wall wall;
        return wall;
    }
    // Returns a copy taken under the lock, so routes can walk and filter it without holding the
    // mutex while other requests add or remove posts.
    QList<Post> posts() const {
        std::lock_guard lock(m_mutex);
        return m_posts;
    }
    // The time the wall was built, not the current time; the seed posts' ages and the leaderboard
    // windows are measured from it.
    qint64 now() const { return m_now; }
    // A post sent from the app goes to the top; its picture is kept to be served.
    Post add(Post post, const QByteArray& jpeg) {
        std::lock_guard lock(m_mutex);
        // The newest post is first, so one more than its id is above every id in the list: after
        // the seed posts the first app post gets 3601, and on an empty wall a post gets 1.
        post.id = m_posts.isEmpty() ? 1 : m_posts.first().id + 1;
        post.createTime = QDateTime::currentSecsSinceEpoch();
        // Keyed by the new id so that /daily-pictures can serve the uploaded bytes back.
        m_pictures.insert(post.id, jpeg);
        m_posts.prepend(post);
        return post;
    }
    // Linear search; it returns a copy, so the caller keeps the post after the lock is released.
    std::optional<Post> find(qint64 id) const {
        std::lock_guard lock(m_mutex);
        for (const Post& p : m_posts)
            if (p.id == id) return p;
        return std::nullopt;
    }
    // Removes a post of `uid`; false when there is none.
    bool remove(qint64 id, qint64 uid) {
        std::lock_guard lock(m_mutex);
        for (qsizetype i = 0; i < m_posts.size(); ++i) {
            // Both must match, so another user's post with this id is left alone and the route
            // reports failure.
            if (m_posts[i].id != id || m_posts[i].uid != uid) continue;
            m_posts.removeAt(i);
            return true;
        }
        return false;
    }
    // Only add() stores bytes, so this is empty for every seed post and the picture route then
    // answers 404.
    QByteArray picture(qint64 id) const {
        std::lock_guard lock(m_mutex);
        return m_pictures.value(id);
    }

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
        // The seed posts cycle through the catalogue users in order.
        const auto& users = Catalogue::instance().users;
        // Width and height pairs, cycled post by post, giving portrait, landscape and square
        // pictures.
        const int sizes[][2] = {{600, 800}, {800, 600}, {640, 1200}, {750, 750}, {900, 500}, {500, 700}};
        // 36 posts with ids 3600 down to 3565, appended so the list stays newest first with
        // falling ids.
        for (int i = 0; i < 36; ++i) {
            Post p;
            p.id = 3600 - i;
            const demo::DemoUser& u = users.at(i % users.size());
            p.uid = u.uid;
            p.nickname = u.nickname;
            // Some posts are the demo painter's account's own, for its daily page.
            if (i % 9 == 4) {
                // Indices 4, 13, 22 and 31 (ids 3596, 3587, 3578 and 3569) go to uid 10001, giving
                // that account four posts.
                p.uid = 10001;
                p.nickname = QStringLiteral("雾屿旅人");
            }
            // The texts repeat every twelve posts; some carry topic tags in half-width or
            // full-width marks, and hasTopic accepts either.
            p.content = QString::fromUtf8(texts[i % std::size(texts)]);
            const auto& s = sizes[i % std::size(sizes)];
            // The seed names a generated picture of these dimensions: post 3600 gets daily-3600 at
            // 600 by 800.
            p.picture = {QStringLiteral("daily-%1").arg(p.id), s[0], s[1]};
            // Spread over about forty days, the newest a few hours old.
            p.createTime = m_now - 3 * 3600 - qint64(i) * 27 * 3600;
            // Types run 0 to 6 in turn and likes stay between 0 and 89: i = 3 (id 3597) has 111
            // mod 90 = 21 likes.
            p.type = i % 7;
            p.likes = (i * 37) % 90;
            m_posts.append(p);
        }
    }
    // Guards m_posts and m_pictures; it is mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    QList<Post> m_posts;
    QHash<qint64, QByteArray> m_pictures;
    qint64 m_now;
};

// App posts are served by this process by id; w, h and s only fill the shape that the picture
// route's pattern requires. An 800 by 600 upload as post 3601 gives
// .../daily-pictures/3601_w800_h600_s120000.jpg.
QString pictureOf(const Context& ctx, const Post& p) {
    if (p.picture.seed.startsWith(QLatin1String("posted-")))
        return QStringLiteral("%1/daily-pictures/%2_w%3_h%4_s%5.jpg")
            .arg(ctx.base)
            .arg(p.id)
            .arg(p.picture.w)
            .arg(p.picture.h)
            .arg(p.picture.w * p.picture.h / 4);
    // Seed posts use the shared picture scheme of demo::Picture.
    return p.picture.url(ctx);
}

QJsonObject postJson(const Context& ctx, const Post& p, const QString& ak) {
    // The like is looked up per access key, so the same post can show as liked to one visitor and
    // not to another.
    const bool liked = VisitorState::instance().liked(ak, kDailyLikeType, p.id);
    // Users whose uid is a multiple of five get an empty avatar; likedNum is the stored count of
    // others' likes plus the visitor's own.
    return {{"id", p.id},
            {"picture", pictureOf(ctx, p)},
            {"createTime", p.createTime},
            {"uid", p.uid},
            {"avatar", p.uid % 5 == 0
                           ? QString()
                           : demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(p.uid), 120, 120)},
            {"nickname", p.nickname},
            {"content", p.content},
            {"liked", liked ? 1 : 0},
            {"likedNum", p.likes + (liked ? 1 : 0)},
            // What the post's thread holds for this visitor.
            {"comments", demo::commentCount(ak, kDailyCommentType, QString::number(p.id))},
            {"type", QString::number(p.type)}};
}

// The signed-in visitor's user id, read from the form of the demo's access keys.
qint64 visitorUid(const httplib::Request& req) {
    // The whole key must be AK, digits, a dash and lowercase hex: AK10001-3fa9 gives 10001. Any
    // other key, or none, gives 0, which the routes treat as not signed in.
    static const QRegularExpression form(QStringLiteral("^AK(\\d+)-[0-9a-f]+$"));
    const auto match = form.match(demo::accessKey(req));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// A post as its detail page reads it, with up to seven of those who liked it.
QJsonObject detailJson(const Context& ctx, const Post& p, const QString& ak) {
    // Built from the list form and then reshaped for the detail page: id becomes oid, uid is
    // copied as author, and comments and type are dropped.
    QJsonObject post = postJson(ctx, p, ak);
    post.remove("id");
    post.remove("comments");
    post.remove("type");
    post.insert("oid", p.id);
    post.insert("author", p.uid);
    const auto& users = Catalogue::instance().users;
    QJsonArray likers;
    // Capped by the like count and by id % 8, so at most seven are shown: post 3597 with 21 likes
    // shows min(21, 5) = 5 likers.
    const int shown = std::min<int>(p.likes, int(p.id % 8));
    for (int i = 0; i < shown; ++i) {
        // Likers are catalogue users taken in order from an offset given by the post id, so the
        // same post always shows the same avatars.
        const demo::DemoUser& u = users.at((p.id + i) % users.size());
        likers.append(
            QJsonObject{{"avatar", demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(u.uid), 120, 120)},
                        {"role", u.painter ? "painter" : "user"}});
    }
    post.insert("likedUsers", likers);
    return post;
}

bool hasTopic(const QString& content, const QString& topic) {
    // Either a half-width # or a full-width ＃ may open or close the tag, case is ignored, and the
    // topic is escaped so it matches literally: cosplay matches #COSPLAY# and ＃cosplay＃.
    const QRegularExpression re(QStringLiteral("[#＃]%1[#＃]").arg(QRegularExpression::escape(topic)),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(content).hasMatch();
}

// Ten posts after the one `lastId` names (from the top without it).
void sendPage(httplib::Response& res, const Context& ctx, const httplib::Request& req,
              const QList<Post>& posts) {
    bool ok = true;
    // A lastId that is not a number is refused; an absent one starts the page at the top.
    const auto lastId = demo::intParam(req, "lastId", &ok);
    if (!ok) return demo::sendError(res, QStringLiteral("参数错误"));
    const QString ak = demo::accessKey(req);
    QJsonArray data;
    for (const Post& p : posts) {
        // This relies on the list being ordered by falling id: every post up to and including
        // lastId is skipped, and the page starts with the next older one.
        if (lastId && p.id >= *lastId) continue;
        data.append(postJson(ctx, p, ak));
        // Stops at a full page; the last page may be short, and a page after it is empty.
        if (data.size() == demo::kPageSize) break;
    }
    demo::sendOk(res, data);
}

} // namespace

// ------------------------------------------------------------ news

namespace {

struct NewsArticle {
    qint64 id = 0;
    QString title;
    QString category;
};

// A day of the news feed or, when ad is set, an advertisement tile with no articles.
struct NewsGroup {
    qint64 time = 0; // the day, seconds since 1970
    bool ad = false;
    qint64 id = 0;
    QList<NewsArticle> articles;
};

// Eighteen days of articles, the newest first, with an advertisement after
// every fifth day: three pages of seven groups, then nothing.
const QList<NewsGroup>& newsGroups() {
    // Built once, on the first call, so the days stay fixed from that moment for the rest of the
    // process.
    static const QList<NewsGroup> groups = [] {
        static const char* const categories[] = {"动画情报", "漫画情报", "声优动态", "新番相关",
                                                 "日常杂谈", "有爱周边", "原创文章", "真人影视",
                                                 "游戏相关", "COS鉴赏",  "小说文库", "次元活动"};
        static const char* const titles[] = {"本季新番观看指南", "连载漫画迎来完结",     "声优见面会回顾",
                                             "新番定档消息",     "周末杂谈：追番的快乐", "新周边开订",
                                             "原创短篇连载开始", "真人版定妆照公开",     "新作游戏试玩报告",
                                             "COS 作品精选",     "轻小说新卷发售",       "同人展活动预告"};
        QList<NewsGroup> out;
        // Midnight UTC of the current day, found by cutting the time down to whole days of 86400
        // seconds.
        const qint64 today = QDateTime::currentSecsSinceEpoch() / 86400 * 86400;
        qint64 articleId = 7000;
        // Articles per day cycle through 2, 3 and 4, giving 54 articles with ids 7000 to 7053.
        for (int day = 0; day < 18; ++day) {
            NewsGroup g;
            g.time = today - qint64(day) * 86400;
            g.id = 100 + day;
            const int n = 2 + day % 3;
            for (int i = 0; i < n; ++i) {
                // Title and category share an index, so each title always comes with the same
                // category.
                const int k = int(articleId % 12);
                g.articles.append(
                    {articleId, QString::fromUtf8(titles[k]), QString::fromUtf8(categories[k])});
                ++articleId;
            }
            out.append(g);
            // After days 4, 9 and 14 come three ad tiles, ids 904, 909 and 914, each with the time
            // of the day it follows: 21 entries in all.
            if (day % 5 == 4) {
                NewsGroup a;
                a.ad = true;
                a.id = 900 + day;
                a.time = g.time;
                out.append(a);
            }
        }
        return out;
    }();
    return groups;
}

QJsonObject newsGroupJson(const Context& ctx, const NewsGroup& g) {
    // Ad tiles carry their time as create_time, while article groups carry it as time.
    if (g.ad)
        return {{"type", "post_ad"},
                {"id", g.id},
                {"url", ctx.base + "/web/share-demo.html"},
                {"create_time", g.time},
                {"coverImage", demo::pictureUrl(ctx, QStringLiteral("news-ad-%1").arg(g.id), 700, 120)}};
    QJsonArray list;
    for (const NewsArticle& a : g.articles)
        list.append(
            QJsonObject{{"id", a.id},
                        {"title", a.title},
                        {"coverImage", demo::pictureUrl(ctx, QStringLiteral("news-%1").arg(a.id), 240, 160)},
                        {"category", a.category}});
    return {{"type", "post"}, {"time", g.time}, {"id", g.id}, {"list", list}};
}

// The article of an id of the news lists, with a body of HTML: a picture, a
// link to a web page and a jump within the page.
std::optional<QJsonObject> newsArticleJson(const Context& ctx, const QString& id) {
    bool number = false;
    const qint64 wanted = id.toLongLong(&number);
    // Anything that is not a number, as well as zero and negative ids, gives no article.
    if (!number || wanted <= 0) return std::nullopt;
    // Ids outside the feed (those of the more-news lists, of carousels and
    // pushes) get an article of their own.
    NewsGroup other;
    // A made-up article is dated wanted % 20 days back: id 8095 is dated fifteen days before
    // today.
    other.time = QDateTime::currentSecsSinceEpoch() / 86400 * 86400 - (wanted % 20) * 86400;
    other.articles.append({wanted, QStringLiteral("雾屿资讯第 %1 期").arg(wanted),
                           newsGroups().first().articles.first().category});
    QList<NewsGroup> groups = newsGroups();
    // Appended last, so a feed article with the same id is found first and keeps its own title and
    // day.
    groups.append(other);
    for (const NewsGroup& g : std::as_const(groups)) {
        for (const NewsArticle& a : g.articles) {
            if (a.id != wanted) continue;
            const QString picture = demo::pictureUrl(ctx, QStringLiteral("news-body-%1").arg(a.id), 640, 400);
            // The single-argument arg calls fill %1 and then both %2 places; the last call fills
            // %3 with the picture and %4 with the repeated text.
            const QString body =
                QStringLiteral(
                    "<p>%1。本文为雾屿资讯的示例文章，编号 %2。</p>"
                    "<p><a href=\"#more\">跳到正文后半</a></p>"
                    "<p><img src=\"%3\" alt=\"\"></p>"
                    "<p>想了解更多，请访问<a href=\"https://example.com/news/%2\">官方网站</a>。</p>"
                    "<h2 id=\"more\">后半</h2><p>%4</p>")
                    .arg(a.title.toHtmlEscaped())
                    .arg(a.id)
                    .arg(picture, QStringLiteral("这里是正文的后半部分，介绍更多细节。").repeated(6));
            return QJsonObject{
                {"id", a.id},
                {"title", a.title},
                {"coverImage", demo::pictureUrl(ctx, QStringLiteral("news-%1").arg(a.id), 750, 446)},
                {"category", a.category},
                {"time", g.time},
                {"content", body},
                {"share_url", QStringLiteral("%1/web/share-demo.html?article=%2").arg(ctx.base).arg(a.id)}};
        }
    }
    return std::nullopt;
}

// The more-news lists by category, the newest first: recent news and
// featured topics (the game tab adds its own category here).
struct MoreArticle {
    qint64 id = 0;
    QString title;
    QString category;
    qint64 postTime = 0;
};

// Built afresh on each call from the current time; an unknown category gives an empty list.
QList<MoreArticle> moreArticles(const QString& cat) {
    static const char* const recentTitles[] = {"新番首播前瞻",     "人气漫画改编动画化", "声优生日会直播回顾",
                                               "剧场版票房破纪录", "年度动画人气投票",   "经典作品修复重映"};
    static const char* const topicTitles[] = {"专题：十年经典回顾", "专题：原画师访谈", "专题：同人展全攻略",
                                              "专题：手办收藏入门"};
    static const char* const categories[] = {"动画情报", "漫画情报", "声优动态",
                                             "新番相关", "COS鉴赏",  "有爱周边"};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QList<MoreArticle> out;
    if (cat == QStringLiteral("动漫资讯")) {
        // 23 recent articles with ids 8100 down to 8078, ninety minutes apart, the newest ten
        // minutes old.
        for (int i = 0; i < 23; ++i)
            out.append({8100 - i, QString::fromUtf8(recentTitles[i % 6]),
                        QString::fromUtf8(categories[i % 6]), now - qint64(i) * 5400 - 600});
    } else if (cat == QStringLiteral("游戏资讯")) {
        static const char* const gameTitles[] = {
            "开放世界游戏盘点", "像素风游戏推荐",     "游戏配乐赏析",    "经典游戏重制版汇总",
            "角色扮演游戏入门", "独立游戏开发者访谈", "卡牌游戏新手攻略"};
        // 14 game articles with ids 9114 down to 9101, two hours apart.
        for (int i = 0; i < 14; ++i)
            out.append({9114 - i, QString::fromUtf8(gameTitles[i % 7]), QStringLiteral("游戏相关"),
                        now - qint64(i) * 7200 - 1800});
    } else if (cat == QStringLiteral("LMR精品文章")) {
        // 14 featured topics with ids 8300 down to 8287, one day apart; their categories start two
        // places into the list.
        for (int i = 0; i < 14; ++i)
            out.append({8300 - i, QString::fromUtf8(topicTitles[i % 4]),
                        QString::fromUtf8(categories[(i + 2) % 6]), now - qint64(i) * 86400 - 3600});
    }
    return out;
}

} // namespace

// Counts every post of uid on the wall, seed posts and app posts alike, from a snapshot copy.
int demo::dailyPostCount(qint64 uid) {
    const QList<Post> posts = Wall::instance().posts();
    return int(std::count_if(posts.begin(), posts.end(), [uid](const Post& p) { return p.uid == uid; }));
}

DEMO_ROUTES(daily_news) {
    // Posts of one type (0: every post), or of one topic.
    server.Get("/Daily/all", [ctx](const httplib::Request& req, httplib::Response& res) {
        // A non-empty topic wins, and type is then ignored; type 0 or no type keeps every post.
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
        // The whole wall, newest first, paged like the filtered lists.
        sendPage(res, ctx, req, Wall::instance().posts());
    });

    // The most liked posts of the last day, week or month.
    server.Get("/Daily/leaderboard", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const qint64 period = demo::intParam(req, "leaderboard", &ok).value_or(0);
        if (!ok || period < 1 || period > 3) return demo::sendError(res, QStringLiteral("参数错误"));
        // Periods 1, 2 and 3 look back 2, 7 and 30 days from the time the wall was built.
        const qint64 span = period == 1 ? 86400 * 2 : period == 2 ? 86400 * 7 : 86400 * 30;
        QList<Post> posts;
        for (const Post& p : Wall::instance().posts())
            if (p.createTime >= Wall::instance().now() - span) posts.append(p);
        // Stable, so posts with equal likes stay newest first.
        std::stable_sort(posts.begin(), posts.end(),
                         [](const Post& a, const Post& b) { return a.likes > b.likes; });
        const QString ak = demo::accessKey(req);
        QJsonArray data;
        // At most twenty posts, with no paging.
        for (const Post& p : posts.mid(0, 20))
            data.append(postJson(ctx, p, ak));
        demo::sendOk(res, data);
    });

    // One user's posts, ten a page by `lastId`.
    server.Get("/daily/user", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto uid = demo::intParam(req, "id", &ok);
        // The user id is required; the filtered posts keep the wall's newest-first order, which
        // sendPage relies on.
        if (!ok || !uid) return demo::sendError(res, QStringLiteral("参数错误"));
        QList<Post> posts;
        for (const Post& p : Wall::instance().posts())
            if (p.uid == *uid) posts.append(p);
        sendPage(res, ctx, req, posts);
    });

    server.Get("/Daily/detail", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        if (!ok || !id) return demo::sendError(res, QStringLiteral("参数错误"));
        // An unknown or deleted id gets the not-found error.
        const auto post = Wall::instance().find(*id);
        if (!post) return demo::sendError(res, QStringLiteral("日常不存在"));
        demo::sendOk(res, detailJson(ctx, *post, demo::accessKey(req)));
    });

    // A post of the signed-in visitor's own goes for good.
    server.Post("/Daily/delete", [](const httplib::Request& req, httplib::Response& res) {
        const qint64 uid = visitorUid(req);
        if (!uid) return demo::sendError(res, QStringLiteral("请先登录"));
        // A missing or non-numeric id reads as 0, which no post has, so remove() fails and the
        // ownership error is sent.
        const qint64 id = demo::param(req, "id").toLongLong();
        if (!Wall::instance().remove(id, uid))
            return demo::sendError(res, QStringLiteral("只能删除自己的日常"));
        demo::sendJson(res, QJsonObject{{"code", 1}, {"msg", QStringLiteral("删除成功")}});
    });

    server.Post("/Daily/tipoff", [](const httplib::Request& req, httplib::Response& res) {
        // Only the presence of an id is checked; nothing is recorded.
        if (demo::param(req, "id").isEmpty()) return demo::sendError(res, QStringLiteral("参数错误"));
        demo::sendJson(res, QJsonObject{{"code", 1}, {"msg", QStringLiteral("举报成功")}});
    });

    // The news feed: day groups older than `lastTime` (the first page without
    // it), seven groups a page; the payload sits in `post`.`data`.
    server.Get("/api/news", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto lastTime = demo::intParam(req, "lastTime", &ok);
        if (!ok) return demo::sendError(res, QStringLiteral("参数错误"));
        QJsonArray data;
        // Without lastTime the first group opens the page; otherwise groups are skipped up to the
        // first article group older than lastTime, so an ad tile never opens a page.
        bool started = !lastTime;
        int articleGroups = 0;
        for (const NewsGroup& g : newsGroups()) {
            if (!started) {
                started = !g.ad && g.time < *lastTime;
                if (!started) continue;
            }
            // The page ends before the seventh article group, and ad tiles are not counted. With
            // each page's last group time as lastTime, the pages hold days 0–5 with ad 904, days
            // 6–11 with ad 909 and days 12–17 with ad 914, then nothing.
            if (!g.ad && ++articleGroups > 6) break;
            data.append(newsGroupJson(ctx, g));
        }
        demo::sendJson(res, QJsonObject{{"code", 1}, {"post", QJsonObject{{"data", data}}}});
    });

    // Articles of one category, ten a page after the one of `lastId`, then [].
    server.Get("/news/more", [ctx](const httplib::Request& req, httplib::Response& res) {
        const QString cat = demo::param(req, "cat");
        bool ok = true;
        const auto lastId = demo::intParam(req, "lastId", &ok);
        if (!ok) return demo::sendError(res, QStringLiteral("参数错误"));
        QJsonArray data;
        // Everything up to and including the article named by lastId is skipped; an id not in the
        // list gives an empty page.
        bool started = !lastId;
        for (const MoreArticle& a : moreArticles(cat)) {
            if (!started) {
                started = a.id == *lastId;
                continue;
            }
            data.append(QJsonObject{
                {"id", a.id},
                {"title", a.title},
                {"coverImage", demo::pictureUrl(ctx, QStringLiteral("news-more-%1").arg(a.id), 700, 300)},
                {"category", a.category},
                {"postTime", a.postTime}});
            // Recent news pages as 8100–8091, then 8090–8081, then 8080–8078, and lastId 8078
            // gives [].
            if (data.size() == 10) break;
        }
        demo::sendOk(res, data);
    });

    // One article of the news lists, on the web host.
    server.Get("/api/newsdetail", [ctx](const httplib::Request& req, httplib::Response& res) {
        // Trimmed so that spaces around the id still parse.
        const auto article = newsArticleJson(ctx, demo::param(req, "id").trimmed());
        if (!article) return demo::sendError(res, QStringLiteral("文章不存在"));
        demo::sendOk(res, *article);
    });

    // A post from the app: a protected write with its picture as "upfile".
    server.Post("/Daily/post", [ctx](const httplib::Request& req, httplib::Response& res) {
        const QString ak = demo::accessKey(req);
        // An empty key is refused before any upload is read.
        if (ak.isEmpty()) return demo::sendError(res, QStringLiteral("请先登录"));
        // The t field may arrive as a plain parameter or as a multipart part.
        if (demo::param(req, "t").isEmpty() && !req.has_file("t"))
            return demo::sendError(res, QStringLiteral("请求已失效，请重试"));
        if (!req.has_file("upfile")) return demo::sendError(res, QStringLiteral("请选择图片"));
        const QByteArray jpeg = QByteArray::fromStdString(req.get_file_value("upfile").content);
        // The upload is stored as sent; decoding it only proves it is an image and gives its size.
        const QImage image = QImage::fromData(jpeg);
        if (image.isNull()) return demo::sendError(res, QStringLiteral("图片无法识别"));
        // A multipart part wins over a plain parameter of the same name.
        auto field = [&req](const char* key) {
            if (req.has_file(key)) return QString::fromStdString(req.get_file_value(key).content);
            return demo::param(req, key);
        };
        Post p;
        // The visitor's own post; a key that names no user posts as the demo painter.
        p.uid = visitorUid(req);
        if (!p.uid) p.uid = 10001;
        // The account's profile nickname comes first; the catalogue entry is the fallback.
        const auto account = demo::accountProfile(ctx, p.uid, ak);
        p.nickname =
            account ? account->value("nickname").toString() : Catalogue::instance().user(p.uid).nickname;
        p.content = field("content");
        // A missing or non-numeric type reads as 0.
        p.type = field("type").toInt();
        // The posted- seed makes pictureOf point at this post's /daily-pictures URL.
        p.picture = {QStringLiteral("posted-"), image.width(), image.height()};
        // add() assigns the id and the time, so the returned copy is used rather than p.
        const Post added = Wall::instance().add(p, jpeg);
        // Opens the comment thread under the new id, which postJson then counts.
        demo::newThread(kDailyCommentType, QString::number(added.id));
        demo::sendJson(
            res, QJsonObject{{"code", 1}, {"msg", "发布成功"}, {"data", QJsonObject{{"id", added.id}}}});
    });

    // Only the id in the path is used; the size parts are matched and ignored.
    server.Get(R"(/daily-pictures/(\d+)_w\d+_h\d+_s\d+\.jpg)", [](const httplib::Request& req,
                                                                  httplib::Response& res) {
        const QByteArray jpeg = Wall::instance().picture(QString::fromStdString(req.matches[1]).toLongLong());
        if (jpeg.isEmpty()) {
            res.status = 404;
            return;
        }
        res.set_content(jpeg.toStdString(), "image/jpeg");
    });
}
