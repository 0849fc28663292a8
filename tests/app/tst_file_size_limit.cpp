#include "AppTestKit.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// Room for the lock file and the device identifier, not for the cache file
// once the launch has added to it, nor for a picture. The web engine's shared
// memory (files in /dev/shm) is held to it too.
constexpr rlim_t kLimitBytes = 4096;

// In the child: the limit as `ulimit -f` sets it, and the signal for a write
// past it as a shell leaves it, at its default action (which ends the
// process). This program may ignore it, and an ignored signal is inherited.
void underTheLimit() {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max < kLimitBytes ? limit.rlim_max : kLimitBytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace

// The application started under a file-size limit.
class FileSizeLimitTest : public QObject {
    Q_OBJECT
    apptestkit::DemoBackend demo;
    QString base;

private slots:
    void initTestCase() {
        base = demo.start();
        QVERIFY(!base.isEmpty());
    }

    // A write past the limit fails as on a disk without room: the
    // application runs on, and quits (here on SIGTERM) normally, saying
    // what it could not write.
    void aWritePastTheLimitEndsNothing() {
        QTemporaryDir folder;
        apptestkit::Copy app(folder.path(), base, {}, underTheLimit);
        const auto said = [&app] { return QByteArray(app.log() + '\n' + app.ending()); };
        QVERIFY2(app.waitForLog("could not write Library/Info/Info-Default.plist ("), said().constData());
        QVERIFY2(app.signal(SIGTERM), said().constData());
        QVERIFY2(app.finish() == 0, said().constData());
        const QByteArray log = app.log();
        const qsizetype quit = log.indexOf("quitting on SIGTERM");
        QVERIFY2(quit >= 0, log.constData());
        const QByteArray afterQuit = log.mid(quit);
        QVERIFY2(afterQuit.contains(" not written: the disk has no room for them") ||
                     afterQuit.contains(" changes could not be written before the end"),
                 log.constData());
    }
};

LUMORA_TEST(FileSizeLimitTest)
#include "tst_file_size_limit.moc"
