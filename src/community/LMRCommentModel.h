#pragma once

#include "core/RecordFields.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

// What kind of item a comment belongs to, sent as `type` with every comment
// request. 4 (picture album) is used by likes only.
enum LMRContentType : int {
    LMRContentTypePainting = 1, // also the original albums
    LMRContentTypeDaily = 3,
    LMRContentTypeActivity = 5,
    LMRContentTypeNews = 6,
};

// The comment a reply quotes. Made only by LMRCommentModel.
class LMRReplyCommentModel {
public:
    LMRReplyCommentModel() = default;
    explicit LMRReplyCommentModel(const QVariantMap& json) { initWithModel(json); }
    void initWithModel(const QVariantMap& json) { fields().read(*this, json); }
    static const records::Fields<LMRReplyCommentModel>& fields();

    core::UserId uid;
    QString nickName;
    QString content;
    QString image; // empty: a text quote
    qint64 role = 0;
};

using LMRReplyCommentModelPtr = std::shared_ptr<LMRReplyCommentModel>;

// One comment of a thread, read from a thread page or from the answer to an
// add. Lives as long as its thread; never stored.
class LMRCommentModel {
public:
    LMRCommentModel() = default;
    explicit LMRCommentModel(const QVariantMap& json) { initWithModel(json); }
    void initWithModel(const QVariantMap& json) { fields().read(*this, json); }
    static const records::Fields<LMRCommentModel>& fields();
    // 1 for exactly "painter", else 0.
    static qint64 userRoleWithString(const QString& role);

    core::UserId uid;
    // As the server gave it (a number stays a number, a text a text); it goes
    // back unchanged as a page's `lastId`, a reply's `reply` and a report's `id`.
    core::CommentId cid;
    QString content;
    qint64 floor = 0;
    qint64 status = 0;
    QString nickName;
    QString avatar;
    qint64 createTime = 0;
    QString image; // empty: a text comment
    qint64 role = 0;
    LMRReplyCommentModelPtr replyModel; // none: drawn with the plain cell
};

using LMRCommentModelPtr = std::shared_ptr<LMRCommentModel>;
Q_DECLARE_METATYPE(LMRCommentModelPtr)
