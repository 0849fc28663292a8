#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

namespace platform {

// A write that the disk refused (full, or over a quota), tried again on its
// own until it lands, so that changes kept in memory reach the file without
// waiting for another change or the quit: `attempt` runs kFirstMs after the
// first failure, then after twice as long at each failure in a row, at most
// kLongestMs apart. The attempt reports back through failed() or
// succeeded(). Runs on the scheduler (the main thread); failed() may be
// called from any thread.
class WriteRetry {
public:
    static constexpr qint64 kFirstMs = 2000;
    static constexpr qint64 kLongestMs = 60000;

    explicit WriteRetry(std::function<void()> attempt);
    ~WriteRetry();
    WriteRetry(const WriteRetry&) = delete;
    WriteRetry& operator=(const WriteRetry&) = delete;

    // The write failed: `attempt` runs after the current delay, unless it
    // is already due. Nothing is scheduled once the application is ending.
    void failed();
    // The write landed: nothing more is tried, and the next failure waits
    // kFirstMs again.
    void succeeded();
    // Whether an attempt is due, and in how long after the last failure.
    bool isDue() const;
    qint64 delayMs() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform
