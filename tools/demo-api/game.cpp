// Games and activities: the daily guess-the-picture game and its leaderboard,
// the activity list and the activity quizzes.
#include "Catalogue.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUrlQuery>
#include <algorithm>
#include <mutex>
#include <optional>

namespace {

using demo::Context;

// ---------------------------------------------------------------- guess game

constexpr int kGuessChancesPerDay = 3;

// One question of the guess game; the answer goes to the client along with the options.
struct GuessQuestion {
    const char* seed; // the picture's name, drawn on it: it must not give the answer away
    const char* answer;
    const char* options[4]; // the answer among them
};

// Five questions, all of them sent whenever the visitor still has chances.
const GuessQuestion kGuessQuestions[] = {
    {"guess-1", "灯塔", {"灯塔", "风车", "钟楼", "水塔"}},
    {"guess-2", "港口", {"湖泊", "港口", "沙漠", "雪山"}},
    {"guess-3", "黄昏", {"清晨", "正午", "黄昏", "深夜"}},
    {"guess-4", "森林", {"草原", "竹林", "花园", "森林"}},
    {"guess-5", "城市", {"城市", "村庄", "古镇", "工地"}},
};

// A visitor's day: the chances left and whether the day was passed.
struct GuessDay {
    // The day the record belongs to; with() replaces a record from any other day.
    QDate day;
    int chances = kGuessChancesPerDay;
    bool passed = false;
};

// Guess records by access key, all kept under one mutex.
class GuessState {
public:
    static GuessState& instance() {
        static GuessState s;
        return s;
    }
    // Runs `f` on the visitor's record of today, under the lock.
    template <class F> auto with(const QString& ak, F f) {
        // f runs while the lock is held, so it must not call with() again: std::mutex is not
        // recursive and the request would hang.
        std::lock_guard<std::mutex> lock(m_mutex);
        // operator[] creates a record for a key seen for the first time, so plain reads create one
        // too.
        GuessDay& d = m_days[ak];
        const QDate today = QDate::currentDate();
        // The first access on a new local calendar day starts over with three chances and the day
        // not passed.
        if (d.day != today) d = GuessDay{today};
        return f(d);
    }

private:
    std::mutex m_mutex;
    QHash<QString, GuessDay> m_days; // by access key; "" is the one visitor without one
};

} // namespace

// Reading today's state also starts today's record, through with().
bool demo::guessPassedToday(const QString& ak) {
    return GuessState::instance().with(ak, [](GuessDay& d) { return d.passed; });
}

