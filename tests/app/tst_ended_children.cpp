#include "AppTestKit.h"
#include "demo_api/DemoServer.h"
#include "platform/web/WebView.h"
#include "support/Patience.h"
#include "support/TestChild.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace endedchildren {

const char kHowVariable[] = "LUMORA_ENDED_CHILD_HOW";
const char kWhatVariable[] = "LUMORA_ENDED_CHILD_STARTS";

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

// Run only in the child process EndedChildrenTest starts: it starts what
// kWhatVariable names, as the tests start it, says "started" once it runs,
// and waits to be killed.
class StartsChildrenChild : public QObject {
    Q_OBJECT
private slots:
    void startThenWaitToBeKilled() {
        const QByteArray what = qgetenv(kWhatVariable);
        demokit::DemoServer server;
        apptestkit::DemoBackend backend;
        QProcess xServer;
        QTemporaryDir home;
        std::unique_ptr<apptestkit::Copy> app;
        std::unique_ptr<testsupport::TestChild> again;
        std::unique_ptr<platform::WebView> page;
        // Whether the web engine runs a process of its own below `pid`.
        const auto webEngineBelow = [](qint64 pid) {
            for (const apptestkit::ProcessMark& below : apptestkit::descendantsOf(pid))
                if (below.name.startsWith("QtWebEngine")) return true;
            return false;
        };
        if (what == "demo backend") {
            QVERIFY2(server.start(), server.output.constData());
        } else if (what == "X server") {
            QString display;
            const QString failure = apptestkit::startXvfb(xServer, display);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        } else if (what == "app") {
            // An article: a web page, which the web engine shows from
            // processes of its own.
            const QString base = backend.start();
            QVERIFY(!base.isEmpty());
            app = std::make_unique<apptestkit::Copy>(
                home.path(), base,
                QStringList{"--open", "LMRNewsDetailViewController", "--args", R"({"pid":"3"})"});
            QVERIFY2(
                QTest::qWaitFor([&] { return webEngineBelow(app->pid()); }, testsupport::kChildPatienceMs),
                app->log().constData());
        } else if (what == "web page") {
            // A page in this program, as the screens' tests hold them.
            page = std::make_unique<platform::WebView>();
            QSignalSpy loaded(page.get(), &platform::WebView::loadFinished);
            page->loadHtml("<p>页</p>", QUrl("http://127.0.0.1:1/"));
            QVERIFY(loaded.wait(testsupport::kChildPatienceMs));
            QVERIFY(
                QTest::qWaitFor([&] { return webEngineBelow(::getpid()); }, testsupport::kChildPatienceMs));
        } else if (what == "this program again") {
            again = std::make_unique<testsupport::TestChild>(
                "StartsChildrenChild", QMap<QString, QString>{{kWhatVariable, "demo backend"}});
            QVERIFY2(again->waitForLine("started"), again->output().constData());
        } else {
            QFAIL(what.constData());
        }
        testsupport::tellParent("started");
        testsupport::lineFromParent();
    }
};

LUMORA_TEST_CHILD(StartsChildrenChild)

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

    // A test program killed (SIGKILL: a ctest timeout, a user) takes the
    // processes it started with it, and theirs: none is left running under
    // the system's first process, holding a port, a display or a data folder.
    void noChildOutlivesAKilledTestProgram_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QByteArrayList>("started"); // the names of the processes it runs
        QTest::newRow("the demo backend") << "demo backend" << QByteArrayList{"lumora-demo-api"};
        QTest::newRow("an X server") << "X server" << QByteArrayList{"Xvfb"};
        QTest::newRow("the app with a web page, and its backend")
            << "app" << QByteArrayList{"lumora-demo-api", "lumora", "QtWebEngineProc"};
        QTest::newRow("a web page in the test program") << "web page" << QByteArrayList{"QtWebEngineProc"};
        QTest::newRow("this program again, with its backend")
            << "this program again" << QByteArrayList{"tests_app", "lumora-demo-api"};
    }
    void noChildOutlivesAKilledTestProgram() {
        QFETCH(QString, what);
        QFETCH(QByteArrayList, started);
        testsupport::TestChild child("StartsChildrenChild", {{kWhatVariable, what}});
        QVERIFY2(child.waitForLine("started"), child.output().constData());
        const QList<apptestkit::ProcessMark> below = apptestkit::descendantsOf(child.pid());
        QByteArrayList names;
        for (const apptestkit::ProcessMark& process : below)
            names << process.name;
        for (const QByteArray& name : started)
            QVERIFY2(names.contains(name), (names.join(", ") + " runs no " + name).constData());

        QVERIFY(child.kill());
        const bool allGone =
            QTest::qWaitFor([&] { return std::none_of(below.begin(), below.end(), apptestkit::runs); },
                            testsupport::kChildPatienceMs);
        // What outlived it is not left running.
        QByteArrayList left;
        for (const apptestkit::ProcessMark& process : below)
            if (apptestkit::runs(process)) {
                left << process.name + ' ' + QByteArray::number(process.pid);
                ::kill(pid_t(process.pid), SIGKILL);
            }
        QVERIFY2(allGone, ("outlived the test program: " + left.join(", ")).constData());
    }
};

LUMORA_TEST(EndedChildrenTest)
#include "tst_ended_children.moc"
