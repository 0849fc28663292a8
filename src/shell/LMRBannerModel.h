#pragma once

#include "core/RecordFields.h"

#include <QString>
#include <QVariantMap>

// One banner of the paintings feed; its type chooses what a tap opens:
// 1 or 2 a web page, 3 a news article, 4 an activity, with `attr` naming it.
class LMRBannerModel : public records::Record<LMRBannerModel> {
public:
    static constexpr const char* ClassName = "LMRBannerModel";
    static const records::Fields<LMRBannerModel>& fields();
    LMRBannerModel() = default;
    explicit LMRBannerModel(const QVariantMap& json) { initWithModel(json); }

    qint64 type = 0;
    qint64 bid = 0;
    QString coverImage;
    QString attr; // web page URL, article id or activity id, as text
};

using LMRBannerModelPtr = std::shared_ptr<LMRBannerModel>;
