#pragma once

#include "OriginalsRecords.h"
#include "core/ReactionStore.h"
#include "platform/ui/CollectionView.h"

#include <QPointer>
#include <array>

namespace platform {
class ImageView;
class Label;
class View;
} // namespace platform

class LMROriginalPaintingCollectionViewCell;
class LMRCarouselView;

// What a painting card reports to the list that shows it.
class LMROriginalPaintingCollectionViewCellDelegate {
public:
    virtual ~LMROriginalPaintingCollectionViewCellDelegate() = default;
    virtual void tapLiked(LMROriginalPaintingCollectionViewCell* cell) = 0;
    virtual void tapAvatarImage(LMROriginalPaintingCollectionViewCell* cell) = 0;
    virtual void tapLikedQuantityView(LMROriginalPaintingCollectionViewCell* cell) = 0;
};

// The card of one painting: the picture, the author's avatar and nickname, the
// text with its tags as links, the heart with the count of likes and up to five
// avatars of users who liked it. It does no network work: taps go to its
// delegate, a tag link to linkTapped().
class LMROriginalPaintingCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr int kLikerSlots = 5;

    explicit LMROriginalPaintingCollectionViewCell(QWidget* parent = nullptr);

    // Fills every element from the record (nothing of an earlier painting stays).
    void showPainting(const LMROriginalListModel& painting,
                      LMROriginalPaintingCollectionViewCellDelegate* delegate);

    bool liked() const { return m_liked; }
    void setLiked(bool liked);
    // The heart and the count of a like (the card shows a painting's like as
    // the reaction store holds it, and follows it while it shows that painting).
    void showLike(const reactions::State& like);
    const core::PaintingId& oid() const { return m_oid; }
    LMROriginalPaintingCollectionViewCellDelegate* delegate() const { return m_delegate; }
    void setDelegate(LMROriginalPaintingCollectionViewCellDelegate* delegate) { m_delegate = delegate; }

    // The three tap areas' actions.
    void tapLiked();
    void tapAvatarImage();
    void tapLikedQuantityView();

    platform::ImageView* originalPainting = nullptr;
    platform::ImageView* avatarImage = nullptr;
    platform::Label* nameLabel = nullptr;
    platform::Label* descriptionLabel = nullptr;
    std::array<platform::ImageView*, kLikerSlots> avatars{};
    std::array<platform::ImageView*, kLikerSlots> avatarVIcons{};
    platform::View* likedQuantityView = nullptr;
    platform::Label* likedQuantityLabel = nullptr;
    platform::ImageView* likedImageView = nullptr;
    QWidget* likedView = nullptr;

signals:
    // A tag link of the text, with its marks.
    void linkTapped(const QString& tag);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutSubviews();

    bool m_liked = false;
    core::PaintingId m_oid;
    LMROriginalPaintingCollectionViewCellDelegate* m_delegate = nullptr;
    int m_pictureHeight = 0;
};

// The banner carousel above the feed: W × W/5, 8 pt from the top.
class LMROriginalPaintingCollectionHeaderView : public platform::CollectionReusableView {
    Q_OBJECT
public:
    explicit LMROriginalPaintingCollectionHeaderView(QWidget* parent = nullptr);

    LMRCarouselView* carouselView() const { return m_carouselView; }
    QList<platform::CodablePtr> bannerData() const { return m_bannerData; }
    // Keeps the banners; a non-empty array replaces the carousel's items, an
    // empty one leaves them.
    void setBannerData(const QList<platform::CodablePtr>& bannerData);

private:
    LMRCarouselView* m_carouselView = nullptr;
    QList<platform::CodablePtr> m_bannerData;
};

// The feed's layout: 10 between cards, a W × 50 footer for the loading footer.
class LMROriginalPaintingCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMROriginalPaintingCollectionViewFlowLayout();
};