namespace {

// The reward album: the newest album of the catalogue.
qint64 rewardAlbumId() {
    // Album 1 when the catalogue has no albums.
    const auto& albums = demo::Catalogue::instance().albums;
    return albums.isEmpty() ? 1 : albums.first().id;
}

QJsonArray guessQuestions(const Context& ctx) {
    QJsonArray out;
    for (const GuessQuestion& q : kGuessQuestions) {
        QJsonArray options;
        for (const char* o : q.options)
            options.append(QString::fromUtf8(o));
        // The image is the question's seed picture at 710 by 500.
        out.append(QJsonObject{{"answer", QString::fromUtf8(q.answer)},
                               {"image", demo::pictureUrl(ctx, QString::fromLatin1(q.seed), 710, 500)},
                               {"option", options}});
    }
    return out;
}

void guessRoutes(demo::Routes& server, const Context& ctx) {
    // Without `result`: the day's state and questions. `result`=0 spends a
    // chance (a wrong answer); `result`=1 passes the day and names the reward.
    server.Get("/api/guess", [ctx](const httplib::Request& req, httplib::Response& res) {
        const QString ak = demo::accessKey(req);
        bool ok = true;
        // result must be absent, 0 or 1; any other value or a non-number is refused before the
        // state is touched.
        const auto result = demo::intParam(req, "result", &ok);
        if (!ok || (result && *result != 0 && *result != 1)) {
            demo::sendError(res, QStringLiteral("参数错误"));
            return;
        }
        QJsonObject body = GuessState::instance().with(ak, [&](GuessDay& day) {
            if (!result) {
                // Without result, a passed day reports the reward album; otherwise the chances
                // left, with the questions only while a chance remains.
                if (day.passed) return QJsonObject{{"code", 1}, {"result", true}, {"id", rewardAlbumId()}};
                return QJsonObject{{"code", 1},
                                   {"result", false},
                                   {"chance", day.chances},
                                   {"data", day.chances > 0 ? guessQuestions(ctx) : QJsonArray()}};
            }
            if (*result == 0) {
                // A wrong answer never takes the chances below zero: three wrong answers leave 2,
                // 1 and 0, and a fourth still reports 0.
                if (day.chances > 0) --day.chances;
                return QJsonObject{{"code", 1}, {"chance", day.chances}};
            }
            // Passing is refused only when no chances remain and the day was not already passed;
            // passing again is accepted and spends nothing.
            if (day.chances < 1 && !day.passed)
                return QJsonObject{{"code", 0}, {"msg", QStringLiteral("今天的机会用完了")}};
            day.passed = true;
            return QJsonObject{{"code", 1}, {"result", true}, {"id", rewardAlbumId()}};
        });
        demo::sendJson(res, body);
    });
}

// ---------------------------------------------------------------- activities

struct DemoActivity {
    qint64 id;
    const char* title;
    int status; // 1 running, 0 ended, 2 coming
    int type;   // 1 to 5
};

// Newest first, as the list shows them; 12 is the activity of the albums
// carousel.
const DemoActivity kActivities[] = {
    {12, "春日插画大赛", 1, 1}, {11, "猜谜：动画台词", 1, 2}, {10, "新番祝福墙", 2, 3},
    {9, "晒出你的手办", 1, 4},  {8, "人气角色排行", 0, 5},    {7, "夏日同人祭", 0, 1},
    {6, "猜谜：名场面", 0, 2},  {5, "声优生日祝福", 1, 3},    {4, "我的cos日常", 2, 4},
    {3, "年度番剧投票", 0, 5},  {2, "国庆壁纸征集", 0, 1},    {1, "第一届猜谜大会", 0, 2},
};
// The page size of /Activity/all: the first page holds ids 12 to 5, and lastId 5 gives ids 4 to 1.
constexpr int kActivityPageSize = 8;

// The list form of an activity; activityDetail adds the rule, likes and attr.
QJsonObject activityItem(const Context& ctx, const DemoActivity& a) {
    return {{"id", a.id},
            {"title", QString::fromUtf8(a.title)},
            {"image", demo::pictureUrl(ctx, QStringLiteral("activity-%1").arg(a.id), 750, 375)},
            {"status", a.status}};
}

// Question sets of the quizzes, by id.
const QHash<qint64, QStringList>& questionSets() {
    // Sets 31, 32 and 33 hold three, four and five questions; activityAttr maps the quiz
    // activities to them.
    static const QHash<qint64, QStringList> sets{
        {31,
         {"“我要成为海贼王的男人”出自哪部动画？", "“真相只有一个”是谁的口头禅？",
          "“燃烧吧，小宇宙”出自哪部作品？"}},
        {32,
         {"哪部作品的主角是一只黄色电气鼠？", "“奥义·螺旋丸”属于哪位角色？", "哪部动画讲述了调查兵团的故事？",
          "“我是要成为火影的男人”是谁说的？"}},
        {33,
         {"“这就是青春啊”出自哪部作品？", "哪部动画的舞台是一座魔法学校？", "“吃我一记”是哪位角色的台词？",
          "哪部作品里有会说话的猫老师？", "“人类的赞歌就是勇气的赞歌”出自哪部作品？"}},
    };
    return sets;
}

// Every value of a repeated form field, in order. The HTTP library's own
// parameters keep one of several equal fields (two answers that are the
// same text would count once), so the body is read here.
QStringList formValues(const httplib::Request& req, const QString& key) {
    // The raw body is parsed as a URL-encoded form, so a multipart body yields no values.
    QByteArray body = QByteArray::fromStdString(req.body);
    // Form encoding writes spaces as +, which QUrlQuery keeps as +; turning them into %20 first
    // makes them decode as spaces.
    body.replace('+', "%20");
    QStringList out;
    for (const auto& [k, v] : QUrlQuery(QString::fromLatin1(body)).queryItems(QUrl::FullyDecoded))
        if (k == key) out << v;
    return out;
}

void activityRoutes(demo::Routes& server, const Context& ctx) {
    // The activity list, 8 a page; a later page names the last activity held.
    server.Get("/Activity/all", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto lastId = demo::intParam(req, "lastId", &ok);
        if (!ok) return demo::sendError(res, QStringLiteral("参数错误"));
        QJsonArray data;
        // An unknown lastId skips every activity and gives an empty page.
        bool after = !lastId;
        for (const DemoActivity& a : kActivities) {
            if (!after) {
                after = a.id == *lastId;
                continue;
            }
            data.append(activityItem(ctx, a));
            if (data.size() == kActivityPageSize) break;
        }
        demo::sendOk(res, data);
    });

