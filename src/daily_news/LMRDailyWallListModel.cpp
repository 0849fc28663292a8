/*
 * A daily wall post with its comment count, type and two display heights. The archive fields are
 * built on the shared post fields, with an id stored as text. The heights are computed from the
 * picture's size found from its URL and from the text measured at the screen width; they are
 * stored as doubles and read back truncated.
 */
#include "LMRDailyWallListModel.h"

#include "platform/base/Geometry.h"
#include "shell/Function.h"
#include "shell/PostFields.h"

#include <cmath>

namespace {
// Archived as a double, read back as its whole part.
records::Field<LMRDailyWallListModel> height(const char* key, double LMRDailyWallListModel::*m) {
    return records::custom<LMRDailyWallListModel>(
        key, [m](const LMRDailyWallListModel& r) { return QVariant(r.*m); },
        [m](LMRDailyWallListModel& r, const QVariant& v) {
            const double d = coerce::toDouble(v);
            // A value that is not finite becomes 0; any other loses its fraction toward zero.
            // Example: 123.9 reads back as 123 and −2.5 as −2.
            r.*m = std::isfinite(d) ? std::trunc(d) : 0;
        });
}
} // namespace

const records::Fields<LMRDailyWallListModel>& LMRDailyWallListModel::fields() {
    using namespace records;
    using R = LMRDailyWallListModel;
    static const Fields<R> table =
        shell::postFields<R>(id("id", &R::Id, IdForm::Text), {
                                                                 integer("comments", &R::comments),
                                                                 integer("type", &R::type),
                                                                 height("pictureHeight", &R::pictureHeight),
                                                                 height("contentHeight", &R::contentHeight),
                                                             });
    return table;
}

double LMRDailyWallListModel::pictureHeightFor(const QString& picture, double width, bool capped) {
    // Example: at a width of 375 the cap is 500. A 1000×2000 picture scales to 750, which gives
    // 500 when capped and 750 when not.
    const double cap = width * 4 / 3;
    const QSizeF size = Function::getPictureSize(picture);
    // A width of zero or less, a negative height, or a NaN in either, falls back to the cap. The
    // negated comparisons are what catch NaN.
    if (!(size.width() > 0) || !(size.height() >= 0)) return cap;
    const double scaled = size.height() * (width / size.width());
    if (!std::isfinite(scaled)) return cap;
    // A scaled height exactly equal to the cap returns the cap itself.
    return capped && scaled >= cap ? cap : scaled;
}

void LMRDailyWallListModel::computeHeights(bool capped) {
    const double w = platform::Screen::width();
    pictureHeight = pictureHeightFor(picture, w, capped);
    contentHeight = Function::textHeight(content, 14, w - 20);
}
