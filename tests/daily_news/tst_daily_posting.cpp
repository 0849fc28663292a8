/*
 * Drives the daily upload screen and the post composer against a fake API and a fake photo picker,
 * then checks what reaches the post endpoint and how each screen reacts to the answer. Every test
 * gets a new dailykit::World from init, whose fake API accepts posts with code 1 unless a test
 * registers another reply. showUpload builds the upload screen by name through the screen
 * registry, passing the picture bytes and text, and pushes it. signIn sets the session user's post
 * count, so a test can check that it grows by one. Tests tap buttons, wait on the fake API, and
 * compare the recorded multipart parts, tips, loading views and stored counts.
 */
#include "DailyTestKit.h"
#include "support/Patience.h"

#include "platform/base/Images.h"

#include "core/LMRConstant.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "daily_news/LMRDailyPostView.h"
#include "daily_news/LMRDailyUploadViewController.h"
#include "platform/base/Geometry.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/LMRCommonLoadingView.h"
#include "shell/LMRTipView.h"
#include "shell/ScreenRegistry.h"
#include "support/TestRegistry.h"

using dailykit::FakeReply;
using testsupport::RecordedRequest;

namespace {
// One path serves both to register fake replies and to look up recorded requests, so the two
// cannot drift apart.
const QString kPost = QStringLiteral("/Daily/post");
// A field of a multipart body.
QString field(const RecordedRequest& r, const QString& name) {
    for (const auto& p : r.parts)
        if (p.name == name) return QString::fromUtf8(p.data);
    return QStringLiteral("<none>");
}
QByteArray picture(int w, int h) {
    // A single-colour JPEG, so only its size matters: 100×200 gives a height ratio of 2, and 50×25
    // gives 0.5.
    return testsupport::jpeg(QColor("#5BC0DE"), w, h);
}
} // namespace

// Posting a picture with a text: the posting screen and the composer.
class DailyPostingTest : public QObject {
    Q_OBJECT
    std::unique_ptr<dailykit::World> w;
    // Cleared in cleanup before the world is dropped, so no test can reach a screen left from an
    // earlier one.
    LMRDailyUploadViewController* upload = nullptr;

    // The screen is pushed without animation, so it is the top controller as soon as this returns.
    void showUpload(const QByteArray& imageData, const QString& content = {}) {
        upload = qobject_cast<LMRDailyUploadViewController*>(shell::ScreenRegistry::make(
            "LMRDailyUploadViewController", {{"imageData", imageData}, {"content", content}}));
        QVERIFY(upload);
        w->nav->pushViewController(upload, false);
    }
    // The tests start from counts 4, 0 and 2 and expect exactly one more after a post is taken.
    static void signIn(qint64 dailyCount) {
        kit::World::signIn("AK-P");
        Session::currentUser()->dailyCount = dailyCount;
    }
    // Gives -1 when no user record is stored, so a missing record can never equal an expected
    // count.
    static qint64 storedDailyCount() {
        const auto user = UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
        return user ? user->dailyCount : -1;
    }
    // Searches the whole window rather than the upload screen, so a tip shown after the screen was
    // popped is still found.
    QList<LMRTipView*> tips() const { return w->window->findChildren<LMRTipView*>(); }
    // Hidden loading views left in the tree do not count; only a visible one does.
    bool loadingShown() const {
        for (auto* l : w->window->findChildren<LMRCommonLoadingView*>())
            if (l->isVisible()) return true;
        return false;
    }

private slots:
    void init() {
        w = std::make_unique<dailykit::World>();
        // Later registrations for the same method and path replace this one, which is how the
        // failure tests install their replies.
        w->api.on("POST", kPost, FakeReply::json(QByteArray(R"({"code":1,"msg":"ok"})")));
    }
    void cleanup() {
        upload = nullptr;
        w.reset();
    }

    // With a 100×200 picture the image view is twice the screen width tall, and the given text,
    // trailing blank included, lands unchanged in the text view.
    void theScreenShowsThePictureAcrossTheScreen() {
        showUpload(picture(100, 200), "#cosplay# ");
        QCOMPARE(upload->imageViewConstraintsHeight(), 2.0 * platform::Screen::width());
        QCOMPARE(upload->textView()->text(), QString("#cosplay# "));
        QCOMPARE(upload->textView()->placeholder(), QString("说点什么吧 (,,• ₃ •,,)"));
        QVERIFY(upload->dailyBtnView()->isHidden());
        QVERIFY(upload->hidesBottomBarWhenPushed());
        QCOMPARE(upload->navigationItem()->rightBarButtonItem()->title(), QString("上传"));
        testsupport::saveScreenshot(w->window, "daily-upload");
    }

