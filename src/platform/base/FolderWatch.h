#pragma once
#include <QByteArray>

namespace platform {

// Tells whether anything may have happened in one folder since it was last
// asked: a file in it made, written, changed, renamed or removed, or the
// folder itself moved or removed. Asking costs one read of an inotify
// descriptor, which the kernel fills as the change is made, so a change
// another process has finished is always seen by the next question; it
// spares a caller that would otherwise look at a file by its path (a walk of
// every folder above it) on every use.
//
// Not thread-safe: the caller serialises its questions. A process forked from
// the one that asked gets its own watch on its first question.
class FolderWatch {
public:
    FolderWatch() = default;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    ~FolderWatch();

    // True only when `folder` (an encoded path) was already being watched and
    // nothing happened in it since the previous call. False on the first call
    // for a folder, after any change, or when the folder cannot be watched:
    // then the caller looks for itself, and the next call answers for what
    // happens after this one.
    bool unchanged(const QByteArray& folder);

private:
    void arm(const QByteArray& folder);
    void close();
    bool drain(); // true when no event was waiting

    int m_fd = -1;
    int m_wd = -1;
    unsigned m_generation = 0; // the fork generation the descriptor belongs to
    QByteArray m_folder;
};

} // namespace platform
