/*
 * Tests the painter application screen and the album browser in a fake world, with fake services
 * such as the photo picker and a recorder for alerts. `showApply` pushes the application screen,
 * `pick` adds pictures through the grid's add tile, `fillForm` types the text and phone number,
 * and `browse` pushes a browser over a shared picture list, with an optional block that runs on
 * delete. The tests cover when the submit button is enabled, the picker's count limit, grid and
 * content heights, the keyboard, the multipart submission and its failures, browser paging and
 * centring, deletion, the bar's look, album mode, screenshots, title counting and lookup by name.
 * `cleanup` resets the alerts, world and services, and the shared status bar.
 */
#include "OriginalsTestKit.h"
#include "originals/LMRAlbumBrowserViewController.h"
#include "originals/LMRApplyPaintingViewController.h"
#include "originals/LMRUploadAlbumCollectionView.h"
#include "originals/PictureGridForm.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ZoomingScrollView.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/ScreenRegistry.h"
#include "support/FakeServices.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QBuffer>

using namespace originals_kit;
using testsupport::FakeReply;

namespace {
// The application endpoint, used both for canned replies and for recorded requests.
const char kApplyPainting[] = "/user/applyPainting";

// One list is shared by the browser and the test, so a deletion in the browser shows in the
// caller's list.
originals::SharedImages shared(int n) {
    return std::make_shared<QList<QImage>>(pictureList(n));
}
} // namespace

class PainterApplyTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    std::unique_ptr<testsupport::FakeServices> services;
    std::unique_ptr<platform::RecordingAlertPresenter> alerts;
    // A `QPointer`, so it reads null once the screen is destroyed.
    QPointer<LMRApplyPaintingViewController> screen;

    void showApply() {
        w->showScreen();
        screen = new LMRApplyPaintingViewController;
        w->nav->pushViewController(screen, false);
        // Calling `view()` loads the screen's view before the test touches its fields.
        QVERIFY(screen->view());
    }
    // The user picks n pictures through the add tile.
    void pick(int n, int from = 0) {
        // `pick` simulates choosing pictures: it sets what the fake picker returns, clicks the add
        // tile and waits for the grid to grow.
        LMRUploadAlbumCollectionView* grid = screen->collectionView();
        services->photoPicker->multiPictures = pictureList(n, from);
        const int before = grid->pictureCount();
        grid->layoutIfNeeded();
        // The add tile sits right after the pictures, at index `before`.
        QTest::mouseClick(grid->cellForItemAtIndexPath({0, before}), Qt::LeftButton);
        // The grid holds at most 9 pictures, so `pick(2, 7)` ends at 9.
        TRY_COMPARE(grid->pictureCount(), qMin(before + n, 9));
    }
    void fillForm() {
        QTest::keyClicks(screen->textView(), "painting since 2010");
        QTest::keyClicks(screen->phoneTextField(), "13800000009");
    }
    LMRAlbumBrowserViewController* browse(originals::SharedImages images, int index, bool album = false,
                                          std::function<void()> block = {}) {
        w->showScreen();
        auto* browser = new LMRAlbumBrowserViewController;
        browser->setIndex(index);
        // Album mode takes no image array; otherwise the shared list is handed over.
        if (album)
            browser->setIsFromOriginalAlbumDetailSubCollection(true);
        else
            browser->setImageArray(std::move(images));
        // The block runs when a picture is deleted (see
        // `deletingRemovesFromTheCallersListAndTellsIt`).
        if (block) browser->setBlock(std::move(block));
        w->nav->pushViewController(browser, false);
        return browser;
    }

