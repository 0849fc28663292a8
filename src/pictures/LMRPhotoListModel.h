#pragma once

#include "AlbumCardFields.h"
#include "platform/KeyedArchiver.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class LMRLeaderboardListModel;

// One album card of the latest and recommended lists, as /picture/special
// sends it; archived under its JSON keys (KeyPhotoList, KeyRecommendPhotoList).
class LMRPhotoListModel : public platform::Codable, public AlbumCardFields {
public:
    static constexpr const char* ClassName = "LMRPhotoListModel";
    LMRPhotoListModel() = default;
    explicit LMRPhotoListModel(const QVariantMap& json) { initWithModel(json); }

    void initWithModel(const QVariantMap& json);
    // The card of a leaderboard row (it has no post time).
    void initWithLeaderboardModel(const LMRLeaderboardListModel& row);
    static void registerForArchiving();
    // One card per object of a reply's `data`, in order; other elements are skipped.
    static QList<std::shared_ptr<LMRPhotoListModel>> modelsFromArray(const QVariantList& data);

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedEncoder& coder) const override;
    void initWithCoder(const platform::KeyedDecoder& coder) override;

    qint64 postTime = 0;
};

using LMRPhotoListModelPtr = std::shared_ptr<LMRPhotoListModel>;