    server.Get("/activity/guessquestion", [](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        // An id outside the three sets gets the not-found error.
        if (!ok || !id || !questionSets().contains(*id))
            return demo::sendError(res, QStringLiteral("题目不存在"));
        demo::sendOk(res, QJsonArray::fromStringList(questionSets().value(*id)));
    });

    // The answers of a quiz, through the protected write: every question
    // needs an answer.
    server.Post("/activity/guessanswer", [](const httplib::Request& req, httplib::Response& res) {
        // Here t is read only as a form parameter.
        if (demo::param(req, "t").isEmpty()) return demo::sendError(res, QStringLiteral("请求无效"));
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        if (!ok || !id || !questionSets().contains(*id))
            return demo::sendError(res, QStringLiteral("题目不存在"));
        const QStringList answers = formValues(req, "answer[]");
        // Complete means exactly one non-blank answer per question, so set 32 needs four, and an
        // answer of only whitespace counts as blank. What the answers say is not checked.
        const bool complete = answers.size() == questionSets().value(*id).size() &&
                              std::none_of(answers.begin(), answers.end(),
                                           [](const QString& a) { return a.trimmed().isEmpty(); });
        if (!complete) return demo::sendError(res, QStringLiteral("还有题目没有作答哦"));
        demo::sendJson(res, {{"code", 1}, {"msg", QStringLiteral("提交成功")}});
    });
}

// ---------------------------------------------------------------- activity detail

// Who likes which activity, per visitor.
class ActivityLikes {
public:
    static ActivityLikes& instance() {
        static ActivityLikes likes;
        return likes;
    }
    bool liked(const QString& ak, qint64 aid) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // value() does not insert, so reading the like of an unseen key adds nothing.
        return m_liked.value(ak).contains(aid);
    }
    void toggle(const QString& ak, qint64 aid) {
        std::lock_guard<std::mutex> lock(m_mutex);
        QSet<qint64>& mine = m_liked[ak];
        // remove() reports whether the like was there, so a second toggle undoes the first.
        if (!mine.remove(aid)) mine.insert(aid);
    }

private:
    std::mutex m_mutex;
    QHash<QString, QSet<qint64>> m_liked;
};

// Returns a pointer into the static table, valid for the whole run, or nullptr for an unknown id.
const DemoActivity* findActivity(qint64 id) {
    for (const DemoActivity& a : kActivities)
        if (a.id == id) return &a;
    return nullptr;
}

// Prize winners of the type-1 activities: seven, three, none.
int winnerCount(qint64 id) {
    // Ids 12 and 7 are both type-1 activities; the winners are drawn in /activity/leaderboard.
    return id == 12 ? 7 : id == 7 ? 3 : 0;
}

