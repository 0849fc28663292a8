// Coalesced cache saves and the like store: what a turn of the event loop
// writes, what reads see before it is written, and how cached lists follow
// the store.
#include "core/CacheManager.h"
#include "core/CoreRecords.h"
#include "core/FileManager.h"
#include "core/LMRActivityLikedModel.h"
#include "core/LMRConstant.h"
#include "core/LikeStore.h"
#include "platform/base/Configuration.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/PropertyList.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using testsupport::FreshHome;

namespace {

// The cache file as written so far, without writing what is pending.
QVariantMap writtenSoFar() {
    const auto parsed =
        platform::plist::readFile(QDir(FileManager::infoPath()).filePath(CacheManager::FileName));
    return parsed ? parsed->toMap() : QVariantMap();
}

LMRActivityLikedModelPtr activity(qint64 aid, const QString& title) {
    auto a = std::make_shared<LMRActivityLikedModel>();
    a->aid = aid;
    a->title = title;
    return a;
}

// The test list: activities whose title says whether they are liked.
const char kList[] = "KeyTestActivities";

} // namespace

class LikeStoreTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FreshHome> home;
private slots:
    void initTestCase() {
        registerCoreRecords();
        likes::Store::shared().followList<LMRActivityLikedModel>(
            kList, likes::Kind::Activity,
            [](const LMRActivityLikedModel& a) { return QString::number(a.aid.toInt()); },
            [](LMRActivityLikedModel& a, const likes::State& s) {
                const QString title = s.liked ? QStringLiteral("liked") : QStringLiteral("not liked");
                if (a.title == title) return false;
                a.title = title;
                return true;
            });
    }
    void init() { home = std::make_unique<FreshHome>(); }
    void cleanup() { home.reset(); }

    void savesOfOneTurnAreWrittenOnceAtItsEnd() {
        QVERIFY(CacheManager::flush());
        CacheManager::saveValue(1, "KeyA");
        CacheManager::saveValue(2, "KeyB");
        CacheManager::removeObjectForKey("KeyA");
        // Reads see the changes at once; the file gets them at the end of the turn.
        QVERIFY(!CacheManager::valueForKey("KeyA").isValid());
        QCOMPARE(CacheManager::valueForKey("KeyB").toInt(), 2);
        QVERIFY(!writtenSoFar().contains("KeyB"));
        QTRY_VERIFY(writtenSoFar().contains("KeyB"));
        QVERIFY(!writtenSoFar().contains("KeyA"));
        // Written on a worker: the store hears of it on its next turn.
        QTRY_VERIFY(!CacheManager::store().hasPendingWrites());
    }

    void aPendingSaveKeepsWhatAnotherProcessWroteMeanwhile() {
        CacheManager::saveValue("mine", "KeyMine");
        QVERIFY(CacheManager::flush());
        CacheManager::saveValue("mine again", "KeyMine");
        // Another process rewrites the file before this one's turn ends.
        QVariantMap other = writtenSoFar();
        other.insert("KeyTheirs", "theirs");
        QVERIFY(platform::plist::writeFile(QDir(FileManager::infoPath()).filePath(CacheManager::FileName),
                                           other, platform::plist::Format::Binary));
        QVERIFY(CacheManager::flush());
        QCOMPARE(writtenSoFar().value("KeyTheirs").toString(), QStringLiteral("theirs"));
        QCOMPARE(writtenSoFar().value("KeyMine").toString(), QStringLiteral("mine again"));
    }

    void pendingSavesGoToTheFolderTheyWereMadeIn() {
        CacheManager::saveValue("first home", "KeyWhere");
        const QString first = QDir(FileManager::infoPath()).filePath(CacheManager::FileName);
        {
            FreshHome second; // changing the data folder writes what is pending first
            QVERIFY(!CacheManager::valueForKey("KeyWhere").isValid());
        }
        QCOMPARE(platform::plist::readFile(first)->toMap().value("KeyWhere").toString(),
                 QStringLiteral("first home"));
    }

    void flipMovesTheCountByOneAndNeverBelowZero_data() {
        QTest::addColumn<bool>("liked");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("nowLiked");
        QTest::addColumn<qint64>("nowCount");
        QTest::newRow("like") << false << qint64(4) << true << qint64(5);
        QTest::newRow("unlike") << true << qint64(4) << false << qint64(3);
        QTest::newRow("unlike at zero") << true << qint64(0) << false << qint64(0);
        QTest::newRow("like at zero") << false << qint64(0) << true << qint64(1);
    }
    void flipMovesTheCountByOneAndNeverBelowZero() {
        QFETCH(bool, liked);
        QFETCH(qint64, count);
        likes::Store& store = likes::Store::shared();
        QSignalSpy changed(&store, &likes::Store::changed);
        const likes::State before{liked, count, 7};
        const likes::State now = store.flip(likes::Kind::Painting, "p1", before);
        QTEST(now.liked, "nowLiked");
        QTEST(now.count, "nowCount");
        QCOMPARE(now.comments, 7);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(store.stateOr(likes::Kind::Painting, "p1", {}), now);
        // Another kind with the same id is another thing.
        QVERIFY(!store.state(likes::Kind::Album, "p1"));
        // A refusal puts back what was shown.
        store.put(likes::Kind::Painting, "p1", before);
        QCOMPARE(store.stateOr(likes::Kind::Painting, "p1", {}), before);
        QCOMPARE(changed.size(), 2);
        store.put(likes::Kind::Painting, "p1", before);
        QCOMPARE(changed.size(), 2); // no change, no notice
    }

    void aCachedListReadsTheStoreAndGetsItAtTheFlush() {
        CacheManager::saveRecords(
            QList<LMRActivityLikedModelPtr>{activity(1, "not liked"), activity(2, "not liked")}, kList);
        QVERIFY(CacheManager::flush());
        likes::Store::shared().flip(likes::Kind::Activity, "2", {false, 0});
        // No save on the tap.
        QVERIFY(!CacheManager::store().hasPendingWrites());
        QCOMPARE(likes::Store::shared().keysToWrite(), QStringList{kList});
        // A read shows it.
        const auto read = CacheManager::records<LMRActivityLikedModel>(kList);
        QCOMPARE(read.at(0)->title, QStringLiteral("not liked"));
        QCOMPARE(read.at(1)->title, QStringLiteral("liked"));
        // The flush writes it into the list.
        QVERIFY(CacheManager::flush());
        QVERIFY(likes::Store::shared().keysToWrite().isEmpty());
        QVERIFY(writtenSoFar().value(kList).toByteArray().contains("not liked"));
        QVERIFY(writtenSoFar().value(kList).toByteArray().contains("liked"));
        // A save of the list by its screen carries the store's state too.
        likes::Store::shared().flip(likes::Kind::Activity, "1", {false, 0});
        CacheManager::saveRecords(QList<LMRActivityLikedModelPtr>{activity(1, "stale")}, kList);
        QVERIFY(likes::Store::shared().keysToWrite().isEmpty());
        QCOMPARE(CacheManager::records<LMRActivityLikedModel>(kList).at(0)->title, QStringLiteral("liked"));
    }

    void aSignOutForgetsTheStatesAfterWritingThemBack() {
        CacheManager::saveRecords(QList<LMRActivityLikedModelPtr>{activity(3, "not liked")}, kList);
        likes::Store& store = likes::Store::shared();
        store.flip(likes::Kind::Activity, "3", {false, 0});
        QSignalSpy cleared(&store, &likes::Store::cleared);
        platform::NotificationCenter::defaultCenter().post(LMRConstant::NotificationLogoutSuccess);
        QCOMPARE(cleared.size(), 1);
        QVERIFY(!store.state(likes::Kind::Activity, "3"));
        QCOMPARE(CacheManager::records<LMRActivityLikedModel>(kList).at(0)->title, QStringLiteral("liked"));
    }
};

LUMORA_TEST(LikeStoreTest)
#include "tst_like_store.moc"
