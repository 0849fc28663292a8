#pragma once

#include "core/Ids.h"
#include "core/RequestLayer.h"

#include "DailyRecords.h"
#include "LMRDailyDetailModel.h"
#include "NewsRecords.h"
#include "shell/ListPaging.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QObject;

// The daily and news requests, one function each. Screens and cells call
// these; each reply is read here, once, and the caller gets the record it
// asked for or an Error.
//
// With a `context`, no callback runs once it has been destroyed; without one
// the answer is delivered whatever became of the caller.
namespace daily {

using Done = std::function<void()>;

// ------------------------------------------------------------ pages
// Page requests of the paged lists (shell::PagedList reads their replies).

// GET /Daily/all?type= : all posts, or one kind of post.
shell::ListPaging::Request allPostsPage(qint64 type);
// GET /Daily/all?topic= : the posts of a topic.
shell::ListPaging::Request topicPostsPage(const QString& topic);
// GET /Daily/wall : the picture wall.
shell::ListPaging::Request wallPage();
// GET /Daily/leaderboard?leaderboard= : the day (1), week (2) or month (3) board.
shell::ListPaging::Request leaderboardPage(qint64 period);
// GET /daily/user?id= : a user's posts.
shell::ListPaging::Request userPostsPage(const core::UserId& uid);
// GET /api/news on the web host with the common parameters, 30 s, items at
// post.data; `lastTime` (the time of the last article group) for a later page.
shell::ListPaging::Request newsPage(const std::optional<qint64>& lastTime);
// GET /news/more?cat= : the recent news, featured topics or game topics.
shell::ListPaging::Request moreNewsPage(const QString& category);

// ------------------------------------------------------------ records

// GET /Daily/detail?id= : one post.
void fetchPostDetail(const core::PostId& pid, QObject* context,
                     std::function<void(const LMRDailyDetailModelPtr& post)> done, requests::Failed failed);
// GET /user/userinfo?id= : the user above a daily page.
void fetchDailyUser(const core::UserId& uid, QObject* context,
                    std::function<void(const LMRDailyUserinfoModelPtr& user)> done, requests::Failed failed);
// GET /api/newsdetail?id= on the web host, with the common parameters: one article.
void fetchNewsArticle(const core::ArticleId& pid, QObject* context,
                      std::function<void(const LMRNewsDetailModelPtr& article)> done,
                      requests::Failed failed);

// ------------------------------------------------------------ writes
// Protected writes: the token request first, then the write with `t`.

// POST /like (type 3, a daily post); `taken` hears whether the server took it.
void likePost(const core::PostId& id, bool liked, std::function<void(bool taken)> taken = {});
// POST /Daily/tipoff; the answer is not read.
void tipOffPost(const core::PostId& id);
// POST /Daily/delete, read raw: a body that is not JSON is a refusal without
// a message.
void deletePost(const core::PostId& id, Done deleted, requests::Failed failed);
// Multipart POST /user/uploadThumb of the JPEG as "upfile" / "img.jpg" /
// "image/jpeg"; `done` gets the new cover's address (the reply's `data`). A
// confirmation without the address is Damaged.
void uploadCover(const QByteArray& jpeg, std::function<void(const QString& cover)> done,
                 requests::Failed failed);
// Multipart POST /Daily/post of `content`, `type` and the picture as "upfile"
// / "img.jpg" / "image/jpeg", read raw. `posted` runs when the server took it
// (`code` 1); a body that is not JSON is a refusal without a reason.
void sendDailyPost(const QString& content, int type, const QByteArray& imageData, Done posted,
                   requests::Failed failed);

} // namespace daily
