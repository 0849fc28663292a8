/*
 * Builds the originals network requests on the shared request layer: page requests for
 * shell::ListPaging, one-shot reads decoded into records, and writes. Writes go through write(),
 * which captures the signed-in record at send time and hands the caller a SenderRecord that edits
 * it. Like writes go through sendWrite with a shared field shape. The application upload encodes
 * its pictures in parallel while the form body is built.
 */
#include "OriginalsRequests.h"

#include "community/CommunityRequests.h"
#include "core/Function.h"
#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"
#include "core/RequestLayer.h"
#include "core/SignedInRecord.h"
#include "platform/base/Images.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <vector>

namespace originals {

namespace {

using ::requests::Endpoint;
using ::requests::Params;

// The works of a painter: the signed-in one's, or those of the id sent.
Endpoint painterWorks() {
    // Own works and another painter's works share this endpoint, and only the presence of the id
    // parameter tells them apart.
    return Endpoint::get("userOriginal", LMRConstant::URLPaintingUserOriginal());
}

// Calls f only when it is non-empty, so any callback passed in may be left empty.
template <class F, class... A> void call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
}

// A write the server answers with code 1 or its reason, applied to the
// record of the user signed in when it was sent.
void write(const Endpoint& endpoint, const QVariantMap& fields, ::requests::Body body, Written done,
           requests::Failed failure) {
    // The sender is captured before sending, so the reply edits the record of whoever sent the
    // write, even if the signed-in user changes meanwhile.
    const SignedInRecord sender = SignedInRecord::current();
    ::requests::send(
        endpoint, fields, nullptr,
        [sender, done](const ReplyEnvelope&) {
            call(done, SenderRecord([sender](const std::function<void(LMRUserInfoModel&)>& edit) {
                     return sender.change(edit);
                 }));
        },
        std::move(failure), std::move(body));
}

// liked is sent as 1 or 0, and type is always 1. Painting likes and album likes both use these
// fields.
QVariantMap likeFields(const QString& oid, bool liked) {
    return {
        {QStringLiteral("id"), oid}, {QStringLiteral("liked"), liked ? 1 : 0}, {QStringLiteral("type"), 1}};
}

} // namespace

// ------------------------------------------------------------ page requests

shell::ListPaging::Request paintingsPage() {
    return shell::ListPaging::request(Endpoint::get("originalList", LMRConstant::URLPaintingOriginalList()),
                                      {});
}

shell::ListPaging::Request tagPaintingsPage(const QString& tag) {
    return shell::ListPaging::request(Endpoint::get("huatiList", LMRConstant::URLPaintingHuatiList()),
                                      {{QStringLiteral("huati"), tag}});
}

shell::ListPaging::Request worksPage() {
    return shell::ListPaging::request(painterWorks(), {});
}

shell::ListPaging::Request worksPage(const core::UserId& uid) {
    // This uid goes out as an integer, while the likers request sends its id as text.
    return shell::ListPaging::request(painterWorks(), {{QStringLiteral("id"), uid.toInt()}});
}

shell::ListPaging::Request likersPage(const core::PaintingId& pid) {
    return shell::ListPaging::request(Endpoint::get("paintingLikers", LMRConstant::URLLikePaintingList()),
                                      {{QStringLiteral("id"), pid.toString()}});
}

// ------------------------------------------------------------ reads

void loadBanners(QObject* context, std::function<void(const QList<LMRBannerModelPtr>&)> success,
                 requests::Failed failure) {
    ::requests::sendFor(Endpoint::get("banner", LMRConstant::URLStartupBanner()), {}, context,
                        ::requests::itemRecords<LMRBannerModel>, std::move(success), std::move(failure));
}

void loadPaintingDetail(const core::PaintingId& pid, QObject* context,
                        std::function<void(const LMROriginalDetailModelPtr&)> success,
                        requests::Failed failure) {
    ::requests::sendFor(
        Endpoint::get("originalDetail", LMRConstant::URLPaintingOriginalDetail(), Params::Common),
        {{QStringLiteral("id"), pid.toString()}}, context, ::requests::dataRecord<LMROriginalDetailModel>,
        std::move(success), std::move(failure));
}

void loadPainterInfo(const core::UserId& uid, QObject* context,
                     std::function<void(const LMRPaintingInfoModelPtr&)> success, requests::Failed failure) {
    ::requests::sendFor(Endpoint::get("painterInfo", LMRConstant::URLUserPainterInfo(), Params::Common),
                        {{QStringLiteral("id"), uid.toInt()}}, context,
                        ::requests::dataRecord<LMRPaintingInfoModel>, std::move(success), std::move(failure));
}

void loadLeaderboard(int type, QObject* context,
                     std::function<void(const QList<LMRPaintingLeaderboardModelPtr>&)> success,
                     requests::Failed failure) {
    ::requests::sendFor(Endpoint::get("leaderboard", LMRConstant::URLUserLeaderboard()),
                        {{QStringLiteral("type"), type}}, context,
                        ::requests::dataRecords<LMRPaintingLeaderboardModel>, std::move(success),
                        std::move(failure));
}

void loadHotTopics(QObject* context, std::function<void(const QStringList&, bool)> success,
                   requests::Failed failure) {
    ::requests::sendFor(
        Endpoint::get("hotTopic", LMRConstant::URLTopicGetHotTopic()), {}, context, ::requests::dataItems,
        [success](const QVariantList& tags) { call(success, records::textsOf(tags), tags.isEmpty()); },
        std::move(failure));
}

