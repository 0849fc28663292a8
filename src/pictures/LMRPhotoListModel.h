#pragma once

#include "AlbumCardFields.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class LMRLeaderboardListModel;

// One album card of the latest and recommended lists, as /picture/special
// sends it; archived under its JSON keys (KeyPhotoList, KeyRecommendPhotoList).
class LMRPhotoListModel : public records::Record<LMRPhotoListModel>, public pictures::AlbumCardFields {
public:
    static constexpr const char* ClassName = "LMRPhotoListModel";
    static const records::Fields<LMRPhotoListModel>& fields();
    LMRPhotoListModel() = default;
    explicit LMRPhotoListModel(const QVariantMap& json) { initWithModel(json); }

    // The card of a leaderboard row (it has no post time).
    void initWithLeaderboardModel(const LMRLeaderboardListModel& row);

    qint64 postTime = 0;
};

using LMRPhotoListModelPtr = std::shared_ptr<LMRPhotoListModel>;
