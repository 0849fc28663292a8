#pragma once

#include "LMRCommentModel.h"
#include "core/Ids.h"
#include "core/RequestLayer.h"
#include "shell/ListPaging.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// The community requests beside LMRConnectionHelper's account and social
// operations: the comment thread's pages, sends and reports, the message
// poll and lists, saving the shipping address, and the requests the other
// subsystems share (a user's public profile, the like write). Each function
// knows its path, parameters, write kind, timeout and reply mode, reads the
// reply once and hands back a record or a requests::Error; what the user sees
// of it is the caller's, as with LMRConnectionHelper. With a `context`, no
// callback runs once it has gone.
namespace community {

// A user's public profile (GET /user/userinfo?id=, without the common
// parameters), read into the record of the page that shows it. A `data` that
// is no object is Damaged.
requests::Endpoint profileEndpoint();
template <class Record>
void fetchProfile(const core::UserId& uid, QObject* context,
                  std::function<void(const std::shared_ptr<Record>& profile)> done, requests::Failed failed) {
    requests::sendFor(profileEndpoint(), {{QStringLiteral("id"), uid.toInt()}}, context,
                      requests::dataRecord<Record>, std::move(done), std::move(failed));
}

// The like write (a protected POST /like): of a daily post, a painting or an
// album, each with its own id, liked and type fields.
requests::Endpoint likeEndpoint();

namespace comments {

// The way a kind of detail screen reports a comment; None: it has no report.
enum class Report { None, Plain, PlainWithCommonParameters, Protected };

// A page of the comments of an item (GET /comment; id, type), read by the
// list's paging.
shell::ListPaging::Request page(const QVariant& itemId, int type, bool rawReplies);

// A text comment, or a reply to comment `reply` when it is not empty
// (POST /comment/add; id, type, content[, reply]). The record is the comment
// as the server returned it in `data`; its author is the caller's to fill
// in. A confirmation whose `data` is no object is Damaged.
void sendText(const QVariant& itemId, int type, const QString& content, const QVariant& reply,
              requests::Write write, bool rawReplies, QObject* context,
              std::function<void(const LMRCommentModelPtr& comment)> sent, requests::Failed failed);
// A photo comment: a protected multipart write of `jpeg` as `upfile`
// ("img.jpg", image/jpeg) with the content "[图片]".
void sendPhoto(const QVariant& itemId, int type, const QByteArray& jpeg, QObject* context,
               std::function<void(const LMRCommentModelPtr& comment)> sent, requests::Failed failed);
// Reports a comment (POST /comment/report; id, type); the answer is not read.
// Report::None sends nothing.
void report(const core::CommentId& cid, int type, Report kind, QObject* context);

} // namespace comments

namespace messages {

constexpr double kPollTimeout = 20; // seconds

// The newest page of comments received (/comment/history) and of likes
// received (/like/history), as polled. `items` are the page's raw rows; a
// refusal or a reply that holds no list reaches `failed`. `stillApplies`
// says whether the user who sent the request is still the signed-in one.
using Polled = std::function<void(const QVariantList& items, bool stillApplies)>;
void pollComments(QObject* context, Polled polled, requests::Failed failed);
void pollLikes(QObject* context, Polled polled, requests::Failed failed);

// A page of a message list: comments received (/comment/history), likes
// received (/like/history) or comments sent (/comment/my), whichever `url`
// names, with the list's own fields; read by the list's paging.
shell::ListPaging::Request page(const QString& url, const QVariantMap& fields);

// The lists of the message centre: comments and likes others left on the
// user's works, the list adding only its paging keys.
shell::ListPaging::Request commentsReceivedPage();
shell::ListPaging::Request likesReceivedPage();
// A page of the comments user `uid` received (or sent) on works of `type`. A
// later page (one after a row held) names the user under both keys the
// server reads a user id by; the list adds the paging keys of its last row.
shell::ListPaging::Request userCommentsPage(bool received, const core::UserId& uid, int type, bool later);

} // namespace messages

// Saves the shipping address (a protected write to /user/updateShippingAddress).
void updateShippingAddress(const QString& addressee, const QString& address, const QString& phone,
                           QObject* context, std::function<void()> saved, requests::Failed failed);

} // namespace community
