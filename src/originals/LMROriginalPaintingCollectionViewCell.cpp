/*
 * Builds and lays out one painting card, plus the feed's banner header and flow layout. The
 * constructor creates every subview once, with the liker avatars hidden, and registers a
 * reaction-store watch whose key function reads m_oid. Because of that watch, like changes for
 * whichever painting the card currently shows reach showLike. showPainting refills all views from
 * a record, clears the liker slots, shows up to kLikerSlots of them, and only then stores the oid
 * and lays out. layoutSubviews places everything relative to m_pictureHeight and the cell height,
 * and runs after each resize and each fill.
 */
#include "LMROriginalPaintingCollectionViewCell.h"

#include "OriginalLikes.h"
#include "PaintingSizes.h"
#include "core/Coerce.h"
#include "core/Function.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "shell/LMRCarouselView.h"
#include "shell/Palette.h"
#include "shell/TopicLinks.h"

#include <cmath>

namespace {
// Card sizes in points. Half of kCardAvatar and half of kCardLiker become the corner radii that
// make the avatars round.
constexpr int kCardMargin = 10;
constexpr int kCardAvatar = 50;
constexpr int kCardLiker = 30;
constexpr int kCardLikerGap = 6;
constexpr int kBadge = 12;
constexpr int kCardTextTop = 32; // below the picture

} // namespace

LMROriginalPaintingCollectionViewCell::LMROriginalPaintingCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    QWidget* content = contentView();
    contentView()->setBackgroundColor(Qt::white);

    originalPainting = new platform::ImageView(content);
    originalPainting->setContentMode(platform::ImageView::ContentMode::AspectFill);
    originalPainting->setBackgroundColor(palette::Placeholder);

    avatarImage = new platform::ImageView(content);
    avatarImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    // A radius of 25 on a 50 × 50 view makes the author's avatar a circle.
    avatarImage->setCornerRadius(kCardAvatar / 2);
    avatarImage->setBorder(2, Qt::white);

    nameLabel = new platform::Label(content);
    nameLabel->setTextColor(palette::TextDark);
    nameLabel->setFont(palette::systemFont(palette::TextSize::Callout));

    descriptionLabel = new platform::Label(content);
    // Zero means no line limit, so the text's height comes only from the geometry layoutSubviews
    // gives it.
    descriptionLabel->setNumberOfLines(0);
    descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    descriptionLabel->setTextColor(palette::TextMedium);
    descriptionLabel->setFont(palette::systemFont(palette::TextSize::Body));
    // Signal-to-signal connection: a tag tapped in the label is re-emitted as the cell's own
    // linkTapped.
    connect(descriptionLabel, &platform::Label::linkTapped, this,
            &LMROriginalPaintingCollectionViewCell::linkTapped);

    // The liker views are made once, for all kLikerSlots. showPainting only chooses which ones to
    // show.
    for (int i = 0; i < kLikerSlots; ++i) {
        avatars[i] = new platform::ImageView(content);
        avatars[i]->setContentMode(platform::ImageView::ContentMode::AspectFill);
        avatars[i]->setCornerRadius(kCardLiker / 2);
        avatarVIcons[i] = new platform::ImageView(content);
        avatarVIcons[i]->setContentMode(platform::ImageView::ContentMode::AspectFit);
        // Every slot gets the same badge image; showPainting decides per liker whether it is
        // visible.
        avatarVIcons[i]->setImage(platform::Images::named("comment-painter-badge"));
        avatars[i]->hide();
        avatarVIcons[i]->hide();
    }

    // likedView is a plain 32 × 30 container around the 18 × 16 heart, so the tap area is larger
    // than the image.
    likedView = new QWidget(content);
    likedImageView = new platform::ImageView(likedView);
    likedImageView->setContentMode(platform::ImageView::ContentMode::AspectFit);
    likedQuantityView = new platform::View(content);
    likedQuantityView->setBackgroundColor(palette::ListBackground);
    likedQuantityView->setCornerRadius(10);
    likedQuantityLabel = new platform::Label(likedQuantityView);
    likedQuantityLabel->setAlignment(Qt::AlignCenter);
    likedQuantityLabel->setTextColor(palette::Muted);
    likedQuantityLabel->setFont(palette::systemFont(palette::TextSize::Caption));
    // Gives the heart an image before any painting is shown.
    setLiked(false);

    // The key function is evaluated by the store rather than captured once, so after showPainting
    // changes m_oid the watch follows the new painting.
    reactions::Store::shared().watch<core::PaintingKind>(
        this, [this] { return m_oid; }, [this](const reactions::State& like) { showLike(like); });

    platform::onTap(likedView, [this] { tapLiked(); });
    platform::onTap(avatarImage, [this] { tapAvatarImage(); });
    platform::onTap(likedQuantityView, [this] { tapLikedQuantityView(); });
}

