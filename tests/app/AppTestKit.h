#pragma once

#include "support/Patience.h"
#include "support/TestChild.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <functional>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

// Runs of the built application against the built demo backend.
namespace apptestkit {

// The build folder, where the application and the demo backend are.
inline QString buildFolder() {
    return QCoreApplication::applicationDirPath() + "/..";
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// The demo backend on a free port, stopped when this goes.
class DemoBackend {
public:
    // Its address, empty when it did not start.
    QString start() { return testsupport::startDemoBackend(m_process, m_said); }
    ~DemoBackend() {
        m_process.kill();
        m_process.waitForFinished(testsupport::kChildPatienceMs);
    }

private:
    QProcess m_process;
    QByteArray m_said;
};

// An X server of its own (Xvfb, 1024 × 768) in `server` (startChild); its
// display (":N") in `display` once it takes clients. What went wrong, or
// nothing.
inline QString startXvfb(QProcess& server, QString& display) {
    if (!testsupport::startChild(server, QStringLiteral("Xvfb"),
                                 {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}))
        return QStringLiteral("Xvfb does not start");
    // It writes its display number once it takes clients.
    QByteArray out;
    testsupport::readUntil(server, out, [](const QByteArray& said) { return said.contains('\n'); });
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) return QStringLiteral("Xvfb names no display: ") + QString::fromUtf8(out);
    display = QStringLiteral(":%1").arg(number);
    return {};
}

// The state of a process, or of one of its threads, as its /proc stat file
// gives it ('R', 'S', 'T' when stopped...); 0 where there is none (it has
// ended).
inline char stateIn(const QString& statFile) {
    QFile stat(statFile);
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    // "pid (name) S ...": the state follows the last ')'.
    const qsizetype at = line.lastIndexOf(')');
    return at < 0 || line.size() < at + 3 ? 0 : line[at + 2];
}

// A process as /proc shows it: its number, its name (cut to 15 bytes) and
// its start time, which tells it from a later process given its number.
struct ProcessMark {
    qint64 pid = 0;
    QByteArray name;
    QByteArray started;
};

// The process `pid` as its /proc stat file shows it, with its parent's
// number; no mark where there is no such process, or it has ended (a zombie).
inline ProcessMark markOf(qint64 pid, qint64* parent = nullptr) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    // "pid (name) S ppid ...": the name may hold anything but the last ')'.
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open) return {};
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // From the state on: the parent is the 2nd field, the start time the 20th.
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X") return {};
    if (parent) *parent = fields[1].toLongLong();
    return {pid, line.mid(open + 1, close - open - 1), fields[19]};
}

// Whether the process marked still runs.
inline bool runs(const ProcessMark& mark) {
    const ProcessMark now = markOf(mark.pid);
    return now.pid != 0 && now.started == mark.started;
}

// The processes below `pid` now: its children, theirs, and so on.
inline QList<ProcessMark> descendantsOf(qint64 pid) {
    QMultiMap<qint64, ProcessMark> byParent;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 each = entry.toLongLong(&number);
        qint64 parent = 0;
        if (!number) continue;
        if (const ProcessMark mark = markOf(each, &parent); mark.pid != 0) byParent.insert(parent, mark);
    }
    QList<ProcessMark> out;
    QList<qint64> below{pid};
    while (!below.isEmpty())
        for (const ProcessMark& child : byParent.values(below.takeFirst())) {
            out << child;
            below << child.pid;
        }
    return out;
}

// The application offscreen, on the data folder `home`, against `base`.
inline QProcessEnvironment environment(const QString& home, const QString& base) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LUMORA_HOME", home);
    for (const char* host : {"LUMORA_API_BASE", "LUMORA_WEB_BASE", "LUMORA_LOOKUP_BASE"})
        env.insert(host, base);
    env.insert("LUMORA_WRITE_KEY", "test-write-key-0123456789abc");
    env.insert("LUMORA_SIGN_KEY", "test-sign-key-0123456789abcd");
    env.insert("LUMORA_PASSWORD_SALT", "tstsalt8");
    return env;
}

// A copy of the built application, offscreen, on the data folder `home`,
// killed when this program ends. `setup` runs in the child before the
// application starts (a QProcess child modifier: async-signal-safe calls
// only). With a `launcher` (a program and its arguments, such as `unshare
// --pid --fork --kill-child`), that program is started with the
// application's path and arguments after its own: one that runs the
// application in a process of its own (--fork) has it end with it
// (--kill-child), else it would outlive this program.
class Copy {
public:
    Copy(const QString& home, const QString& base, const QStringList& args = {},
         const std::function<void()>& setup = {}, const QStringList& launcher = {}) {
        m_process.setProcessEnvironment(environment(home, base));
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        const QString app = buildFolder() + "/src/lumora";
        if (launcher.isEmpty())
            testsupport::startChild(m_process, app, args, setup);
        else if (launcher.contains("--fork") && !launcher.contains("--kill-child"))
            qWarning("not started: %s forks the application without --kill-child",
                     qPrintable(launcher.join(' ')));
        else
            testsupport::startChild(m_process, launcher.first(), launcher.mid(1) + QStringList{app} + args,
                                    setup);
        m_pid = m_process.processId();
    }
    ~Copy() {
        if (m_process.state() == QProcess::NotRunning) return;
        signal(SIGCONT);
        m_process.kill();
        m_process.waitForFinished(testsupport::kChildPatienceMs);
    }