// What the activity's action needs: a question set, the text a daily post
// starts with, or the activity's page.
QString activityAttr(const Context& ctx, const DemoActivity& a) {
    switch (a.type) {
    case 2:
        // Quiz activities name their question set: 11 gives 31, 6 gives 32, and 1 falls to 33.
        return QString::number(a.id == 11 ? 31 : a.id == 6 ? 32 : 33);
    case 4:
        // The tag in this text is one that hasTopic matches, so a daily post that starts with it
        // shows under the cosplay topic of /Daily/all.
        return QStringLiteral("#cosplay# ");
    default:
        // Types 1, 3 and 5 open their own page, and activityPageRoutes serves exactly those types.
        return QStringLiteral("%1/web/activity-%2.html").arg(ctx.base).arg(a.id);
    }
}

QJsonObject activityDetail(const Context& ctx, const DemoActivity& a, bool liked) {
    const QString title = QString::fromUtf8(a.title);
    // Type-1 contests get the tiered prize text; the others get the badge text.
    const QString prize = a.type == 1
                              ? QStringLiteral("一等奖：数位板一块；二等奖：画集三本；参与奖：限定头像框。")
                              : QStringLiteral("参与即可获得活动徽章，幸运参与者将获得周边礼包。");
    // Title and prize are HTML-escaped before they go into the rule markup.
    const QString rule =
        QStringLiteral("<h3>%1</h3><p><b>奖品</b>：%2</p><p><b>规则</b>：活动期间每人可参加一次，"
                       "结果以活动结束时为准。</p>")
            .arg(title.toHtmlEscaped(), prize.toHtmlEscaped());
    return {{"id", a.id},
            {"title", title},
            {"image", demo::pictureUrl(ctx, QStringLiteral("activity-%1").arg(a.id), 750, 375)},
            {"status", a.status},
            {"rule", rule},
            {"prize", prize},
            {"createTime", 1'700'000'000 - a.id * 86'400},
            {"prizeUser", QJsonArray{}},
            {"like", 100 + a.id * 7 + (liked ? 1 : 0)},
            {"liked", liked ? 1 : 0},
            {"attr", activityAttr(ctx, a)},
            {"shareUrl", QStringLiteral("%1/web/activity-%2.html").arg(ctx.base).arg(a.id)},
            {"type", a.type}};
}

void activityDetailRoutes(demo::Routes& server, const Context& ctx) {
    server.Get("/activity/detail", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        // A non-numeric, missing or unknown id all end in the same not-found error.
        const DemoActivity* a = ok && id ? findActivity(*id) : nullptr;
        if (!a) return demo::sendError(res, QStringLiteral("活动不存在"));
        // The like is looked up by access key; requests with an empty key all share one entry.
        const bool liked = ActivityLikes::instance().liked(demo::accessKey(req), a->id);
        demo::sendOk(res, activityDetail(ctx, *a, liked));
    });

    server.Get("/activity/leaderboard", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        const DemoActivity* a = ok && id ? findActivity(*id) : nullptr;
        if (!a) return demo::sendError(res, QStringLiteral("活动不存在"));
        const auto& users = demo::Catalogue::instance().users;
        QJsonArray winners;
        // The first winnerCount catalogue users in order, cycling when there are fewer; with no
        // users the list is empty.
        for (int i = 0; i < winnerCount(a->id) && !users.isEmpty(); ++i) {
            const demo::DemoUser& u = users.at(i % users.size());
            winners.append(QJsonObject{
                {"id", u.uid},
                {"nickname", u.nickname},
                {"avatar", demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(u.uid), 120, 120)}});
        }
        demo::sendOk(res, winners);
    });

    // Like and unlike are the same request: it turns the visitor's like over.
    server.Post("/api/updateActivityLike", [](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto aid = demo::intParam(req, "aid", &ok);
        if (!ok || !aid || !findActivity(*aid)) return demo::sendError(res, QStringLiteral("活动不存在"));
        // Each valid request flips the like, and both directions answer with the same message.
        ActivityLikes::instance().toggle(demo::accessKey(req), *aid);
        demo::sendJson(res, {{"code", 1}, {"msg", QStringLiteral("操作成功")}});
    });
}

