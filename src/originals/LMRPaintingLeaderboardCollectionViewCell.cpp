/*
 * Builds one leaderboard row's rank, avatar, name and number views and fills them from a record.
 * The number's wording depends on m_type, so setType must come before setModel; resizeEvent places
 * the four views across the content width.
 */
#include "LMRPaintingLeaderboardCollectionViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QUrl>

LMRPaintingLeaderboardCollectionViewCell::LMRPaintingLeaderboardCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    contentView()->setBackgroundColor(Qt::white);
    rankingLabel = shell::label({.parent = contentView(),
                                 .colour = palette::Theme,
                                 .size = palette::TextSize::Headline,
                                 .alignment = Qt::AlignCenter});
    avatarImage = new platform::ImageView(contentView());
    avatarImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    avatarImage->setCornerRadius(16);
    avatarImage->setBorder(1, palette::AvatarBorder);
    nameLabel = shell::label(
        {.parent = contentView(), .colour = palette::TextDark, .size = palette::TextSize::Callout});
    numLabel = shell::label({.parent = contentView(),
                             .colour = palette::Muted,
                             .size = palette::TextSize::Footnote,
                             .alignment = Qt::AlignRight | Qt::AlignVCenter});
}

void LMRPaintingLeaderboardCollectionViewCell::setModel(const LMRPaintingLeaderboardModelPtr& model) {
    m_model = model;
    // A null record leaves the labels as the last record set them.
    if (!model) return;
    rankingLabel->setText(QString::number(model->ranking));
    avatarImage->setImageWithURL(QUrl(model->avatar));
    nameLabel->setText(model->nickName);
    // Type 1 reads e.g. "12 Liked"; any other type reads "12 张".
    numLabel->setText(m_type == 1 ? QStringLiteral("%1 Liked").arg(model->num)
                                  : QStringLiteral("%1 张").arg(model->num));
}

void LMRPaintingLeaderboardCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const int w = contentView()->width();
    const int h = contentView()->height();
    // E.g. w = 375: rank 0–44, avatar 48–80 vertically centred, name 90–275, number 275–363,
    // leaving 12 at the right.
    rankingLabel->setGeometry(0, 0, 44, h);
    avatarImage->setGeometry(48, (h - 32) / 2, 32, 32);
    nameLabel->setGeometry(90, 0, w - 90 - 100, h);
    numLabel->setGeometry(w - 100, 0, 88, h);
}
