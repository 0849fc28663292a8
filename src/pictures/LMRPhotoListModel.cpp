/*
 * Gives a card record its field table and builds a card from a leaderboard row.
 */
#include "LMRPhotoListModel.h"

#include "LMRLeaderboardListModel.h"

const records::Fields<LMRPhotoListModel>& LMRPhotoListModel::fields() {
    using namespace records;
    using R = LMRPhotoListModel;
    // The card fields come first, then postTime; the table is built once and shared.
    static const Fields<R> table{AlbumCardFields::cardFields(), {integer("postTime", &R::postTime)}};
    return table;
}

void LMRPhotoListModel::initWithLeaderboardModel(const LMRLeaderboardListModel& row) {
    // Copies only the shared card fields; postTime is cleared.
    static_cast<AlbumCardFields&>(*this) = row;
    postTime = 0;
}
