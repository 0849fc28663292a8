#pragma once

#include "core/RecordFields.h"

#include <QString>
#include <QVariant>
#include <memory>

// The kind of work a message item concerns.
enum LMRMessageType : qint64 {
    LMRMessageTypePainting = 1,
    LMRMessageTypeDaily = 2,
    LMRMessageTypeArticle = 3,
};

// What another user did to one of the user's works (a comment or a like):
// the item of the message lists, the my-comments lists and the liked-users
// popup. Archived in the message caches.
class LMRMessageListModel : public records::Record<LMRMessageListModel> {
public:
    static constexpr const char* ClassName = "LMRMessageListModel";
    static const records::Fields<LMRMessageListModel>& fields();

    LMRMessageListModel() = default;
    explicit LMRMessageListModel(const QVariantMap& json) { initWithModel(json); }

    static qint64 userRoleWithString(const QString& role);
    static qint64 messageTypeWithString(const QString& type);

    // Height of a comment row showing `content`: the text in the system font
    // of 13 pt wrapped at the screen's width − 138, plus 61.
    static double commentRowHeight(const QString& content);
    static double commentContentWidth();

    QVariant Id;  // as received: the next page's lastId
    QVariant pid; // as received: the work's id
    core::UserId uid;
    QString avatar;
    QString nickname;
    QString content;
    QString picture;
    qint64 role = 0; // 1 for a painter
    qint64 timestamp = 0;
    double contentHeight = 0;
    qint64 type = LMRMessageTypeDaily;
};

using LMRMessageListModelPtr = std::shared_ptr<LMRMessageListModel>;
