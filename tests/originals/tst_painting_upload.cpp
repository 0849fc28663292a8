/*
 * Drives the painting upload screen inside a test world whose API, platform services and alert
 * presenter are fakes, then checks what the screen shows and sends. Each test builds the screen
 * from picture bytes through showUpload, edits its text through type, taps upload and reads the
 * recorded requests. files and field split a multipart write into its file parts and its plain
 * fields. init signs a painter in with an original count of 4 and answers the token request, so a
 * successful upload shows as the count reaching 5.
 */
#include "OriginalsTestKit.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "originals/LMRUploadPaintingViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/ScreenRegistry.h"
#include "support/FakeApi.h"
#include "support/FakeServices.h"
#include "support/HandledReplies.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QBuffer>

using namespace originals_kit;
using testsupport::FakeReply;
using testsupport::jpeg;

class PaintingUploadTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    // Fake platform services; the tests reach its photo picker to see it opened and to answer it
    // with a movie or a picture.
    std::unique_ptr<testsupport::FakeServices> services;
    // Records the alerts shown, so a test can count them, read the last one and tap its buttons.
    std::unique_ptr<platform::RecordingAlertPresenter> alerts;
    // A QPointer, so a test can see the screen deleted once it has been popped.
    QPointer<LMRUploadPaintingViewController> screen;

    // The bytes are handed over before the push, so the screen has them when its view is loaded;
    // view() then forces that load.
    void showUpload(const QByteArray& bytes) {
        w->showScreen();
        screen = new LMRUploadPaintingViewController;
        screen->setImageData(bytes);
        w->nav->pushViewController(screen, false);
        QVERIFY(screen->view());
    }
    // As the user types: the whole text replaced.
    void type(const QString& text) {
        // Select all then Delete clears the text through key events, so the change reaches the
        // screen as typing and not as a direct set.
        platform::TextView* view = screen->textView();
        view->selectAll();
        QTest::keyClick(view, Qt::Key_Delete);
        // An empty text ends with the field cleared and nothing typed.
        if (!text.isEmpty()) QTest::keyClicks(view, text);
    }
    // A part with a file name counts as a file; the rest are plain fields.
    static QList<testsupport::MultipartPart> files(const testsupport::RecordedRequest& r) {
        QList<testsupport::MultipartPart> out;
        for (const auto& p : r.parts)
            if (!p.fileName.isEmpty()) out << p;
        return out;
    }
    // Looks first among the plain multipart fields and falls back to a parameter of the request,
    // so a value sent either way is found.
    static QString field(const testsupport::RecordedRequest& r, const QString& name) {
        for (const auto& p : r.parts)
            if (p.fileName.isEmpty() && p.name == name) return QString::fromUtf8(p.data);
        return r.param(name);
    }

