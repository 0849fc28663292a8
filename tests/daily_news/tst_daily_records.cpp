/*
 * Tests LMRDailyWallListModel and the helpers around it. It covers reading a post from JSON, the
 * archive round trip, picture heights taken from sizes in the picture URL, the mapping from type
 * to cache key, reaction store updates reaching cached lists, removal of a post, and topic marks
 * in text. Each test runs in a new testsupport::FreshHome, followed by daily::install. cleanup
 * puts the screen back to 375×667, because the height test changes it, and then drops the home.
 */
#include "DailyTestKit.h"

#include "core/LMRConstant.h"
#include "daily_news/DailyCache.h"
#include "platform/base/Geometry.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/ui/Label.h"
#include "shell/Function.h"
#include "shell/TopicLinks.h"
#include "support/TestRegistry.h"

#include <cmath>

// The daily post record, its heights, the cached lists' keys, how they
// follow the reaction store and lose a removed post, and the topics of a post's
// text.
class DailyRecordsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshHome> home;

private slots:
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        daily::install();
    }
    void cleanup() {
        // The screen size is restored before the home goes, so a later test never sees the
        // 320-wide screen.
        platform::Screen::setSize({375, 667});
        home.reset();
    }

    // A number or text id both become a text id, and type is read from text or number. An empty,
    // null or missing avatar gives "avatar-default", and a missing type gives 0. An empty map
    // gives an empty id.
    void readsAPostFromJson_data() {
        QTest::addColumn<QVariantMap>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<qint64>("type");
        const QVariantMap full{{"id", 42}, {"avatar", "http://x/a.jpg"}, {"type", "5"}};
        QTest::newRow("number id, type as text") << full << "42"
                                                 << "http://x/a.jpg" << qint64(5);
        QTest::newRow("text id, type as number, empty avatar")
            << QVariantMap{{"id", "p-7"}, {"avatar", ""}, {"type", 5}} << "p-7"
            << "avatar-default" << qint64(5);
        QTest::newRow("null avatar, no type")
            << QVariantMap{{"id", 1}, {"avatar", QVariant::fromValue(nullptr)}} << "1"
            << "avatar-default" << qint64(0);
        QTest::newRow("nothing at all") << QVariantMap{} << ""
                                        << "avatar-default" << qint64(0);
    }
    void readsAPostFromJson() {
        QFETCH(QVariantMap, json);
        QFETCH(QString, id);
        QFETCH(QString, avatar);
        QFETCH(qint64, type);
        const LMRDailyWallListModel post(json);
        QCOMPARE(post.Id, core::PostId(id));
        QCOMPARE(post.avatar, avatar);
        QCOMPARE(post.type, type);
        // Type 5 reads as 吐槽, while 0 reads as 日常.
        QCOMPARE(Function::dailyTypeString(post.type), type == 5 ? QString("吐槽") : QString("日常"));
        // Heights stay 0 until computeHeights is called.
        QCOMPARE(post.pictureHeight, 0.0);
    }

    // Heights come back cut down to whole points, not rounded: 240.75 becomes 240 and 33.4 becomes
    // 33. The text likedNum "12" comes back as 12, and the missing avatar as the default.
    void heightsComeBackAsWholePointsFromTheArchive() {
        auto post = std::make_shared<LMRDailyWallListModel>(
            QVariantMap{{"id", 9}, {"likedNum", "12"}, {"content", "#漫展#"}, {"createTime", 1600000000}});
        post->pictureHeight = 240.75;
        post->contentHeight = 33.4;
        QVERIFY(CacheManager::saveRecords(QList{post}, "KeyTest"));
        const auto back = CacheManager::records<LMRDailyWallListModel>("KeyTest");
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0]->pictureHeight, 240.0);
        QCOMPARE(back[0]->contentHeight, 33.0);
        QCOMPARE(back[0]->Id, core::PostId(QString("9")));
        QCOMPARE(back[0]->likedNum, 12);
        QCOMPARE(back[0]->createTime, 1600000000);
        QCOMPARE(back[0]->content, QString("#漫展#"));
        QCOMPARE(back[0]->avatar, QString("avatar-default"));
    }

    // On a 320-wide screen the cap is 320×4/3 ≈ 426.67. A 600×1200 portrait would be 640: it is
    // held to the cap, or kept at 640 when not capped. A 640×480 picture gives 320×480/640 = 240,
    // under the cap. With no size in the URL, or a zero width, the height is the cap even when not
    // capped, and is never infinite.
    void pictureHeightIsCappedExceptInTheTopicList_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("capped");
        QTest::addColumn<double>("height");
        const QString portrait = "http://x/a_w600_h1200_s99.jpg";
        QTest::newRow("portrait, capped") << portrait << true << 320 * 4 / 3.0;
        QTest::newRow("portrait, topic list") << portrait << false << 640.0;
        QTest::newRow("landscape") << "http://x/a_w640_h480_s99.jpg" << true << 240.0;
        QTest::newRow("no size: the cap") << "http://x/a.jpg" << false << 320 * 4 / 3.0;
        QTest::newRow("zero width: the cap") << "http://x/a_w0_h480_s9.jpg" << true << 320 * 4 / 3.0;
    }
    void pictureHeightIsCappedExceptInTheTopicList() {
        QFETCH(QString, picture);
        QFETCH(bool, capped);
        QFETCH(double, height);
        platform::Screen::setSize({320, 568});
        LMRDailyWallListModel post(QVariantMap{{"picture", picture}, {"content", "一行字"}});
        post.computeHeights(capped);
        QVERIFY(std::isfinite(post.pictureHeight));
        QVERIFY(qAbs(post.pictureHeight - height) < 0.01);
        // contentHeight comes from Function::textHeight with 14 and 300, whatever the screen
        // width.
        QCOMPARE(post.contentHeight, Function::textHeight("一行字", 14, 300));
        QVERIFY(post.contentHeight > 0);
        // The cell height is picture height plus content height plus a fixed 92.
        QCOMPARE(post.cellHeight(), post.pictureHeight + post.contentHeight + 92);
    }

    // Types 0, 3 and 5 each have their own key. Both 6 and 1 map to the FJ key.
    void typeKeys_data() {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<QString>("key");
        QTest::newRow("0") << qint64(0) << LMRConstant::KeyDailyAllRCList;
        QTest::newRow("3") << qint64(3) << LMRConstant::KeyDailyAllCOSList;
        QTest::newRow("5") << qint64(5) << LMRConstant::KeyDailyAllTCList;
        QTest::newRow("6") << qint64(6) << LMRConstant::KeyDailyAllFJList;
        QTest::newRow("1") << qint64(1) << LMRConstant::KeyDailyAllFJList;
    }
    void typeKeys() {
        QFETCH(qint64, type);
        QFETCH(QString, key);
        QCOMPARE(daily::typeKey(type), key);
    }

    // A like state in the store shows in every cached list holding the post
    // (each copy in it), and only there; a removal takes the first copy out
    // of each list of its set, and lists without the post are not written.
    void cachedListsFollowTheStoreAndLoseARemovedPost() {
        using namespace LMRConstant;
        // Each built post starts with 3 likes and 1 comment; repeated ids give separate copies.
        auto make = [](const QList<int>& ids) {
            QList<LMRDailyWallListModelPtr> out;
            for (int id : ids)
                out << std::make_shared<LMRDailyWallListModel>(
                    QVariantMap{{"id", id}, {"likedNum", 3}, {"comments", 1}});
            return out;
        };
        // Post 5 is twice in the RC list and once each in the leaderboard and TC lists. The wall
        // list holds only post 2.
        CacheManager::saveRecords(make({1, 5, 5}), KeyDailyAllRCList);
        CacheManager::saveRecords(make({5}), KeyDailyDayLearboardList);
        CacheManager::saveRecords(make({5}), KeyDailyAllTCList);
        CacheManager::saveRecords(make({2}), KeyDailyWallList);
        QVERIFY(CacheManager::flush());
        // A like counted without comments leaves the lists' comment counts.
        reactions::Store::shared().put(core::PostId("5"), {true, 4, -1});
        // The put leaves no pending writes, so the cached lists are already updated when it
        // returns.
        QVERIFY(!CacheManager::store().hasPendingWrites());
        const auto rc = CacheManager::records<LMRDailyWallListModel>(KeyDailyAllRCList);
        // In RC, post 1 keeps 3 likes, while both copies of post 5 take the stored 4 and the liked
        // flag.
        QCOMPARE(rc[0]->likedNum, 3);
        QCOMPARE(rc[1]->likedNum, 4);
        QCOMPARE(rc[2]->likedNum, 4);
        QCOMPARE(rc[1]->liked, 1);
        QCOMPARE(rc[1]->comments, 1);
        QCOMPARE(CacheManager::records<LMRDailyWallListModel>(KeyDailyAllTCList)[0]->likedNum, 4);
        // The wall list does not hold post 5, so its post keeps 3 likes.
        QCOMPARE(CacheManager::records<LMRDailyWallListModel>(KeyDailyWallList)[0]->likedNum, 3);
        reactions::Store::shared().put(core::PostId("5"), {true, 4, 6});
        QVERIFY(CacheManager::flush());
        // After the second put, with 6 comments, and a flush, the files on disk carry both the new
        // likes and the comments, including the second copy in RC.
        QCOMPARE(dailykit::onDisk(KeyDailyDayLearboardList)[0]->likedNum, 4);
        QCOMPARE(dailykit::onDisk(KeyDailyDayLearboardList)[0]->comments, 6);
        QCOMPARE(dailykit::onDisk(KeyDailyAllRCList)[2]->comments, 6);
        // The CP list was never saved, and a store update does not create it.
        QVERIFY(!CacheManager::hasCache(KeyDailyAllCPList));

        // Only lists that held post 5 are returned, and each loses one copy: RC goes from 1, 5, 5
        // to 1, 5, and TC becomes empty.
        QCOMPARE(daily::removePost(core::PostId("5"), daily::allListKeys()),
                 (QStringList{KeyDailyAllRCList, KeyDailyAllTCList, KeyDailyDayLearboardList}));
        QCOMPARE(dailykit::cachedIds(KeyDailyAllRCList), (QStringList{"1", "5"}));
        QVERIFY(dailykit::cachedIds(KeyDailyAllTCList).isEmpty());
    }

    // Marks pair up from left to right, half-width and full-width alike and even mixed. An odd
    // last mark is ignored. A start is the index of the first occurrence of the topic in any case,
    // so "#COS#" starts at 0, where "#cos#" is.
    void topicsPairTheirMarks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("topics");
        QTest::addColumn<QList<int>>("starts");
        QTest::newRow("two topics") << "#A# and #B#" << QStringList{"#A#", "#B#"} << QList<int>{0, 8};
        QTest::newRow("three marks: one") << "x #A# y # z" << QStringList{"#A#"} << QList<int>{2};
        QTest::newRow("full-width") << "去＃漫展＃了" << QStringList{"＃漫展＃"} << QList<int>{1};
        QTest::newRow("mixed pair") << "#漫展＃!" << QStringList{"#漫展＃"} << QList<int>{0};
        QTest::newRow("first occurrence, any case")
            << "#cos# again #COS#" << QStringList{"#cos#", "#COS#"} << QList<int>{0, 0};
        QTest::newRow("no marks") << "plain" << QStringList{} << QList<int>{};
    }
    void topicsPairTheirMarks() {
        QFETCH(QString, text);
        QFETCH(QStringList, topics);
        QFETCH(QList<int>, starts);
        QStringList got;
        QList<int> at;
        for (const auto& t : shell::topics::topicsOf(text)) {
            got << t.text;
            at << t.start;
        }
        QCOMPARE(got, topics);
        QCOMPARE(at, starts);
        // markTopics links one payload per topic on the label, returns their count and leaves the
        // shown text as it was.
        platform::Label label(text);
        QCOMPARE(shell::topics::markTopics(&label), int(topics.size()));
        QCOMPARE(label.linkPayloads(), topics);
        QCOMPARE(label.text(), text);
    }

    // Topic and title match on their inner text, whichever marks either side uses. A title without
    // marks, or an empty one, does not match.
    void aTopicNamesAScreenByItsInnerText_data() {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("same");
        QTest::newRow("same marks") << "#漫展#"
                                    << "#漫展#" << true;
        QTest::newRow("other marks") << "＃漫展＃"
                                     << "#漫展#" << true;
        QTest::newRow("another topic") << "#猫#"
                                       << "#漫展#" << false;
        QTest::newRow("short title") << "#猫#"
                                     << "猫" << false;
        QTest::newRow("empty title") << "##"
                                     << "" << false;
    }
    void aTopicNamesAScreenByItsInnerText() {
        QFETCH(QString, topic);
        QFETCH(QString, title);
        QFETCH(bool, same);
        QCOMPARE(shell::topics::namesScreenTitle(topic, title), same);
    }
};

LUMORA_TEST(DailyRecordsTest)
#include "tst_daily_records.moc"
