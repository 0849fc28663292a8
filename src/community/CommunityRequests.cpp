/*
 * Builds the community endpoints and their fields and hands them to the request layer. Comment
 * writes share addComment, which takes protection and reply mode from the caller. Pages return a
 * shell::ListPaging::Request for the list's paging to send. Polls wrap the callback with a check
 * of who is still signed in. Reports and the shipping address save send without reading the reply
 * body.
 */
#include "CommunityRequests.h"

#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"
#include "core/Session.h"

namespace community {

using requests::Endpoint;
using requests::Params;
using requests::Write;

namespace {

// Each comment request names the item as `id` and its kind as `type`; report puts the comment's
// cid under `id` instead.
QVariantMap commentFields(const QVariant& id, int type) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("type"), type}};
}

// The comment as the server returned it in `data`; a confirmation without
// it is no comment to show.
std::optional<LMRCommentModelPtr> sentComment(const ReplyEnvelope& reply) {
    return requests::dataRecord<LMRCommentModel>(reply);
}

// A comment write.
void addComment(const QVariantMap& fields, Write write, bool rawReplies, QObject* context,
                std::function<void(const LMRCommentModelPtr&)> sent, requests::Failed failed,
                requests::Body body = {}) {
    // Protection follows the write kind and raw mode follows the caller's flag; a photo passes a
    // multipart body, a text the empty default.
    const Endpoint endpoint = Endpoint::post("comment_add", LMRConstant::URLCommentAdd())
                                  .protectedIf(write == Write::Protected)
                                  .raw(rawReplies);
    requests::sendFor(endpoint, fields, context, sentComment, std::move(sent), std::move(failed),
                      std::move(body));
}

} // namespace

Endpoint profileEndpoint() {
    return Endpoint::get("userinfo", LMRConstant::URLUserUserinfo());
}

Endpoint likeEndpoint() {
    return Endpoint::protectedPost("like", LMRConstant::URLLike());
}

namespace comments {

shell::ListPaging::Request page(const QVariant& itemId, int type, bool rawReplies) {
    return shell::ListPaging::request(Endpoint::get("comment", LMRConstant::URLComment()).raw(rawReplies),
                                      commentFields(itemId, type));
}

void sendText(const QVariant& itemId, int type, const QString& content, const QVariant& reply, Write write,
              bool rawReplies, QObject* context, std::function<void(const LMRCommentModelPtr&)> sent,
              requests::Failed failed) {
    QVariantMap fields = commentFields(itemId, type);
    fields.insert(QStringLiteral("content"), content);
    // An invalid QVariant, which the thread passes when no reply target applies, leaves the reply
    // field out.
    if (reply.isValid()) fields.insert(QStringLiteral("reply"), reply);
    addComment(fields, write, rawReplies, context, std::move(sent), std::move(failed));
}

void sendPhoto(const QVariant& itemId, int type, const QByteArray& jpeg, QObject* context,
               std::function<void(const LMRCommentModelPtr&)> sent, requests::Failed failed) {
    QVariantMap fields = commentFields(itemId, type);
    fields.insert(QStringLiteral("content"), QStringLiteral("[图片]"));
    // Photo comments are always a protected write and never read in raw mode, whatever the
    // policy's text settings.
    addComment(fields, Write::Protected, false, context, std::move(sent), std::move(failed),
               requests::jpegUpload(jpeg));
}

void report(const core::CommentId& cid, int type, Report kind, QObject* context) {
    if (kind == Report::None) return;
    // Only PlainWithCommonParameters adds the common parameters and only Protected is protected;
    // the empty handler leaves the answer unread.
    const Params params = kind == Report::PlainWithCommonParameters ? Params::Common : Params::Bare;
    const Endpoint endpoint = Endpoint::post("comment_report", LMRConstant::URLCommentReport(), params)
                                  .protectedIf(kind == Report::Protected);
    requests::send(endpoint, commentFields(cid.value(), type), context, [](const ReplyEnvelope&) {});
}

} // namespace comments

namespace messages {

namespace {
// A message list: comments received, likes received or comments sent.
Endpoint messageList(const char* name, const QString& url) {
    return Endpoint::get(name, url);
}

void poll(const char* name, const QString& url, QObject* context, Polled polled, requests::Failed failed) {
    const Endpoint endpoint = messageList(name, url).within(kPollTimeout);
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

void pollComments(QObject* context, Polled polled, requests::Failed failed) {
    poll("comment_history", LMRConstant::URLCommentHistory(), context, std::move(polled), std::move(failed));
}

void pollLikes(QObject* context, Polled polled, requests::Failed failed) {
    poll("like_history", LMRConstant::URLLikeHistory(), context, std::move(polled), std::move(failed));
}

shell::ListPaging::Request page(const QString& url, const QVariantMap& fields) {
    return shell::ListPaging::request(messageList("message_page", url), fields);
}

shell::ListPaging::Request commentsReceivedPage() {
    return page(LMRConstant::URLCommentHistory(), {});
}

shell::ListPaging::Request likesReceivedPage() {
    return page(LMRConstant::URLLikeHistory(), {});
}

shell::ListPaging::Request userCommentsPage(bool received, const core::UserId& user, int type, bool later) {
    // Sent comments come from URLCommentMy, received ones from URLCommentHistory.
    const QString url = received ? LMRConstant::URLCommentHistory() : LMRConstant::URLCommentMy();
    const qint64 uid = user.toInt();
    QVariantMap fields{{QStringLiteral("uid"), uid}, {QStringLiteral("type"), type}};
    // A later page also carries the uid as `id`, so uid 7 gives the fields uid 7, type and id 7.
    if (later) fields.insert(QStringLiteral("id"), uid);
    return page(url, fields);
}

} // namespace messages

void updateShippingAddress(const QString& addressee, const QString& address, const QString& phone,
                           QObject* context, std::function<void()> saved, requests::Failed failed) {
    const Endpoint endpoint =
        Endpoint::protectedPost("updateShippingAddress", LMRConstant::URLUserUpdateShippingAddress());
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
