/*
 * Checks the shell::routes types: each route builds its screen through routes::make with a fixed
 * screen name and argument map. Every key and the exact kind of every value are compared, so a
 * number cannot stand in for text. Two further tests convert routes back from argument maps with
 * from(). One checks that AlbumViewer returns the caller's own records after a round trip through
 * args(). The other checks that arguments from outside are read leniently: ids as numbers or text,
 * unusable records or colours dropped, and base64 text decoded into bytes.
 */
#include "pictures/LMRDownloadListModel.h"
#include "pictures/LMRPhotoListModel.h"
#include "platform/base/KeyedArchiver.h"
#include "shell/Routes.h"
#include "shell/ScreenRegistry.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <functional>

namespace routes = shell::routes;

using ScreenMaker = std::function<platform::ViewController*()>;
// Declaring the std::function type lets it serve as a QTest data column.
Q_DECLARE_METATYPE(ScreenMaker)

namespace {
// The route is captured by value, so the screen is built only when the test function calls the
// maker, not while the data rows are set up.
template <class Route> ScreenMaker maker(Route route) {
    return [route] { return routes::make(route); };
}
} // namespace

class RoutesTest : public QObject {
    Q_OBJECT
private slots:
    // What each route hands the screen it names: the names and kinds that
    // screen's factory reads.
    void eachRouteNamesItsScreenAndArguments_data() {
        // In the rows, optional arguments such as guessCollection, mainColor and content appear
        // only when given. An id built from a variant keeps the kind it was built from, and a user
        // id built from text is stored as a 64-bit number.
        QTest::addColumn<ScreenMaker>("make");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("args");

        QTest::newRow("album by id") << maker(routes::AlbumViewer(core::AlbumId(QStringLiteral("2060"))))
                                     << "LMRPhotoBrowserViewController" << QVariantMap{{"dataID", "2060"}};
        // Set after construction, guessCollection adds its own key next to dataID.
        routes::AlbumViewer guess(core::AlbumId(QStringLiteral("7")));
        guess.guessCollection = true;
        QTest::newRow("album of a guess") << maker(guess) << "LMRPhotoBrowserViewController"
                                          << QVariantMap{{"dataID", "7"}, {"guessCollection", true}};
        QTest::newRow("news article") << maker(routes::NewsArticle{core::ArticleId(QStringLiteral("301"))})
                                      << "LMRNewsDetailViewController" << QVariantMap{{"pid", "301"}};
        QTest::newRow("activity") << maker(routes::Activity{core::ActivityId(12)}) << "LMRGameViewController"
                                  << QVariantMap{{"activityID", qint64(12)}};
        QTest::newRow("painting") << maker(routes::PaintingDetail{core::PaintingId(QStringLiteral("88"))})
                                  << "LMROriginalPaintingDetailViewController" << QVariantMap{{"pid", "88"}};
        QTest::newRow("painter") << maker(routes::PainterPage{core::UserId(40)})
                                 << "LMRUserOriginalInfoViewController" << QVariantMap{{"uid", qint64(40)}};
        QTest::newRow("other user") << maker(routes::OtherUserPage{core::UserId(41)})
                                    << "LMROtherUserCenterViewController" << QVariantMap{{"uid", qint64(41)}};
        QTest::newRow("sign-in") << maker(routes::SignIn{}) << "LMRLoginViewController" << QVariantMap{};
        QTest::newRow("paintings") << maker(routes::Paintings{}) << "LMROriginalPaintingViewController"
                                   << QVariantMap{};
        QTest::newRow("more news") << maker(routes::MoreNews{}) << "LMRNewsMoreViewController"
                                   << QVariantMap{};
        QTest::newRow("activity list")
            << maker(routes::ActivityList{}) << "LMRGameListViewController" << QVariantMap{};
        QTest::newRow("guess game") << maker(routes::GuessGame{}) << "LMRGuessViewController"
                                    << QVariantMap{};
        QTest::newRow("article in its colour")
            << maker(routes::NewsArticle{core::ArticleId(QStringLiteral("p-2")), QColor("#6665FF")})
            << "LMRNewsDetailViewController" << QVariantMap{{"pid", "p-2"}, {"mainColor", QColor("#6665FF")}};
        // fromVariant keeps the number, so pid is a qlonglong here, unlike the text ids in the
        // other article rows.
        QTest::newRow("article by a message's number")
            << maker(routes::NewsArticle{core::ArticleId::fromVariant(qlonglong(1300))})
            << "LMRNewsDetailViewController" << QVariantMap{{"pid", qlonglong(1300)}};
        QTest::newRow("daily post") << maker(routes::DailyPost{core::PostId(QStringLiteral("19"))})
                                    << "LMRDalilyDetailViewController" << QVariantMap{{"pid", "19"}};
        QTest::newRow("user's daily posts")
            << maker(routes::UserDailyPosts{core::UserId(7)}) << "LMRDalilyUserInfoViewController"
            << QVariantMap{{"uid", qint64(7)}};
        // A user id given as text "10001" reaches the screen as the number 10001.
        QTest::newRow("user's paintings")
            << maker(routes::UserPaintings{core::UserId(QStringLiteral("10001"))})
            << "LMRUserOriginalListViewController" << QVariantMap{{"uid", qint64(10001)}};
        QTest::newRow("painting upload")
            << maker(routes::UploadPainting{"jpeg"}) << "LMRUploadPaintingViewController"
            << QVariantMap{{"imageData", QByteArray("jpeg")}};
        QTest::newRow("daily upload") << maker(routes::DailyUpload{"jpeg"}) << "LMRDailyUploadViewController"
                                      << QVariantMap{{"imageData", QByteArray("jpeg")}};
        QTest::newRow("user's comments")
            << maker(routes::UserComments{core::UserId(QStringLiteral("10002"))})
            << "LMRUserCommentsViewController" << QVariantMap{{"uid", qint64(10002)}};
        QTest::newRow("daily topic") << maker(routes::DailyTag{QStringLiteral("#cosplay#")})
                                     << "LMRDailyTagViewController" << QVariantMap{{"keyword", "#cosplay#"}};
        // An explicit null string still adds a content key, unlike the daily upload row without
        // one, which sends only imageData.
        QTest::newRow("daily upload for an activity")
            << maker(routes::DailyUpload{"jpeg", QString()}) << "LMRDailyUploadViewController"
            << QVariantMap{{"imageData", QByteArray("jpeg")}, {"content", QString()}};
    }
    void eachRouteNamesItsScreenAndArguments() {
        QFETCH(ScreenMaker, make);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, args);
        // The made screen is owned here and deleted at the end of each row.
        std::unique_ptr<platform::ViewController> made(make());
        QCOMPARE(shell::screenNameOf(made.get()), screen);
        const QVariantMap sent = shell::screenArgsOf(made.get());
        // Comparing the keys first makes any extra or missing argument fail before the values are
        // checked.
        QCOMPARE(sent.keys(), args.keys());
        for (auto it = args.begin(); it != args.end(); ++it) {
            // Each key's kind is checked separately, because QVariant equality alone could accept
            // the same value in a different kind.
            QCOMPARE(sent.value(it.key()).metaType(), it.value().metaType());
            QCOMPARE(sent.value(it.key()), it.value());
        }
    }

    // The album viewer carries records, which must come back as the very
    // records the caller holds.
    void theAlbumViewerGetsBackTheCallersRecords() {
        auto card = std::make_shared<LMRPhotoListModel>();
        auto download = std::make_shared<LMRDownloadListModel>();
        routes::AlbumViewer album(core::AlbumId(QStringLiteral("19")), card);
        album.downloadRecord = download;
        album.guessCollection = true;
        // The maps built by args() are read back with from(). The records must come back equal to
        // the caller's own pointers, not to copies.
        const routes::AlbumViewer back = routes::AlbumViewer::from(album.args());
        QCOMPARE(back.dataID, core::AlbumId(QString("19")));
        QCOMPARE(back.card, platform::CodablePtr(card));
        QCOMPARE(back.downloadRecord, platform::CodablePtr(download));
        QVERIFY(back.guessCollection);
    }

    // Arguments that come from outside (--open, a payload) may carry ids as
    // numbers or text and anything where a record belongs.
    void argumentsFromOutsideAreReadLeniently() {
        // A double 2060.0 becomes the text id "2060". A non-record listModel leaves no card, and
        // the text "1" counts as true for guessCollection.
        const routes::AlbumViewer album = routes::AlbumViewer::from(
            {{"dataID", 2060.0}, {"listModel", "not a record"}, {"guessCollection", "1"}});
        QCOMPARE(album.dataID, core::AlbumId(QString("2060")));
        QVERIFY(!album.card);
        QVERIFY(!album.downloadRecord);
        QVERIFY(album.guessCollection);
        // Text "12" is read as activity 12, 41.0 is read as user 41, and a missing uid gives 0.
        QCOMPARE(routes::Activity::from({{"activityID", "12"}}).activityID, core::ActivityId(12));
        QCOMPARE(routes::OtherUserPage::from({{"uid", 41.0}}).uid, core::UserId(41));
        QCOMPARE(routes::PainterPage::from({}).uid, core::UserId(0));
        // The upload forms take the picture as base64 text from the command line.
        QCOMPARE(routes::DailyUpload::from({{"imageData", QString("anBlZw==")}, {"content", 5}}).content,
                 QString("5"));
        // Text in imageData is taken as base64 and decoded into the bytes the form uploads.
        QCOMPARE(routes::UploadPainting::from({{"imageData", QString("anBlZw==")}}).imageData,
                 QByteArray("jpeg"));
        // With no content key the content stays unset rather than becoming an empty string.
        QVERIFY(!routes::DailyUpload::from({{"imageData", QByteArray("jpeg")}}).content);
        QCOMPARE(routes::NewsArticle::from({{"pid", 31}, {"mainColor", "#6665FF"}}).mainColor,
                 QColor("#6665FF"));
        // A colour that cannot be parsed leaves mainColor unset.
        QVERIFY(!routes::NewsArticle::from({{"pid", 31}, {"mainColor", "no colour"}}).mainColor);
    }
};

LUMORA_TEST(RoutesTest)
#include "tst_routes.moc"
