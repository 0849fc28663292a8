/*
 * Keeps one like, follow and comment state per kind and id for the whole process, and keeps cached
 * lists in step with it. A tap shows its state at once and records an Out under a new sequence
 * number; `answered` settles each Out and, once none are left, rolls the shown like and count back
 * to `settled` if they differ. Replies reach the store through `heard` and `put`, and every change
 * goes through `show` and `notice`, which emit `changed` and mark followed keys for a write-back
 * queued once per event-loop turn. Cache hooks lay states over array reads, and flushes write
 * pending states at once. Sign-in, sign-out and a change of data folder forget the states.
 */
#include "ReactionStore.h"

#include "CacheManager.h"
#include "LMRConstant.h"
#include "platform/base/Configuration.h"
#include "platform/base/NotificationCenter.h"

#include <QCoreApplication>

namespace reactions {

namespace {
// A daily post keeps a refused like, shown and in its cached lists, until the
// list is next loaded from the server; every other kind goes back at once.
bool refusalKeepsTheTap(Kind kind) {
    return kind == Kind::DailyPost;
}

// The comment count is left out, so a comment alone never makes `answered` roll anything back.
bool sameLike(const State& a, const State& b) {
    return a.liked == b.liked && a.count == b.count;
}
} // namespace

Store& Store::shared() {
    static Store* store = new Store; // lives as long as the process: cells reach it from destructors
    return *store;
}

Store::Store() {
    // The hook sees reads and saves of every cached array. `overlay` returns false for keys that
    // are not followed. A save of a followed key already carries the overlaid states, so that key
    // leaves m_toWrite.
    CacheManager::setArrayHook([](const QString& key, QVariantList& records, bool saving) {
        Store& s = shared();
        if (s.overlay(key, records) && saving) s.m_toWrite.remove(key);
    });
    // A flush writes the pending states at once instead of waiting for the queued turn.
    CacheManager::addFlushHook([] { shared().writeBack(); });
    // Another data folder is another installation: the cache's own hook has
    // written the states back into the folder they came from by now.
    platform::Configuration::instance().addDataHomeHook([] {
        Store& s = shared();
        s.m_states.clear();
        s.m_toWrite.clear();
        // The liked lists are read again lazily, from the new folder, on their next use.
        s.reloadLikedLists();
    });
    // Whose likes they are changes with the user.
    auto forget = [](const platform::Notification&) { shared().clear(); };
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver(this, LMRConstant::NotificationLogoutSuccess, forget);
    centre.addObserver(this, LMRConstant::NotificationLoginSuccess, forget);
}

// ------------------------------------------------------------ states

Store::Entry* Store::find(Kind kind, const QString& id) {
    // Unlike `entry`, this never inserts: a missing kind or id gives null.
    const auto byKind = m_states.find(int(kind));
    if (byKind == m_states.end()) return nullptr;
    const auto it = byKind->find(id);
    return it == byKind->end() ? nullptr : &*it;
}

Store::Entry& Store::entry(Kind kind, const QString& id, const State& shown) {
    QHash<QString, Entry>& byId = m_states[int(kind)];
    auto it = byId.find(id);
    // A new entry starts with the host's shown state as both `state` and `settled`, and with no
    // taps out.
    if (it == byId.end()) it = byId.insert(id, Entry{shown, shown, {}, {}, 0});
    return *it;
}

std::optional<State> Store::stateOf(Kind kind, const QString& id) const {
    const auto byKind = m_states.constFind(int(kind));
    if (byKind == m_states.cend()) return std::nullopt;
    const auto it = byKind->constFind(id);
    if (it == byKind->cend()) return std::nullopt;
    return it->state;
}

State Store::stateOr(Kind kind, const QString& id, const State& shown) const {
    std::optional<State> known = stateOf(kind, id);
    if (!known) return shown;
    // Example: the store holds comments -1 and the host shows 12, so the result keeps the store's
    // like and count with 12 comments.
    if (known->comments < 0) known->comments = shown.comments;
    return *known;
}

bool Store::isPending(Kind kind, const QString& id) const {
    const auto byKind = m_states.constFind(int(kind));
    if (byKind == m_states.cend()) return false;
    const auto it = byKind->constFind(id);
    return it != byKind->cend() && !it->outs.isEmpty();
}

void Store::show(Kind kind, const QString& id, const State& state) {
    Entry* e = find(kind, id);
    // Only things already held change. An equal state emits nothing and schedules no write.
    if (!e || e->state == state) return;
    e->state = state;
    notice(kind, id, state);
}

void Store::notice(Kind kind, const QString& id, const State& state) {
    bool followed = false;
    for (auto f = m_follows.cbegin(); f != m_follows.cend(); ++f)
        if (f->kind == kind) {
            m_toWrite.insert(f.key());
            followed = true;
        }
    if (followed) scheduleWriteBack();
    emit changed(kind, id, state);
}

State Store::tap(Kind kind, const QString& id, const State& shown, const Send& send,
                 const platform::CodablePtr& record) {
    // An empty id creates no entry; the shown state comes back unchanged.
    if (id.isEmpty()) return shown;
    {
        Entry& e = entry(kind, id, shown);
        if (e.state.comments < 0) e.state.comments = shown.comments;
        if (e.outs.isEmpty()) {
            // The state before the first tap of a round is what a refusal
            // of the round goes back to.
            e.settled = e.state;
            e.settledRecord = likedRecord(kind, id);
            e.acceptedSeq = 0;
        }
    }
    // Example: liked false with count 5 becomes liked true with count 6. An unlike at count 0
    // stays at 0.
    State next = find(kind, id)->state;
    next.liked = !next.liked;
    next.count = qMax<qint64>(next.count + (next.liked ? 1 : -1), 0);
    const RecordAt held = tapLikedList(kind, id, next.liked, record);
    // m_seq grows across all things, so a later tap always has a larger key in `outs`. The
    // acceptedSeq comparison relies on this to pick the latest tap.
    const quint64 seq = ++m_seq;
    find(kind, id)->outs.insert(seq, Out{next, held});
    show(kind, id, next);
    if (!send) {
        // With no `send`, the tap is accepted at once: its Out is removed and `settled` moves to
        // the tapped state.
        answered(kind, id, seq, true);
        return next;
    }
    // The store outlives every screen: the answer counts whatever became of
    // the host that tapped.
    send(next.liked, [kind, id, seq](bool accepted) { shared().answered(kind, id, seq, accepted); });
    return next;
}

void Store::answered(Kind kind, const QString& id, quint64 seq, bool accepted) {
    Entry* e = find(kind, id);
    if (!e || !e->outs.contains(seq)) return; // forgotten meanwhile (a sign-out)
    const Out out = e->outs.take(seq);
    // Only an acceptance newer than the last one moves `settled`. Example: taps 3 and 4 are
    // answered 4 then 3; tap 3's acceptance leaves `settled` at tap 4's state.
    if (accepted && seq > e->acceptedSeq) {
        e->acceptedSeq = seq;
        e->settled.liked = out.after.liked;
        e->settled.count = out.after.count;
        e->settledRecord = out.record;
    }
    // A rollback waits for the last pending answer. Example: a like (seq 1) is refused and the
    // following unlike (seq 2) is accepted; `settled` becomes seq 2's state, which equals what is
    // shown, so nothing is undone.
    if (!e->outs.isEmpty() || sameLike(e->state, e->settled)) return;
    if (refusalKeepsTheTap(kind)) return; // until the next page says otherwise
    // Only liked and count go back; the current comment count stays.
    State back = e->state;
    back.liked = e->settled.liked;
    back.count = e->settled.count;
    const RecordAt record = e->settledRecord;
    restoreLikedList(kind, id, record);
    show(kind, id, back);
}

void Store::heard(Kind kind, const QString& id, const State& replied) {
    if (id.isEmpty()) return;
    Entry* e = find(kind, id);
    // While a tap is out, the reply's like and count are ignored, since the reply may predate the
    // write.
    if (e && !e->outs.isEmpty()) {
        // The tapped state stays; a comment count is no part of the tap.
        if (replied.comments < 0 || replied.comments == e->state.comments) return;
        State next = e->state;
        next.comments = replied.comments;
        e->settled.comments = replied.comments;
        show(kind, id, next);
        return;
    }
    // This runs even for things the store does not hold, so a kept AnyRecord list drops records
    // the server says are not liked.
    if (!replied.liked) {
        const auto list = m_likedLists.find(int(kind));
        if (list != m_likedLists.end() && list->unlike == Unlike::AnyRecord) removeFromLikedList(kind, id);
    }
    // A thing this run never touched shows what its own reply says.
    if (!e) return;
    State next = replied;
    if (next.comments < 0) next.comments = e->state.comments;
    // The reply also becomes `settled`, so a later refusal returns to it.
    e->settled = next;
    show(kind, id, next);
}

void Store::put(Kind kind, const QString& id, const State& state) {
    if (id.isEmpty()) return;
    if (Entry* e = find(kind, id)) {
        // Taps still in `outs` stay; their later answers compare against this new `settled`.
        e->settled = state;
        show(kind, id, state);
        return;
    }
    // `show` ignores things that are not held, so a new entry goes straight to `notice`.
    m_states[int(kind)].insert(id, Entry{state, state, {}, {}, 0});
    notice(kind, id, state);
}

State Store::addComment(Kind kind, const QString& id, const State& shown, qint64 atLeast) {
    if (id.isEmpty()) return shown;
    State next = entry(kind, id, shown).state;
    if (next.comments < 0) next.comments = shown.comments;
    // Example: a stored count of 4 gives 5; stored and shown counts of -1 give qMax(-1, 0) + 1 =
    // 1; atLeast 10 raises either result to 10.
    next.comments = qMax(qMax<qint64>(next.comments, 0) + 1, atLeast);
    // `settled` takes the new count too, so a rollback of a tap keeps this comment.
    find(kind, id)->settled.comments = next.comments;
    show(kind, id, next);
    return next;
}

void Store::clear() {
    // Stored before the states go: reads no longer lay them over the lists.
    writeBack();
    CacheManager::finishChangingRecords();
    // `made` is emptied even when no states are held, so an OwnRecord unlike under the next
    // account cannot remove records made by this one. The list records themselves stay.
    for (LikedList& list : m_likedLists)
        list.made.clear();
    if (m_states.isEmpty()) return;
    m_states.clear();
    m_toWrite.clear();
    // `cleared` is emitted only when there were states to forget.
    emit cleared();
}

// ------------------------------------------------------------ followed lists

void Store::followList(const QString& key, Kind kind, IdOf idOf, Apply apply) {
    // Following a key again replaces its earlier Follow.
    m_follows.insert(key, Follow{kind, std::move(idOf), std::move(apply)});
}

bool Store::overlay(const QString& key, QVariantList& records) const {
    const auto follow = m_follows.constFind(key);
    if (follow == m_follows.cend()) return false;
    const auto byKind = m_states.constFind(int(follow->kind));
    // A followed key returns true even when there is nothing to lay over, so a save of it still
    // leaves m_toWrite.
    if (byKind == m_states.cend() || byKind->isEmpty()) return true;
    for (const QVariant& v : std::as_const(records)) {
        const platform::CodablePtr record = v.value<platform::CodablePtr>();
        if (!record) continue;
        const auto it = byKind->constFind(follow->idOf(*record));
        if (it != byKind->cend()) follow->apply(*record, it->state);
    }
    return true;
}

QStringList Store::keysToWrite() const {
    QStringList keys(m_toWrite.cbegin(), m_toWrite.cend());
    // The keys are sorted so write-backs are queued in a fixed order.
    keys.sort();
    return keys;
}

void Store::scheduleWriteBack() {
    if (m_writeScheduled) return;
    if (!QCoreApplication::instance()) return; // written at the next flush
    m_writeScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is reset before `writeBack`, so a state changed from here on schedules a
            // new turn.
            m_writeScheduled = false;
            writeBack();
            // The list is exchanged for an empty one before its callbacks are handed on. A
            // `whenWritten` call made meanwhile lands in the fresh list.
            for (auto& then : std::exchange(m_afterWriteBack, {}))
                CacheManager::whenWritten(std::move(then));
        },
        Qt::QueuedConnection);
}

