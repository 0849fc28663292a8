/*
 * Checks that album records built from JSON reply objects read their fields the same way whether
 * the server sends numbers or texts. It also checks that a page array keeps only its object
 * entries, that carousel type texts map to numeric types, and that each record kind comes back
 * unchanged from a save to the cache and a read from it. Each test parses a JSON literal with
 * json(), builds a record from the resulting map and compares its fields. Before every test, init
 * makes a fresh home and registers the pictures module; cleanup drops the home again.
 */
#include "core/CacheManager.h"
#include "core/LMRNewsCarouselModel.h"
#include "pictures/LMRLikedModel.h"
#include "pictures/LMRPhotoListModel.h"
#include "pictures/PicturesModule.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// Takes the top-level object of the parsed document, so a text that is not a JSON object gives an
// empty map rather than failing.
QVariantMap json(const char* text) {
    return QJsonDocument::fromJson(text).object().toVariantMap();
}

// Saves a one-record list under a fixed key and reads the list back as the same type. If nothing
// came back, value(0) gives a null pointer, so each caller checks the result with QVERIFY before
// reading it.
template <class T> std::shared_ptr<T> throughTheCache(const std::shared_ptr<T>& record) {
    CacheManager::saveRecords(QList<std::shared_ptr<T>>{record}, "KeyRoundTrip");
    const auto back = CacheManager::records<T>("KeyRoundTrip");
    return back.value(0);
}
} // namespace

class AlbumRecordsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshHome> home;

