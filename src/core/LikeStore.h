#pragma once

#include "platform/base/KeyedArchiver.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

// What the signed-in user has liked, how many like it and how many comments
// it has, for every kind of thing a user likes. A screen or cell that shows a
// like asks the store (`stateOr`) and listens to `changed`, so a like given on
// one screen shows at once on every other screen showing the same thing.
//
// The store holds what this run learnt: the user's own taps and what replies
// said. What lasts across runs stays in the records the cache file holds:
// the lists registered with `followList` read with the store's states laid
// over them and are written back with them at the next flush of the cache
// (before the application goes to the background or quits), not on every
// tap. Main thread only.
namespace likes {

// Album: a picture album; OriginalAlbum: an album of original paintings;
// User: a follow (liked: followed, count: the user's fans).
enum class Kind { Album, Painting, OriginalAlbum, DailyPost, Activity, News, User };

struct State {
    bool liked = false;
    qint64 count = 0;     // how many like it
    qint64 comments = -1; // how many comments it has; -1: not counted here
    bool operator==(const State&) const = default;
};

class Store : public QObject {
    Q_OBJECT
public:
    static Store& shared();

    // What the store knows of this thing, or nothing.
    std::optional<State> state(Kind kind, const QString& id) const;
    // The store's state where it knows one, else `shown`. A state the store
    // holds without a comment count keeps `shown`'s.
    State stateOr(Kind kind, const QString& id, const State& shown) const;

    // What a reply said of a thing. Kept, and noticed when it differs.
    void seen(Kind kind, const QString& id, const State& state);
    // The user's tap on the heart: liked flips, the count moves by one and
    // never below 0. Returns the new state.
    State flip(Kind kind, const QString& id, const State& shown);
    // Sets a state as it is (a refusal puts back what was shown before).
    void put(Kind kind, const QString& id, const State& state);
    // One more comment on the thing (a comment sent from this device).
    State addComment(Kind kind, const QString& id, const State& shown);
    // Forgets every state: after a sign-out they were another user's.
    void clear();

    // Keeps the records of a list cached under `key` in step with the store:
    // every read of the key from the cache file lays the store's states over
    // its records, and a state that changes marks the key to be written back
    // at the next flush. `apply` copies a state into a record and returns
    // whether anything changed; `idOf` names the record's thing (empty: not
    // one of `kind`).
    using IdOf = std::function<QString(const platform::Codable&)>;
    using Apply = std::function<bool(platform::Codable&, const State&)>;
    void followList(const QString& key, Kind kind, IdOf idOf, Apply apply);
    template <class T>
    void followList(const QString& key, Kind kind, std::function<QString(const T&)> idOf,
                    std::function<bool(T&, const State&)> apply) {
        followList(
            key, kind,
            [idOf](const platform::Codable& r) {
                const T* t = dynamic_cast<const T*>(&r);
                return t ? idOf(*t) : QString();
            },
            [apply](platform::Codable& r, const State& s) {
                T* t = dynamic_cast<T*>(&r);
                return t ? apply(*t, s) : false;
            });
    }
    // Lays the store's states over `records` as the list under `key` holds
    // them; false when the key is not followed.
    bool overlay(const QString& key, QVariantList& records) const;
    // The followed keys that a changed state has not yet been written to.
    QStringList keysToWrite() const;
    // Writes those keys back (their records read with the states laid over).
    void writeBack();

signals:
    void changed(likes::Kind kind, const QString& id, const likes::State& state);
    void cleared();

private:
    Store();
    void store(Kind kind, const QString& id, const State& state);
    struct Follow {
        Kind kind;
        IdOf idOf;
        Apply apply;
    };
    QHash<int, QHash<QString, State>> m_states;
    QHash<QString, Follow> m_follows;
    QSet<QString> m_toWrite;
    bool m_writingBack = false; // reads during a write-back see the stored records
};

} // namespace likes
