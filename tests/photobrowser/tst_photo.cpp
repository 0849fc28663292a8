/*
 * Tests how XJPhoto loads its picture from each kind of source: an image in memory, a file path, a
 * photo-library URL, or a web URL served by FakeApi. Each test starts a load with
 * loadUnderlyingImageAndNotify and watches what arrives through a phototest::EndLog: ends, whether
 * they carry a picture, and progress values. init gives every test a fresh home, fake services, a
 * fake API, a temporary directory and an emptied shared ImageLoader. cleanup requires the loader
 * to be idle before it tears the fakes down. settled() lets any late or duplicate end arrive
 * before the tests count ends.
 */
#include "PhotoTestKit.h"
#include "platform/base/MainThread.h"
#include "support/FakeApi.h"
#include "support/FakeServices.h"
#include "support/Patience.h"
#include "support/Pictures.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using testsupport::FakeApi;
using testsupport::FakeReply;

class PhotoTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::FreshHome> home;
    // Fake services. The tests fill photoLibrary->assets and read back photoLibrary->lookups to
    // see which URLs the photo asked the library for.
    std::unique_ptr<testsupport::FakeServices> services;
    std::unique_ptr<FakeApi> api;
    // Holds the pictures made by writeJpeg and the garbage file. The next init replaces it.
    std::unique_ptr<QTemporaryDir> files;

    // Every load under way has delivered (or dropped) its result, and every
    // end it announced has been posted.
    static bool settled() {
        // Polls until the loader is idle and no background work is pending, giving up after
        // kPatienceMs. Only then does it wait for posted work, so an end posted by the last
        // background task is still delivered. The && short-circuits, so a timeout returns false
        // without waiting.
        return QTest::qWaitFor(
                   [] {
                       return platform::ImageLoader::shared().isIdle() &&
                              platform::backgroundWorkPending() == 0;
                   },
                   testsupport::kPatienceMs) &&
               testsupport::waitForPostedWork();
    }

    QString writeJpeg(const QString& name, const QColor& color) {
        // Writes an 80×60 JPEG of the colour into the temporary directory and returns its path,
        // ready for photoWithFilePath. QFile closes the file when f leaves scope.
        const QString path = QDir(files->path()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(testsupport::jpeg(color, 80, 60));
        return path;
    }

private slots:
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        services = std::make_unique<testsupport::FakeServices>();
        api = std::make_unique<FakeApi>();
        files = std::make_unique<QTemporaryDir>();
        // Emptying the shared memory cache stops a picture from an earlier test from satisfying a
        // load without a request, which would break the api->count checks.
        platform::ImageLoader::shared().clearMemory();
    }
    void cleanup() {
        // Checked while the fakes still exist, so a load still running fails the test instead of
        // outliving the API it talks to.
        TRY_VERIFY(platform::ImageLoader::shared().isIdle());
        api.reset();
        services.reset();
        home.reset();
    }

    // Every source ends exactly once, on a later turn, with its picture or
    // without one; none leaves its page waiting for ever.
    void everySourceEndsOnceWithPictureOrFailure_data() {
        // source picks how the photo is built in the test body. expectImage says whether its
        // single end carries a picture.
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("expectImage");
        QTest::newRow("picture in memory") << "memory" << true;
        QTest::newRow("null picture (offline page, file gone)") << "null" << false;
        QTest::newRow("file") << "file" << true;
        QTest::newRow("missing file") << "missing-file" << false;
        QTest::newRow("file that is no picture") << "garbage-file" << false;
        QTest::newRow("photo-library asset") << "asset" << true;
        QTest::newRow("unknown photo-library asset") << "unknown-asset" << false;
        QTest::newRow("web picture") << "web" << true;
        QTest::newRow("web 404") << "web-404" << false;
        QTest::newRow("web reply that is no picture") << "web-html" << false;
    }
    void everySourceEndsOnceWithPictureOrFailure() {
        QFETCH(QString, source);
        QFETCH(bool, expectImage);
        // Every row registers all three web routes. A web row fetches only one of them, which is
        // why api->count() is 1 at the end.
        api->on("GET", "/img/ok.jpg", FakeReply::raw(testsupport::jpeg(Qt::green, 80, 60), "image/jpeg"));
        api->on("GET", "/img/gone.jpg", FakeReply::raw("no", "text/plain", 404));
        api->on("GET", "/img/page.jpg", FakeReply::raw("<html></html>", "text/html"));
        // The fake library knows only this URL. The unknown-asset row uses an upper-case scheme
        // and another id, yet its URL still lands in lookups, so it is routed to the library and
        // just not found there.
        const QUrl asset("assets-library://asset/asset.JPG?id=known&ext=JPG");
        services->photoLibrary->assets.insert(asset, QImage(40, 30, QImage::Format_RGB32));
        // The file holds text, not image data, so it exists but cannot be decoded.
        QFile garbage(QDir(files->path()).filePath("garbage.jpg"));
        garbage.open(QIODevice::WriteOnly);
        garbage.write("not a picture");
        garbage.close();

        XJPhoto::Ptr photo;
        if (source == "memory")
            photo = XJPhoto::photoWithImage(QImage(10, 10, QImage::Format_RGB32));
        else if (source == "null")
            photo = XJPhoto::photoWithImage(QImage());
        else if (source == "file")
            photo = XJPhoto::photoWithFilePath(writeJpeg("a.jpg", Qt::red));
        else if (source == "missing-file")
            photo = XJPhoto::photoWithFilePath(QDir(files->path()).filePath("nothing.jpg"));
        else if (source == "garbage-file")
            photo = XJPhoto::photoWithFilePath(garbage.fileName());
        else if (source == "asset")
            photo = XJPhoto::photoWithURL(asset);
        else if (source == "unknown-asset")
            photo = XJPhoto::photoWithURL(QUrl("ASSETS-LIBRARY://asset/asset.JPG?id=other"));
        else if (source == "web")
            photo = XJPhoto::photoWithURL(QUrl(api->baseUrl() + "/img/ok.jpg"));
        else if (source == "web-404")
            photo = XJPhoto::photoWithURL(QUrl(api->baseUrl() + "/img/gone.jpg"));
        else
            photo = XJPhoto::photoWithURL(QUrl(api->baseUrl() + "/img/page.jpg"));

        // The log exists before the load starts so that no end can be missed.
        phototest::EndLog log;
        photo->loadUnderlyingImageAndNotify();
        // Ends arrive on a later turn, even for a picture already in memory, so none has been
        // logged when the call returns.
        QCOMPARE(log.endsFor(photo.get()), 0); // never inside the call that started it
        QVERIFY(log.waitForEnd(photo.get()));
        QCOMPARE(log.ends.first().hasImage, expectImage);
        QCOMPARE(photo->underlyingImage().isNull(), !expectImage);
        QVERIFY(!photo->loadingInProgress());
        // Counting again after everything has settled catches a second end that arrives after the
        // first.
        QVERIFY(settled());
        QCOMPARE(log.endsFor(photo.get()), 1);
        // Exactly one request means a 404 or an HTML reply is not retried.
        if (source.startsWith("web")) QCOMPARE(api->count(), 1);
        if (source.contains("asset"))
            QCOMPARE(services->photoLibrary->lookups, QList<QUrl>{photo->photoURL()});
    }

    // A load started while one is under way adds neither a request nor an end. A load on a photo
    // that already has its picture still ends, on a later turn.
    void aSecondLoadDuringALoadStartsNothing() {
        FakeReply slow = FakeReply::raw(testsupport::jpeg(Qt::blue), "image/jpeg");
        slow.delayMs = 150;
        api->on("GET", "/img/slow.jpg", slow);
        auto photo = XJPhoto::photoWithURL(QUrl(api->baseUrl() + "/img/slow.jpg"));
        phototest::EndLog log;
        photo->loadUnderlyingImageAndNotify();
        // The 150 ms delay keeps the first load in progress, with a valid web operation, when the
        // second call arrives.
        QVERIFY(photo->loadingInProgress());
        QVERIFY(photo->webImageOperation().isValid());
        photo->loadUnderlyingImageAndNotify();
        QVERIFY(log.waitForEnd(photo.get()));
        QVERIFY(settled());
        QCOMPARE(api->count("/img/slow.jpg"), 1);
        QCOMPARE(log.endsFor(photo.get()), 1);

        // With its picture, a further load completes at once without a request.
        photo->loadUnderlyingImageAndNotify();
        // Waits for the second end logged for this photo. That end comes from the third call,
        // which the request count shows was answered from the held picture.
        QVERIFY(log.waitForEnd(photo.get(), 2));
        QCOMPARE(api->count("/img/slow.jpg"), 1);
    }

    void webLoadReportsProgressBetweenZeroAndOne() {
        // A large picture whose reply is big enough to be reported in steps of progress.
        api->on("GET", "/img/big.jpg",
                FakeReply::raw(testsupport::jpeg(Qt::red, 900, 900, true), "image/jpeg"));
        auto photo = XJPhoto::photoWithURL(QUrl(api->baseUrl() + "/img/big.jpg"));
        phototest::EndLog log;
        photo->loadUnderlyingImageAndNotify();
        QVERIFY(log.waitForEnd(photo.get()));
        QVERIFY(!log.progress.isEmpty());
        // Each progress entry names this photo and lies in (0, 1]. The last one is exactly 1.0.
        for (const auto& [p, value] : log.progress) {
            QCOMPARE(p.data(), photo.get());
            QVERIFY(value > 0 && value <= 1);
        }
        QCOMPARE(log.progress.last().second, 1.0f);
        QVERIFY(testsupport::looksLike(photo->underlyingImage(), Qt::red));
    }

    // Unloading (the browser moved on) or cancelling abandons the load: its
    // late result neither brings the picture back nor announces an end.
    void unloadOrCancelAbandonsTheLoadUnderWay_data() {
        // fromFile picks a file source or the slow web route. unload picks unloadUnderlyingImage
        // over cancelAnyLoading.
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<bool>("unload");
        QTest::newRow("web, unload") << false << true;
        QTest::newRow("web, cancel") << false << false;
        QTest::newRow("file, unload") << true << true;
        QTest::newRow("file, cancel") << true << false;
    }
    void unloadOrCancelAbandonsTheLoadUnderWay() {
        QFETCH(bool, fromFile);
        QFETCH(bool, unload);
        FakeReply slow = FakeReply::raw(testsupport::jpeg(Qt::blue), "image/jpeg");
        slow.delayMs = 100;
        api->on("GET", "/img/slow.jpg", slow);
        auto photo = fromFile ? XJPhoto::photoWithFilePath(writeJpeg("b.jpg", Qt::blue))
                              : XJPhoto::photoWithURL(QUrl(api->baseUrl() + "/img/slow.jpg"));
        phototest::EndLog log;
        // The abandoning call comes straight after the start, before any turn could deliver the
        // result.
        photo->loadUnderlyingImageAndNotify();
        if (unload)
            photo->unloadUnderlyingImage();
        else
            photo->cancelAnyLoading();
        QVERIFY(!photo->loadingInProgress());
        QVERIFY(settled());
        QVERIFY(photo->underlyingImage().isNull());
        QCOMPARE(log.endsFor(photo.get()), 0);

        // A later load works as usual.
        photo->loadUnderlyingImageAndNotify();
        QVERIFY(log.waitForEnd(photo.get()));
        QVERIFY(testsupport::looksLike(photo->underlyingImage(), Qt::blue));
    }

    // The three photos are destroyed with their loads under way, the memory one included, whose
    // end would only come on a later turn. Once all work has settled, none of them has logged an
    // end.
    void aPhotoDestroyedDuringItsLoadIsNeverReached() {
        FakeReply slow = FakeReply::raw(testsupport::jpeg(Qt::blue), "image/jpeg");
        slow.delayMs = 100;
        api->on("GET", "/img/slow.jpg", slow);
        phototest::EndLog log;
        {
            auto web = XJPhoto::photoWithURL(QUrl(api->baseUrl() + "/img/slow.jpg"));
            auto file = XJPhoto::photoWithFilePath(writeJpeg("c.jpg", Qt::blue));
            auto memory = XJPhoto::photoWithImage(QImage(4, 4, QImage::Format_RGB32));
            web->loadUnderlyingImageAndNotify();
            file->loadUnderlyingImageAndNotify();
            memory->loadUnderlyingImageAndNotify();
        }
        QVERIFY(settled());
        QVERIFY(log.ends.isEmpty());
    }

    // fromNotificationObject accepts the photo's notification object directly or inside a map
    // under "photo". It returns nullptr for a string, an empty variant or some other QObject.
    void notificationsNameTheirPhoto() {
        auto photo = XJPhoto::photoWithImage(QImage(2, 2, QImage::Format_RGB32));
        QCOMPARE(XJPhoto::fromNotificationObject(photo->asNotificationObject()), photo.get());
        QCOMPARE(XJPhoto::fromNotificationObject(QVariantMap{{"photo", photo->asNotificationObject()}}),
                 photo.get());
        QCOMPARE(XJPhoto::fromNotificationObject(QVariant(QStringLiteral("x"))), nullptr);
        QCOMPARE(XJPhoto::fromNotificationObject(QVariant()), nullptr);
        QCOMPARE(XJPhoto::fromNotificationObject(QVariant::fromValue<QObject*>(this)), nullptr);
    }
};

LUMORA_TEST(PhotoTest)
#include "tst_photo.moc"
