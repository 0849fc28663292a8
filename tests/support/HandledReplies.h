#pragma once

#include "support/Patience.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>

namespace testsupport {

// The replies the request layer's transport (HTTPManager::network()) has
// finished since this watch was made, by path. A reply is counted as it
// finishes; by the time a wait sees it, the request's callbacks have run. This
// is the event that proves a reply was handled, for checks that it changed
// nothing (or asked for nothing further).
class HandledReplies {
public:
    HandledReplies();
    ~HandledReplies();
    HandledReplies(const HandledReplies&) = delete;
    HandledReplies& operator=(const HandledReplies&) = delete;

    int count(const QString& path = {}) const;
    // Spins the event loop until `n` replies (to `path`, if given) were handled.
    bool waitFor(int n, const QString& path = {}, int timeoutMs = kPatienceMs) const;

private:
    QStringList m_paths;
    QMetaObject::Connection m_connection;
};

} // namespace testsupport
