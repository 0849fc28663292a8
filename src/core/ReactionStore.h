#pragma once

#include "Ids.h"
#include "platform/base/KeyedArchiver.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The reactions to a thing, for every kind of thing a user likes or follows:
// whether the signed-in user likes it (or, for a user, follows them), how many
// like it (or follow them) and how many comments it has. A screen or cell that
// shows one asks the store (`stateOr`) and follows its notices (`watch`), so a
// like, a follow or a comment given on one screen shows at once on every
// other screen showing the thing.
//
// One rule for every kind. A tap shows at once everywhere and is pending
// until its write is answered; while it is pending, pages and details that
// arrive keep the tapped state (they may have been read before the write).
// Once answered, an acceptance keeps it; a refusal or a failure puts back the
// state and count from before the tap, except for daily posts, whose tapped
// state stays until the next page brings the server's word. Every page or
// detail that arrives after that is the truth for the things it carries, and
// the store takes it (`heard`). The store holds only the things this run
// touched; the others show what their own replies say.
//
// The lists cached under keys that follow the store (`followList`) read with
// its states laid over their records, and a changed state is written into
// them from the end of the event-loop turn on, off the main thread. The kinds
// whose taps the device keeps a list of (`keepLikedList`) have that list kept
// here too. Main thread only.
namespace reactions {

// Album: a picture album; OriginalAlbum: an album of original paintings;
// User: a follow (liked: followed, count: the user's fans).
enum class Kind { Album, Painting, OriginalAlbum, DailyPost, Activity, News, User };

// The kind of thing each id type names.
template <class IdKind> struct KindOf;
template <> struct KindOf<core::AlbumKind> { static constexpr Kind value = Kind::Album; };
template <> struct KindOf<core::PaintingKind> { static constexpr Kind value = Kind::Painting; };
template <> struct KindOf<core::OriginalAlbumKind> { static constexpr Kind value = Kind::OriginalAlbum; };
template <> struct KindOf<core::PostKind> { static constexpr Kind value = Kind::DailyPost; };
template <> struct KindOf<core::ActivityKind> { static constexpr Kind value = Kind::Activity; };
template <> struct KindOf<core::ArticleKind> { static constexpr Kind value = Kind::News; };
template <> struct KindOf<core::UserKind> { static constexpr Kind value = Kind::User; };

struct State {
    bool liked = false;
    qint64 count = 0;     // how many like it
    qint64 comments = -1; // how many comments it has; -1: not counted here
    bool operator==(const State&) const = default;
};

// What became of a like's write: the server took it (true), or refused it or
// could not be reached (false).
using Answered = std::function<void(bool accepted)>;
// Sends the write that leaves the thing `liked` at the server and calls
// `answered` once, when its outcome is known.
using Send = std::function<void(bool liked, Answered answered)>;

class Store : public QObject {
    Q_OBJECT
public:
    static Store& shared();

    // What the store knows of this thing, or nothing.
    template <class K> std::optional<State> state(const core::Id<K>& id) const {
        return stateOf(KindOf<K>::value, id.toString());
    }
    // The store's state where it knows one, else `shown`. A state the store
    // holds without a comment count keeps `shown`'s.
    template <class K> State stateOr(const core::Id<K>& id, const State& shown) const {
        return stateOr(KindOf<K>::value, id.toString(), shown);
    }
    // A tap on the thing waits for its answer.
    template <class K> bool isPending(const core::Id<K>& id) const {
        return isPending(KindOf<K>::value, id.toString());
    }

