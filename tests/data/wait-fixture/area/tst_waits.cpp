// Waits as the wait check sees them: each line marked BAD is named, no other.
// Neither this comment's QTRY_VERIFY(x) nor a qWaitFor(pred) in it counts.
#include "support/Patience.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

class WaitsTest : public QObject {
    Q_OBJECT
private slots:
    void waits() {
        QTRY_VERIFY(ready());                         // BAD
        QTRY_COMPARE_WITH_TIMEOUT(count(), 2, 10000); // BAD
        TRY_VERIFY(ready());
        TRY_COMPARE(count(), 2);
        CHILD_TRY_VERIFY(ready());
        QVERIFY(QTest::qWaitFor([&] { return ready(); }));       // BAD
        QVERIFY(QTest::qWaitFor([&] { return ready(); }, 5000)); // BAD
        QVERIFY(QTest::qWaitFor(
            [&] {
                const int n = count(); // a comma, a call, a number: (1, 2)
                return n > 3;
            },
            testsupport::kPatienceMs));
        QVERIFY(QTest::qWaitFor([&] { return ready(); }, 2 * testsupport::kPatienceMs)); // BAD
        QVERIFY(QTest::qWaitForWindowActive(window));                                    // BAD
        QVERIFY(QTest::qWaitForWindowExposed(window, testsupport::kPatienceMs));
        QSignalSpy done(this, &WaitsTest::destroyed);
        QVERIFY(done.wait());       // BAD
        QVERIFY(done.wait(60'000)); // BAD
        QVERIFY(done.wait(testsupport::kPatienceMs));
        auto spy = std::make_unique<QSignalSpy>(this, &WaitsTest::destroyed);
        QVERIFY(spy->wait()); // BAD
        released.wait();      // a future's wait, no spy's
        QProcess p;
        p.waitForStarted();    // BAD
        p.waitForFinished(-1); // BAD
        p.waitForFinished(testsupport::kChildPatienceMs);
        QThreadPool::globalInstance()->waitForDone(); // BAD
        QVERIFY(QThreadPool::globalInstance()->waitForDone(testsupport::kPatienceMs));
        p.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        api.waitFor(2, "/path");
        api.waitFor(2, "/path", 10000); // BAD
        api.waitForQuiet();
        api.waitForQuiet(150, 300); // BAD
        QTest::qWait(100);          // BAD
        const QString text = "QTRY_VERIFY(x) and done.wait() in a string";
        const QByteArray raw = R"(qWaitFor(pred) "quoted" QTRY_COMPARE(a, b))";
        const int separated = 300'000;
    }
    void startsProcesses() {
        QProcess child;
        child.start("true"); // BAD
        QVERIFY(testsupport::startChild(child, "true", {}));
        auto spawned = std::make_unique<QProcess>();
        spawned->start("true");          // BAD
        QProcess::startDetached("true"); // BAD
        QProcess::execute("true");       // BAD
        if (::fork() == 0) ::_exit(0);   // BAD
        QElapsedTimer clock;
        clock.start();
    }
    bool waitFor(int n, const QString& path, int timeoutMs = testsupport::kPatienceMs) const;
};

// Macros of the kit's kind: with its bound, or one of their own.
#define KIT_TRY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, testsupport::kPatienceMs)
#define OWN_TRY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 10000) // BAD
