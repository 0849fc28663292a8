/*
 * Draws one album card: a cover with a caption bar holding the title, the page count and a heart
 * with its like count. The shown like comes from the album helper's state for the card, and the
 * shared reaction store pushes later changes for the same album id. After the store is cleared,
 * the state is worked out again from the card. A tap on the heart's area asks the helper for the
 * next state, and only a returned state updates the heart and tells the delegate.
 */
#include "LMRPhotoListCollectionViewCell.h"

#include "LMRPhotoAlbumHelper.h"
#include "platform/base/Images.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "shell/Function.h"
#include "shell/LMRAnimateHelper.h"
#include "shell/Palette.h"

namespace {
constexpr int kCellMargin = 5;
constexpr int kBarHeight = 30;
} // namespace

LMRPhotoListCollectionViewCell::LMRPhotoListCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    QWidget* content = contentView();
    frontCover = new platform::ImageView(content);
    frontCover->setContentMode(platform::ImageView::ContentMode::AspectFill);
    frontCover->setBackgroundColor(palette::CoverDark);
    bgView = new platform::View(content);
    bgView->setBackgroundColor(palette::CaptionShade);
    photoTitle = new platform::Label(content);
    photoTitle->setTextColor(Qt::white);
    photoTitle->setFont(palette::systemFont(palette::TextSize::Body));
    const QFont font = palette::systemFont(palette::TextSize::Caption);
    auto* mark = new platform::ImageView(content);
    mark->setImage(platform::Images::named("album-count-small"));
    m_countMark = mark;
    picLabel = new platform::Label(content);
    picLabel->setTextColor(Qt::white);
    picLabel->setFont(font);
    likedImageView = new platform::ImageView(content);
    likedLabel = new platform::Label(content);
    likedLabel->setTextColor(Qt::white);
    likedLabel->setFont(font);
    tapLikedView = new QWidget(content);
    auto* tap = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { tapLiked(); });
    tap->addToView(tapLikedView);
    setLiked(false);
    // Another card or the album viewer showing the same album likes it here too.
    reactions::Store::shared().watch<core::AlbumKind>(
        this, [this] { return dataID; }, [this](const reactions::State& state) { showLike(state); });
    // After a sign-out or sign-in the liked list decides again.
    connect(&reactions::Store::shared(), &reactions::Store::cleared, this, [this] {
        if (listModel) showLike(LMRPhotoAlbumHelper::shownState(listModel));
    });
}

void LMRPhotoListCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const int w = width();
    const int h = height();
    // The cover keeps a margin on the left, right and top only, and reaches the bottom edge.
    frontCover->setGeometry(kCellMargin, kCellMargin, w - 2 * kCellMargin, h - kCellMargin);
    const int barY = h - kBarHeight;
    bgView->setGeometry(kCellMargin, barY, w - 2 * kCellMargin, kBarHeight);
    // The bar is laid out right to left. In a 200-wide cell the like count sits at x 151, the
    // heart at 133, the page count at 89 and its mark at 71, which leaves the title 50 wide from x
    // 13.
    likedLabel->setGeometry(w - kCellMargin - 8 - 36, barY, 36, kBarHeight);
    likedImageView->setGeometry(likedLabel->x() - 18, barY + 8, 14, 14);
    picLabel->setGeometry(likedImageView->x() - 8 - 36, barY, 36, kBarHeight);
    m_countMark->setGeometry(picLabel->x() - 18, barY + 8, 14, 14);
    photoTitle->setGeometry(kCellMargin + 8, barY, m_countMark->x() - kCellMargin - 16, kBarHeight);
    // The tap area starts 8 left of the heart and runs to the right margin. It is raised above the
    // labels so it takes the touch.
    tapLikedView->setGeometry(likedImageView->x() - 8, barY, w - likedImageView->x() + 8 - kCellMargin,
                              kBarHeight);
    tapLikedView->raise();
}

void LMRPhotoListCollectionViewCell::setLiked(bool liked) {
    m_liked = liked;
    likedImageView->setImage(platform::Images::named(liked ? "liked-red-small" : "liked-gray-small"));
}

void LMRPhotoListCollectionViewCell::showCard(const LMRPhotoListModelPtr& card) {
    photoTitle->setText(card->title);
    picLabel->setText(card->count);
    frontCover->setImageWithURL(QUrl(Function::cutPhotoWithURL(card->coverImage, 0)));
    listModel = card;
    dataID = card->dataID;
    showLike(LMRPhotoAlbumHelper::shownState(card));
}

void LMRPhotoListCollectionViewCell::showLike(const reactions::State& state) {
    setLiked(state.liked);
    likedLabel->setText(QString::number(state.count));
}

void LMRPhotoListCollectionViewCell::tapLiked() {
    const QString title = listModel ? listModel->title : QString();
    const QString cover = listModel ? listModel->coverImage : QString();
    const reactions::State shown =
        listModel ? LMRPhotoAlbumHelper::shownState(listModel) : LMRPhotoAlbumHelper::shownState(dataID, 0);
    const auto next = LMRPhotoAlbumHelper::tapCardLike(this, dataID, title, cover, shown);
    // No next state means the tap changed nothing, so the heart neither springs nor updates, and
    // the delegate is not told.
    if (!next) return;
    LMRAnimateHelper::springWithView(likedImageView, 0.5);
    showLike(*next);
    if (auto* d = delegate()) d->tapLiked(this);
}

void LMRPhotoListCollectionViewCell::prepareForReuse() {
    frontCover->cancelImageLoad();
    // Cancelling first stops a late load of the old cover from landing on the reused cell.
    frontCover->setImage({});
}
