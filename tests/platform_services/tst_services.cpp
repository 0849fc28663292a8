/*
 * Tests the desktop implementations of the platform services (photo library, push registration,
 * URL opener, pasteboard, social sharing and sound) and the fakes that can replace them. The two
 * desktop test classes give each test a fresh data home through FreshHome in init and drop it in
 * cleanup; the photo test also gets its own temporary pictures folder. Services answer through
 * callbacks that are posted to the main loop, so tests first check that nothing arrived during the
 * call and then wait with TRY_COMPARE or TRY_VERIFY. EnvVar and UrlCatcher are scoped helpers: one
 * sets an environment variable for one test and puts it back, the other records URLs that
 * QDesktopServices would otherwise hand to the system.
 */
#include "platform/base/Configuration.h"
#include "platform/base/MainThread.h"
#include "platform/services/DesktopServices.h"
#include "support/FailingWrites.h"
#include "support/FakeServices.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace platform;

namespace {

// Catches what QDesktopServices would hand to the system.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // URLs in the order they arrived; tests compare the whole list, so an unexpected second open
    // also fails.
    QList<QUrl> caught;
public slots:
    // The slot name must match the "open" string given to QDesktopServices::setUrlHandler, which
    // calls the handler by that name with the URL.
    void open(const QUrl& url) { caught.append(url); }
};

// Sets or removes one environment variable for the lifetime of the object and restores the earlier
// state when it is destroyed.
class EnvVar {
public:
    // The old value and whether it existed are both captured before the change, because qgetenv
    // returns an empty array for an unset variable and for one set to empty alike.
    EnvVar(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
        // A null QByteArray means remove the variable, so the "unset" test row really runs with no
        // variable at all rather than an empty one.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvVar() {
        // A variable that was unset before is removed again rather than left behind as an empty
        // value.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name passed in must outlive the guard; string literals do.
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace

// Saves pictures into a folder under a per-test temporary directory and reads them back through
// their asset URLs.
class DesktopPhotoLibraryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::FreshHome> home;
    std::unique_ptr<QTemporaryDir> pictures;

private slots:
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        pictures = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        // Released in reverse order of creation, with the pictures directory deleted along with
        // everything written into it.
        pictures.reset();
        home.reset();
    }

    // The alpha flag picks both the image format and the file suffix expected on disk: opaque
    // pictures are stored as JPEG, transparent ones as PNG.
    void savesARealFileThatItsAssetUrlFindsAgain_data() {
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("opaque picture as JPEG") << false << "jpg";
        QTest::newRow("transparent picture as PNG") << true << "png";
    }
    void savesARealFileThatItsAssetUrlFindsAgain() {
        QFETCH(bool, alpha);
        QFETCH(QString, suffix);
        // Two levels below the temporary root and not created here, so saving must create the
        // folder itself.
        const QString folder = QDir(pictures->path()).filePath("Pictures/lumora");
        DesktopPhotoLibrary library(folder);
        QImage image(90, 60, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        // Alpha 128 makes the ARGB picture really transparent; the RGB32 one is fully opaque blue.
        image.fill(alpha ? QColor(0, 0, 255, 128) : QColor(Qt::blue));

        QList<PhotoSaveResult> results;
        // Saving the same image twice must still produce two separate files and two different
        // asset URLs.
        library.saveImage(image, [&](const PhotoSaveResult& r) { results.append(r); });
        library.saveImage(image, [&](const PhotoSaveResult& r) { results.append(r); });
        // Neither callback runs inside saveImage; both answers arrive later on the main loop.
        QVERIFY(results.isEmpty()); // reported later, on the main loop
        TRY_COMPARE(results.size(), 2);
        QVERIFY(results[0].ok && results[1].ok);
        QVERIFY(results[0].assetUrl != results[1].assetUrl);
        QCOMPARE(results[0].assetUrl.scheme(), QString("assets-library"));

        // Exactly two files means the save leaves nothing else in the folder.
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 2);
        for (const QString& f : files) {
            QVERIFY(f.endsWith("." + suffix));
            // Each written file must be readable as an image with the original 90×60 size.
            QImageReader reader(QDir(folder).filePath(f));
            QCOMPARE(reader.size(), QSize(90, 60));
        }

        QImage found;
        bool answered = false;
        library.imageForAssetUrl(results[0].assetUrl, [&](const QImage& i) {
            found = i;
            answered = true;
        });
        TRY_VERIFY(answered);
        QCOMPARE(found.size(), QSize(90, 60));
        // PNG keeps the alpha channel through the round trip, while the JPEG loads back without
        // one, matching the row's flag either way.
        QCOMPARE(found.hasAlphaChannel(), alpha);
    }

