#pragma once

#include "RecordFields.h"

#include <QString>
#include <QVariantMap>

// The local record of an activity the user liked on its detail screen: the
// reaction store keeps the list of them under KeyActivityLiked, newest first
// (game::keepLikedActivities).
class LMRActivityLikedModel : public records::Record<LMRActivityLikedModel> {
public:
    static constexpr const char* ClassName = "LMRActivityLikedModel";
    static const records::Fields<LMRActivityLikedModel>& fields();
    LMRActivityLikedModel() = default;
    explicit LMRActivityLikedModel(const QVariantMap& json) { initWithModel(json); }

    core::ActivityId aid;
    QString title;
    QString coverImage;
};

using LMRActivityLikedModelPtr = std::shared_ptr<LMRActivityLikedModel>;
