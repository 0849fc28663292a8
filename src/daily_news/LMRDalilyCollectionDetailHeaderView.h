#pragma once

#include "LMRDailyDetailModel.h"
#include "core/ReactionStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QList>
#include <QPointer>

class LMRDailyDetailOwner;
class LMRWindowLoadingView;

// The post above its comments: picture, author, date, text with topic links,
// likes with up to five of those who liked it, and the post's own actions
// (like, delete for its author, tip-off, the author's page, the picture full
// screen, a topic's page). The like and its count are the reaction store's, so a
// like shows at once on every cell and list holding the post; a delete is
// written into the cached daily lists at once.
class LMRDalilyCollectionDetailHeaderView : public platform::CollectionReusableView {
    Q_OBJECT
public:
    static const QString Identifier;
    static constexpr int kLikedSlots = 5;
    // Height of everything but the picture and the text.
    static constexpr double kFixedHeight = 270;
    static constexpr double kTextFontSize = 13;
    // Texts shown by the header.
    static const QString kDeleteTitle;
    static const QString kDeleting;
    static const QString kDeleteFailed;
    static const QString kTippedOff;

    explicit LMRDalilyCollectionDetailHeaderView(QWidget* parent = nullptr);

    // The header's height for a post: its text at 13 pt in the screen's width
    // less 62, its picture at the screen's width, and the fixed part.
    static double heightFor(const LMRDailyDetailModel& post);
    // "MM月dd日" in local time.
    static QString formatterTimeMMdd(qint64 seconds);

    // The screen's comment bar, shown once the post is; none: left alone.
    void setOwner(LMRDailyDetailOwner* owner) { m_owner = owner; }
    LMRDailyDetailModelPtr detailModel() const { return m_detailModel; }
    void setDetailModel(const LMRDailyDetailModelPtr& detailModel);
    bool dailyLiked() const { return m_dailyLiked; }

    void likedBtnTap();
    // Asks to confirm, then deletes.
    void deleteBtnTap();
    void deleteDaily();
    void reportBtnTap();
    void avatarImageTap();
    void imageViewTap();
    // A topic link of the text: back to the topic's screen that opened the
    // post, else a topic's screen pushed.
    void didSelectTopic(const QString& topic);

    platform::ImageView* imageView() const { return m_imageView; }
    platform::ImageView* avatarImage() const { return m_avatarImage; }
    platform::Label* nickName() const { return m_nickName; }
    platform::Label* dateLabel() const { return m_dateLabel; }
    platform::Label* desLabel() const { return m_desLabel; }
    platform::Button* likeBtn() const { return m_likeBtn; }
    platform::Label* likeCountLabel() const { return m_likeCountLabel; }
    platform::Button* deleteBtn() const { return m_deleteBtn; }
    platform::Button* reportBtn() const { return m_reportBtn; }
    platform::ImageView* likedAvatar(int i) const { return m_likedAvatars.value(i); }
    platform::ImageView* likedBadge(int i) const { return m_likedBadges.value(i); }
    // The like button's picture by name: "game-liked-red" or "game-liked-gray".
    QString likeImageName() const { return m_likeImageName; }
    // A post's like as its detail holds it (no comment count).
    static reactions::State likeState(const LMRDailyDetailModel& post);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    void showLiked();
    void showState(const reactions::State& state);

    LMRDailyDetailOwner* m_owner = nullptr;
    LMRDailyDetailModelPtr m_detailModel;
    bool m_dailyLiked = false;
    QString m_likeImageName;
    double m_pictureHeight = 0;
    double m_textHeight = 0;

    QPointer<platform::ImageView> m_imageView;
    QPointer<platform::ImageView> m_avatarImage;
    QPointer<platform::Label> m_nickName;
    QPointer<platform::Label> m_dateLabel;
    QPointer<platform::Label> m_desLabel;
    QPointer<platform::Button> m_likeBtn;
    QPointer<platform::View> m_likeCountBackView;
    QPointer<platform::Label> m_likeCountLabel;
    QPointer<platform::Button> m_deleteBtn;
    QPointer<platform::Button> m_reportBtn;
    QList<QPointer<platform::ImageView>> m_likedAvatars;
    QList<QPointer<platform::ImageView>> m_likedBadges;
    QPointer<platform::TapGestureRecognizer> m_imageTap;
};
