#pragma once

#include "platform/base/DataFolder.h"

#include <QtGlobal>
#include <functional>
#include <memory>

namespace platform {

// A write that the disk refused for want of room (full, a file-size limit, a
// quota), tried again on its own until it lands, so that changes kept in
// memory reach the file without waiting for another change or the quit:
// `attempt` runs kFirstMs after the first refusal, then after twice as long
// at each refusal in a row, at most kLongestMs apart. A write refused for
// what it is (DataFolder::WriteResult::Refused) is not tried again: the same
// bytes would be refused again, and the owner writes once it holds others.
// Runs on the scheduler (the main thread); wrote() may be called from any
// thread.
class WriteRetry {
public:
    static constexpr qint64 kFirstMs = 2000;
    static constexpr qint64 kLongestMs = 60000;

    explicit WriteRetry(std::function<void()> attempt);
    ~WriteRetry();
    WriteRetry(const WriteRetry&) = delete;
    WriteRetry& operator=(const WriteRetry&) = delete;

    // What became of the owner's last write. Written: nothing more is tried,
    // and the next refusal waits kFirstMs again. NoRoom: `attempt` runs after
    // the current delay, unless it is already due (nothing is scheduled once
    // the application is ending). Refused: a try that is due is dropped, and
    // the next refusal for want of room waits kFirstMs again.
    void wrote(DataFolder::WriteResult result);

private:
    void schedule();
    void stop();

    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform
