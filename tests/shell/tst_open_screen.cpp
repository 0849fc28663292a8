/*
 * Tests the start screen view: which launch image it picks for each screen size, how long it lies
 * over the tab-bar shell before it fades and is deleted, which name, author and picture it shows,
 * and how hiding it fetches the next launch's picture. Each test gets a fresh shellkit::World from
 * init. The anonymous helpers write and read the cached record under one key and the picture file,
 * so a test can lay down what an earlier launch left behind and then check what the next launch
 * will find. Hiding sends a request to the fake server's /startup/openscreen, and a new record and
 * file are kept only once the picture named in the reply has downloaded.
 */
#include "ShellTestKit.h"
#include "core/FileManager.h"
#include "platform/base/Geometry.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/Images.h"
#include "platform/ui/Window.h"
#include "shell/LMROpenScreenModel.h"
#include "shell/LMROpenScreenView.h"
#include "shell/LMRTabBarController.h"
#include "support/HandledReplies.h"
#include "support/Patience.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTest>

using namespace platform;
using testsupport::FakeReply;

namespace {

// One key shared by storeRecord and storedRecord, so a test reads back from the same cache entry
// it wrote.
const QString kKey = QLatin1String(LMRConstant::KeyOpenScreen);

// The model type is registered before saving so it can be archived. QVERIFY returns only from this
// helper, so a failed save marks the test failed but the caller goes on.
void storeRecord(const QString& image, const QString& name, const QString& author) {
    LMROpenScreenModel::registerForArchiving();
    auto record = std::make_shared<LMROpenScreenModel>(
        QVariantMap{{"image", image}, {"name", name}, {"author", author}});
    QVERIFY(CacheManager::saveObjectValue(recordVariant(record), kKey));
}

// Registers the type again because a test may read before anything was stored; returns null when
// nothing is stored under kKey.
LMROpenScreenModelPtr storedRecord() {
    LMROpenScreenModel::registerForArchiving();
    return CacheManager::record<LMROpenScreenModel>(kKey);
}

// A missing or unreadable picture file gives an empty array, so the tests compare it like any
// other content.
QByteArray storedPicture() {
    QFile f(LMROpenScreenView::pictureFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The start screen: how long it covers the shell, what it shows, and how it
// keeps the next launch's picture.
class OpenScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<shellkit::World> world;

    // TRY_COMPARE polls until the shared downloader has no active transfer, so later checks see
    // every picture download finished.
    void waitForDownloads() { TRY_COMPARE(ImageLoader::shared().downloader().activeCount(), 0); }

private slots:
    // Each test starts from a new World, so no fake replies or cache state carry over from the one
    // before.
    void init() { world = std::make_unique<shellkit::World>(); }
    // The World is dropped first. Then the screen goes back to 375 x 667, so a size set by
    // launchImageBySize does not leak into the next test.
    void cleanup() {
        world.reset();
        Screen::setSize(QSize(375, 667));
    }

    // Each row pairs a screen size with the launch image it must get. For example, 320 x 480 gets
    // the 640 x 960 image, twice each side, and 414 x 736 gets the 1242 x 2208 one, three times
    // each side. The 768 x 1024 row falls back to the 750 x 1334 image.
    void launchImageBySize_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("image");
        QTest::newRow("320 x 480") << QSize(320, 480) << "launch_640_960_0";
        QTest::newRow("320 x 568") << QSize(320, 568) << "launch_640_1136_0";
        QTest::newRow("375 x 667") << QSize(375, 667) << "launch_750_1334_0";
        QTest::newRow("414 x 736") << QSize(414, 736) << "launch_1242_2208_0";
        QTest::newRow("768 x 1024") << QSize(768, 1024) << "launch_750_1334_0";
    }

    // The view takes its frame from the screen size set just before it is made.
    // loadLaunchImageView has to be called before launchImageView holds the image.
    void launchImageBySize() {
        QFETCH(QSize, screen);
        QFETCH(QString, image);
        Screen::setSize(screen);
        std::unique_ptr<LMROpenScreenView> view(LMROpenScreenView::instanceScreenView());
        QCOMPARE(view->geometry(), QRect(QPoint(), screen));
        view->loadLaunchImageView();
        QCOMPARE(view->launchImageView()->image(), Images::named(image));
    }

    void coversTheShellForThreeSecondsThenFadesAndGoes() {
        Window window;
        auto* tabs = new LMRTabBarController; // its albums tab is still a placeholder
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        // A QPointer turns null when the view is deleted, which is how the end of this test sees
        // it gone.
        QPointer<LMROpenScreenView> view = tabs->view()->findChild<LMROpenScreenView*>();
        QVERIFY(view);
        QCOMPARE(view->geometry(), Screen::bounds());
        testsupport::saveScreenshot(&window, "shell-start-screen");
        // It lies over the tab bar, even after a tab change lays the shell out again.
        tabs->setSelectedIndex(2);
        const QPoint onTheBar = tabs->tabBar()->geometry().center();
        QVERIFY(view->isAncestorOf(tabs->view()->childAt(onTheBar)) ||
                tabs->view()->childAt(onTheBar) == view);

        // At 2990 ms, just under three seconds, the view is still drawn at full strength.
        shellkit::advance(2990);
        QVERIFY(shellkit::drawnPlainly(view));
        // 2990 + 360 = 3350 ms: the view still exists, is partly transparent and still has a
        // parent.
        shellkit::advance(360); // half way through the fade
        QVERIFY(view && !shellkit::drawnPlainly(view));
        QVERIFY(view->parentWidget());
        // At 3710 ms the fade is over. flushDeletes runs the deferred deletion, after which the
        // QPointer is null.
        shellkit::advance(360);
        shellkit::flushDeletes();
        QVERIFY(!view);
    }

    // No record and no file gives the default name, author and picture. A record with its file
    // gives the record's name, the author with "by " in front, and the file's picture. A record
    // whose file is missing gives the record's text and a null image.
    void showsTheStoredPictureOrTheDefaults_data() {
        QTest::addColumn<bool>("record");
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("picture"); // "default", "stored" or "none"
        QTest::newRow("first launch") << false << false << "daz"
                                      << "by 雾屿"
                                      << "default";
        QTest::newRow("stored picture") << true << true << "晨雾"
                                        << "by 画师 A"
                                        << "stored";
        QTest::newRow("record whose file is gone") << true << false << "晨雾"
                                                   << "by 画师 A"
                                                   << "none";
    }

    void showsTheStoredPictureOrTheDefaults() {
        QFETCH(bool, record);
        QFETCH(bool, file);
        QFETCH(QString, name);
        QFETCH(QString, author);
        QFETCH(QString, picture);
        // The same bytes go into the file and are decoded for the "stored" check, so that case
        // compares the shown image with exactly what was written.
        const QByteArray bytes = testsupport::jpeg(Qt::darkCyan, 12, 20);
        if (record) storeRecord("http://pictures.test/a.jpg", "晨雾", "画师 A");
        if (file) {
            QFile f(LMROpenScreenView::pictureFilePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        std::unique_ptr<LMROpenScreenView> view(LMROpenScreenView::instanceScreenView());
        // The labels are checked straight after loadInfo, with no waiting, so the record and file
        // must be read within this call.
        view->loadInfo();
        QCOMPARE(view->nameLabel()->text(), name);
        QCOMPARE(view->authorLabel()->text(), author);
        const QImage shown = view->paintingImageView()->image();
        if (picture == "default") QCOMPARE(shown, Images::named("open_screen_default.jpg"));
        if (picture == "stored") QCOMPARE(shown, QImage::fromData(bytes));
        if (picture == "none") QVERIFY(shown.isNull());
    }

    // reply is the /startup/openscreen body, and %1 is replaced by the fake server's base URL.
    // fetches says whether next.jpg must be requested. The "new" rows replace the record and file.
    // The "old" rows leave both as they were. The "none" row removes the record but keeps the
    // file. Naming the picture already stored, or giving an answer that is not an object with a
    // text image, fetches nothing. A 404, HTML or empty picture is fetched but changes nothing.
    void keepsTheNextPictureOnlyWhenItArrives_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("pictureStatus");
        QTest::addColumn<QByteArray>("pictureBody");
        QTest::addColumn<bool>("fetches");
        QTest::addColumn<QString>("expectRecord"); // "new", "old" or "none"
        const QByteArray next =
            R"({"code":1,"data":{"image":"%1/pictures/next.jpg","name":"灯塔","author":"雾屿画师"}})";
        const QByteArray good = testsupport::jpeg(Qt::darkRed, 12, 20);
        QTest::newRow("a new picture") << next << 200 << good << true << "new";
        QTest::newRow("the same picture")
            << QByteArray(R"({"code":1,"data":{"image":"%1/pictures/old.jpg"}})") << 200 << good << false
            << "old";
        QTest::newRow("no picture any more")
            << QByteArray(R"({"code":1,"data":{"image":""}})") << 200 << good << false << "none";
        QTest::newRow("refused") << QByteArray(R"({"code":0,"msg":"no"})") << 200 << good << false << "old";
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << 200 << good << false << "old";
        // A reply that does not describe a picture is no withdrawal of it.
        QTest::newRow("data is a list")
            << QByteArray(R"({"code":1,"data":[1]})") << 200 << good << false << "old";
        QTest::newRow("data is a text")
            << QByteArray(R"({"code":1,"data":"x"})") << 200 << good << false << "old";
        QTest::newRow("no data") << QByteArray(R"({"code":1})") << 200 << good << false << "old";
        QTest::newRow("image is no text")
            << QByteArray(R"({"code":1,"data":{"image":["%1/pictures/next.jpg"]}})") << 200 << good << false
            << "old";
        QTest::newRow("picture missing") << next << 404 << QByteArray() << true << "old";
        QTest::newRow("picture is no picture")
            << next << 200 << QByteArray("<html>gone</html>") << true << "old";
        QTest::newRow("picture empty") << next << 200 << QByteArray() << true << "old";
    }

    void keepsTheNextPictureOnlyWhenItArrives() {
        QFETCH(QByteArray, reply);
        QFETCH(int, pictureStatus);
        QFETCH(QByteArray, pictureBody);
        QFETCH(bool, fetches);
        QFETCH(QString, expectRecord);
        const QByteArray oldBytes = testsupport::jpeg(Qt::darkBlue, 12, 20);
        // Sets up what an earlier launch left: a record pointing at the server's old.jpg and that
        // picture's bytes on disk.
        storeRecord(world->api.baseUrl() + "/pictures/old.jpg", "旧图", "旧画师");
        {
            QFile f(LMROpenScreenView::pictureFilePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(oldBytes);
        }
        // Replacing %1 makes the image URLs point at the fake server, so "the same picture" row
        // names exactly the stored URL.
        world->api.on("GET", "/startup/openscreen",
                      FakeReply::json(QString::fromUtf8(reply).replace("%1", world->api.baseUrl()).toUtf8()));
        world->api.on("GET", "/pictures/next.jpg", FakeReply::raw(pictureBody, "image/jpeg", pictureStatus));
        world->api.on("GET", "/pictures/old.jpg", FakeReply::raw(oldBytes, "image/jpeg"));

        // Created before the view sends its request, so the start screen's reply is counted when
        // it is handled.
        testsupport::HandledReplies handled;
        QPointer<LMROpenScreenView> view = LMROpenScreenView::instanceScreenView();
        // Hiding the start screen is what sends the request; the view is deleted straight after.
        view->hideOpenScreen();
        // The view may go long before the answers come; they reach only the cache and the file.
        delete view;
        // Waits until the /startup/openscreen reply has been handled, then checks it was a plain
        // GET with no query and carried the user-agent, "lumora" and x-requested-with headers.
        QVERIFY(handled.waitFor(1, "/startup/openscreen"));
        const auto request = world->api.last("/startup/openscreen");
        QCOMPARE(request.method, QString("GET"));
        QVERIFY(request.query.isEmpty());
        QVERIFY(!request.header("user-agent").isEmpty());
        QVERIFY(request.header("lumora").startsWith("ak="));
        QCOMPARE(request.header("x-requested-with"), QString("XMLHttpRequest"));
        // The picture request is awaited only in rows where it must happen. flush and
        // waitForDownloads then let any picture download and save finish.
        if (fetches) QVERIFY(world->api.waitFor(1, "/pictures/next.jpg"));
        world->flush();
        waitForDownloads();
        // next.jpg is downloaded exactly once when expected, and old.jpg never, even when the
        // reply names the picture already on disk.
        QCOMPARE(world->api.count("/pictures/next.jpg"), fetches ? 1 : 0);
        QCOMPARE(world->api.count("/pictures/old.jpg"), 0);

        // Read once for the "old" case. The other cases poll with TRY_VERIFY because the record
        // changes only after the asynchronous reply or download.
        const auto record = storedRecord();
        if (expectRecord == "new") {
            TRY_VERIFY(storedRecord() && storedRecord()->name == "灯塔");
            QCOMPARE(storedRecord()->author, QString("雾屿画师"));
            QCOMPARE(storedPicture(), pictureBody);
        } else if (expectRecord == "old") {
            QVERIFY(record);
            QCOMPARE(record->name, QString("旧图"));
            QCOMPARE(storedPicture(), oldBytes);
        } else {
            // The flush request may be answered before the start screen's one.
            TRY_VERIFY(!storedRecord());
            QCOMPARE(storedPicture(), oldBytes); // the file stays on disk
        }
    }

    // A reply with an empty image removes the stored record. The launch already showing keeps its
    // text, and the next launch falls back to the default name and author.
    void aRemovedRecordShowsTheDefaultsAtTheNextLaunch() {
        storeRecord("http://pictures.test/a.jpg", "晨雾", "画师 A");
        world->api.on("GET", "/startup/openscreen",
                      FakeReply::json(QByteArray(R"({"code":1,"data":{"image":""}})")));
        std::unique_ptr<LMROpenScreenView> first(LMROpenScreenView::instanceScreenView());
        first->hideOpenScreen();
        QCOMPARE(first->nameLabel()->text(), QString("晨雾")); // this launch still shows what it had
        // Polls because the request sent by hideOpenScreen is answered asynchronously.
        TRY_VERIFY(!storedRecord());
        std::unique_ptr<LMROpenScreenView> next(LMROpenScreenView::instanceScreenView());
        next->loadInfo();
        QCOMPARE(next->nameLabel()->text(), QString("daz"));
        QCOMPARE(next->authorLabel()->text(), QString("by 雾屿"));
    }
};

LUMORA_TEST(OpenScreenTest)
#include "tst_open_screen.moc"