private slots:
    void init() {
        // Made anew for every test and reset in cleanup, so no test shares a home with another;
        // the module is registered only after the home exists.
        home = std::make_unique<testsupport::FreshHome>();
        pictures::registerPicturesModule();
    }
    void cleanup() { home.reset(); }

    void albumCardReadsNumbersAndTextsAlike_data() {
        QTest::addColumn<QByteArray>("reply");
        // The five texts are compared in this order against one list built from the record's
        // fields.
        QTest::addColumn<QStringList>("texts"); // dataID, count, like, title, coverImage
        QTest::addColumn<qint64>("liked");
        QTest::addColumn<qint64>("postTime");
        QTest::newRow("numbers") << QByteArray(
                                        R"({"id":1024,"count":12,"like":7,"liked":1,"postTime":1500000000,)"
                                        R"("title":"夏","coverImage":"x/a.jpg"})")
                                 << QStringList{"1024", "12", "7", "夏", "x/a.jpg"} << qint64(1)
                                 << qint64(1500000000);
        // Number fields sent as strings must read to the same texts and numbers as the first row,
        // and the absent title and coverImage must read as empty texts.
        QTest::newRow("texts")
            << QByteArray(R"({"id":"1024","count":"12","like":"7","liked":"1","postTime":"1500000000"})")
            << QStringList{"1024", "12", "7", "", ""} << qint64(1) << qint64(1500000000);
        // Null values and missing keys read as empty texts and as zero numbers.
        QTest::newRow("missing and null") << QByteArray(R"({"title":null,"liked":null})")
                                          << QStringList{"", "", "", "", ""} << qint64(0) << qint64(0);
    }
    void albumCardReadsNumbersAndTextsAlike() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, texts);
        QFETCH(qint64, liked);
        QFETCH(qint64, postTime);
        const LMRPhotoListModel a(json(reply.constData()));
        // The id is compared through toString, so a number 1024 and a text "1024" compare alike.
        QCOMPARE((QStringList{a.dataID.toString(), a.count, a.like, a.title, a.coverImage}), texts);
        QCOMPARE(a.liked, liked);
        QCOMPARE(a.postTime, postTime);
    }

    void onlyObjectsOfAPageBecomeCards() {
        // Of the five entries only the two objects become cards; the number, the string and the
        // empty list are skipped, which puts the record with id 2 at index 1.
        const QVariantList data{json(R"({"id":1})"), 5, "x", QVariantList{}, json(R"({"id":2})")};
        const auto cards = recordsOfArray<LMRPhotoListModel>(data);
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[1]->dataID, core::AlbumId(QString("2")));
    }

    void carouselTypesFollowTheirTexts_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("type");
        QTest::newRow("post") << QByteArray(R"({"type":"post"})") << qint64(0);
        QTest::newRow("activity") << QByteArray(R"({"type":"activity"})") << qint64(1);
        QTest::newRow("ad") << QByteArray(R"({"type":"ad"})") << qint64(2);
        // The match is case-sensitive: "Post" is not "post". Like an empty text or a missing key,
        // it reads as 1, the same value as "activity".
        QTest::newRow("other text") << QByteArray(R"({"type":"Post"})") << qint64(1);
        QTest::newRow("empty text") << QByteArray(R"({"type":""})") << qint64(1);
        QTest::newRow("no key") << QByteArray(R"({})") << qint64(1);
    }
    void carouselTypesFollowTheirTexts() {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, type);
        QCOMPARE(LMRNewsCarouselModel(json(reply.constData())).type, type);
    }

    void carouselIdsAndActivityIds() {
        // The number id 1024 reads into pid as the text "1024", while the text aid "12" reads as
        // the number 12.
        const LMRNewsCarouselModel n(json(R"({"id":1024,"aid":"12","url":"w/p","coverImage":"w/c.jpg"})"));
        QCOMPARE(n.pid, QString("1024"));
        QCOMPARE(n.aid, core::ActivityId(qint64(12)));
        QCOMPARE(LMRNewsCarouselModel(json(R"({"id":"abc"})")).pid, QString("abc"));
        // A non-numeric id keeps its text in pid; with no aid key at all, aid is ActivityId 0.
        QCOMPARE(LMRNewsCarouselModel(json(R"({"id":"abc"})")).aid, core::ActivityId(qint64(0)));
    }

    void likeRecordReadsTheGuessFlagAsABoolean_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("guess");
        QTest::newRow("true") << QByteArray(R"({"guessCollection":true})") << true;
        // The number 1 reads as true; 0 and a missing key read as false.
        QTest::newRow("1") << QByteArray(R"({"guessCollection":1})") << true;
        QTest::newRow("0") << QByteArray(R"({"guessCollection":0})") << false;
        QTest::newRow("absent") << QByteArray(R"({})") << false;
    }
    void likeRecordReadsTheGuessFlagAsABoolean() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, guess);
        QCOMPARE(LMRLikedModel(json(reply.constData())).guessCollection, guess);
    }

    void everyRecordComesBackFromTheCacheUnchanged() {
        const auto card = std::make_shared<LMRPhotoListModel>(
            json(R"({"id":9,"title":"雪","coverImage":"c","count":3,"like":"8","liked":1,"postTime":77})"));
        const auto c = throughTheCache(card);
        QVERIFY(c);
        QCOMPARE((QStringList{c->dataID.toString(), c->title, c->coverImage, c->count, c->like}),
                 (QStringList{"9", "雪", "c", "3", "8"}));
        QCOMPARE(c->liked, qint64(1));
        QCOMPARE(c->postTime, qint64(77));

        const auto like = std::make_shared<LMRLikedModel>(
            json(R"({"id":"9","title":"雪","coverImage":"c","guessCollection":true,"pan":"p","panPw":"w"})"));
        const auto l = throughTheCache(like);
        QVERIFY(l);
        QCOMPARE((QStringList{l->dataID.toString(), l->title, l->coverImage, l->pan, l->panPw}),
                 (QStringList{"9", "雪", "c", "p", "w"}));
        QVERIFY(l->guessCollection);

        const auto item = std::make_shared<LMRLikedAlbumModel>(
            json(R"({"id":"51","pid":"9","title":"雪","coverImage":"c","like":8})"));
        const auto i = throughTheCache(item);
        QVERIFY(i);
        QCOMPARE((QStringList{i->aid, i->title, i->coverImage}), (QStringList{"51", "雪", "c"}));
        QCOMPARE(i->pid, core::AlbumId(qint64(9)));
        QCOMPARE(i->like, qint64(8));

        const auto slide = std::make_shared<LMRNewsCarouselModel>(
            json(R"({"type":"ad","id":301,"url":"u","coverImage":"c","aid":12})"));
        const auto s = throughTheCache(slide);
        QVERIFY(s);
        QCOMPARE(s->type, qint64(2));
        QCOMPARE((QStringList{s->pid, s->url, s->coverImage}), (QStringList{"301", "u", "c"}));
        QCOMPARE(s->aid, core::ActivityId(qint64(12)));
    }
};

LUMORA_TEST(AlbumRecordsTest)
#include "tst_album_records.moc"
