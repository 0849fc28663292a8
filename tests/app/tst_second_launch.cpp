#include "AppTestKit.h"
#include "support/FailingWrites.h"
#include "support/TestChild.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace secondlaunch {

using apptestkit::Copy;
using testsupport::kChildPatienceMs;

// The process the lock file of the data folder `home` names, 0 when none. A
// lock file is a few lines: a larger one is not read whole.
qint64 lockHolder(const QString& home) {
    QFile lock(home + "/lumora.lock");
    if (!lock.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> lines = lock.read(4096).split('\n');
    return lines.size() > 1 ? lines.first().toLongLong() : 0;
}

// What the launch says of the owner of a lock file.
QByteArray ownerOf(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry ? "user \"" + QByteArray(entry->pw_name) + '"' : "user with uid " + QByteArray::number(uid);
}

// A file as it stands: which file, its mode, size and time.
QList<qint64> fileState(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {qint64(st.st_dev),  qint64(st.st_ino),         qint64(st.st_mode),
            qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
}

// The bytes /proc says that the process `pid` has read so far, -1 where it
// does not say.
qint64 bytesRead(qint64 pid) {
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A lock file as the application writes it, naming a process of this host
// that has ended, left an hour ago; the process number.
qint64 writeStaleLock(const QString& path) {
    const qint64 pid = apptestkit::endedPid();
    apptestkit::writeBytes(path, QByteArray::number(pid) + "\nlumora\n" +
                                     QSysInfo::machineHostName().toUtf8() + "\n");
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    return pid;
}

const QByteArray kShown = "another launch on this data folder: showing the window";

// Why `launcher` cannot start a program here, as the application would be
// started (without privileges over files); empty where it can.
QByteArray launcherRefused(const QStringList& launcher) {
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    if (!testsupport::startChild(probe, launcher.first(), launcher.mid(1) + QStringList{"true"},
                                 apptestkit::withoutFilePrivileges))
        return probe.errorString().toUtf8();
    if (!probe.waitForFinished(testsupport::kChildPatienceMs)) return "it did not end";
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return "status " + QByteArray::number(probe.exitCode()) + ": " + probe.readAll().trimmed();
    return {};
}

// The whole of a file, empty where there is none.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The process that traces the process `pid` (strace), 0 where none does.
qint64 tracerOf(qint64 pid) {
    for (const QByteArray& line : readAll(QStringLiteral("/proc/%1/status").arg(pid)).split('\n'))
        if (line.startsWith("TracerPid:")) return line.mid(10).trimmed().toLongLong();
    return 0;
}

// Whether a thread of the process `pid` is in the system call `number`.
bool inSystemCall(qint64 pid, long number) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (readAll(tasks + '/' + task + "/syscall").split(' ').first() == QByteArray::number(number))
            return true;
    return false;
}

// A FUSE pass-through of a folder (bindfs, in the foreground, so that it
// ends with this program), unmounted when this goes.
class FuseView {
public:
    // Empty, or why `folder` could not be mounted at `view`.
    QByteArray mount(const QString& folder, const QString& view) {
        m_view = view;
        m_bindfs.setProcessChannelMode(QProcess::MergedChannels);
        if (!testsupport::startChild(m_bindfs, "bindfs", {"-f", folder, view}))
            return m_bindfs.errorString().toUtf8();
        if (!QTest::qWaitFor([&] { return mounted() || m_bindfs.state() == QProcess::NotRunning; },
                             kChildPatienceMs))
            return "not mounted in time";
        return mounted() ? QByteArray() : "not mounted: " + m_bindfs.readAll().trimmed();
    }
    ~FuseView() {
        QProcess umount;
        if (mounted() && testsupport::startChild(umount, "umount", {"--lazy", m_view}))
            umount.waitForFinished(kChildPatienceMs);
        if (m_bindfs.state() != QProcess::NotRunning && !m_bindfs.waitForFinished(kChildPatienceMs))
            m_bindfs.kill();
        m_bindfs.waitForFinished(kChildPatienceMs);
    }

private:
    // Whether another file system than its parent's is at the view.
    bool mounted() const {
        struct stat at {};
        struct stat parent {};
        return !m_view.isEmpty() && ::stat(QFile::encodeName(m_view).constData(), &at) == 0 &&
               ::stat(QFile::encodeName(m_view + "/..").constData(), &parent) == 0 &&
               at.st_dev != parent.st_dev;
    }

    QString m_view;
    QProcess m_bindfs;
};

QByteArray inUseBy(qint64 pid) {
    return QByteArrayLiteral("is in use by the copy of the app running as process ") +
           QByteArray::number(pid);
}

// How a launch ended that finish() gave `status`, and what it wrote.
QByteArray howItEnded(Copy& launch) {
    return launch.ending() + "; it wrote:\n" + launch.log();
}

// A launcher that runs the application in a mount namespace of its own, so
// that nothing else sees its mounts, once the shell command `mounts` (which
// reads `arguments` as $0, $1, ...) has made them.
QStringList withOwnMounts(const QString& mounts, const QStringList& arguments) {
    return QStringList{
               "unshare", "--mount", "--propagation", "private", "sh", "-c", mounts + R"( && exec "$@")"} +
           arguments;
}

// Whether a process holds a lock on the folder `path` (one that keeps out an
// exclusive lock).
bool folderLocked(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// In a child: the application as the user `uid`, without other groups.
std::function<void()> asUser(uid_t uid) {
    return [uid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(uid)) != 0 || ::setuid(uid) != 0) ::_exit(121);
    };
}

} // namespace secondlaunch

