#include "AppTestKit.h"
#include "support/Patience.h"
#include "support/TestChild.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace endedchildren {

const char kHowVariable[] = "LUMORA_ENDED_CHILD_HOW";

} // namespace endedchildren

using namespace endedchildren;

// Run only in a child of another child: it ends at once.
class EndsAtOnceChild : public QObject {
    Q_OBJECT
private slots:
    void ends() {}
};

LUMORA_TEST_CHILD(EndsAtOnceChild)

// Run only in the child process EndedChildrenTest starts, in a process group
// of its own: a process of the kit (a copy of the application, or this
// program again) ends, and is then signalled as `how` says. A signal that
// went to the process group instead would stop (or kill) this process before
// it says whether the kit sent it.
class SignalAfterTheEndChild : public QObject {
    Q_OBJECT
private slots:
    void signalWhatHasEnded() {
        QCOMPARE(::setpgid(0, 0), 0);
        const QByteArray how = qgetenv(kHowVariable);
        bool sent = false;
        if (how.startsWith("copy")) {
            QTemporaryDir home;
            apptestkit::Copy copy(home.path(), QStringLiteral("http://127.0.0.1:9"), {"--help"});
            QCOMPARE(copy.finish(), 0);
            sent = how == "copy stop" ? copy.stop() : copy.signal(SIGSTOP);
        } else {
            testsupport::TestChild child("EndsAtOnceChild");
            QVERIFY(child.waitForEnd());
            QVERIFY2(child.exitedWith(0), child.output().constData());
            sent = how == "child kill" ? child.kill() : child.signal(SIGSTOP);
        }
        testsupport::tellParent(sent ? "sent" : "not sent");
    }
};

LUMORA_TEST_CHILD(SignalAfterTheEndChild)

// A process of the kit that has ended has no process number any more
// (QProcess gives 0), and kill(0, ...) signals the caller's whole process
// group: the test program, ctest and the shell that started them. The kit
// signals none once its process has ended: it says it sent nothing.
class EndedChildrenTest : public QObject {
    Q_OBJECT
private slots:
    void anEndedProcessIsNotSignalled_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("a copy of the app, signalled") << "copy signal";
        QTest::newRow("a copy of the app, stopped") << "copy stop";
        QTest::newRow("this program again, signalled") << "child signal";
        QTest::newRow("this program again, killed") << "child kill";
    }
    void anEndedProcessIsNotSignalled() {
        QFETCH(QString, how);
        testsupport::TestChild child("SignalAfterTheEndChild", {{kHowVariable, how}});
        const QString stat = QStringLiteral("/proc/%1/stat").arg(child.pid());
        // It says what came of the signal, or it stands stopped, or it ended.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return child.said("sent") || child.said("not sent") || !child.isRunning() ||
                       apptestkit::stateIn(stat) == 'T';
            },
            testsupport::kChildPatienceMs));
        QVERIFY2(apptestkit::stateIn(stat) != 'T',
                 "the signal stopped the process group of the one who sent it");
        QVERIFY(child.waitForEnd());
        QVERIFY2(child.said("not sent"), child.output().constData());
        QVERIFY2(child.exitedWith(0), child.output().constData());
    }
};

LUMORA_TEST(EndedChildrenTest)
#include "tst_ended_children.moc"
