/*
 * Exercises LMRSavePictureAlertView, the chooser that saves either the picture already on screen
 * (SD) or a downloaded full picture (HD). It remembers the choice under KeySavePictureType, with 1
 * for SD and 2 for HD. Each test gets a fresh home, fake services whose photo library records save
 * requests and can fail them, a fake API, a manual scheduler and a window with a navigation
 * controller. The chooser, tips and loading overlays are direct children of the navigation
 * controller's view, and shown<T>() finds them. Time moves only through advance(), and widgets go
 * away only after flushDeletes(), so QPointer checks follow both.
 */
#include "ShellTestKit.h"
#include "support/Patience.h"

#include "core/LMRConstant.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/Geometry.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "shell/LMRCommonLoadingView.h"
#include "shell/LMRSavePictureAlertView.h"
#include "shell/LMRTipView.h"
#include "support/FakeApi.h"
#include "support/FakeServices.h"
#include "support/Pictures.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using shellkit::flushDeletes;
using testsupport::FakeReply;

namespace {
// Expected texts of the success and failure tips, also used by the HD loading overlay for its
// final message.
const QString kSaved = QStringLiteral("保存成功\n(๑•ᴗ•๑)");
const QString kFailed = QStringLiteral("保存失败\n(｡•ˇ‸ˇ•｡)");

QVariant storedChoice() {
    // An invalid QVariant means no choice has ever been stored.
    return UserDefaultsManager::valueForKey(LMRConstant::KeySavePictureType);
}
} // namespace

class SavePictureTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshHome> home;
    std::unique_ptr<testsupport::FakeServices> services;
    std::unique_ptr<testsupport::FakeApi> api;
    platform::Window* window = nullptr;
    platform::NavigationController* navigation = nullptr;

    // A chooser over the navigation controller's view, as the album viewer adds it.
    QPointer<LMRSavePictureAlertView> open(const QImage& sd = {}, const QString& hd = {}) {
        // The chooser's defaults are an empty picture and an empty HD address. The returned
        // QPointer turns null once the chooser is deleted, which the tests use to detect
        // dismissal.
        auto* chooser = LMRSavePictureAlertView::instanceView();
        chooser->setSdImage(sd);
        chooser->setHdDownloadURL(hd);
        chooser->setParent(navigation->view());
        chooser->show();
        return chooser;
    }
    QWidget* host() const { return navigation->view(); }
    template <class T> QList<T*> shown() const {
        // Only direct children are searched, so widgets nested inside the chooser or an overlay
        // are not counted.
        return host()->findChildren<T*>(Qt::FindDirectChildrenOnly);
    }
    void advance(int ms) { platform::Scheduler::instance().advance(ms); }

