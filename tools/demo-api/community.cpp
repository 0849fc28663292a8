// The community subsystem: comment threads of every kind of item (pages, new
// comments kept per visitor, replies, pictures), reports, and the pictures sent.
#include "Catalogue.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace {

// Also sets the time of the samples: sample n is (kThreadLength - n) hours before the fixed base
// time, so n = 23 sits exactly on it and n = 1 is 22 hours earlier, even in threads whose length
// differs.
constexpr int kThreadLength = 23; // sample comments under every item
// Added::add hands out cids from here upward, one at a time, with one counter shared by every
// visitor and every thread.
constexpr qint64 kFirstVisitorCid = 1'000'000;

// Key of a comment thread: the kind of item as a number, plus the item's id as text.
struct Thread {
    int type = 0;
    QString id;
    // Orders by type first, then by id, which is what QMap and std::set need to use Thread as a
    // key.
    bool operator<(const Thread& o) const { return type != o.type ? type < o.type : id < o.id; }
};

// What visitors added, newest first, per item; and the pictures they sent.
class Added {
public:
    // Built on first use and shared by every request handler; each method locks m_mutex, so
    // concurrent requests never touch the containers at the same time.
    static Added& instance() {
        static Added added;
        return added;
    }
    // Returns a copy of the list, newest first, or an empty list when this key or this thread has
    // nothing added.
    QList<QJsonObject> comments(const QString& ak, const Thread& t) {
        std::lock_guard lock(m_mutex);
        return m_comments.value(ak).value(t);
    }
    // Gives the comment its id and its floor above the thread's `samples`;
    // returns it as kept.
    QJsonObject add(const QString& ak, const Thread& t, int samples, QJsonObject comment) {
        std::lock_guard lock(m_mutex);
        // The floor counts the samples plus this visitor's earlier comments in the thread: with 23
        // samples and 2 earlier comments, the new one gets floor 26.
        comment.insert("cid", m_nextCid++);
        comment.insert("floor", samples + int(m_comments[ak][t].size()) + 1);
        // Prepending keeps each list newest first, which thread() relies on when it appends the
        // samples after it.
        m_comments[ak][t].prepend(comment);
        return comment;
    }
    // The comments a visitor sent on items of one kind, newest first, with
    // the id of their item.
    QList<std::pair<QString, QJsonObject>> sent(const QString& ak, int type) {
        std::lock_guard lock(m_mutex);
        QList<std::pair<QString, QJsonObject>> out;
        // Works on a copy taken under the lock; QMap walks the threads in key order, not by time,
        // so the sort below is needed.
        const auto threads = m_comments.value(ak);
        for (auto it = threads.begin(); it != threads.end(); ++it)
            if (it.key().type == type)
                for (const QJsonObject& c : it.value())
                    out.append({it.key().id, c});
        // Cids only grow, so sorting by cid, highest first, puts the newest comment first across
        // all of the visitor's threads.
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return a.second.value("cid").toInteger() > b.second.value("cid").toInteger();
        });
        return out;
    }
    // The answer is 1-based: the first picture returns 1 and is stored at index 0, which picture()
    // undoes with n - 1.
    int addPicture(const QByteArray& jpeg) {
        std::lock_guard lock(m_mutex);
        m_pictures.append(jpeg);
        return int(m_pictures.size());
    }
    QByteArray picture(int n) {
        std::lock_guard lock(m_mutex);
        // QList::value gives an empty array for 0, a negative number or anything past the end,
        // which the picture route turns into a 404.
        return m_pictures.value(n - 1);
    }

private:
    std::mutex m_mutex;
    // Comments keyed first by access key, then by thread, so each visitor sees only their own
    // additions.
    QHash<QString, QMap<Thread, QList<QJsonObject>>> m_comments;
    QList<QByteArray> m_pictures;
    qint64 m_nextCid = kFirstVisitorCid;
};

// Sample comment texts, picked by an index taken modulo the list's size, both here and in the
// message lists below.
const QStringList kTexts = {
    QStringLiteral("太好看了！"),
    QStringLiteral("这个配色绝了，求原图"),
    QStringLiteral("前排围观"),
    QStringLiteral("画师大大辛苦了，期待下一张~"),
    QStringLiteral("细节好多，放大看了好久。背景里的小猫也画得很可爱，整体氛围感满分，已经设成壁纸了"),
    QStringLiteral("好评"),
};

