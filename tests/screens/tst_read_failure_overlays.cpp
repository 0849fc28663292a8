/*
 * Checks that when a screen's read fails while the window's loading overlay waits, the overlay
 * shows the failure words and stays legible as long as a tip does, then fades and is deleted. Each
 * data row sets up one read against fake server failures, opens the screen that makes it, and then
 * drives the manual scheduler. The overlay's text and look are checked just before
 * `LMRTipView::kStayMs` ends and again after the fade. A `QPointer` observes the deletion.
 */
#include "ScreensTestKit.h"
#include "support/Patience.h"

#include "community/LMRTicketAddressViewController.h"
#include "platform/base/Scheduler.h"
#include "shell/LMRSharedView.h"
#include "shell/LMRTipView.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/ScreenRegistry.h"
#include "support/TestRegistry.h"

#include <QPointer>

using testsupport::FakeReply;

namespace {

// What a screen reads while its overlay waits, and fails.
enum class Read { StoredAddress, ImportedAddress, CardPicture };

} // namespace

// Lets the `Read` enum travel through QTest data columns and `QFETCH`.
Q_DECLARE_METATYPE(Read)

// A read that fails while an overlay waits for it ends the overlay with its
// words, which stay as long as a tip does, as those of every other failure
// an overlay tells: there to be read.
class ReadFailureOverlaysTest : public QObject {
    Q_OBJECT
    std::unique_ptr<screenskit::World> w;

    // Finds the loading overlay among the window's children, or null when none is up.
    LMRWindowLoadingView* overlay() const { return w->window->findChild<LMRWindowLoadingView*>(); }
    // Moves the manual clock, then sends deferred deletes at once, so an overlay freed by
    // `deleteLater()` in a timer is really gone and a `QPointer` to it reads null.
    void advance(qint64 ms) {
        platform::Scheduler::instance().advance(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    // Each row starts in a fresh world with a user signed in, so the address reads are made for an
    // account.
    void init() {
        w = std::make_unique<screenskit::World>();
        w->signIn("AK-ME", 7);
    }
    void cleanup() { w.reset(); }

    // The two address reads share the same expected words; the picture read has its own.
    void aReadFailureStaysAsLongAsATip_data() {
        QTest::addColumn<Read>("read");
        QTest::addColumn<QString>("words");
        QTest::newRow("the address editor's stored address") << Read::StoredAddress << "获取失败";
        QTest::newRow("the prize form's address import") << Read::ImportedAddress << "获取失败";
        QTest::newRow("the share card's picture") << Read::CardPicture << "获取图片失败";
    }
    void aReadFailureStaysAsLongAsATip() {
        QFETCH(Read, read);
        QFETCH(QString, words);
        // Both failures are set up for every row; each row triggers only the read it names.
        w->api.on("GET", "/user/shippingAddress", FakeReply::json(QByteArray("{}"), 500));
        w->api.on("GET", "/picture.jpg", FakeReply::raw("missing", "text/plain", 404));
        switch (read) {
        case Read::StoredAddress:
            w->nav->pushViewController(shell::ScreenRegistry::make("LMRShippingAddressViewController"),
                                       false);
            break;
        // The prize form is built with a model whose id and name it needs; clicking the head
        // cell's button starts the address import.
        case Read::ImportedAddress: {
            auto* form = qobject_cast<LMRTicketAddressViewController*>(shell::ScreenRegistry::make(
                "LMRTicketAddressViewController", {{"model", QVariantMap{{"id", "3"}, {"name", "画集"}}}}));
            QVERIFY(form);
            w->nav->pushViewController(form, false);
            QVERIFY(form->headCell());
            form->headCell()->gouBtn()->click();
            break;
        }
        case Read::CardPicture: {
            auto* screen = new platform::ViewController;
            w->nav->pushViewController(screen, false);
            LMRSharedView* panel = LMRSharedView::instanceLMRSharedView();
            panel->showOver(screen);
            panel->wechatFriendImageURL(w->url("/picture.jpg"), QString(), "text", LMRShareTypePicture);
            advance(800); // the panel is up
            panel->wechatFriendTap();
            break;
        }
        }
        // Held as a `QPointer` so the last check can see that the overlay was deleted, not merely
        // hidden.
        QPointer<LMRWindowLoadingView> shown = overlay();
        QVERIFY(shown);
        // Waits, because the failure arrives through the network after the screen has asked.
        TRY_COMPARE(shown->tipLabel()->text(), words);
        // An overlay carrying a graphics effect is taken as fading, so "legible" means present,
        // visible and drawn with no effect.
        const auto legible = [&] { return shown && shown->isVisible() && !shown->graphicsEffect(); };
        QVERIFY(legible());
        // Stops 20 ms short of the tip's stay, when the words must still be shown unchanged.
        advance(LMRTipView::kStayMs - 20);
        QVERIFY2(legible(), "the words still stay");
        QCOMPARE(shown->tipLabel()->text(), words);
        // The remaining 20 ms of the stay, 150 ms of fade and 20 ms to spare; by then the overlay
        // has been deleted.
        advance(20 + 150 + 20); // the stay and the fade
        QVERIFY(!shown);
    }
};

LUMORA_TEST(ReadFailureOverlaysTest)
#include "tst_read_failure_overlays.moc"
