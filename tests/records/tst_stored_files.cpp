/*
 * Copies an old cache file and old user defaults from the test data into a fresh home, then checks
 * that each archive they hold reads back field for field. A record counts as reading back when it
 * is unarchived and archived again, apart from listed changes. It also checks that the signed-in
 * user and the liked, latest and download lists come back through prepareData. initTestCase
 * registers the record types and liked lists once. init gives each test a fresh home with fresh
 * copies of both files, and cleanup drops the home.
 */
#include "RecordDump.h"
#include "core/CacheManager.h"
#include "core/FileManager.h"
#include "core/LMRActivityLikedModel.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/LMRUserInfoModel.h"
#include "core/ReactionStore.h"
#include "core/Session.h"
#include "game/GameModule.h"
#include "pictures/DownloadStore.h"
#include "pictures/LMRDownloadListModel.h"
#include "pictures/LMRPhotoAlbumHelper.h"
#include "pictures/LatestAlbums.h"
#include "pictures/PicturesRecords.h"
#include "platform/base/UserDefaults.h"
#include "shell/ShellRecords.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

using recorddump::text;

namespace {
// A cache file and user defaults written by the record coders before the
// records moved to field tables.
const QString kData = QStringLiteral(LUMORA_TEST_DATA_DIR "/records");

// Makes the target folder first and removes any old file, since QFile::copy will not replace an
// existing file. It returns false if the copy or the permission change fails.
bool copyInto(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

// What a stored archive holds after it is read and written again.
QVariant rewritten(const QByteArray& stored) {
    // A failed read becomes a marker text instead of a value, so the later comparison fails and
    // shows that text.
    bool ok = false;
    const QVariant value = platform::KeyedUnarchiver::unarchive(stored, &ok);
    if (!ok) return QStringLiteral("<not read>");
    return recorddump::rootOf(platform::KeyedArchiver::archivedData(value));
}

// Sets `path` ("0.status" for a field of an array element, "status" for one
// of a single record) to `value`, or drops the field when value is invalid.
void adjust(QVariant& root, const QString& path, const QVariant& value) {
    // For example, "2.status" gives dot 1, element index 2 and key "status". "avatarimage" has no
    // dot and edits the single record.
    const qsizetype dot = path.indexOf(u'.');
    const auto set = [&](QVariantMap& fields, const QString& key) {
        if (value.isValid())
            fields.insert(key, value);
        else
            fields.remove(key);
    };
    // Without a dot the root is treated as one record; the edited map replaces it.
    if (dot < 0) {
        QVariantMap m = root.toMap();
        set(m, path);
        root = m;
        return;
    }
    // Edits a copy of the list and assigns it back, since toList and toMap return copies.
    QVariantList list = root.toList();
    const int index = path.left(dot).toInt();
    QVariantMap m = list.value(index).toMap();
    set(m, path.mid(dot + 1));
    list[index] = m;
    root = list;
}
} // namespace

class StoredFilesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshHome> home;

private slots:
    void initTestCase() {
        // The record types must be registered before any archive of them is read back in the
        // tests.
        registerShellRecords();
        pictures::registerPicturesRecords();
        LMRActivityLikedModel::registerForArchiving();
        // The liked lists the reaction store keeps.
        LMRPhotoAlbumHelper::followLikes();
        game::keepLikedActivities();
    }
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        FileManager::createInfoFolder();
        // Both files are copied before reload, so the standard defaults read the copied file and
        // not what they held before.
        QVERIFY(copyInto(kData + "/Info-Default.plist", FileManager::plistPath(CacheManager::FileName)));
        QVERIFY(copyInto(kData + "/lumora.plist", platform::UserDefaults::standard().path()));
        platform::UserDefaults::standard().reload();
    }
    void cleanup() { home.reset(); }

    // Every record of the old files reads back with every field it had: read
    // and written again, an archive holds what it held, but for the changes
    // listed.
    void everyStoredRecordReadsBackFieldForField_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("count"); // -1: one record, not an array
        QTest::addColumn<QVariantMap>("changes");
        QTest::newRow("user, cache (older place)") << "KeyUserInfo" << -1 << QVariantMap{};
        // Stored as 1 and 0, now written as booleans; read either way.
        QTest::newRow("liked albums")
            << "KeyUserLiked" << 2 << QVariantMap{{"0.guessCollection", true}, {"1.guessCollection", false}};
        // A download saved while running is read back as interrupted.
        QTest::newRow("downloads") << "KeyDownloadList" << 3 << QVariantMap{{"2.status", 2}};
        QTest::newRow("latest albums") << "KeyPhotoList" << 2 << QVariantMap{};
        QTest::newRow("recommended albums") << "KeyRecommendPhotoList" << 1 << QVariantMap{};
        QTest::newRow("liked activities") << "KeyActivityLiked" << 2 << QVariantMap{};
        QTest::newRow("carousel slides") << "KeyNewsCarousel" << 3 << QVariantMap{};
        QTest::newRow("themes") << "KeyTags" << 2 << QVariantMap{};
        QTest::newRow("start-screen picture") << "KeyOpenScreen" << -1 << QVariantMap{};
        QTest::newRow("banners") << "KeyIndexBanner" << 2 << QVariantMap{};
        QTest::newRow("leaderboard rows") << "FixtureLeaderboard" << 1 << QVariantMap{};
        QTest::newRow("liked albums from the server") << "FixtureLikedAlbums" << 1 << QVariantMap{};
        QTest::newRow("search results") << "FixtureSearchResults" << 2 << QVariantMap{};
        QTest::newRow("album detail") << "FixturePhotoDetail" << -1 << QVariantMap{};
    }
    void everyStoredRecordReadsBackFieldForField() {
        QFETCH(QString, key);
        QFETCH(int, count);
        QFETCH(QVariantMap, changes);
        // A missing key or an empty value fails here, before any comparison.
        const QByteArray stored = CacheManager::valueForKey(key).toByteArray();
        QVERIFY(!stored.isEmpty());
        QVariant expected = recorddump::rootOf(stored);
        // A count of -1 expects one record, stored as a map; any other count expects a list of
        // exactly that many records.
        QCOMPARE(expected.typeId(), count < 0 ? QMetaType::QVariantMap : QMetaType::QVariantList);
        if (count >= 0) QCOMPARE(expected.toList().size(), count);
        // Changes go into the expected side. For example, "2.status" with 2 sets the third
        // download's status to 2, the interrupted state a running download reads back as.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            adjust(expected, it.key(), it.value());
        QCOMPARE(text(rewritten(stored)), text(expected));
    }

    void theSignedInUserComesBackFromTheDefaults() {
        const QByteArray stored =
            platform::UserDefaults::standard().value(LMRConstant::KeyUserInfo).toByteArray();
        QVERIFY(!stored.isEmpty());
        // The avatar is re-encoded as JPEG: its bytes change, its picture does not.
        QVariant expected = recorddump::rootOf(stored);
        QVERIFY(expected.toMap().contains("avatarimage"));
        // The avatar is dropped from both sides, because its bytes change on re-encoding. Its
        // picture is checked below instead, by size and by one pixel within 8 per channel.
        adjust(expected, "avatarimage", {});
        QVariant again = rewritten(stored);
        adjust(again, "avatarimage", {});
        QCOMPARE(text(again), text(expected));

        // Loads the session from the copied defaults; the user checks below depend on it.
        LMRConfigManager::prepareData();
        const auto user = Session::currentUser();
        QVERIFY(user);
        QCOMPARE(user->ak, QString("ak-7f3e"));
        QCOMPARE(user->uid, core::UserId(qint64(10086)));
        QCOMPARE(user->nickName, QString("小梅"));
        QCOMPARE(user->role, qint64(1));
        QCOMPARE(user->guessPass, qint64(17));
        // Both spellings of the pass count are expected to hold 17.
        QCOMPARE(user->guess_pass, qint64(17));
        QVERIFY(user->password && user->isSigned);
        QCOMPARE(user->next_ticket, QString("500"));
        QCOMPARE(user->avatarImage.size(), QSize(4, 4));
        const QColor pixel = user->avatarImage.pixelColor(1, 1);
        QVERIFY(qAbs(pixel.red() - 200) < 8 && qAbs(pixel.green() - 40) < 8);

        // The liked albums, latest albums and liked activities each come back with the two records
        // the stored lists hold.
        QCOMPARE(LMRPhotoAlbumHelper::likedRecords().size(), 2);
        QCOMPARE(pictures::LatestAlbums::shared().albums().size(), 2);
        QCOMPARE(
            reactions::Store::shared().likedRecords<LMRActivityLikedModel>(reactions::Kind::Activity).size(),
            2);
        const auto downloads = pictures::DownloadStore::shared().records();
        QCOMPARE(downloads.size(), 3);
        QCOMPARE(downloads[1]->fileName, QString("album-602"));
        // Only the first download is expected to be done; the other two read back as interrupted.
        QCOMPARE(
            (QList<int>{downloads[0]->status(), downloads[1]->status(), downloads[2]->status()}),
            (QList<int>{LMRDownloadStatusDone, LMRDownloadStatusInterrupted, LMRDownloadStatusInterrupted}));
        Session::restore(nullptr, QString());
    }
};

LUMORA_TEST(StoredFilesTest)
#include "tst_stored_files.moc"