// ---------------------------------------------------------------- game news

// Twelve days of game news, newest first, an advertisement tile after every
// third day; five article groups a page, paged by the last group's time.
constexpr int kGameNewsGroupsPerPage = 5;

QJsonArray gameNewsGroups(const Context& ctx, std::optional<qint64> lastTime) {
    static const char* const titles[] = {"新作游戏试玩报告",   "手游周年庆活动前瞻", "独立游戏推荐",
                                         "主机新作发售日公开", "游戏原声音乐会回顾", "人气游戏角色投票"};
    // Midnight UTC today, by whole days, worked out again on every request.
    const qint64 today = QDateTime::currentSecsSinceEpoch() / 86400 * 86400;
    QJsonArray out;
    int groups = 0;
    qint64 articleId = 8000;
    // All twelve days are walked on each call, whichever page is asked for.
    for (int day = 0; day < 12; ++day) {
        const qint64 time = today - qint64(day) * 86400;
        const int n = 2 + day % 3;
        QJsonArray list;
        // Ids are counted for every day, skipped days too, so an article keeps its id on every
        // page: day 0 holds 8000 and 8001, and day 1 holds 8002 to 8004.
        for (int i = 0; i < n; ++i, ++articleId)
            list.append(
                QJsonObject{{"id", articleId},
                            {"title", QString::fromUtf8(titles[articleId % 6])},
                            {"coverImage",
                             demo::pictureUrl(ctx, QStringLiteral("game-news-%1").arg(articleId), 240, 160)},
                            {"category", QStringLiteral("游戏相关")}});
        // Days not older than lastTime are skipped, but only after their ids are taken.
        if (lastTime && time >= *lastTime) continue;
        // Five article groups a page, ad tiles not counted: the pages hold days 0–4, 5–9 and
        // 10–11.
        if (groups == kGameNewsGroupsPerPage) break;
        ++groups;
        out.append(QJsonObject{{"type", "post"}, {"time", time}, {"id", 300 + day}, {"list", list}});
        // Ads follow days 2, 5, 8 and 11 on the same page as those days, with ids 952, 955, 958
        // and 961.
        if (day % 3 == 2)
            out.append(QJsonObject{
                {"type", "post_ad"},
                {"id", 950 + day},
                {"url", ctx.base + "/web/share-demo.html"},
                {"create_time", time},
                {"coverImage", demo::pictureUrl(ctx, QStringLiteral("game-ad-%1").arg(day), 700, 120)}});
    }
    return out;
}

void gameNewsRoutes(demo::Routes& server, const Context& ctx) {
    // Banners: an article's, then a page's (no article id).
    server.Get("/api/gamenews", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto lastTime = demo::intParam(req, "lastTime", &ok);
        if (!ok) return demo::sendError(res, QStringLiteral("参数错误"));
        // gid 8001 names an article; gid 0 with a url marks the banner that opens a page.
        const QJsonArray banners{
            QJsonObject{{"gid", 8001},
                        {"url", ""},
                        {"coverImage", demo::pictureUrl(ctx, QStringLiteral("game-banner-1"), 750, 375)},
                        {"title", QStringLiteral("手游周年庆活动前瞻")},
                        {"type", "post"}},
            QJsonObject{{"gid", 0},
                        {"url", ctx.base + "/web/share-demo.html"},
                        {"coverImage", demo::pictureUrl(ctx, QStringLiteral("game-banner-2"), 750, 375)},
                        {"title", QStringLiteral("游戏节专题页")},
                        {"type", "post"}}};
        // The banners are sent on every page, with or without lastTime.
        demo::sendJson(res, QJsonObject{{"code", 1},
                                        {"carousel", QJsonObject{{"data", banners}}},
                                        {"post", QJsonObject{{"data", gameNewsGroups(ctx, lastTime)}}}});
    });
}

// ---------------------------------------------------------------- leaderboard

