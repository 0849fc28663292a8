/*
 * Qt Test cases for how the painting records read loosely typed JSON, how they survive a cache
 * round trip, and for the size and topic helpers. init gives each test a fresh FreshHome and runs
 * originals::install before the test body. throughTheCache saves a single record under a fixed key
 * and reads it back, which covers serialisation of every model type. The remaining cases check
 * pictureHeight, contentHeight, cardHeight and the shell::topics functions directly, without any
 * screen.
 */
#include "OriginalsTestKit.h"
#include "core/CacheManager.h"
#include "originals/PaintingSizes.h"
#include "platform/ui/Label.h"
#include "shell/TopicLinks.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using originals_kit::json;

namespace {
// Every call overwrites the same key. value(0) yields a null pointer when nothing comes back,
// which the callers check with QVERIFY.
template <class T> std::shared_ptr<T> throughTheCache(const std::shared_ptr<T>& record) {
    CacheManager::saveRecords(QList<std::shared_ptr<T>>{record}, "KeyRoundTrip");
    return CacheManager::records<T>("KeyRoundTrip").value(0);
}
} // namespace

class PaintingRecordsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshHome> home;

private slots:
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        originals::install();
    }
    void cleanup() { home.reset(); }

    // A missing or null avatar, an empty string, a list or an object all fall back to
    // "avatar-default"; only a non-empty string is kept as it is.
    void avatarsFallBackToThePlaceholderName_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("avatar");
        QTest::newRow("missing") << QByteArray("{}") << "avatar-default";
        QTest::newRow("null") << QByteArray("{\"avatar\":null}") << "avatar-default";
        QTest::newRow("empty text") << QByteArray("{\"avatar\":\"\"}") << "avatar-default";
        QTest::newRow("empty list") << QByteArray("{\"avatar\":[]}") << "avatar-default";
        QTest::newRow("an object") << QByteArray("{\"avatar\":{\"a\":1}}") << "avatar-default";
        QTest::newRow("a URL") << QByteArray("{\"avatar\":\"http://x/a.jpg\"}") << "http://x/a.jpg";
    }
    void avatarsFallBackToThePlaceholderName() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, avatar);
        const QVariantMap j = json(reply.constData());
        QCOMPARE(LMROriginalListModel(j).avatar, avatar);
        QCOMPARE(LMROriginalDetailModel(j).avatar, avatar);
        QCOMPARE(LMRPaintingInfoModel(j).avatar, avatar);
        // The leaderboard row keeps what came.
        QCOMPARE(LMRPaintingLeaderboardModel(j).avatar, avatar == "avatar-default" ? QString() : avatar);
    }

    // Numbers and numeric strings read the same; null, missing or mistyped values give 0 for
    // numbers and an empty id.
    void numbersAndTextsReadAlike_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("id");
        QTest::newRow("numbers") << QByteArray("{\"n\":12,\"oid\":7,\"id\":7}") << qint64(12) << "7";
        QTest::newRow("texts") << QByteArray("{\"n\":\"12\",\"oid\":\"7\",\"id\":\"7\"}") << qint64(12)
                               << "7";
        QTest::newRow("null") << QByteArray("{\"n\":null,\"oid\":null,\"id\":null}") << qint64(0) << "";
        QTest::newRow("missing") << QByteArray("{}") << qint64(0) << "";
        QTest::newRow("mistyped") << QByteArray("{\"n\":[1],\"oid\":{\"x\":1},\"id\":[2]}") << qint64(0)
                                  << "";
    }
    void numbersAndTextsReadAlike() {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, number);
        QFETCH(QString, id);
        QVariantMap j = json(reply.constData());
        // The value under "n" is copied into every numeric key, so each row checks all numeric
        // fields at once. oid and id carry the same value, so the id checks hold whichever key
        // each model reads.
        for (const char* key : {"createTime", "uid", "liked", "likedNum", "author", "gender", "guessPass",
                                "originalNum", "num", "ranking"})
            j.insert(key, j.value("n"));
        const LMROriginalListModel item(j);
        QCOMPARE((QList<qint64>{item.createTime, item.uid.toInt(), item.liked, item.likedNum}),
                 (QList<qint64>(4, number)));
        QCOMPARE(item.oid, core::PaintingId(id));
        const LMROriginalDetailModel detail(j);
        QCOMPARE(detail.author, number);
        QCOMPARE(detail.oid, core::PaintingId(id));
        const LMRUserOriginalModel own(j);
        QCOMPARE(own.pid, core::PaintingId(id));
        const LMRPaintingInfoModel card(j);
        QCOMPARE((QList<qint64>{card.gender, card.guessPass, card.originalNum}), (QList<qint64>(3, number)));
        const LMRPaintingLeaderboardModel row(j);
        QCOMPARE((QList<qint64>{row.num, row.ranking}), (QList<qint64>(2, number)));
    }

    // like is kept as text; missing, null or empty input gives "0", while both a number and a
    // numeric string keep their digits.
    void aWorkWithoutLikesCountsZero_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("like");
        QTest::newRow("missing") << QByteArray("{}") << "0";
        QTest::newRow("null") << QByteArray("{\"like\":null}") << "0";
        QTest::newRow("empty") << QByteArray("{\"like\":\"\"}") << "0";
        QTest::newRow("number") << QByteArray("{\"like\":12}") << "12";
        QTest::newRow("text") << QByteArray("{\"like\":\"5\"}") << "5";
    }
    void aWorkWithoutLikesCountsZero() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, like);
        QCOMPARE(LMRUserOriginalModel(json(reply.constData())).like, like);
    }

    // likedUsers entries are kept as received, maps included; a value that is not a list gives an
    // empty list.
    void likersAreKeptAsReceived() {
        const LMROriginalListModel item(
            json("{\"likedUsers\":[{\"avatar\":\"a\",\"role\":\"painter\"},{\"avatar\":\"b\"}]}"));
        QCOMPARE(item.likedUsers.size(), 2);
        QCOMPARE(item.likedUsers[0].toMap().value("role").toString(), QString("painter"));
        QVERIFY(LMROriginalListModel(json("{\"likedUsers\":\"nobody\"}")).likedUsers.isEmpty());
    }

    // Of the five entries only the two objects become records, in their original order.
    void onlyObjectsOfAPageBecomePaintings() {
        const QVariantList data{json("{\"oid\":1}"), 5, "x", QVariantList{}, json("{\"oid\":2}")};
        const auto items = recordsOfArray<LMROriginalListModel>(data);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[1]->oid, core::PaintingId(QString("2")));
    }

    // The round trip must keep the computed pictureHeight and the fractional contentHeight
    // 33.4375, and must keep likedUsers entries as maps rather than flattening them.
    void theCacheKeepsEveryField() {
        auto item = std::make_shared<LMROriginalListModel>(
            json("{\"oid\":\"9\",\"picture\":\"p_w1_h2_s3.jpg\",\"createTime\":5,\"uid\":6,\"avatar\":\"av\","
                 "\"nickname\":\"甲\","
                 "\"content\":\"#春#\",\"liked\":1,\"likedNum\":4,\"likedUsers\":[{\"avatar\":\"a\",\"role\":"
                 "\"painter\"}]}"));
        item->pictureHeight = 187;
        item->contentHeight = 33.4375;
        const auto back = throughTheCache(item);
        QVERIFY(back);
        QCOMPARE(
            (QStringList{back->oid.toString(), back->picture, back->avatar, back->nickname, back->content}),
            (QStringList{"9", "p_w1_h2_s3.jpg", "av", "甲", "#春#"}));
        QCOMPARE((QList<qint64>{back->createTime, back->uid.toInt(), back->liked, back->likedNum,
                                back->pictureHeight}),
                 (QList<qint64>{5, 6, 1, 4, 187}));
        QCOMPARE(back->contentHeight, 33.4375);
        QCOMPARE(back->likedUsers.value(0).typeId(), QMetaType::QVariantMap);
        QCOMPARE(back->likedUsers.value(0).toMap().value("role").toString(), QString("painter"));

        auto detail = std::make_shared<LMROriginalDetailModel>(
            json("{\"oid\":\"3\",\"author\":2,\"likedNum\":8,\"avatar\":\"\",\"likedUsers\":[{\"avatar\":"
                 "\"z\",\"role\":\"user\"}]}"));
        const auto detailBack = throughTheCache(detail);
        QVERIFY(detailBack);
        QCOMPARE(detailBack->oid, core::PaintingId(QString("3")));
        QCOMPARE(detailBack->author, qint64(2));
        QCOMPARE(detailBack->likedNum, qint64(8));
        // The empty avatar became the placeholder when the record was read, and it survives the
        // round trip.
        QCOMPARE(detailBack->avatar, QString("avatar-default"));
        QCOMPARE(detailBack->likedUsers.value(0).toMap().value("avatar").toString(), QString("z"));

        const auto own = throughTheCache(std::make_shared<LMRUserOriginalModel>(
            json("{\"id\":11,\"picture\":\"q.jpg\",\"createTime\":9,\"like\":\"3\"}")));
        QVERIFY(own);
        QCOMPARE((QStringList{own->pid.toString(), own->picture, own->like}),
                 (QStringList{"11", "q.jpg", "3"}));
        QCOMPARE(own->createTime, qint64(9));

        const auto card = throughTheCache(std::make_shared<LMRPaintingInfoModel>(
            json("{\"id\":4,\"avatar\":\"v\",\"nickname\":\"乙\",\"gender\":1,\"likedNum\":2,\"guessPass\":3,"
                 "\"originalNum\":5}")));
        QVERIFY(card);
        QCOMPARE((QStringList{card->avatar, card->nickname}), (QStringList{"v", "乙"}));
        // The card's uid is read from "id", giving 4.
        QCOMPARE((QList<qint64>{card->uid.toInt(), card->gender, card->likedNum, card->guessPass,
                                card->originalNum}),
                 (QList<qint64>{4, 1, 2, 3, 5}));
    }

    // At width 375: 1000×500 gives 500·375/1000 = 187.5, so 187 in both lists. 500×1000 gives 750,
    // which the feed caps at 500 and the tag search at 375. A zero width also hits the caps, while
    // zero width and zero height give 0.
    void pictureHeightsFollowTheList_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<qint64>("feed");
        QTest::addColumn<qint64>("tag");
        QTest::newRow("wide") << "http://x/a_w1000_h500_s1.jpg" << qint64(187) << qint64(187);
        QTest::newRow("tall") << "http://x/a_w500_h1000_s1.jpg" << qint64(500) << qint64(375);
        QTest::newRow("very tall") << "http://x/a_w1000_h3000_s1.jpg" << qint64(500) << qint64(375);
        QTest::newRow("no size") << "http://x/a.jpg" << qint64(0) << qint64(0);
        QTest::newRow("no width") << "http://x/a_w0_h300_s1.jpg" << qint64(500) << qint64(375);
        QTest::newRow("no width or height") << "http://x/a_w0_h0_s1.jpg" << qint64(0) << qint64(0);
    }
    void pictureHeightsFollowTheList() {
        QFETCH(QString, picture);
        QFETCH(qint64, feed);
        QFETCH(qint64, tag);
        QCOMPARE(originals::pictureHeight(picture, originals::PaintingList::Feed, 375), feed);
        QCOMPARE(originals::pictureHeight(picture, originals::PaintingList::TagSearch, 375), tag);
    }

    // The text is long enough to wrap. A tag search's height is above 14, the feed's is at least
    // as tall, and empty text is 0. cardHeight adds 92 to the two heights: 100 + 20.5 + 92 =
    // 212.5.
    void textHeightsKeepTheirFraction() {
        const QString text = QString("很长的一段文字，").repeated(12);
        const double feed = originals::contentHeight(text, originals::PaintingList::Feed, 375);
        const double tag = originals::contentHeight(text, originals::PaintingList::TagSearch, 375);
        QVERIFY(tag > 14);
        QVERIFY(feed >= tag); // the feed adds the font's leading between lines
        QCOMPARE(originals::contentHeight({}, originals::PaintingList::Feed, 375), 0.0);
        LMROriginalListModel item;
        item.pictureHeight = 100;
        item.contentHeight = 20.5;
        QCOMPARE(originals::cardHeight(item), 212.5);
    }

    // Marks pair from the left: in "a#b#c#d" the first two marks make "#b#" and the third is left
    // unpaired. Half-width and full-width marks can close each other, and a single mark yields no
    // tag.
    void tagsPairTheirMarksInOrder_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("three marks") << "a#b#c#d" << QStringList{"#b#"};
        QTest::newRow("two tags") << "#A# 和 #B#" << QStringList{"#A#", "#B#"};
        QTest::newRow("full-width") << "画＃x＃" << QStringList{"＃x＃"};
        QTest::newRow("mixed marks") << "＃x#y" << QStringList{"＃x#"};
        QTest::newRow("one mark") << "#only" << QStringList{};
    }
    void tagsPairTheirMarksInOrder() {
        QFETCH(QString, text);
        QFETCH(QStringList, tags);
        QStringList found;
        for (const auto& topic : shell::topics::topicsOf(text))
            found << topic.text;
        QCOMPARE(found, tags);
    }

    // A repeated tag is linked once per distinct text, full-width marks included, and marking
    // leaves the label's text unchanged.
    void eachTagIsLinkedWithItsMarks() {
        platform::Label label;
        label.setText("#猫# 又是 #猫#，还有 ＃Cat＃");
        shell::topics::markTopics(&label);
        const QStringList links = label.linkPayloads();
        QCOMPARE(QSet<QString>(links.begin(), links.end()), (QSet<QString>{"#猫#", "＃Cat＃"}));
        QCOMPARE(label.text(), QString("#猫# 又是 #猫#，还有 ＃Cat＃"));
    }

    // namesScreenTitle holds only when the title is the tag itself, with either style of marks; an
    // empty title, a one-letter title or the bare word without marks does not count, so the tag
    // opens.
    void aScreenShowingATagDoesNotOpenItAgain_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("opens");
        QTest::newRow("same tag") << "#画作#"
                                  << "#画作#" << false;
        QTest::newRow("other marks") << "＃画作＃"
                                     << "#画作#" << false;
        QTest::newRow("other tag") << "#风景#"
                                   << "#画作#" << true;
        QTest::newRow("untitled") << "#画作#"
                                  << "" << true;
        QTest::newRow("one-letter title") << "#a#"
                                          << "a" << true;
        QTest::newRow("feed title") << "#画作#"
                                    << "画作" << true;
    }
    void aScreenShowingATagDoesNotOpenItAgain() {
        QFETCH(QString, tag);
        QFETCH(QString, title);
        QFETCH(bool, opens);
        QCOMPARE(!shell::topics::namesScreenTitle(tag, title), opens);
    }
};

LUMORA_TEST(PaintingRecordsTest)
#include "tst_painting_records.moc"
