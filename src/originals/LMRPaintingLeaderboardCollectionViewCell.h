#pragma once

#include "OriginalsRecords.h"
#include "platform/ui/CollectionView.h"

namespace platform {
class ImageView;
class Label;
} // namespace platform

// A row of the painter leaderboard: rank, avatar, nickname and the number,
// "%d Liked" on the likes list (type 1) and "%d 张" on the count list.
class LMRPaintingLeaderboardCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMRPaintingLeaderboardCollectionViewCell(QWidget* parent = nullptr);

    int type() const { return m_type; }
    // Before setModel: the number's text depends on it.
    void setType(int type) { m_type = type; }
    LMRPaintingLeaderboardModelPtr model() const { return m_model; }
    void setModel(const LMRPaintingLeaderboardModelPtr& model);

    platform::Label* rankingLabel = nullptr;
    platform::ImageView* avatarImage = nullptr;
    platform::Label* nameLabel = nullptr;
    platform::Label* numLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_type = 1;
    LMRPaintingLeaderboardModelPtr m_model;
};
