#pragma once

#include "LMRCommentModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QPointer>

namespace community {

// What every comment row has: the author's avatar, name and painter badge,
// the floor, the text, the relative time, and the prompt strip across its top
// on which its list confirms "已复制" or "已举报". A tap on the avatar or the
// name opens the author's page.
class CommentCellBase : public platform::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr int kAvatarSide = 32;
    static constexpr int kTextLeft = 52; // the text runs from here to 10 pt before the right edge
    static constexpr int kTextTop = 36;
    static constexpr int kPictureHeight = 80;
    static constexpr int kPromptHeight = 26;

    explicit CommentCellBase(QWidget* parent = nullptr);

    LMRCommentModelPtr commentModel() const { return m_commentModel; }
    virtual void setCommentModel(const LMRCommentModelPtr& commentModel);

    bool canBecomeFirstResponder() const { return true; }
    bool becomeFirstResponder();

    platform::ImageView* avatarImage() const { return m_avatarImage; }
    platform::ImageView* avatarVIcon() const { return m_avatarVIcon; }
    platform::Label* nickNameLabel() const { return m_nickNameLabel; }
    platform::Label* floorLabel() const { return m_floorLabel; }
    platform::Label* contentLabel() const { return m_contentLabel; }
    platform::Label* timeLabel() const { return m_timeLabel; }
    platform::View* actionPromptView() const { return m_actionPromptView; }
    platform::Label* actionPromptLabel() const { return m_actionPromptLabel; }

    // Opens the author's page on the owning screen's stack.
    void userAction();
    // Unhides the strip with the text, springs it into place (0.3 s), and
    // 0.7 s after that back out of sight above the row (0.3 s). A new comment
    // given to the row meanwhile stops it.
    void showActionPrompt(const QString& text);

    // Height of a text set in the comment font and wrapped at `width`.
    static double textHeight(const QString& text, double width);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void layoutSubviews();
    // Lays out what lies below the text; `top` is where the text ends.
    virtual void layoutBody(int top) { Q_UNUSED(top) }
    // Shows `url` in a picture view and makes it answer taps once it has loaded.
    void loadPicture(platform::ImageView* view, platform::TapGestureRecognizer* tap, const QString& url);
    // Opens the picture a picture view shows, zooming out of it.
    void imageViewTap(platform::ImageView* view);
    int textWidth() const { return width() - kTextLeft - 10; }

    LMRCommentModelPtr m_commentModel;
    quint64 m_fills = 0; // comments given so far: late callbacks of an earlier one are dropped

private:
    QPointer<platform::ImageView> m_avatarImage;
    QPointer<platform::ImageView> m_avatarVIcon;
    QPointer<platform::Label> m_nickNameLabel;
    QPointer<platform::Label> m_floorLabel;
    QPointer<platform::Label> m_contentLabel;
    QPointer<platform::Label> m_timeLabel;
    QPointer<platform::View> m_actionPromptView;
    QPointer<platform::Label> m_actionPromptLabel;
};

// A comment without a quote: its text, or its picture.
class LMRCommentCollectionViewCell : public CommentCellBase {
    Q_OBJECT
public:
    static const QString Identifier;
    explicit LMRCommentCollectionViewCell(QWidget* parent = nullptr);

    platform::ImageView* contentImage() const { return m_contentImage; }
    void setCommentModel(const LMRCommentModelPtr& commentModel) override;
    void imageViewTap() { CommentCellBase::imageViewTap(m_contentImage); }

protected:
    void layoutBody(int top) override;

private:
    QPointer<platform::ImageView> m_contentImage;
    QPointer<platform::TapGestureRecognizer> m_imageTap;
};

// A reply: its own text, and below it the comment it quotes, with that
// comment's author and text or picture. A reply's own picture is not shown.
class LMRReplyCommentCollectionViewCell : public CommentCellBase {
    Q_OBJECT
public:
    static const QString Identifier;
    explicit LMRReplyCommentCollectionViewCell(QWidget* parent = nullptr);

    platform::View* replyBoxView() const { return m_replyBox; }
    platform::Label* replyNickNameLabel() const { return m_replyNickNameLabel; }
    platform::Label* replyContentLabel() const { return m_replyContentLabel; }
    platform::ImageView* replyContentImage() const { return m_replyContentImage; }
    void setCommentModel(const LMRCommentModelPtr& commentModel) override;
    void imageViewTap() { CommentCellBase::imageViewTap(m_replyContentImage); }

protected:
    void layoutBody(int top) override;

private:
    QPointer<platform::View> m_replyBox;
    QPointer<platform::Label> m_replyNickNameLabel;
    QPointer<platform::Label> m_replyContentLabel;
    QPointer<platform::ImageView> m_replyContentImage;
    QPointer<platform::TapGestureRecognizer> m_imageTap;
};

} // namespace community
