#pragma once

#include "core/RecordFields.h"
#include "shell/PostFields.h"

#include <QString>
#include <QVariantMap>
#include <memory>

// One post of the daily wall as the daily lists hold it. The two heights are
// worked out by the lists when a page arrives (computeHeights) and archived
// with the post; read back from an archive they are whole points.
class LMRDailyWallListModel : public records::Record<LMRDailyWallListModel>, public shell::Post {
public:
    static constexpr const char* ClassName = "LMRDailyWallListModel";
    static const records::Fields<LMRDailyWallListModel>& fields();

    LMRDailyWallListModel() = default;
    explicit LMRDailyWallListModel(const QVariantMap& json) { initWithModel(json); }

    // Picture height at the screen's width (at most 4/3 of it when `capped`)
    // and the text's height at 14 pt in the width less 20.
    void computeHeights(bool capped);
    // The picture's shown height at width `width`: the cap (4/3 of the width)
    // also stands for a picture whose size the URL does not give.
    static double pictureHeightFor(const QString& picture, double width, bool capped);
    // The cell: picture, text and 92 pt of name, avatar and counts.
    double cellHeight() const { return pictureHeight + contentHeight + 92; }

    core::PostId Id;
    qint64 comments = 0;
    qint64 type = 0;
    double pictureHeight = 0;
    double contentHeight = 0;
};

using LMRDailyWallListModelPtr = std::shared_ptr<LMRDailyWallListModel>;
