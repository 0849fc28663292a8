// Coalesced cache saves and the reaction store: what a turn of the event loop
// writes, what reads see before it is written, and how cached lists follow
// the store.
#include "core/CacheManager.h"
#include "core/CoreRecords.h"
#include "core/FileManager.h"
#include "core/LMRActivityLikedModel.h"
#include "core/LMRConstant.h"
#include "core/ReactionStore.h"
#include "platform/base/Configuration.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/PropertyList.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <future>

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
    a->aid = core::ActivityId(aid);
    a->title = title;
    return a;
}

// The test list: activities whose title says whether they are liked.
const char kList[] = "KeyTestActivities";
// A liked list kept by the store.
const char kLiked[] = "KeyTestLikedActivities";

} // namespace

class ReactionStoreTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FreshHome> home;
private slots:
    void initTestCase() {
        registerCoreRecords();
        reactions::Store::shared().followList<LMRActivityLikedModel>(
            kList, [](const LMRActivityLikedModel& a) { return core::ActivityId(a.aid.toInt()); },
            [](LMRActivityLikedModel& a, const reactions::State& s) {
                const QString title = s.liked ? QStringLiteral("liked") : QStringLiteral("not liked");
                if (a.title == title) return false;
                a.title = title;
                return true;
            });
    }
    void init() {
        home = std::make_unique<FreshHome>();
        reactions::Store::shared().clear();
    }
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
        TRY_VERIFY(writtenSoFar().contains("KeyB"));
        QVERIFY(!writtenSoFar().contains("KeyA"));
        // Written on a worker: the store hears of it on its next turn.
        TRY_VERIFY(!CacheManager::store().hasPendingWrites());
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

    void aTapMovesTheCountByOneAndNeverBelowZero_data() {
        QTest::addColumn<bool>("liked");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("nowLiked");
        QTest::addColumn<qint64>("nowCount");
        QTest::newRow("like") << false << qint64(4) << true << qint64(5);
        QTest::newRow("unlike") << true << qint64(4) << false << qint64(3);
        QTest::newRow("unlike at zero") << true << qint64(0) << false << qint64(0);
        QTest::newRow("like at zero") << false << qint64(0) << true << qint64(1);
    }
    void aTapMovesTheCountByOneAndNeverBelowZero() {
        QFETCH(bool, liked);
        QFETCH(qint64, count);
        reactions::Store& store = reactions::Store::shared();
        QSignalSpy changed(&store, &reactions::Store::changed);
        const reactions::State before{liked, count, 7};
        const reactions::State now = store.tap(core::PaintingId("p1"), before, {});
        QTEST(now.liked, "nowLiked");
        QTEST(now.count, "nowCount");
        QCOMPARE(now.comments, 7);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(store.stateOr(core::PaintingId("p1"), {}), now);
        // Nothing sent: the tap is final at once.
        QVERIFY(!store.isPending(core::PaintingId("p1")));
        // Another kind with the same id is another thing.
        QVERIFY(!store.state(core::AlbumId("p1")));
        store.put(core::PaintingId("p1"), before);
        QCOMPARE(store.stateOr(core::PaintingId("p1"), {}), before);
        QCOMPARE(changed.size(), 2);
        store.put(core::PaintingId("p1"), before);
        QCOMPARE(changed.size(), 2); // no change, no notice
    }

    // The one rule: a tap waits for its answer, replies meanwhile keep the
    // tapped state, the answer settles it (a refusal or a failure goes back,
    // but for a daily post, whose tap stays until the next page), and a reply
    // after that is the truth.
    void aTapIsPendingUntilItsAnswerThenRepliesAreTheTruth_data() {
        QTest::addColumn<bool>("daily");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("settledLiked");
        QTest::addColumn<qint64>("settledCount");
        QTest::newRow("painting, accepted") << false << true << true << qint64(5);
        QTest::newRow("painting, refused or failed") << false << false << false << qint64(4);
        QTest::newRow("daily post, accepted") << true << true << true << qint64(5);
        QTest::newRow("daily post, refused: kept until the next page") << true << false << true << qint64(5);
    }
    void aTapIsPendingUntilItsAnswerThenRepliesAreTheTruth() {
        QFETCH(bool, daily);
        QFETCH(bool, accepted);
        reactions::Store& store = reactions::Store::shared();
        reactions::Answered answer;
        bool sentLiked = false;
        const reactions::Send send = [&](bool liked, reactions::Answered a) {
            sentLiked = liked;
            answer = std::move(a);
        };
        const auto state = [&] {
            return daily ? store.state(core::PostId("8")) : store.state(core::PaintingId("8"));
        };
        const auto heard = [&](const reactions::State& s) {
            if (daily)
                store.heard(core::PostId("8"), s);
            else
                store.heard(core::PaintingId("8"), s);
        };
        // A thing this run never touched is not kept.
        heard({false, 4, 2});
        QVERIFY(!state());

        const reactions::State before{false, 4, 2};
        if (daily)
            store.tap(core::PostId("8"), before, send);
        else
            store.tap(core::PaintingId("8"), before, send);
        QVERIFY(sentLiked);
        QVERIFY(daily ? store.isPending(core::PostId("8")) : store.isPending(core::PaintingId("8")));
        // A page read before the write reached the server: the tap stays, the
        // comment count is taken.
        heard({false, 4, 3});
        QCOMPARE(*state(), (reactions::State{true, 5, 3}));

        answer(accepted);
        QVERIFY(!(daily ? store.isPending(core::PostId("8")) : store.isPending(core::PaintingId("8"))));
        QTEST(state()->liked, "settledLiked");
        QTEST(state()->count, "settledCount");
        QCOMPARE(state()->comments, 3);
        // The next reply is the truth, whatever the answer was.
        heard({true, 30, -1});
        QCOMPARE(*state(), (reactions::State{true, 30, 3}));
        // An answer that comes twice, or after the thing was forgotten, changes nothing.
        answer(!accepted);
        QCOMPARE(*state(), (reactions::State{true, 30, 3}));
    }

    // Two taps out at once: the later accepted one is what the server holds.
    void twoTapsSettleOnTheLaterAcceptedOne_data() {
        QTest::addColumn<bool>("likeAccepted");
        QTest::addColumn<bool>("unlikeAccepted");
        QTest::addColumn<bool>("unlikeAnsweredFirst");
        QTest::addColumn<bool>("settledLiked");
        QTest::newRow("both taken") << true << true << false << false;
        QTest::newRow("the unlike refused") << true << false << false << true;
        QTest::newRow("the like refused, answered last") << false << true << true << false;
        QTest::newRow("both refused") << false << false << false << false;
    }
    void twoTapsSettleOnTheLaterAcceptedOne() {
        QFETCH(bool, likeAccepted);
        QFETCH(bool, unlikeAccepted);
        QFETCH(bool, unlikeAnsweredFirst);
        reactions::Store& store = reactions::Store::shared();
        QList<reactions::Answered> answers;
        const reactions::Send send = [&](bool, reactions::Answered a) { answers << std::move(a); };
        const core::ActivityId id("12");
        store.tap(id, {false, 3}, send);
        store.tap(id, {false, 3}, send);
        QCOMPARE(*store.state(id), (reactions::State{false, 3}));
        if (unlikeAnsweredFirst) {
            answers[1](unlikeAccepted);
            QVERIFY(store.isPending(id));
            answers[0](likeAccepted);
        } else {
            answers[0](likeAccepted);
            QVERIFY(store.isPending(id));
            answers[1](unlikeAccepted);
        }
        QVERIFY(!store.isPending(id));
        QTEST(store.state(id)->liked, "settledLiked");
        QCOMPARE(store.state(id)->count, store.state(id)->liked ? 4 : 3);
    }

    // A kind's liked list, kept by the store from the taps.
    void aLikedListFollowsTheTapsAndTheirUndoing() {
        reactions::Store& store = reactions::Store::shared();
        store.keepLikedList<LMRActivityLikedModel>(
            QString::fromLatin1(kLiked), [](const LMRActivityLikedModel& a) { return a.aid; },
            reactions::Store::Unlike::AnyRecord);
        CacheManager::saveRecords(QList<LMRActivityLikedModelPtr>{activity(1, "one"), activity(2, "two")},
                                  kLiked);
        store.reloadLikedLists();
        const auto listed = [&] {
            QStringList out;
            for (const auto& a : store.likedRecords<LMRActivityLikedModel>(reactions::Kind::Activity))
                out << a->title;
            return out;
        };
        const auto cached = [&] {
            QStringList out;
            for (const auto& a : CacheManager::records<LMRActivityLikedModel>(kLiked))
                out << a->title;
            return out;
        };
        reactions::Answered answer;
        const reactions::Send send = [&](bool, reactions::Answered a) { answer = std::move(a); };
        // A like puts its record first; its refusal takes it out again.
        store.tap(core::ActivityId(3), {false, 0}, send, activity(3, "three"));
        QCOMPARE(listed(), (QStringList{"three", "one", "two"}));
        QCOMPARE(cached(), listed());
        answer(false);
        QCOMPARE(listed(), (QStringList{"one", "two"}));
        QCOMPARE(cached(), listed());
        // An unlike takes the record out; its refusal puts it back where it was.
        store.tap(core::ActivityId(2), {true, 1}, send);
        QCOMPARE(listed(), QStringList{"one"});
        answer(false);
        QCOMPARE(listed(), (QStringList{"one", "two"}));
        QCOMPARE(cached(), listed());
        // A reply that says a thing is not liked takes it out, saved with the
        // list's next change.
        store.heard(core::ActivityId(2), {false, 0});
        QCOMPARE(listed(), QStringList{"one"});
        QCOMPARE(cached(), (QStringList{"one", "two"}));

        // A list that keeps only its own taps' records (read again from the
        // cache): unliking a like of an earlier run removes nothing;
        // unliking this run's like removes it.
        store.keepLikedList<LMRActivityLikedModel>(
            QString::fromLatin1(kLiked), [](const LMRActivityLikedModel& a) { return a.aid; },
            reactions::Store::Unlike::OwnRecord);
        store.tap(core::ActivityId(1), {true, 1}, {});
        QCOMPARE(listed(), (QStringList{"one", "two"}));
        store.tap(core::ActivityId(5), {false, 0}, {}, activity(5, "five"));
        QCOMPARE(store.madeRecord<LMRActivityLikedModel>(core::ActivityId(5))->title, QStringLiteral("five"));
        QCOMPARE(listed(), (QStringList{"five", "one", "two"}));
        store.tap(core::ActivityId(5), {true, 1}, {});
        QCOMPARE(listed(), (QStringList{"one", "two"}));
        QVERIFY(!store.madeRecord<LMRActivityLikedModel>(core::ActivityId(5)));
    }

    // The cached lists that follow the store read with its states at once, and
    // the file gets a changed state at the end of the turn, like every other
    // save; a save of the list by its screen carries the states too.
    void aCachedListReadsTheStoreAndTheFileGetsItAtTheEndOfTheTurn() {
        CacheManager::saveRecords(
            QList<LMRActivityLikedModelPtr>{activity(1, "not liked"), activity(2, "not liked")}, kList);
        QVERIFY(CacheManager::flush());
        reactions::Store::shared().tap(core::ActivityId(2), {false, 0}, {});
        const auto read = CacheManager::records<LMRActivityLikedModel>(kList);
        QCOMPARE(read.at(0)->title, QStringLiteral("not liked"));
        QCOMPARE(read.at(1)->title, QStringLiteral("liked"));
        QCOMPARE(reactions::Store::shared().keysToWrite(), QStringList{kList});
        auto written = std::make_shared<bool>(false);
        reactions::Store::shared().whenWritten([written] { *written = true; });
        TRY_VERIFY(*written);
        QVERIFY(reactions::Store::shared().keysToWrite().isEmpty());
        const auto onDisk = platform::recordsFrom<LMRActivityLikedModel>(
            platform::KeyedUnarchiver::unarchive(writtenSoFar().value(kList).toByteArray()).toList());
        QCOMPARE(onDisk.size(), 2);
        QCOMPARE(onDisk.at(1)->title, QStringLiteral("liked"));
        // A save of the list by its screen carries the store's state too.
        reactions::Store::shared().tap(core::ActivityId(1), {false, 0}, {});
        CacheManager::saveRecords(QList<LMRActivityLikedModelPtr>{activity(1, "stale")}, kList);
        QVERIFY(reactions::Store::shared().keysToWrite().isEmpty());
        QCOMPARE(CacheManager::records<LMRActivityLikedModel>(kList).at(0)->title, QStringLiteral("liked"));
    }

    // Changes to one cached list asked one after the other all reach the
    // file, whether they go in one batch or the later one is asked while the
    // earlier is still being made off the main thread.
    void changesOfOneListAllReachTheFile_data() {
        QTest::addColumn<bool>("whileTheFirstIsMade");
        QTest::newRow("in one turn") << false;
        QTest::newRow("while the first is being made") << true;
    }
    void changesOfOneListAllReachTheFile() {
        QFETCH(bool, whileTheFirstIsMade);
        CacheManager::saveRecords(
            QList<LMRActivityLikedModelPtr>{activity(1, "not liked"), activity(2, "not liked")}, kList);
        QVERIFY(CacheManager::flush());
        auto retitle = [](int index, const char* title) {
            return [index, title](QVariantList& records) {
                const auto a = std::dynamic_pointer_cast<LMRActivityLikedModel>(
                    records.at(index).value<platform::CodablePtr>());
                a->title = QString::fromLatin1(title);
                return true;
            };
        };
        std::promise<void> go;
        std::shared_future<void> gate = go.get_future().share();
        auto started = std::make_shared<std::atomic<bool>>(false);
        CacheManager::changeRecordsLater(kList, [=](QVariantList& records) {
            *started = true;
            if (whileTheFirstIsMade) gate.wait();
            return retitle(0, "liked")(records);
        });
        if (whileTheFirstIsMade) TRY_VERIFY(started->load());
        CacheManager::changeRecordsLater(kList, retitle(1, "liked"));
        CacheManager::changeRecordsLater(kList, retitle(0, "not liked"));
        go.set_value();
        auto written = std::make_shared<bool>(false);
        CacheManager::whenWritten([written] { *written = true; });
        TRY_VERIFY(*written);
        const auto onDisk = platform::recordsFrom<LMRActivityLikedModel>(
            platform::KeyedUnarchiver::unarchive(writtenSoFar().value(kList).toByteArray()).toList());
        QCOMPARE(onDisk.size(), 2);
        QCOMPARE(onDisk.at(0)->title, QStringLiteral("not liked"));
        QCOMPARE(onDisk.at(1)->title, QStringLiteral("liked"));
    }

    void aSignOutForgetsTheStatesAfterWritingThemBack() {
        CacheManager::saveRecords(QList<LMRActivityLikedModelPtr>{activity(3, "not liked")}, kList);
        reactions::Store& store = reactions::Store::shared();
        reactions::Answered answer;
        store.tap(core::ActivityId(3), {false, 0},
                  [&](bool, reactions::Answered a) { answer = std::move(a); });
        QSignalSpy cleared(&store, &reactions::Store::cleared);
        platform::NotificationCenter::defaultCenter().post(LMRConstant::NotificationLogoutSuccess);
        QCOMPARE(cleared.size(), 1);
        QVERIFY(!store.state(core::ActivityId(3)));
        QCOMPARE(CacheManager::records<LMRActivityLikedModel>(kList).at(0)->title, QStringLiteral("liked"));
        // The answer of the signed-out user's tap changes nothing.
        answer(false);
        QVERIFY(!store.state(core::ActivityId(3)));
    }
};

LUMORA_TEST(ReactionStoreTest)
#include "tst_reaction_store.moc"