// ------------------------------------------------------------ writes

void likePainting(const core::PaintingId& oid, bool liked, std::function<void(bool taken)> taken) {
    ::requests::sendWrite(community::likeEndpoint(), likeFields(oid.toString(), liked), std::move(taken));
}

// The album like posts to the painting-liked URL with the same fields as a painting like.
void likeAlbum(const core::OriginalAlbumId& album, bool liked, std::function<void(bool taken)> taken) {
    ::requests::sendWrite(Endpoint::post("albumLiked", LMRConstant::URLPaintingLiked()),
                          likeFields(album.toString(), liked), std::move(taken));
}

void deletePainting(const core::PaintingId& oid, Written deleted, requests::Failed failure) {
    write(Endpoint::post("originalDelete", LMRConstant::URLUserOriginalDelete()),
          {{QStringLiteral("id"), oid.toString()}}, {}, std::move(deleted), std::move(failure));
}

void deleteAlbum(const QString& path, const core::OriginalAlbumId& album, Written deleted,
                 requests::Failed failure) {
    // The caller supplies the path, which is converted to UTF-8 and turned into an API URL.
    write(Endpoint::post("albumDelete", LMRConstant::apiURL(path.toUtf8().constData())),
          {{QStringLiteral("id"), album.toString()}}, {}, std::move(deleted), std::move(failure));
}

void uploadPainting(const QString& content, const QByteArray& jpeg, Written uploaded,
                    requests::Failed failure) {
    // The body is one JPEG part, sent as a protected post.
    write(Endpoint::protectedPost("uploadPicture", LMRConstant::URLUserUploadPicture()),
          {{QStringLiteral("content"), content}}, ::requests::jpegUpload(jpeg), std::move(uploaded),
          std::move(failure));
}

// The reply's content is ignored, and the pictures are captured by value into the body builder.
void applyToPaint(const QString& content, const QString& phone, const QList<QImage>& pictures,
                  QObject* context, Done applied, requests::Failed failure) {
    ::requests::send(
        Endpoint::protectedPost("applyPainting", LMRConstant::URLUserApplyPainting()),
        {{QStringLiteral("content"), content}, {QStringLiteral("phone"), phone}}, context,
        [applied](const ReplyEnvelope&) { call(applied); }, std::move(failure),
        [pictures](::requests::Form& form) { appendApplicationPictures(pictures, form); });
}

void appendApplicationPictures(const QList<QImage>& pictures, ::requests::Form& form) {
    // The body is built on the main thread while the request is sent: the
    // pictures are encoded side by side, the main thread taking its share, and
    // the parts go in in order. A helper the pool has not started by the time
    // the main thread runs out of pictures is taken back, so a busy pool never
    // holds the request up.
    const qsizetype count = pictures.size();
    // Each picture has one slot, filled by its index, so the parts keep their input order
    // whichever thread encodes them.
    QList<QByteArray> encoded(count);
    std::atomic<qsizetype> next{0};
    const auto encodeSome = [&] {
        // The atomic next++ hands each index to exactly one thread. A thread stops once its claim
        // reaches count: with 3 pictures, indices 0, 1 and 2 are claimed in any order, and any
        // later claim of 3 or more ends the loop.
        for (qsizetype i = next++; i < count; i = next++)
            encoded[i] = platform::Images::jpeg(pictures.at(i), 70);
    };
    QThreadPool& pool = *QThreadPool::globalInstance();
    QSemaphore helpersDone;
    std::vector<std::unique_ptr<QRunnable>> helpers;
    // The main thread is the extra worker. With 5 pictures on 4 cores, 3 helpers start; 1 picture
    // starts none, and 0 pictures gives -1, so the loop does not run.
    const qsizetype wanted = qMin<qsizetype>(count - 1, QThread::idealThreadCount() - 1);
    for (qsizetype h = 0; h < wanted; ++h) {
        helpers.emplace_back(QRunnable::create([&] {
            encodeSome();
            helpersDone.release();
        }));
        // Auto-deletion is off, so the vector owns each runnable and tryTake can still be called
        // on it. The lambdas capture locals by reference and must not outlive this call.
        helpers.back()->setAutoDelete(false);
        pool.start(helpers.back().get());
    }
    encodeSome();
    int running = 0;
    for (const auto& helper : helpers)
        if (!pool.tryTake(helper.get())) ++running;
    // Waits for one release from every helper that started, so no thread touches encoded or next
    // after the parts are appended.
    helpersDone.acquire(running);
    // The parts are named upfile[0], upfile[1] and so on, each with the file name img.jpg.
    for (qsizetype i = 0; i < count; ++i)
        form.appendPartWithFileData(encoded.at(i), QStringLiteral("upfile[%1]").arg(i),
                                    QStringLiteral("img.jpg"), QStringLiteral("image/jpeg"));
}

void applyByEmail(const QString& email, std::function<void(const QString&, bool)> answered,
                  requests::Failed failure) {
    // Whatever its `code`, the answer's `msg` is what the user is told.
    ::requests::sendForEveryAnswer(
        Endpoint::post("applyUser", LMRConstant::URLApiApplyUser(), Params::Common),
        {{QStringLiteral("email"), email}}, nullptr,
        [answered](const ReplyEnvelope& reply) { call(answered, reply.msg(), reply.isSuccess()); },
        std::move(failure));
}

} // namespace originals
