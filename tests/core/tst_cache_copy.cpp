// The cache file kept in memory: what a read gives is what the file holds,
// a save is on disk when it returns, and changes others make to the file are
// seen and kept.
#include "core/CacheManager.h"
#include "core/CoreRecords.h"
#include "core/FileManager.h"
#include "core/LMRUserInfoModel.h"
#include "platform/base/Configuration.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/PropertyList.h"
#include "support/TestChild.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using platform::plist::Format;
using testsupport::FreshHome;

namespace {

QString cachePath() {
    return QDir(FileManager::infoPath()).filePath(CacheManager::FileName);
}

// What this process saved, as the file holds it: pending saves are written first.
QVariantMap onDisk() {
    CacheManager::flush();
    const auto parsed = platform::plist::readFile(cachePath());
    return parsed ? parsed->toMap() : QVariantMap();
}

// Byte for byte, so that NaN, -0.0 and the kinds of numbers count.
QByteArray exact(const QVariant& v) {
    return platform::plist::serialize(QVariantMap{{"v", v}}, Format::Binary);
}

// Another process saving the whole file its own way: a new file renamed over it.
void replaceFile(const QVariantMap& values) {
    const QString tmp = cachePath() + ".other";
    QFile f(tmp);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(platform::plist::serialize(values, Format::Xml));
    f.close();
    QVERIFY(::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(cachePath()).constData()) == 0);
}

// Every save writes a new file and renames it into place.
ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A cache file holding `body` inside its top dictionary, as text.
QByteArray cacheFileWith(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
           "</dict>\n</plist>\n";
}

// Data long enough to be kept as the file's text until it is read.
QByteArray longData(char seed) {
    QByteArray d(120 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < d.size(); ++i)
        d[i] = char(seed + i * 31);
    return d;
}

QByteArray dataElement(const QByteArray& data) {
    return "<data>\n" + data.toBase64() + "\n</data>\n";
}

const char kSaveChildHome[] = "LUMORA_SAVE_CHILD_HOME";

} // namespace

// Run only in the child process CacheCopyTest kills: a value saved and
// flushed in the data folder it is given; the child says whether that
// worked, then waits to be killed, as a crash or a power cut would end it.
class SaveThenKilledChild : public QObject {
    Q_OBJECT
private slots:
    void saveThenWaitToBeKilled() {
        platform::Configuration::instance().setDataHome(qEnvironmentVariable(kSaveChildHome));
        registerCoreRecords();
        const bool saved = CacheManager::saveValue("after", "KeyKill") && CacheManager::flush();
        testsupport::tellParent(saved ? "saved" : "not saved");
        for (;;)
            ::pause();
    }
};

LUMORA_TEST_CHILD(SaveThenKilledChild)

class CacheCopyTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FreshHome> home;

