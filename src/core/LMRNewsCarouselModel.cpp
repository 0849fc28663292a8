/*
 * Maps a carousel slide's JSON fields onto the record and turns the server's type word into a
 * number.
 */
#include "LMRNewsCarouselModel.h"

// The match is exact and case-sensitive: "Post" and "video" both give Activity, which is also the
// field's default.
qint64 LMRNewsCarouselModel::carouselTypeString(const QString& type) {
    if (type == QLatin1String("post")) return LMRNewsCarouselTypePost;
    if (type == QLatin1String("activity")) return LMRNewsCarouselTypeActivity;
    if (type == QLatin1String("ad")) return LMRNewsCarouselTypeAD;
    return LMRNewsCarouselTypeActivity;
}

const records::Fields<LMRNewsCarouselModel>& LMRNewsCarouselModel::fields() {
    using namespace records;
    using R = LMRNewsCarouselModel;
    static const Fields<R> table{
        integer("type", &R::type, [](const QVariant& v) { return carouselTypeString(coerce::toString(v)); }),
        text("id", &R::pid),
        text("url", &R::url),
        text("coverImage", &R::coverImage),
        id("aid", &R::aid, IdForm::Integer),
    };
    return table;
}
