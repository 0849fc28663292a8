#include "core/CacheFile.h"
#include "core/CacheManager.h"
#include "core/FileManager.h"
#include "core/LMRConstant.h"
#include "core/LMRUserInfoModel.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/PropertyList.h"
#include "platform/base/Scheduler.h"
#include "platform/base/UserDefaults.h"
#include "support/BinaryPlist.h"
#include "support/FailingWrites.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <functional>
#include <sys/resource.h>

using testsupport::FreshHome;
using testsupport::writeBytes;

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files beside `path` named `path`.damaged-*.
QStringList keptBeside(const QString& path) {
    const QFileInfo fi(path);
    return fi.dir().entryList({fi.fileName() + ".damaged-*"}, QDir::Files);
}

// The keys of the cache file that keep a damaged value of `key`.
QStringList keptKeys(const QString& key) {
    return CacheManager::allValue().keys().filter(
        QRegularExpression("^" + QRegularExpression::escape(key) + "\\.damaged-\\d+$"));
}

QByteArray userArchive() {
    auto user =
        std::make_shared<LMRUserInfoModel>(QVariantMap{{"ak", "k"}, {"uid", 9}, {"nickname", "名字"}});
    return platform::KeyedArchiver::archivedData(platform::recordVariant(user));
}

QByteArray goodDefaults() {
    return platform::plist::serialize(QVariantMap{{LMRConstant::KeyUserInfo, userArchive()},
                                                  {LMRConstant::KeySavePictureType, 2},
                                                  {"KeyNote", "名字"}},
                                      platform::plist::Format::Xml);
}

// The data folder's refusals logged while it lives, by file (relative to
// the data folder); other messages go on as before.
class Refusals {
public:
    Refusals() {
        s_lines.clear();
        s_previous = qInstallMessageHandler(handler);
    }
    ~Refusals() { qInstallMessageHandler(s_previous); }
    int of(const QString& file) const { return int(s_lines.filter("could not write " + file + " (").size()); }
    // Saves refused for their size.
    int overLimit() const {
        return int(s_lines.filter(QRegularExpression(" bytes, over (its|their) limit")).size());
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.startsWith("could not write ") || message.contains(" bytes, over "))
            s_lines << message;
        else
            s_previous(type, context, message);
    }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// The room the data folder tells while it lives, in the system's place: a
// free space that moves only when the test moves it (the disk's own moves
// with every other process on the machine), and the file-size limit, the
// process's own unless the test sets one. Told from the writer's thread too.
class TestRoom {
public:
    explicit TestRoom(qint64 told) : free(told) {
        platform::DataFolder::setRoomForTests([this](const QString&) {
            platform::DataFolder::Room room;
            room.free = this->free;
            rlimit own{};
            if (limit >= 0)
                room.fileSizeLimit = limit;
            else if (::getrlimit(RLIMIT_FSIZE, &own) == 0 && own.rlim_cur != RLIM_INFINITY)
                room.fileSizeLimit = qint64(own.rlim_cur);
            return room;
        });
    }
    ~TestRoom() { platform::DataFolder::setRoomForTests({}); }
    TestRoom(const TestRoom&) = delete;
    TestRoom& operator=(const TestRoom&) = delete;

    std::atomic<qint64> free;
    std::atomic<qint64> limit{-1};
};

// The manual clock until the guard goes, the real one after.
[[nodiscard]] auto manualClock() {
    platform::Scheduler::instance().setManual(true, 1'000'000);
    return qScopeGuard([] {
        platform::Scheduler::instance().reset();
        platform::Scheduler::instance().setManual(false);
    });
}

} // namespace

// Stores on damaged files: what cannot be read is kept, never replaced.
class DamagedStoreTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FreshHome> home;