private slots:
    void initTestCase() { registerCoreRecords(); }
    void init() { home = std::make_unique<FreshHome>(); }
    void cleanup() { home.reset(); }

    void readsGiveWhatTheFileHolds_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int") << QVariant(int(-7));
        QTest::newRow("unsigned max") << QVariant(std::numeric_limits<quint64>::max());
        QTest::newRow("float") << QVariant(1.25f);
        QTest::newRow("double") << QVariant(0.1);
        QTest::newRow("minus zero") << QVariant(-0.0);
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("date with ms")
            << QVariant(QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc()));
        QTest::newRow("local date") << QVariant(QDateTime(QDate(2020, 2, 29), QTime(23, 59, 58)));
        QTest::newRow("text with U+0000") << QVariant(QString("ab") + QChar(0) + "c");
        QTest::newRow("broken surrogate") << QVariant(QString("a") + QChar(0xD800));
        QTest::newRow("leading BOM") << QVariant(QString(QChar(0xFEFF)) + "x");
        QTest::newRow("emoji and controls") << QVariant(QString::fromUtf8("名字😀\r\n\t\x01 <&> "));
        QTest::newRow("string list") << QVariant(QStringList{"a", "b"});
        QTest::newRow("nested") << QVariant(
            QVariantMap{{"n", 3}, {"l", QVariantList{true, 2u, QByteArray("d")}}});
    }
    void readsGiveWhatTheFileHolds() {
        QFETCH(QVariant, value);
        QVERIFY(CacheManager::saveValue(value, "KeyV"));
        const QVariant fromMemory = CacheManager::valueForKey("KeyV");
        const QVariant fromFile = onDisk().value("KeyV");
        QVERIFY(fromFile.isValid());
        QCOMPARE(fromMemory.typeId(), fromFile.typeId());
        QCOMPARE(exact(fromMemory), exact(fromFile));
    }

    // The child saves, flushes and reports it, then is killed before it can do
    // anything else: what it saved must already be in the file.
    void aFlushedSaveIsOnDiskWhenTheFlushReturns() {
        CacheManager::saveValue("before", "KeyKill");
        QVERIFY(CacheManager::flush());
        testsupport::TestChild child("SaveThenKilledChild", {{kSaveChildHome, home->path()}});
        QVERIFY2(child.waitForLine("saved"), child.output().constData());
        QVERIFY(child.kill());
        QCOMPARE(onDisk().value("KeyKill").toString(), QString("after"));
        // This process's copy is older than the file: the file wins.
        QCOMPARE(CacheManager::valueForKey("KeyKill").toString(), QString("after"));
    }

    void anotherWritersValuesAreReadAndKept() {
        CacheManager::saveValue("mine", "KeyA");
        QCOMPARE(CacheManager::valueForKey("KeyA").toString(), QString("mine"));
        QVariantMap theirs = onDisk();
        theirs.insert("KeyB", "theirs");
        replaceFile(theirs);
        QCOMPARE(CacheManager::valueForKey("KeyB").toString(), QString("theirs"));
        // Written in place (the same file, not a new one renamed over it).
        {
            QFile f(cachePath());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            theirs.insert("KeyB", "in place");
            f.write(platform::plist::serialize(theirs, Format::Xml));
        }
        QCOMPARE(CacheManager::valueForKey("KeyB").toString(), QString("in place"));
        replaceFile(QVariantMap{{"lumora", "lmr"}, {"KeyA", "mine"}, {"KeyB", "theirs"}, {"KeyD", 4}});
        // A save of another key starts from the file, not from the older copy.
        QVERIFY(CacheManager::saveValue("later", "KeyC"));
        const QVariantMap now = onDisk();
        QCOMPARE(now.value("KeyB").toString(), QString("theirs"));
        QCOMPARE(now.value("KeyD").toLongLong(), 4);
        QCOMPARE(now.value("KeyC").toString(), QString("later"));
    }

    void damageAfterARead_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("garbage in its place") << false;
        QTest::newRow("a link to a file outside") << true;
    }
    void damageAfterARead() {
        QFETCH(bool, link);
        CacheManager::saveValue("mine", "KeyA");
        QVERIFY(CacheManager::flush());
        QCOMPARE(CacheManager::valueForKey("KeyA").toString(), QString("mine"));
        QTemporaryDir outside;
        const QString target = outside.filePath("target.plist");
        const QByteArray targetBytes =
            platform::plist::serialize(QVariantMap{{"KeyA", "outside"}}, Format::Xml);
        QVERIFY(QFile::remove(cachePath()));
        if (link) {
            QFile t(target);
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write(targetBytes);
            t.close();
            QVERIFY(QFile::link(target, cachePath()));
            // Read through the link as before; the next save writes a file of
            // our own in its place and leaves the target alone.
            QCOMPARE(CacheManager::valueForKey("KeyA").toString(), QString("outside"));
            QVERIFY(CacheManager::saveValue("again", "KeyA"));
            QVERIFY(CacheManager::flush());
            QVERIFY(!QFileInfo(cachePath()).isSymLink());
            QFile back(target);
            QVERIFY(back.open(QIODevice::ReadOnly));
            QCOMPARE(back.readAll(), targetBytes);
        } else {
            QFile f(cachePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a property list");
            f.close();
            QVERIFY(!CacheManager::valueForKey("KeyA").isValid());
            const QStringList kept =
                QDir(FileManager::infoPath()).entryList({QString(CacheManager::FileName) + ".damaged-*"});
            QCOMPARE(kept.size(), 1);
        }
        QCOMPARE(CacheManager::valueForKey("KeyA").isValid(), link);
    }

    // Long data values (a long list's archive) are read and written back
    // without decoding them first; whatever the file holds, what a read gives
    // and what a later save writes are what a whole parse and write give (a
    // file this store wrote, byte for byte; another writer's long text is
    // kept as it was written).
    void longDataReadsAndSavesAsAWholeParse_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ours");
        const QByteArray a = longData('a'), b = longData('b');
        QTest::newRow("written by a save")
            << platform::plist::serialize(QVariantMap{{"KeyDownloadList", a}, {"KeyOther", 1}, {"KeyZ", b}},
                                          Format::Xml)
            << true;
        QTest::newRow("inside a dictionary")
            << cacheFileWith("<key>KeyD</key><dict><key>inner</key>" + dataElement(a) +
                             "</dict><key>KeyE</key>" + dataElement(b))
            << false;
        QTest::newRow("in a comment") << cacheFileWith("<!-- <key>KeyC</key>" + dataElement(a) +
                                                       "--><key>KeyE</key><integer>1</integer>")
                                      << false;
        QTest::newRow("in a text's CDATA")
            << cacheFileWith("<key>KeyT</key><string><![CDATA[" + dataElement(a) + "]]></string>") << false;
        QByteArray padded = a.toBase64();
        padded.insert(4000, "==");
        QTest::newRow("padding inside")
            << cacheFileWith("<key>KeyP</key><data>" + padded + "</data>") << false;
        QTest::newRow("not whole quads")
            << cacheFileWith("<key>KeyQ</key><data>" + a.toBase64().chopped(1) + "</data>") << false;
        QTest::newRow("a stray character")
            << cacheFileWith("<key>KeyS</key><data>" + a.toBase64().insert(500, "*") + "</data>") << false;
    }
    void longDataReadsAndSavesAsAWholeParse() {
        QFETCH(QByteArray, file);
        QFETCH(bool, ours);
        const auto whole = platform::plist::parse(file);
        QVERIFY(whole && whole->typeId() == QMetaType::QVariantMap);
        const QVariantMap expected = whole->toMap();
        FileManager::plistPath(CacheManager::FileName);
        {
            QFile f(cachePath());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(file);
        }
        QCOMPARE(CacheManager::allValue(), expected);
        const QString longKey = expected.lastKey();
        QCOMPARE(CacheManager::valueForKey(longKey), expected.value(longKey));

        // Saving what the file holds writes nothing.
        const auto inode = inodeOf(cachePath());
        QVERIFY(CacheManager::saveValue(expected.value(longKey), longKey));
        QCOMPARE(inodeOf(cachePath()), inode);

        // A save of another key writes the file as a whole write would.
        QVERIFY(CacheManager::saveValue(7, "KeyLaunches"));
        QVERIFY(CacheManager::flush());
        QVariantMap after = expected;
        after.insert("KeyLaunches", 7);
        QFile f(cachePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        QCOMPARE(platform::plist::parse(written)->toMap(), after);
        if (ours) QCOMPARE(written, platform::plist::serialize(after, Format::Xml));
        QCOMPARE(CacheManager::valueForKey(longKey), expected.value(longKey));
    }

    // An archive made on another thread (a long list's, off the main thread)
    // is stored as a save stores it: reads give it at once, and the file is
    // what a whole write of the values makes, byte for byte, a long archive's
    // text made on that thread included.
    void anArchiveMadeOnAnotherThreadIsStoredAsASaveStoresIt_data() {
        QTest::addColumn<int>("records");
        QTest::newRow("short") << 3;
        QTest::newRow("long") << 3000;
    }
    void anArchiveMadeOnAnotherThreadIsStoredAsASaveStoresIt() {
        QFETCH(int, records);
        QList<LMRUserInfoModelPtr> users;
        for (int i = 0; i < records; ++i)
            users << std::make_shared<LMRUserInfoModel>(
                QVariantMap{{"uid", 100 + i}, {"nickname", QStringLiteral("用户%1").arg(i)}});
        const QVariantList list = platform::recordList(users);
        CacheManager::Archived archived;
        std::thread([&] { archived = CacheManager::archive(list); }).join();
        QVERIFY(archived.isValid());
        QVERIFY(CacheManager::saveValue("small", "KeySmall"));
        QVERIFY(CacheManager::saveArchived(archived, "KeyUsers"));
        QCOMPARE(CacheManager::records<LMRUserInfoModel>("KeyUsers").size(), records);
        QVERIFY(CacheManager::flush());

        QFile f(cachePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        const QVariantMap values = platform::plist::parse(written)->toMap();
        QCOMPARE(values.value("KeyUsers").toByteArray(), platform::KeyedArchiver::archivedData(list));
        QCOMPARE(values.value("KeySmall").toString(), QString("small"));
        QCOMPARE(written, platform::plist::serialize(values, Format::Xml));
        const auto back = CacheManager::records<LMRUserInfoModel>("KeyUsers");
        QCOMPARE(back.size(), records);
        QCOMPARE(back.last()->nickName, QStringLiteral("用户%1").arg(records - 1));
    }

    // The text made for a long archive is the file writer's, whatever is
    // left for its last line and quad.
    void aLongArchivesTextIsTheFileWritersText_data() {
        QTest::addColumn<int>("length");
        for (int length : {70000, 70001, 70002, 70050, 70051})
            QTest::newRow(qPrintable(QString::number(length))) << length;
    }
    void aLongArchivesTextIsTheFileWritersText() {
        QFETCH(int, length);
        const QVariantList list{QString(length, u'x')};
        QVERIFY(CacheManager::saveArchived(CacheManager::archive(list), "KeyLong"));
        QVERIFY(CacheManager::flush());
        QFile f(cachePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        const QVariantMap values = platform::plist::parse(written)->toMap();
        QCOMPARE(values.value("KeyLong").toByteArray(), platform::KeyedArchiver::archivedData(list));
        QCOMPARE(written, platform::plist::serialize(values, Format::Xml));
    }

    void recordsAreMadeAnewForEveryRead() {
        auto user = std::make_shared<LMRUserInfoModel>(QVariantMap{{"uid", 5}, {"nickname", "一"}});
        QVERIFY(CacheManager::saveRecords(QList<LMRUserInfoModelPtr>{user}, "KeyUsers"));
        auto first = CacheManager::records<LMRUserInfoModel>("KeyUsers");
        QCOMPARE(first.size(), 1);
        first[0]->nickName = "changed by a screen";
        const auto second = CacheManager::records<LMRUserInfoModel>("KeyUsers");
        QCOMPARE(second.size(), 1);
        QVERIFY(second[0] != first[0]);
        QCOMPARE(second[0]->nickName, QString("一"));
        // Another writer's archive under the same key is decoded, not the kept one.
        auto other = std::make_shared<LMRUserInfoModel>(QVariantMap{{"uid", 6}, {"nickname", "二"}});
        QVariantMap theirs = onDisk();
        theirs.insert("KeyUsers", platform::KeyedArchiver::archivedData(
                                      platform::recordList(QList<LMRUserInfoModelPtr>{other, other})));
        replaceFile(theirs);
        const auto third = CacheManager::records<LMRUserInfoModel>("KeyUsers");
        QCOMPARE(third.size(), 2);
        QCOMPARE(third[0]->uid, core::UserId(6));
    }
};

LUMORA_TEST(CacheCopyTest)
#include "tst_cache_copy.moc"
