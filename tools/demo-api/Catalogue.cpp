/*
 * Builds a fixed, read-only sample catalogue of albums, themes, artbooks, users, gifts, tasks and
 * levels from arithmetic on loop indices, so every run yields the same data. It also keeps each
 * visitor's changing state, keyed by the ak string: likes, follows, claimed tasks, check-ins,
 * ticket changes, gift purchases and address. Catalogue::instance and VisitorState::instance are
 * function-local statics, built on first use. Every public VisitorState method locks m_mutex
 * first; the helpers visitor, find and seedFollows lock nothing and are called only with it held.
 * Writes create a visitor through visitor(), while reads through find() create none, so an unseen
 * ak reads as defaults.
 */
#include "Catalogue.h"

#include <algorithm>
#include <array>

namespace demo {

namespace {

// 2026-01-01 08:00 in China; every sample time counts back from here.
constexpr qint64 kNewest = 1767225600;

// Sizes only: shaped copies one of these and fills in its seed.
const std::array<Picture, 4> kShapes{{
    {{}, 750, 1334},  // phone wallpaper
    {{}, 1080, 1920}, // tall, over 256 KiB
    {{}, 1920, 1080}, // wide
    {{}, 1200, 1200}, // square
}};

// The index wraps at four, so callers can pass i % 4 or (i + k) % 4 freely; shape 5 gives the
// 1080×1920 entry.
Picture shaped(const QString& seed, int shape) {
    Picture p = kShapes[size_t(shape) % kShapes.size()];
    p.seed = seed;
    return p;
}

QList<Album> makeAlbums() {
    static const char* const subjects[] = {"樱花", "星空", "夏日", "雨夜",     "机甲", "猫耳",
                                           "和服", "海边", "古风", "赛博都市", "雪国", "魔法少女"};
    static const char* const kinds[] = {"插画集", "壁纸精选", "同人合集", "原画设定", "手机壁纸"};
    // Album themes: four open ones and the one that needs sign-in.
    static const qint64 themeIds[] = {3, 5, 7, 11, 15};
    QList<Album> albums;
    // Sixty albums, ids 2060 down to 2001. The kind changes every twelve albums, so i / 12 runs 0
    // to 4 and covers all five kinds exactly.
    for (int i = 0; i < 60; ++i) {
        Album a;
        a.id = 2060 - i;
        a.title = QStringLiteral("%1 · %2").arg(QString::fromUtf8(subjects[i % 12]),
                                                QString::fromUtf8(kinds[i / 12]));
        // Albums come in pairs of the same time, and every page boundary splits
        // a pair, so paging must continue by id within a time.
        a.postTime = kNewest - qint64((i + 1) / 2) * 5 * 3600;
        // Likes stay within 0 to 479.
        a.like = (i * 37 + 11) % 480;
        a.gender = (i % 3 == 1) ? 2 : 1;
        // Themes cycle every five albums, so albums 4, 9, 14… get theme 15.
        a.themeId = themeIds[i % 5];
        a.cover = shaped(QStringLiteral("album%1-cover").arg(a.id), i % 4);
        // For example, i = 0 gives 6 pictures, i = 1 gives 11, and i = 2 gives 9.
        const int n = 6 + (i * 5) % 7; // 6 to 12 pictures
        for (int k = 1; k <= n; ++k)
            a.pictures.append(shaped(QStringLiteral("album%1-p%2").arg(a.id).arg(k), (i + k) % 4));
        a.fileName = QStringLiteral("album_%1").arg(a.id);
        // Every fourth album gets a link and code; every eighth uses https. The code is "k" plus
        // the id's last three digits, zero-padded, so 2060 gives "k060".
        if (i % 4 == 0) {
            a.pan = (i % 8 == 0 ? QStringLiteral("https://pan.example.com/s/1demo%1")
                                : QStringLiteral("http://pan.example.com/s/1demo%1"))
                        .arg(a.id);
            a.panPw = QStringLiteral("k%1").arg(a.id % 1000, 3, 10, QChar('0'));
        } else if (i % 4 == 2 && i % 3 == 0) {
            // A link without its code: viewers and like records leave both out.
            a.pan = QStringLiteral("https://pan.example.com/s/1nocode%1").arg(a.id);
        }
        // Every third album carries the notice text.
        if (i % 3 == 0) a.cp = QStringLiteral("本图集仅供欣赏，转载请注明出处");
        albums.append(a);
    }
    // The album whose download fails: one of its pictures is not in the store.
    Album& broken = albums[3];
    broken.title = QStringLiteral("下载测试：缺图");
    broken.pictures[2].seed = QStringLiteral("missing-%1-p3").arg(broken.id);
    return albums;
}

// Seven themes with type 1, 2 or 3. Their ids are the ones albums (3 to 15) and artbooks (19, 23)
// point at, and each gets a 680×640 cover seeded theme<id>.
QList<Theme> makeThemes() {
    struct Row {
        qint64 id;
        const char* name;
        int type;
    };
    static const Row rows[] = {
        {3, "少女", 1},      {5, "风景", 1},  {7, "机甲科幻", 1}, {11, "古风", 1},
        {15, "私藏精选", 2}, {19, "本子", 3}, {23, "单行本", 3},
    };
    QList<Theme> themes;
    for (const Row& r : rows)
        themes.append({r.id, QString::fromUtf8(r.name), r.type,
                       Picture{QStringLiteral("theme%1").arg(r.id), 680, 640}});
    return themes;
}

QList<Artbook> makeArtbooks() {
    static const char* const names[] = {"春日物语", "星降之夜", "海风与少女", "机械之心",   "幻想乡漫步",
                                        "猫咪日和", "雪月花",   "夏空回忆",   "异世界旅行", "红叶祭",
                                        "午后茶会", "月下独酌", "蒸汽朋克",   "森之精灵",   "琉璃色的梦",
                                        "白昼之星", "放课后",   "雾中城市",   "灯火阑珊",   "青空物语"};
    QList<Artbook> books;
    // Twenty artbooks, ids 3020 down to 3001. Every third one (i % 3 == 2) goes to theme 23 and is
    // titled as a volume, e.g. i = 2 gives 第3卷; the rest go to theme 19.
    for (int i = 0; i < 20; ++i) {
        Artbook b;
        b.id = 3020 - i;
        b.themeId = (i % 3 == 2) ? 23 : 19;
        b.title = QString::fromUtf8(names[i]) +
                  (b.themeId == 19 ? QStringLiteral(" 画集") : QStringLiteral(" 第%1卷").arg(i % 4 + 1));
        // The first is one hour older than kNewest, and each next one is 26 h older, so i = 1 is
        // 27 h older.
        b.postTime = kNewest - 3600 - qint64(i) * 26 * 3600;
        // The cover is always the first image, followed by three pictures of shapes 1, 2 and 3.
        b.images.append(Picture{QStringLiteral("artbook%1-cover").arg(b.id), 700, 1000});
        for (int k = 1; k <= 3; ++k)
            b.images.append(shaped(QStringLiteral("artbook%1-p%2").arg(b.id).arg(k), k));
        b.pan = (i % 2 == 0 ? QStringLiteral("https://pan.example.com/s/1book%1")
                            : QStringLiteral("http://pan.example.com/s/1book%1"))
                    .arg(b.id);
        // The code is a letter from the index plus the id's last two digits: i = 0 with id 3020
        // gives "ax20".
        b.panPw = QStringLiteral("%1x%2").arg(QChar('a' + i % 26)).arg(b.id % 100, 2, 10, QChar('0'));
        if (i % 3 == 0) b.cp = QStringLiteral("解压密码：lumora");
        books.append(b);
    }
    return books;
}

// The uids run from 1001 in row order, and the level is uid % 7 + 1, so 1001 gets level 1 and 1002
// gets level 2.
QList<DemoUser> makeUsers() {
    struct Row {
        const char* name;
        const char* signature;
        int gender;
        bool painter;
    };
    static const Row rows[] = {
        {"雾屿画师", "画画是一种呼吸", 2, true},  {"夜行猫", "熬夜党，只画猫", 1, true},
        {"青柠汽水", "喜欢夏天和蓝色", 2, false}, {"星野", "", 1, false},
        {"白鹭", "古风爱好者", 2, true},          {"机甲狂人", "齿轮与钢铁的浪漫", 1, false},
        {"樱井", "每天一张壁纸", 2, false},       {"北极星", "", 0, false},
        {"栗子", "摸鱼中……", 2, false},           {"晚风", "收集好看的图", 1, false},
        {"月见团子", "同人本收集中", 2, true},    {"小林", "", 1, false},
    };
    QList<DemoUser> users;
    qint64 uid = 1001;
    for (const Row& r : rows) {
        DemoUser u;
        u.uid = uid++;
        u.nickname = QString::fromUtf8(r.name);
        u.signature = QString::fromUtf8(r.signature);
        u.gender = r.gender;
        u.painter = r.painter;
        u.levelnum = int(u.uid % 7) + 1;
        users.append(u);
    }
    return users;
}

// Gifts get ids 1 to 5 in row order. The last has stock 0, so stockLeft reports 0 for it and buy
// answers SoldOut.
QList<Gift> makeGifts() {
    struct Row {
        const char* name;
        int score;
        int stock;
    };
    static const Row rows[] = {{"雾屿定制鼠标垫", 60, 20},
                               {"原创画集（签名版）", 300, 3},
                               {"亚克力立牌", 120, 8},
                               {"限定明信片套装", 40, 50},
                               {"周年纪念 T 恤", 500, 0}};
    QList<Gift> gifts;
    qint64 id = 1;
    for (const Row& r : rows) {
        Gift g{id, QString::fromUtf8(r.name), r.score, r.stock, {}};
        g.image = Picture{QStringLiteral("gift%1").arg(id), 640, 280};
        gifts.append(g);
        ++id;
    }
    return gifts;
}

QList<Task> makeTasks() {
    return {
        {1, "新手任务", "完善个人资料", "上传头像并填写签名", "", 1, 1, 10, true},
        {2, "新手任务", "绑定手机", "绑定手机号", "", 1, 1, 10, false},
        {3, "每日任务", "点赞图集", "每天点赞 5 个图集", "2/5", 2, 1, 5, false},
        {4, "每日任务", "发表评论", "每天评论 3 次", "3/3", 2, 1, 5, true},
        {5, "每日任务", "分享图集", "每天分享 1 次", "", 2, 1, 3, true},
        {6, "成长任务", "发布日常", "累计发布 10 条日常", "4/10", 3, 2, 30, false},
        {7, "成长任务", "猜图达人", "累计通过 20 关猜图", "20/20", 3, 2, 50, true},
    };
}

// Each level is twice as wide as the one before, starting at 50. Level 1 covers 0–49, level 2
// covers 50–149, level 3 covers 150–349, and level 8 ends at 12749.
QList<Level> makeLevels() {
    static const char* const names[] = {"萌新",     "见习画友", "正式画友", "资深画友",
                                        "画坛新星", "人气画师", "殿堂画师", "传说"};
    QList<Level> levels;
    int start = 0;
    for (int i = 0; i < 8; ++i) {
        const int width = 50 << i;
        levels.append({i + 1, QString::fromUtf8(names[i]), start, start + width - 1});
        start += width;
    }
    return levels;
}

// Linear search by id, giving null when there is no match. The pointer points into the constant
// catalogue's list, which is never changed after construction.
template <typename T> const T* byId(const QList<T>& items, qint64 id) {
    auto it = std::find_if(items.begin(), items.end(), [id](const T& t) { return t.id == id; });
    return it == items.end() ? nullptr : &*it;
}

} // namespace

Catalogue::Catalogue()
    : albums(makeAlbums()), themes(makeThemes()), artbooks(makeArtbooks()), users(makeUsers()),
      gifts(makeGifts()), tasks(makeTasks()), levels(makeLevels()) {}

// Built once, on the first call; C++ makes this static's initialisation thread-safe.
const Catalogue& Catalogue::instance() {
    static const Catalogue c;
    return c;
}

const Album* Catalogue::album(qint64 id) const {
    return byId(albums, id);
}
const Theme* Catalogue::theme(qint64 id) const {
    return byId(themes, id);
}
const Gift* Catalogue::gift(qint64 id) const {
    return byId(gifts, id);
}
const Task* Catalogue::task(qint64 id) const {
    return byId(tasks, id);
}

// Never fails: an unknown uid gets a made-up user named 画友<uid> with level |uid| % 7 + 1 and every
// other field left at its default.
DemoUser Catalogue::user(qint64 uid) const {
    for (const DemoUser& u : users)
        if (u.uid == uid) return u;
    DemoUser u;
    u.uid = uid;
    u.nickname = QStringLiteral("画友%1").arg(uid);
    u.levelnum = int(qAbs(uid) % 7) + 1;
    return u;
}

// ---- visitor state ----

VisitorState& VisitorState::instance() {
    static VisitorState s;
    return s;
}

// The container's operator[] inserts a default Visitor when ak is new; this is how writes create
// visitors.
VisitorState::Visitor& VisitorState::visitor(const QString& ak) {
    return m_visitors[ak];
}

// Looks up without inserting, giving null for an unseen ak.
const VisitorState::Visitor* VisitorState::find(const QString& ak) const {
    auto it = m_visitors.constFind(ak);
    return it == m_visitors.constEnd() ? nullptr : &*it;
}

// A new visitor already follows a few of the sample users.
static bool followedAtStart(qint64 uid) {
    const auto& users = Catalogue::instance().users;
    return uid % 3 == 0 &&
           std::any_of(users.begin(), users.end(), [uid](const DemoUser& u) { return u.uid == uid; });
}

// Runs only once per visitor, so a later unfollow of a starting follow is not put back.
void VisitorState::seedFollows(Visitor& v) const {
    if (v.followsSeeded) return;
    for (const DemoUser& u : Catalogue::instance().users)
        if (followedAtStart(u.uid)) v.follows.insert(u.uid);
    v.followsSeeded = true;
}

bool VisitorState::liked(const QString& ak, int type, qint64 targetId) const {
    std::lock_guard lock(m_mutex);
    const Visitor* v = find(ak);
    if (!v) return false;
    return std::any_of(v->likes.begin(), v->likes.end(),
                       [&](const LikeEntry& e) { return e.type == type && e.targetId == targetId; });
}

// Does nothing if the like already matches the requested state. A new like takes the
// pre-incremented counter as its id and goes first, so the list stays newest first.
void VisitorState::setLiked(const QString& ak, int type, qint64 targetId, bool liked) {
    std::lock_guard lock(m_mutex);
    Visitor& v = visitor(ak);
    auto it = std::find_if(v.likes.begin(), v.likes.end(),
                           [&](const LikeEntry& e) { return e.type == type && e.targetId == targetId; });
    if (liked && it == v.likes.end())
        v.likes.prepend({++m_nextLikeId, type, targetId});
    else if (!liked && it != v.likes.end())
        v.likes.erase(it);
}

// A copy of the visitor's likes of this type, newest first.
QList<LikeEntry> VisitorState::likes(const QString& ak, int type) const {
    std::lock_guard lock(m_mutex);
    QList<LikeEntry> out;
    if (const Visitor* v = find(ak))
        for (const LikeEntry& e : v->likes)
            if (e.type == type) out.append(e);
    return out;
}

int VisitorState::likeCount(const QString& ak) const {
    std::lock_guard lock(m_mutex);
    const Visitor* v = find(ak);
    return v ? int(v->likes.size()) : 0;
}

// Until setFollow has seeded this visitor, the answer comes from the starting rule, which matches
// what seedFollows would install.
bool VisitorState::follows(const QString& ak, qint64 uid) const {
    std::lock_guard lock(m_mutex);
    const Visitor* v = find(ak);
    if (!v || !v->followsSeeded) return followedAtStart(uid);
    return v->follows.contains(uid);
}

// Seeds first, so the first unfollow of a starting follow really removes it. Returns false when
// the set already matched the request.
bool VisitorState::setFollow(const QString& ak, qint64 uid, bool follow) {
    std::lock_guard lock(m_mutex);
    Visitor& v = visitor(ak);
    seedFollows(v);
    if (v.follows.contains(uid) == follow) return false;
    if (follow)
        v.follows.insert(uid);
    else
        v.follows.remove(uid);
    return true;
}

// The done check comes before visitor(), so a refused claim creates no visitor. Each task pays its
// ticket at most once per visitor.
VisitorState::Claim VisitorState::claimTask(const QString& ak, const Task& task) {
    std::lock_guard lock(m_mutex);
    if (!task.done) return Claim::NotDone;
    Visitor& v = visitor(ak);
    if (v.claimedTasks.contains(task.id)) return Claim::AlreadyClaimed;
    v.claimedTasks.insert(task.id);
    v.ticketChange += task.ticket;
    return Claim::Claimed;
}

int VisitorState::ticketChange(const QString& ak) const {
    std::lock_guard lock(m_mutex);
    const Visitor* v = find(ak);
    return v ? v->ticketChange : 0;
}

bool VisitorState::claimed(const QString& ak, qint64 taskId) const {
    std::lock_guard lock(m_mutex);
    const Visitor* v = find(ak);
    return v && v->claimedTasks.contains(taskId);
}

// A day counts once. The day string is compared as given, so callers must format it the same way
// every time.
bool VisitorState::checkIn(const QString& ak, const QString& day) {
    std::lock_guard lock(m_mutex);
    Visitor& v = visitor(ak);
    if (v.checkInDays.contains(day)) return false;
    v.checkInDays.insert(day);
    v.ticketChange += kCheckInTickets;
    return true;
}

bool VisitorState::checkedIn(const QString& ak, const QString& day) const {
    std::lock_guard lock(m_mutex);
    const Visitor* v = find(ak);
    return v && v->checkInDays.contains(day);
}

// Stock sold is shared by all visitors; the result is clamped at 0.
int VisitorState::stockLeft(const Gift& gift) const {
    std::lock_guard lock(m_mutex);
    return qMax(0, gift.stock - m_sold.value(gift.id));
}

// Checks run in order: sold out, more than is left, then too few tickets. The cost is 64-bit, e.g.
// score 300 × 2 = 600, and is compared with startingTickets plus the visitor's running change.
VisitorState::Buy VisitorState::buy(const QString& ak, const Gift& gift, int num, qint64 now,
                                    int startingTickets) {
    std::lock_guard lock(m_mutex);
    const int left = qMax(0, gift.stock - m_sold.value(gift.id));
    if (left == 0) return Buy::SoldOut;
    if (num > left) return Buy::TooMany;
    Visitor& v = visitor(ak);
    const qint64 cost = qint64(gift.score) * num;
    if (startingTickets + v.ticketChange < cost) return Buy::TooFewTickets;
    v.ticketChange -= int(cost);
    m_sold[gift.id] += num;
    v.exchanges.prepend({gift.id, num, now});
    return Buy::Bought;
}

// A copy of the exchanges, newest first.
QList<Exchange> VisitorState::exchanges(const QString& ak) const {
    std::lock_guard lock(m_mutex);
    const Visitor* v = find(ak);
    return v ? v->exchanges : QList<Exchange>{};
}

// Until setAddress is called, every visitor gets the same sample address.
VisitorState::Address VisitorState::address(const QString& ak) const {
    std::lock_guard lock(m_mutex);
    const Visitor* v = find(ak);
    if (v && v->address) return *v->address;
    return {QStringLiteral("林小雨"), QStringLiteral("上海市浦东新区示例路 88 号 3 栋 502 室"),
            QStringLiteral("13800000000")};
}

void VisitorState::setAddress(const QString& ak, const Address& address) {
    std::lock_guard lock(m_mutex);
    visitor(ak).address = address;
}

} // namespace demo