private slots:
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        services = std::make_unique<testsupport::FakeServices>();
        api = std::make_unique<testsupport::FakeApi>();
        // Resetting before switching to manual keeps timers left by an earlier test from firing in
        // this one.
        platform::Scheduler::instance().reset();
        platform::Scheduler::instance().setManual(true, 1'000'000);
        window = new platform::Window;
        navigation = new platform::NavigationController(new platform::ViewController);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }
    void cleanup() {
        // Five seconds let any remaining animations and timed dismissals end before the window is
        // deleted. No HD download may still be running after that.
        advance(5000);
        flushDeletes();
        delete window;
        TRY_COMPARE(platform::ImageLoader::shared().downloader().activeCount(), 0);
        platform::Scheduler::instance().reset();
        platform::Scheduler::instance().setManual(false);
        api.reset();
        services.reset();
        home.reset();
    }

    // A stored 1 ticks SD, and 2 or the text "2" ticks HD. No stored value or an unknown value
    // such as 7 ticks nothing.
    void openingTicksTheRememberedChoice_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("sdTick");
        QTest::addColumn<bool>("hdTick");
        QTest::newRow("first use") << QVariant() << false << false;
        QTest::newRow("SD") << QVariant(1) << true << false;
        QTest::newRow("HD") << QVariant(2) << false << true;
        QTest::newRow("HD as text") << QVariant("2") << false << true;
        QTest::newRow("unknown") << QVariant(7) << false << false;
    }
    void openingTicksTheRememberedChoice() {
        QFETCH(QVariant, stored);
        QFETCH(bool, sdTick);
        QFETCH(bool, hdTick);
        if (stored.isValid()) UserDefaultsManager::saveValue(stored, LMRConstant::KeySavePictureType);
        auto chooser = open();
        QCOMPARE(!chooser->sdSelected()->isHidden(), sdTick);
        QCOMPARE(!chooser->hdSelected()->isHidden(), hdTick);
        // The chooser covers the whole screen.
        QCOMPARE(chooser->geometry(), platform::Screen::bounds());

        // It springs in: transparent, the buttons below the screen, then in place within 0.3 s.
        const QRect rest = platform::frame(chooser->actionView());
        // rest is taken at once, while the button panel still sits below the screen. After the
        // animation the panel's geometry must equal it.
        QVERIFY(platform::ViewAnimation::isAnimating(chooser));
        QCOMPARE(chooser->actionView()->y(), platform::Screen::height());
        // 320 ms covers the 0.3 s spring-in with a small margin.
        advance(320);
        QVERIFY(!platform::ViewAnimation::isAnimating(chooser));
        QCOMPARE(platform::alpha(chooser), 1.0);
        QCOMPARE(chooser->actionView()->geometry(), rest);
        // The panel rests flush with the screen's bottom edge, since QRect::bottom() is height
        // minus one.
        QCOMPARE(rest.bottom(), platform::Screen::height() - 1);
    }

    void sdSavesThePictureOnScreen() {
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // An HD address is given but never answered, so an API count of 0 shows that SD downloads
        // nothing.
        auto chooser = open(picture, api->baseUrl() + "/img/never.jpg");
        advance(320);
        QTest::mouseClick(chooser->sdBtn(), Qt::LeftButton);

        QCOMPARE(services->photoLibrary->saveRequests, QList<QImage>({picture}));
        // The tip cannot appear during the click because the library answers on a later turn.
        QVERIFY(shown<LMRTipView>().isEmpty()); // only once the library has answered
        TRY_COMPARE(shown<LMRTipView>().size(), 1);
        const auto tips = shown<LMRTipView>();
        QCOMPARE(tips.first()->content(), kSaved);
        QCOMPARE(tips.first()->type(), int(LMRTipTypeSuccess));
        // Choosing SD stores 1.
        QCOMPARE(storedChoice().toInt(), 1);
        QCOMPARE(api->count(), 0);

        // It fades out over 0.2 s and goes; a second tap meanwhile does nothing.
        QTest::mouseClick(chooser->sdBtn(), Qt::LeftButton);
        // A second tap while fading out must not save again.
        QCOMPARE(services->photoLibrary->saveRequests.size(), 1);
        // After 100 ms of the 0.2 s fade the chooser still exists. After 220 ms in total it is
        // gone.
        advance(100);
        flushDeletes();
        QVERIFY(chooser);
        advance(120);
        flushDeletes();
        QVERIFY(!chooser);

        // The next chooser ticks SD, the choice just stored.
        auto next = open();
        QVERIFY(!next->sdSelected()->isHidden());
        QVERIFY(next->hdSelected()->isHidden());
    }

    // With no picture loaded, the failure tip shows without a write. When the library refuses, one
    // write is attempted and nothing is saved.
    void sdTellsAFailureAsAFailure_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("writes");
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QTest::newRow("picture not loaded") << QImage() << false << 0;
        QTest::newRow("library refuses") << picture << true << 1;
    }
    void sdTellsAFailureAsAFailure() {
        QFETCH(QImage, picture);
        QFETCH(bool, refused);
        QFETCH(int, writes);
        services->photoLibrary->failSaves = refused;
        auto chooser = open(picture);
        QTest::mouseClick(chooser->sdBtn(), Qt::LeftButton);
        TRY_COMPARE(shown<LMRTipView>().size(), 1);
        QCOMPARE(shown<LMRTipView>().first()->content(), kFailed);
        QCOMPARE(shown<LMRTipView>().first()->type(), int(LMRTipTypeFailure));
        QCOMPARE(services->photoLibrary->saveRequests.size(), writes);
        QVERIFY(services->photoLibrary->saved.isEmpty());
    }

    void hdDownloadsTheFullPictureThenSavesIt() {
        // A 600×400 blue JPEG whose reply is delayed by 100 ms, so the loading overlay can be seen
        // at 0% first.
        const QByteArray bytes = testsupport::jpeg(Qt::blue, 600, 400, true);
        FakeReply reply = FakeReply::raw(bytes, "image/jpeg");
        reply.delayMs = 100;
        api->on("GET", "/img/p_w600_h400_s99.jpg", reply);
        auto chooser = open(QImage(), api->baseUrl() + "/img/p_w600_h400_s99.jpg");
        advance(320);
        QTest::mouseClick(chooser->hdBtn(), Qt::LeftButton);

        // The choice is stored at once, before the picture arrives.
        QCOMPARE(storedChoice().toInt(), 2);
        const auto overlays = shown<LMRCommonLoadingView>();
        QCOMPARE(overlays.size(), 1);
        QPointer<LMRCommonLoadingView> loading = overlays.first();
        // The overlay starts with "0%", without the decimal that progress updates carry.
        QCOMPARE(loading->tipLabel()->text(), QString("0%"));
        QVERIFY(loading->loadingView()->isAnimating());

        TRY_COMPARE(services->photoLibrary->saveRequests.size(), 1);
        // The picture is saved at its full 600×400 size.
        QCOMPARE(services->photoLibrary->saveRequests.first().size(), QSize(600, 400));
        QVERIFY(testsupport::looksLike(services->photoLibrary->saveRequests.first(), Qt::blue));
        QCOMPARE(api->last().method, QString("GET"));
        QCOMPARE(api->last().path, QString("/img/p_w600_h400_s99.jpg"));
        // The result replaces the last percentage, stays 1.4 s, then springs out.
        TRY_COMPARE(loading->tipLabel()->text(), kSaved); // the library answers on a later turn
        // The result text stays for 1.4 s, after which 320 ms of spring-out removes the overlay.
        advance(1400);
        flushDeletes();
        QVERIFY(loading);
        advance(320);
        flushDeletes();
        QVERIFY(!loading);
    }

    // A 404 reply and a body that is not a picture fail before any write. When the library
    // refuses, one write is attempted.
    void aFailedHdSaveShowsTheFailure_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("writes");
        QTest::newRow("404") << FakeReply::raw("missing", "text/plain", 404) << false << 0;
        QTest::newRow("not a picture") << FakeReply::raw("<html>", "text/html") << false << 0;
        QTest::newRow("library refuses")
            << FakeReply::raw(testsupport::jpeg(Qt::blue, 60, 40, true), "image/jpeg") << true << 1;
    }
    void aFailedHdSaveShowsTheFailure() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, refused);
        QFETCH(int, writes);
        services->photoLibrary->failSaves = refused;
        // Storing 1 first shows that HD's choice of 2 is stored even when the save fails.
        UserDefaultsManager::saveValue(1, LMRConstant::KeySavePictureType);
        api->on("GET", "/img/gone.jpg", reply);
        auto chooser = open(QImage(), api->baseUrl() + "/img/gone.jpg");
        QTest::mouseClick(chooser->hdBtn(), Qt::LeftButton);
        // value(0) gives null when no overlay was shown, and the QVERIFY below then fails.
        QPointer<LMRCommonLoadingView> loading = shown<LMRCommonLoadingView>().value(0);
        QVERIFY(loading);
        TRY_COMPARE(loading->tipLabel()->text(), kFailed);
        QCOMPARE(services->photoLibrary->saveRequests.size(), writes);
        QVERIFY(services->photoLibrary->saved.isEmpty());
        QCOMPARE(storedChoice().toInt(), 2);
    }

    void cancelStoresNothingAndKeepsTheTick() {
        // Cancel closes the chooser within 220 ms. It stores nothing, saves nothing and shows no
        // tip, and the next chooser still ticks HD.
        UserDefaultsManager::saveValue(2, LMRConstant::KeySavePictureType);
        auto chooser = open(QImage(4, 4, QImage::Format_RGB32));
        QTest::mouseClick(chooser->cancelBtn(), Qt::LeftButton);
        advance(220);
        flushDeletes();
        QVERIFY(!chooser);
        QCOMPARE(storedChoice().toInt(), 2);
        QVERIFY(services->photoLibrary->saveRequests.isEmpty());
        QVERIFY(shown<LMRTipView>().isEmpty());
        QVERIFY(!open()->hdSelected()->isHidden());
    }

    // Each row starts from HD, set with 2. A choice of 1 ticks SD and stores 1, and 2 keeps HD. A
    // choice of 0 hides both ticks but stores nothing. 3 and -1 change nothing, so HD stays ticked
    // and 2 stays stored.
    void handleSelectedImage_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("sdTick");
        QTest::addColumn<bool>("hdTick");
        QTest::addColumn<int>("stored");
        QTest::newRow("SD") << 1 << true << false << 1;
        QTest::newRow("HD") << 2 << false << true << 2;
        QTest::newRow("neither") << 0 << false << false << 2;
        QTest::newRow("other") << 3 << false << true << 2;
        QTest::newRow("negative") << -1 << false << true << 2;
    }
    void handleSelectedImage() {
        QFETCH(int, choice);
        QFETCH(bool, sdTick);
        QFETCH(bool, hdTick);
        QFETCH(int, stored);
        auto chooser = open();
        // Sets a known starting state of HD ticked and 2 stored.
        chooser->handleSelectedImage(2);
        chooser->handleSelectedImage(choice);
        QCOMPARE(!chooser->sdSelected()->isHidden(), sdTick);
        QCOMPARE(!chooser->hdSelected()->isHidden(), hdTick);
        QCOMPARE(storedChoice().toInt(), stored);
    }

    // Progress is shown as a percentage with one decimal, for example 1 of 3 bytes giving "33.3%".
    // An unknown size (-1) or a size of zero gives an empty text rather than a division.
    void progressTexts_data() {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<QString>("text");
        QTest::newRow("quarter") << qint64(512) << qint64(2048) << "25.0%";
        QTest::newRow("third") << qint64(1) << qint64(3) << "33.3%";
        QTest::newRow("all") << qint64(2048) << qint64(2048) << "100.0%";
        QTest::newRow("unknown size") << qint64(100) << qint64(-1) << "";
        QTest::newRow("zero size") << qint64(0) << qint64(0) << "";
    }
    void progressTexts() {
        QFETCH(qint64, received);
        QFETCH(qint64, expected);
        QFETCH(QString, text);
        QCOMPARE(LMRSavePictureAlertView::progressText(received, expected), text);
    }

    // Saves two screenshots: the chooser at rest with HD ticked, and a loading overlay showing
    // 25%.
    void theScreenshot() {
        UserDefaultsManager::saveValue(2, LMRConstant::KeySavePictureType);
        open();
        advance(320);
        testsupport::saveScreenshot(window, "save-picture-chooser");
        auto* loading = LMRCommonLoadingView::instanceCommonLoadingView();
        loading->setParent(host());
        loading->show("25.0%");
        // 300 ms let the overlay finish appearing before the capture.
        advance(300);
        testsupport::saveScreenshot(window, "save-picture-progress");
        loading->removeFromSuperview();
        // Removing the overlay must stop its spinner.
        QVERIFY(!loading->loadingView()->isAnimating());
    }
};

LUMORA_TEST(SavePictureTest)
#include "tst_save_picture.moc"
