#pragma once

#include "DemoApi.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

// The demo's sample content, shared by every area's routes: albums, themes,
// artbooks and users (fixed at start), and what each signed-in visitor
// changes (likes, follows, claims, prizes), kept in memory per access key.
namespace demo {

struct Picture {
    QString seed;
    int w = 0;
    int h = 0;
    QString url(const Context& ctx) const { return pictureUrl(ctx, seed, w, h); }
};

struct Album {
    qint64 id = 0;
    QString title;
    qint64 postTime = 0;
    int like = 0;       // likes of other users; a visitor's own like is reported as `liked`
    int gender = 1;     // recommendation group, 1 or 2
    qint64 themeId = 0; // the one theme the album belongs to
    Picture cover;
    QList<Picture> pictures; // the cover not included
    QString fileName;
    QString pan;
    QString panPw;
    QString cp;
    int count() const { return int(pictures.size()) + 1; } // pages shown: the cover, then the pictures
};

struct Theme {
    qint64 id = 0;
    QString name;
    int type = 1; // 1 open, 2 needs sign-in, 3 collection
    Picture cover;
};

// A picture book whose content lies on a cloud drive; listed under a
// collection theme.
struct Artbook {
    qint64 id = 0;
    QString title;
    qint64 postTime = 0;
    qint64 themeId = 0;
    QList<Picture> images; // the first is the cover
    QString pan;
    QString panPw;
    QString cp;
};

struct DemoUser {
    qint64 uid = 0;
    QString nickname;
    QString signature;
    int gender = 0;
    bool painter = false;
    int levelnum = 1;
};

struct Gift {
    qint64 id = 0;
    QString name;
    int score = 0;
    int stock = 0;
    Picture image;
};

struct Task {
    qint64 id = 0;
    QString group;
    QString name;
    QString desc;
    QString progress; // "" when the task has no count
    int type = 1;
    int level = 1;
    int ticket = 0;
    bool done = false; // its condition is met, so its reward can be claimed
};

struct Level {
    int level = 0;
    QString name;
    int start = 0;
    int end = 0;
};

constexpr int kPageSize = 10;
constexpr int kAlbumLikeType = 4;

class Catalogue {
public:
    static const Catalogue& instance();

    QList<Album> albums; // newest first: postTime, then id, descending
    QList<Theme> themes;
    QList<Artbook> artbooks; // newest first, like the albums
    QList<DemoUser> users;
    QList<Gift> gifts;
    QList<Task> tasks;
    QList<Level> levels;

    const Album* album(qint64 id) const;
    const Theme* theme(qint64 id) const;
    const Gift* gift(qint64 id) const;
    const Task* task(qint64 id) const;
    // Every id answers with a profile, so whatever user the sign-in hands out
    // has a public page; the catalogue's users keep their own names.
    DemoUser user(qint64 uid) const;

private:
    Catalogue();
};

// A page of a list ordered by (time, id) descending: the first page without
// keys, a later one continuing after the item the keys name.
template <typename T>
QList<T> pageAfter(const QList<T>& items, std::optional<qint64> lastId, std::optional<qint64> lastTime) {
    QList<T> out;
    for (const T& item : items) {
        if (lastId && lastTime &&
            !(item.postTime < *lastTime || (item.postTime == *lastTime && item.id < *lastId)))
            continue;
        out.append(item);
        if (out.size() == kPageSize) break;
    }
    return out;
}

struct LikeEntry {
    qint64 likeId = 0; // the item's id in the liked list; its paging key
    int type = 0;
    qint64 targetId = 0;
};

struct Exchange {
    qint64 giftId = 0;
    int num = 0;
    qint64 time = 0;
};

// What visitors change, per access key. Routes run on several threads.
class VisitorState {
public:
    static VisitorState& instance();

    bool liked(const QString& ak, int type, qint64 targetId) const;
    void setLiked(const QString& ak, int type, qint64 targetId, bool liked);
    QList<LikeEntry> likes(const QString& ak, int type) const; // newest first
    int likeCount(const QString& ak) const;                    // of every kind

    bool follows(const QString& ak, qint64 uid) const;
    bool setFollow(const QString& ak, qint64 uid, bool follow); // false: nothing changed

    // Tickets: a claimed reward and a day's check-in add to the visitor's
    // balance, an exchange takes from it. The balance starts from what the
    // caller says the visitor had (the account's tickets).
    static constexpr int kCheckInTickets = 5;
    int ticketChange(const QString& ak) const; // earned minus spent so far

    enum class Claim { Claimed, NotDone, AlreadyClaimed };
    Claim claimTask(const QString& ak, const Task& task);
    bool claimed(const QString& ak, qint64 taskId) const;
    bool checkIn(const QString& ak, const QString& day); // false: already checked in that day
    bool checkedIn(const QString& ak, const QString& day) const;

    int stockLeft(const Gift& gift) const;
    enum class Buy { Bought, SoldOut, TooMany, TooFewTickets };
    Buy buy(const QString& ak, const Gift& gift, int num, qint64 now, int startingTickets);
    QList<Exchange> exchanges(const QString& ak) const; // newest first

    struct Address {
        QString addressee;
        QString address;
        QString phone;
    };
    Address address(const QString& ak) const;
    void setAddress(const QString& ak, const Address& address);

private:
    VisitorState() = default;
    struct Visitor {
        QList<LikeEntry> likes; // newest first
        QSet<qint64> follows;
        bool followsSeeded = false;
        QSet<qint64> claimedTasks;
        QSet<QString> checkInDays;
        int ticketChange = 0;
        QList<Exchange> exchanges;
        std::optional<Address> address;
    };
    Visitor& visitor(const QString& ak);
    const Visitor* find(const QString& ak) const;
    void seedFollows(Visitor& v) const;

    mutable std::mutex m_mutex;
    QHash<QString, Visitor> m_visitors;
    QHash<qint64, int> m_sold; // gift id -> pieces exchanged by anyone
    qint64 m_nextLikeId = 5000;
};

} // namespace demo
