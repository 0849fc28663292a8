/*
 * Defines, for each of the four news records, the table that maps JSON keys to its fields, and
 * registers all four for archiving. Each table is built once, on first call, as a function-local
 * static. LMRNewsDataModel converts its type text to a numeric kind while reading.
 */
#include "NewsRecords.h"

const records::Fields<LMRNewsListModel>& LMRNewsListModel::fields() {
    using namespace records;
    using R = LMRNewsListModel;
    static const Fields<R> table{
        id("id", &R::pid, IdForm::Text),
        text("title", &R::title),
        text("coverImage", &R::coverImage),
        text("category", &R::category),
    };
    return table;
}

// Unknown texts fall back to an article group, so only "post_ad" yields an advertisement; for
// example, "video" reads as LMRNewsDataTypePost.
qint64 LMRNewsDataModel::dataTypeString(const QString& type) {
    if (type == QLatin1String("post")) return LMRNewsDataTypePost;
    if (type == QLatin1String("post_ad")) return LMRNewsDataTypeAD;
    return LMRNewsDataTypePost;
}

const records::Fields<LMRNewsDataModel>& LMRNewsDataModel::fields() {
    using namespace records;
    using R = LMRNewsDataModel;
    static const Fields<R> table{
        integer("type", &R::type, [](const QVariant& v) { return dataTypeString(coerce::toString(v)); }),
        integer("time", &R::time),
        nestedList("list", &R::list),
        text("id", &R::aid),
        text("url", &R::url),
        integer("create_time", &R::createTime),
        text("coverImage", &R::coverImage),
    };
    return table;
}

const records::Fields<LMRNewsMoreListModel>& LMRNewsMoreListModel::fields() {
    using namespace records;
    using R = LMRNewsMoreListModel;
    static const Fields<R> table{
        id("id", &R::pid, IdForm::Text),    text("title", &R::title),
        text("coverImage", &R::coverImage), text("category", &R::category),
        integer("postTime", &R::postTime),
    };
    return table;
}

const records::Fields<LMRNewsDetailModel>& LMRNewsDetailModel::fields() {
    using namespace records;
    using R = LMRNewsDetailModel;
    static const Fields<R> table{
        id("id", &R::pid, IdForm::Text),
        text("title", &R::title),
        text("coverImage", &R::coverImage),
        text("category", &R::category),
        integer("time", &R::time),
        text("content", &R::content, TextLength::Html), // the article's HTML
        text("share_url", &R::sharedURL).archivedAs("sharedURL"),
    };
    return table;
}

void daily::registerNewsRecords() {
    LMRNewsDetailModel::registerForArchiving();
    LMRNewsListModel::registerForArchiving();
    LMRNewsDataModel::registerForArchiving();
    LMRNewsMoreListModel::registerForArchiving();
}
