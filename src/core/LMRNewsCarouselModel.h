#pragma once

#include "RecordFields.h"

#include <QString>
#include <QVariantMap>

// One slide of the picture home's carousel and of the news carousel, as the
// start-up slider sends it; lists of these are cached under KeyNewsCarousel.
class LMRNewsCarouselModel : public records::Record<LMRNewsCarouselModel> {
public:
    static constexpr const char* ClassName = "LMRNewsCarouselModel";
    static const records::Fields<LMRNewsCarouselModel>& fields();

    enum LMRNewsCarouselType : qint64 {
        LMRNewsCarouselTypePost = 0,
        LMRNewsCarouselTypeActivity = 1,
        LMRNewsCarouselTypeAD = 2,
    };

    LMRNewsCarouselModel() = default;
    explicit LMRNewsCarouselModel(const QVariantMap& json) { initWithModel(json); }

    // "post" 0, "activity" 1, "ad" 2, anything else 1.
    static qint64 carouselTypeString(const QString& type);

    qint64 type = LMRNewsCarouselTypeActivity;
    QString pid;
    QString url;
    QString coverImage;
    core::ActivityId aid;
};

using LMRNewsCarouselModelPtr = std::shared_ptr<LMRNewsCarouselModel>;
