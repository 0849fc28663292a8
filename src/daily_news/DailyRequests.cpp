#include "DailyRequests.h"

#include "DailyLog.h"
#include "core/Coerce.h"
#include "core/LMRConstant.h"
#include "core/RequestLayer.h"

namespace daily {

namespace {

using requests::Endpoint;
using requests::Params;
using requests::Write;
using Mode = HTTPRequestClient::ResponseMode;

constexpr double kNewsTimeout = 30; // seconds

Endpoint get(const char* name, const QString& url) {
    return {.name = name, .url = url};
}
Endpoint write(const char* name, const QString& url, Mode mode = Mode::Json) {
    return {.name = name, .method = "POST", .url = url, .write = Write::Protected, .mode = mode};
}

QVariantMap idField(const QVariant& id) {
    return {{QStringLiteral("id"), id}};
}

// The picture of an upload, as the server expects it.
HTTPRequestClient::BodyBlock jpegPart(const QByteArray& jpeg) {
    return [jpeg](MultipartFormData& form) {
        form.appendPartWithFileData(jpeg, QStringLiteral("upfile"), QStringLiteral("img.jpg"),
                                    QStringLiteral("image/jpeg"));
    };
}

} // namespace

// ------------------------------------------------------------ pages

shell::ListPaging::Request allPostsPage(qint64 type) {
    return shell::ListPaging::request(get("daily_all", LMRConstant::URLDailyAll()),
                                      {{QStringLiteral("type"), qlonglong(type)}});
}

shell::ListPaging::Request topicPostsPage(const QString& topic) {
    return shell::ListPaging::request(get("daily_topic", LMRConstant::URLDailyAll()),
                                      {{QStringLiteral("topic"), topic}});
}

shell::ListPaging::Request wallPage() {
    return shell::ListPaging::request(get("daily_wall", LMRConstant::URLDailyWall()), {});
}

shell::ListPaging::Request leaderboardPage(qint64 period) {
    return shell::ListPaging::request(get("daily_leaderboard", LMRConstant::URLDailyLeaderboard()),
                                      {{QStringLiteral("leaderboard"), qlonglong(period)}});
}

shell::ListPaging::Request userPostsPage(const core::UserId& uid) {
    return shell::ListPaging::request(get("daily_user", LMRConstant::URLDailyUser()), idField(uid.toInt()));
}

shell::ListPaging::Request newsPage(const std::optional<qint64>& lastTime) {
    Endpoint news = get("news", LMRConstant::URLApiNews());
    news.params = Params::Common;
    news.timeout = kNewsTimeout;
    QVariantMap fields;
    if (lastTime) fields.insert(QStringLiteral("lastTime"), qlonglong(*lastTime));
    return shell::ListPaging::request(news, fields, {QStringLiteral("post"), QStringLiteral("data")});
}

shell::ListPaging::Request moreNewsPage(const QString& category) {
    return shell::ListPaging::request(get("news_more", LMRConstant::URLNewsMore()),
                                      {{QStringLiteral("cat"), category}});
}

// ------------------------------------------------------------ records

void fetchPostDetail(const core::PostId& pid, QObject* context,
                     std::function<void(const LMRDailyDetailModelPtr& post)> done, Failed failed) {
    requests::sendFor(get("daily_detail", LMRConstant::URLDailyDetail()), idField(pid.toString()), context,
                      requests::dataRecord<LMRDailyDetailModel>, std::move(done), std::move(failed));
}

void fetchDailyUser(const core::UserId& uid, QObject* context,
                    std::function<void(const LMRDailyUserinfoModelPtr& user)> done, Failed failed) {
    requests::sendFor(get("daily_userinfo", LMRConstant::URLUserUserinfo()), idField(uid.toInt()), context,
                      requests::dataRecord<LMRDailyUserinfoModel>, std::move(done), std::move(failed));
}

void fetchNewsArticle(const core::ArticleId& pid, QObject* context,
                      std::function<void(const LMRNewsDetailModelPtr& article)> done, Failed failed) {
    Endpoint article = get("news_detail", LMRConstant::URLApiNewsdetail());
    article.params = Params::Common;
    requests::sendFor(article, idField(pid.toString()), context, requests::dataRecord<LMRNewsDetailModel>,
                      std::move(done), std::move(failed));
}

// ------------------------------------------------------------ writes

void likePost(const core::PostId& id, bool liked, std::function<void(bool taken)> taken) {
    const QVariantMap fields{{QStringLiteral("id"), id.toString()},
                             {QStringLiteral("liked"), liked ? 1 : 0},
                             {QStringLiteral("type"), 3}};
    requests::sendWrite(write("like", LMRConstant::URLLike()), fields, std::move(taken));
}

void tipOffPost(const core::PostId& id) {
    requests::send(write("daily_tipoff", LMRConstant::URLDailyTipoff()), idField(id.toString()), nullptr, {});
}

void deletePost(const core::PostId& id, Done deleted, Failed failed) {
    requests::send(
        write("daily_delete", LMRConstant::URLDailyDelete(), Mode::Raw), idField(id.toString()), nullptr,
        [deleted = std::move(deleted)](const ReplyEnvelope&) {
            if (deleted) deleted();
        },
        std::move(failed));
}

void uploadCover(const QByteArray& jpeg, std::function<void(const QString& cover)> done, Failed failed) {
    requests::send(
        write("upload_thumb", LMRConstant::URLUserUploadThumb()), {}, nullptr,
        [done = std::move(done)](const ReplyEnvelope& reply) {
            if (done) done(coerce::toString(reply.data()));
        },
        std::move(failed), jpegPart(jpeg));
}

void sendDailyPost(const QString& content, int type, const QByteArray& imageData,
                   std::function<void(bool posted)> done) {
    const QVariantMap fields{{QStringLiteral("content"), content}, {QStringLiteral("type"), type}};
    requests::send(
        write("daily_post", LMRConstant::URLDailyPost(), Mode::Raw), fields, nullptr,
        [done](const ReplyEnvelope&) { done(true); },
        [done](const Error& error) {
            if (!error.refused()) qCWarning(lcDaily) << "daily post: not sent:" << error.cause.description;
            done(false);
        },
        jpegPart(imageData));
}

} // namespace daily