void LMROriginalPaintingCollectionViewCell::showPainting(
    const LMROriginalListModel& painting, LMROriginalPaintingCollectionViewCellDelegate* delegate) {
    // The delegate is replaced on every fill and is stored as a raw, non-owning pointer.
    m_delegate = delegate;
    // The fractional picture height is truncated here. layoutSubviews uses this value for every
    // vertical position.
    m_pictureHeight = int(painting.pictureHeight);
    originalPainting->setImageWithURL(QUrl(painting.picture));
    // The second argument is the default avatar image, used for the author and for each liker.
    avatarImage->setImageWithURL(QUrl(painting.avatar), platform::Images::named(originals::kAvatarDefault));
    nameLabel->setText(painting.nickname);
    descriptionLabel->setText(painting.content);
    shell::topics::markTopics(descriptionLabel);
    // The heart is reset first. The store's state for this oid is then preferred, and the record's
    // own like is used only when the store has none.
    setLiked(false);
    showLike(reactions::Store::shared().stateOr(painting.oid, originals::likeOf(painting)));
    // Every slot cancels its image load and hides first. This keeps a reused cell from showing
    // likers of the painting it showed before.
    for (int i = 0; i < kLikerSlots; ++i) {
        avatars[i]->cancelImageLoad();
        avatars[i]->hide();
        avatarVIcons[i]->hide();
    }
    // Bounded by both the slot count and the list. With 8 likers, slots 0–4 are filled. With 2
    // likers, slots 0–1 are filled and 2–4 stay hidden.
    for (int i = 0; i < kLikerSlots && i < painting.likedUsers.size(); ++i) {
        const QVariantMap liker = painting.likedUsers.at(i).toMap();
        avatars[i]->show();
        avatars[i]->setImageWithURL(QUrl(coerce::toString(liker.value(QStringLiteral("avatar")))),
                                    platform::Images::named(originals::kAvatarDefault));
        // The badge shows only when the liker's "role" string is exactly "painter".
        avatarVIcons[i]->setVisible(coerce::toString(liker.value(QStringLiteral("role"))) ==
                                    QLatin1String("painter"));
    }
    // The oid is set last, after the like has already been shown from the store or the record.
    m_oid = painting.oid;
    // Laid out explicitly because the picture height can change without the cell being resized.
    layoutSubviews();
}

void LMROriginalPaintingCollectionViewCell::setLiked(bool liked) {
    m_liked = liked;
    // originals::smallHeart picks the image name from the liked flag.
    likedImageView->setImage(platform::Images::named(originals::smallHeart(liked)));
}

void LMROriginalPaintingCollectionViewCell::showLike(const reactions::State& like) {
    setLiked(like.liked);
    likedQuantityLabel->setText(originals::countText(like.count));
}

void LMROriginalPaintingCollectionViewCell::tapLiked() {
    // originals::likeTapped receives the heart view and a callback. The callback forwards the tap
    // to the delegate, if there is one, and returns true.
    originals::likeTapped(this, likedImageView, [this] {
        if (m_delegate) m_delegate->tapLiked(this);
        return true;
    });
}

