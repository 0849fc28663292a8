#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "pictures/DownloadStore.h"
#include "pictures/LMRDownloadListModel.h"
#include "pictures/LMRDownloadManager.h"
#include "pictures/PicturesModule.h"
#include "pictures/PicturesRecords.h"
#include "platform/base/Configuration.h"
#include "platform/base/PropertyList.h"
#include "shell/AppDelegate.h"
#include "support/FakeApi.h"
#include "support/Patience.h"
#include "support/Pictures.h"
#include "support/TestChild.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace quitpaths {

const char kHowVariable[] = "LUMORA_QUIT_CHILD";
const char kHomeVariable[] = "LUMORA_QUIT_CHILD_HOME";

// The `status` of every record of a stored download list as the archive holds
// it (reading a record turns a running one into an interrupted one).
QList<qint64> storedStatuses(const QString& home) {
    QList<qint64> out;
    const auto file = platform::plist::readFile(home + "/Library/Info/Info-Default.plist");
    if (!file) return out;
    const auto archive =
        platform::plist::parse(file->toMap().value(LMRConstant::KeyDownloadList).toByteArray());
    if (!archive) return out;
    for (const QVariant& object : archive->toMap().value("$objects").toList()) {
        const QVariantMap fields = object.toMap();
        if (fields.contains("status") && fields.contains("fileName"))
            out << fields.value("status").toLongLong();
    }
    return out;
}

// Run only in the child process QuitPathsTest starts: a download runs (its
// third picture never answers) in an application that has its quit steps
// (the application delegate) and the launch's handlers of crashes and
// termination signals; it says so, then waits for the signal, or for the
// parent's word to crash with an uncaught exception (the parent first reads
// the file the running download left).
class QuitPathsChild : public QObject {
    Q_OBJECT
private slots:
    void runUntilEnded() {
        const QByteArray how = qgetenv(kHowVariable);
        platform::Configuration::instance().setDataHome(qEnvironmentVariable(kHomeVariable));
        pictures::installDownloads();
        testsupport::FakeApi api;
        const QByteArray picture = testsupport::jpeg(QColor(40, 120, 200), 40, 30);
        for (const char* path : {"/c.jpg", "/1.jpg"})
            api.on("GET", path, testsupport::FakeReply::raw(picture, "image/jpeg"));
        testsupport::FakeReply never = testsupport::FakeReply::raw(picture, "image/jpeg");
        never.delayMs = 600000;
        api.on("GET", "/2.jpg", never);
        const QString base = api.baseUrl();
        auto record = std::make_shared<LMRDownloadListModel>(
            QVariantMap{{"id", "7"},
                        {"title", QStringLiteral("图集")},
                        {"coverImage", base + "/c.jpg"},
                        {"fileName", "album_7"},
                        {"images", QVariantList{base + "/1.jpg", base + "/2.jpg"}}});

        AppDelegate delegate; // the quit steps
        installUncaughtExceptionHandler();
        installQuitOnTerminationSignals();
        LMRDownloadManager::startDownload(record);
        TRY_VERIFY(record->downloadProgress() >= 0.5f);
        // The download starts before its list is written: running, and in the file.
        TRY_VERIFY(!pictures::DownloadStore::shared().isSaving() &&
                   !CacheManager::store().hasPendingWrites());
        testsupport::tellParent("running");
        if (how == "exception" && testsupport::lineFromParent() == "crash")
            std::thread([] { throw std::runtime_error("a crash while a download runs"); }).join();
        QCoreApplication::exec();
        testsupport::tellParent("quit");
        // Whatever the quit steps wrote is all there is: nothing else runs.
        std::_Exit(0);
    }
};

LUMORA_TEST_CHILD(QuitPathsChild)

// How the application ends while a download runs, each in a child process:
// a termination signal quits it, so its quit steps record the download as
// interrupted in the cache file; an uncaught exception's handler writes the
// same before the process dies; SIGKILL, which nothing can catch, leaves the
// download stored as running, which shows the difference is seen.
class QuitPathsTest : public QObject {
    Q_OBJECT
private slots:
    void endingWhileADownloadRuns_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("signal"); // 0: the child crashes on its own
        QTest::addColumn<bool>("quits");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("SIGTERM") << "signal" << int(SIGTERM) << true << qint64(LMRDownloadStatusInterrupted);
        QTest::newRow("SIGINT") << "signal" << int(SIGINT) << true << qint64(LMRDownloadStatusInterrupted);
        QTest::newRow("SIGHUP") << "signal" << int(SIGHUP) << true << qint64(LMRDownloadStatusInterrupted);
        QTest::newRow("uncaught exception")
            << "exception" << 0 << false << qint64(LMRDownloadStatusInterrupted);
        QTest::newRow("SIGKILL") << "signal" << int(SIGKILL) << false << qint64(LMRDownloadStatusDownloading);
    }
    void endingWhileADownloadRuns() {
        QFETCH(QString, how);
        QFETCH(int, signal);
        QFETCH(bool, quits);
        QFETCH(qint64, stored);
        QTemporaryDir home;
        testsupport::TestChild child("QuitPathsChild", {{kHowVariable, how}, {kHomeVariable, home.path()}});
        QVERIFY2(child.waitForLine("running"), child.output().constData());
        QCOMPARE(storedStatuses(home.path()), QList<qint64>{LMRDownloadStatusDownloading});
        if (signal)
            QVERIFY(child.signal(signal));
        else
            QVERIFY(child.tell("crash"));
        QVERIFY(child.waitForEnd());
        if (quits) {
            QVERIFY2(child.exitedWith(0), child.output().constData());
            QVERIFY2(child.said("quit"), child.output().constData());
        } else {
            QVERIFY(!child.exitedWith(0));
            QVERIFY(!child.said("quit"));
        }
        QCOMPARE(storedStatuses(home.path()), QList<qint64>{stored});
    }
};

LUMORA_TEST(QuitPathsTest)
} // namespace quitpaths

#include "tst_quit_paths.moc"