private slots:
    // A fresh world, services and recorder for each test; the token endpoint answers kToken, since
    // the uploads here ask for a token first.
    void init() {
        w = std::make_unique<World>();
        services = std::make_unique<testsupport::FakeServices>();
        alerts = std::make_unique<platform::RecordingAlertPresenter>();
        kit::World::signIn("AK-UP");
        // Starts at 4 so that one success shows as 5.
        Session::currentUser()->originalNum = 4;
        w->api.on("POST", "/user/atk", FakeReply::json(kToken));
    }
    void cleanup() {
        alerts.reset();
        w.reset();
        services.reset();
    }

    // The preview keeps the picture's shape at the screen's width: a 100 by 100 picture gives 375,
    // so 1000 by 2000 gives 2000 / 1000 × 375 = 750, and the content height is that plus the
    // bottom view.
    void thePreviewIsAsWideAsTheScreen() {
        showUpload(jpeg(Qt::red, 1000, 2000));
        QCOMPARE(screen->title(), QString("上传原创"));
        QCOMPARE(screen->paintImageHeight(), 750);
        QCOMPARE(screen->contentHeight(), 750 + LMRUploadPaintingViewController::kBottomViewHeight);
        QCOMPARE(screen->textView()->placeholder(), QString("说点什么.."));
    }

    // Under a tall picture the text is below the screen's end: while the
    // painter types it is scrolled into view above the keyboard, and the
    // room kept for the keyboard goes with it.
    void theTextBeingTypedStaysAboveTheKeyboard() {
        showUpload(jpeg(Qt::red, 1000, 2000));
        // The field's place is read in window coordinates and the text is given focus, so the
        // window is first waited on to be active.
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
        platform::TextView* text = screen->textView();
        // True when the text view lies wholly inside the screen's view and, if a keyboard frame is
        // shown, ends above its top.
        const auto shownAboveTheKeyboard = [&] {
            const QRect field(text->mapTo(w->window, QPoint()), text->size());
            const QRect keyboard = platform::Keyboard::instance().frame();
            const QRect screenArea(screen->view()->mapTo(w->window, QPoint()), screen->view()->size());
            return screenArea.contains(field) && (keyboard.isEmpty() || field.bottom() < keyboard.top());
        };
        QVERIFY(!shownAboveTheKeyboard()); // below the end of the screen
        text->setFocus();
        TRY_VERIFY(platform::Keyboard::instance().isVisible());
        // The scroll runs on the platform scheduler, so it is moved on by advancing that clock
        // rather than by waiting.
        platform::Scheduler::instance().advance(400); // the scroll
        QVERIFY(shownAboveTheKeyboard());
        // While the keyboard is up the screen keeps room of exactly its height; once it hides the
        // room is back to 0.
        QCOMPARE(screen->keyboardRoom(), platform::Keyboard::kHeight);
        QTest::keyClicks(text, QStringLiteral("a cat"));
        QVERIFY(shownAboveTheKeyboard());
        text->clearFocus();
        TRY_VERIFY(!platform::Keyboard::instance().isVisible());
        QCOMPARE(screen->keyboardRoom(), 0);
    }

    // Bytes that do not decode as an image leave the preview at height 0.
    void bytesThatAreNoPictureGiveAnEmptyPreview() {
        showUpload("not a picture");
        QCOMPARE(screen->paintImageHeight(), 0);
    }

    // Upload stays off until the text is non-empty: a single blank turns it on, clearing the text
    // turns it off again.
    void uploadWaitsForAText() {
        showUpload(jpeg(Qt::red, 100, 100));
        QVERIFY(!screen->rightItem()->isEnabled());
        type(" ");
        QVERIFY(screen->rightItem()->isEnabled()); // blanks count
        type("");
        QVERIFY(!screen->rightItem()->isEnabled());
    }

    void aPaintingIsSentAsOneMultipartWrite() {
        const QByteArray bytes = jpeg(Qt::blue, 300, 200);
        w->api.on("POST", "/user/uploadPicture", FakeReply{200, "{\"code\":1}", "application/json", 200});
        showUpload(bytes);
        type(" spring #art# ");
        screen->uploadTap();
        // Off while the upload is under way, and back on after the answer.
        QVERIFY(!screen->rightItem()->isEnabled());
        QVERIFY(w->api.waitForAnswered(1, "/user/uploadPicture"));
        const auto upload = w->api.last("/user/uploadPicture");
        // Exactly one token request, and it is the request just before the upload.
        QCOMPARE(w->api.count("/user/atk"), 1);
        QCOMPARE(w->api.requests().value(w->api.requests().size() - 2).path, QString("/user/atk"));
        QCOMPARE(upload.method, QString("POST"));
        // The picture goes as the only file part, byte for byte as handed to the screen.
        const auto sent = files(upload);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].name, QString("upfile"));
        QCOMPARE(sent[0].fileName, QString("img.jpg"));
        QCOMPARE(sent[0].contentType, QString("image/jpeg"));
        QCOMPARE(sent[0].data, bytes);
        // The text is sent as typed, with the blanks at both ends kept; a t field is sent as well
        // and must not be empty.
        QCOMPARE(field(upload, "content"), QString(" spring #art# "));
        QVERIFY(!field(upload, "t").isEmpty());

        // On success one alert with a single button appears, and both the painter's count and
        // archivedPaintings() move from 4 to 5.
        TRY_COMPARE(alerts->count(), 1);
        QCOMPARE(alerts->last().message, QString("上传成功"));
        QCOMPARE(alerts->last().buttons, QStringList{"确定"});
        QVERIFY(screen->rightItem()->isEnabled());
        QCOMPARE(Session::currentUser()->originalNum, qint64(5));
        QCOMPARE(archivedPaintings(), qint64(5));

        // Tapping the button pops the screen 100 scheduler ticks later: at 99 it is still on top,
        // one more tick leaves only the root.
        QVERIFY(alerts->tap("确定"));
        platform::Scheduler::instance().advance(99);
        QCOMPARE(w->nav->topViewController(), screen.data());
        platform::Scheduler::instance().advance(1);
        TRY_COMPARE(w->nav->viewControllers().size(), 1);
    }

    // The picker opens without editing. A movie is refused, leaving the picker open and the 100 by
    // 100 preview at 375; a 200 by 400 picture closes it, gives 400 / 200 × 375 = 750 and replaces
    // the bytes with a JPEG of the same size.
    void aRepickReplacesPreviewAndBytes() {
        showUpload(jpeg(Qt::red, 100, 100));
        screen->paintingTap();
        QVERIFY(services->photoPicker->open());
        QCOMPARE(services->photoPicker->presentations.last().allowsEditing, false);
        services->photoPicker->answer(testsupport::FakePhotoPicker::movie());
        QVERIFY(services->photoPicker->open()); // a movie is not taken
        QCOMPARE(screen->paintImageHeight(), 375);

        QImage portrait(200, 400, QImage::Format_RGB32);
        portrait.fill(Qt::green);
        services->photoPicker->answer(testsupport::FakePhotoPicker::picture(portrait));
        TRY_VERIFY(!services->photoPicker->open());
        QCOMPARE(screen->paintImageHeight(), 750);
        QImage sent;
        QVERIFY(sent.loadFromData(screen->imageData(), "JPG"));
        QCOMPARE(sent.size(), QSize(200, 400));

        w->api.on("POST", "/user/uploadPicture", FakeReply::json(QByteArray("{\"code\":1}")));
        type("x");
        screen->uploadTap();
        QVERIFY(w->api.waitForAnswered(1, "/user/uploadPicture"));
        // The upload carries the repicked bytes, not the first ones.
        QCOMPARE(files(w->api.last("/user/uploadPicture")).value(0).data, screen->imageData());
    }

    // tokenPath is the path whose reply is replaced, so the last row fails the token request
    // instead of the upload. A refusal with a reason shows that reason; the other failures show
    // the one generic text.
    void failuresShowTheirTextAndEnableUploadAgain_data() {
        QTest::addColumn<QString>("tokenPath");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << "/user/uploadPicture"
                                 << FakeReply::json(
                                        testsupport::envelope(QJsonValue(), 0, "今日上传已达上限"))
                                 << "今日上传已达上限";
        QTest::newRow("refused without a reason")
            << "/user/uploadPicture" << FakeReply::json(testsupport::envelope(QJsonValue(), 0, ""))
            << "糟了，上传失败！";
        QTest::newRow("dropped") << "/user/uploadPicture" << FakeReply{200, {}, "application/json", 0, true}
                                 << "糟了，上传失败！";
        QTest::newRow("not JSON") << "/user/uploadPicture" << FakeReply::raw("<html>", "text/html")
                                  << "糟了，上传失败！";
        QTest::newRow("token refused")
            << "/user/atk" << FakeReply::json(testsupport::envelope(QJsonValue(), 0, "no"))
            << "糟了，上传失败！";
    }
    void failuresShowTheirTextAndEnableUploadAgain() {
        QFETCH(QString, tokenPath);
        QFETCH(FakeReply, reply);
        QFETCH(QString, shown);
        w->api.on("POST", tokenPath, reply);
        showUpload(jpeg(Qt::red, 100, 100));
        type("x");
        screen->uploadTap();
        // The loading view shows the uploading text first, then the failure text; no alert
        // appears, the button is on again, archivedPaintings() reads -1 rather than the 5 a
        // success leaves, and the screen stays on top.
        auto* loading = w->nav->view()->findChild<LMRWindowLoadingView*>();
        QVERIFY(loading);
        QCOMPARE(loading->tipLabel()->text(), QString("上传中"));
        TRY_COMPARE(loading->tipLabel()->text(), shown);
        QVERIFY(screen->rightItem()->isEnabled());
        QCOMPARE(alerts->count(), 0);
        QCOMPARE(archivedPaintings(), qint64(-1));
        QCOMPARE(w->nav->topViewController(), screen.data());
    }

    // With no picture bytes the upload fails before any request: neither a token nor an upload is
    // asked for.
    void withoutPictureBytesTheUploadFailsAndSendsNothing() {
        w->api.on("POST", "/user/uploadPicture", FakeReply::json(QByteArray("{\"code\":1}")));
        showUpload(QByteArray());
        type("x");
        screen->uploadTap();
        auto* loading = w->nav->view()->findChild<LMRWindowLoadingView*>();
        QVERIFY(loading);
        TRY_COMPARE(loading->tipLabel()->text(), QString("糟了，上传失败！"));
        QVERIFY(screen->rightItem()->isEnabled());
        QCOMPARE(w->api.count("/user/atk") + w->api.count("/user/uploadPicture"), 0);
    }

    // waitFor, not waitForAnswered: the screen is popped while the delayed reply is still out. The
    // success still raises archivedPaintings() to 5, but no alert is shown.
    void aSuccessAfterTheScreenHasGoneStillCounts() {
        w->api.on("POST", "/user/uploadPicture", FakeReply{200, "{\"code\":1}", "application/json", 300});
        showUpload(jpeg(Qt::red, 100, 100));
        type("x");
        screen->uploadTap();
        QVERIFY(w->api.waitFor(1, "/user/uploadPicture"));
        w->nav->popViewController(false);
        TRY_VERIFY(!screen);
        TRY_COMPARE(archivedPaintings(), qint64(5));
        QCOMPARE(alerts->count(), 0);
    }

    // The registry builds the screen from named parameters, here the bytes in base64, which come
    // back as the same bytes; the unique_ptr owns the screen because it is never pushed.
    void registeredWithBase64Bytes() {
        const QByteArray bytes = jpeg(Qt::red, 100, 50);
        std::unique_ptr<platform::ViewController> made(shell::ScreenRegistry::make(
            "LMRUploadPaintingViewController", {{"imageData", QString::fromLatin1(bytes.toBase64())}}));
        auto* upload = qobject_cast<LMRUploadPaintingViewController*>(made.get());
        QVERIFY(upload);
        QCOMPARE(upload->imageData(), bytes);
    }

    void screenshot() {
        w->servePicture("/img/x.jpg", Qt::white, 1, 1);
        showUpload(jpeg(QColor("#5BC0DE"), 750, 600));
        screen->textView()->setText("窗边的猫 #猫#");
        testsupport::saveScreenshot(w->window, "painting-upload");
    }
};

LUMORA_TEST(PaintingUploadTest)
#include "tst_painting_upload.moc"