    // Its process number, also once it has ended (QProcess then gives 0,
    // which a lock file's absent holder would match).
    qint64 pid() const { return m_pid; }
    // Sends it the signal `number`; false once it has ended. (An ended copy
    // has no process number: kill(0) would signal this program's own process
    // group, ctest and the shell that started them included.)
    bool signal(int number) {
        const qint64 pid = m_process.processId();
        return m_process.state() != QProcess::NotRunning && pid > 0 && ::kill(pid_t(pid), number) == 0;
    }
    // Stops it and waits until every one of its threads has stopped: kill()
    // returns before a thread busy in a write has reached the stop. False
    // once it has ended (a copy that ended but is not yet reaped still takes
    // the signal).
    bool stop() {
        if (!signal(SIGSTOP)) return false;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid());
        const bool stopped = QTest::qWaitFor(
            [&] {
                if (m_process.state() == QProcess::NotRunning) return true;
                for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    const char state = stateIn(tasks + '/' + task + "/stat");
                    if (state != 0 && state != 'T') return false; // 0: a thread that has ended
                }
                return true;
            },
            testsupport::kChildPatienceMs);
        return stopped && m_process.state() != QProcess::NotRunning;
    }
    // The state of its process as /proc gives it ('S', 'T' when stopped, 'Z'
    // once it has ended but is not yet reaped), 0 once it has gone.
    char state() const {
        // Once reaped, its number may be another process's.
        return m_process.state() == QProcess::NotRunning
                   ? 0
                   : stateIn(QStringLiteral("/proc/%1/stat").arg(m_pid));
    }
    // What has become of it, in words: that it runs or stands stopped, or how
    // it ended (a copy that has ended is reaped first, so that its status or
    // signal is known).
    QByteArray now() {
        const char at = state();
        if (at == 'T') return "it stands stopped (state T)";
        if (at != 0 && at != 'Z' && at != 'X') return "it runs (state " + QByteArray(1, at) + ')';
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForFinished(testsupport::kChildPatienceMs);
        log();
        return ending();
    }
    // Its output so far.
    QByteArray log() {
        m_log += m_process.readAll();
        return m_log;
    }
    // Waits until it has written `text` `times` times (or has ended, or the
    // kit's patience with a child has run out).
    bool waitForLog(const QByteArray& text, int times = 1) {
        const QDeadlineTimer deadline(testsupport::kChildPatienceMs);
        while (log().count(text) < times && m_process.state() != QProcess::NotRunning &&
               !deadline.hasExpired())
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        return log().count(text) >= times;
    }
    // Its exit status, or -1 where it did not end normally in time.
    // (waitForFinished is false for a process that has already ended.)
    int finish() {
        if (m_process.state() != QProcess::NotRunning &&
            !m_process.waitForFinished(testsupport::kChildPatienceMs))
            return -1;
        if (m_process.error() == QProcess::FailedToStart) return -1;
        log();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // How it ended, in words: its status, the signal that ended it, or that
    // it has not ended or never started.
    QByteArray ending() const {
        if (m_process.error() == QProcess::FailedToStart)
            return "it did not start: " + m_process.errorString().toUtf8();
        if (m_process.state() != QProcess::NotRunning)
            return "it had not ended after " + QByteArray::number(testsupport::kChildPatienceMs / 1000) +
                   " s";
        if (m_process.exitStatus() == QProcess::NormalExit)
            return "it ended with status " + QByteArray::number(m_process.exitCode());
        const int number = m_process.exitCode();
        const char* name = ::sigabbrev_np(number);
        return "it crashed: signal " + QByteArray::number(number) + " (SIG" + QByteArray(name ? name : "?") +
               ") ended it";
    }

private:
    QProcess m_process;
    qint64 m_pid = 0;
    QByteArray m_log;
};

// In a child: the application as a user without privileges over files. Root
// keeps its identity but loses the capabilities that let it read, write or
// remove what file modes refuse it, for the program it starts as well (the
// bounding set); any other user has none of them to lose. A child of root
// that cannot drop them ends at once with status 121, so that a test meant
// to run without them never passes with them.
inline void withoutFilePrivileges() {
    if (::geteuid() != 0) return;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) ::_exit(121);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) ::_exit(121);
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        for (__u32* set : {&data[capability / 32].effective, &data[capability / 32].permitted,
                           &data[capability / 32].inheritable})
            *set &= ~(1u << (capability % 32));
    if (::syscall(SYS_capset, &header, data) != 0) ::_exit(121);
}

// A process number that no process has (the lock or temporary of a process
// that has ended).
inline qint64 endedPid() {
    qint64 pid = 999999;
    while (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
        ++pid;
    return pid;
}

} // namespace apptestkit