// Checks that the launch `launch` ends with `status`, saying otherwise how it
// ended and what it wrote.
#define VERIFY_ENDS_WITH(launch, status)                                                                     \
    do {                                                                                                     \
        const int ended_ = (launch).finish();                                                                \
        QVERIFY2(ended_ == (status), secondlaunch::howItEnded(launch).constData());                          \
    } while (false)

using namespace secondlaunch;

// Two launches on one data folder: the second finds the first holding it,
// asks it to show its window and ends without writing to the folder; a lock
// left by a copy that died is taken over.
class SecondLaunchTest : public QObject {
    Q_OBJECT

    apptestkit::DemoBackend demo;
    QString base;
    QTemporaryDir home;
    std::unique_ptr<Copy> first;
    int shown = 0;

private slots:
    void initTestCase() {
        base = demo.start();
        QVERIFY(!base.isEmpty());
        QVERIFY(home.isValid());
        first = std::make_unique<Copy>(home.path(), base);
        CHILD_TRY_COMPARE(lockHolder(home.path()), first->pid());
        // Once a launch has reached it, the first copy listens.
        Copy second(home.path(), base);
        VERIFY_ENDS_WITH(second, 0);
        QVERIFY2(first->waitForLog(kShown, ++shown), first->log().constData());
    }

    void cleanup() {
        if (first) first->signal(SIGCONT);
    }

