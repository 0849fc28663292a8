#include "AppTestKit.h"
#include "platform/base/PropertyList.h"
#include "support/FailingWrites.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

// The application on a disk that refuses its writes, then has room again.
class RefusedSaveTest : public QObject {
    Q_OBJECT
    apptestkit::DemoBackend demo;
    QString base;

private slots:
    void initTestCase() {
        base = demo.start();
        QVERIFY(!base.isEmpty());
    }

    // What the launch could not write reaches the disk once there is room,
    // and stays when the process is killed: the device identifier, made once
    // and never changed again, so that only a try on its own writes it; and
    // the cache file's changes (later changes of the launch may carry these;
    // the store's own test shows the retry alone). Each refusal is logged
    // once: the launch makes a handful of changes, the tries again say
    // nothing.
    void aRefusedSaveIsWrittenOnceThereIsRoom() {
        QTemporaryDir folder;
        const QString cache = folder.path() + "/Library/Info/Info-Default.plist";
        apptestkit::writeBytes(
            cache, platform::plist::serialize(QVariantMap{{"lumora", "lmr"}, {"KeyMarker", "kept"}},
                                              platform::plist::Format::Xml));
        apptestkit::Copy app(folder.path(), base, {}, [] { testsupport::FailingWrites::applyInChild(); });
        const QByteArray refused = "could not write Library/Info/Info-Default.plist (";
        QVERIFY2(app.waitForLog(refused), app.log().constData());
        // Room again: the soft limit back up to the hard one.
        rlimit room{};
        QCOMPARE(::prlimit(pid_t(app.pid()), RLIMIT_FSIZE, nullptr, &room), 0);
        room.rlim_cur = room.rlim_max;
        QCOMPARE(::prlimit(pid_t(app.pid()), RLIMIT_FSIZE, &room, nullptr), 0);
        const auto stored = [&] {
            QFile file(cache);
            const auto values =
                file.open(QIODevice::ReadOnly) ? platform::plist::parse(file.readAll()) : std::nullopt;
            return values ? values->toMap() : QVariantMap();
        };
        QTRY_VERIFY_WITH_TIMEOUT(stored().contains("KeyUserAgent"), 90000);
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(folder.path() + "/Device/identifier").size(), 40, 90000);
        QVERIFY(app.signal(SIGKILL));
        QCOMPARE(app.finish(), -1);
        QCOMPARE(stored().value("KeyMarker").toString(), QString("kept"));
        QVERIFY(stored().contains("KeyUserAgent"));
        QVERIFY2(app.log().count(refused) <= 5, app.log().constData());
        QCOMPARE(QDir(folder.path() + "/Library/Info").entryList({"*.tmp-*"}, QDir::Files), QStringList());
    }
};

LUMORA_TEST(RefusedSaveTest)
#include "tst_refused_saves.moc"
