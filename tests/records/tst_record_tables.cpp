/*
 * Checks each listed record class against its server JSON. A row names the class and gives the
 * JSON in, the fields expected in the archive, and the fields expected after reading that archive
 * back, which differ only where the row passes backIn. makers() turns the class name into a JSON
 * constructor, and each row's record is archived, compared as recorddump::text, round-tripped
 * through KeyedArchiver and KeyedUnarchiver, and compared again. Two further tests cover
 * recordsOfArray and the user's avatar picture.
 */
#include "RecordDump.h"
#include "core/CoreRecords.h"
#include "core/LMRActivityLikedModel.h"
#include "core/LMRNewsCarouselModel.h"
#include "core/LMRUserInfoModel.h"
#include "pictures/LMRDownloadListModel.h"
#include "pictures/LMRLeaderboardListModel.h"
#include "pictures/LMRLikedModel.h"
#include "pictures/LMRPhotoDetailModel.h"
#include "pictures/LMRPhotoListModel.h"
#include "pictures/LMRSearchResultListModel.h"
#include "pictures/LMRTagsModel.h"
#include "pictures/PicturesRecords.h"
#include "shell/LMRBannerModel.h"
#include "shell/LMROpenScreenModel.h"
#include "shell/ShellRecords.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <functional>

using platform::CodablePtr;
using recorddump::text;

namespace {
using Maker = std::function<CodablePtr(const QVariantMap&)>;
template <class T> Maker maker() {
    // Wraps T's JSON constructor as a factory returning a CodablePtr, so records of every class
    // fit one table.
    return [](const QVariantMap& json) { return std::make_shared<T>(json); };
}

const QHash<QString, Maker>& makers() {
    // Built once, on the first call. Each key must equal that record's className(), which the test
    // checks.
    static const QHash<QString, Maker> m{
        {"LMRUserInfoModel", maker<LMRUserInfoModel>()},
        {"LMRActivityLikedModel", maker<LMRActivityLikedModel>()},
        {"LMRNewsCarouselModel", maker<LMRNewsCarouselModel>()},
        {"LMRBannerModel", maker<LMRBannerModel>()},
        {"LMROpenScreenModel", maker<LMROpenScreenModel>()},
        {"LMRPhotoListModel", maker<LMRPhotoListModel>()},
        {"LMRLeaderboardListModel", maker<LMRLeaderboardListModel>()},
        {"LMRLikedModel", maker<LMRLikedModel>()},
        {"LMRLikedAlbumModel", maker<LMRLikedAlbumModel>()},
        {"LMRTagsModel", maker<LMRTagsModel>()},
        {"LMRSearchResultListModel", maker<LMRSearchResultListModel>()},
        {"LMRPhotoDetailModel", maker<LMRPhotoDetailModel>()},
        {"LMRDownloadListModel", maker<LMRDownloadListModel>()},
    };
    return m;
}

void row(const char* name, const char* cls, const char* jsonIn, const char* archiveOut,
         const char* backIn = nullptr) {
    // backIn defaults to archiveOut, so only rows whose read-back changes a field pass a fifth
    // argument.
    QTest::newRow(name) << QString(cls) << QByteArray(jsonIn) << QByteArray(archiveOut)
                        << QByteArray(backIn ? backIn : archiveOut);
}
} // namespace

