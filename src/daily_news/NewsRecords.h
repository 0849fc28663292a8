#pragma once

#include "core/RecordFields.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>

// The records of the news lists. Ids are kept as text: a number as its
// decimal digits, nothing (absent or null) as the empty text.

// One article inside a group of the news feed.
class LMRNewsListModel : public records::Record<LMRNewsListModel> {
public:
    static constexpr const char* ClassName = "LMRNewsListModel";
    static const records::Fields<LMRNewsListModel>& fields();
    LMRNewsListModel() = default;
    explicit LMRNewsListModel(const QVariantMap& json) { initWithModel(json); }

    core::ArticleId pid;
    QString title;
    QString coverImage;
    QString category;
};
using LMRNewsListModelPtr = std::shared_ptr<LMRNewsListModel>;

// One group of the news feed (and of the game tab's news): a dated group of
// articles, or an advertisement banner.
class LMRNewsDataModel : public records::Record<LMRNewsDataModel> {
public:
    static constexpr const char* ClassName = "LMRNewsDataModel";
    static const records::Fields<LMRNewsDataModel>& fields();
    LMRNewsDataModel() = default;
    explicit LMRNewsDataModel(const QVariantMap& json) { initWithModel(json); }

    enum LMRNewsDataType : qint64 { LMRNewsDataTypePost = 0, LMRNewsDataTypeAD = 1 };
    // "post_ad" an advertisement, anything else an article group.
    static qint64 dataTypeString(const QString& type);

    qint64 type = LMRNewsDataTypePost;
    qint64 time = 0;
    QList<LMRNewsListModelPtr> list;
    QString aid;
    QString url;
    qint64 createTime = 0;
    QString coverImage;
};
using LMRNewsDataModelPtr = std::shared_ptr<LMRNewsDataModel>;

// One article of the recent-news, featured-topic and game-topic lists.
class LMRNewsMoreListModel : public records::Record<LMRNewsMoreListModel> {
public:
    static constexpr const char* ClassName = "LMRNewsMoreListModel";
    static const records::Fields<LMRNewsMoreListModel>& fields();
    LMRNewsMoreListModel() = default;
    explicit LMRNewsMoreListModel(const QVariantMap& json) { initWithModel(json); }

    core::ArticleId pid;
    QString title;
    QString coverImage;
    QString category;
    qint64 postTime = 0;
};
using LMRNewsMoreListModelPtr = std::shared_ptr<LMRNewsMoreListModel>;

// One article of the article page, kept under KeyNewsDetail by its id.
class LMRNewsDetailModel : public records::Record<LMRNewsDetailModel> {
public:
    static constexpr const char* ClassName = "LMRNewsDetailModel";
    static const records::Fields<LMRNewsDetailModel>& fields();
    LMRNewsDetailModel() = default;
    explicit LMRNewsDetailModel(const QVariantMap& json) { initWithModel(json); }

    core::ArticleId pid;
    QString title;
    QString coverImage;
    QString category;
    qint64 time = 0;
    QString content;
    QString sharedURL;
};
using LMRNewsDetailModelPtr = std::shared_ptr<LMRNewsDetailModel>;

// Lets the unarchiver make the four records.
namespace daily {
void registerNewsRecords();
} // namespace daily
