#pragma once

#include "platform/base/Scheduler.h"

#include <QObject>
#include <QString>
#include <QVariant>

// Polls for new comment and like messages while push is off: every 40 s the
// newest comments, and when none is newer than the cached list, the newest
// likes. A newer item (or items while nothing is cached) raises the
// new-message flag; a newer page replaces that list's cache, so that the
// message centre shows it first. Polling runs while a user is signed in: it
// stops at sign-out and starts again at sign-in.
class LMRMessageHelper : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kIntervalMs = 40'000;

    static LMRMessageHelper* sharedInstance();

    // Starts the repeating poll unless push is registered, nobody is signed
    // in, or it already runs. The first poll comes one interval later.
    void startRunLoopMessage();
    void stopRunLoopMessage();
    bool isPolling() const;

    // One poll: the comments, then (when they hold nothing newer) the likes.
    void readMessage();
    void requestLikedHistory();

    // Whether message id `a` is older than `b`. Whole numbers and texts of
    // digits only compare as numbers ("99" before "100"); anything else
    // compares as text, in character order.
    static bool idOrdersBefore(const QVariant& a, const QVariant& b);

private:
    LMRMessageHelper();

    platform::Scheduler::TaskId m_timer = 0;
};