    // The user's tap on a heart: liked flips, the count moves by one and
    // never below 0, every host shows it, and `send` sends the write (no
    // `send`: nothing is written, the tap is final at once). Where the kind
    // keeps a liked list, a like puts `record` at its front and an unlike
    // takes the thing's record out. Gives the state now shown.
    template <class K>
    State tap(const core::Id<K>& id, const State& shown, const Send& send,
              const platform::CodablePtr& record = {}) {
        return tap(KindOf<K>::value, id.toString(), shown, send, record);
    }
    // What a page or a detail said of a thing: the truth for it, unless a
    // tap on it is still waiting for its answer (then only a comment count
    // is taken). A reply without a comment count keeps the known one. The
    // store holds only what this run touched (taps, comments, follows): a
    // thing it does not hold shows its own reply, and is not kept. A reply
    // that says a thing is not liked takes its record out of a liked list
    // kept by `Unlike::AnyRecord`.
    template <class K> void heard(const core::Id<K>& id, const State& replied) {
        heard(KindOf<K>::value, id.toString(), replied);
    }
    // Sets a state as it is (a follow the server confirmed).
    template <class K> void put(const core::Id<K>& id, const State& state) {
        put(KindOf<K>::value, id.toString(), state);
    }
    // One more comment on the thing (a comment sent from this device), and at
    // least `atLeast` of them.
    template <class K> State addComment(const core::Id<K>& id, const State& shown, qint64 atLeast = 0) {
        return addComment(KindOf<K>::value, id.toString(), shown, atLeast);
    }
    // Calls `show` in `context` with every change of the state of the thing
    // `id()` names at the time (none while it names nothing).
    template <class K>
    QMetaObject::Connection watch(QObject* context, std::function<core::Id<K>()> id,
                                  std::function<void(const State&)> show) {
        return connect(this, &Store::changed, context,
                       [id = std::move(id), show = std::move(show)](Kind kind, const QString& changedId,
                                                                    const State& state) {
                           if (kind != KindOf<K>::value) return;
                           const QString mine = id().toString();
                           if (!mine.isEmpty() && mine == changedId) show(state);
                       });
    }
    // Forgets every state: after a sign-out they were another user's. Taps
    // still waiting are forgotten with them: their answers change nothing.
    void clear();