void leaderboardRoutes(demo::Routes& server, const Context& ctx) {
    // Twenty ranked players and the visitor's own place: unranked (0) until
    // the visitor passes a day.
    server.Get("/api/guessLeaderboard", [ctx](const httplib::Request& req, httplib::Response& res) {
        static const char* const names[] = {"次元旅人", "画师小鹿", "番剧达人", "猫耳少女", "夜空之星",
                                            "樱花飘落", "像素勇者", "漫游者",   "橘子汽水", "月光骑士",
                                            "风之谷",   "星野",     "小太刀",   "白茶",     "阿狸",
                                            "雨宫",     "青鸟",     "黑猫",     "初音控",   "路人甲"};
        QJsonArray rank;
        // Fixed players 9001 to 9020, with passes falling by two from 40 to 2.
        for (int i = 0; i < 20; ++i)
            rank.append(QJsonObject{
                {"id", 9001 + i},
                {"avatar", demo::pictureUrl(ctx, QStringLiteral("avatar-guess-%1").arg(i + 1), 96, 96)},
                {"guess_pass", 40 - i * 2},
                {"nickname", QString::fromUtf8(names[i])},
                {"ranking", i + 1}});
        const QString ak = demo::accessKey(req);
        // Reading the state starts today's guess record for this key.
        const bool passed = GuessState::instance().with(ak, [](GuessDay& d) { return d.passed; });
        const QJsonObject user{{"id", 0},
                               {"avatar", demo::pictureUrl(ctx, QStringLiteral("avatar-guess-me"), 96, 96)},
                               {"guess_pass", passed ? 1 : 0},
                               {"nickname", ak.isEmpty() ? QStringLiteral("游客") : QStringLiteral("我")},
                               {"ranking", passed ? 21 : 0}};
        demo::sendJson(res, {{"code", 1}, {"user", user}, {"rank", rank}});
    });
}

// The web pages of the activities whose action is a page (types 1, 3 and 5).
// The page shows which client opened it (`os`); the access key it is given
// is never written into it.
void activityPageRoutes(demo::Routes& server) {
    server.Get(R"(/web/activity-(\d+)\.html)", [](const httplib::Request& req, httplib::Response& res) {
        const qint64 id = QString::fromStdString(req.matches[1]).toLongLong();
        const DemoActivity* found = nullptr;
        for (const DemoActivity& a : kActivities)
            if (a.id == id && (a.type == 1 || a.type == 3 || a.type == 5)) found = &a;
        if (!found) {
            res.status = 404;
            res.set_content("<html><body><p>没有这个活动页面</p></body></html>", "text/html; charset=utf-8");
            return;
        }
        // os is escaped before it goes into the page, as the title is below.
        const QString os = demo::param(req, "os").toHtmlEscaped();
        // One multi-argument arg call fills both %1 places and %2 and %3 in a single pass, so text
        // put into one place never reaches another.
        const QString html =
            QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                           "<meta name=\"viewport\" content=\"width=device-width\"><title>%1</title></head>"
                           "<body style=\"font-family:sans-serif;padding:16px\"><h2>%1</h2>"
                           "<p>%2</p><p style=\"color:#929292\">打开方式：%3</p></body></html>")
                .arg(QString::fromUtf8(found->title).toHtmlEscaped(),
                     found->type == 1 ? QStringLiteral("上传作品即可参加，评选结果将在活动结束后公布。")
                     : found->type == 3 ? QStringLiteral("在下方留下你的祝福吧！")
                                        : QStringLiteral("排行榜每小时更新一次。"),
                     os.isEmpty() ? QStringLiteral("浏览器") : os);
        res.set_content(html.toStdString(), "text/html; charset=utf-8");
    });
}

} // namespace

DEMO_ROUTES(game) {
    // Registers every route of this file on the demo server; only the activity pages need no ctx.
    guessRoutes(server, ctx);
    activityRoutes(server, ctx);
    activityDetailRoutes(server, ctx);
    gameNewsRoutes(server, ctx);
    leaderboardRoutes(server, ctx);
    activityPageRoutes(server);
}
