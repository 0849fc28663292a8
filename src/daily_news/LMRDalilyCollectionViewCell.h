#pragma once

#include "LMRDailyWallListModel.h"
#include "core/ReactionStore.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QStringList>

namespace community {
class CommentThread;
}

// One daily post in a daily list: picture, poster, category badge, text with
// its topic links, comment and like counts. The cell likes and unlikes the
// post, sends a quick comment, opens the poster's page and the topic screen.
// Its like and comment counts are the reaction store's: a like or a quick
// comment changes the post held by the list, every cell and screen showing
// it and the cached lists holding it at once; the server's answer is not read.
class LMRDalilyCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    static const QString Identifier;
    static const QStringList kQuickComments;
    static const QString kCancel;
    static const QString kCommentSent;
    static constexpr int kHeadHeight = 60; // avatar and name above the picture
    static constexpr int kAvatarSide = 50;
    static constexpr int kTextTop = 6; // below the picture
    static constexpr int kCountsHeight = 26;

    explicit LMRDalilyCollectionViewCell(QWidget* parent = nullptr);

    LMRDailyWallListModelPtr model() const { return m_model; }
    void setModel(const LMRDailyWallListModelPtr& model);
    bool liked() const { return m_liked; }
    QString comment() const { return m_comment; }

    platform::ImageView* originalPainting() const { return m_originalPainting; }
    platform::View* dailyTypeView() const { return m_dailyTypeView; }
    platform::Label* dalilyLabel() const { return m_dalilyLabel; }
    platform::ImageView* avatarImage() const { return m_avatarImage; }
    platform::Label* nameLabel() const { return m_nameLabel; }
    platform::Label* descriptionLabel() const { return m_descriptionLabel; }
    platform::View* commentView() const { return m_commentView; }
    platform::Label* commentCountLabel() const { return m_commentCountLabel; }
    platform::View* likedView() const { return m_likedView; }
    platform::ImageView* likedImageView() const { return m_likedImageView; }
    platform::Label* likedCountLabel() const { return m_likedCountLabel; }
    // The like area's offset from where it is laid out (-56 in the all-lists,
    // whose cells hide the badge).
    double likedLabelConstraintsLeading() const { return m_likedLeading; }
    void setLikedLabelConstraintsLeading(double leading);

    void tapLiked();
    void commentViewTap();
    void tapAvatarImage();
    // The quick-comment sheet's answer: 0 to 2 a text, 3 cancel.
    void actionSheetClickedButtonAtIndex(int buttonIndex);
    // A topic link of the text was tapped.
    void didSelectTopic(const QString& topic);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    void sendComment();
    void showLiked();
    void showState(const reactions::State& state);

    LMRDailyWallListModelPtr m_model;
    bool m_liked = false;
    QString m_comment;
    double m_likedLeading = 0;

    QPointer<platform::ImageView> m_originalPainting;
    QPointer<platform::View> m_dailyTypeView;
    QPointer<platform::Label> m_dalilyLabel;
    QPointer<platform::ImageView> m_avatarImage;
    QPointer<platform::Label> m_nameLabel;
    QPointer<platform::Label> m_descriptionLabel;
    QPointer<platform::View> m_commentView;
    QPointer<platform::Label> m_commentIcon;
    QPointer<platform::Label> m_commentCountLabel;
    QPointer<platform::View> m_likedView;
    QPointer<platform::ImageView> m_likedImageView;
    QPointer<platform::Label> m_likedCountLabel;
    QPointer<community::CommentThread> m_quickComments;
};
