#pragma once

#include "AlbumCardFields.h"
#include "platform/KeyedArchiver.h"

#include <QString>
#include <QVariantMap>

// One row of the service's album ranking (/api/leaderboard).
class LMRLeaderboardListModel : public platform::Codable, public AlbumCardFields {
public:
    static constexpr const char* ClassName = "LMRLeaderboardListModel";
    LMRLeaderboardListModel() = default;
    explicit LMRLeaderboardListModel(const QVariantMap& json) { initWithModel(json); }

    void initWithModel(const QVariantMap& json);
    static void registerForArchiving();

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedEncoder& coder) const override;
    void initWithCoder(const platform::KeyedDecoder& coder) override;
};

using LMRLeaderboardListModelPtr = std::shared_ptr<LMRLeaderboardListModel>;