// Every landed record: what the server's JSON becomes in the archive (keys,
// and the kind each value is written as), and what reading that archive back
// gives.
class RecordTablesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        registerShellRecords();
        pictures::registerPicturesRecords();
    }

    void jsonInArchiveOutArchiveBackIn_data();
    void jsonInArchiveOutArchiveBackIn() {
        QFETCH(QString, cls);
        QFETCH(QByteArray, jsonIn);
        QFETCH(QByteArray, archiveOut);
        QFETCH(QByteArray, backIn);
        // Checked first, since calling the empty std::function that value() gives for an unknown
        // name would throw std::bad_function_call.
        QVERIFY(makers().contains(cls));
        const CodablePtr record = makers().value(cls)(recorddump::json(jsonIn).toMap());
        QCOMPARE(record->className(), cls);
        QCOMPARE(text(recorddump::archivedFields(record)), text(recorddump::json(archiveOut)));

        bool ok = false;
        const QVariant back = platform::KeyedUnarchiver::unarchive(
            platform::KeyedArchiver::archivedData(QVariant::fromValue(record)), &ok);
        QVERIFY(ok);
        // Null when what came back is not a record, which the next check catches.
        const CodablePtr decoded = back.value<CodablePtr>();
        QVERIFY(decoded);
        QCOMPARE(decoded->className(), cls);
        // Compared with backIn, not archiveOut, because reading back may rewrite fields, as the
        // download row does.
        QCOMPARE(text(recorddump::archivedFields(decoded)), text(recorddump::json(backIn)));
    }

    void aJsonArrayGivesOneRecordPerObject_data() {
        QTest::addColumn<QVariant>("array");
        QTest::addColumn<QStringList>("ids");
        const QVariantMap a{{"id", 1}}, b{{"id", "b"}};
        // Only maps become records, in order: 5, "x", the null and the nested list holding a map
        // are skipped, leaving ids "1" and "b", with the number 1 read as text.
        QTest::newRow("objects among other things")
            << QVariant(QVariantList{a, 5, "x", QVariantList{a}, QVariant(), b}) << QStringList{"1", "b"};
        QTest::newRow("no array") << QVariant(a) << QStringList{};
        QTest::newRow("nothing") << QVariant() << QStringList{};
        // Text holding JSON is not parsed, so it gives no records, like any other non-list.
        QTest::newRow("a text") << QVariant("[{\"id\":1}]") << QStringList{};
    }
    void aJsonArrayGivesOneRecordPerObject() {
        QFETCH(QVariant, array);
        QFETCH(QStringList, ids);
        QStringList got;
        for (const auto& tag : recordsOfArray<LMRTagsModel>(array))
            got << tag->tid;
        QCOMPARE(got, ids);
    }

    // The avatar is archived as a picture file and never comes from JSON.
    void theUserAvatarIsArchivedAsAPicture() {
        auto user = std::make_shared<LMRUserInfoModel>(QVariantMap{{"avatarimage", "x"}, {"uid", 5}});
        // The JSON key avatarimage is not read, and with no image nothing is archived under it.
        QVERIFY(!recorddump::archivedFields(user).toMap().contains("avatarimage"));
        QImage avatar(6, 3, QImage::Format_RGB32);
        avatar.fill(Qt::blue);
        user->avatarImage = avatar;
        bool ok = false;
        const auto back = platform::recordFrom<LMRUserInfoModel>(platform::KeyedUnarchiver::unarchive(
            platform::KeyedArchiver::archivedData(platform::recordVariant(user)), &ok));
        QVERIFY(ok && back);
        // The picture keeps its 6 by 3 size through the round trip, and the uid given as the
        // integer 5 reads back as that UserId.
        QCOMPARE(back->avatarImage.size(), QSize(6, 3));
        QCOMPARE(back->uid, core::UserId(qint64(5)));
    }
};