void Store::writeBack() {
    const QStringList keys = keysToWrite();
    // One copy of each kind's states for every list of the kind.
    QHash<int, std::shared_ptr<const QHash<QString, State>>> statesOf;
    for (const QString& key : keys) {
        // The key leaves m_toWrite even when its kind holds no states, because there is nothing to
        // write.
        m_toWrite.remove(key);
        const auto follow = m_follows.constFind(key);
        const auto byKind = m_states.constFind(int(follow->kind));
        if (byKind == m_states.cend()) continue;
        auto& states = statesOf[int(follow->kind)];
        // The snapshot is built once per kind and shared between that kind's keys.
        if (!states) {
            auto copy = std::make_shared<QHash<QString, State>>();
            for (auto it = byKind->cbegin(); it != byKind->cend(); ++it)
                copy->insert(it.key(), it->state);
            states = std::move(copy);
        }
        // Decoded, changed and archived off the main thread: ten lists of
        // hundreds of posts take longer than a frame. Only a list that holds
        // a changed thing is written again.
        CacheManager::changeRecordsLater(
            key, [states, idOf = follow->idOf, apply = follow->apply](QVariantList& records) {
                bool changedAny = false;
                for (const QVariant& v : std::as_const(records)) {
                    const platform::CodablePtr record = v.value<platform::CodablePtr>();
                    if (!record) continue;
                    const auto it = states->constFind(idOf(*record));
                    if (it != states->cend() && apply(*record, *it)) changedAny = true;
                }
                return changedAny;
            });
    }
}

