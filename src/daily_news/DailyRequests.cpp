/*
 * Builds each daily and news request from an Endpoint (name, URL, optional common parameters and
 * timeout) plus a map of fields. Page requests go to shell::ListPaging::request for the paged
 * lists to send and read. Single-record reads go through requests::sendFor with a reader
 * (dataRecord, dataText) that turns the reply into the caller's type. Writes go through sendWrite,
 * or through send with a callback that ignores the reply envelope and only reports that the server
 * took it.
 */
#include "DailyRequests.h"

#include "DailyLog.h"
#include "community/CommunityRequests.h"
#include "core/LMRConstant.h"
#include "core/RequestLayer.h"

namespace daily {

namespace {

using requests::Endpoint;
using requests::Params;

// Given to Endpoint::within for the news page request only; every other request keeps the
// endpoint's default timeout.
constexpr double kNewsTimeout = 30; // seconds

// Builds the single "id" field most requests send; callers choose its type, so userPostsPage sends
// uid.toInt() while post and article ids go as strings.
QVariantMap idField(const QVariant& id) {
    return {{QStringLiteral("id"), id}};
}

// All posts, or those of a kind or a topic.
Endpoint allPosts(const char* name) {
    // daily_all and daily_topic share this URL and differ only in the endpoint name and the field
    // they send (type or topic).
    return Endpoint::get(name, LMRConstant::URLDailyAll());
}

} // namespace

// ------------------------------------------------------------ pages

shell::ListPaging::Request allPostsPage(qint64 type) {
    // The type is wrapped as qlonglong so the QVariant holds a 64-bit integer.
    return shell::ListPaging::request(allPosts("daily_all"), {{QStringLiteral("type"), qlonglong(type)}});
}

shell::ListPaging::Request topicPostsPage(const QString& topic) {
    return shell::ListPaging::request(allPosts("daily_topic"), {{QStringLiteral("topic"), topic}});
}

shell::ListPaging::Request wallPage() {
    return shell::ListPaging::request(Endpoint::get("daily_wall", LMRConstant::URLDailyWall()), {});
}

shell::ListPaging::Request leaderboardPage(qint64 period) {
    return shell::ListPaging::request(Endpoint::get("daily_leaderboard", LMRConstant::URLDailyLeaderboard()),
                                      {{QStringLiteral("leaderboard"), qlonglong(period)}});
}

shell::ListPaging::Request userPostsPage(const core::UserId& uid) {
    return shell::ListPaging::request(Endpoint::get("daily_user", LMRConstant::URLDailyUser()),
                                      idField(uid.toInt()));
}

shell::ListPaging::Request newsPage(const std::optional<qint64>& lastTime) {
    const Endpoint news =
        Endpoint::get("news", LMRConstant::URLApiNews(), Params::Common).within(kNewsTimeout);
    QVariantMap fields;
    // The first page sends no lastTime at all rather than a zero: newsPage(std::nullopt) sends no
    // fields, newsPage(42) sends lastTime=42.
    if (lastTime) fields.insert(QStringLiteral("lastTime"), qlonglong(*lastTime));
    // The third argument is the path to the item list inside the reply: the object under post,
    // then its data array.
    return shell::ListPaging::request(news, fields, {QStringLiteral("post"), QStringLiteral("data")});
}

shell::ListPaging::Request moreNewsPage(const QString& category) {
    return shell::ListPaging::request(Endpoint::get("news_more", LMRConstant::URLNewsMore()),
                                      {{QStringLiteral("cat"), category}});
}

// ------------------------------------------------------------ records

void fetchPostDetail(const core::PostId& pid, QObject* context,
                     std::function<void(const LMRDailyDetailModelPtr& post)> done, requests::Failed failed) {
    // The post id goes as text and the reply is read by requests::dataRecord into an
    // LMRDailyDetailModel.
    requests::sendFor(Endpoint::get("daily_detail", LMRConstant::URLDailyDetail()), idField(pid.toString()),
                      context, requests::dataRecord<LMRDailyDetailModel>, std::move(done), std::move(failed));
}

void fetchDailyUser(const core::UserId& uid, QObject* context,
                    std::function<void(const LMRDailyUserinfoModelPtr& user)> done, requests::Failed failed) {
    // Reuses the community profile request, typed so that the profile is read as an
    // LMRDailyUserinfoModel.
    community::fetchProfile<LMRDailyUserinfoModel>(uid, context, std::move(done), std::move(failed));
}

void fetchNewsArticle(const core::ArticleId& pid, QObject* context,
                      std::function<void(const LMRNewsDetailModelPtr& article)> done,
                      requests::Failed failed) {
    const Endpoint article = Endpoint::get("news_detail", LMRConstant::URLApiNewsdetail(), Params::Common);
    requests::sendFor(article, idField(pid.toString()), context, requests::dataRecord<LMRNewsDetailModel>,
                      std::move(done), std::move(failed));
}

// ------------------------------------------------------------ writes

void likePost(const core::PostId& id, bool liked, std::function<void(bool taken)> taken) {
    // The liked flag is sent as the integer 1 or 0 rather than as a boolean.
    const QVariantMap fields{{QStringLiteral("id"), id.toString()},
                             {QStringLiteral("liked"), liked ? 1 : 0},
                             {QStringLiteral("type"), 3}};
    requests::sendWrite(community::likeEndpoint(), fields, std::move(taken));
}

void tipOffPost(const core::PostId& id) {
    requests::send(Endpoint::protectedPost("daily_tipoff", LMRConstant::URLDailyTipoff()),
                   idField(id.toString()), nullptr, {});
}

void deletePost(const core::PostId& id, Done deleted, requests::Failed failed) {
    requests::send(
        Endpoint::protectedPost("daily_delete", LMRConstant::URLDailyDelete()).raw(), idField(id.toString()),
        nullptr,
        [deleted = std::move(deleted)](const ReplyEnvelope&) {
            if (deleted) deleted();
        },
        std::move(failed));
}

void uploadCover(const QByteArray& jpeg, std::function<void(const QString& cover)> done,
                 requests::Failed failed) {
    // No fields: the JPEG goes as the upload body through jpegUpload, and requests::dataText reads
    // the reply into the cover's address.
    requests::sendFor(Endpoint::protectedPost("upload_thumb", LMRConstant::URLUserUploadThumb()), {}, nullptr,
                      requests::dataText, std::move(done), std::move(failed), requests::jpegUpload(jpeg));
}

void sendDailyPost(const QString& content, int type, const QByteArray& imageData, Done posted,
                   requests::Failed failed) {
    const QVariantMap fields{{QStringLiteral("content"), content}, {QStringLiteral("type"), type}};
    requests::send(
        Endpoint::protectedPost("daily_post", LMRConstant::URLDailyPost()).raw(), fields, nullptr,
        [posted = std::move(posted)](const ReplyEnvelope&) {
            if (posted) posted();
        },
        [failed = std::move(failed)](const requests::Error& error) {
            // A refusal is the server's answer and is not logged; any other failure is logged with
            // its cause, and failed runs in both cases.
            if (!error.refused()) qCWarning(lcDaily) << "daily post: not sent:" << error.cause.description;
            if (failed) failed(error);
        },
        requests::jpegUpload(imageData));
}

} // namespace daily
