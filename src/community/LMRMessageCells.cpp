/*
 * Builds and lays out the rows of a message list. The base cell creates the avatar with its
 * painter badge, the name, the time, a wrapped text and the work's thumbnail once. setModel fills
 * them from a message item and lays them out again, as does every resize. Subclasses supply only
 * the row's text: the comment cell shows the message's content, and the liked cell shows a fixed
 * text by work type with a heart icon before it. prepareForReuse cancels image loads and clears
 * the thumbnail and badge, so a reused row keeps nothing of its previous item.
 */
#include "LMRMessageCells.h"

#include "platform/Images.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QUrl>
#include <cmath>

const QString LMRMessageCommentTableViewCell::Identifier = QStringLiteral("LMRMessageCommentTableViewCell");
const QString LMRMessageLikedTableViewCell::Identifier = QStringLiteral("LMRMessageLikedTableViewCell");

namespace {} // namespace

LMRMessageCellBase::LMRMessageCellBase(QWidget* parent) : platform::TableViewCell(parent) {
    QWidget* content = contentView();
    m_avatarImage = new platform::ImageView(content);
    m_avatarImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    // Half the side makes the 42-point avatar a circle with radius 21.
    m_avatarImage->setCornerRadius(kAvatarSide / 2);
    m_avatarVIcon = new platform::ImageView(content);
    m_avatarVIcon->setImage(platform::Images::named(QStringLiteral("comment-painter-badge")));
    m_avatarVIcon->setVisible(false);
    m_nickNameLabel = shell::label({.parent = content, .colour = palette::CommentName, .size = 14});
    m_timeLabel = shell::label({.parent = content, .colour = palette::CommentMeta, .size = 11});
    m_contentLabel = shell::label({.parent = content, .colour = palette::CommentText, .size = 13});
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_paintImageView = new platform::ImageView(content);
    m_paintImageView->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_paintImageView->setBackgroundColor(palette::Placeholder);
}

void LMRMessageCellBase::setModel(const LMRMessageListModelPtr& model) {
    m_model = model;
    // A null model is stored, but the subviews keep whatever they last showed.
    if (!model) return;
    m_avatarImage->setImageWithURL(QUrl(model->avatar),
                                   platform::Images::named(QStringLiteral("avatar-default")));
    m_nickNameLabel->setText(model->nickname);
    m_paintImageView->setImageWithURL(QUrl(model->picture));
    m_contentLabel->setText(textOf(*model));
    m_timeLabel->setText(Function::intervalSinceNowWithTimestamp(double(model->timestamp)));
    // The badge shows only for role 1; any other role hides it.
    m_avatarVIcon->setVisible(model->role == 1);
    // Laid out at once, because the content label's height depends on the new text.
    layoutSubviews();
}

void LMRMessageCellBase::prepareForReuse() {
    m_avatarImage->cancelImageLoad();
    m_paintImageView->cancelImageLoad();
    m_paintImageView->setImage({});
    m_avatarVIcon->setVisible(false);
}

void LMRMessageCellBase::resizeEvent(QResizeEvent* event) {
    platform::TableViewCell::resizeEvent(event);
    layoutSubviews();
}

void LMRMessageCellBase::layoutSubviews() {
    const int w = contentView()->width();
    m_avatarImage->setGeometry(10, 10, kAvatarSide, kAvatarSide);
    // The 14-point badge sits on the avatar's lower-right corner at 10 + 42 - 13 = 39 on both
    // axes, so it reaches one point past the avatar's edge. raise keeps it drawn above the avatar.
    m_avatarVIcon->setGeometry(10 + kAvatarSide - 13, 10 + kAvatarSide - 13, 14, 14);
    m_avatarVIcon->raise();
    // The text width comes from the model's shared commentContentWidth, not from this cell's
    // width.
    const int textWidth = int(LMRMessageListModel::commentContentWidth());
    m_nickNameLabel->setGeometry(kTextLeft, 10, textWidth, 18);
    m_timeLabel->setGeometry(kTextLeft, 30, textWidth, 14);
    // The height is the measured 13-point text height rounded up; two spare points are added when
    // the label is placed.
    const int textHeight = int(std::ceil(
        Function::textHeight(m_contentLabel->text(), 13, LMRMessageListModel::commentContentWidth())));
    m_contentLabel->setGeometry(kTextLeft, kTextTop, textWidth, textHeight + 2);
    // The thumbnail is pinned 10 points from the right edge, so it moves with every width change.
    m_paintImageView->setGeometry(w - kThumbnailSide - 10, 10, kThumbnailSide, kThumbnailSide);
}

LMRMessageCommentTableViewCell::LMRMessageCommentTableViewCell(QWidget* parent)
    : LMRMessageCellBase(parent) {}

QString LMRMessageCommentTableViewCell::textOf(const LMRMessageListModel& model) const {
    return model.content;
}

LMRMessageLikedTableViewCell::LMRMessageLikedTableViewCell(QWidget* parent) : LMRMessageCellBase(parent) {
    m_likedImageView = new platform::ImageView(contentView());
    m_likedImageView->setImage(platform::Images::named(QStringLiteral("liked-red-small")));
}

QString LMRMessageLikedTableViewCell::likedText(qint64 type) {
    return type == LMRMessageTypePainting ? QStringLiteral("Liked你的画作") : QStringLiteral("Liked你的日常");
}

QString LMRMessageLikedTableViewCell::textOf(const LMRMessageListModel& model) const {
    return likedText(model.type);
}

void LMRMessageLikedTableViewCell::layoutSubviews() {
    LMRMessageCellBase::layoutSubviews();
    // The heart takes the start of the text line. The label's left edge then moves right by 18
    // points, narrowing it by the same amount. This must run after the base layout, because it
    // adjusts the geometry the base has just set.
    m_likedImageView->setGeometry(kTextLeft, kTextTop + 1, 14, 14);
    QRect text = contentLabel()->geometry();
    contentLabel()->setGeometry(text.adjusted(18, 0, 0, 0));
}
