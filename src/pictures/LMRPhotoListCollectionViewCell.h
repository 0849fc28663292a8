#pragma once

#include "LMRPhotoListModel.h"
#include "core/ReactionStore.h"
#include "platform/ui/CollectionView.h"

#include <QPointer>

namespace platform {
class ImageView;
class Label;
class View;
} // namespace platform

class LMRPhotoListCollectionViewCell;

class LMRPhotoListCollectionViewCellDelegate {
public:
    virtual ~LMRPhotoListCollectionViewCellDelegate() = default;
    virtual void tapLiked(LMRPhotoListCollectionViewCell* cell) = 0;
};

// The album card: cover, title, picture count, heart and like count. A tap
// on the heart likes or unlikes the album on the spot.
class LMRPhotoListCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMRPhotoListCollectionViewCell(QWidget* parent = nullptr);

    platform::ImageView* frontCover = nullptr;
    platform::Label* photoTitle = nullptr;
    platform::View* bgView = nullptr;
    platform::Label* picLabel = nullptr;
    platform::ImageView* likedImageView = nullptr;
    platform::Label* likedLabel = nullptr;
    QWidget* tapLikedView = nullptr;

    bool liked() const { return m_liked; }
    // The heart turns red or grey.
    void setLiked(bool liked);
    LMRPhotoListModelPtr listModel;
    core::AlbumId dataID;
    LMRPhotoListCollectionViewCellDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(LMRPhotoListCollectionViewCellDelegate* delegate) { m_delegate.set(delegate); }

    // Shows `card`: title, picture count, cover, and the heart and count as
    // the reaction store has them, or else as the device's liked list has them
    // (the count then holds the user's own like).
    void showCard(const LMRPhotoListModelPtr& card);

    // The like toggle.
    void tapLiked();

    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showLike(const reactions::State& state);
    bool m_liked = false;
    platform::InterfacePointer<LMRPhotoListCollectionViewCellDelegate> m_delegate;
    QWidget* m_countMark = nullptr;
};
