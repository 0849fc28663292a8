/*
 * Drives CommentThread directly, without detail screens, through a fake API in a World that init
 * makes fresh for each test. Rows cover reading comment objects, a cid sent back unchanged, the
 * request shape of each thread kind in kKinds, send outcomes and how a CommentBar shows them, the
 * photo loading view's life, the photo picker, failed pages, answers meant for a previous item and
 * answers that arrive after deletion. Most tests start from paintingThreadWithTwo, which loads a
 * first page of comments 12 and 11 and clears the log, so later counts see only the test's own
 * requests.
 */
#include "CommentsTestKit.h"
#include "community/CommentBar.h"
#include "platform/ui/TextView.h"

#include "shell/LMRCommonLoadingView.h"
#include "support/Patience.h"
#include "support/Pictures.h"
#include "support/TestRegistry.h"

using namespace comments;
using community::CommentSendOutcome;
using community::CommentThread;
using community::CommentThreadPolicy;
using testsupport::RecordedRequest;

namespace {

// A multipart body's field by name.
QString field(const RecordedRequest& r, const QString& name) {
    // Only parts without a file name count and the first match wins; a missing field gives an
    // empty string.
    for (const auto& part : r.parts)
        if (part.name == name && part.fileName.isEmpty()) return QString::fromUtf8(part.data);
    return {};
}

QList<LMRCommonLoadingView*> loadingViews(QWidget* over) {
    // findChildren searches recursively, so a loading view anywhere under the widget counts.
    return over->findChildren<LMRCommonLoadingView*>();
}

// The comment bar a screen puts under the thread: it shows how sends went.
community::CommentBar* barFor(CommentThread* t, QWidget* screenView) {
    // Parented to the screen view, which deletes it; callers that drop the pointer rely on it only
    // to show the send outcomes.
    return new community::CommentBar(t, {}, screenView);
}

// Order matters: the int kind column of eachKindSpeaksItsRequests indexes this array, 0 painting
// through 5 album.
const CommentThreadPolicy kKinds[] = {community::threads::painting,          community::threads::dailyDetail,
                                      community::threads::dailyQuickComment, community::threads::activity,
                                      community::threads::newsArticle,       community::threads::album};

} // namespace

class CommentThreadTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;

    // A painting thread holding the first page: comments 12 and 11.
    CommentThread* paintingThreadWithTwo() {
        // Returns null when the page did not end or did not give exactly two comments, so callers
        // must QVERIFY the result.
        w->api.on("GET", kPage, FakeReply::json(page(commentsFrom(12, 2))));
        CommentThread* t = w->thread(community::threads::painting);
        t->loadFirstPage();
        if (!World::pageEnds(t) || t->count() != 2) return nullptr;
        w->api.clearLog();
        return t;
    }

