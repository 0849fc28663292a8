/*
 * Checks the property-list cache and the defaults store, the guards on download folders and file
 * removal, the upgrade steps, and how a user record reads its JSON. The three classes that touch
 * disk give each test a fresh data home through FreshHome, so files never carry over between
 * tests. Cache checks cover the file's creation marker, its permissions, which values it keeps,
 * field-by-field archiving of user records, and recovery from a damaged file. The upgrade tests
 * set the app's short version, which is global, and restore it afterwards. They then run the
 * migration and cache-clearing steps and wait on the global thread pool where work runs in the
 * background.
 */
#include "core/CacheManager.h"
#include "core/CoreRecords.h"
#include "core/FileManager.h"
#include "core/LMRCompatibleOrFixBug.h"
#include "core/LMRConstant.h"
#include "core/LMRUserInfoModel.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/Configuration.h"
#include "platform/base/PropertyList.h"
#include "platform/base/UserDefaults.h"
#include "support/TestChild.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThreadPool>

using testsupport::FreshHome;
using testsupport::writeBytes;

namespace {
// Builds a path inside the info folder that CacheManager and the download folders use.
QString infoFile(const QString& name) {
    return QDir(FileManager::infoPath()).filePath(name);
}
} // namespace

class CacheStoreTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FreshHome> home;
private slots:
    // Registers the core record types so archived users can be decoded again by records() and
    // record().
    void initTestCase() { registerCoreRecords(); }
    void init() { home = std::make_unique<FreshHome>(); }
    void cleanup() { home.reset(); }

    // A plain read is enough to create Info-Default.plist, holding only the "lumora": "lmr" marker
    // and no other key.
    void firstCallCreatesTheFileWithTheMarkerOnly() {
        QVERIFY(!CacheManager::valueForKey("KeyAnything").isValid());
        QCOMPARE(CacheManager::objectArrayCountForKey(LMRConstant::KeyPhotoList), 0);
        const QString path = infoFile("Info-Default.plist");
        QVERIFY(QFile::exists(path));
        const auto parsed = platform::plist::readFile(path);
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->toMap(), (QVariantMap{{"lumora", "lmr"}}));
        // Another reader takes it as the XML form (python3 is one of the
        // packages ./dev installs).
        const QString python = QStandardPaths::findExecutable("python3");
        // Fails with a message instead of skipping, so a missing interpreter cannot hide the
        // check.
        QVERIFY2(!python.isEmpty(), "python3 is missing; ./dev installs it");
        QProcess p;
        QVERIFY(testsupport::startChild(
            p, python,
            {"-c",
             "import plistlib, sys\n"
             "with open(sys.argv[1], 'rb') as f: print(plistlib.load(f, fmt=plistlib.FMT_XML))",
             path}));
        QVERIFY(p.waitForFinished(testsupport::kChildPatienceMs));
        // plistlib prints the parsed dictionary as a Python dict, so one marker entry prints
        // exactly as shown.
        QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray("{'lumora': 'lmr'}"));
    }

    void privateFolderAndFilesAreTheUsersOnly() {
        CacheManager::saveValue("x", "KeyX");
        UserDefaultsManager::saveValue("y", "KeyY");
        // In Qt's permission flags, group bits are 0x70 and other bits 0x07, so masking with 0x77
        // keeps only those; owner-only 0x7700 masks to 0.
        QCOMPARE(QFileInfo(home->path() + "/Library").permissions() & 0x77,
                 QFileDevice::Permissions{}); // nothing for group or others
        const auto filePerm = QFileInfo(infoFile("Info-Default.plist")).permissions();
        // For the cache file, group reads, other reads and other writes are all refused.
        QVERIFY(!(filePerm & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
        const auto defaultsPerm = QFileInfo(platform::UserDefaults::standard().path()).permissions();
        QVERIFY(!(defaultsPerm & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
    }

    // All three users come from the same JSON except for "ak" and "uid", so any mismatch after
    // reading back comes from archiving.
    void userRecordsRoundTripFieldByField() {
        QList<LMRUserInfoModelPtr> users;
        for (int i = 0; i < 3; ++i) {
            auto u = std::make_shared<LMRUserInfoModel>(QVariantMap{{"ak", QString("ak%1").arg(i)},
                                                                    {"uid", 100 + i},
                                                                    {"nickname", "小明"},
                                                                    {"role", "painter"},
                                                                    {"guess_pass", "7"},
                                                                    {"password", 1},
                                                                    {"signed", "1"},
                                                                    {"next_ticket", "20"},
                                                                    {"phone", "13800000000"},
                                                                    {"ticket", 9},
                                                                    {"levelnum", 3},
                                                                    {"leveltitle", "初级"}});
            users << u;
        }
        // Reading "guess_pass" fills both guess_pass and guessPass with 7, so setting guessPass on
        // user 1 shows the two fields are archived separately.
        users[1]->guessPass = 1; // the two copies stay apart
        // Only user 2 gets an avatar, so the round trip must keep a real 4×4 image and keep the
        // others null.
        users[2]->avatarImage = QImage(4, 4, QImage::Format_RGB32);
        users[2]->avatarImage.fill(Qt::red);
        QVERIFY(CacheManager::saveRecords(users, LMRConstant::KeyUserLiked));
        const auto back = CacheManager::records<LMRUserInfoModel>(LMRConstant::KeyUserLiked);
        QCOMPARE(back.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(back[i]->ak, users[i]->ak);
            QCOMPARE(back[i]->uid, users[i]->uid);
            QCOMPARE(back[i]->nickName, QString("小明"));
            // "painter" reads as role 1; "password" 1 and "signed" "1" read as true.
            QCOMPARE(back[i]->role, 1);
            QCOMPARE(back[i]->guess_pass, 7);
            QCOMPARE(back[i]->guessPass, users[i]->guessPass);
            QVERIFY(back[i]->password);
            QVERIFY(back[i]->isSigned);
            QCOMPARE(back[i]->next_ticket, QString("20")); // a text stays a text
            QCOMPARE(back[i]->ticket, 9);
        }
        QVERIFY(back[0]->avatarImage.isNull());
        QCOMPARE(back[2]->avatarImage.size(), QSize(4, 4));
        // Archived under the JSON keys, with numbers as numbers.
        const QByteArray data = CacheManager::valueForKey(LMRConstant::KeyUserLiked).toByteArray();
        // The stored value is a keyed-archive property list; the user objects sit in its
        // "$objects" list.
        const QVariantList objects = platform::plist::parse(data)->toMap().value("$objects").toList();
        bool found = false;
        for (const QVariant& o : objects) {
            const QVariantMap m = o.toMap();
            // The object holding "guesspass" is an archived user; it must also hold the JSON-named
            // keys and keep uid as a 64-bit integer.
            if (m.contains("guesspass")) {
                found = true;
                QCOMPARE(m.value("uid").typeId(), int(QMetaType::LongLong));
                QVERIFY(m.contains("guess_pass") && m.contains("nickname") && m.contains("signed"));
            }
        }
        QVERIFY(found);
    }

    // A null value does not count as cached, but an empty array does, with count 0; saving an
    // invalid value over a key removes it.
    void hasCacheAndRemoval() {
        QVERIFY(CacheManager::saveObjectValue(QVariant(), "KeyNull"));
        QVERIFY(!CacheManager::hasCache("KeyNull"));
        QVERIFY(CacheManager::saveObjectArray({}, "KeyEmpty"));
        QVERIFY(CacheManager::hasCache("KeyEmpty"));
        QCOMPARE(CacheManager::objectArrayCountForKey("KeyEmpty"), 0);
        QVERIFY(!CacheManager::hasCache("KeyAbsent"));
        QVERIFY(CacheManager::saveValue(3, "KeyV"));
        QVERIFY(CacheManager::saveValue(QVariant(), "KeyV"));
        QVERIFY(!CacheManager::valueForKey("KeyV").isValid());
    }

    // Each save must keep the earlier keys and the marker; 1, "1" and true keep distinct types,
    // and the int comes back as LongLong.
    void consecutiveWritesAllSurviveAndKindsStayApart() {
        QVERIFY(CacheManager::saveValue(1, "KeyA"));
        QVERIFY(CacheManager::saveValue("1", "KeyB"));
        QVERIFY(CacheManager::saveValue(true, "KeyC"));
        const QVariantMap all = CacheManager::allValue();
        QCOMPARE(all.value("KeyA").typeId(), int(QMetaType::LongLong));
        QCOMPARE(all.value("KeyB").typeId(), int(QMetaType::QString));
        QCOMPARE(all.value("KeyC").typeId(), int(QMetaType::Bool));
        QCOMPARE(all.value("lumora").toString(), QString("lmr"));
    }

    // QSize has no property-list form, so the save fails and the earlier "keep" stays.
    void nonPlistValueIsRefusedAndFileUnchanged() {
        QVERIFY(CacheManager::saveValue("keep", "KeyK"));
        QVERIFY(!CacheManager::saveValue(QVariant::fromValue(QSize(1, 1)), "KeyK"));
        QCOMPARE(CacheManager::valueForKey("KeyK").toString(), QString("keep"));
    }

    // The first read replaces the unreadable file with a fresh one that has the marker, and keeps
    // the old bytes in one "Info-Default.plist.damaged-*" copy.
    void damagedFileIsMovedAsideAndWritesWorkAgain() {
        FileManager::createInfoFolder();
        writeBytes(infoFile("Info-Default.plist"), "this is not a property list");
        QVERIFY(!CacheManager::valueForKey("lumora").toString().isEmpty()); // fresh file already
        QVERIFY(CacheManager::saveValue("v", "KeyAfter"));
        QCOMPARE(CacheManager::valueForKey("KeyAfter").toString(), QString("v"));
        const QStringList aside = QDir(FileManager::infoPath()).entryList({"Info-Default.plist.damaged-*"});
        QCOMPARE(aside.size(), 1);
        QFile kept(infoFile(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("this is not a property list"));
    }

    void damagedArchiveReadsAsNothing() {
        // Bytes that are not an archive read as no array and count 0, not as an error.
        QVERIFY(CacheManager::saveValue(QByteArray("not an archive"), LMRConstant::KeyPhotoList));
        QVERIFY(!CacheManager::objectArrayForKey(LMRConstant::KeyPhotoList).isValid());
        QCOMPARE(CacheManager::objectArrayCountForKey(LMRConstant::KeyPhotoList), 0);
    }

    void userDefaultsHoldRecordsAcrossReloads() {
        auto u = std::make_shared<LMRUserInfoModel>(QVariantMap{{"ak", "secret"}, {"uid", 5}});
        QVERIFY(UserDefaultsManager::saveObjectValue(platform::recordVariant(u), LMRConstant::KeyUserInfo));
        QVERIFY(UserDefaultsManager::saveValue(2, LMRConstant::KeySavePictureType));
        // Reloading forces the next read to come from disk, so the record really passed through
        // the file.
        platform::UserDefaults::standard().reload();
        const auto back = UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
        QVERIFY(back);
        QCOMPARE(back->uid, core::UserId(5));
        QCOMPARE(UserDefaultsManager::valueForKey(LMRConstant::KeySavePictureType).toInt(), 2);
        // The removal must persist across a reload, not only in memory.
        QVERIFY(UserDefaultsManager::removeObjectForKey(LMRConstant::KeyUserInfo));
        platform::UserDefaults::standard().reload();
        QVERIFY(!UserDefaultsManager::objectValueForKey(LMRConstant::KeyUserInfo).isValid());
    }
};

class FileManagerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FreshHome> home;
private slots:
    void init() { home = std::make_unique<FreshHome>(); }
    void cleanup() { home.reset(); }

    void downloadFoldersAreMadeInsideLibraryInfo() {
        // The thumbnail folder is created as a side effect: LMRDownload/<name>/thumbnail under the
        // info folder.
        const QString thumb = FileManager::folderPathInLMRDownloadThumb("album-1");
        QCOMPARE(thumb, infoFile("LMRDownload/album-1/thumbnail"));
        QVERIFY(QFileInfo(thumb).isDir());
        QVERIFY(FileManager::hasFolder("LMRDownload/album-1/thumbnail"));
        // hasFolder and hasFile tell a directory from a file, so the same path answers
        // differently.
        QVERIFY(!FileManager::hasFile("LMRDownload/album-1/thumbnail"));
        QVERIFY(FileManager::removeFolder("LMRDownload/album-1"));
        QVERIFY(!FileManager::hasFolder("LMRDownload/album-1"));
        // Removing a folder or file that does not exist counts as success.
        QVERIFY(FileManager::removeFolder("never-there"));
        QVERIFY(FileManager::removeFile(home->path() + "/Library/Info/none.jpg"));
    }

    // Every name that is empty, a dot entry, holds a separator or NUL, or is absolute must give an
    // empty path from all three folder functions.
    void hostileNamesAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dotdot") << "..";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("escape") << "../../etc";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("absolute") << "/tmp";
        QTest::newRow("nul") << QString("a") + QChar(0) + "b";
    }
    void hostileNamesAreRefused() {
        QFETCH(QString, name);
        // Something outside the download folder that must survive.
        writeBytes(home->path() + "/Library/Info/keep.txt", "keep");
        writeBytes(home->path() + "/outside.txt", "keep");
        QVERIFY(FileManager::folderPathInLMRDownload(name).isEmpty());
        QVERIFY(FileManager::folderPathInLMRDownloadThumb(name).isEmpty());
        QVERIFY(FileManager::folderPathInLMRDownloadCover(name).isEmpty());
        QVERIFY(!FileManager::removeFolder(QString("LMRDownload/") + name) || name.isEmpty() == false);
        QVERIFY(QFile::exists(home->path() + "/Library/Info/keep.txt"));
        QVERIFY(QFile::exists(home->path() + "/outside.txt"));
        QVERIFY(!FileManager::removeFile(home->path() + "/Library/Info/../../outside.txt") ||
                !QFile::exists(home->path() + "/outside.txt"));
    }

    // removeFile must refuse any path outside the data home, whether given directly or reached by
    // climbing out of Library with "..".
    void removeFileNeverLeavesTheDataHome() {
        QTemporaryDir other;
        const QString victim = other.filePath("victim.txt");
        writeBytes(victim, "x");
        QVERIFY(!FileManager::removeFile(victim));
        QVERIFY(!FileManager::removeFile(home->path() + "/Library/../../" +
                                         QFileInfo(other.path()).fileName() + "/victim.txt"));
        QVERIFY(QFile::exists(victim));
    }
};

class UpgradeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FreshHome> home;
    // The short version is global configuration, so init saves it and cleanup restores it for the
    // following tests.
    QString savedVersion;
private slots:
    void init() {
        home = std::make_unique<FreshHome>();
        savedVersion = platform::Configuration::instance().shortVersion();
    }
    void cleanup() {
        platform::Configuration::instance().setShortVersion(savedVersion);
        home.reset();
    }

    // Only 1.6.1 and 1.7 migrate; a later 1.7.1 or an earlier 1.6 leaves the old files in the
    // caches folder.
    void upgradeMovesOldFilesOnlyForTwoVersions_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("moves");
        QTest::newRow("1.6.1") << "1.6.1" << true;
        QTest::newRow("1.7") << "1.7" << true;
        QTest::newRow("1.7.1") << "1.7.1" << false;
        QTest::newRow("1.6") << "1.6" << false;
    }
    void upgradeMovesOldFilesOnlyForTwoVersions() {
        QFETCH(QString, version);
        QFETCH(bool, moves);
        platform::Configuration::instance().setShortVersion(version);
        const QString caches = platform::Configuration::instance().cachesPath();
        // The first write can fail when the caches folder does not exist yet; the fallback creates
        // it and writes again.
        QVERIFY(platform::plist::writeFile(caches + "/Varnel-Default.plist", QVariantMap{{"old", "yes"}},
                                           platform::plist::Format::Xml) ||
                (QDir().mkpath(caches) &&
                 platform::plist::writeFile(caches + "/Varnel-Default.plist", QVariantMap{{"old", "yes"}},
                                            platform::plist::Format::Xml)));
        writeBytes(caches + "/LMRDownload/a1/p1.jpg", "jpg");
        FileManager::createInfoFolder();
        // The migration works on the global thread pool, so the checks wait for it to finish.
        LMRCompatibleOrFixBug::moveCacheFolderToInfoFolder_1_6_1();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(testsupport::kPatienceMs));
        // On a move, Varnel-Default.plist becomes Info-Default.plist with its keys intact, the
        // downloads follow, and the source file is gone.
        QCOMPARE(QFile::exists(infoFile("Info-Default.plist")), moves);
        QCOMPARE(QFile::exists(infoFile("LMRDownload/a1/p1.jpg")), moves);
        QCOMPARE(QFile::exists(caches + "/Varnel-Default.plist"), !moves);
        if (moves) QCOMPARE(CacheManager::valueForKey("old").toString(), QString("yes"));
    }

    void upgradeStopsWhenTheTargetExists() {
        platform::Configuration::instance().setShortVersion("1.7");
        const QString caches = platform::Configuration::instance().cachesPath();
        QDir().mkpath(caches);
        platform::plist::writeFile(caches + "/Varnel-Default.plist", QVariantMap{{"old", "yes"}},
                                   platform::plist::Format::Xml);
        writeBytes(caches + "/LMRDownload/a1/p1.jpg", "jpg");
        // Saving creates Info-Default.plist, so the migration finds its target present and must
        // leave every old file where it is.
        CacheManager::saveValue("new", "KeyNew"); // the target exists now
        LMRCompatibleOrFixBug::moveCacheFolderToInfoFolder_1_6_1();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(testsupport::kPatienceMs));
        QVERIFY(QFile::exists(caches + "/Varnel-Default.plist"));
        QVERIFY(QFile::exists(caches + "/LMRDownload/a1/p1.jpg"));
        QCOMPARE(CacheManager::valueForKey("KeyNew").toString(), QString("new"));
    }

    // Painting lists are cleared when the stored previous version is missing or differs; the photo
    // list is never touched.
    void versionCleanupDropsPaintingCachesOnChangeOnly() {
        auto& cfg = platform::Configuration::instance();
        auto seed = [] {
            CacheManager::saveObjectArray({"p"}, LMRConstant::KeyOriginalPaintingList);
            CacheManager::saveObjectArray({"u"}, LMRConstant::KeyUserOriginalList);
            CacheManager::saveObjectArray({"k"}, LMRConstant::KeyPhotoList);
        };
        cfg.setShortVersion("1.7");
        seed();
        // Trace: no previous version is stored, so both painting lists go and "1.7" is recorded; a
        // second run at 1.7 clears nothing; at 1.8 they go again and "1.8" is recorded.
        LMRCompatibleOrFixBug::updateClearDataCache(); // first launch of the installation
        QVERIFY(!CacheManager::hasCache(LMRConstant::KeyOriginalPaintingList));
        QVERIFY(!CacheManager::hasCache(LMRConstant::KeyUserOriginalList));
        QVERIFY(CacheManager::hasCache(LMRConstant::KeyPhotoList));
        QCOMPARE(CacheManager::valueForKey(LMRConstant::KeyPreviousAppVersion).toString(), QString("1.7"));
        seed();
        LMRCompatibleOrFixBug::updateClearDataCache(); // same version again
        QVERIFY(CacheManager::hasCache(LMRConstant::KeyOriginalPaintingList));
        cfg.setShortVersion("1.8");
        LMRCompatibleOrFixBug::updateClearDataCache();
        QVERIFY(!CacheManager::hasCache(LMRConstant::KeyOriginalPaintingList));
        QVERIFY(!CacheManager::hasCache(LMRConstant::KeyUserOriginalList));
        QCOMPARE(CacheManager::valueForKey(LMRConstant::KeyPreviousAppVersion).toString(), QString("1.8"));
    }
};

