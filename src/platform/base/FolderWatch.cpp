#include "FolderWatch.h"

#include <atomic>
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {
namespace {

// Bumped in every forked child: a descriptor inherited from the parent shares
// its queue, and reading it would take the parent's events.
std::atomic<unsigned> forkGeneration{0};

unsigned currentGeneration() {
    static const bool registered = [] {
        pthread_atfork(nullptr, nullptr, [] { forkGeneration.fetch_add(1, std::memory_order_relaxed); });
        return true;
    }();
    Q_UNUSED(registered)
    return forkGeneration.load(std::memory_order_relaxed);
}

constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                             IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

FolderWatch::~FolderWatch() {
    close();
}

void FolderWatch::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_wd = -1;
    m_folder.clear();
}

bool FolderWatch::drain() {
    alignas(inotify_event) char buffer[4096];
    bool quiet = true;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) break;
        quiet = false;
        for (const char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // The folder itself went, or events were lost: watch afresh.
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW | IN_UNMOUNT))
                m_folder.clear();
            p += sizeof(inotify_event) + event->len;
        }
    }
    return quiet;
}

void FolderWatch::arm(const QByteArray& folder) {
    const unsigned generation = currentGeneration();
    // The parent's descriptor shares the parent's queue: only let go here.
    if (m_fd >= 0 && generation != m_generation) close();
    m_generation = generation;
    if (m_fd < 0) m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) return;
    if (m_wd >= 0) inotify_rm_watch(m_fd, m_wd);
    m_wd = inotify_add_watch(m_fd, folder.constData(), kEvents);
    drain();
    m_folder = m_wd >= 0 ? folder : QByteArray();
}

bool FolderWatch::unchanged(const QByteArray& folder) {
    if (m_fd < 0 || m_folder.isEmpty() || m_folder != folder ||
        forkGeneration.load(std::memory_order_relaxed) != m_generation) {
        arm(folder);
        return false;
    }
    if (drain()) return true;
    // Something happened; a watch the folder's departure ended is made again.
    if (m_folder.isEmpty()) arm(folder);
    return false;
}

} // namespace platform
