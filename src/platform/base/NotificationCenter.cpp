/*
 * Keeps observers as entries of token, guarded owner, name, handler and object filter. post calls
 * each matching handler synchronously, and observerCount counts live entries. Both post and
 * observerCount pass over entries whose owner has been destroyed, and post erases them.
 */
#include "platform/base/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter c;
    return c;
}

NotificationCenter::Token NotificationCenter::addObserver(QObject* owner, const QString& name,
                                                          Handler handler, const QVariant& object) {
    const Token t = m_next++;
    // hasOwner is kept apart from the QPointer, which turns null once its owner dies; without it,
    // an ownerless observer would look dead.
    m_entries.push_back(Entry{t, owner, owner != nullptr, name, std::move(handler), object});
    return t;
}

void NotificationCenter::removeObserver(Token token) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.token == token; });
}

void NotificationCenter::removeObserver(QObject* owner) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.hasOwner && e.owner == owner; });
}

void NotificationCenter::removeObserver(QObject* owner, const QString& name) {
    std::erase_if(m_entries,
                  [&](const Entry& e) { return e.hasOwner && e.owner == owner && e.name == name; });
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
    std::erase_if(m_entries, [](const Entry& e) { return e.hasOwner && !e.owner; });
    // Handlers may add or remove observers while we deliver: work from a list of tokens.
    std::vector<Token> targets;
    for (const Entry& e : m_entries)
        if (e.name == name && (!e.filter.isValid() || e.filter == object)) targets.push_back(e.token);
    const Notification n{name, object, userInfo};
    for (Token t : targets) {
        auto it =
            std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.token == t; });
        // Looked up again for each token: an observer removed by an earlier handler is skipped.
        // One added during this post is not in targets, so it is not called.
        if (it == m_entries.end() || (it->hasOwner && !it->owner)) continue;
        // Copied so a handler that removes its own entry does not destroy itself mid-call.
        Handler h = it->handler;
        h(n);
    }
}

int NotificationCenter::observerCount(const QString& name) const {
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [&](const Entry& e) { return e.name == name && (!e.hasOwner || e.owner); }));
}

} // namespace platform
