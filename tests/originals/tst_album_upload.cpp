/*
 * Exercises the screen for uploading an original album: its initial form, the rule that enables
 * the upload item, the grid height as pictures are added, the count stepper, layout driven by the
 * keyboard, and the alert that pops the screen. Pictures come from the fake photo picker in
 * FakeServices, whose list pick fills before clicking the grid's add tile. Text changes and
 * keyboard moves are posted as notifications on the default centre. Each test builds a fresh World
 * and fake services, shows a base screen and pushes the upload screen over it without animation.
 */
#include "OriginalsTestKit.h"
#include "originals/LMRUploadAlbumCollectionView.h"
#include "originals/LMRUploadAlbumViewController.h"
#include "originals/PictureGridForm.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "shell/ScreenRegistry.h"
#include "support/FakeServices.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using namespace originals_kit;

namespace {
// Side of one grid tile; every expected grid height is built from it.
double t() {
    return LMRUploadAlbumCollectionView::tileSide();
}
// Posts the text-change notification the screen listens for, with no sender.
void textChanged() {
    platform::NotificationCenter::defaultCenter().post(platform::TextView::TextDidChangeNotification, {});
}
// Posts a keyboard notification whose end frame sits at the bottom of a 375 by 667 window, height
// tall; for example, 300 gives a frame starting at y 367.
void keyboard(const QString& name, int height) {
    platform::NotificationCenter::defaultCenter().post(
        name, {}, {{platform::Keyboard::FrameEndKey, QRect(0, 667 - height, 375, height)}});
}
} // namespace

class AlbumUploadTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    std::unique_ptr<testsupport::FakeServices> services;
    // A QPointer, so a screen deleted after a pop reads as null instead of dangling.
    QPointer<LMRUploadAlbumViewController> screen;

    // The base screen is shown first so the upload screen is pushed on top of it; the alert test
    // relies on this when it expects one controller left after the pop.
    void showUpload() {
        w->showScreen();
        screen = new LMRUploadAlbumViewController;
        w->nav->pushViewController(screen, false);
        QVERIFY(screen->view());
    }
    // The user picks n pictures through the add tile.
    void pick(int n) {
        LMRUploadAlbumCollectionView* grid = screen->uploadAlbumCollectionView();
        // The picker returns n pictures built from n and the count already held. The add tile sits
        // at index before, right after the last picture.
        services->photoPicker->multiPictures = pictureList(n, grid->pictureCount());
        const int before = grid->pictureCount();
        grid->layoutIfNeeded();
        QTest::mouseClick(grid->cellForItemAtIndexPath({0, before}), Qt::LeftButton);
        // The grid holds at most nine pictures, so a pick past that stops at 9.
        TRY_COMPARE(grid->pictureCount(), qMin(before + n, 9));
    }

