#include "CommunityRequests.h"

#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"
#include "core/Session.h"

namespace community {

using requests::Endpoint;
using requests::Params;
using requests::Write;
using Mode = HTTPRequestClient::ResponseMode;

namespace {

// A comment write answered with the comment's record in `data`.
requests::Accepted commentReply(std::function<void(const LMRCommentModelPtr&)> sent) {
    return [sent = std::move(sent)](const ReplyEnvelope& reply) {
        if (sent) sent(std::make_shared<LMRCommentModel>(reply.data().toMap()));
    };
}

QVariantMap commentFields(const QVariant& id, int type) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("type"), type}};
}

} // namespace

namespace comments {

shell::ListPaging::Request page(const QVariant& itemId, int type, bool rawReplies) {
    const Endpoint endpoint{
        .name = "comment", .url = LMRConstant::URLComment(), .mode = rawReplies ? Mode::Raw : Mode::Json};
    return shell::ListPaging::request(endpoint, commentFields(itemId, type));
}

void sendText(const QVariant& itemId, int type, const QString& content, const QVariant& reply, Write write,
              bool rawReplies, QObject* context, std::function<void(const LMRCommentModelPtr&)> sent,
              Failed failed) {
    QVariantMap fields = commentFields(itemId, type);
    fields.insert(QStringLiteral("content"), content);
    if (reply.isValid()) fields.insert(QStringLiteral("reply"), reply);
    const Endpoint endpoint{.name = "comment_add",
                            .method = "POST",
                            .url = LMRConstant::URLCommentAdd(),
                            .write = write,
                            .mode = rawReplies ? Mode::Raw : Mode::Json};
    requests::send(endpoint, fields, context, commentReply(std::move(sent)), std::move(failed));
}

void sendPhoto(const QVariant& itemId, int type, const QByteArray& jpeg, QObject* context,
               std::function<void(const LMRCommentModelPtr&)> sent, Failed failed) {
    QVariantMap fields = commentFields(itemId, type);
    fields.insert(QStringLiteral("content"), QStringLiteral("[图片]"));
    const Endpoint endpoint{.name = "comment_add_photo",
                            .method = "POST",
                            .url = LMRConstant::URLCommentAdd(),
                            .write = requests::Write::Protected};
    auto body = [jpeg](MultipartFormData& form) {
        form.appendPartWithFileData(jpeg, QStringLiteral("upfile"), QStringLiteral("img.jpg"),
                                    QStringLiteral("image/jpeg"));
    };
    requests::send(endpoint, fields, context, commentReply(std::move(sent)), std::move(failed),
                   std::move(body));
}

void report(const core::CommentId& cid, int type, Report kind, QObject* context) {
    if (kind == Report::None) return;
    const Endpoint endpoint{.name = "comment_report",
                            .method = "POST",
                            .url = LMRConstant::URLCommentReport(),
                            .params =
                                kind == Report::PlainWithCommonParameters ? Params::Common : Params::Bare,
                            .write = kind == Report::Protected ? Write::Protected : Write::Plain};
    requests::send(endpoint, commentFields(cid.value(), type), context, [](const ReplyEnvelope&) {});
}

} // namespace comments

namespace messages {

namespace {
void poll(const char* name, const QString& url, QObject* context, Polled polled, Failed failed) {
    const Endpoint endpoint{.name = name, .url = url, .timeout = kPollTimeout};
    // The answer is for the user signed in with this access key.
    const QString ak = Session::currentAccessKey();
    requests::sendFor(
        endpoint, {}, context, requests::dataItems,
        [ak, polled = std::move(polled)](const QVariantList& items) {
            const bool stillApplies = Session::currentUser() && Session::currentAccessKey() == ak;
            if (polled) polled(items, stillApplies);
        },
        std::move(failed));
}
} // namespace

void pollComments(QObject* context, Polled polled, Failed failed) {
    poll("comment_history", LMRConstant::URLCommentHistory(), context, std::move(polled), std::move(failed));
}

void pollLikes(QObject* context, Polled polled, Failed failed) {
    poll("like_history", LMRConstant::URLLikeHistory(), context, std::move(polled), std::move(failed));
}

shell::ListPaging::Request page(const QString& url, const QVariantMap& fields) {
    return shell::ListPaging::request({.name = "message_page", .url = url}, fields);
}

shell::ListPaging::Request commentsReceivedPage() {
    return page(LMRConstant::URLCommentHistory(), {});
}

shell::ListPaging::Request likesReceivedPage() {
    return page(LMRConstant::URLLikeHistory(), {});
}

shell::ListPaging::Request userCommentsPage(bool received, const core::UserId& user, int type, bool later) {
    const QString url = received ? LMRConstant::URLCommentHistory() : LMRConstant::URLCommentMy();
    const qint64 uid = user.toInt();
    QVariantMap fields{{QStringLiteral("uid"), uid}, {QStringLiteral("type"), type}};
    if (later) fields.insert(QStringLiteral("id"), uid);
    return page(url, fields);
}

} // namespace messages

void updateShippingAddress(const QString& addressee, const QString& address, const QString& phone,
                           QObject* context, std::function<void()> saved, Failed failed) {
    const Endpoint endpoint{.name = "updateShippingAddress",
                            .method = "POST",
                            .url = LMRConstant::URLUserUpdateShippingAddress(),
                            .write = requests::Write::Protected};
    const QVariantMap fields{{QStringLiteral("addressee"), addressee},
                             {QStringLiteral("address"), address},
                             {QStringLiteral("phone"), phone}};
    requests::send(
        endpoint, fields, context,
        [saved = std::move(saved)](const ReplyEnvelope&) {
            if (saved) saved();
        },
        std::move(failed));
}

} // namespace community