// The sample comment n (1 = oldest) of a thread; every fifth quotes the one
// before it, every seventh is a picture.
QJsonObject sampleComment(const demo::Context& ctx, const Thread& t, int n) {
    const auto& users = demo::Catalogue::instance().users;
    // The author cycles through the catalogue users by n, so the same sample always has the same
    // author.
    const demo::DemoUser& author = users.at(n % users.size());
    // The cid depends only on the type, the id's hash and n: type 1, a hash ending in h and n = 3
    // give (100000 + h) * 100 + 3. Because n stays below 100, the samples of one thread never
    // share a cid.
    const qint64 cid = (t.type * 100'000 + qHash(t.id) % 1000) * 100 + n;
    QJsonObject c{{"cid", cid},
                  {"uid", author.uid},
                  {"content", kTexts.at(n % kTexts.size())},
                  {"floor", n},
                  {"status", 1},
                  {"nickname", author.nickname},
                  {"avatar", demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(author.uid), 120, 120)},
                  {"createTime", 1'700'000'000 - (kThreadLength - n) * 3'600},
                  {"image", ""},
                  {"role", author.painter ? "painter" : "user"},
                  {"reply", ""}};
    // Samples 7, 14 and 21 become picture comments, each with its own picture name built from the
    // thread id and n.
    if (n % 7 == 0) {
        c.insert("content", "[图片]");
        c.insert("image", demo::pictureUrl(ctx, QStringLiteral("comment-%1-%2").arg(t.id).arg(n), 480, 360));
    }
    // Samples 5, 10, 15, 20 and 25 quote sample n - 1. Since n - 1 is never a multiple of 5, the
    // recursion stops after one level. For n = 15 the quote is sample 14, a picture comment, so
    // the reply carries its image.
    if (n % 5 == 0 && n > 1) {
        const QJsonObject quoted = sampleComment(ctx, t, n - 1);
        c.insert("reply", QJsonObject{{"uid", quoted.value("uid")},
                                      {"nickname", quoted.value("nickname")},
                                      {"content", quoted.value("content")},
                                      {"image", quoted.value("image")},
                                      {"role", quoted.value("role")}});
    }
    return c;
}

// The threads of items made while the server runs, which hold no samples.
class NewThreads {
public:
    // Shared instance, built on first use.
    static NewThreads& instance() {
        static NewThreads threads;
        return threads;
    }
    void add(const Thread& t) {
        std::lock_guard lock(m_mutex);
        // Inserting a thread that is already there changes nothing.
        m_threads.insert(t);
    }
    bool contains(const Thread& t) const {
        std::lock_guard lock(m_mutex);
        return m_threads.contains(t);
    }

private:
    // Mutable so that the const contains() can still lock it.
    mutable std::mutex m_mutex;
    std::set<Thread> m_threads;
};

// Sample comments under an item: activity 12 has a longer thread, activity 1
// and the items made since the start none at all.
int threadLength(const Thread& t) {
    // Checked first, so an item registered with demo::newThread gets no samples even if it has
    // type 5 and id 12.
    if (NewThreads::instance().contains(t)) return 0;
    if (t.type == 5 && t.id == "12") return 25;
    if (t.type == 5 && t.id == "1") return 0;
    return kThreadLength;
}

// The whole thread as a visitor sees it, newest first.
QList<QJsonObject> thread(const demo::Context& ctx, const QString& ak, const Thread& t) {
    // The visitor's own comments come first, newest first, and the samples follow from the highest
    // n down. With 23 samples and 2 added comments, the list holds the 2 added ones and then
    // samples 23 to 1.
    QList<QJsonObject> all = Added::instance().comments(ak, t);
    for (int n = threadLength(t); n >= 1; --n)
        all.append(sampleComment(ctx, t, n));
    return all;
}

} // namespace

void demo::newThread(int type, const QString& id) {
    // From now on threadLength() answers 0 for this item, so only comments added by visitors show
    // under it.
    NewThreads::instance().add(Thread{type, id});
}

int demo::commentCount(const QString& ak, int type, const QString& id) {
    // Samples plus this visitor's additions only. Comments other keys added are kept apart and are
    // not counted.
    const Thread t{type, id};
    return threadLength(t) + int(Added::instance().comments(ak, t).size());
}

namespace {

// Query, URL-encoded or multipart field.
QString field(const httplib::Request& req, const char* key) {
    // A query or form parameter wins over a multipart part of the same name. When neither exists,
    // the answer is an empty string.
    if (req.has_param(key)) return demo::param(req, key);
    if (req.has_file(key)) return QString::fromStdString(req.get_file_value(key).content);
    return {};
}

bool readThread(const httplib::Request& req, Thread& t) {
    bool ok = false;
    // The type is trimmed before parsing, so " 3 " is accepted. Text that does not parse leaves ok
    // false.
    t.type = field(req, "type").trimmed().toInt(&ok);
    t.id = field(req, "id").trimmed();
    if (!ok || t.id.isEmpty()) return false;
    // Only the kinds 1, 3, 5 and 6 make a thread; any other number is refused just like a missing
    // id.
    return t.type == 1 || t.type == 3 || t.type == 5 || t.type == 6;
}

} // namespace

