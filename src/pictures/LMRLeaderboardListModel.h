/*
 * Declares a ranking row that is only the shared album card fields. Its field table takes
 * cardFields() and adds nothing, so it can be read from a reply's JSON through the map constructor
 * or restored from an archive.
 */
#pragma once

#include "AlbumCardFields.h"

#include <QString>
#include <QVariantMap>

// One row of the service's album ranking (/api/leaderboard).
class LMRLeaderboardListModel : public records::Record<LMRLeaderboardListModel>,
                                public pictures::AlbumCardFields {
public:
    static constexpr const char* ClassName = "LMRLeaderboardListModel";
    static const records::Fields<LMRLeaderboardListModel>& fields() {
        // A function-local static: the table is built on first use and then shared by every row.
        static const records::Fields<LMRLeaderboardListModel> table{cardFields(), {}};
        return table;
    }
    LMRLeaderboardListModel() = default;
    explicit LMRLeaderboardListModel(const QVariantMap& json) { initWithModel(json); }
};

using LMRLeaderboardListModelPtr = std::shared_ptr<LMRLeaderboardListModel>;
