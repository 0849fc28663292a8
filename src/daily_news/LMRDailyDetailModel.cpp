/*
 * Builds the detail post's field table on top of the shared post fields and derives two display
 * values from a fetched post: the picture's height scaled to a width and the liked users filtered
 * down to objects.
 */
#include "LMRDailyDetailModel.h"

#include "shell/Function.h"
#include "shell/PostFields.h"

#include <cmath>

const records::Fields<LMRDailyDetailModel>& LMRDailyDetailModel::fields() {
    using namespace records;
    using R = LMRDailyDetailModel;
    // shell::postFields joins the oid id field, read as text, with the extra author and likedUsers
    // fields; the table is built once and shared.
    static const Fields<R> table = shell::postFields<R>(
        id("oid", &R::oid, IdForm::Text),
        {integer("author", &R::author),
         Field<R>(
             "likedUsers", [](R& r, const QVariant& v) { r.likedUsers = v; },
             [](const R& r, platform::KeyedEncoder& c, const QString& k) {
                 // Only a list is kept; anything else the server sent stands for none.
                 c.encode(k, r.likedUsers.typeId() == QMetaType::QVariantList ? r.likedUsers : QVariant());
             },
             [](R& r, const platform::KeyedDecoder& c, const QString& k) { r.likedUsers = c.decode(k); })});
    return table;
}

double LMRDailyDetailModel::pictureHeightAt(double width) const {
    const QSizeF size = Function::getPictureSize(picture);
    // NaN fails both comparisons, so a zero, negative or unknown width, or a negative or unknown
    // height, falls back to width.
    if (!(size.width() > 0) || !(size.height() >= 0)) return width;
    // A 400 by 300 picture at width 200 gives 300 * 200 / 400 = 150.
    const double scaled = size.height() * width / size.width();
    // A huge height over a tiny width can overflow to infinity; that also falls back to width.
    return std::isfinite(scaled) ? scaled : width;
}

QList<QVariantMap> LMRDailyDetailModel::likedUserList() const {
    QList<QVariantMap> out;
    // A likedUsers that is absent or not a list gives an empty result.
    if (likedUsers.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant& user : likedUsers.toList())
        if (user.typeId() == QMetaType::QVariantMap) out.append(user.toMap());
    return out;
}