    // Three ways to fail: a null image, a folder whose parent is a regular file, and writes
    // failing partway through a PNG save.
    void failuresAreReportedAndLeaveNoFile_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("no picture") << "no picture";
        QTest::newRow("folder cannot be made") << "folder is a file";
        // Encoded whole first: the file is written in one go, and a failed
        // write leaves no partial picture.
        QTest::newRow("a full disk, PNG") << "full disk";
    }
    void failuresAreReportedAndLeaveNoFile() {
        QFETCH(QString, failure);
        QString folder = QDir(pictures->path()).filePath("lumora");
        if (failure == "folder is a file") {
            // A plain file named blocker is created; a folder path beneath it cannot be made
            // because a file cannot hold children.
            QFile blocker(QDir(pictures->path()).filePath("blocker"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            folder = blocker.fileName() + "/lumora";
        }
        DesktopPhotoLibrary library(folder);
        QImage image;
        if (failure != "no picture") {
            // Varied per-pixel colours with alpha 200 make a non-opaque picture, which is saved as
            // PNG; x*4 and y*4 stay within 0..252 for 64 pixels, and (x*y)%256 keeps blue in
            // range.
            image = QImage(64, 64, QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, qRgba(x * 4, y * 4, (x * y) % 256, 200));
        }
        // Write failures are injected only for the full-disk row, and reset ends them as soon as
        // the answer has arrived.
        std::optional<testsupport::FailingWrites> failing;
        if (failure == "full disk") {
            failing.emplace(256);
            QVERIFY(failing->applied());
        }
        bool answered = false;
        PhotoSaveResult result;
        // Starting from ok = true means the later !result.ok check proves the callback reported
        // failure rather than leaving a default false.
        result.ok = true;
        library.saveImage(image, [&](const PhotoSaveResult& r) {
            result = r;
            answered = true;
        });
        TRY_VERIFY(answered);
        failing.reset();
        QVERIFY(!result.ok);
        QVERIFY(result.assetUrl.isEmpty());
        QVERIFY(!result.error.isEmpty());
        // Hidden and System entries are listed too, so a hidden partial file would also count as a
        // leftover; for the blocked folder the directory does not exist and the list is empty.
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    }

    // Each address either has another scheme or carries an id or extension that does not name a
    // plain picture file directly inside the library's folder.
    void foreignAssetUrlsFindNothing_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("climbs out") << "assets-library://asset/asset.JPG?id=../../secret&ext=JPG";
        QTest::newRow("absolute path") << "assets-library://asset/asset.JPG?id=/etc/passwd&ext=JPG";
        QTest::newRow("hidden file") << "assets-library://asset/asset.JPG?id=.hidden&ext=JPG";
        QTest::newRow("other extension") << "assets-library://asset/asset.SH?id=run&ext=SH";
        QTest::newRow("no id") << "assets-library://asset/asset.JPG?ext=JPG";
        QTest::newRow("not an asset URL") << "http://example.com/a.jpg?id=a&ext=JPG";
    }
    void foreignAssetUrlsFindNothing() {
        QFETCH(QString, address);
        // A real JPEG sits two levels above the library folder a/b, so an id of ../../secret with
        // ext JPG would reach it if the id were joined onto the folder as a path.
        QFile secret(QDir(pictures->path()).filePath("secret.jpg"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        QImage(4, 4, QImage::Format_RGB32).save(&secret, "JPEG");
        secret.close();
        DesktopPhotoLibrary library(QDir(pictures->path()).filePath("a/b"));
        QVERIFY(library.fileForAssetUrl(QUrl(address)).isEmpty());
        bool answered = false;
        // Starts non-null so that found.isNull() shows the callback really delivered a null image.
        QImage found(1, 1, QImage::Format_RGB32);
        library.imageForAssetUrl(QUrl(address), [&](const QImage& i) {
            found = i;
            answered = true;
        });
        TRY_VERIFY(answered);
        QVERIFY(found.isNull());
    }
};

// Desktop service implementations, each run against a fresh data home.
class DesktopServicesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::FreshHome> home;

private slots:
    void init() { home = std::make_unique<testsupport::FreshHome>(); }
    void cleanup() { home.reset(); }

    // LUMORA_PUSH turns push on for on and ON; unset, off and any other value such as yes leave it
    // off.
    void pushFollowsTheEnvironment_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<bool>("on");
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("off") << QByteArray("off") << false;
        QTest::newRow("on") << QByteArray("on") << true;
        QTest::newRow("ON") << QByteArray("ON") << true;
        QTest::newRow("anything else") << QByteArray("yes") << false;
    }
    void pushFollowsTheEnvironment() {
        QFETCH(QByteArray, setting);
        QFETCH(bool, on);
        // The guard lives until the function returns, including the early return taken by a
        // failing QVERIFY.
        EnvVar env("LUMORA_PUSH", setting);
        DesktopPushService push;
        // A new service reports itself registered only after a registration has been accepted.
        QVERIFY(!push.isRegisteredForRemoteNotifications());
        QList<QByteArray> tokens;
        push.registerForRemoteNotifications([&](const QByteArray& t) { tokens.append(t); });
        // Tokens are never delivered during the call; they arrive later on the main loop.
        QVERIFY(tokens.isEmpty());
        QCOMPARE(push.isRegisteredForRemoteNotifications(), on);
        // A second registration checks that the same token is delivered again.
        push.registerForRemoteNotifications([&](const QByteArray& t) { tokens.append(t); });
        if (!on) {
            // Refused registrations stay silent; give the loop a turn to prove it.
            bool turned = false;
            // Waits for a task posted after both registrations to run, so any answer queued by
            // them has had its chance to arrive.
            postToMain([&] { turned = true; });
            TRY_VERIFY(turned);
            QVERIFY(tokens.isEmpty());
            return;
        }
        TRY_COMPARE(tokens.size(), 2);
        // Tokens are 32 bytes long and the same for both registrations.
        QCOMPARE(tokens[0].size(), 32);
        QCOMPARE(tokens[0], tokens[1]);
        // One token per installation: another data home gets another token.
        testsupport::FreshHome other;
        QVERIFY(DesktopPushService::installationToken() != tokens[0]);
    }

    // Web addresses go to the desktop's browser, and so does the store's link
    // (the application's page in the store), as the store's web page on the
    // store's host.
    void urlOpenerOpensOnlyWebAddresses_data() {
        // The store host that the store link is rewritten onto; an empty value means no store host
        // is configured.
        QTest::addColumn<QString>("lookupBase");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("browsed"); // empty: nothing opened
        const QString none;
        QTest::newRow("https") << none << "https://pan.example.com/s/1abc"
                               << "https://pan.example.com/s/1abc";
        QTest::newRow("http") << none << "http://pan.example.com/s/1abc"
                              << "http://pan.example.com/s/1abc";
        QTest::newRow("the store's link") << "https://store.example.com"
                                          << "itms-apps:/app/id1000000000"
                                          << "https://store.example.com/app/id1000000000";
        QTest::newRow("the store's link, a host with a path") << "http://127.0.0.1:8791/store/"
                                                              << "itms-apps:/app/id42"
                                                              << "http://127.0.0.1:8791/store/app/id42";
        // With no store host configured the store link opens nothing and openUrl returns false.
        QTest::newRow("the store's link without a store host") << ""
                                                               << "itms-apps:/app/id42" << none;
        // Local files, the application's own scheme, javascript and an empty address are all
        // refused.
        QTest::newRow("local file") << none << "file:///etc/passwd" << none;
        QTest::newRow("app scheme") << none << "lumora://rozivuvoze/x" << none;
        QTest::newRow("javascript") << none << "javascript:alert(1)" << none;
        QTest::newRow("empty") << none << "" << none;
    }
    void urlOpenerOpensOnlyWebAddresses() {
        QFETCH(QString, lookupBase);
        QFETCH(QString, address);
        QFETCH(QString, browsed);
        // Configuration is one shared instance, so the lookup base is saved and restored by a
        // scope guard even when a check fails.
        auto& config = Configuration::instance();
        const QString previous = config.lookupBase();
        config.setLookupBase(lookupBase);
        auto restore = qScopeGuard([&] { config.setLookupBase(previous); });
        UrlCatcher catcher;
        // Handlers are set for every scheme in the rows, including the refused ones, so anything
        // the opener passes on is recorded here instead of reaching the real desktop.
        const QStringList schemes{"http", "https", "file", "lumora", "javascript", "itms-apps"};
        for (const QString& s : schemes)
            QDesktopServices::setUrlHandler(s, &catcher, "open");
        DesktopUrlOpener opener;
        const bool answer = opener.openUrl(QUrl(address));
        // Handlers are removed before the checks, because a failed QCOMPARE returns at once and
        // would otherwise leave the local catcher registered.
        for (const QString& s : schemes)
            QDesktopServices::unsetUrlHandler(s);
        // openUrl returns true exactly when it handed an address to the browser.
        QCOMPARE(answer, !browsed.isEmpty());
        QCOMPARE(catcher.caught, browsed.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(browsed)});
    }

    void pasteboardHoldsText() {
        DesktopPasteboard board;
        // Text with non-ASCII characters must come back unchanged.
        board.setString(QStringLiteral("提取码 a1b2"));
        QCOMPARE(board.string(), QStringLiteral("提取码 a1b2"));
    }

    // A share made on the desktop puts the picture it would have posted on
    // the clipboard, tells the user, and answers that nothing was posted.
    void aSharedPictureGoesToTheClipboard() {
        // The shared pasteboard is replaced by the desktop one for this test; Services::reset at
        // the end undoes it.
        Services::setPasteboard(std::make_shared<DesktopPasteboard>());
        QStringList notices;
        // The notice presenter is static, so it is cleared before returning to keep later tests
        // from calling a lambda that captured this test's locals.
        DesktopSocialService::setNoticePresenter([&](const QString& notice) { notices << notice; });
        DesktopSocialService social;
        QImage card(40, 30, QImage::Format_RGB32);
        card.fill(Qt::darkMagenta);
        QList<ShareResponse> answers;
        social.post({{ShareTarget::WeChatTimeline}, QStringLiteral("卡片"), card, QString()},
                    [&](const ShareResponse& r) { answers << r; });
        // The clipboard holds the picture as soon as post returns, before the answer arrives.
        QCOMPARE(QGuiApplication::clipboard()->image().size(), card.size());
        TRY_COMPARE(answers.size(), 1);
        // ok is false because nothing was actually posted.
        QVERIFY(!answers[0].ok);
        QCOMPARE(notices, QStringList{DesktopSocialService::kPictureCopied});
        DesktopSocialService::setNoticePresenter({});
        Services::reset();
    }

    void soundWithoutAFileOrOutputIsSilent() {
        DesktopSound sound;
        // A file that does not exist never plays.
        QVERIFY(!sound.play("/no/such/guess-success.wav", 0.5f));
        if (!DesktopSound::hasAudioOutput()) {
            QTemporaryDir dir;
            QFile wav(dir.filePath("tick.wav"));
            QVERIFY(wav.open(QIODevice::WriteOnly));
            // Only the four-byte RIFF tag is written, a WAV file with nothing after it; when no
            // audio output exists it must not play either.
            wav.write(QByteArray("RIFF", 4));
            wav.close();
            QVERIFY(!sound.play(wav.fileName(), 0.5f));
        }
    }
};