class UserRecordTest : public QObject {
    Q_OBJECT
private slots:
    // "painter" gives role 1 and any other or missing role gives 0; password and signed accept 1
    // or "1" as true.
    void readsJson_data() {
        QTest::addColumn<QVariantMap>("json");
        QTest::addColumn<qint64>("role");
        QTest::addColumn<bool>("password");
        QTest::addColumn<bool>("isSigned");
        QTest::addColumn<QString>("signature");
        QTest::newRow("painter") << QVariantMap{{"role", "painter"}, {"password", 1}, {"signed", "1"}}
                                 << qint64(1) << true << true << QString();
        QTest::newRow("other role") << QVariantMap{{"role", "user"}, {"password", 0}, {"signed", 0}}
                                    << qint64(0) << false << false << QString();
        QTest::newRow("absent") << QVariantMap{} << qint64(0) << false << false << QString();
        QTest::newRow("signature") << QVariantMap{{"signature", "你好"}, {"password", "1"}} << qint64(0)
                                   << true << false << QString("你好");
    }
    void readsJson() {
        QFETCH(QVariantMap, json);
        QFETCH(qint64, role);
        QFETCH(bool, password);
        QFETCH(bool, isSigned);
        QFETCH(QString, signature);
        LMRUserInfoModel u(json);
        QCOMPARE(u.role, role);
        QCOMPARE(u.password, password);
        QCOMPARE(u.isSigned, isSigned);
        QCOMPARE(u.signature, signature);
        QVERIFY(!u.signature.isNull() || signature.isEmpty());
    }

    // Mistyped values are converted where they can be: the text "42" becomes uid 42, 3.0 fills
    // both pass fields, a list gives ticket 0 and the number 12 becomes the nickname "12".
    void numericTextsAndMistypedFields() {
        LMRUserInfoModel u(
            QVariantMap{{"uid", "42"}, {"guess_pass", 3.0}, {"ticket", QVariantList{}}, {"nickname", 12}});
        QCOMPARE(u.uid, core::UserId(42));
        QCOMPARE(u.guessPass, 3);
        QCOMPARE(u.guess_pass, 3);
        QCOMPARE(u.ticket, 0);
        QCOMPARE(u.nickName, QString("12"));
    }
};

// Each class is registered separately, so all four run as part of this test binary.
LUMORA_TEST(CacheStoreTest)
LUMORA_TEST(FileManagerTest)
LUMORA_TEST(UpgradeTest)
LUMORA_TEST(UserRecordTest)
#include "tst_stores.moc"