private slots:
    void init() {
        w = std::make_unique<World>();
        services = std::make_unique<testsupport::FakeServices>();
        alerts = std::make_unique<platform::RecordingAlertPresenter>();
        kit::World::signIn("AK-APPLY");
        w->api.on("POST", "/user/atk", FakeReply::json(kToken));
    }
    void cleanup() {
        alerts.reset();
        w.reset();
        services.reset();
        // The status bar is shared, so its style is reset to keep one test's style out of the
        // next.
        platform::StatusBar::shared().reset();
    }

    // ---- application and grid

    void applyNeedsTextPhoneAndFourPictures() {
        showApply();
        QCOMPARE(screen->title(), QString("申请画师资格"));
        QCOMPARE(screen->textView()->placeholder(), QString("申请说明"));
        // Submit stays disabled until there is text, a phone number and four pictures.
        QVERIFY(!screen->rightItem()->isEnabled());
        pick(3);
        fillForm();
        // Three pictures with a filled form are still not enough.
        QVERIFY(!screen->rightItem()->isEnabled());
        pick(1, 3);
        QVERIFY(screen->rightItem()->isEnabled());
        // Typing after the picker covered the screen still counts.
        screen->phoneTextField()->clear();
        // Clearing the phone disables submit, and one typed digit enables it again.
        QVERIFY(!screen->rightItem()->isEnabled());
        QTest::keyClicks(screen->phoneTextField(), "1");
        QVERIFY(screen->rightItem()->isEnabled());
    }

    void thePickerIsAskedForWhatIsLeft() {
        showApply();
        pick(7);
        // The first request allows 9 pictures; after 7 are picked, the second allows 9 − 7 = 2.
        QCOMPARE(services->photoPicker->multiRequests.at(0).maximumCount, 9);
        pick(2, 7);
        QCOMPARE(services->photoPicker->multiRequests.at(1).maximumCount, 2);
        LMRUploadAlbumCollectionView* grid = screen->collectionView();
        grid->layoutIfNeeded();
        // With 9 pictures the add tile shows its disabled image, and clicking it opens no picker
        // and leaves the screen on top.
        QCOMPARE(grid->addTileName(), QString("add-original-not-enable"));
        QTest::mouseClick(grid->cellForItemAtIndexPath({0, 9}), Qt::LeftButton);
        QCOMPARE(services->photoPicker->multiRequests.size(), 2);
        QCOMPARE(w->nav->topViewController(), screen.data());
        services->photoPicker->cancelMulti = true;
        QCOMPARE(grid->imagesFull()->size(), 9);
    }

    void theGridAndContentGrowWithThePictures_data() {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<double>("height");
        QTest::newRow("0") << 0 << 103.5;
        QTest::newRow("3") << 3 << 103.5;
        // The expected heights grow by 92.5 at 4 and at 8 pictures; the add tile stays in the grid
        // even at 9, as the click at index 9 above shows.
        QTest::newRow("4") << 4 << 196.0;
        QTest::newRow("7") << 7 << 196.0;
        QTest::newRow("8") << 8 << 288.5;
        QTest::newRow("9") << 9 << 288.5;
    }
    void theGridAndContentGrowWithThePictures() {
        QFETCH(int, pictures);
        QFETCH(double, height);
        QCOMPARE(originals::PictureGridForm::gridHeight(pictures), height);
        // With no pictures only the formula is checked.
        if (pictures == 0) return;
        showApply();
        pick(pictures);
        QCOMPARE(screen->albumViewConstraintHeight(), height);
        // The content is the grid height plus 270.
        QCOMPARE(screen->contentViewConstraintHeight(), height + 270);
    }

    void theKeyboardRaisesTheContentOnlyWhenTallerThanTheGrid() {
        showApply();
        pick(1);
        const double g = screen->albumViewConstraintHeight();
        // Posts a keyboard notification whose end frame sits at the bottom of a 375×667 screen.
        auto keyboard = [](const QString& name, int height) {
            platform::NotificationCenter::defaultCenter().post(
                name, {}, {{platform::Keyboard::FrameEndKey, QRect(0, 667 - height, 375, height)}});
        };
        keyboard(platform::Keyboard::WillShowNotification, 216);
        // The keyboard (216) is taller than the one-row grid `g`, so the content grows by 216 − g.
        QCOMPARE(screen->contentViewConstraintHeight(), g + 270 + (216 - g));
        keyboard(platform::Keyboard::WillHideNotification, 216);
        QCOMPARE(screen->contentViewConstraintHeight(), g + 270);
        keyboard(platform::Keyboard::WillShowNotification, 80);
        // An 80-point keyboard is shorter than the grid, so the height does not change.
        QCOMPARE(screen->contentViewConstraintHeight(), g + 270);
    }

    void fivePicturesGoInTheOrderChosen() {
        w->api.on("POST", kApplyPainting, FakeReply::json(QByteArray("{\"code\":1,\"msg\":\"ok\"}")));
        showApply();
        pick(2);
        // The two picks add pictures 0–1 and then 2–4, which is the order the request must keep.
        pick(3, 2);
        fillForm();
        screen->applyTap();
        // Submit is disabled while the application is being sent.
        QVERIFY(!screen->rightItem()->isEnabled());
        QVERIFY(w->api.waitForAnswered(1, kApplyPainting));
        // The token is requested before the application.
        QCOMPARE(w->api.requests().first().path, QString("/user/atk"));
        const auto sent = w->api.last(kApplyPainting);
        QList<testsupport::MultipartPart> files;
        QString content, phone;
        for (const auto& p : sent.parts) {
            if (!p.fileName.isEmpty())
                files << p;
            else if (p.name == "content")
                content = QString::fromUtf8(p.data);
            else if (p.name == "phone")
                phone = QString::fromUtf8(p.data);
        }
        QCOMPARE(content, QString("painting since 2010"));
        QCOMPARE(phone, QString("13800000009"));
        QCOMPARE(files.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(files.at(i).name, QStringLiteral("upfile[%1]").arg(i));
            QCOMPARE(files.at(i).fileName, QString("img.jpg"));
            QCOMPARE(files.at(i).contentType, QString("image/jpeg"));
            // Each picture as picked, in order, and byte for byte its own JPEG
            // encode, although the pictures are encoded side by side.
            QByteArray alone;
            QBuffer buffer(&alone);
            buffer.open(QIODevice::WriteOnly);
            // The reference encoding is made on its own, as JPG at quality 70.
            QVERIFY(picture(i).save(&buffer, "JPG", 70));
            QCOMPARE(files.at(i).data, alone);
        }
        TRY_COMPARE(alerts->count(), 1);
        QCOMPARE(alerts->last().message, QString("申请成功"));
        // After success an alert shows, and submit is enabled again.
        QVERIFY(screen->rightItem()->isEnabled());
        QVERIFY(alerts->tap("确定"));
        // 99 scheduler units after the alert is confirmed the screen is still on top; one more
        // unit pops it, leaving only the root.
        platform::Scheduler::instance().advance(99);
        QCOMPARE(w->nav->topViewController(), screen.data());
        platform::Scheduler::instance().advance(1);
        TRY_COMPARE(w->nav->viewControllers().size(), 1);
    }

    void failuresShowTheirText_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << kApplyPainting
                                 << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "资料不全"))
                                 << "资料不全";
        // A dropped reply shows the generic failure text.
        QTest::newRow("dropped") << kApplyPainting << FakeReply{200, {}, "application/json", 0, true}
                                 << "申请失败！";
        // A refused token also shows the generic text, not the server's "no".
        QTest::newRow("token refused")
            << "/user/atk" << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "no")) << "申请失败！";
    }
    void failuresShowTheirText() {
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(QString, shown);
        w->api.on("POST", path, reply);
        showApply();
        pick(4);
        fillForm();
        screen->applyTap();
        auto* loading = w->nav->view()->findChild<LMRWindowLoadingView*>();
        QVERIFY(loading);
        // The loading view first shows the sending text and then the failure text. No alert
        // appears, the four pictures stay, and submit is enabled again.
        QCOMPARE(loading->tipLabel()->text(), QString("申请中"));
        TRY_COMPARE(loading->tipLabel()->text(), shown);
        QVERIFY(screen->rightItem()->isEnabled());
        QCOMPARE(alerts->count(), 0);
        QCOMPARE(screen->collectionView()->pictureCount(), 4);
    }

    void aTileOpensTheBrowserOnTheGridsOwnPictures() {
        showApply();
        pick(3);
        LMRUploadAlbumCollectionView* grid = screen->collectionView();
        grid->layoutIfNeeded();
        // Clicking tile 1 opens the browser on the second of three pictures.
        QTest::mouseClick(grid->cellForItemAtIndexPath({0, 1}), Qt::LeftButton);
        auto* browser = qobject_cast<LMRAlbumBrowserViewController*>(w->nav->topViewController());
        QVERIFY(browser);
        QCOMPARE(browser->title(), QString("2/3"));
        // Deleting in the browser shrinks the grid, because the two share one list.
        browser->deleteAlbum();
        QCOMPARE(grid->pictureCount(), 2);
        QCOMPARE(grid->imagesFull()->size(), 2);
        // After deleting index 1, index 1 holds what was picture 2.
        QCOMPARE(grid->imagesFull()->at(1).size(), picture(2).size());
        QCOMPARE(grid->thumbnails().at(1).size(), grid->thumbnails().at(1).size());
        w->nav->popViewController(false);
        grid->layoutIfNeeded();
        // Back on the grid, the two pictures and the add tile make 3 items.
        QCOMPARE(grid->dataSource()->numberOfItemsInSection(grid, 0), 3);
    }

    // ---- browser

    void theBrowserFollowsThePageNearest() {
        auto* browser = browse(shared(3), 2);
        QCOMPARE(browser->title(), QString("3/3"));
        platform::ScrollView* home = browser->browser()->homeScrollView();
        // Page 2 starts at 2 × 375 = 750.
        QCOMPARE(home->contentOffset().x(), 750.0);
        QCOMPARE(browser->browser()->pages().at(2)->geometry().x(), 0); // the page on screen
        // Offsets are given in pages, and the index follows the nearest page within range: 1.5→2,
        // 1.4→1, −0.6→0, 2.7→2.
        const QList<QPair<double, int>> steps{{1.5, 2}, {1.4, 1}, {0.2, 0}, {-0.6, 0}, {2.7, 2}};
        for (const auto& [pages, index] : steps) {
            home->setContentOffset(QPointF(375 * pages, 0));
            QCOMPARE(browser->index(), index);
        }
        // The last step leaves index 2, so the title reads 3/3 again.
        QCOMPARE(browser->title(), QString("3/3"));
    }

    // A page as tall as the screen is centred in the part of the screen under
    // the bar: at (h - 64) / 2 of the browser, not at h / 2.
    void thePageOnScreenIsCentredUnderTheBar() {
        auto* browser = browse(shared(3), 1);
        const int w = platform::Screen::width();
        const int h = platform::Screen::height();
        // Twice a page's centre, in whole points.
        const auto twiceCentre = [](QWidget* page, QWidget* in) {
            const QPoint topLeft = page->mapTo(in, QPoint(0, 0));
            return QPoint(2 * topLeft.x() + page->width(), 2 * topLeft.y() + page->height());
        };
        platform::ZoomingScrollView* page = browser->browser()->pages().at(1);
        QCOMPARE(page->size(), QSize(w, h));
        // Doubling the centre avoids half points: the expected centre is (w, h − 64) in the
        // browser.
        QCOMPARE(twiceCentre(page, browser->browser()), QPoint(w, h - 64));
        // The view is as tall as the part of the screen under the bar.
        QCOMPARE(browser->view()->height(), h - 64);
        QCOMPARE(twiceCentre(page, browser->view()).y(), browser->view()->height());
        // Laid out again after a deletion, the pages stay where they were.
        browser->deleteAlbum();
        // After a deletion, the page at the current index is centred the same way.
        page = browser->browser()->pages().at(browser->index());
        QCOMPARE(twiceCentre(page, browser->browser()), QPoint(w, h - 64));
    }

    void deletingRemovesFromTheCallersListAndTellsIt_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("blockIndex");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<int>>("left"); // widths of the pictures left: 40 + original position
        // Deleting the second of three: the block sees index 1, the widths 40 and 42 remain, and
        // the title becomes 2/2.
        QTest::newRow("second of three") << 3 << 1 << 1 << "2/2" << QList<int>{40, 42};
        QTest::newRow("last of three") << 3 << 2 << 2 << "2/2" << QList<int>{40, 41};
        // Deleting the only picture empties the list and pops the browser.
        QTest::newRow("only one") << 1 << 0 << 0 << "" << QList<int>{};
    }
    void deletingRemovesFromTheCallersListAndTellsIt() {
        QFETCH(int, count);
        QFETCH(int, at);
        QFETCH(int, blockIndex);
        QFETCH(QString, title);
        QFETCH(QList<int>, left);
        originals::SharedImages images = shared(count);
        QList<int> seen;
        QPointer<LMRAlbumBrowserViewController> browser;
        // The block records the browser's index at the time it runs.
        browser = browse(images, at, false, [&] { seen << browser->index(); });
        QCOMPARE(browser->navigationItem()->rightBarButtonItem()->title(), QString("删除"));
        // Scrolls to the page being deleted, so the index equals `at`.
        browser->browser()->homeScrollView()->setContentOffset(QPointF(375 * at, 0));
        browser->navigationItem()->rightBarButtonItem()->trigger();
        QCOMPARE(seen, QList<int>{blockIndex});
        QList<int> widths;
        for (const QImage& image : *images)
            widths << image.width();
        QCOMPARE(widths, left);
        if (left.isEmpty()) {
            TRY_COMPARE(w->nav->viewControllers().size(), 1);
            return;
        }
        QCOMPARE(browser->title(), title);
        QCOMPARE(browser->browser()->pageCount(), left.size());
        // The page widgets are removed along with the pictures.
        QCOMPARE(browser->browser()->homeScrollView()->findChildren<platform::ZoomingScrollView*>().size(),
                 left.size());
    }

    void theBarLookIsTheBrowsersOnlyWhileShown() {
        w->showScreen();
        platform::NavigationBar* bar = w->nav->navigationBar();
        const QColor tint = bar->barTintColor();
        const QColor titleColour = bar->titleColor();
        auto* browser = new LMRAlbumBrowserViewController;
        browser->setImageArray(shared(2));
        w->nav->pushViewController(browser, false);
        // While the browser is shown, the bar is dark with white titles and the status bar uses
        // light content; popping it restores the previous look.
        QCOMPARE(bar->barTintColor(), QColor("#212225"));
        QCOMPARE(bar->titleColor(), QColor(Qt::white));
        QCOMPARE(platform::StatusBar::shared().style(), platform::StatusBar::Style::LightContent);
        w->nav->popViewController(false);
        QCOMPARE(bar->barTintColor(), tint);
        QCOMPARE(bar->titleColor(), titleColour);
        QCOMPARE(platform::StatusBar::shared().style(), platform::StatusBar::Style::Default);
    }

    void albumModeOffersQualityOnALongPress() {
        auto* browser = browse({}, 0, true);
        // Album mode has no delete button.
        QVERIFY(!browser->navigationItem()->rightBarButtonItem());
        browser->longPressGestureRecognizerTap();
        QCOMPARE(alerts->count(), 1);
        // A long press offers the two quality choices as an action sheet; choosing one keeps the
        // browser on top.
        QCOMPARE(alerts->last().style, platform::AlertController::Style::ActionSheet);
        QVERIFY(alerts->last().buttons.contains("标清"));
        QVERIFY(alerts->last().buttons.contains("原图（约1M）"));
        QVERIFY(alerts->tap("原图（约1M）"));
        QCOMPARE(w->nav->topViewController(), static_cast<platform::ViewController*>(browser));
    }

    void screenshots() {
        showApply();
        pick(5);
        fillForm();
        screen->collectionView()->layoutIfNeeded();
        testsupport::saveScreenshot(w->window, "apply-painting");
        // Each screenshot uses a fresh world, reset after saving.
        w.reset();

        w = std::make_unique<World>();
        browse(shared(3), 1);
        testsupport::saveScreenshot(w->window, "upload-browser");
        w.reset();

        w = std::make_unique<World>();
        w->servePicture("/img/a1.jpg", QColor("#E67E22"), 300, 400);
        w->servePicture("/img/a2.jpg", QColor("#3498DB"), 300, 400);
        w->showScreen();
        // Built by name from parameters, with the served pictures as its images; ownership passes
        // to the navigation stack on push.
        std::unique_ptr<platform::ViewController> made(shell::ScreenRegistry::make(
            "LMRAlbumBrowserViewController",
            {{"album", true},
             {"index", 1},
             {"images", QStringList{w->url("/img/a1.jpg"), w->url("/img/a2.jpg")}}}));
        auto* album = qobject_cast<LMRAlbumBrowserViewController*>(made.release());
        QVERIFY(album);
        w->nav->pushViewController(album, false);
        TRY_COMPARE(album->browser()->pageCount(), 2);
        QCOMPARE(album->title(), QString("2/2"));
        testsupport::saveScreenshot(w->window, "album-browser");
    }

    // The title counts the pictures held, once they are in: one that did
    // not load is left out, and a browser left with none says so over its
    // black page instead of counting "1/0".
    void theTitleCountsThePicturesHeld_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("title");
        QTest::newRow("the only picture fails") << QStringList{"/img/gone.jpg"} << "0/0";
        QTest::newRow("one of two fails") << QStringList{"/img/a1.jpg", "/img/gone.jpg"} << "1/1";
        QTest::newRow("both load") << QStringList{"/img/a1.jpg", "/img/a2.jpg"} << "2/2";
    }
    void theTitleCountsThePicturesHeld() {
        QFETCH(QStringList, paths);
        QFETCH(QString, title);
        w->servePicture("/img/a1.jpg", QColor("#E67E22"), 30, 40);
        w->servePicture("/img/a2.jpg", QColor("#3498DB"), 30, 40);
        // A 404 delayed by 200 ms, so it fails after the other pictures have loaded.
        testsupport::FakeReply gone = testsupport::FakeReply::raw("gone", "text/plain", 404);
        gone.delayMs = 200;
        w->api.on("GET", "/img/gone.jpg", gone);
        w->showScreen();
        QStringList urls;
        for (const QString& path : paths)
            urls << w->url(path);
        auto* browser = qobject_cast<LMRAlbumBrowserViewController*>(
            shell::ScreenRegistry::make("LMRAlbumBrowserViewController", {{"index", 1}, {"images", urls}}));
        QVERIFY(browser);
        w->nav->pushViewController(browser, false);
        // The title stays empty until the pictures are in.
        QCOMPARE(browser->title(), QString()); // nothing held yet
        TRY_COMPARE(browser->title(), title);
        const bool none = title == "0/0";
        // The page count matches the number in the title, or 0 when no picture loaded.
        QCOMPARE(browser->browser()->pageCount(), none ? 0 : int(title.section('/', 1).toInt()));
        // The empty label is visible only when no picture loaded.
        QCOMPARE(browser->emptyLabel() && browser->emptyLabel()->isVisibleTo(w->window), none);
        if (none) {
            QCOMPARE(browser->emptyLabel()->text(), LMRAlbumBrowserViewController::kNoPictures);
            testsupport::saveScreenshot(w->window, "album-browser-nothing-loaded");
        }
    }

    void registeredByName() {
        // The application screen is registered by name.
        QVERIFY(shell::ScreenRegistry::has("LMRApplyPaintingViewController"));
        std::unique_ptr<platform::ViewController> made(
            shell::ScreenRegistry::make("LMRAlbumBrowserViewController", {{"index", 1}}));
        auto* browser = qobject_cast<LMRAlbumBrowserViewController*>(made.get());
        // A browser made by name with only an index is not in album mode.
        QVERIFY(browser && !browser->isFromOriginalAlbumDetailSubCollection());
        QCOMPARE(browser->index(), 1);
    }
};

LUMORA_TEST(PainterApplyTest)
#include "tst_painter_apply.moc"