private slots:
    void init() { home = std::make_unique<FreshHome>(); }
    void cleanup() { home.reset(); }

    void unreadableDefaultsAreKeptBesideTheNewFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = goodDefaults();
        QTest::newRow("truncated") << good.left(good.size() / 2);
        QByteArray nul = good;
        nul.replace("名字", QByteArray("名\0字", 7));
        QVERIFY(nul != good);
        QTest::newRow("NUL in a text") << nul;
        QTest::newRow("too deep") << testsupport::BinaryPlist::nested(100000);
        QTest::newRow("not a list") << QByteArray("lumora");
    }
    void unreadableDefaultsAreKeptBesideTheNewFile() {
        QFETCH(QByteArray, bytes);
        auto& defaults = platform::UserDefaults::standard();
        writeBytes(defaults.path(), bytes);
        defaults.reload();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("user defaults unreadable; kept as"));
        QVERIFY(!UserDefaultsManager::objectValueForKey(LMRConstant::KeyUserInfo).isValid());
        QVERIFY(UserDefaultsManager::saveValue(1, LMRConstant::KeySavePictureType));

        const QStringList kept = keptBeside(defaults.path());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readBytes(QFileInfo(defaults.path()).dir().filePath(kept.first())), bytes);
        defaults.reload();
        QCOMPARE(UserDefaultsManager::valueForKey(LMRConstant::KeySavePictureType).toInt(), 1);
    }

    // One value that does not decode, in a file that reads: kept under its key
    // with a suffix, whether it is read first or overwritten at once.
    void anArchiveThatDoesNotDecodeIsKeptUnderAnotherKey_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readFirst");
        const QByteArray good = userArchive();
        QByteArray zeroed = good;
        const qsizetype at = zeroed.indexOf(QByteArray("\x54\x0d", 2)); // 名, UTF-16 big-endian
        QVERIFY(at > 0);
        zeroed[at] = 0;
        zeroed[at + 1] = 0;
        for (bool readFirst : {true, false}) {
            const char* how = readFirst ? "read" : "overwritten";
            QTest::addRow("truncated, %s", how) << good.left(good.size() - 20) << readFirst;
            QTest::addRow("a zeroed UTF-16 unit, %s", how) << zeroed << readFirst;
            QTest::addRow("not an archive, %s", how) << QByteArray("not an archive") << readFirst;
        }
    }
    void anArchiveThatDoesNotDecodeIsKeptUnderAnotherKey() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readFirst);
        const QString key = LMRConstant::KeyDownloadList;
        QVERIFY(CacheManager::saveValue("still here", "KeyMarker"));
        QVERIFY(CacheManager::saveValue(bytes, key));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not decode; kept as"));
        if (readFirst) {
            QVERIFY(!CacheManager::objectArrayForKey(key).isValid());
            QVERIFY(!CacheManager::allValue().contains(key));
        }
        QVERIFY(CacheManager::saveObjectArray({}, key));

        const QStringList kept = keptKeys(key);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(CacheManager::valueForKey(kept.first()).toByteArray(), bytes);
        QCOMPARE(CacheManager::objectArrayCountForKey(key), 0);
        QVERIFY(CacheManager::objectArrayForKey(key).isValid());
        QCOMPARE(CacheManager::valueForKey("KeyMarker").toString(), QString("still here"));
    }

    // A pipe, a link to one, or a folder where the cache file or the user
    // defaults go: read as missing without waiting on it, and the store works
    // on a real file from then on.
    void storesWhoseFileIsNoFileStartAfresh_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("cache"); // else the user defaults
        for (bool cache : {true, false}) {
            const char* store = cache ? "cache file" : "user defaults";
            QTest::addRow("a pipe as the %s", store) << "pipe" << cache;
            QTest::addRow("a link to a pipe as the %s", store) << "link" << cache;
            QTest::addRow("a folder as the %s", store) << "folder" << cache;
        }
    }
    void storesWhoseFileIsNoFileStartAfresh() {
        QFETCH(QString, what);
        QFETCH(bool, cache);
        FileManager::createInfoFolder();
        const QString path = cache ? QDir(FileManager::infoPath()).filePath(CacheManager::FileName)
                                   : platform::UserDefaults::standard().path();
        QDir().mkpath(QFileInfo(path).path());
        std::unique_ptr<testsupport::PlantedPipe> pipe;
        const QString pipePath = what == "link" ? home->path() + "/pipe" : path;
        if (what == "folder") {
            QVERIFY(QDir().mkpath(path + "/inner"));
        } else {
            pipe = std::make_unique<testsupport::PlantedPipe>(pipePath);
            QVERIFY(pipe->isValid());
            if (what == "link") QVERIFY(QFile::link(pipePath, path));
        }
        platform::UserDefaults::standard().reload();
        if (cache) {
            QVERIFY(!CacheManager::valueForKey("KeyMarker").isValid());
            QVERIFY(CacheManager::saveValue("written", "KeyMarker"));
            QCOMPARE(CacheManager::valueForKey("KeyMarker").toString(), QString("written"));
        } else {
            QVERIFY(!UserDefaultsManager::valueForKey("KeyMarker").isValid());
            QVERIFY(UserDefaultsManager::saveValue("written", "KeyMarker"));
            platform::UserDefaults::standard().reload();
            QCOMPARE(UserDefaultsManager::valueForKey("KeyMarker").toString(), QString("written"));
        }
        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    }

    // A file over the cache file's limit is not read: it is kept aside.
    void aCacheFileOverTheSizeLimitIsKeptAside() {
        FileManager::createInfoFolder();
        const QString path = QDir(FileManager::infoPath()).filePath(CacheManager::FileName);
        writeBytes(path, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>");
        QFile f(path);
        QVERIFY(f.resize(CacheManager::MaxFileBytes + 1)); // the rest a hole: nothing written
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cache file unreadable; kept as"));
        QVERIFY(!CacheManager::valueForKey("k").isValid());
        QCOMPARE(CacheManager::valueForKey("lumora").toString(), QString("lmr"));
        const QStringList kept = keptBeside(path);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(QFileInfo(QFileInfo(path).dir().filePath(kept.first())).size(),
                 CacheManager::MaxFileBytes + 1);
        QCOMPARE(CacheManager::setAsideFiles(), QStringList{QFileInfo(path).dir().filePath(kept.first())});
    }

    // A write the system refuses part of the way (a full disk) leaves each
    // store's file as it was, and the log names the file.
    void aFailedWriteKeepsTheStoresFile_data() {
        QTest::addColumn<QString>("store");
        QTest::newRow("the signed-in user in the user defaults") << "defaults";
        QTest::newRow("a value in the cache file") << "cache";
        QTest::newRow("the download list in the cache file") << "list";
        QTest::newRow("the file manager's property list") << "plist";
    }
    void aFailedWriteKeepsTheStoresFile() {
        QFETCH(QString, store);
        const auto user = std::make_shared<LMRUserInfoModel>(
            QVariantMap{{"ak", "k"}, {"uid", 9}, {"nickname", QString(3000, u'名')}});
        const QString cacheFile = QDir(FileManager::infoPath()).filePath(CacheManager::FileName);
        QString path = cacheFile;
        std::function<bool()> write;
        if (store == "defaults") {
            writeBytes(platform::UserDefaults::standard().path(), goodDefaults());
            platform::UserDefaults::standard().reload();
            path = platform::UserDefaults::standard().path();
            write = [&] {
                return UserDefaultsManager::saveObjectValue(platform::recordVariant(user),
                                                            LMRConstant::KeyUserInfo);
            };
        } else {
            QVERIFY(CacheManager::saveValue("still here", "KeyMarker"));
            QVERIFY(CacheManager::flush());
            if (store == "cache")
                write = [] {
                    return CacheManager::saveValue(QString(3000, u'x'), "KeyMarker") && CacheManager::flush();
                };
            else if (store == "list")
                write = [&] {
                    return CacheManager::saveObjectArray({platform::recordVariant(user)},
                                                         LMRConstant::KeyDownloadList) &&
                           CacheManager::flush();
                };
            else
                write = [] {
                    return FileManager::createPlist(CacheManager::FileName) ==
                           platform::DataFolder::WriteResult::Written;
                };
        }
        const QByteArray before = readBytes(path);
        QVERIFY(!before.isEmpty());
        const QString relative = QDir(home->path()).relativeFilePath(path);
        QVERIFY(testsupport::failsKeepingFile(relative, write));
        QCOMPARE(readBytes(path), before);
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});
    }

    // A change that the disk refused is tried again on its own, later and
    // later, and reaches the file once there is room, with no other change
    // to carry it; the refusal is logged once per change, not at each try.
    void aRefusedChangeIsWrittenOnceThereIsRoom_data() {
        QTest::addColumn<QString>("store");
        QTest::newRow("cache file (written on its own thread)") << "cache";
        QTest::newRow("user defaults") << "defaults";
        QTest::newRow("device identifier") << "identifier";
    }
    void aRefusedChangeIsWrittenOnceThereIsRoom() {
        QFETCH(QString, store);
        auto& scheduler = platform::Scheduler::instance();
        const auto automatic = manualClock();
        QString path;
        QByteArray expected;
        std::function<void()> change;
        const QString big(3000, u'x');
        if (store == "cache") {
            path = QDir(FileManager::infoPath()).filePath(CacheManager::FileName);
            QVERIFY(CacheManager::saveValue("before", "KeyMarker") && CacheManager::flush());
            change = [&] { QVERIFY(CacheManager::saveValue(big, "KeyMarker")); };
            expected = big.toUtf8();
        } else if (store == "defaults") {
            path = platform::UserDefaults::standard().path();
            QVERIFY(UserDefaultsManager::saveValue("before", "KeyNote"));
            change = [&] { QVERIFY(!UserDefaultsManager::saveValue(big, "KeyNote")); };
            expected = big.toUtf8();
        } else {
            path = QDir(home->path()).filePath("Device/identifier");
            change = [&] { expected = platform::DeviceIdentifier::value().toLatin1(); };
        }
        const QString relative = QDir(home->path()).relativeFilePath(path);
        QCOMPARE(scheduler.pendingCount(), 0);
        // Less free space than the file takes, all along: the disk takes it
        // once the file-size limit is lifted.
        TestRoom room(1000);
        Refusals refusals;
        int wholeReads = 0;
        {
            testsupport::FailingWrites failing(16);
            QVERIFY(failing.applied());
            change();
            QVERIFY(
                QTest::qWaitFor([&] { return refusals.of(relative) == 1 && scheduler.pendingCount() == 1; },
                                testsupport::kPatienceMs));
            wholeReads = cachefile::wholeReadsForTests();
            const qint64 made = cachefile::bytesMadeForTests();
            // Tried again, and refused again, three times.
            for (const qint64 wait : {2000, 4000, 8000}) {
                scheduler.advance(wait - 1);
                QCOMPARE(scheduler.pendingCount(), 1); // not yet
                scheduler.advance(1);
                QVERIFY(
                    QTest::qWaitFor([&] { return scheduler.pendingCount() == 1; }, testsupport::kPatienceMs));
            }
            QVERIFY(!readBytes(path).contains(expected));
            // The file the refused writes left as it was is not read again,
            // and while the room has not grown since the refusal, the file is
            // not made again to be refused.
            QCOMPARE(cachefile::wholeReadsForTests(), wholeReads);
            QCOMPARE(cachefile::bytesMadeForTests(), made);
        }
        scheduler.advance(16000);
        QVERIFY(
            QTest::qWaitFor([&] { return readBytes(path).contains(expected); }, testsupport::kPatienceMs));
        TRY_COMPARE(scheduler.pendingCount(), 0);
        QCOMPARE(refusals.of(relative), 1);
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});
    }

    // A flush (the quit's last write) while the room has not grown since the
    // disk refused the cache file leaves at once, without making the file to
    // be refused, and says how many changes it leaves unwritten: also after a
    // change since that makes the file no smaller.
    void aQuitWithoutRoomLeavesAtOnce_data() {
        QTest::addColumn<bool>("changedSince");
        QTest::newRow("nothing changed since the refusal") << false;
        QTest::newRow("a change since the refusal") << true;
    }
    void aQuitWithoutRoomLeavesAtOnce() {
        QFETCH(bool, changedSince);
        auto& scheduler = platform::Scheduler::instance();
        const auto automatic = manualClock();
        const QString path = QDir(FileManager::infoPath()).filePath(CacheManager::FileName);
        const QString relative = QDir(home->path()).relativeFilePath(path);
        QVERIFY(CacheManager::saveValue(QByteArray(100000, 'x'), "KeyBig") && CacheManager::flush());
        const QByteArray before = readBytes(path);
        TestRoom room(1'000'000);
        Refusals refusals;
        testsupport::FailingWrites failing(16);
        QVERIFY(failing.applied());
        QVERIFY(CacheManager::saveValue("a", "KeyA"));
        QVERIFY(CacheManager::saveValue("b", "KeyB"));
        QVERIFY(QTest::qWaitFor([&] { return refusals.of(relative) == 1 && scheduler.pendingCount() == 1; },
                                testsupport::kPatienceMs));
        if (changedSince) QVERIFY(CacheManager::saveValue("c", "KeyC"));
        const qint64 made = cachefile::bytesMadeForTests();
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(
                QStringLiteral("^%1 changes not written: the disk has no room").arg(changedSince ? 3 : 2)));
        QVERIFY(!CacheManager::flush());
        // Said once for the same changes (the quit, then the application
        // object's end, each flush).
        QTest::failOnWarning(QRegularExpression("not written: the disk has no room"));
        QVERIFY(!CacheManager::flush());
        QCOMPARE(cachefile::bytesMadeForTests(), made);
        QCOMPARE(refusals.of(relative), 1);
        QCOMPARE(readBytes(path), before);
        QVERIFY(CacheManager::store().hasPendingWrites());
    }

    // "No room" is what the disk refused, not a prediction: once the room
    // (free space, file-size limit) has grown since the refusal, the retry
    // and the quit write, here with less free space told than the file takes
    // (a file system that compresses, or a quota, tells no better). While it
    // has not grown, neither makes the file; grown while the disk still
    // refuses, the write is tried once and the room told again. A change
    // that makes the file smaller than the one refused is written as well.
    void aRoomThatGrowsAfterARefusalLetsTheWriteLand_data() {
        QTest::addColumn<QString>("grows");
        QTest::addColumn<bool>("quit"); // else the retry
        QTest::newRow("the retry, after the free space grows") << "free" << false;
        QTest::newRow("the retry, after the file-size limit grows") << "limit" << false;
        QTest::newRow("the quit, after the free space grows") << "free" << true;
        QTest::newRow("the quit, after the file-size limit grows") << "limit" << true;
        QTest::newRow("the quit, after a change that makes the file smaller") << "smaller" << true;
    }
    void aRoomThatGrowsAfterARefusalLetsTheWriteLand() {
        QFETCH(QString, grows);
        QFETCH(bool, quit);
        auto& scheduler = platform::Scheduler::instance();
        const auto automatic = manualClock();
        const QString path = QDir(FileManager::infoPath()).filePath(CacheManager::FileName);
        const QString relative = QDir(home->path()).relativeFilePath(path);
        TestRoom room(1000);
        room.limit = 1LL << 40;
        QVERIFY(CacheManager::saveValue(QByteArray(100000, 'x'), "KeyBig") && CacheManager::flush());
        QVERIFY(QFileInfo(path).size() > 100 * room.free);
        Refusals refusals;
        const auto retried = [&](qint64 wait) {
            scheduler.advance(wait);
            return QTest::qWaitFor([&] { return scheduler.pendingCount() == 1; }, testsupport::kPatienceMs);
        };
        qint64 made = 0;
        {
            testsupport::FailingWrites failing(16);
            QVERIFY(failing.applied());
            QVERIFY(CacheManager::saveValue("changed", "KeyMarker"));
            QVERIFY(
                QTest::qWaitFor([&] { return refusals.of(relative) == 1 && scheduler.pendingCount() == 1; },
                                testsupport::kPatienceMs));
            made = cachefile::bytesMadeForTests();
            QVERIFY(retried(2000));
            QCOMPARE(cachefile::bytesMadeForTests(), made);
            // Grown while the disk still refuses: made once, refused, and the
            // room as this refusal found it is the one to grow from.
            room.free = 1001;
            scheduler.advance(4000);
            QVERIFY(QTest::qWaitFor(
                [&] { return cachefile::bytesMadeForTests() > made && scheduler.pendingCount() == 1; },
                testsupport::kPatienceMs));
            made = cachefile::bytesMadeForTests();
            QVERIFY(retried(8000));
            QCOMPARE(cachefile::bytesMadeForTests(), made);
        }
        // The disk would take the file now; the room told has not grown.
        QVERIFY(retried(16000));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^1 change not written: the disk has no room"));
        QVERIFY(!CacheManager::flush());
        QCOMPARE(cachefile::bytesMadeForTests(), made);
        QVERIFY(!readBytes(path).contains("changed"));
        if (grows == "free")
            room.free = 1002;
        else if (grows == "limit")
            room.limit = room.limit + 1;
        else
            QVERIFY(CacheManager::removeObjectForKey("KeyBig"));
        if (quit) {
            QVERIFY(CacheManager::flush());
        } else {
            scheduler.advance(32000);
            QVERIFY(QTest::qWaitFor([&] { return !CacheManager::store().hasPendingWrites(); },
                                    testsupport::kPatienceMs));
        }
        QVERIFY(readBytes(path).contains("changed"));
        QCOMPARE(readBytes(path).contains("KeyBig"), grows != "smaller");
        QCOMPARE(refusals.of(relative), 1);
        TRY_COMPARE(scheduler.pendingCount(), 0);
    }

    // A quota is raised with the free space and the file-size limit as they
    // were: after its refusal (EDQUOT), the retry at its pace and the quit
    // make the write, which alone tells whether the disk takes it now. The
    // quit's two flushes (its own, the application object's end) make it
    // once; a retry refused a moment before holds neither back. Here the room
    // told never grows.
    void aQuotaRefusalIsTriedByTheWrite_data() {
        QTest::addColumn<bool>("quit"); // else the retry
        QTest::newRow("the retry writes once the quota is raised") << false;
        QTest::newRow("the quit writes once the quota is raised") << true;
    }
    void aQuotaRefusalIsTriedByTheWrite() {
        QFETCH(bool, quit);
        auto& scheduler = platform::Scheduler::instance();
        const auto automatic = manualClock();
        const QString path = QDir(FileManager::infoPath()).filePath(CacheManager::FileName);
        const QString relative = QDir(home->path()).relativeFilePath(path);
        TestRoom room(1000);
        room.limit = 1LL << 40;
        QVERIFY(CacheManager::saveValue(QByteArray(100000, 'x'), "KeyBig") && CacheManager::flush());
        std::atomic<bool> overQuota{true};
        platform::DataFolder::setWriteErrorForTests(
            [&](const QString& at) { return overQuota && at == path ? EDQUOT : 0; });
        const auto unrefused = qScopeGuard([] { platform::DataFolder::setWriteErrorForTests({}); });
        Refusals refusals;
        QVERIFY(CacheManager::saveValue("changed", "KeyMarker"));
        QVERIFY(QTest::qWaitFor([&] { return refusals.of(relative) == 1 && scheduler.pendingCount() == 1; },
                                testsupport::kPatienceMs));
        qint64 made = cachefile::bytesMadeForTests();
        // The retry makes the file, and the quota refuses it.
        const auto retriedAndRefused = [&](qint64 wait) {
            scheduler.advance(wait);
            const bool tried = QTest::qWaitFor(
                [&] { return cachefile::bytesMadeForTests() > made && scheduler.pendingCount() == 1; },
                testsupport::kPatienceMs);
            made = cachefile::bytesMadeForTests();
            return tried;
        };
        QVERIFY(retriedAndRefused(2000));
        // A quit while the quota refuses: one write, then the count unwritten.
        QVERIFY(!CacheManager::flush());
        QVERIFY(cachefile::bytesMadeForTests() > made);
        made = cachefile::bytesMadeForTests();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^1 change not written: the disk has no room"));
        QVERIFY(!CacheManager::flush());
        QCOMPARE(cachefile::bytesMadeForTests(), made);
        QVERIFY(retriedAndRefused(4000));
        QVERIFY(!readBytes(path).contains("changed"));

        overQuota = false;
        if (quit) {
            QVERIFY(CacheManager::flush());
        } else {
            scheduler.advance(8000);
            QVERIFY(QTest::qWaitFor([&] { return !CacheManager::store().hasPendingWrites(); },
                                    testsupport::kPatienceMs));
        }
        QVERIFY(readBytes(path).contains("changed"));
        QVERIFY(readBytes(path).contains("KeyBig"));
        QCOMPARE(refusals.of(relative), 1);
        TRY_COMPARE(scheduler.pendingCount(), 0);
    }

    // A save over the cache file's limit is found out having made at most
    // about the limit: nothing where the least it takes is already over,
    // else no more than the limit and the entry that passed it, never the
    // whole file (here some entries past the limit).
    void anOverLimitSaveStopsAtTheLimit_data() {
        QTest::addColumn<int>("change"); // bytes of data the change adds
        QTest::newRow("far over") << 4'000'000;
        QTest::newRow("just over") << 200'000;
    }
    void anOverLimitSaveStopsAtTheLimit() {
        QFETCH(int, change);
        // The refused change is not left pending for the next test's folder.
        const auto unlimited = qScopeGuard([] {
            cachefile::setMaxFileBytesForTests(0);
            CacheManager::removeObjectForKey("KeyZ");
            CacheManager::flush();
        });
        const QString path = QDir(FileManager::infoPath()).filePath(CacheManager::FileName);
        for (int i = 0; i < 200; ++i)
            QVERIFY(CacheManager::saveValue(QByteArray(20000, char(i)),
                                            QStringLiteral("Key%1").arg(i, 3, 10, QChar('0'))));
        QVERIFY(CacheManager::flush());
        const QByteArray before = readBytes(path);
        const QByteArray value(change, 'z');
        QVariantMap after = CacheManager::allValue();
        after.insert("KeyZ", value);
        const qint64 size = platform::plist::serialize(after, platform::plist::Format::Xml).size();
        const qint64 entry = platform::plist::serialize(QVariantMap{{"Key000", after.value("Key000")}},
                                                        platform::plist::Format::Xml)
                                 .size();
        const qint64 limit = before.size() + (size - before.size()) / 2;
        QVERIFY(size > limit + 2 * entry);
        cachefile::setMaxFileBytesForTests(limit);
        const bool far = platform::plist::xmlBytesAtLeast(after) > limit;
        QCOMPARE(far, change == 4'000'000);
        Refusals refusals;
        const qint64 made = cachefile::bytesMadeForTests();
        QVERIFY(CacheManager::saveValue(value, "KeyZ"));
        QVERIFY(QTest::qWaitFor([&] { return refusals.overLimit() == 1; }, testsupport::kPatienceMs));
        const qint64 spent = cachefile::bytesMadeForTests() - made;
        if (far)
            QCOMPARE(spent, 0);
        else
            QVERIFY2(spent > 0 && spent < limit + 2 * entry, qPrintable(QString::number(spent)));
        QCOMPARE(readBytes(path), before);
    }

    // A save refused for what it makes (a file over its limit, a name that
    // cannot be made) is logged once and never tried again on its own, nor
    // by a flush: the same bytes would be refused again. Only another change
    // is written, and then with it.
    void aSaveRefusedForWhatItIsIsNotTriedAgain_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("why");
        QTest::newRow("cache file over its limit") << "cache"
                                                   << "limit";
        QTest::newRow("user defaults whose folder is a file") << "defaults"
                                                              << "name";
        QTest::newRow("device identifier whose folder is a file") << "identifier"
                                                                  << "name";
    }
    void aSaveRefusedForWhatItIsIsNotTriedAgain() {
        QFETCH(QString, store);
        QFETCH(QString, why);
        auto& scheduler = platform::Scheduler::instance();
        const auto automatic = manualClock();
        const auto unbounded = qScopeGuard([] { cachefile::setMaxFileBytesForTests(0); });
        QString path, obstacle;
        std::function<void()> refusedChange, lift, nextChange;
        const QString big(20000, u'x');
        if (store == "cache") {
            path = QDir(FileManager::infoPath()).filePath(CacheManager::FileName);
            QVERIFY(CacheManager::saveValue("before", "KeyMarker") && CacheManager::flush());
            cachefile::setMaxFileBytesForTests(8192);
            refusedChange = [&] { QVERIFY(CacheManager::saveValue(big, "KeyMarker")); };
            lift = [] { cachefile::setMaxFileBytesForTests(0); };
            nextChange = [] { QVERIFY(CacheManager::saveValue("next", "KeyOther")); };
        } else if (store == "defaults") {
            path = platform::UserDefaults::standard().path();
            QVERIFY(UserDefaultsManager::saveValue("before", "KeyNote"));
            obstacle = QFileInfo(path).path(); // Library/Preferences
            refusedChange = [&] {
                QVERIFY(QDir(obstacle).removeRecursively());
                writeBytes(obstacle, "a file");
                QVERIFY(!UserDefaultsManager::saveValue(big, "KeyMarker"));
            };
            nextChange = [] { QVERIFY(UserDefaultsManager::saveValue("next", "KeyOther")); };
        } else {
            path = QDir(home->path()).filePath("Device/identifier");
            obstacle = QFileInfo(path).path();
            refusedChange = [&] {
                writeBytes(obstacle, "a file");
                QVERIFY(!platform::DeviceIdentifier::value().isEmpty());
            };
        }
        if (!obstacle.isEmpty())
            lift = [&] {
                QVERIFY(QFile::remove(obstacle));
                QVERIFY(QDir().mkpath(obstacle));
            };
        const QString relative = QDir(home->path()).relativeFilePath(path);
        Refusals refusals;
        refusedChange();
        const auto logged = [&] { return why == "limit" ? refusals.overLimit() : refusals.of(relative); };
        QVERIFY(QTest::qWaitFor([&] { return logged() == 1; }, testsupport::kPatienceMs));
        QCoreApplication::processEvents(); // whatever the refusal left to the loop
        QCOMPARE(scheduler.pendingCount(), 0);
        // Room does not help, and nothing tries: the file stays as it was.
        lift();
        const QByteArray before = readBytes(path);
        scheduler.advance(10 * 60 * 1000);
        QCoreApplication::processEvents();
        QCOMPARE(scheduler.pendingCount(), 0);
        if (store == "cache") {
            QVERIFY(!CacheManager::flush()); // the same changes: not written, not logged again
            QVERIFY(CacheManager::store().hasPendingWrites());
        }
        QCOMPARE(readBytes(path), before);
        QCOMPARE(logged(), 1);
        if (!nextChange) return; // the identifier is made once, never changed
        // Another change is written, with the one refused before.
        nextChange();
        TRY_VERIFY(readBytes(path).contains("next"));
        QVERIFY(readBytes(path).contains(big.toUtf8()));
        QCOMPARE(logged(), 1);
    }

    // A fresh folder whose writes all fail: the cache file is made anew at
    // each read, and each time refused; that is logged once.
    void aFileThatCannotBeMadeIsLoggedOnce() {
        Refusals refusals;
        testsupport::FailingWrites failing(0);
        QVERIFY(failing.applied());
        for (int i = 0; i < 5; ++i)
            QVERIFY(!CacheManager::valueForKey("KeyMarker").isValid());
        QCOMPARE(refusals.of("Library/Info/" + QString(CacheManager::FileName)), 1);
    }
};

LUMORA_TEST(DamagedStoreTest)
#include "tst_damaged_stores.moc"
