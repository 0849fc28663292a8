#pragma once

#include "support/Patience.h"
#include "support/TestRegistry.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/prctl.h>
#include <unistd.h>

// Test code that has to end in a process of its own (killed, crashed, quit by
// a signal) runs in this test program started again for one test class, not
// in a fork of the test process: a fork takes only the thread that calls it,
// so a lock another thread held at that moment (the allocator's, a logging
// or thread-pool mutex) stays held in the child for good.
namespace testsupport {

inline constexpr char kChildClassVariable[] = "LUMORA_TEST_CHILD";

// Registers `Class` in the child process started to run it (TestChild), and
// nowhere else.
#define LUMORA_TEST_CHILD(Class)                                                                             \
    static const int lumora_registered_##Class =                                                             \
        qgetenv(testsupport::kChildClassVariable) == #Class                                                  \
            ? testsupport::registerTest(#Class, [] { return new Class; })                                    \
            : 0;

// The one way a test starts a process (the application, the demo backend,
// an X server, this program again, a tool): `program` with `arguments`, as a
// child that is killed when this program ends, also when it ends without its
// destructors (a crash, an abort, the SIGKILL of a ctest timeout), so that no
// copy of the app or demo backend is left running, or stopped, for good.
// `setup` runs in the child first (a QProcess child modifier: async-signal-
// safe calls only). Waits for the start with the kit's patience with a child;
// false where it did not start.
//
// The kernel sends that signal when the *thread* that started the child
// ends, so children are started from the main thread only. It is not
// inherited: a child with children of its own has them end with it the same
// way (this program again does, through this; a launcher such as unshare
// with --fork needs --kill-child; the app's web engine ends its helpers
// itself once the app has gone).
inline bool startChild(QProcess& process, const QString& program, const QStringList& arguments,
                       const std::function<void()>& setup = {}) {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        qWarning("%s: a test's children are started from its main thread, which they end with",
                 qPrintable(program));
        return false;
    }
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([setup, parent] {
        // After `setup`: a change of user clears the signal.
        if (setup) setup();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // This program ended before the signal was set: none will come.
        if (::getppid() != parent) ::_exit(127);
    });
    process.start(program, arguments);
    return process.waitForStarted(kChildPatienceMs);
}

// Reads a child's standard output into `out` until `enough` holds for what
// it has written, it ends or the kit's patience with a child runs out;
// whether `enough` holds.
inline bool readUntil(QProcess& process, QByteArray& out,
                      const std::function<bool(const QByteArray&)>& enough) {
    const QDeadlineTimer deadline(kChildPatienceMs);
    out += process.readAllStandardOutput();
    while (!enough(out) && process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        out += process.readAllStandardOutput();
    }
    return enough(out);
}

// The built demo backend on a free port of 127.0.0.1, started in `process`
// (startChild), its standard error written to `errorFile`. Its address
// ("http://127.0.0.1:PORT") once it says it listens; empty where it did not
// start or said no address, with what it said in `said`.
inline QString startDemoBackend(QProcess& process, QByteArray& said,
                                const QString& errorFile = QProcess::nullDevice()) {
    const QString program = QCoreApplication::applicationDirPath() + "/../tools/demo-api/lumora-demo-api";
    process.setStandardErrorFile(errorFile);
    if (!startChild(process, program, {"--port", "0"})) {
        said = program.toUtf8() + " did not start";
        return {};
    }
    static const QRegularExpression listening("listening on (http://127\\.0\\.0\\.1:\\d+)\n");
    readUntil(process, said,
              [](const QByteArray& out) { return listening.match(QString::fromUtf8(out)).hasMatch(); });
    return listening.match(QString::fromUtf8(said)).captured(1);
}

// In a child: a line to the parent (its standard output), written at once.
inline void tellParent(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// In a child: the next line the parent tells it (TestChild::tell), without
// its line break; waits for it. Empty when the parent has closed the input.
inline QByteArray lineFromParent() {
    QByteArray line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line += char(c);
    return line;
}

// This test program again, running only the child class `name`, its
// standard output (and, unless separated, its standard error) read line by
// line. A child still running when this goes is killed.
class TestChild {
public:
    explicit TestChild(const char* name, const QMap<QString, QString>& variables = {},
                       QProcess::ProcessChannelMode channels = QProcess::MergedChannels) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildClassVariable, QString::fromLatin1(name));
        // A crash in the child is its test's business: no debugger attached.
        env.insert("QTEST_DISABLE_STACK_DUMP", "1");
        for (auto it = variables.cbegin(); it != variables.cend(); ++it)
            env.insert(it.key(), it.value());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(channels);
        startChild(m_process, QCoreApplication::applicationFilePath(), {QString::fromLatin1(name)});
        m_pid = m_process.processId();
    }
    ~TestChild() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(kChildPatienceMs);
    }
    TestChild(const TestChild&) = delete;
    TestChild& operator=(const TestChild&) = delete;

    // Its process number, also once it has ended (QProcess then gives 0).
    qint64 pid() const { return m_pid; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // What it has written so far.
    QByteArray output() {
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }
    // Its standard error so far, where the channels are separate.
    QByteArray errorOutput() {
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }
    // Whether it has written `line` as a line of its own.
    bool said(const QByteArray& line) { return output().split('\n').contains(line); }
    // Whether it has written a line that starts with `start`.
    bool saidLineStarting(const QByteArray& start) {
        for (const QByteArray& line : output().split('\n'))
            if (line.startsWith(start)) return true;
        return false;
    }
    // Waits until it has written `line` as a line of its own; false when it
    // ended, or went on too long, without writing it.
    bool waitForLine(const QByteArray& line, int timeoutMs = kChildPatienceMs) {
        return waitUntil([&] { return said(line); }, timeoutMs);
    }
    // Waits until `done` holds (a test of what it has written); false when
    // it ended, or went on too long, without that.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs = kChildPatienceMs) {
        const QDeadlineTimer deadline(timeoutMs);
        while (!done() && m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        return done();
    }

    // A line to its standard input (lineFromParent in the child).
    bool tell(const QByteArray& line) {
        return m_process.write(line + '\n') == line.size() + 1 &&
               m_process.waitForBytesWritten(kChildPatienceMs);
    }
    // Sends it the signal `number`; false once it has ended. (An ended
    // child has no process number: kill(0) would signal this program's own
    // process group, ctest and the shell that started them included.)
    bool signal(int number) {
        const qint64 pid = m_process.processId();
        return m_process.state() != QProcess::NotRunning && pid > 0 && ::kill(pid_t(pid), number) == 0;
    }

    // Waits for its end; false when it did not end in time.
    bool waitForEnd(int timeoutMs = kChildPatienceMs) {
        const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
        output();
        if (m_process.processChannelMode() == QProcess::SeparateChannels) errorOutput();
        return ended;
    }
    // Kills it (SIGKILL: no handler, no quit) and waits for its end; true
    // when it ended by that signal, false when it had ended before.
    bool kill() { return signal(SIGKILL) && waitForEnd() && endedBySignal(SIGKILL); }
    // Once it has ended: whether by the signal `number`, or by exit with `status`.
    bool endedBySignal(int number) const {
        return m_process.exitStatus() == QProcess::CrashExit && m_process.exitCode() == number;
    }
    bool exitedWith(int status) const {
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == status;
    }

private:
    QProcess m_process;
    qint64 m_pid = 0;
    QByteArray m_output, m_errors;
};

} // namespace testsupport