void LMROriginalPaintingCollectionViewCell::tapAvatarImage() {
    if (m_delegate) m_delegate->tapAvatarImage(this);
}

void LMROriginalPaintingCollectionViewCell::tapLikedQuantityView() {
    if (m_delegate) m_delegate->tapLikedQuantityView(this);
}

void LMROriginalPaintingCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    layoutSubviews();
}

void LMROriginalPaintingCollectionViewCell::layoutSubviews() {
    const int w = width();
    const int ph = m_pictureHeight;
    originalPainting->setGeometry(0, 0, w, ph);
    // Worked example with w = 375 and ph = 300: the avatar sits at (10, 279), straddling the
    // picture's bottom edge, and is raised above it. The name starts at x = 68 with width 185. The
    // count pill is at x = 309 and the heart area at x = 273.
    avatarImage->setGeometry(kCardMargin, ph - kCardAvatar / 2 + 4, kCardAvatar, kCardAvatar);
    avatarImage->raise();
    nameLabel->setGeometry(kCardMargin + kCardAvatar + 8, ph + 6, w - 190, 22);
    likedQuantityView->setGeometry(w - kCardMargin - 56, ph + 7, 56, 20);
    likedQuantityLabel->setGeometry(0, 0, 56, 20);
    likedView->setGeometry(w - kCardMargin - 56 - 36, ph + 2, 32, 30);
    likedImageView->setGeometry(7, 7, 18, 16);
    // Whatever the cell's height leaves beyond the picture and originals::kCardChrome becomes the
    // text height, clamped so it is never negative.
    const int textHeight = int(std::ceil(std::max(0, height() - ph - int(originals::kCardChrome))));
    descriptionLabel->setGeometry(kCardMargin, ph + kCardTextTop + 8, w - 2 * kCardMargin, textHeight + 2);
    // The liker row sits 20 points above the cell's bottom edge, whatever the text height.
    const int likersTop = height() - 20 - kCardLiker;
    for (int i = 0; i < kLikerSlots; ++i) {
        // Slots are spaced 36 points apart, so x is 10, 46, 82, 118 and 154.
        const int x = kCardMargin + i * (kCardLiker + kCardLikerGap);
        avatars[i]->setGeometry(x, likersTop, kCardLiker, kCardLiker);
        // The badge overlaps the avatar's bottom-right corner. For slot 0 it sits at x = 30, 20
        // points below the row's top.
        avatarVIcons[i]->setGeometry(x + kCardLiker - kBadge + 2, likersTop + kCardLiker - kBadge + 2, kBadge,
                                     kBadge);
        avatarVIcons[i]->raise();
    }
}

LMROriginalPaintingCollectionHeaderView::LMROriginalPaintingCollectionHeaderView(QWidget* parent)
    : platform::CollectionReusableView(parent) {
    // The carousel has zero size until non-empty banners arrive.
    m_carouselView = new LMRCarouselView(this);
    m_carouselView->setGeometry(0, 8, 0, 0);
}

void LMROriginalPaintingCollectionHeaderView::setBannerData(const QList<platform::CodablePtr>& bannerData) {
    m_bannerData = bannerData;
    // An empty list is still stored but leaves the carousel's items and geometry as they were.
    if (bannerData.isEmpty()) return;
    const int w = platform::Screen::width();
    // The banner is full screen width and one fifth as tall, for example 375 × 75.
    m_carouselView->setItemSize(QSize(w, w / 5));
    m_carouselView->setGeometry(0, 8, w, w / 5);
    m_carouselView->carouseData(bannerData, LMRCarouselDataBanner);
}

LMROriginalPaintingCollectionViewFlowLayout::LMROriginalPaintingCollectionViewFlowLayout() {
    setMinimumLineSpacing(10);
    setMinimumInteritemSpacing(0);
    setFooterReferenceSize(QSizeF(platform::Screen::width(), 50));
}
