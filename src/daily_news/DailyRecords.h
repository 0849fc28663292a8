#pragma once

#include "core/RecordFields.h"

#include <QString>
#include <QVariantMap>
#include <memory>

// One user as the user's daily page shows them. Never stored.
class LMRDailyUserinfoModel : public records::Record<LMRDailyUserinfoModel> {
public:
    static constexpr const char* ClassName = "LMRDailyUserinfoModel";
    static const records::Fields<LMRDailyUserinfoModel>& fields();
    LMRDailyUserinfoModel() = default;
    explicit LMRDailyUserinfoModel(const QVariantMap& json) { initWithModel(json); }

    core::UserId Id;
    QString signature;
    QString avatar;
    QString nickname;
    QString coverImage;
    qint64 gender = 0; // 1 male, anything else female
    qint64 dailyLikes = 0;
    qint64 guessPass = 0;
    qint64 dailyCount = 0;
};

using LMRDailyUserinfoModelPtr = std::shared_ptr<LMRDailyUserinfoModel>;
