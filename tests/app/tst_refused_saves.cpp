#include "AppTestKit.h"
#include "platform/base/PropertyList.h"
#include "support/FailingWrites.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// The partial files (`NAME.tmp-PID-N`) anywhere in the data folder `home`,
// by their paths below it; with `pid`, only that process's.
QStringList temporaries(const QString& home, qint64 pid = 0) {
    const QString pattern = pid ? QStringLiteral("*.tmp-%1-*").arg(pid) : QStringLiteral("*.tmp-*");
    QStringList out;
    QDirIterator it(home, {pattern}, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(home).relativeFilePath(it.next());
    return out;
}

// Whether none of `paths` below `home` is there any more.
bool allGone(const QString& home, const QStringList& paths) {
    for (const QString& path : paths)
        if (QFileInfo::exists(home + '/' + path)) return false;
    return true;
}

} // namespace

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
    // nothing. A refused write leaves no partial file; one cut short by the
    // kill may, and the next launch on the folder removes it.
    void aRefusedSaveIsWrittenOnceThereIsRoom() {
        QTemporaryDir folder;
        const QString home = folder.path();
        const QString cache = home + "/Library/Info/Info-Default.plist";
        apptestkit::writeBytes(
            cache, platform::plist::serialize(QVariantMap{{"lumora", "lmr"}, {"KeyMarker", "kept"}},
                                              platform::plist::Format::Xml));
        apptestkit::Copy app(home, base, {}, [] { testsupport::FailingWrites::applyInChild(); });
        const QByteArray refused = "could not write Library/Info/Info-Default.plist (";
        QVERIFY2(app.waitForLog(refused), app.log().constData());
        // A partial file seen now belongs to a write under way (each write
        // names its own): refused, it goes.
        const QStringList whileRefused = temporaries(home);
        CHILD_TRY_VERIFY2(allGone(home, whileRefused), qPrintable(whileRefused.join(' ')));
        // Room again: the soft limit back up to the hard one.
        rlimit room{};
        QVERIFY2(app.signal(0), app.log().constData()); // still running: pid() names it
        QCOMPARE(::prlimit(pid_t(app.pid()), RLIMIT_FSIZE, nullptr, &room), 0);
        room.rlim_cur = room.rlim_max;
        QCOMPARE(::prlimit(pid_t(app.pid()), RLIMIT_FSIZE, &room, nullptr), 0);
        const auto stored = [&] {
            QFile file(cache);
            const auto values =
                file.open(QIODevice::ReadOnly) ? platform::plist::parse(file.readAll()) : std::nullopt;
            return values ? values->toMap() : QVariantMap();
        };
        CHILD_TRY_VERIFY(stored().contains("KeyUserAgent"));
        CHILD_TRY_COMPARE(QFileInfo(home + "/Device/identifier").size(), 40);
        const QStringList beforeTheKill = temporaries(home);
        CHILD_TRY_VERIFY2(allGone(home, beforeTheKill), qPrintable(beforeTheKill.join(' ')));
        const qint64 killed = app.pid();
        QVERIFY(app.signal(SIGKILL));
        QCOMPARE(app.finish(), -1);
        QCOMPARE(stored().value("KeyMarker").toString(), QString("kept"));
        QVERIFY(stored().contains("KeyUserAgent"));
        QVERIFY2(app.log().count(refused) <= 5, app.log().constData());

        // The kill may have cut a write short (the launch writes on after its
        // first saves): once it holds the folder, the next launch removes
        // what is left of it.
        apptestkit::Copy next(home, base);
        CHILD_TRY_VERIFY2(temporaries(home, killed).isEmpty(),
                          qPrintable(temporaries(home, killed).join(' ') + '\n' + next.log()));
    }
};

LUMORA_TEST(RefusedSaveTest)
#include "tst_refused_saves.moc"