void RecordTablesTest::jsonInArchiveOutArchiveBackIn_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QByteArray>("jsonIn");
    QTest::addColumn<QByteArray>("archiveOut");
    QTest::addColumn<QByteArray>("backIn");

    // guess_pass "17" is archived as 17 under both guesspass and guess_pass, role "painter"
    // becomes 1, liked 3 and next_ticket 500 become texts, password 1 becomes true, ticket "99x"
    // becomes 99 and levelnum 6.7 becomes 6.
    row("user: counts from texts, role by name, guess pass twice", "LMRUserInfoModel",
        R"({"ak":"k","uid":"10086","avatar":"a","email":"e","gender":"2","guess_pass":"17","liked":3,"nickname":"小梅","picture":4,"role":"painter","signature":"s","likedNum":"12","originalNum":3,"ticketNum":250,"dailyCount":"7","phone":"p","password":1,"next_leveltitle":"n","next_ticket":500,"signed":true,"ticket":"99x","levelnum":6.7,"leveltitle":"l"})",
        R"({"ak":"k","uid":10086,"avatar":"a","email":"e","gender":2,"guesspass":17,"guess_pass":17,"liked":"3","nickname":"小梅","picture":4,"role":1,"signature":"s","likedNum":12,"originalNum":3,"ticketNum":250,"dailyCount":7,"phone":"p","password":true,"next_leveltitle":"n","next_ticket":"500","signed":true,"ticket":99,"levelnum":6,"leveltitle":"l"})");
    // role "admin" is written as 0, and every missing field as its kind's empty value.
    row("user: everything missing", "LMRUserInfoModel", R"({"role":"admin"})",
        R"({"ak":"","uid":0,"avatar":"","email":"","gender":0,"guesspass":0,"guess_pass":0,"liked":"","nickname":"","picture":0,"role":0,"signature":"","likedNum":0,"originalNum":0,"ticketNum":0,"dailyCount":0,"phone":"","password":false,"next_leveltitle":"","next_ticket":"","signed":false,"ticket":0,"levelnum":0,"leveltitle":""})");
    // extra is not in the table and is not written; id "801" becomes 801.
    row("liked activity", "LMRActivityLikedModel", R"({"id":"801","title":"夏日","image":"i","extra":1})",
        R"({"id":801,"title":"夏日","image":"i"})");
    // type "ad" is written as 2, id 903 as the text "903", and aid "55" as 55.
    row("slide: ad, id as text", "LMRNewsCarouselModel",
        R"({"type":"ad","id":903,"url":"u","coverImage":"c","aid":"55"})",
        R"({"type":2,"id":"903","url":"u","coverImage":"c","aid":55})");
    row("slide: post", "LMRNewsCarouselModel", R"({"type":"post","id":"9"})",
        R"({"type":0,"id":"9","url":"","coverImage":"","aid":0})");
    // A type number with no name is written as 1.
    row("slide: unknown type is an activity", "LMRNewsCarouselModel", R"({"type":7})",
        R"({"type":1,"id":"","url":"","coverImage":"","aid":0})");
    row("banner: numbers from texts, attr as text", "LMRBannerModel",
        R"({"type":"4","id":"32","coverImage":"c","attr":77})",
        R"({"type":4,"id":32,"coverImage":"c","attr":"77"})");
    row("start-screen picture", "LMROpenScreenModel", R"({"image":"i","name":"晨光"})",
        R"({"image":"i","name":"晨光","author":""})");
    // count 24 becomes "24", while liked "1" and the postTime text become integers.
    row("album card: counts stay texts", "LMRPhotoListModel",
        R"({"id":701,"title":"t","coverImage":"c","count":24,"like":"1500","liked":"1","postTime":"1700000000"})",
        R"({"id":"701","title":"t","coverImage":"c","count":"24","like":"1500","liked":1,"postTime":1700000000})");
    // count 30.0 becomes "30", liked true becomes 1, and postTime is not written for this class.
    row("leaderboard row: a whole real is its integer text", "LMRLeaderboardListModel",
        R"({"id":41,"title":"t","coverImage":"c","count":30.0,"like":999,"liked":true,"postTime":5})",
        R"({"id":"41","title":"t","coverImage":"c","count":"30","like":"999","liked":1})");
    row("liked album on the device", "LMRLikedModel",
        R"({"id":502,"title":"t","coverImage":"c","guessCollection":"1","pan":"p"})",
        R"({"id":"502","title":"t","coverImage":"c","guessCollection":true,"pan":"p","panPw":""})");
    row("liked album from the server", "LMRLikedAlbumModel",
        R"({"id":9001,"pid":"42","title":"t","coverImage":"c","like":"13"})",
        R"({"id":"9001","pid":42,"title":"t","coverImage":"c","like":13})");
    row("theme", "LMRTagsModel", R"({"id":12,"name":"私密","coverImage":"c","type":"2"})",
        R"({"id":"12","name":"私密","coverImage":"c","type":2})");
    // images keep every item as text, 5 becoming "5"; a number id stays a number here, and the
    // next row's text id stays text.
    row("search result: a number id stays a number", "LMRSearchResultListModel",
        R"({"title":"t","id":1234,"images":["a",5],"postTime":"1680000000","cp":"c"})",
        R"({"title":"t","id":1234,"images":["a","5"],"pan":"","panPw":"","postTime":1680000000,"cp":"c"})");
    row("search result: a text id stays a text", "LMRSearchResultListModel", R"({"id":"abc-9","images":"x"})",
        R"({"title":"","id":"abc-9","images":[],"pan":"","panPw":"","postTime":0,"cp":""})");
    // An id that is an object is not written at all.
    row("search result: no id is not written", "LMRSearchResultListModel", R"({"id":{"x":1}})",
        R"({"title":"","images":[],"pan":"","panPw":"","postTime":0,"cp":""})");
    // Unlike a search result, only text pages are kept: 7 and the object are dropped.
    row("album detail: only text pages", "LMRPhotoDetailModel",
        R"({"id":51,"title":"t","like":"88","liked":1,"fileName":"f","images":["a",7,{"x":1},"b"],"cp":"c"})",
        R"({"id":"51","title":"t","coverImage":"","like":88,"liked":1,"fileName":"f","images":["a","b"],"pan":"","panPw":"","cp":"c"})");
    // fileName "../evil" is replaced by album-602, built from the id. downloadProgress 1 is
    // archived as 0, status 1 is archived as 0, and the record read back archives status 2.
    row("download: a safe folder; read back, a running one is interrupted", "LMRDownloadListModel",
        R"({"id":602,"title":"t","coverImage":"c","fileName":"../evil","images":["u1","u2"],"guessCollection":1,"status":1,"downloadProgress":1})",
        R"({"id":"602","title":"t","coverImage":"c","fileName":"album-602","images":["u1","u2"],"downloadProgress":{"real":0},"status":0,"guessCollection":true})",
        R"({"id":"602","title":"t","coverImage":"c","fileName":"album-602","images":["u1","u2"],"downloadProgress":{"real":0},"status":2,"guessCollection":true})");
}

LUMORA_TEST(RecordTablesTest)
#include "tst_record_tables.moc"
