/*
 * Keeps like states in memory by kind and id, and ties them to the cache. Its hooks lay states
 * over followed lists as they are read, and mark those lists for writing when a state changes. The
 * lists are written back on flush, or before a user's states are forgotten. Every change goes
 * through store, which drops empty ids and unchanged states and emits changed. The write-back sets
 * a flag so that its own cache reads and saves bypass the overlay hook.
 */
#include "LikeStore.h"

#include "CacheManager.h"
#include "LMRConstant.h"
#include "platform/base/Configuration.h"
#include "platform/base/NotificationCenter.h"

namespace likes {

Store& Store::shared() {
    static Store* store = new Store; // lives as long as the process: cells reach it from destructors
    return *store;
}

Store::Store() {
    // Runs on each array read or save of the cache. A save of a followed list already carries the
    // overlaid states, so that key no longer needs a write-back.
    CacheManager::setArrayHook([](const QString& key, QVariantList& records, bool saving) {
        Store& s = shared();
        // During writeBack the records must be seen as stored, so that apply can tell whether
        // anything differs.
        if (s.m_writingBack) return;
        if (s.overlay(key, records) && saving) s.m_toWrite.remove(key);
    });
    CacheManager::addFlushHook([] { shared().writeBack(); });
    // Another data folder is another installation: the cache's own hook has
    // written the states back into the folder they came from by now.
    platform::Configuration::instance().addDataHomeHook([] {
        // Cleared without a write-back and without the cleared signal.
        Store& s = shared();
        s.m_states.clear();
        s.m_toWrite.clear();
    });
    // Whose likes they are changes with the user.
    auto forget = [](const platform::Notification&) { shared().clear(); };
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver(this, LMRConstant::NotificationLogoutSuccess, forget);
    centre.addObserver(this, LMRConstant::NotificationLoginSuccess, forget);
}

std::optional<State> Store::state(Kind kind, const QString& id) const {
    const auto byKind = m_states.constFind(int(kind));
    if (byKind == m_states.cend()) return std::nullopt;
    const auto it = byKind->constFind(id);
    if (it == byKind->cend()) return std::nullopt;
    return *it;
}

State Store::stateOr(Kind kind, const QString& id, const State& shown) const {
    std::optional<State> known = state(kind, id);
    if (!known) return shown;
    // Example: a known {liked, 5, -1} with shown comments 7 gives {liked, 5, 7}.
    if (known->comments < 0) known->comments = shown.comments;
    return *known;
}

void Store::store(Kind kind, const QString& id, const State& state) {
    if (id.isEmpty()) return;
    QHash<QString, State>& byId = m_states[int(kind)];
    const auto it = byId.constFind(id);
    // An unchanged state neither marks lists nor emits, so a repeated seen with the same reply
    // does nothing.
    if (it != byId.cend() && *it == state) return;
    byId.insert(id, state);
    // Every followed list of this kind is marked, since any of them may hold this id.
    for (auto f = m_follows.cbegin(); f != m_follows.cend(); ++f)
        if (f->kind == kind) m_toWrite.insert(f.key());
    emit changed(kind, id, state);
}

void Store::seen(Kind kind, const QString& id, const State& state) {
    State next = state;
    if (next.comments < 0)
        if (const auto known = this->state(kind, id)) next.comments = known->comments;
    store(kind, id, next);
}

State Store::flip(Kind kind, const QString& id, const State& shown) {
    State next = stateOr(kind, id, shown);
    next.liked = !next.liked;
    // Example: {false, 3} becomes {true, 4}, and unliking {true, 0} gives {false, 0}, not -1.
    next.count = qMax<qint64>(next.count + (next.liked ? 1 : -1), 0);
    store(kind, id, next);
    return next;
}

void Store::put(Kind kind, const QString& id, const State& state) {
    store(kind, id, state);
}

State Store::addComment(Kind kind, const QString& id, const State& shown) {
    State next = stateOr(kind, id, shown);
    // An uncounted -1 becomes 1, and 4 becomes 5.
    next.comments = qMax<qint64>(next.comments, 0) + 1;
    store(kind, id, next);
    return next;
}

void Store::clear() {
    // When nothing is held there is no write-back and no cleared signal.
    if (m_states.isEmpty()) return;
    // Written first so the departing user's states reach the cache file before they are dropped.
    writeBack();
    m_states.clear();
    m_toWrite.clear();
    emit cleared();
}

void Store::followList(const QString& key, Kind kind, IdOf idOf, Apply apply) {
    m_follows.insert(key, Follow{kind, std::move(idOf), std::move(apply)});
}

bool Store::overlay(const QString& key, QVariantList& records) const {
    const auto follow = m_follows.constFind(key);
    if (follow == m_follows.cend()) return false;
    const auto byKind = m_states.constFind(int(follow->kind));
    // Followed, but nothing is known of this kind: the records stay as read and the key is still
    // reported as followed.
    if (byKind == m_states.cend() || byKind->isEmpty()) return true;
    for (const QVariant& v : std::as_const(records)) {
        const platform::CodablePtr record = v.value<platform::CodablePtr>();
        if (!record) continue;
        const auto it = byKind->constFind(follow->idOf(*record));
        if (it != byKind->cend()) follow->apply(*record, *it);
    }
    return true;
}

QStringList Store::keysToWrite() const {
    QStringList keys(m_toWrite.cbegin(), m_toWrite.cend());
    keys.sort();
    return keys;
}

void Store::writeBack() {
    const QStringList keys = keysToWrite();
    for (const QString& key : keys) {
        // Removed first, whether or not the list turns out to need saving.
        m_toWrite.remove(key);
        const auto follow = m_follows.constFind(key);
        const auto byKind = m_states.constFind(int(follow->kind));
        if (byKind == m_states.cend()) continue;
        // Only a list that holds a changed thing is written again.
        m_writingBack = true;
        const QVariant stored = CacheManager::objectArrayForKey(key);
        bool changedAny = false;
        QVariantList records = stored.toList();
        for (const QVariant& v : std::as_const(records)) {
            const platform::CodablePtr record = v.value<platform::CodablePtr>();
            if (!record) continue;
            const auto it = byKind->constFind(follow->idOf(*record));
            if (it != byKind->cend() && follow->apply(*record, *it)) changedAny = true;
        }
        // Saved only when apply reported a change. The flag is still set, so the hook does not
        // overlay this save.
        if (changedAny) CacheManager::saveObjectArray(records, key);
        m_writingBack = false;
    }
}

} // namespace likes