    // Bytes that do not decode as an image give a height of 0.
    void aPictureThatDoesNotDecodeHasNoHeight() {
        showUpload("not a picture");
        QCOMPARE(upload->imageViewConstraintsHeight(), 0.0);
    }

    // Whichever type button is tapped (0, 3 or 1), the request still carries type 4. Text is sent
    // exactly as typed, including an empty text and blanks alone.
    void uploadSendsTextTypeFourAndThePicture_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("typeTag");
        QTest::newRow("a text") << "今天的 #漫展#" << 0;
        QTest::newRow("empty") << "" << 3;
        QTest::newRow("blanks, sent as they are") << "   " << 1;
    }
    void uploadSendsTextTypeFourAndThePicture() {
        QFETCH(QString, text);
        QFETCH(int, typeTag);
        // Starting from 4, a taken post must leave both the session count and the stored count at
        // 5.
        signIn(4);
        const QByteArray jpeg = picture(30, 40);
        showUpload(jpeg);
        upload->textView()->setText(text);
        upload->dailyTap(typeTag);
        upload->uploadTap();
        // The loading view shows as soon as upload is tapped, before any answer arrives.
        QVERIFY(loadingShown());
        QVERIFY(w->api.waitForAnswered(1, kPost));
        // The token request to /user/atk goes out first, and only then the post.
        QCOMPARE(w->api.requests().first().path, QString("/user/atk"));
        const RecordedRequest sent = w->api.last(kPost);
        QCOMPARE(field(sent, "content"), text);
        QCOMPARE(field(sent, "type"), QString("4"));
        // Only the length of "t" is pinned, not its value.
        QVERIFY(field(sent, "t").size() == 32);
        // Exactly four parts: content, type, t and the picture file.
        QCOMPARE(sent.parts.size(), 4);
        const auto file = std::find_if(sent.parts.begin(), sent.parts.end(),
                                       [](const auto& p) { return p.name == "upfile"; });
        QVERIFY(file != sent.parts.end());
        QCOMPARE(file->fileName, QString("img.jpg"));
        QCOMPARE(file->contentType, QString("image/jpeg"));
        // The file part carries the same bytes the screen was given, under a fixed name and
        // content type.
        QCOMPARE(file->data, jpeg);

        // Taken: one more post counted, kept, the screen gone, the tip shown.
        QVERIFY(QTest::qWaitFor([this] { return w->nav->topViewController() == w->screen; },
                                testsupport::kPatienceMs));
        // On success the count rises in the session and in the stored record, the screen is popped
        // back to w->screen, and exactly one tip of type 1 replaces the loading view.
        QCOMPARE(Session::currentUser()->dailyCount, 5);
        QCOMPARE(storedDailyCount(), 5);
        QCOMPARE(tips().size(), 1);
        QCOMPARE(tips().first()->content(), QString("发布成功！"));
        QCOMPARE(tips().first()->type(), 1);
        QVERIFY(!loadingShown());
    }

    // Four ways a post can fail: a code 0 answer shows the server's msg, and the other three show
    // one fixed failure text. Every case ends on a tip of type 2.
    void aPostNotTakenKeepsTheScreen_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("shown");
        const QString failed = QStringLiteral("(•﹏•๑)发布失败！");
        QTest::newRow("code 0") << kPost << FakeReply::json(QByteArray(R"({"code":0,"msg":"不行"})"))
                                << "不行";
        QTest::newRow("not JSON") << kPost << FakeReply::raw("<html>", "text/html") << failed;
        QTest::newRow("refused token")
            << "/user/atk" << FakeReply::json(QByteArray(R"({"code":0,"msg":"请先登录"})")) << failed;
        QTest::newRow("dropped") << kPost << FakeReply{200, {}, "application/json", 0, true} << failed;
    }
    void aPostNotTakenKeepsTheScreen() {
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(QString, shown);
        signIn(4);
        // Registers the failing reply on the path under test, which replaces the accepting default
        // when that path is kPost.
        w->api.on("POST", path, reply);
        showUpload(picture(30, 40), "留着");
        upload->uploadTap();
        // Waits on the tip rather than the API, because the tip is the only visible end of every
        // failure row.
        QVERIFY(QTest::qWaitFor([this] { return !tips().isEmpty(); }, testsupport::kPatienceMs));
        QCOMPARE(tips().first()->content(), shown);
        QCOMPARE(tips().first()->type(), 2);
        // The screen stays on top with its text and picture kept, and the count stays at 4.
        QCOMPARE(w->nav->topViewController(), upload);
        QCOMPARE(upload->textView()->text(), QString("留着"));
        QVERIFY(!upload->imageData().isEmpty());
        QVERIFY(!loadingShown());
        QCOMPARE(Session::currentUser()->dailyCount, 4);
    }

    // The 300 ms delay lets the screen be popped while the post is still in flight. The answer
    // must still raise the count from 0 to 1.
    void aPostTakenAfterGoingBackStillCounts() {
        signIn(0);
        FakeReply slow = FakeReply::json(QByteArray(R"({"code":1})"));
        slow.delayMs = 300;
        w->api.on("POST", kPost, slow);
        // A controller is pushed below the upload screen, so the final check proves that the late
        // answer pops nothing further.
        auto* below = new platform::ViewController;
        w->nav->pushViewController(below, false);
        showUpload(picture(30, 40));
        upload->uploadTap();
        // waitFor only waits for the request to be sent; the pop must happen before it is
        // answered.
        QVERIFY(w->api.waitFor(1, kPost));
        w->nav->popViewController(false);
        // The popped screen is not touched again after this point.
        upload = nullptr;
        QVERIFY(w->api.waitForAnswered(1, kPost));
        QVERIFY(QTest::qWaitFor([] { return Session::currentUser()->dailyCount == 1; },
                                testsupport::kPatienceMs));
        QCOMPARE(w->nav->topViewController(), below);
    }

    // A movie answer leaves the picker open and the picture unchanged. The next picture answer
    // closes the picker, replaces the data, and sets the height to half the screen width for a
    // 50×25 picture.
    void aNewPickReplacesThePictureAndAMovieIsIgnored() {
        showUpload(picture(30, 40));
        upload->imageViewTap();
        w->services.photoPicker->answer(testsupport::FakePhotoPicker::movie());
        QVERIFY(w->services.photoPicker->open());
        w->services.photoPicker->answer(
            testsupport::FakePhotoPicker::picture(QImage::fromData(picture(50, 25))));
        QVERIFY(!w->services.photoPicker->open());
        QCOMPARE(QImage::fromData(upload->imageData()).size(), QSize(50, 25));
        QCOMPARE(upload->imageViewConstraintsHeight(), platform::Screen::width() / 2.0);
    }

    // The composer starts at type 1 with send disabled. It needs both a picture and text to enable
    // send. It sends the chosen type, restores its button after a failure, and after a success
    // raises the count from 2 to 3 and leaves its parent.
    void theComposerSendsItsType() {
        signIn(2);
        auto* host = shell::ScreenRegistry::make("LMRDailyPostView");
        w->nav->pushViewController(host, false);
        auto* composer = host->view()->findChild<LMRDailyPostView*>();
        QVERIFY(composer);
        QCOMPARE(composer->type(), 1);
        QVERIFY(!composer->sendBtn()->isEnabled());
        QCOMPARE(composer->textView()->placeholder(), QString("说点什么吧"));
        // Every type button shows its bundled icon.
        const auto buttons = composer->typeButtons();
        // Tags 1 to 4 map to buttons at indexes 0 to 3, and each button must show exactly the
        // bundled image that its tag names.
        for (int tag = 1; tag <= 4; ++tag) {
            const QImage icon = platform::Images::named(LMRDailyPostView::typeIconName(tag));
            QVERIFY2(!icon.isNull(), qPrintable(LMRDailyPostView::typeIconName(tag)));
            QCOMPARE(buttons[tag - 1]->image(), icon);
        }
        QCOMPARE(LMRDailyPostView::typeIconName(3), QString("daily-cos-icon"));
        testsupport::saveScreenshot(w->window, "daily-post-composer");

        composer->postImageViewTap();
        w->services.photoPicker->answer(
            testsupport::FakePhotoPicker::picture(QImage::fromData(picture(40, 40))));
        QVERIFY(!composer->imageData().isEmpty());
        composer->textView()->setText("周边到了");
        // Picking a picture alone is not enough; send becomes enabled only once text is set as
        // well.
        QVERIFY(composer->sendBtn()->isEnabled());
        composer->dailyTypeBtnTap(3);
        QCOMPARE(composer->type(), 3);

        // A failure first: the button comes back.
        w->api.on("POST", kPost, FakeReply::json(QByteArray(R"({"code":0})")));
        composer->sendBtnTap();
        // While a request is running the button reads 发布中 and is disabled. It comes back as 发布
        // once the failure answer arrives.
        QCOMPARE(composer->sendBtn()->title(), QString("发布中"));
        QVERIFY(!composer->sendBtn()->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return composer->sendBtn()->isEnabled(); }, testsupport::kPatienceMs));
        QCOMPARE(composer->sendBtn()->title(), QString("发布"));
        // The failed request still carried type 3, the type picked before sending.
        QCOMPARE(field(w->api.last(kPost), "type"), QString("3"));

        w->api.on("POST", kPost, FakeReply::json(QByteArray(R"({"code":1})")));
        composer->dailyTypeBtnTap(4);
        composer->sendBtnTap();
        QVERIFY(w->api.waitForAnswered(2, kPost));
        QCOMPARE(field(w->api.last(kPost), "type"), QString("4"));
        QCOMPARE(field(w->api.last(kPost), "content"), QString("周边到了"));
        // A QPointer turns null if the composer is deleted, so the checks below stay valid either
        // way.
        QPointer<LMRDailyPostView> alive(composer);
        QVERIFY(QTest::qWaitFor([] { return Session::currentUser()->dailyCount == 3; },
                                testsupport::kPatienceMs));
        // After 400 ms of scheduler time the composer is still attached. After 200 ms more, once
        // deferred deletes run, it must be deleted or detached.
        platform::Scheduler::instance().advance(400);
        QVERIFY(alive && alive->parentWidget());
        platform::Scheduler::instance().advance(200);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive || !alive->parentWidget());
    }

    // The frame is drawn turned by 12°: a point near the upright frame's top
    // left corner lies outside it, one beyond its right edge near the top
    // lies inside.
    void theComposerFrameIsTilted() {
        auto* host = shell::ScreenRegistry::make("LMRDailyPostView");
        w->nav->pushViewController(host, false);
        auto* composer = host->view()->findChild<LMRDailyPostView*>();
        LMRTiltedPictureFrame* frame = composer->postImageView();
        QCOMPARE(frame->angle(), 12.0);
        composer->postImageViewTap();
        w->services.photoPicker->answer(
            testsupport::FakePhotoPicker::picture(QImage::fromData(picture(40, 40))));
        QVERIFY(!frame->image().isNull());
        // The transparent ARGB image keeps alpha 0 wherever the frame draws nothing, so alpha
        // alone shows what the frame covers.
        QImage drawn(frame->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        frame->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        const QPointF c(frame->width() / 2.0, frame->height() / 2.0);
        const auto alphaAt = [&](double dx, double dy) {
            return qAlpha(drawn.pixel((c + QPointF(dx, dy)).toPoint()));
        };
        // The centre is covered whatever the angle, which anchors the two corner probes below.
        QCOMPARE(alphaAt(0, 0), 255);
        QCOMPARE(alphaAt(-77, -77), 0);  // inside an upright frame
        QCOMPARE(alphaAt(90, -60), 255); // outside an upright frame
    }

    // Sending without a picture keeps the button enabled and sends nothing, not even the token
    // request. waitForQuiet rules out a request that would arrive late.
    void theComposerWithoutAPictureSendsNothing() {
        signIn(2);
        auto* host = shell::ScreenRegistry::make("LMRDailyPostView");
        w->nav->pushViewController(host, false);
        auto* composer = host->view()->findChild<LMRDailyPostView*>();
        composer->textView()->setText("没有图");
        composer->sendBtnTap();
        QVERIFY(composer->sendBtn()->isEnabled());
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kPost) + w->api.count("/user/atk"), 0);
    }
};

// Registers the class as a test; the moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
LUMORA_TEST(DailyPostingTest)
#include "tst_daily_posting.moc"