private slots:
    void init() {
        w = std::make_unique<World>();
        services = std::make_unique<testsupport::FakeServices>();
    }
    void cleanup() {
        w.reset();
        services.reset();
    }

    // The upload item starts disabled and the grid starts one tile side plus 16 high.
    void theFormIsBuilt() {
        showUpload();
        QCOMPARE(screen->title(), QString("上传原创画集"));
        QVERIFY(!w->nav->isNavigationBarHidden());
        QVERIFY(screen->hidesBottomBarWhenPushed());
        QCOMPARE(screen->rightItem()->title(), QString("上传"));
        QVERIFY(!screen->rightItem()->isEnabled());
        QCOMPARE(screen->textView()->placeholder(), QString("说点什么.."));
        QCOMPARE(screen->textView()->textColor(), QColor("#787878"));
        QCOMPARE(screen->stepper()->minimumValue(), 0.0);
        QCOMPARE(screen->stepper()->maximumValue(), 3.0);
        QCOMPARE(screen->albumViewConstraintHeight(), t() + 16);
    }

    // Upload is enabled only with more than three pictures and some text, in either order; two
    // blanks count as text.
    void uploadNeedsATextAndMoreThanThreePictures_data() {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typedFirst");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("3 and a text") << 3 << "album" << false << false;
        QTest::newRow("4 and no text") << 4 << "" << false << false;
        QTest::newRow("4 then a text") << 4 << "album" << false << true;
        QTest::newRow("a text then 4") << 4 << "album" << true << true;
        QTest::newRow("blanks and 9") << 9 << "  " << true << true;
    }
    void uploadNeedsATextAndMoreThanThreePictures() {
        QFETCH(int, pictures);
        QFETCH(QString, text);
        QFETCH(bool, typedFirst);
        QFETCH(bool, enabled);
        showUpload();
        if (typedFirst) QTest::keyClicks(screen->textView(), text);
        pick(pictures);
        if (!typedFirst) QTest::keyClicks(screen->textView(), text);
        QCOMPARE(screen->rightItem()->isEnabled(), enabled);
        // "上传" sends nothing and leaves the screen where it is.
        screen->rightItem()->trigger();
        // Even when enabled, triggering the item sends no request and leaves the screen on top.
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);
        QCOMPARE(w->nav->topViewController(), screen.data());
    }

    // Zero to three pictures fill one row; a second row is expected from four and a third from
    // eight.
    void theGridGrowsARowAtFourAndAtEight_data() {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("rows"); // extra rows over the one of 0 to 3 pictures
        QTest::newRow("3") << 3 << 0;
        QTest::newRow("4") << 4 << 1;
        QTest::newRow("7") << 7 << 1;
        QTest::newRow("8") << 8 << 2;
        QTest::newRow("9") << 9 << 2;
    }
    void theGridGrowsARowAtFourAndAtEight() {
        QFETCH(int, pictures);
        QFETCH(int, rows);
        showUpload();
        pick(pictures);
        // Each extra row adds one tile side plus 5. For example, with a side of 100, eight
        // pictures give 100 + 16 + 2 × 105 = 326, and the content is 240 taller than that.
        const double g = t() + 16 + rows * (t() + 5);
        QCOMPARE(screen->albumViewConstraintHeight(), g);
        QCOMPARE(screen->contentViewConstraintHeight(), g + 240);
    }

    // Each click hits the centre of the increment rect once the stepper has its hinted size. The
    // count shows whole numbers, and the fourth click stays at the maximum of 3.
    void theStepperShowsWholeNumbersFromZeroToThree() {
        showUpload();
        platform::Stepper* stepper = screen->stepper();
        stepper->resize(stepper->sizeHint());
        QCOMPARE(screen->albumCount()->text(), QString("0"));
        QStringList shown;
        for (int i = 0; i < 4; ++i) {
            QTest::mouseClick(stepper, Qt::LeftButton, {}, stepper->incrementRect().center());
            shown << screen->albumCount()->text();
        }
        QCOMPARE(shown, (QStringList{"1", "2", "3", "3"}));
        QTest::mouseClick(stepper, Qt::LeftButton, {}, stepper->decrementRect().center());
        QCOMPARE(screen->albumCount()->text(), QString("2"));
    }

    // A keyboard shorter than the grid leaves the content height alone, while a hide adds 30 to
    // the starting height. A taller keyboard adds the amount by which it exceeds the grid. While
    // another screen covers this one, keyboard and text notifications are ignored; after the pop
    // they apply again.
    void theKeyboardMovesTheContentOnlyWhenTallerThanTheGrid() {
        showUpload();
        pick(4);
        const double g = screen->albumViewConstraintHeight();
        QCOMPARE(screen->contentViewConstraintHeight(), g + 240);
        keyboard(platform::Keyboard::WillShowNotification, int(g) - 10);
        QCOMPARE(screen->contentViewConstraintHeight(), g + 240);
        keyboard(platform::Keyboard::WillHideNotification, int(g) - 10);
        QCOMPARE(screen->contentViewConstraintHeight(), g + 270);
        keyboard(platform::Keyboard::WillShowNotification, 300);
        QCOMPARE(screen->contentViewConstraintHeight(), g + 270 + (300 - g));
        // While covered the screen hears neither the keyboard nor the text views.
        w->nav->pushViewController(new platform::ViewController, false);
        keyboard(platform::Keyboard::WillHideNotification, 300);
        QCOMPARE(screen->contentViewConstraintHeight(), g + 270 + (300 - g));
        screen->textView()->setText("画集");
        textChanged();
        QVERIFY(!screen->rightItem()->isEnabled());
        w->nav->popViewController(false);
        keyboard(platform::Keyboard::WillHideNotification, 300);
        QCOMPARE(screen->contentViewConstraintHeight(), g + 270);
        textChanged();
        QVERIFY(screen->rightItem()->isEnabled());
    }

    void aTapWhileTheKeyboardShowsEndsEditing() {
        showUpload();
        // Focus only moves in an active window, so the test waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
        screen->textView()->setFocus();
        TRY_VERIFY(screen->textView()->hasFocus());
        TRY_VERIFY(platform::Keyboard::instance().isVisible());
        // A click on the screen's view, away from the text view, while the keyboard shows takes
        // focus from the text view.
        QTest::mouseClick(screen->view(), Qt::LeftButton, {}, QPoint(300, 600));
        TRY_VERIFY(!screen->textView()->hasFocus());
    }

    // Button 1 never pops the screen. Button 0 pops it after the scheduler advances 100, not at
    // 99, leaving only the base screen.
    void theFirstButtonOfAnAnsweredAlertPops() {
        showUpload();
        screen->alertViewClickedButtonAtIndex(1);
        platform::Scheduler::instance().advance(1000);
        QCOMPARE(w->nav->topViewController(), screen.data());
        screen->alertViewClickedButtonAtIndex(0);
        platform::Scheduler::instance().advance(99);
        QCOMPARE(w->nav->topViewController(), screen.data());
        platform::Scheduler::instance().advance(1);
        TRY_COMPARE(w->nav->viewControllers().size(), 1);
    }

    // Makes the screen from the registry, then shows one with five pictures and a text for the
    // screenshot.
    void registeredAndShown() {
        std::unique_ptr<platform::ViewController> made(
            shell::ScreenRegistry::make("LMRUploadAlbumViewController"));
        QVERIFY(qobject_cast<LMRUploadAlbumViewController*>(made.get()));
        showUpload();
        pick(5);
        screen->textView()->setText("夏天的一组画");
        screen->changeText();
        screen->uploadAlbumCollectionView()->layoutIfNeeded();
        testsupport::saveScreenshot(w->window, "album-upload");
    }
};

// Registers the class with the test runner; the moc include supplies the Q_OBJECT code for a class
// declared in a .cpp file.
LUMORA_TEST(AlbumUploadTest)
#include "tst_album_upload.moc"