private slots:
    void init() { w = std::make_unique<World>(); }
    void cleanup() { w.reset(); }

    void readsCommentObjects_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("role");
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("quoteContent");

        // Only the exact text "painter" reads as role 1; "Painter" and "1" read 0; uid accepts a
        // number or text of digits, and other text reads 0.
        QTest::newRow("role painter")
            << QByteArray(R"({"role":"painter","uid":12})") << 1ll << 12ll << false << "";
        QTest::newRow("role Painter") << QByteArray(R"({"role":"Painter"})") << 0ll << 0ll << false << "";
        QTest::newRow("role text 1") << QByteArray(R"({"role":"1"})") << 0ll << 0ll << false << "";
        QTest::newRow("role empty, uid text of digits")
            << QByteArray(R"({"role":"","uid":"12"})") << 0ll << 12ll << false << "";
        QTest::newRow("role missing, uid text without digits")
            << QByteArray(R"({"uid":"abc"})") << 0ll << 0ll << false << "";
        // An empty object, a list, null and any text all give no quote; only the filled object of
        // the last row does.
        QTest::newRow("reply {}") << QByteArray(R"({"reply":{}})") << 0ll << 0ll << false << "";
        QTest::newRow("reply []") << QByteArray(R"({"reply":[]})") << 0ll << 0ll << false << "";
        QTest::newRow("reply null") << QByteArray(R"({"reply":null})") << 0ll << 0ll << false << "";
        QTest::newRow("reply empty text") << QByteArray(R"({"reply":""})") << 0ll << 0ll << false << "";
        QTest::newRow("reply a text") << QByteArray(R"({"reply":"x"})") << 0ll << 0ll << false << "";
        QTest::newRow("quote with empty image keeps its text")
            << QByteArray(
                   R"({"reply":{"uid":3,"nickname":"甲","content":"原话","image":"","role":"painter"}})")
            << 0ll << 0ll << true << "原话";
    }
    void readsCommentObjects() {
        QFETCH(QByteArray, json);
        // Built from the parsed object turned into a variant map, as the thread's pages are read.
        const LMRCommentModel c(QJsonDocument::fromJson(json).object().toVariantMap());
        QTEST(c.role, "role");
        QTEST(c.uid.toInt(), "uid");
        QTEST(bool(c.replyModel), "quoted");
        if (c.replyModel) {
            QTEST(c.replyModel->content, "quoteContent");
            QVERIFY(c.replyModel->image.isEmpty());
            QCOMPARE(c.replyModel->nickName, QStringLiteral("甲"));
            // A quote reads its role as the comment itself does: "painter" gives 1.
            QCOMPARE(c.replyModel->role, 1);
        }
        // Holds in every row: a missing content reads empty and a missing createTime reads 0.
        QCOMPARE(c.content, QString()); // missing text reads empty
        QCOMPARE(c.createTime, 0);
    }

    // A `cid` goes back exactly as the page gave it: as the next page's
    // lastId, as a reply's `reply` and as a report's `id`.
    void cidGoesBackAsReceived_data() {
        QTest::addColumn<QJsonValue>("cid");
        QTest::addColumn<QString>("sent");
        // The number 7 must go back as "7" and the text "c7" as "c7", never converted.
        QTest::newRow("number") << QJsonValue(7) << "7";
        QTest::newRow("text") << QJsonValue("c7") << "c7";
    }
    void cidGoesBackAsReceived() {
        QFETCH(QJsonValue, cid);
        QFETCH(QString, sent);
        // A single comment carrying the row's cid, so it is also the last one for paging.
        w->api.on("GET", kPage, FakeReply::json(page({comment(cid, "一")})));
        w->api.on("POST", kAdd, FakeReply::json(envelope(comment(8, "x"))));
        CommentThread* t = w->thread(community::threads::painting);
        t->loadFirstPage();
        QVERIFY(World::pageEnds(t));
        QCOMPARE(t->count(), 1);

        // The next page's lastId is the cid of the last loaded comment.
        t->loadNextPage();
        QVERIFY(w->api.waitFor(2, kPage));
        QCOMPARE(w->api.last(kPage).queryValue("lastId"), sent);

        // The same held cid serves as reply target and as the reported id.
        const core::CommentId held = t->commentAt(0)->cid;
        t->setReplyTarget(held);
        QVERIFY(t->sendText(QStringLiteral("回你")));
        QVERIFY(w->api.waitFor(1, kAdd));
        QCOMPARE(w->api.last(kAdd).formValue("reply"), sent);

        t->report(held);
        QVERIFY(w->api.waitFor(1, kReport));
        QCOMPARE(w->api.last(kReport).formValue("id"), sent);
    }

    // Each kind of host: what its pages, texts, replies, photos and reports send.
    void eachKindSpeaksItsRequests_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("pages");
        QTest::addColumn<bool>("lastTime");
        QTest::addColumn<bool>("protectedText");
        QTest::addColumn<bool>("replies");
        QTest::addColumn<bool>("photos");
        // Empty means no report request; otherwise the kind of extra fields it carries.
        QTest::addColumn<QString>("report"); // "", "plain", "common", "protected"

        QTest::newRow("painting") << 0 << "1" << true << true << false << true << true << "plain";
        QTest::newRow("daily detail") << 1 << "3" << true << true << true << true << true << "protected";
        // The quick comment shares type "3" with the daily detail but sends only protected text,
        // without pages, replies, photos or reports.
        QTest::newRow("daily quick comment") << 2 << "3" << false << false << true << false << false << "";
        QTest::newRow("activity") << 3 << "5" << true << false << false << true << true << "common";
        QTest::newRow("news article") << 4 << "6" << false << false << false << false << false << "";
        QTest::newRow("album") << 5 << "1" << false << false << false << false << false << "";
    }
    void eachKindSpeaksItsRequests() {
        QFETCH(int, kind);
        QFETCH(QString, type);
        QFETCH(bool, pages);
        QFETCH(QString, report);
        QFETCH(bool, photos);
        w->api.on("GET", kPage, FakeReply::json(page(commentsFrom(12, 2))));
        w->api.on("POST", kAdd, FakeReply::json(envelope(comment(99, "x"))));
        World::signInAs(QStringLiteral("我"), 5);
        // Item 77, so every request must carry id "77".
        CommentThread* t = w->thread(kKinds[kind], 77);

        // Pages.
        t->loadFirstPage();
        if (pages) {
            QVERIFY(World::pageEnds(t));
            const RecordedRequest first = w->api.last(kPage);
            QCOMPARE(first.method, QString("GET"));
            // A first page carries only id and type.
            QCOMPARE(first.paramKeys(), QStringList({"id", "type"}));
            QCOMPARE(first.queryValue("id"), QString("77"));
            QCOMPARE(first.queryValue("type"), type);
            t->loadNextPage();
            QVERIFY(World::pageEnds(t));
            const RecordedRequest next = w->api.last(kPage);
            // With comments 12 and 11 loaded, lastId is 11; only some kinds add lastTime, whose
            // value is fixed here.
            QCOMPARE(next.queryValue("lastId"), QString("11"));
            QTEST(next.hasQuery("lastTime"), "lastTime");
            if (next.hasQuery("lastTime")) QCOMPARE(next.queryValue("lastTime"), QString("1599999989"));
        }

        // Text, as a reply where replies exist.
        t->setReplyTarget(core::CommentId(11));
        w->api.clearLog();
        QVERIFY(t->sendText(QStringLiteral("好看")));
        QVERIFY(w->api.waitFor(1, kAdd));
        // Captured at once so the first request shows whether a token was fetched before the add.
        const QList<RecordedRequest> sent = w->api.requests();
        const RecordedRequest text = w->api.last(kAdd);
        QCOMPARE(text.method, QString("POST"));
        QCOMPARE(text.formValue("id"), QString("77"));
        QCOMPARE(text.formValue("type"), type);
        QCOMPARE(text.formValue("content"), QStringLiteral("好看"));
        QTEST(text.hasForm("reply"), "replies");
        QTEST(text.hasForm("t"), "protectedText");
        // A protected text is preceded by a /user/atk request; otherwise the add comes first.
        QCOMPARE(sent.first().path, text.hasForm("t") ? QString("/user/atk") : kAdd);
        QCOMPARE(text.hasForm("ak"), false); // no common parameters

        // Photo.
        w->api.clearLog();
        // Sent for every kind; only photo kinds make a request, and that always fetches a token
        // first and carries a t field.
        t->sendPhotoData(testsupport::jpeg(Qt::red, 8, 6));
        if (photos) {
            QVERIFY(w->api.waitFor(1, kAdd));
            const RecordedRequest photo = w->api.last(kAdd);
            QCOMPARE(w->api.requests().first().path, QString("/user/atk"));
            QList<testsupport::MultipartPart> files;
            // Exactly one file part must go, named upfile, with the JPEG bytes unchanged.
            for (const auto& part : photo.parts)
                if (!part.fileName.isEmpty()) files << part;
            QCOMPARE(files.size(), 1);
            QCOMPARE(files[0].name, QString("upfile"));
            QCOMPARE(files[0].fileName, QString("img.jpg"));
            QCOMPARE(files[0].contentType, QString("image/jpeg"));
            QCOMPARE(files[0].data, testsupport::jpeg(Qt::red, 8, 6));
            // The photo send's content field is a fixed text, not empty.
            QCOMPARE(field(photo, "content"), QStringLiteral("[图片]"));
            QCOMPARE(field(photo, "id"), QString("77"));
            QCOMPARE(field(photo, "type"), type);
            QVERIFY(!field(photo, "t").isEmpty());
        }

        // Report.
        t->report(core::CommentId(12));
        if (!report.isEmpty()) {
            QVERIFY(w->api.waitFor(1, kReport));
            const RecordedRequest r = w->api.last(kReport);
            QCOMPARE(r.method, QString("POST"));
            QCOMPARE(r.formValue("id"), QString("12"));
            QCOMPARE(r.formValue("type"), type);
            // The report column decides the extras: t only for "protected", dk and the ak value
            // only for "common".
            QCOMPARE(r.hasForm("t"), report == "protected");
            QCOMPARE(r.hasForm("dk"), report == "common");
            QCOMPARE(r.formValue("ak"), report == "common" ? QString("ak-1") : QString());
        }

        // Lets pending requests arrive, so the zero counts below mean nothing was sent.
        w->flush();
        if (!pages) QCOMPARE(w->api.count(kPage), 0);
        if (!photos) QCOMPARE(w->api.count(kAdd), 0);
        if (report.isEmpty()) QCOMPARE(w->api.count(kReport), 0);
    }

    void aSentTextGoesOnTopWithTheSignedInAuthor() {
        CommentThread* t = paintingThreadWithTwo();
        QVERIFY(t);
        World::signInAs(QStringLiteral("画师小林"), 5);
        // The answer names another user with an empty role; the inserted comment must still carry
        // the signed-in author and role 1, taking only cid 99 from the answer.
        w->api.on("POST", kAdd,
                  FakeReply::json(envelope(comment(99, "服务器的字", 1'700'000'000,
                                                   {{"uid", 1}, {"nickname", "别人"}, {"role", ""}}))));
        QSignalSpy answered(t, &CommentThread::sendAnswered);
        QSignalSpy inserted(t, &CommentThread::commentInserted);
        t->setReplyTarget(core::CommentId(11));
        // Empty text returns false and sends nothing, so only one sendAnswered comes.
        QVERIFY(!t->sendText(QString())); // nothing while empty
        QVERIFY(t->sendText(QStringLiteral("我的评论")));
        QVERIFY(answered.wait(testsupport::kPatienceMs));

        // The new comment goes on top, before the loaded page.
        QCOMPARE(contents(t), QStringList({"我的评论", "第12条", "第11条"}));
        const LMRCommentModelPtr mine = t->commentAt(0);
        QCOMPARE(mine->nickName, QStringLiteral("画师小林"));
        QCOMPARE(mine->uid, core::UserId(5));
        QCOMPARE(mine->role, 1);
        QCOMPARE(mine->avatar, QStringLiteral("http://127.0.0.1:1/me.jpg"));
        QCOMPARE(mine->cid.value(), QVariant(99ll));
        // The row height is computed from the text alone, with the thread's content and reply
        // widths.
        QCOMPARE(t->heightAt(0), Function::commentCellHeight(
                                     {QString(), QStringLiteral("我的评论"), false, {}, {}},
                                     CommentThread::contentWidth(), CommentThread::replyContentWidth()));
        QCOMPARE(inserted.size(), 1);
        QVERIFY(!t->replyTarget().isValid());
        // The signal carries the Sent outcome together with the very comment put in the thread.
        const auto outcome = answered.first().first().value<CommentSendOutcome>();
        QCOMPARE(outcome.kind, CommentSendOutcome::Sent);
        QCOMPARE(outcome.comment, mine);
        QCOMPARE(w->alerts.count(), 0);
    }

    // A refusal, and a confirmation that carries no comment, add nothing to
    // the thread: the bar keeps the text and says the server's reason, else
    // that the send failed.
    void aTextNotTakenShowsWhyAndChangesNothing_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("alert");
        QTest::newRow("refused") << envelope(QJsonValue(), 0, QStringLiteral("评论太快了"))
                                 << QStringLiteral("评论太快了");
        // Data that is text or a list, not a comment object, counts as not taken, with the generic
        // failure message.
        QTest::newRow("data a text") << envelope(QJsonValue("x")) << QStringLiteral("发送失败");
        QTest::newRow("data a list") << envelope(QJsonArray{comment(8, "x")}) << QStringLiteral("发送失败");
        QTest::newRow("no data") << QByteArray(R"({"code":1,"msg":"评论成功"})")
                                 << QStringLiteral("发送失败");
    }
    void aTextNotTakenShowsWhyAndChangesNothing() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, alert);
        CommentThread* t = paintingThreadWithTwo();
        QVERIFY(t);
        w->api.on("POST", kAdd, FakeReply::json(reply));
        QSignalSpy answered(t, &CommentThread::sendAnswered);
        QSignalSpy inserted(t, &CommentThread::commentInserted);
        t->setReplyTarget(core::CommentId(11));
        // The bar shows the outcome as an alert over the screen.
        community::CommentBar* bar = barFor(t, w->screen->view());
        bar->textView()->setText(QStringLiteral("再来"));
        // sendComment takes the text from the bar's text view.
        bar->sendComment();
        QVERIFY(answered.wait(testsupport::kPatienceMs));
        QCOMPARE(contents(t), QStringList({"第12条", "第11条"}));
        QCOMPARE(inserted.size(), 0);
        // The reply target stays 11, so a retry still goes as a reply.
        QCOMPARE(t->replyTarget(), QVariant(11));
        QCOMPARE(bar->textView()->text(), QStringLiteral("再来"));
        QCOMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().title, QString());
        QCOMPARE(w->alerts.last().message, alert);
        QCOMPARE(w->alerts.last().buttons, QStringList({"确定"}));
        // Every row, including a confirmation without a comment, ends as Refused.
        QCOMPARE(answered.first().first().value<CommentSendOutcome>().kind, CommentSendOutcome::Refused);
    }

    void aPhotoCommentShowsThePictureAndNoTextAfterItsLoadingView() {
        CommentThread* t = paintingThreadWithTwo();
        QVERIFY(t);
        World::signInAs(QStringLiteral("我"), 5);
        w->api.on("POST", kAdd, [](const RecordedRequest&) {
            FakeReply r = FakeReply::json(
                envelope(comment(100, "[图片]", 1'700'000'000, {{"image", "http://127.0.0.1:1/p.jpg"}})));
            // Delayed 400 ms so the loading view can be seen before the answer.
            r.delayMs = 400;
            return r;
        });
        QSignalSpy answered(t, &CommentThread::sendAnswered);
        QWidget* over = w->nav->view();
        barFor(t, w->screen->view());
        t->sendPhotoData(testsupport::jpeg(Qt::red, 8, 6));
        // On the test scheduler the loading view appears only at 100 ms: none at 99, one at 100.
        platform::Scheduler::instance().advance(99);
        QVERIFY(loadingViews(over).isEmpty());
        platform::Scheduler::instance().advance(1);
        QCOMPARE(loadingViews(over).size(), 1);
        LMRCommonLoadingView* loading = loadingViews(over).first();
        QCOMPARE(loading->tipLabel()->text(), QStringLiteral("正在发送"));

        QVERIFY(answered.wait(testsupport::kPatienceMs));
        QCOMPARE(loading->tipLabel()->text(), QStringLiteral("发送成功\n(๑•ᴗ•๑)"));
        // The photo comment shows no text although the answer holds one; its image comes from the
        // answer.
        QCOMPARE(t->commentAt(0)->content, QString());
        QCOMPARE(t->commentAt(0)->image, QStringLiteral("http://127.0.0.1:1/p.jpg"));
        QCOMPARE(t->commentAt(0)->nickName, QStringLiteral("我"));
        // A photo row has the fixed height 141.
        QCOMPARE(t->heightAt(0), 141.0);
        QCOMPARE(t->count(), 3);
    }

    // However early the answer comes, the loading view ends with its result
    // and goes away; none is left covering the screen.
    void thePhotoLoadingViewAlwaysCloses_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        // Each outcome's tip text, shown before the view goes away.
        QTest::newRow("sent") << FakeReply::json(envelope(comment(100, "[图片]"))) << "发送成功\n(๑•ᴗ•๑)";
        QTest::newRow("refused") << FakeReply::json(envelope(QJsonValue(), 0, QStringLiteral("图片太大")))
                                 << "图片太大\n(｡•ˇ‸ˇ•｡)";
        QTest::newRow("failed") << FakeReply{500, "oops"} << "发送失败\n(｡•ˇ‸ˇ•｡)";
        QTest::newRow("confirmed without the comment")
            << FakeReply::json(envelope(QJsonValue("x"))) << "发送失败\n(｡•ˇ‸ˇ•｡)";
    }
    void thePhotoLoadingViewAlwaysCloses() {
        QFETCH(FakeReply, reply);
        w->api.on("POST", kAdd, reply);
        CommentThread* t = w->thread(community::threads::dailyDetail);
        QSignalSpy answered(t, &CommentThread::sendAnswered);
        QWidget* over = w->nav->view();
        barFor(t, w->screen->view());
        t->sendPhotoData(testsupport::jpeg(Qt::red, 8, 6));
        // Even so, the view appears and shows the result at once.
        QVERIFY(answered.wait(testsupport::kPatienceMs)); // before the 0.1 s have passed on the clock
        QCOMPARE(loadingViews(over).size(), 1);
        QTEST(loadingViews(over).first()->tipLabel()->text(), "text");
        // Still shown at 100 ms; it goes only after a further 2000 ms and the deferred deletes.
        platform::Scheduler::instance().advance(100);
        QCOMPARE(loadingViews(over).size(), 1);
        platform::Scheduler::instance().advance(2000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(loadingViews(over).isEmpty());
    }

    // The picker offers all the library has; a movie is ignored and leaves
    // it open, a still picture is sent as JPEG and closes it.
    void aPickedStillPictureIsSentAndAMovieIsNot() {
        using testsupport::FakePhotoPicker;
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::green);
        // Answers come in order: the movie first, which is ignored and leaves the picker open,
        // then the picture.
        w->services.photoPicker->answers = {FakePhotoPicker::movie(), FakePhotoPicker::picture(picture)};
        w->api.on("POST", kAdd, FakeReply::json(envelope(comment(5, "[图片]"))));
        CommentThread* t = w->thread(community::threads::activity);
        t->choosePhoto();
        QCOMPARE(w->services.photoPicker->presentations.size(), 1);
        const auto shown = w->services.photoPicker->presentations.first();
        // Two media types are offered to the picker, over the screen's view.
        QCOMPARE(shown.mediaTypes.size(), 2);
        QCOMPARE(shown.presenter, w->screen->view());
        QVERIFY(w->api.waitFor(1, kAdd));
        QCOMPARE(w->api.count(kAdd), 1);
        // Closed once, only after the still picture.
        QCOMPARE(w->services.photoPicker->closes, 1);
        QImage sent;
        // The upfile part is decoded as JPEG; its size must stay 30 by 20.
        for (const auto& part : w->api.last(kAdd).parts)
            if (part.name == "upfile") sent = QImage::fromData(part.data, "JPEG");
        QCOMPARE(sent.size(), picture.size());
    }

    // Any answer leaves the thread idle, a failure failed; the next scroll
    // asks again either way.
    void badPagesLeaveTheThreadAsItWas_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        // Kept as ints, as the status column is an int column.
        const int idle = int(LoadState::Idle), failed = int(LoadState::Failed);
        // The painting thread's client takes only JSON: a web page fails at its door.
        QTest::newRow("not JSON") << FakeReply::raw("<html>busy</html>", "text/html") << failed;
        // Answers with code 0 or an object as data leave the thread idle; a server error, a
        // dropped answer or a web page leave it failed.
        QTest::newRow("refused with a list")
            << FakeReply::json(envelope(QJsonArray{comment(1, "x")}, 0)) << idle;
        QTest::newRow("refused without data")
            << FakeReply::json(QByteArray(R"({"code":0,"msg":"busy"})")) << idle;
        QTest::newRow("data an object") << FakeReply::json(envelope(QJsonObject{{"cid", 1}})) << idle;
        QTest::newRow("server error") << FakeReply{500, "{}"} << failed;
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true} << failed;
    }
    void badPagesLeaveTheThreadAsItWas() {
        QFETCH(FakeReply, reply);
        CommentThread* t = paintingThreadWithTwo();
        QVERIFY(t);
        QSignalSpy changes(t, &CommentThread::commentsReset);
        QSignalSpy appended(t, &CommentThread::commentsAppended);
        w->api.on("GET", kPage, reply);
        // The same bad answer is tried as a next page and then as a first page; both must keep the
        // two comments.
        for (bool next : {true, false}) {
            next ? t->loadNextPage() : t->loadFirstPage();
            QVERIFY(World::pageEnds(t));
            QCOMPARE(contents(t), QStringList({"第12条", "第11条"}));
            {
                // QFETCH declares a local variable, so it sits in its own block to be fetched once
                // per loop pass.
                QFETCH(int, status);
                QCOMPARE(t->paging().status(), LoadState(status));
            }
            // noMore stays false, so the next scroll asks again.
            QVERIFY(!t->paging().noMore());
        }
        // Neither a reset nor an append signal may have fired.
        QCOMPARE(changes.size() + appended.size(), 0);
    }

    void anEmptyPageEndsTheThread() {
        CommentThread* t = paintingThreadWithTwo();
        QVERIFY(t);
        // An empty list as data sets noMore and keeps the two comments.
        w->api.on("GET", kPage, FakeReply::json(envelope(QJsonArray())));
        t->loadNextPage();
        QVERIFY(World::pageEnds(t));
        QVERIFY(t->paging().noMore());
        QCOMPARE(t->count(), 2);
    }

    // An activity thread asks for no next page while it is empty; the
    // others ask for the first page then.
    void aNextPageOfAnEmptyThread() {
        w->api.on("GET", kPage, FakeReply::json(page(commentsFrom(3, 1))));
        CommentThread* activity = w->thread(community::threads::activity);
        // The activity thread, still empty, sends nothing; the daily thread's next page goes as a
        // first page with only id and type.
        activity->loadNextPage();
        CommentThread* daily = w->thread(community::threads::dailyDetail);
        daily->loadNextPage();
        QVERIFY(World::pageEnds(daily));
        w->flush();
        // Exactly one page request, the daily one.
        QCOMPARE(w->api.count(kPage), 1);
        QCOMPARE(w->api.last(kPage).paramKeys(), QStringList({"id", "type"}));
        QCOMPARE(w->api.last(kPage).queryValue("type"), QString("3"));
        QCOMPARE(activity->count(), 0);
        QCOMPARE(daily->count(), 1);
    }

    // A page or a sent comment answered after the thread moved to another
    // item belongs to the old one: it is not shown.
    void answersForThePreviousItemAreDropped_data() {
        QTest::addColumn<int>("pageLength");
        QTest::newRow("a page of comments") << 3;
        QTest::newRow("an empty page") << 0;
    }
    void answersForThePreviousItemAreDropped() {
        QFETCH(int, pageLength);
        CommentThread* t = paintingThreadWithTwo();
        QVERIFY(t);
        // Both answers are held 300 ms so that the item changes while they are in flight.
        FakeReply slowPage = FakeReply::json(page(commentsFrom(50, pageLength)));
        slowPage.delayMs = 300;
        w->api.on("GET", kPage, slowPage);
        FakeReply slowAdd = FakeReply::json(envelope(comment(99, "x")));
        slowAdd.delayMs = 300;
        w->api.on("POST", kAdd, slowAdd);
        QSignalSpy answered(t, &CommentThread::sendAnswered);
        t->loadNextPage();
        t->sendText(QStringLiteral("旧的"));
        QVERIFY(w->api.waitFor(1, kAdd));
        // Changing the item empties the thread at once.
        t->setItemId(88);
        QCOMPARE(t->count(), 0);
        // Waits for the old send's answer, then flushes so the old page arrives too.
        QVERIFY(answered.wait(testsupport::kPatienceMs));
        w->flush();
        QCOMPARE(t->count(), 0);
        // Even an empty page from the old item must not set noMore.
        QVERIFY(!t->paging().noMore());
    }

    // The screen going takes the thread and its bar along; a thread that
    // goes alone leaves no loading view waiting for an answer either.
    void anAnswerAfterTheHostIsGoneTouchesNothing_data() {
        QTest::addColumn<bool>("threadOnly");
        QTest::newRow("the screen goes") << false;
        QTest::newRow("the thread goes") << true;
    }
    void anAnswerAfterTheHostIsGoneTouchesNothing() {
        QFETCH(bool, threadOnly);
        // The thread is parented to the host, so deleting the host deletes the thread and the bar
        // with it.
        auto* host = new QWidget(w->screen->view());
        auto* t = new CommentThread(community::threads::painting, host);
        t->setHostView(host);
        t->setItemId(77);
        t->setItemShown(true);
        barFor(t, host);
        // One slow refusal answers the page, the text and the photo.
        FakeReply slow = FakeReply::json(envelope(QJsonValue(), 0, QStringLiteral("不行")));
        slow.delayMs = 200;
        w->api.on("GET", kPage, slow);
        w->api.on("POST", kAdd, slow);
        t->loadFirstPage();
        t->sendText(QStringLiteral("文字"));
        t->sendPhotoData(testsupport::jpeg(Qt::red, 8, 6));
        // After 100 ms the photo send's loading view is up.
        platform::Scheduler::instance().advance(100);
        QCOMPARE(loadingViews(w->nav->view()).size(), 1);
        // Both the text and the photo adds are sent before anything is deleted.
        QVERIFY(w->api.waitFor(2, kAdd));
        if (threadOnly)
            delete t;
        else
            delete host;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The loading view goes with the deletion, without waiting for its answer.
        QVERIFY(loadingViews(w->nav->view()).isEmpty());
        w->flush();
        // The refusals arriving afterwards raise no alert.
        QCOMPARE(w->alerts.count(), 0);
    }
};

// Registers the test class; the moc include follows because Q_OBJECT is declared in this .cpp.
LUMORA_TEST(CommentThreadTest)
#include "tst_comment_thread.moc"