    // Keeps the records of a list cached under `key` in step with the store:
    // every read of the key from the cache file lays the store's states over
    // its records, and a state that changes is written into the list from
    // the end of the turn on (when the list holds the thing). `apply` copies
    // a state into a record and returns whether anything changed; `idOf`
    // names the record's thing (an empty id: none). Both run on another
    // thread too, so they may touch only the record and the state.
    template <class T, class IdOfT, class ApplyT>
    void followList(const QString& key, IdOfT idOf, ApplyT apply) {
        using Id = std::invoke_result_t<IdOfT, const T&>;
        followList(
            key, KindOf<typename Id::Tag>::value,
            [idOf](const platform::Codable& r) {
                const T* t = dynamic_cast<const T*>(&r);
                return t ? idOf(*t).toString() : QString();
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
    // Writes those keys back: the lists are changed off the main thread
    // (CacheManager::changeRecordsLater) and stored when changed; a flush of
    // the cache stores them at once.
    void writeBack();
    // Runs `then` on a later turn, once the file holds every state changed
    // so far in the lists that follow the store (and every other change).
    void whenWritten(std::function<void()> then);

    // The device's list of the things of one kind the user liked, newest
    // first, cached under `key`, kept by the store from the taps: a like puts
    // the tap's record at the front; an unlike takes out the thing's record
    // (`Unlike::AnyRecord`, where a reply heard to say the thing is not liked
    // takes it out too, saved with the list's next change) or only a record a tap of this run made
    // (`Unlike::OwnRecord`); an undone tap undoes its change of the list.
    enum class Unlike { AnyRecord, OwnRecord };
    template <class T, class IdOfT> void keepLikedList(const QString& key, IdOfT idOf, Unlike unlike) {
        using Id = std::invoke_result_t<IdOfT, const T&>;
        keepLikedList(
            KindOf<typename Id::Tag>::value, key,
            [idOf](const platform::Codable& r) {
                const T* t = dynamic_cast<const T*>(&r);
                return t ? idOf(*t).toString() : QString();
            },
            unlike);
    }
    // Reads every liked list again from the cache when next asked for (as at
    // start-up); what this run's taps made is forgotten.
    void reloadLikedLists();
    // The records of the kind's liked list (read from the cache when first
    // asked for, and again after a change of data folder).
    template <class T> QList<std::shared_ptr<T>> likedRecords(Kind kind) {
        QList<std::shared_ptr<T>> out;
        for (const platform::CodablePtr& r : likedList(kind))
            if (auto t = std::dynamic_pointer_cast<T>(r)) out.append(t);
        return out;
    }

    // The record a like of this run put in the kind's liked list for the
    // thing, while it is listed.
    template <class T, class K> std::shared_ptr<T> madeRecord(const core::Id<K>& id) const {
        return std::dynamic_pointer_cast<T>(madeRecord(KindOf<K>::value, id.toString()));
    }

signals:
    void changed(reactions::Kind kind, const QString& id, const reactions::State& state);
    void cleared();

private:
    Store();

    using IdOf = std::function<QString(const platform::Codable&)>;
    using Apply = std::function<bool(platform::Codable&, const State&)>;
    // Where the liked list held a thing's record.
    struct RecordAt {
        platform::CodablePtr record;
        int index = 0;
        bool made = false; // by a tap of this run
    };
    // A tap whose answer is awaited: the state it left, and the record the
    // liked list held for the thing after it.
    struct Out {
        State after;
        RecordAt record;
    };
    struct Entry {
        State state;             // what every host shows
        State settled;           // the server's word as last known: what a refusal goes back to
        RecordAt settledRecord;  // the liked list's record of the thing then
        QMap<quint64, Out> outs; // the taps awaiting their answers, by order of tapping
        quint64 acceptedSeq = 0; // the latest of them accepted so far
    };
    struct Follow {
        Kind kind;
        IdOf idOf;
        Apply apply;
    };
    struct LikedList {
        QString key;
        IdOf idOf;
        Unlike unlike;
        QList<platform::CodablePtr> records;
        bool read = false;
        QHash<QString, platform::CodablePtr> made; // this run's taps' records, by thing
    };

    std::optional<State> stateOf(Kind kind, const QString& id) const;
    State stateOr(Kind kind, const QString& id, const State& shown) const;
    bool isPending(Kind kind, const QString& id) const;
    State tap(Kind kind, const QString& id, const State& shown, const Send& send,
              const platform::CodablePtr& record);
    void answered(Kind kind, const QString& id, quint64 seq, bool accepted);
    void heard(Kind kind, const QString& id, const State& replied);
    void put(Kind kind, const QString& id, const State& state);
    State addComment(Kind kind, const QString& id, const State& shown, qint64 atLeast);
    void followList(const QString& key, Kind kind, IdOf idOf, Apply apply);
    void keepLikedList(Kind kind, const QString& key, IdOf idOf, Unlike unlike);

    Entry* find(Kind kind, const QString& id);
    Entry& entry(Kind kind, const QString& id, const State& shown);
    // Shows `state` for the thing: kept, noticed, and written into the
    // followed lists at the end of the turn.
    void show(Kind kind, const QString& id, const State& state);
    void notice(Kind kind, const QString& id, const State& state);
    void scheduleWriteBack();

    const QList<platform::CodablePtr>& likedList(Kind kind);
    platform::CodablePtr madeRecord(Kind kind, const QString& id) const;
    // The liked list's record of the thing, where it holds one.
    RecordAt likedRecord(Kind kind, const QString& id);
    // A tap's change of the liked list; gives the record it holds for the
    // thing after it.
    RecordAt tapLikedList(Kind kind, const QString& id, bool liked, const platform::CodablePtr& record);
    // Puts the thing's record back as `held` says it was.
    void restoreLikedList(Kind kind, const QString& id, const RecordAt& held);
    void removeFromLikedList(Kind kind, const QString& id);
    void saveLikedList(const LikedList& list);

    QHash<int, QHash<QString, Entry>> m_states;
    QHash<QString, Follow> m_follows;
    QHash<int, LikedList> m_likedLists;
    QSet<QString> m_toWrite;
    quint64 m_seq = 0;
    bool m_writeScheduled = false;
    QList<std::function<void()>> m_afterWriteBack; // whenWritten, before the write-back was made
};

} // namespace reactions