// Checks that FakeServices replaces every service while it exists, records each call, and hands
// back the desktop services once it goes out of scope.
class FakeServicesTest : public QObject {
    Q_OBJECT
private slots:
    void fakesStandInAndRecord() {
        {
            testsupport::FakeServices fakes;
            QCOMPARE(&Services::photoLibrary(), fakes.photoLibrary.get());

            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::cyan);
            QList<PhotoSaveResult> results;
            // Three saves: a normal one, one with failSaves on, and one with a null image; the
            // flag is switched between calls, so it is read when each save is made.
            Services::photoLibrary().saveImage(picture, [&](const PhotoSaveResult& r) { results << r; });
            fakes.photoLibrary->failSaves = true;
            Services::photoLibrary().saveImage(picture, [&](const PhotoSaveResult& r) { results << r; });
            fakes.photoLibrary->failSaves = false;
            Services::photoLibrary().saveImage(QImage(), [&](const PhotoSaveResult& r) { results << r; });
            QVERIFY(results.isEmpty());
            TRY_COMPARE(results.size(), 3);
            QVERIFY(results[0].ok);
            QVERIFY(!results[1].ok);
            QVERIFY(!results[2].ok);
            // Every request is recorded, but only the successful save's URL appears in saved.
            QCOMPARE(fakes.photoLibrary->saveRequests.size(), 3);
            QCOMPARE(fakes.photoLibrary->saved, QList<QUrl>{results[0].assetUrl});
            QImage found;
            Services::photoLibrary().imageForAssetUrl(results[0].assetUrl,
                                                      [&](const QImage& i) { found = i; });
            // The fake answers an asset URL lookup with the very picture it saved.
            TRY_COMPARE(found, picture);

            Services::pasteboard().setString("code");
            QCOMPARE(Services::pasteboard().string(), QString("code"));
            QCOMPARE(fakes.pasteboard->writes, QStringList{"code"});

            // The fake records the URL even when it answers false.
            fakes.urlOpener->answer = false;
            QVERIFY(!Services::urlOpener().openUrl(QUrl("https://pan.example.com")));
            QCOMPARE(fakes.urlOpener->opened, QList<QUrl>{QUrl("https://pan.example.com")});

            QByteArray token;
            fakes.pushService->refuse = true;
            // A refused registration leaves the service unregistered; both attempts are counted,
            // giving 2 registrations.
            Services::pushService().registerForRemoteNotifications([&](const QByteArray& t) { token = t; });
            QVERIFY(!Services::pushService().isRegisteredForRemoteNotifications());
            fakes.pushService->refuse = false;
            Services::pushService().registerForRemoteNotifications([&](const QByteArray& t) { token = t; });
            QVERIFY(Services::pushService().isRegisteredForRemoteNotifications());
            TRY_COMPARE(token, fakes.pushService->token);
            QCOMPARE(fakes.pushService->registrations, 2);

            // The fake sound reports success and records the path and volume of each play.
            QVERIFY(Services::sound().play(":/sounds/guess-success.wav", 0.5f));
            QCOMPARE(fakes.sound->plays.size(), 1);
            QCOMPARE(fakes.sound->plays[0].volume, 0.5f);
        }
        // After the fakes' scope ends, the real desktop photo library and push service are in
        // place again.
        QVERIFY(dynamic_cast<DesktopPhotoLibrary*>(&Services::photoLibrary()));
        QVERIFY(dynamic_cast<DesktopPushService*>(&Services::pushService()));
    }

    void answersNeverReachADestroyedContext() {
        testsupport::FakeServices fakes;
        int calls = 0;
        // Created with new so it can be deleted while the answers are still queued.
        auto* context = new QObject;
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        Services::photoLibrary().saveImage(
            picture, [&](const PhotoSaveResult&) { ++calls; }, context);
        Services::pushService().registerForRemoteNotifications([&](const QByteArray&) { ++calls; }, context);
        // Deleting the context before the loop turns must drop both queued answers.
        delete context;
        bool turned = false;
        postToMain([&] { turned = true; });
        TRY_VERIFY(turned);
        QCOMPARE(calls, 0);
    }
};

LUMORA_TEST(DesktopPhotoLibraryTest)
LUMORA_TEST(DesktopServicesTest)
LUMORA_TEST(FakeServicesTest)

#include "tst_services.moc"
