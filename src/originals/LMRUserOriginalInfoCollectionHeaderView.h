#pragma once

#include "OriginalsRecords.h"
#include "platform/ui/CollectionView.h"

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

// A screen that shows a painter's paintings and albums in two grids, one at a
// time; the painter header switches between them.
class LMRPainterTabsOwner {
public:
    virtual ~LMRPainterTabsOwner() = default;
    virtual platform::CollectionView* collectionView() const = 0;
    virtual platform::CollectionView* albumCollectionView() const = 0;
};

// The painter card above a painter's grids: avatar, nickname, gender, the
// counts of paintings, guess days and likes, the two tab buttons and a button
// to the painter's daily page. The grid that shows it hands it the screen
// whose grids its tabs switch (see LMRPainterTabsOwner).
class LMRUserOriginalInfoCollectionHeaderView : public platform::CollectionReusableView {
    Q_OBJECT
public:
    static constexpr int kAvatarSide = 105;
    static constexpr int kTabHeight = 44;

    explicit LMRUserOriginalInfoCollectionHeaderView(QWidget* parent = nullptr);

    // Without an owner the tabs do nothing.
    void setTabsOwner(LMRPainterTabsOwner* owner) { m_owner = owner; }
    LMRPaintingInfoModelPtr paintingInfoModel() const { return m_card; }
    void setPaintingInfoModel(const LMRPaintingInfoModelPtr& card);

    // The list shows its header views whatever they are: until the card has
    // come, the header shows nothing.
    void setCardShown(bool shown);
    bool isCardShown() const;

    void paintingBtnClick();
    void albumBtnClick();
    void checkDailyBtnTap();

    platform::ImageView* avatarImage = nullptr;
    platform::ImageView* avatarVIcon = nullptr;
    platform::Label* nickNameLabel = nullptr;
    platform::ImageView* genderIcon = nullptr;
    platform::Label* paintingCountLabel = nullptr;
    platform::Label* guessCountLabel = nullptr;
    platform::Label* likedCountLabel = nullptr;
    platform::Button* paintingBtn = nullptr;
    platform::Button* albumBtn = nullptr;
    platform::Button* dailyBtn = nullptr;
    // The gender icon's name, for whoever checks what is shown.
    QString genderIconName() const { return m_genderIcon; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCard();

    LMRPainterTabsOwner* m_owner = nullptr;
    QWidget* m_content = nullptr;
    LMRPaintingInfoModelPtr m_card;
    QString m_genderIcon;
    QList<platform::Label*> m_captions;
};