    void aSecondLaunchShowsTheFirstCopy_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("plain") << QStringList{} << 0;
        QTest::newRow("push")
            << QStringList{"--push", R"({"aps":{"data":{"type":"collection","collection":{"id":1}}}})"} << 0;
        QTest::newRow("quick action") << QStringList{"--shortcut", "News"} << 0;
        QTest::newRow("open") << QStringList{"--open", "LMRLikedViewController"} << 0;
        // Nothing it was asked for is written.
        QTest::newRow("screenshots") << QStringList{"--screenshots", "SHOTS"} << 1;
    }
    void aSecondLaunchShowsTheFirstCopy() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QTemporaryDir shots;
        args.replaceInStrings("SHOTS", shots.filePath("shots"));
        // The first copy stands still meanwhile, so that whatever changes in
        // the folder was written by the second launch.
        const bool stopped = first->stop();
        QVERIFY2(stopped, (first->now() + "; it wrote:\n" + first->log()).constData());
        const QStringList before = testsupport::treeSnapshot(home.path());
        Copy second(home.path(), base, args);
        const int ended = second.finish();
        // A copy that ended meanwhile let its locks go, and a launch then
        // rightly takes the folder; one that still stands stopped must have
        // kept them.
        const QByteArray firstNow = first->now();
        if (ended != status) {
            // A failure message is cut short: the whole logs, and what stood
            // in the folder, go to the test's output.
            qWarning().noquote() << "the second launch:" << howItEnded(second);
            qWarning().noquote() << "the first copy (process" << first->pid() << "):" << firstNow
                                 << "; it wrote:\n"
                                 << first->log();
            qWarning().noquote() << "the folder before the second launch:" << before.join(", ")
                                 << "\nand now:" << testsupport::treeSnapshot(home.path()).join(", ");
        }
        QVERIFY2(ended == status,
                 (howItEnded(second).left(400) + "\nthe first copy: " + firstNow).constData());
        QVERIFY2(first->state() == 'T', (firstNow + "; it wrote:\n" + first->log()).constData());
        QVERIFY2(second.log().contains(inUseBy(first->pid())), second.log().constData());
        QCOMPARE(testsupport::treeSnapshot(home.path()), before);
        QVERIFY(!QFileInfo::exists(shots.filePath("shots")));
        QVERIFY(first->signal(SIGCONT));
        QVERIFY2(first->waitForLog(kShown, ++shown), first->log().constData());
    }

    // Closing the first copy (a termination signal quits it as closing its
    // window does) frees the folder for the next launch.
    void theFolderIsFreeOnceTheCopyHasQuit() {
        QVERIFY(first->signal(SIGTERM));
        VERIFY_ENDS_WITH(*first, 0);
        QVERIFY(!QFileInfo::exists(home.path() + "/lumora.lock"));
        QTemporaryDir shots;
        Copy next(home.path(), base,
                  {"--open", "LMROriginalAlbumDetailViewController", "--screenshots", shots.path()});
        VERIFY_ENDS_WITH(next, 0);
        QVERIFY2(!next.log().contains("is in use"), next.log().constData());
    }

    // A copy that holds the folder but never answers (here: this test, holding
    // the lock as the application does) is named, and nothing is written.
    void aHolderThatDoesNotAnswerIsNamed() {
        QTemporaryDir folder;
        QLockFile held(folder.path() + "/lumora.lock");
        QVERIFY(held.tryLock());
        const QStringList before = testsupport::treeSnapshot(folder.path());
        Copy second(folder.path(), base);
        VERIFY_ENDS_WITH(second, 1);
        const QByteArray expected = QByteArrayLiteral("in use by the copy of the app running as process ") +
                                    QByteArray::number(QCoreApplication::applicationPid()) +
                                    QByteArrayLiteral(", which does not answer");
        QVERIFY2(second.log().contains(expected), second.log().constData());
        QCOMPARE(testsupport::treeSnapshot(folder.path()), before);
    }

    // A copy of this user on the folder reached by another path (a bind
    // mount here; FUSE alike) answers for it on that path only: the launch
    // names it and its path, asks it nothing and leaves its lock.
    void aCopyReachedByAnotherPathIsNamed() {
        if (::geteuid() != 0) QSKIP("only root binds a folder over another");
        QTemporaryDir folder, view;
        const QStringList launcher =
            withOwnMounts(R"(mount --bind "$0" "$1" && shift)", {folder.path(), view.path()});
        const QByteArray refused = launcherRefused(launcher);
        if (!refused.isEmpty()) QSKIP(qPrintable("unshare, for a bind mount, cannot run here: " + refused));
        Copy running(folder.path(), base);
        CHILD_TRY_COMPARE(lockHolder(folder.path()), running.pid());
        // Once a launch by its own path has reached it, it listens.
        Copy own(folder.path(), base);
        VERIFY_ENDS_WITH(own, 0);
        QVERIFY2(running.waitForLog(kShown), running.log().constData());
        const QList<qint64> lockBefore = fileState(folder.path() + "/lumora.lock");
        Copy second(view.path(), base, {}, {}, launcher);
        VERIFY_ENDS_WITH(second, 1);
        const QByteArray expected =
            "lumora: the data folder " + QFile::encodeName(view.path()) + ' ' + inUseBy(running.pid()) +
            ", which reached it by another path, " +
            QFile::encodeName(QFileInfo(folder.path()).canonicalFilePath()) +
            " (a bind mount or FUSE), and answers there; use that copy, or close it and launch again\n";
        QVERIFY2(second.log().contains(expected), second.log().constData());
        QCOMPARE(fileState(folder.path() + "/lumora.lock"), lockBefore);
        QCOMPARE(lockHolder(folder.path()), running.pid());
        QCOMPARE(running.log().count(kShown), 1);
    }

    // A copy of the user "nobody" on its folder, and a later launch on that
    // folder through FUSE (bindfs), which keeps locks of its own: there the
    // folder's lock and the lock file's seem free. The launch asks the
    // process that the lock names whether it has the file open: where it may
    // look (a process of its own user) it names that copy and its path;
    // where it may not (another user's), a lock tried through FUSE says
    // nothing, and it cannot tell. Either way it ends and the lock stays.
    void aCopyThroughFuseKeepsItsFolder_data() {
        QTest::addColumn<uint>("launcher");
        QTest::newRow("the same user") << 65534u;
        QTest::newRow("another user") << 65533u;
    }
    void aCopyThroughFuseKeepsItsFolder() {
        QFETCH(uint, launcher);
        constexpr uid_t kOwner = 65534;
        if (::geteuid() != 0) QSKIP("only root mounts a folder through FUSE for other users");
        if (QStandardPaths::findExecutable("bindfs").isEmpty()) QSKIP("bindfs is not installed");
        if (!QFileInfo::exists("/dev/fuse")) QSKIP("there is no /dev/fuse");
        QTemporaryDir folder, view;
        QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
        FuseView fuse;
        const QByteArray refused = fuse.mount(folder.path(), view.path());
        if (!refused.isEmpty()) QSKIP(qPrintable("bindfs cannot mount here: " + refused));
        Copy running(folder.path(), base, {}, asUser(kOwner));
        CHILD_TRY_COMPARE(lockHolder(folder.path()), running.pid());
        // Once a launch by its own path has reached it, it listens.
        Copy own(folder.path(), base, {}, asUser(kOwner));
        VERIFY_ENDS_WITH(own, 0);
        QVERIFY2(running.waitForLog(kShown), running.log().constData());
        const QString lock = folder.path() + "/lumora.lock";
        const QList<qint64> lockBefore = fileState(lock);
        Copy second(view.path(), base, {}, asUser(uid_t(launcher)));
        VERIFY_ENDS_WITH(second, 1);
        const QByteArray through = QFile::encodeName(view.path());
        const QByteArray named = "lumora: the data folder " + through + ' ' + inUseBy(running.pid()) +
                                 ", which reached it by another path, " +
                                 QFile::encodeName(QFileInfo(folder.path()).canonicalFilePath()) +
                                 " (a bind mount or FUSE)";
        const QByteArray untold = "lumora: the lock file " + through + "/lumora.lock of the data folder " +
                                  through +
                                  " may be held by a process: that cannot be told (its lock is free here, "
                                  "but the data folder is on a network file system (FUSE), where a lock "
                                  "taken by another path to it or on another host need not show); it "
                                  "belongs to the " +
                                  ownerOf(kOwner);
        const QByteArray expected = launcher == kOwner ? named : untold;
        QVERIFY2(second.log().contains(expected), second.log().constData());
        QVERIFY2(!second.log().contains("taking it over"), second.log().constData());
        QCOMPARE(fileState(lock), lockBefore);
        QCOMPARE(lockHolder(folder.path()), running.pid());
        QCOMPARE(running.log().count(kShown), 1);
    }

    // A copy that cannot make its lock file (no room for its bytes: writes of
    // more than a few bytes fail here, as on a full disk) holds the folder by
    // the folder's own lock, which takes no room, and answers later
    // launches: on the full disk, and once room has come back, when a later
    // launch could make a lock file of its own.
    void aCopyWithoutRoomForItsLockKeepsTheFolder_data() {
        QTest::addColumn<bool>("room");
        QTest::newRow("the disk still full") << false;
        QTest::newRow("room come back") << true;
    }
    void aCopyWithoutRoomForItsLockKeepsTheFolder() {
        QFETCH(bool, room);
        QTemporaryDir folder;
        const QString lock = folder.path() + "/lumora.lock";
        Copy full(folder.path(), base, {}, [] { testsupport::FailingWrites::applyInChild(); });
        QVERIFY2(full.waitForLog("cannot make the lock file " + QFile::encodeName(lock)),
                 full.log().constData());
        QVERIFY(!QFileInfo::exists(lock));
        // It stands still meanwhile, so that whatever changes in the folder
        // was written by the later launch; its socket still takes the
        // request.
        QVERIFY(full.stop());
        const QStringList before = testsupport::treeSnapshot(folder.path());
        Copy later(
            folder.path(), base, {},
            room ? std::function<void()>() : [] { testsupport::FailingWrites::applyInChild(); });
        VERIFY_ENDS_WITH(later, 0);
        QVERIFY2(later.log().contains(inUseBy(full.pid()) + "; that copy was asked to show its window"),
                 later.log().constData());
        QCOMPARE(testsupport::treeSnapshot(folder.path()), before);
        QVERIFY(full.signal(SIGCONT));
        QVERIFY2(full.waitForLog(kShown), full.log().constData());
        QVERIFY2(
            full.log().contains("; this copy holds the data folder by a lock on the folder itself, which "
                                "keeps other copies out"),
            full.log().constData());
    }

    // Launches on a folder whose lock was left unreadable: while the first
    // one takes it over (held here by strace at the rename that moves the
    // lock aside), a later launch neither takes the lock over nor runs, so
    // that it never makes a lock that the first would then move aside; it
    // names the first, which does not answer yet. Released, the first
    // claims the folder and answers the next launch. strace attaches to the
    // first rather than starting it: the first stays this program's child,
    // and ends with it, not with strace.
    void aLaunchNeverTakesOverALockBeingTakenOver() {
        const QStringList tracer = {"strace",
                                    "-f",
                                    "-qq",
                                    "-o",
                                    "/dev/null",
                                    "-e",
                                    "trace=renameat",
                                    "-e",
                                    "inject=renameat:delay_enter=3600s:when=1"};
        const QByteArray refused = launcherRefused(tracer);
        if (!refused.isEmpty()) QSKIP(qPrintable("strace cannot run here: " + refused));
        QTemporaryDir folder;
        const QString lock = folder.path() + "/lumora.lock";
        writeStaleLock(lock);
        QCOMPARE(::chmod(QFile::encodeName(lock).constData(), 0), 0);
        // The first stops itself before it becomes the application, until
        // strace has attached to it.
        const QStringList stopsFirst = {"sh", "-c", R"(kill -STOP $$ && exec "$@")", "sh"};
        Copy first(folder.path(), base, {}, apptestkit::withoutFilePrivileges, stopsFirst);
        QVERIFY2(
            QTest::qWaitFor([&] { return first.state() == 'T' || first.state() == 0; }, kChildPatienceMs),
            first.now().constData());
        QVERIFY2(first.state() == 'T', (first.now() + "; it wrote:\n" + first.log()).constData());
        QProcess strace;
        strace.setProcessChannelMode(QProcess::MergedChannels);
        QVERIFY2(testsupport::startChild(strace, tracer.first(),
                                         tracer.mid(1) + QStringList{"-p", QString::number(first.pid())}),
                 qPrintable(strace.errorString()));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return tracerOf(first.pid()) == strace.processId() || strace.state() == QProcess::NotRunning;
            },
            kChildPatienceMs));
        if (strace.state() == QProcess::NotRunning)
            QSKIP(qPrintable("strace cannot attach here: " + strace.readAll().trimmed()));
        QVERIFY(first.signal(SIGCONT));
        QVERIFY2(
            QTest::qWaitFor([&] { return inSystemCall(first.pid(), SYS_renameat) || first.state() == 0; },
                            kChildPatienceMs),
            (first.now() + "; it wrote:\n" + first.log()).constData());
        QVERIFY2(first.state() != 0, (first.now() + "; it wrote:\n" + first.log()).constData());
        Copy later(folder.path(), base, {}, apptestkit::withoutFilePrivileges);
        VERIFY_ENDS_WITH(later, 1);
        QVERIFY2(later.log().contains(inUseBy(first.pid()) + ", which does not answer"),
                 later.log().constData());
        // Without strace, the first goes on with its rename.
        strace.kill();
        QVERIFY(strace.waitForFinished(kChildPatienceMs));
        CHILD_TRY_COMPARE(lockHolder(folder.path()), first.pid());
        Copy next(folder.path(), base, {}, apptestkit::withoutFilePrivileges);
        VERIFY_ENDS_WITH(next, 0);
        QVERIFY2(next.log().contains(inUseBy(first.pid())), next.log().constData());
        QVERIFY2(first.waitForLog(kShown), first.log().constData());
        QVERIFY2(first.log().contains("names no running copy; taking it over"), first.log().constData());
    }

    // A lock file that the launch cannot read, which a process holds, is kept
    // with the folder: the launch names the file, whose it is and what to do,
    // and writes nothing. Launches run as a user does, without privileges
    // over files. Where the kernel's lock table cannot list every holder, a
    // table without the lock says nothing: the launch in a pid namespace of
    // its own (a sandbox or a container), whose table lists only the locks
    // of its processes, or with something else than the table in
    // /proc/locks.
    void aHeldLockThatCannotBeReadIsKept_data() {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("launch");
        QTest::newRow("a running copy's lock, made unreadable") << "mode"
                                                                << "";
        // A launch under sudo: its lock is another user's, of mode 0600.
        QTest::newRow("a copy run by another user with umask 077") << "user"
                                                                   << "";
        QTest::newRow("a file too large to be a lock, held by a process") << "large"
                                                                          << "";
        QTest::newRow("another user's copy, the launch in a pid namespace of its own") << "user"
                                                                                       << "pid namespace";
        QTest::newRow("another user's copy, an empty file bound over /proc/locks") << "user"
                                                                                   << "empty table";
        // The real table of another proc mount, that of a pid namespace
        // without processes: it lists no lock.
        QTest::newRow("another user's copy, another pid namespace's table bound over /proc/locks")
            << "user"
            << "foreign table";
    }
    void aHeldLockThatCannotBeReadIsKept() {
        QFETCH(QString, holder);
        QFETCH(QString, launch);
        constexpr uid_t kOther = 65534;
        if (holder == "user" && ::geteuid() != 0) QSKIP("only root starts a copy as another user");
        QTemporaryDir folder, scratch;
        const QString lock = folder.path() + "/lumora.lock";
        std::unique_ptr<Copy> running;
        QFile large(lock);
        QByteArray state =
            "is held by a process of this host but cannot be read (" + qt_error_string(EACCES).toUtf8() + ')';
        QByteArray wherever;
        QStringList launcher;
        if (launch == "pid namespace") {
            launcher = {"unshare", "--pid", "--fork", "--kill-child", "--mount-proc"};
            state = "may be held by a process: that cannot be told (it cannot be read: " +
                    qt_error_string(EACCES).toUtf8() +
                    "; this launch runs in a process namespace of its own (a sandbox or a container), "
                    "and /proc/locks lists no lock of a process outside it)";
        } else if (launch == "empty table") {
            const QString empty = scratch.filePath("locks");
            apptestkit::writeBytes(empty, {});
            launcher = withOwnMounts(R"(mount --bind "$0" /proc/locks)", {empty});
            state = "may be held by a process: that cannot be told (it cannot be read: " +
                    qt_error_string(EACCES).toUtf8() + "; /proc/locks is not the kernel's lock table)";
        } else if (launch == "foreign table") {
            const QString proc = scratch.filePath("proc");
            QVERIFY(QDir().mkpath(proc));
            launcher = withOwnMounts(
                R"(unshare --pid --fork mount -t proc proc "$0" && mount --bind "$0/locks" /proc/locks)",
                {proc});
            state = "may be held by a process: that cannot be told (it cannot be read: " +
                    qt_error_string(EACCES).toUtf8() +
                    "; /proc/locks is the lock table of another proc file system than /proc, bound over it, "
                    "which may list only the locks of another process namespace)";
        }
        if (!launch.isEmpty()) {
            wherever = " wherever it runs";
            const QByteArray refused = launcherRefused(launcher);
            if (!refused.isEmpty())
                QSKIP(qPrintable("unshare, for " + launch + ", cannot run here: " + refused));
        }
        uid_t owner = ::geteuid();
        if (holder == "large") {
            apptestkit::writeBytes(lock, QByteArray(65536, '7'));
            QVERIFY(large.open(QIODevice::ReadOnly));
            QCOMPARE(::flock(large.handle(), LOCK_EX | LOCK_NB), 0);
            state = "is held by a process of this host but cannot be read (it is 65536 bytes, more than a "
                    "lock file holds)";
        } else if (holder == "mode") {
            running = std::make_unique<Copy>(folder.path(), base);
            CHILD_TRY_COMPARE(lockHolder(folder.path()), running->pid());
            QCOMPARE(::chmod(QFile::encodeName(lock).constData(), 0), 0);
        } else {
            QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
            running = std::make_unique<Copy>(folder.path(), base, QStringList{}, [] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(kOther) != 0 || ::setuid(kOther) != 0)
                    ::_exit(121);
                ::umask(077);
            });
            CHILD_TRY_COMPARE(lockHolder(folder.path()), running->pid());
            struct stat made {};
            QCOMPARE(::lstat(QFile::encodeName(lock).constData(), &made), 0);
            QCOMPARE(made.st_uid, kOther);
            QCOMPARE(made.st_mode & 07777, mode_t(0600));
            owner = kOther;
        }
        // The holder stands still meanwhile, so that whatever changes in the
        // folder was written by the launch.
        if (running) QVERIFY(running->stop());
        const QStringList before = testsupport::treeSnapshot(folder.path());
        const QList<qint64> lockBefore = fileState(lock);
        Copy second(folder.path(), base, {}, apptestkit::withoutFilePrivileges, launcher);
        // A launch that does not end took the folder over or hangs: what it
        // wrote and whether the holder still runs tell which.
        const int ended = second.finish();
        QVERIFY2(ended == 1, (howItEnded(second) + "\nthe holder " +
                              (!running             ? "is this test"
                               : running->signal(0) ? "runs"
                                                    : "has ended"))
                                 .constData());
        const QByteArray path = QFile::encodeName(lock);
        const QByteArray expected = "lumora: the lock file " + path + " of the data folder " +
                                    QFile::encodeName(folder.path()) + ' ' + state + "; it belongs to the " +
                                    ownerOf(owner) +
                                    ": close the copy of the app that user runs on this data folder" +
                                    wherever + ", or, if none runs, remove " + path + " and launch again\n";
        QVERIFY2(second.log().contains(expected), second.log().constData());
        QVERIFY2(!second.log().contains("taking it over"), second.log().constData());
        QCOMPARE(testsupport::treeSnapshot(folder.path()), before);
        QCOMPARE(fileState(lock), lockBefore);
        if (!running) return;
        // The copy runs on, holding its folder.
        QVERIFY(running->signal(SIGCONT));
        if (holder == "mode") QCOMPARE(::chmod(QFile::encodeName(lock).constData(), 0644), 0);
        QCOMPARE(lockHolder(folder.path()), running->pid());
        if (holder != "mode") return;
        // Once the user may read its lock again, a launch reaches it.
        Copy later(folder.path(), base, {}, apptestkit::withoutFilePrivileges);
        VERIFY_ENDS_WITH(later, 0);
        QVERIFY2(later.log().contains(inUseBy(running->pid())), later.log().constData());
        QVERIFY2(running->waitForLog(kShown), running->log().constData());
        QVERIFY(running->signal(SIGTERM));
        VERIFY_ENDS_WITH(*running, 0);
        QVERIFY(!QFileInfo::exists(lock));
    }

    void aLockLeftBehindIsTakenOver_data() {
        QTest::addColumn<QString>("left");
        QTest::newRow("a copy that was killed") << "killed";
        QTest::newRow("a damaged lock file") << "damaged";
        QTest::newRow("a lock naming a process of another program") << "reused";
        // A data folder copied while a copy of the app runs on it (a backup,
        // a second profile): the lock names that copy, which answers for its
        // own folder only and does not hold this file.
        QTest::newRow("a lock copied with the folder from a running copy") << "copied";
        // Digits without an end of line, as a process number would be, then
        // a hole: a gigabyte as its first line to a reader of the whole line.
        QTest::newRow("a lock file of a gigabyte") << "huge";
    }
    void aLockLeftBehindIsTakenOver() {
        QFETCH(QString, left);
        QTemporaryDir folder, original;
        const QString lock = folder.path() + "/lumora.lock";
        std::unique_ptr<Copy> source; // running on `original` throughout
        if (left == "copied") {
            source = std::make_unique<Copy>(original.path(), base);
            CHILD_TRY_COMPARE(lockHolder(original.path()), source->pid());
            QVERIFY(QFile::copy(original.path() + "/lumora.lock", lock));
            QCOMPARE(lockHolder(folder.path()), source->pid());
        } else if (left == "killed") {
            Copy killed(folder.path(), base);
            CHILD_TRY_COMPARE(lockHolder(folder.path()), killed.pid());
            QVERIFY(killed.signal(SIGKILL));
            QCOMPARE(killed.finish(), -1);
            QVERIFY(QFileInfo::exists(lock));
        } else if (left == "reused") {
            // As the application writes it, but its process number has since
            // gone to another program: this test.
            QTemporaryDir scratch;
            QLockFile own(scratch.filePath("own.lock"));
            QVERIFY(own.tryLock());
            QFile written(scratch.filePath("own.lock"));
            QVERIFY(written.open(QIODevice::ReadOnly));
            QList<QByteArray> lines = written.readAll().split('\n');
            QVERIFY(lines.size() > 2);
            QCOMPARE(lines[0].toLongLong(), QCoreApplication::applicationPid());
            lines[1] = "lumora";
            apptestkit::writeBytes(lock, lines.join('\n'));
        } else if (left == "huge") {
            apptestkit::writeBytes(lock, QByteArray(1 << 20, '7'));
            QFile file(lock);
            QVERIFY(file.resize(qint64(1) << 30));
        } else {
            apptestkit::writeBytes(lock, "\x01\x02 not a lock\n");
            QFile file(lock);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        }
        // The next launch runs, holds the folder, and is the one a later
        // launch reaches.
        Copy next(folder.path(), base);
        CHILD_TRY_COMPARE(lockHolder(folder.path()), next.pid());
        Copy later(folder.path(), base);
        VERIFY_ENDS_WITH(later, 0);
        QVERIFY2(later.log().contains(inUseBy(next.pid())), later.log().constData());
        QVERIFY2(next.waitForLog(kShown), next.log().constData());
        if (left == "huge") {
            QVERIFY2(next.log().contains("is 1073741824 bytes, more than a lock file holds; taking it over"),
                     next.log().constData());
            // It was not read. A launch reads about a quarter of a MiB all told
            // by now, and under one MiB in its first minute (its libraries'
            // files, the demo's replies and pictures): a read of the lock's
            // first line, or of the whole file, is a gigabyte.
            const qint64 read = bytesRead(next.pid());
            QVERIFY2(read >= 0 && read < qint64(4) << 20, QByteArray::number(read).constData());
        }
        QVERIFY(next.signal(SIGTERM));
        VERIFY_ENDS_WITH(next, 0);
        QVERIFY(!QFileInfo::exists(lock));
        if (source) {
            QVERIFY2(next.log().contains("which does not answer for this data folder nor holds the file; "
                                         "taking it over"),
                     next.log().constData());
            QCOMPARE(lockHolder(original.path()), source->pid());
            QVERIFY2(!source->log().contains(kShown), source->log().constData());
        }
    }

    // A lock that names no running copy is taken over whatever its mode: the
    // data folder is the user's. The launch runs as a user does, without
    // privileges over files. Another user's lock (a launch under sudo,
    // killed) is one the launch may read but not write, the first row, or
    // cannot open at all, the others, where the kernel's lock table says
    // that no process holds it; only root could make it another user's, and
    // the launch looks at what it may do with the file, never at its owner.
    // The table counts also where /proc/locks is that of a second proc mount
    // of the launch's own pid namespace (each proc mount is a file system
    // instance of its own): it lists the launch's own locks.
    void aStaleLockOfAnyModeIsTakenOver_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("launch");
        QTest::newRow("not writable, naming a process that has ended") << 0444 << "";
        QTest::newRow("unreadable") << 0 << "";
        QTest::newRow("unreadable, /proc/locks of a second proc mount of the same pid namespace")
            << 0 << "second proc";
    }
    void aStaleLockOfAnyModeIsTakenOver() {
        QFETCH(int, mode);
        QFETCH(QString, launch);
        QTemporaryDir folder, scratch;
        QStringList launcher;
        if (launch == "second proc") {
            if (::geteuid() != 0) QSKIP("only root mounts a proc file system");
            const QString proc = scratch.filePath("proc");
            QVERIFY(QDir().mkpath(proc));
            launcher =
                withOwnMounts(R"(mount -t proc proc "$0" && mount --bind "$0/locks" /proc/locks)", {proc});
            const QByteArray refused = launcherRefused(launcher);
            if (!refused.isEmpty())
                QSKIP(qPrintable("unshare, for a proc mount, cannot run here: " + refused));
        }
        const QString lock = folder.path() + "/lumora.lock";
        writeStaleLock(lock);
        QCOMPARE(::chmod(QFile::encodeName(lock).constData(), mode_t(mode)), 0);
        Copy next(folder.path(), base, {}, apptestkit::withoutFilePrivileges, launcher);
        CHILD_TRY_COMPARE(lockHolder(folder.path()), next.pid());
        QVERIFY2(next.waitForLog("; taking it over"), next.log().constData());
        // It runs, and is the one a later launch reaches.
        Copy later(folder.path(), base, {}, apptestkit::withoutFilePrivileges);
        VERIFY_ENDS_WITH(later, 0);
        QVERIFY2(next.waitForLog(kShown), next.log().constData());
        QVERIFY(next.signal(SIGTERM));
        VERIFY_ENDS_WITH(next, 0);
        QVERIFY(!QFileInfo::exists(lock));
    }

    // Where the lock cannot be removed (a folder the user cannot write to),
    // the launch names the file and why, never the process that has ended,
    // and writes nothing.
    void aLockThatCannotBeRemovedNamesTheFile() {
        QTemporaryDir folder;
        const QString lock = folder.path() + "/lumora.lock";
        const qint64 ended = writeStaleLock(lock);
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                         QFile::ExeGroup | QFile::ReadOther |
                                                         QFile::ExeOther));
        const QStringList before = testsupport::treeSnapshot(folder.path());
        Copy second(folder.path(), base, {}, apptestkit::withoutFilePrivileges);
        VERIFY_ENDS_WITH(second, 1);
        const QByteArray expected =
            "the lock file " + QFile::encodeName(lock) +
            " names no running copy of the app but cannot be removed (Permission denied)";
        QVERIFY2(second.log().contains(expected), second.log().constData());
        QVERIFY2(!second.log().contains(QByteArray::number(ended)), second.log().constData());
        QVERIFY2(!second.log().contains("running as process"), second.log().constData());
        QCOMPARE(testsupport::treeSnapshot(folder.path()), before);
    }

    // Once it holds the folder, a launch removes what writes killed mid-way
    // left: the temporaries of processes that have ended, not those of one
    // that runs.
    void leftoversOfKilledWritesAreRemoved() {
        QTemporaryDir folder;
        const QString info = folder.path() + "/Library/Info/Info-Default.plist.tmp-";
        const QString ended = info + QString::number(apptestkit::endedPid()) + "-1";
        const QString running = info + QString::number(QCoreApplication::applicationPid()) + "-1";
        apptestkit::writeBytes(ended, QByteArray(4096, 'p'));
        apptestkit::writeBytes(running, QByteArray(4096, 'p'));
        Copy next(folder.path(), base);
        CHILD_TRY_COMPARE(lockHolder(folder.path()), next.pid());
        CHILD_TRY_VERIFY(!QFileInfo::exists(ended));
        QVERIFY(QFileInfo::exists(running));
    }

    // A lock made on another host cannot be checked from here: the launch
    // ends, naming the file to remove and why, and writes nothing.
    void aLockOfAnotherHostNamesTheFile() {
        QTemporaryDir folder;
        const QString lock = folder.path() + "/lumora.lock";
        // As the app writes it on a host of another name and machine id; its
        // process number is one that runs here.
        apptestkit::writeBytes(lock, "1\nlumora\nelsewhere.invalid\n0123456789abcdef0123456789abcdef\n"
                                     "fedcba98-7654-3210-fedc-ba9876543210\n");
        const QStringList before = testsupport::treeSnapshot(folder.path());
        Copy second(folder.path(), base);
        VERIFY_ENDS_WITH(second, 1);
        const QByteArray expected =
            "the lock file " + QFile::encodeName(lock) +
            " says that a copy of the app on the host elsewhere.invalid uses the data "
            "folder, which cannot be checked from this host; close that copy, or, if "
            "none runs there, remove " +
            QFile::encodeName(lock) + " and launch again";
        QVERIFY2(second.log().contains(expected), second.log().constData());
        QCOMPARE(testsupport::treeSnapshot(folder.path()), before);
    }

    // The folder a copy runs on replaced under it: moved away and another
    // made at its path (a restore from a backup), or a file system mounted
    // over it. A launch on the path finds the folder's lock free and no lock
    // file, but the copy answers on the path's name: it is asked to show,
    // and stays the one copy. Told that its path names another folder now,
    // it says so and writes nothing there, also when it quits.
    void aFolderReplacedUnderACopyKeepsOneCopy_data() {
        QTest::addColumn<bool>("mounted");
        QTest::newRow("moved away, another made in its place") << false;
        QTest::newRow("a file system mounted over it") << true;
    }
    void aFolderReplacedUnderACopyKeepsOneCopy() {
        QFETCH(bool, mounted);
        QTemporaryDir scratch;
        const QString folder = scratch.filePath("home");
        QVERIFY(QDir().mkpath(folder));
        QStringList launcher;
        if (mounted) {
            if (::geteuid() != 0) QSKIP("only root mounts a file system");
            launcher = withOwnMounts(R"(mount -t tmpfs tmpfs "$0")", {folder});
            const QByteArray refused = launcherRefused(launcher);
            if (!refused.isEmpty()) QSKIP(qPrintable("unshare, for a mount, cannot run here: " + refused));
        }
        Copy running(folder, base);
        CHILD_TRY_COMPARE(lockHolder(folder), running.pid());
        // Once a launch has reached it, it listens.
        Copy own(folder, base);
        VERIFY_ENDS_WITH(own, 0);
        QVERIFY2(running.waitForLog(kShown), running.log().constData());
        if (!mounted) {
            QVERIFY(QDir().rename(folder, scratch.filePath("home.old")));
            QVERIFY(QDir().mkpath(folder));
        }
        Copy second(folder, base, {}, {}, launcher);
        VERIFY_ENDS_WITH(second, 0);
        const QByteArray expected = inUseBy(running.pid()) +
                                    ", which holds the folder that this path named when it started (moved "
                                    "away or replaced since, or a file system was mounted over it)";
        QVERIFY2(second.log().contains(expected), second.log().constData());
        QVERIFY2(running.waitForLog(kShown, 2), running.log().constData());
        // The mount is the launch's own: the copy's path still names its
        // folder, where it writes as before.
        if (mounted) return;
        QVERIFY2(running.waitForLog("is no longer the folder this copy holds"), running.log().constData());
        QVERIFY(running.signal(SIGTERM));
        running.finish();
        QCOMPARE(testsupport::treeSnapshot(folder), QStringList());
        QVERIFY(QFileInfo::exists(scratch.filePath("home.old/Library")));
    }

    // A lock on the folder that a program other than the app holds (a
    // script that serialises on the folder, `flock -s FOLDER ...`). Another
    // user's, where the folder lets others open it, keeps no copy out: the
    // launch runs, and is the one copy. The user's own keeps the launch out,
    // and the launch names it for what it is.
    void aLockOnTheFolderByAnotherProgram_data() {
        QTest::addColumn<bool>("stranger");
        QTest::newRow("another user's") << true;
        QTest::newRow("the user's own") << false;
    }
    void aLockOnTheFolderByAnotherProgram() {
        QFETCH(bool, stranger);
        if (stranger && ::geteuid() != 0) QSKIP("only root runs a process as another user");
        QTemporaryDir folder;
        QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
        // It holds the lock until its input ends.
        QProcess flock;
        flock.setProcessChannelMode(QProcess::MergedChannels);
        QVERIFY(testsupport::startChild(flock, "flock", {"--shared", "--close", folder.path(), "cat"},
                                        stranger ? asUser(65534) : std::function<void()>()));
        const auto release = qScopeGuard([&] {
            flock.closeWriteChannel();
            if (!flock.waitForFinished(kChildPatienceMs)) flock.kill();
        });
        CHILD_TRY_VERIFY2(folderLocked(folder.path()) || flock.state() == QProcess::NotRunning,
                          flock.readAll().constData());
        QVERIFY2(folderLocked(folder.path()), flock.readAll().constData());
        if (!stranger) {
            const QStringList before = testsupport::treeSnapshot(folder.path());
            Copy second(folder.path(), base);
            VERIFY_ENDS_WITH(second, 1);
            const QByteArray expected = "lumora: the data folder " + QFile::encodeName(folder.path()) +
                                        " is locked by process " + QByteArray::number(flock.processId()) +
                                        " (flock), which is not a copy of this app";
            QVERIFY2(second.log().contains(expected), second.log().constData());
            QCOMPARE(testsupport::treeSnapshot(folder.path()), before);
            return;
        }
        Copy next(folder.path(), base, {}, apptestkit::withoutFilePrivileges);
        CHILD_TRY_COMPARE(lockHolder(folder.path()), next.pid());
        Copy later(folder.path(), base, {}, apptestkit::withoutFilePrivileges);
        VERIFY_ENDS_WITH(later, 0);
        QVERIFY2(later.log().contains(inUseBy(next.pid())), later.log().constData());
        QVERIFY2(next.waitForLog(kShown), next.log().constData());
    }

    // The folder a launch makes is the user's alone: no other user can open
    // it, nor lock it.
    void theFolderALaunchMakesIsTheUsersAlone() {
        QTemporaryDir scratch;
        const QString folder = scratch.filePath("parent/home");
        Copy next(folder, base);
        CHILD_TRY_COMPARE(lockHolder(folder), next.pid());
        struct stat made {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &made), 0);
        QCOMPARE(made.st_mode & 07777, mode_t(0700));
    }
};

LUMORA_TEST(SecondLaunchTest)
#include "tst_second_launch.moc"