void Store::whenWritten(std::function<void()> then) {
    // While a write-back is queued, `then` waits until that write-back has handed over its
    // changes. This way the cache's `whenWritten` covers them.
    if (m_writeScheduled)
        m_afterWriteBack.append(std::move(then));
    else
        CacheManager::whenWritten(std::move(then));
}

// ------------------------------------------------------------ liked lists

void Store::keepLikedList(Kind kind, const QString& key, IdOf idOf, Unlike unlike) {
    // Registering a kind again replaces its list, which is read anew from the cache when next
    // needed.
    m_likedLists.insert(int(kind), LikedList{key, std::move(idOf), unlike, {}, false, {}});
}

void Store::reloadLikedLists() {
    for (LikedList& list : m_likedLists) {
        list.records.clear();
        list.made.clear();
        list.read = false;
    }
}

const QList<platform::CodablePtr>& Store::likedList(Kind kind) {
    // Kinds without a liked list get this empty list, returned by reference.
    static const QList<platform::CodablePtr> none;
    const auto it = m_likedLists.find(int(kind));
    if (it == m_likedLists.end()) return none;
    // The cache is read once. After that, `records` is the list, and taps change it in place.
    if (!it->read) {
        it->read = true;
        it->records.clear();
        for (const QVariant& v : CacheManager::objectArrayForKey(it->key).toList())
            if (auto record = v.value<platform::CodablePtr>()) it->records.append(record);
    }
    return it->records;
}

