#pragma once

#include <QRegularExpression>
#include <QString>
#include <QTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace testsupport {

// Writes that fail as on a full disk, without filling one: no file of the
// process can grow past `bytes` (a write beyond gets EFBIG where a full disk
// gives ENOSPC; the signal the system would send for it is ignored). For the
// test process, while the object lives: keep its span to the one call that
// writes. For a child (applyInChild, async-signal-safe: a QProcess child
// modifier), until it ends.
class FailingWrites {
public:
    explicit FailingWrites(rlim_t bytes = 16) {
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_limit;
        lower.rlim_cur = bytes;
        m_applied = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FailingWrites() {
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_handler);
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;
    bool applied() const { return m_applied; }

    static void applyInChild(rlim_t bytes = 16) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

private:
    rlimit m_limit{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_applied = false;
};

// `write` run under failing writes: true when it said it failed. The test
// fails unless the data folder's log named `file` (relative to the data
// folder) as kept.
inline bool failsKeepingFile(const QString& file, const std::function<bool()>& write) {
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^could not write " + QRegularExpression::escape(file) +
                                            " \\(.+\\); the file keeps what it had$"));
    FailingWrites failing;
    return failing.applied() && !write();
}

} // namespace testsupport