// The account and community requests of the connection helper: verification
// codes, public profiles, the shipping address, and the legacy social acts on
// the web host (follows, tasks, check-in, levels, prizes).
namespace social {

using demo::Catalogue;
using demo::Context;
using demo::VisitorState;

const Catalogue& cat() {
    return Catalogue::instance();
}

QString levelName(int level) {
    const auto& levels = cat().levels;
    // Clamps the level into the table: with five levels, level 0 reads the first name and level 9
    // the last.
    return levels.value(qBound(1, level, int(levels.size())) - 1).name;
}

// Covers users picked for their daily page, kept until the server stops.
class Covers {
public:
    static Covers& instance() {
        static Covers covers;
        return covers;
    }
    // Keeps the picture and answers the number of the upload, which names it.
    int set(qint64 uid, const QByteArray& jpeg) {
        // A new upload replaces the old picture but raises the count, so each upload gets a new
        // address: the second one by uid 7 is /covers/7-2.jpg.
        std::lock_guard lock(m_mutex);
        m_pictures.insert(uid, jpeg);
        return ++m_uploads[uid];
    }
    QByteArray picture(qint64 uid) const {
        std::lock_guard lock(m_mutex);
        return m_pictures.value(uid);
    }
    int uploads(qint64 uid) const {
        std::lock_guard lock(m_mutex);
        return m_uploads.value(uid);
    }

private:
    mutable std::mutex m_mutex;
    QHash<qint64, QByteArray> m_pictures;
    QHash<qint64, int> m_uploads;
};

QString coverUrl(const Context& ctx, qint64 uid) {
    // Without any upload the cover is a generated picture. After one, it points at the /covers
    // route, which serves the stored bytes.
    const int n = Covers::instance().uploads(uid);
    if (n == 0) return demo::pictureUrl(ctx, QStringLiteral("cover-%1").arg(uid), 750, 600);
    return QStringLiteral("%1/covers/%2-%3.jpg").arg(ctx.base).arg(uid).arg(n);
}

// The signed-in visitor's user id, read from the form of the demo's access keys.
qint64 visitorUid(const QString& ak) {
    // A key of the form AK followed by digits, a hyphen and lowercase hex gives those digits as
    // the uid. Any other key gives 0.
    static const QRegularExpression form(QStringLiteral("^AK(\\d+)-[0-9a-f]+$"));
    const auto match = form.match(ak);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

QJsonObject profile(const Context& ctx, const demo::DemoUser& u, const QString& viewerAk) {
    // The next level is clamped to the last one. Its start is the goal of next_ticket, shown as
    // 70% of it over the whole: a start of 1000 gives "700/1000".
    const int next = qMin(u.levelnum + 1, int(cat().levels.size()));
    const int needed = cat().levels.value(next - 1).start;
    // The counters are worked out from the uid modulo small numbers, so one user shows the same
    // figures on every request.
    return {{"uid", u.uid},
            {"id", u.uid},
            {"nickname", u.nickname},
            {"coverImage", coverUrl(ctx, u.uid)},
            {"dailyLikes", int(u.uid % 41) * 3},
            {"guessPass", int(u.uid % 23)},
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
            {"dailyCount", demo::dailyPostCount(u.uid)},
            {"likedNum", int(u.uid % 41)},
            {"originalNum", u.painter ? demo::paintingCount(u.uid) : 0},
            {"picture", int(u.uid % 29)},
            {"liked", QString::number(u.uid % 41)},
            {"follow", VisitorState::instance().follows(viewerAk, u.uid) ? 1 : 0},
            {"signed", 0}};
}

// Deterministic follow graph among the sample users.
// A user's public record as `viewerAk` sees it: a demo account answers as
// itself, its tickets as its own visitor has them.
QJsonObject userRecord(const Context& ctx, qint64 uid, const QString& viewerAk) {
    // Starts from the catalogue profile. When demo::accountProfile answers, each of its keys
    // overwrites the key of the same name.
    QJsonObject answer = profile(ctx, cat().user(uid), viewerAk);
    if (const auto account = demo::accountProfile(ctx, uid, viewerAk))
        for (auto it = account->constBegin(); it != account->constEnd(); ++it)
            answer.insert(it.key(), it.value());
    return answer;
}

// A user "follows" every other user whose uid has the same parity: uid 4 follows every other even
// uid.
QList<demo::DemoUser> followingOf(qint64 uid) {
    QList<demo::DemoUser> out;
    for (const auto& u : cat().users)
        if (u.uid != uid && (u.uid + uid) % 2 == 0) out.append(u);
    return out;
}

// A user's "followers" are the others whose uid u gives (7u + uid) not divisible by 3. These lists
// ignore what visitors set with follow_create.
QList<demo::DemoUser> followersOf(qint64 uid) {
    QList<demo::DemoUser> out;
    for (const auto& u : cat().users)
        if (u.uid != uid && (u.uid * 7 + uid) % 3 != 0) out.append(u);
    return out;
}

// The follow flag of each row comes from the viewer's own follows in VisitorState, not from the
// fixed lists.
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
    // The seconds are shown in the server's local time zone.
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// One act of the legacy social endpoint. Replies carry their payload in `info`.
using Act = std::function<void(const httplib::Request&, httplib::Response&, const QString& ak)>;

void sendInfo(httplib::Response& res, const QJsonValue& info) {
    // Passes "info" as the name of the payload's key to demo::sendOk.
    demo::sendOk(res, info, "info");
}

// Code 0 with the refusal when there is one, else code 1 with the text of success.
void answer(httplib::Response& res, const QString& refusal, const QString& done) {
    // Callers pass an empty QString() as the refusal to mean success.
    if (!refusal.isEmpty()) return demo::sendError(res, refusal);
    demo::sendJson(res, {{"code", 1}, {"msg", done}});
}

std::map<QString, Act> socialActs(const Context& ctx) {
    std::map<QString, Act> acts;

    // Builds the follow and unfollow acts from one body. setFollow reports false when nothing
    // changed, so following a user twice is refused.
    const auto follow = [](bool on) {
        return [on](const httplib::Request& req, httplib::Response& res, const QString& ak) {
            bool ok = true;
            const auto uid = demo::intParam(req, "user_id", &ok);
            // A missing, malformed or non-positive user_id is refused before any state is touched.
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
            // Only a missing or malformed user_id is refused here; the lists themselves come from
            // the parity rules above.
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
        // Stock is read from VisitorState, so exchanges made by any visitor lower it.
        sendInfo(res, QJsonObject{{"data", data}});
    };

    acts["used_gifts"] = [ctx](const httplib::Request&, httplib::Response& res, const QString& ak) {
        QList<demo::Exchange> list = VisitorState::instance().exchanges(ak);
        // The fixed exchange is appended after the visitor's own, so it always ends the list.
        list.append({4, 1, 1766448000}); // every visitor's first prize, before the demo began
        QJsonArray data;
        for (const auto& e : list) {
            const demo::Gift* g = cat().gift(e.giftId);
            // The score shown is the gift's score times the number exchanged: a 50-point gift
            // taken twice shows 100.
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
        // The id must parse and name a catalogue gift before anything else is checked.
        const demo::Gift* gift = ok && id ? cat().gift(*id) : nullptr;
        if (!gift) return demo::sendError(res, QStringLiteral("奖品不存在"));
        bool numOk = false;
        // The quantity must parse as a positive integer: "0", "-1" and "abc" are all refused.
        const int num = demo::param(req, "num").trimmed().toInt(&numOk);
        if (!numOk || num <= 0) return demo::sendError(res, QStringLiteral("请输入正确的兑换数量"));
        // All three delivery fields must be non-blank; the key "addres" is read as it stands.
        for (const char* key : {"name", "phone", "addres"})
            if (demo::param(req, key).trimmed().isEmpty())
                return demo::sendError(res, QStringLiteral("请填写完整的收货信息"));
        using Buy = VisitorState::Buy;
        // VisitorState::buy decides the outcome from the visitor's key, the gift, the number, the
        // current time and demo::startingTickets for the key.
        const Buy result = VisitorState::instance().buy(ak, *gift, num, QDateTime::currentSecsSinceEpoch(),
                                                        demo::startingTickets(ak));
        // Each failure result maps to its own refusal, and any other result counts as success.
        answer(res,
               result == Buy::SoldOut         ? QStringLiteral("该奖品已兑换完")
               : result == Buy::TooMany       ? QStringLiteral("库存不足")
               : result == Buy::TooFewTickets ? QStringLiteral("车票不足")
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
            // Groups keep the order in which they first appear in the catalogue, because the QHash
            // of rows has no order of its own.
            if (!groups.contains(t.group)) groups.append(t.group);
            const bool claimed = VisitorState::instance().claimed(ak, t.id);
            // The status is 2 once this visitor has claimed the task, otherwise 1 when the task is
            // done, otherwise 0.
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
        // An empty activity group always comes last.
        info.append(QJsonObject{{"task_type_name", QStringLiteral("活动任务")}, {"tasks", QJsonArray{}}});
        sendInfo(res, info);
    };

    acts["completetask"] = [](const httplib::Request& req, httplib::Response& res, const QString& ak) {
        bool ok = true;
        const auto id = demo::intParam(req, "taskid", &ok);
        // All three parameters share one ok flag, so any malformed one leaves task null.
        const auto type = demo::intParam(req, "tasktype", &ok);
        const auto level = demo::intParam(req, "tasklevel", &ok);
        const demo::Task* task = ok && id ? cat().task(*id) : nullptr;
        // The type and level sent must match the task's. A missing one is an empty optional, which
        // never equals a number and is refused.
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
        // The ISO date string is the key of the check-in, so each visitor can check in once per
        // local calendar day.
        const bool first = VisitorState::instance().checkIn(ak, QDate::currentDate().toString(Qt::ISODate));
        answer(res, first ? QString() : QStringLiteral("今天已经签到过了"),
               QStringLiteral("签到成功，车票+%1").arg(VisitorState::kCheckInTickets));
    };
    return acts;
}

// Acts that change or show what belongs to the visitor.
bool needsSignIn(const QString& act) {
    // Acts outside this list also run with an empty key.
    static const QStringList acts{"follow_create", "follow_destroy", "completetask",
                                  "checkin",       "buy_gift",       "used_gifts"};
    return acts.contains(act);
}

void routes(demo::Routes& server, const Context& ctx) {
    server.Post("/user/sendCode", [](const httplib::Request& req, httplib::Response& res) {
        static const QRegularExpression phone(QStringLiteral("^1\\d{10}$"));
        static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        const QString type = demo::param(req, "type");
        const QString identity = demo::param(req, "identity").trimmed();
        // The format checks run only for the matching type. An unknown type falls through to the
        // general refusal after them.
        if (type == "phone" && !phone.match(identity).hasMatch())
            return demo::sendError(res, QStringLiteral("手机号格式不正确"));
        if (type == "email" && !email.match(identity).hasMatch())
            return demo::sendError(res, QStringLiteral("邮箱格式不正确"));
        // Only "phone" and "email" reach demo::codeSent.
        if (type != "phone" && type != "email") return demo::sendError(res, QStringLiteral("参数错误"));
        demo::codeSent(type, identity);
        demo::sendJson(res, {{"code", 1}, {"msg", QStringLiteral("验证码已发送")}});
    });

    server.Get("/user/userinfo", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        // A missing, malformed or non-positive id is answered as an unknown user.
        if (!ok || !id || *id <= 0) return demo::sendError(res, QStringLiteral("用户不存在"));
        demo::sendOk(res, userRecord(ctx, *id, demo::accessKey(req)));
    });

    // A new cover for the signed-in visitor's daily page: a protected write
    // with the picture as "upfile"; the answer is its address.
    server.Post("/user/uploadThumb", [ctx](const httplib::Request& req, httplib::Response& res) {
        // The uid comes from the key's own form, so a key of another form counts as signed out.
        const qint64 uid = visitorUid(demo::accessKey(req));
        if (!uid) return demo::sendError(res, QStringLiteral("请先登录"));
        if (!req.has_file("upfile")) return demo::sendError(res, QStringLiteral("请选择图片"));
        const QByteArray jpeg = QByteArray::fromStdString(req.get_file_value("upfile").content);
        // Any bytes QImage can decode are kept as sent and later served as image/jpeg.
        if (QImage::fromData(jpeg).isNull()) return demo::sendError(res, QStringLiteral("图片无法识别"));
        Covers::instance().set(uid, jpeg);
        demo::sendOk(res, coverUrl(ctx, uid));
    });

    server.Get(R"(/covers/(\d+)-\d+\.jpg)", [](const httplib::Request& req, httplib::Response& res) {
        // Only the uid is captured; the upload number in the path is ignored, so an older address
        // returns the latest cover.
        const QByteArray jpeg =
            Covers::instance().picture(QString::fromStdString(req.matches[1]).toLongLong());
        if (jpeg.isEmpty()) {
            res.status = 404;
            return;
        }
        res.set_content(jpeg.toStdString(), "image/jpeg");
    });

    server.Get("/user/shippingAddress", [](const httplib::Request& req, httplib::Response& res) {
        const QString ak = demo::accessKey(req);
        if (ak.isEmpty()) return demo::sendError(res, QStringLiteral("请先登录"));
        // Each access key has its own stored address.
        const auto a = VisitorState::instance().address(ak);
        demo::sendOk(res,
                     QJsonObject{{"addressee", a.addressee}, {"address", a.address}, {"phone", a.phone}});
    });

    // A protected write: refused without the write token; saved for the visitor's key.
    server.Post("/user/updateShippingAddress", [](const httplib::Request& req, httplib::Response& res) {
        // The t parameter must be non-empty, but its value is not checked here.
        if (demo::param(req, "t").isEmpty()) return demo::sendError(res, QStringLiteral("请求无效"));
        const QString ak = demo::accessKey(req);
        if (ak.isEmpty()) return demo::sendError(res, QStringLiteral("请先登录"));
        VisitorState::Address a{demo::param(req, "addressee").trimmed(),
                                demo::param(req, "address").trimmed(), demo::param(req, "phone").trimmed()};
        if (a.addressee.isEmpty() || a.address.isEmpty() || a.phone.isEmpty())
            return demo::sendError(res, QStringLiteral("请填写完整的收件信息"));
        VisitorState::instance().setAddress(ak, a);
        demo::sendJson(res, {{"code", 1}, {"msg", QStringLiteral("更新成功")}});
    });

    // Routed on the `act` of the query; lists are read with GET, acts sent with POST.
    const auto acts = std::make_shared<std::map<QString, Act>>(socialActs(ctx));
    // The act map is built once and held by a shared pointer, so the GET and POST routes use the
    // same map.
    const auto social = [acts](const httplib::Request& req, httplib::Response& res) {
        // Only the mod value "User" is served.
        if (demo::param(req, "mod") != "User") return demo::sendError(res, QStringLiteral("未知模块"));
        const QString act = demo::param(req, "act");
        const auto it = acts->find(act);
        if (it == acts->end()) return demo::sendError(res, QStringLiteral("未知操作"));
        const QString ak = demo::accessKey(req);
        // The act is looked up first, so an unknown act is reported as unknown even without a key.
        if (ak.isEmpty() && needsSignIn(act)) return demo::sendError(res, QStringLiteral("请先登录"));
        it->second(req, res, ak);
    };
    server.Get("/sns/api.php", social);
    server.Post("/sns/api.php", social);
}

} // namespace social

// The message lists: comments left on the visitor's works and likes of them
// (of the three kinds of work, numeric ids newest first; a new comment comes
// in every three minutes of server time, for the poller to find), one user's
// received comments of one kind, and the comments a user sent.
namespace messages {

// Ids count down from these bases: item n gets base - n, so items that come in after the start (n
// below 0) get ids above the base, for example 90002 for comment n = -2.
constexpr int kComments = 24;
constexpr int kLikes = 18;
constexpr qint64 kFirstCommentId = 90'000;
constexpr qint64 kFirstLikeId = 80'000;
constexpr qint64 kFirstReceivedId = 70'000;
constexpr qint64 kFirstSentId = 60'000;
constexpr qint64 kNewCommentEverySecs = 180;

qint64 serverStart() {
    // The static is set on the first call. DEMO_ROUTES calls this when the routes are set up, so
    // the clock starts at startup, not at the first request.
    static const qint64 started = QDateTime::currentSecsSinceEpoch();
    return started;
}

int wrap(int n, int m) {
    // Modulo that is never negative: wrap(-1, 3) is 2, where -1 % 3 alone is -1.
    return ((n % m) + m) % m;
}

// Kind of the work of item n: paintings, daily posts and articles in turn.
const char* kindOf(int n) {
    static const char* kinds[] = {"paint", "daily", "article"};
    // Item 0 is a painting, 1 a daily post, 2 an article, and item -1 an article again.
    return kinds[wrap(n, 3)];
}

// The kind of work of a comment `type` (1 painting, 3 daily post, 6 article).
const char* kindOfType(qint64 type) {
    // Any other type gives nullptr, which list() checks for and refuses before anything reads the
    // result.
    return type == 1 ? "paint" : type == 3 ? "daily" : type == 6 ? "article" : nullptr;
}

QJsonObject item(const demo::Context& ctx, qint64 id, const QString& kind, qint64 pid,
                 const demo::DemoUser& u, qint64 time) {
    return QJsonObject{
        {"id", id},
        {"pid", pid},
        {"uid", u.uid},
        {"nickname", u.nickname},
        {"avatar", demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(u.uid), 120, 120)},
        {"role", u.painter ? "painter" : "user"},
        {"picture", demo::pictureUrl(ctx, QStringLiteral("%1-%2").arg(kind).arg(pid), 200, 200)},
        {"timestamp", time},
        {"type", kind}};
}

// The work of item n: one the demo has, so that a row opens it (the forty
// paintings 3001-3040, the thirty-six daily posts 3565-3600; any article id
// is answered).
qint64 pidOf(const QString& kind, int n) {
    // Item 0 gives painting 3040 and item 39 gives 3001. Item 40 is 3040 again, and item -1 is
    // 3001.
    if (kind == "paint") return 3040 - wrap(n, 40);
    if (kind == "daily") return 3600 - wrap(n, 36);
    return 7000 + wrap(n, 100);
}

// Item n of a visitor's list (0 = the newest at start, below 0 = came in
// since).
QJsonObject visitorItem(const demo::Context& ctx, bool comment, int n) {
    const auto& users = demo::Catalogue::instance().users;
    // Comments and likes pick their users with different offsets, so item n of each list has a
    // different author.
    const demo::DemoUser& u = users.at(wrap(n * 5 + (comment ? 1 : 2), int(users.size())));
    const QString kind = QString::fromLatin1(kindOf(n));
    // New items come after the start, one every 180 seconds: n = -2 is at start + 360. The items
    // present at the start go back in 5400-second steps from 1500 seconds before it.
    const qint64 time =
        n < 0 ? serverStart() - qint64(n) * kNewCommentEverySecs : serverStart() - 1'500 - qint64(n) * 5'400;
    // The comment and like bases keep the two lists' ids apart.
    QJsonObject o = item(ctx, (comment ? kFirstCommentId : kFirstLikeId) - n, kind, pidOf(kind, n), u, time);
    if (comment) o.insert("content", kTexts.at(wrap(n, int(kTexts.size()))));
    return o;
}

QList<QJsonObject> visitorList(const demo::Context& ctx, bool comments) {
    // Each whole 180 seconds since the start adds one comment at the front: after 10 minutes,
    // items -3 to -1 come before the 24. Likes never grow.
    const int since =
        comments ? int((QDateTime::currentSecsSinceEpoch() - serverStart()) / kNewCommentEverySecs) : 0;
    QList<QJsonObject> all;
    for (int n = -since; n < (comments ? kComments : kLikes); ++n)
        all.append(visitorItem(ctx, comments, n));
    return all;
}

// A sample user, or one of the two accounts of accounts.cpp (10001 the
// painter), or a user known only by id.
demo::DemoUser userOf(qint64 uid) {
    // Catalogue users are found by uid. Any other uid gets a user with only its uid, painter flag
    // and nickname set.
    for (const demo::DemoUser& u : demo::Catalogue::instance().users)
        if (u.uid == uid) return u;
    demo::DemoUser u;
    u.uid = uid;
    u.painter = uid == 10001;
    u.nickname = uid == 10001 ? QStringLiteral("雾屿旅人") : QStringLiteral("用户%1").arg(uid);
    return u;
}

// Comments others left on works of one kind by user `uid`: none on
// paintings of a user who is no painter.
QList<QJsonObject> receivedList(const demo::Context& ctx, qint64 uid, const QString& kind) {
    const auto& users = demo::Catalogue::instance().users;
    // A user who is no painter has no received comments on paintings. Daily posts always get 14
    // and articles 8.
    const int count = kind == "paint" ? (userOf(uid).painter ? 12 : 0) : kind == "daily" ? 14 : 8;
    QList<QJsonObject> all;
    for (int n = 0; n < count; ++n) {
        // The commenter and the work both shift with the uid, so different users get different
        // lists.
        const demo::DemoUser& u = users.at(wrap(int(uid) + n * 3 + 1, int(users.size())));
        QJsonObject o = item(ctx, kFirstReceivedId - n, kind, pidOf(kind, int(uid) + n), u,
                             serverStart() - 2'000 - qint64(n) * 7'200);
        o.insert("content", kTexts.at(wrap(int(uid) + n, int(kTexts.size()))));
        all.append(o);
    }
    return all;
}

// The uid an access key of the demo's accounts was given to.
qint64 uidOfAccessKey(const QString& ak) {
    static const QRegularExpression form(QStringLiteral("^AK(\\d+)-[0-9a-f]+$"));
    const auto match = form.match(ak);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// Comments user `uid` sent on works of one kind: the visitor's own, sent
// through /comment/add, first, then samples.
QList<QJsonObject> sentList(const demo::Context& ctx, qint64 uid, qint64 type, const QString& ak) {
    const QString kind = QString::fromLatin1(kindOfType(type));
    const demo::DemoUser self = userOf(uid);
    QList<QJsonObject> all;
    // The visitor's own added comments appear only when the uid asked for is the one in the
    // visitor's key; anyone else's list holds samples only.
    if (uid && uid == uidOfAccessKey(ak))
        for (const auto& [thread, c] : Added::instance().sent(ak, int(type))) {
            // The thread id becomes the row's pid. Comments under type 5 never show here, because
            // list() refuses that type.
            QJsonObject o = item(ctx, c.value("cid").toInteger(), kind, thread.toLongLong(), self,
                                 c.value("createTime").toInteger());
            // A comment with a picture is listed with a placeholder text instead of its words.
            o.insert("content", c.value("image").toString().isEmpty() ? c.value("content").toString()
                                                                      : QStringLiteral("[图片]"));
            all.append(o);
        }
    // Articles have 5 samples and the other kinds 11, all with ids counting down from
    // kFirstSentId.
    const int count = type == 6 ? 5 : 11;
    for (int n = 0; n < count; ++n) {
        QJsonObject o = item(ctx, kFirstSentId - n, kind, pidOf(kind, int(uid) * 7 + n), self,
                             serverStart() - 3'000 - qint64(n) * 9'000);
        o.insert("content", kTexts.at(wrap(int(uid) * 7 + n + 2, int(kTexts.size()))));
        all.append(o);
    }
    return all;
}

// The page after the item whose id is `lastId` (the first page without one).
void sendPage(httplib::Response& res, const QList<QJsonObject>& all, std::optional<qint64> lastId) {
    qsizetype from = 0;
    // Without lastId the page starts at the top. With an unknown lastId it starts past the end and
    // is empty. If the id appears twice, the last match wins.
    if (lastId) {
        from = all.size();
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i].value("id").toInteger() == *lastId) from = i + 1;
    }
    QJsonArray data;
    // With a list of 30 items and the lastId at index 9, the page starts at index 10 and holds at
    // most demo::kPageSize items.
    for (qsizetype i = from; i < all.size() && data.size() < demo::kPageSize; ++i)
        data.append(all[i]);
    demo::sendOk(res, data);
}

// The visitor's lists without `uid`; with `uid` and `type`, that user's
// comments of that kind (received or sent).
void list(const demo::Context& ctx, bool comments, bool sent, const httplib::Request& req,
          httplib::Response& res) {
    bool ok = true;
    // All three parameters share one ok flag, so any malformed one refuses the request.
    const auto lastId = demo::intParam(req, "lastId", &ok);
    const auto uid = demo::intParam(req, "uid", &ok);
    const auto type = demo::intParam(req, "type", &ok);
    if (!ok) return demo::sendError(res, QStringLiteral("参数错误"));
    // Asking for a uid, or for sent comments, picks a user's list, and both then need a uid and a
    // type of 1, 3 or 6.
    if (uid || sent) {
        if (!uid || !type || !kindOfType(*type)) return demo::sendError(res, QStringLiteral("参数错误"));
        if (sent) return sendPage(res, sentList(ctx, *uid, *type, demo::accessKey(req)), lastId);
        return sendPage(res, receivedList(ctx, *uid, QString::fromLatin1(kindOfType(*type))), lastId);
    }
    // Only the visitor's own lists need a key.
    if (demo::accessKey(req).isEmpty()) return demo::sendError(res, QStringLiteral("请先登录"));
    sendPage(res, visitorList(ctx, comments), lastId);
}

} // namespace messages

DEMO_ROUTES(community) {
    // Starts the clock that the message lists count from.
    messages::serverStart();
    // Adds the profile, address, cover and legacy social routes.
    social::routes(server, ctx);

    server.Get("/comment/history", [ctx](const httplib::Request& req, httplib::Response& res) {
        messages::list(ctx, true, false, req, res);
    });
    server.Get("/comment/my", [ctx](const httplib::Request& req, httplib::Response& res) {
        messages::list(ctx, true, true, req, res);
    });
    server.Get("/like/history", [ctx](const httplib::Request& req, httplib::Response& res) {
        messages::list(ctx, false, false, req, res);
    });

    server.Get("/comment", [ctx](const httplib::Request& req, httplib::Response& res) {
        Thread t;
        if (!readThread(req, t)) return demo::sendError(res, QStringLiteral("参数错误"));
        // The thread is built for this visitor's key, so their own comments come first.
        const QList<QJsonObject> all = thread(ctx, demo::accessKey(req), t);
        qsizetype from = 0;
        const QString lastId = demo::param(req, "lastId");
        // The lastId is compared with each cid as text. One that is not found gives an empty page.
        if (!lastId.isEmpty()) {
            from = all.size();
            for (qsizetype i = 0; i < all.size(); ++i)
                if (QString::number(all[i].value("cid").toInteger()) == lastId) from = i + 1;
        }
        QJsonArray data;
        for (qsizetype i = from; i < all.size() && data.size() < demo::kPageSize; ++i)
            data.append(all[i]);
        demo::sendOk(res, data);
    });

    server.Post("/comment/add", [ctx](const httplib::Request& req, httplib::Response& res) {
        Thread t;
        if (!readThread(req, t)) return demo::sendError(res, QStringLiteral("参数错误"));
        const QString ak = demo::accessKey(req);
        // The thread is checked before the key, so a bad type or id is reported first even when
        // signed out.
        if (ak.isEmpty()) return demo::sendError(res, QStringLiteral("请先登录"));
        const QString content = field(req, "content");
        // Content made only of spaces is refused, but the content is kept untrimmed.
        if (content.trimmed().isEmpty()) return demo::sendError(res, QStringLiteral("评论内容不能为空"));
        QString image;
        if (req.has_file("upfile")) {
            const std::string jpeg = req.get_file_value("upfile").content;
            // An empty upfile part is refused. Pictures are not decoded or checked here.
            if (jpeg.empty()) return demo::sendError(res, QStringLiteral("图片上传失败"));
            // The picture's 1-based number names its address, served by /comment-pictures below.
            const int n = Added::instance().addPicture(QByteArray::fromStdString(jpeg));
            image = QStringLiteral("%1/comment-pictures/%2.jpg").arg(ctx.base).arg(n);
        }
        // The visitor's own comment; a key that names no user comments as the demo painter.
        qint64 uid = messages::uidOfAccessKey(ak);
        // A uid of 0 means the key's form names no user.
        if (!uid) uid = 10001;
        // The name, avatar and role come from userRecord, so they match what the profile shows.
        const QJsonObject author = social::userRecord(ctx, uid, ak);
        QJsonObject comment{{"uid", uid},
                            {"content", content},
                            {"status", 1},
                            {"nickname", author.value("nickname")},
                            {"avatar", author.value("avatar")},
                            {"createTime", QDateTime::currentSecsSinceEpoch()},
                            {"image", image},
                            {"role", author.value("role")},
                            {"reply", ""}};
        // The reply is matched as text against the cids of this visitor's view of the thread. When
        // nothing matches, reply stays the empty string.
        const QString reply = field(req, "reply");
        if (!reply.isEmpty()) {
            for (const QJsonObject& c : thread(ctx, ak, t)) {
                // The quoted fields are copied in when the comment is made, so the quote keeps the
                // values the quoted comment had at that time.
                if (QString::number(c.value("cid").toInteger()) != reply) continue;
                comment.insert("reply", QJsonObject{{"uid", c.value("uid")},
                                                    {"nickname", c.value("nickname")},
                                                    {"content", c.value("content")},
                                                    {"image", c.value("image")},
                                                    {"role", c.value("role")}});
            }
        }
        // The floor is counted from the thread's sample count at the time of adding, plus the
        // visitor's earlier comments.
        demo::sendJson(res, QJsonObject{{"code", 1},
                                        {"msg", "评论成功"},
                                        {"data", Added::instance().add(ak, t, threadLength(t), comment)}});
    });

    server.Post("/comment/report", [](const httplib::Request& req, httplib::Response& res) {
        // Only a non-empty id is needed; nothing about the report is stored.
        if (field(req, "id").isEmpty()) return demo::sendError(res, QStringLiteral("参数错误"));
        demo::sendJson(res, QJsonObject{{"code", 1}, {"msg", "举报成功"}});
    });

    server.Get(R"(/comment-pictures/(\d+)\.jpg)", [](const httplib::Request& req, httplib::Response& res) {
        // The number in the path picks the stored picture. 0 or any number past the last upload
        // finds nothing and gives a 404.
        const QByteArray jpeg = Added::instance().picture(QString::fromStdString(req.matches[1]).toInt());
        if (jpeg.isEmpty()) {
            res.status = 404;
            return;
        }
        res.set_content(jpeg.toStdString(), "image/jpeg");
    });
}