platform::CodablePtr Store::madeRecord(Kind kind, const QString& id) const {
    const auto list = m_likedLists.constFind(int(kind));
    return list == m_likedLists.cend() ? nullptr : list->made.value(id);
}

Store::RecordAt Store::likedRecord(Kind kind, const QString& id) {
    const QList<platform::CodablePtr>& records = likedList(kind);
    const auto list = m_likedLists.constFind(int(kind));
    if (list == m_likedLists.cend()) return {};
    // The first matching record wins. `made` is true only when the `made` map holds this very
    // pointer.
    for (int i = 0; i < records.size(); ++i)
        if (list->idOf(*records.at(i)) == id)
            return {records.at(i), i, list->made.value(id) == records.at(i)};
    return {};
}

Store::RecordAt Store::tapLikedList(Kind kind, const QString& id, bool liked,
                                    const platform::CodablePtr& record) {
    // A kind without a liked list gives an empty RecordAt and saves nothing.
    if (!m_likedLists.contains(int(kind))) return {};
    // The records are loaded before they are changed. Otherwise a later lazy read would replace
    // this change with the cached copy.
    likedList(kind);
    LikedList& list = m_likedLists[int(kind)];
    if (liked) {
        // A like without a record leaves the list as it is and reports the record it already
        // holds.
        if (!record) return likedRecord(kind, id);
        list.records.prepend(record);
        list.made.insert(id, record);
        saveLikedList(list);
        return {record, 0, true};
    }
    // AnyRecord removes the first record with the id. OwnRecord removes only the record a like of
    // this run made.
    if (list.unlike == Unlike::AnyRecord) {
        const RecordAt held = likedRecord(kind, id);
        if (held.record) list.records.removeAt(held.index);
    } else if (const platform::CodablePtr mine = list.made.take(id)) {
        list.records.removeOne(mine);
    }
    list.made.remove(id);
    saveLikedList(list);
    return {};
}

void Store::restoreLikedList(Kind kind, const QString& id, const RecordAt& held) {
    if (!m_likedLists.contains(int(kind))) return;
    likedList(kind);
    LikedList& list = m_likedLists[int(kind)];
    const RecordAt now = likedRecord(kind, id);
    // Records are compared as pointers; the same record means there is nothing to undo.
    if (now.record == held.record) return;
    if (now.record) {
        list.records.removeAt(now.index);
        if (list.made.value(id) == now.record) list.made.remove(id);
    }
    if (held.record) {
        // The index is clamped. Example: a held index of 7 in a list shrunk to 3 inserts at 3, the
        // end.
        list.records.insert(qBound(0, held.index, int(list.records.size())), held.record);
        if (held.made) list.made.insert(id, held.record);
    }
    saveLikedList(list);
}

void Store::removeFromLikedList(Kind kind, const QString& id) {
    likedList(kind);
    LikedList& list = m_likedLists[int(kind)];
    // The loop walks backwards so that removeAt skips nothing, and every record of the id goes.
    for (int i = int(list.records.size()) - 1; i >= 0; --i)
        if (list.idOf(*list.records.at(i)) == id) list.records.removeAt(i);
    list.made.remove(id);
    // Not saved here: the list's next save (a tap's) writes it.
}

void Store::saveLikedList(const LikedList& list) {
    QVariantList array;
    // The whole list is written again on every save.
    for (const platform::CodablePtr& r : list.records)
        array.append(QVariant::fromValue(r));
    CacheManager::saveObjectArray(array, list.key);
}

} // namespace reactions
