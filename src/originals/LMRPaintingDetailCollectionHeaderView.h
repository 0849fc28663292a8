#pragma once

#include "OriginalsRecords.h"
#include "TagSearchReturn.h"
#include "core/ReactionStore.h"
#include "platform/ui/CollectionView.h"

#include <QPointer>
#include <array>

namespace platform {
class Button;
class ImageView;
class Label;
class TextView;
class View;
class ViewController;
} // namespace platform

// What the painting detail header uses of the screen that shows it: the
// comment bar it reveals once it has a painting, the bar's text, which a tap
// on the like count closes, and the way back to the tag's search that opened
// the screen, if one did, for a tag tapped in the text. The screen hands it
// to its list, the list to the header.
class LMRPaintingDetailHost {
public:
    virtual ~LMRPaintingDetailHost() = default;
    virtual QWidget* commentView() const = 0;
    virtual platform::TextView* commentTextView() const = 0;
    virtual TagSearchReturn tagSearchReturn() const { return {}; }
};

// The head of a painting's detail: the painter's avatar, the picture at the
// screen's width, the text with its tags as links, the date, the like toggle
// with the count, up to five avatars of users who liked it, and for the
// painter a delete. The list refills it from the same record each time it
// hands it out, so what it changes is written into the record.
class LMRPaintingDetailCollectionHeaderView : public platform::CollectionReusableView {
    Q_OBJECT
public:
    static constexpr int kLikerSlots = 5;
    static constexpr int kLikerWidth = 30;
    static constexpr int kLikerSpace = 7;
    // What the header adds to its text and picture.
    static constexpr double kChrome = 265;
    static const QString kDeleteTitle;
    static const QString kDeleting;
    static const QString kDeleteFailed;

    // The picture at the screen's width: h × W / w; 0 for a URL without a
    // size (no picture area).
    static double pictureHeight(const QString& picture);
    // The text at W − 62 in the 14 pt system font, plus the picture, plus 265.
    static double headerHeight(const LMROriginalDetailModel& model);
    // "MM月dd日" in the device's time zone.
    static QString formatterTimeMMdd(qint64 seconds);

    explicit LMRPaintingDetailCollectionHeaderView(QWidget* parent = nullptr);

    // The screen's comment bar; without a host the header leaves it alone.
    void setDetailHost(LMRPaintingDetailHost* host) { m_host = host; }
    void setOriginalDetailModel(const LMROriginalDetailModelPtr& model);
    LMROriginalDetailModelPtr originalDetailModel() const { return m_model; }
    const core::PaintingId& oid() const { return m_oid; }
    bool patintingLiked() const { return m_liked; }

    void likeTap();
    void deleteBtnClick();
    void deleteUserOriginail();
    void avatarImageTap();
    void avatarLikedCountLabelTap();
    void imageViewTap();
    // A tag link of the text, with its marks: back to the tag's search that
    // opened the screen, else a search of the tag pushed.
    void tagTapped(const QString& tag);

    // Widths and spaces of the liked avatars' slots.
    int likerWidth(int slot) const { return m_likerWidth[slot]; }
    int likerSpace(int slot) const { return m_likerSpace[slot]; }

    platform::ImageView* avatarImage = nullptr;
    platform::ImageView* paintingImage = nullptr;
    platform::Label* desLabel = nullptr;
    platform::Label* dateLabel = nullptr;
    platform::Button* likeBtn = nullptr;
    platform::View* likeCountBackView = nullptr;
    platform::Label* likeCountLabel = nullptr;
    std::array<platform::ImageView*, kLikerSlots> avatars{};
    std::array<platform::ImageView*, kLikerSlots> avatarVIcons{};
    platform::Button* deleteBtn = nullptr;
    platform::Label* likedLabel = nullptr;
    platform::Label* commentLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    platform::ViewController* owner() const;
    void setLikeImage(bool liked);
    void showLike(const reactions::State& like);
    void layoutSubviews();

    LMRPaintingDetailHost* m_host = nullptr;
    LMROriginalDetailModelPtr m_model;
    core::PaintingId m_oid;
    bool m_liked = false;
    std::array<int, kLikerSlots> m_likerWidth{};
    std::array<int, kLikerSlots> m_likerSpace{};
    int m_pictureHeight = 0;
    int m_textHeight = 0;
};
