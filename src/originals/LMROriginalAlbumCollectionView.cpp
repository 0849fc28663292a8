/*
 * Implements the original-albums feed: placeholder tiles, a paged list of album entries behind
 * them, and the screen that holds the list. The collection always reports kTiles tiles. Tile row i
 * is paired with entry i from the ListHost when that entry exists, so taps on the tile act on that
 * entry and taps on other tiles do nothing. Likes go through the shared reaction store: the paging
 * settings hand each received page to it, tiles watch it by album id, and followLikes copies its
 * changes back onto the held entries. The screen shows the cached entries first, then asks for the
 * first page.
 */
#include "LMROriginalAlbumCollectionView.h"

#include "LMROriginalAlbumDetailViewController.h"
#include "LMRUserOriginalInfoViewController.h"
#include "OriginalLikes.h"
#include "OriginalsRequests.h"
#include "TileColours.h"
#include "core/Coerce.h"
#include "core/LMRConstant.h"
#include "core/ReactionStore.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

using Outcome = shell::ListPaging::Outcome;

namespace {
// Outer inset of the tile, and the gap between the two pictures.
constexpr int kAlbumMargin = 10;
constexpr int kAlbumAvatar = 50;
constexpr int kAlbumHeaderHeight = 70; // avatar, name and description above the pictures
// Liker avatars are 30 square and 6 apart, so the five slots span 5×30 + 4×6 = 174.
constexpr int kAlbumLiker = 30;
constexpr int kAlbumLikerGap = 6;

// Aspect-filling image view used for both pictures and for every avatar.
platform::ImageView* picture(QWidget* parent) {
    auto* view = new platform::ImageView(parent);
    view->setContentMode(platform::ImageView::ContentMode::AspectFill);
    return view;
}

// Paging rules for the album list: a refused answer counts as a failure, entries are cached under
// KeyOriginalAlbumList, and the paging keys are taken from oid and createTime.
shell::PagedList<LMROriginalListModel>::Settings albumPaging() {
    shell::PagedList<LMROriginalListModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::Fails;
    settings.cacheKey = QString::fromLatin1(LMRConstant::KeyOriginalAlbumList);
    settings.pagingKeys =
        shell::ListPaging::keysOf(&LMROriginalListModel::oid, &LMROriginalListModel::createTime);
    // An empty page only ends the list: the entries held stay.
    settings.emptyFirstPageClears = false;
    // The page is the server's word on its albums' likes.
    settings.received = [](const QList<LMROriginalListModelPtr>& page, bool) {
        // Null entries are skipped and the second argument is unused; each other album's like, as
        // its record holds it, goes to the store under its album key.
        for (const auto& album : page)
            if (album)
                reactions::Store::shared().heard(originals::albumKey(album->oid), originals::likeOf(*album));
    };
    return settings;
}
} // namespace

// ------------------------------------------------------------ tile

LMROriginalAlbumCollectionViewCell::LMROriginalAlbumCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    QWidget* content = contentView();
    contentView()->setBackgroundColor(Qt::white);

    // Neither picture is given an image here; the list only sets their background colours.
    originalPainting1 = picture(content);
    originalPainting2 = picture(content);

    avatarImage = picture(content);
    avatarImage->setCornerRadius(kAlbumAvatar / 2);
    avatarImage->setBorder(2, Qt::white);
    // The avatar starts on the default picture, and nothing in this file replaces it.
    avatarImage->setImage(platform::Images::named(originals::kAvatarDefault));

    nameLabel = new platform::Label(QStringLiteral("原创画师"), content);
    nameLabel->setTextColor(palette::TextDark);
    nameLabel->setFont(palette::systemFont(palette::TextSize::Callout));
    descriptionLabel = new platform::Label(QStringLiteral("一组原创画作"), content);
    descriptionLabel->setTextColor(palette::TextMedium);
    descriptionLabel->setFont(palette::systemFont(palette::TextSize::Body));

    // Each liker slot is a round placeholder (radius 15) on the default avatar.
    for (auto& liker : avatars) {
        liker = picture(content);
        liker->setCornerRadius(kAlbumLiker / 2);
        liker->setImage(platform::Images::named(originals::kAvatarDefault));
    }

    // likedView is a plain widget that serves as the tap area around the heart.
    likedView = new QWidget(content);
    likedImageView = new platform::ImageView(likedView);
    likedImageView->setContentMode(platform::ImageView::ContentMode::AspectFit);
    likedQuantityView = new platform::View(content);
    likedQuantityView->setBackgroundColor(palette::ListBackground);
    likedQuantityView->setCornerRadius(10);
    likedQuantityLabel = new platform::Label(QStringLiteral("+0"), likedQuantityView);
    likedQuantityLabel->setAlignment(Qt::AlignCenter);
    likedQuantityLabel->setTextColor(palette::Muted);
    likedQuantityLabel->setFont(palette::systemFont(palette::TextSize::Caption));
    // Sets the heart before any album is shown, so a new tile starts unliked.
    setLiked(false);
    // The id is read through a lambda rather than captured, so a reused tile follows the album
    // that showAlbum last gave it; changes come in through showLike.
    reactions::Store::shared().watch<core::OriginalAlbumKind>(
        this, [this] { return m_oid; }, [this](const reactions::State& like) { showLike(like); });

    // Taps on the heart area and on the avatar reach the delegate through the two methods below.
    platform::onTap(likedView, [this] { tapLiked(); });
    platform::onTap(avatarImage, [this] { tapAvatarImage(); });
}

void LMROriginalAlbumCollectionViewCell::showAlbum(const core::OriginalAlbumId& oid,
                                                   const reactions::State& like) {
    // The id is stored before showLike, so later store changes are matched against the new album.
    m_oid = oid;
    showLike(like);
}

void LMROriginalAlbumCollectionViewCell::showLike(const reactions::State& like) {
    setLiked(like.liked);
    // Replaces the "+0" the layout starts with.
    likedQuantityLabel->setText(originals::countText(like.count));
}

void LMROriginalAlbumCollectionViewCell::setLiked(bool liked) {
    m_liked = liked;
    likedImageView->setImage(platform::Images::named(originals::smallHeart(liked)));
}

void LMROriginalAlbumCollectionViewCell::tapLiked() {
    // likeTapped calls the lambda to learn whether the delegate took the like; with no delegate
    // the answer is false.
    originals::likeTapped(this, likedImageView, [this] { return m_delegate && m_delegate->tapLiked(this); });
}

void LMROriginalAlbumCollectionViewCell::tapAvatarImage() {
    if (m_delegate) m_delegate->tapAvatarImage(this);
}

void LMROriginalAlbumCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    // Every resize lays the subviews out again from the new width and height.
    layoutSubviews();
}

void LMROriginalAlbumCollectionViewCell::layoutSubviews() {
    const int w = width();
    const int h = height();
    avatarImage->setGeometry(kAlbumMargin, kAlbumMargin, kAlbumAvatar, kAlbumAvatar);
    // Name and description start 70 from the left and are w − 80 wide, which leaves 10 at the
    // right edge.
    nameLabel->setGeometry(kAlbumMargin + kAlbumAvatar + 10, 12, w - kAlbumAvatar - 3 * kAlbumMargin, 22);
    descriptionLabel->setGeometry(kAlbumMargin + kAlbumAvatar + 10, 36, w - kAlbumAvatar - 3 * kAlbumMargin,
                                  20);
    // Two pictures side by side, then a strip of 50 for the likers and the heart.
    const int side = (w - 3 * kAlbumMargin) / 2;
    // The pictures take the height left after the 70 header and the 50 strip. A 400-wide screen
    // gives 400 × 310 tiles, so side = 185 and the pictures are 190 high.
    const int pictures = h - kAlbumHeaderHeight - 50;
    originalPainting1->setGeometry(kAlbumMargin, kAlbumHeaderHeight, side, pictures);
    originalPainting2->setGeometry(2 * kAlbumMargin + side, kAlbumHeaderHeight, side, pictures);
    // In that example the strip starts at 260.
    const int strip = kAlbumHeaderHeight + pictures;
    // Liker slots sit at x = 10, 46, 82, 118 and 154.
    for (int i = 0; i < kLikerSlots; ++i)
        avatars[i]->setGeometry(kAlbumMargin + i * (kAlbumLiker + kAlbumLikerGap), strip + 10, kAlbumLiker,
                                kAlbumLiker);
    // The count pill is 56 wide and 10 in from the right edge; the heart's 32-wide tap area ends 4
    // to its left.
    likedQuantityView->setGeometry(w - kAlbumMargin - 56, strip + 15, 56, 20);
    likedQuantityLabel->setGeometry(0, 0, 56, 20);
    likedView->setGeometry(w - kAlbumMargin - 56 - 36, strip + 10, 32, 30);
    // The 18 × 16 heart image sits inside its 32 × 30 tap area.
    likedImageView->setGeometry(7, 7, 18, 16);
}

// ------------------------------------------------------------ list

LMROriginalAlbumCollectionViewFL::LMROriginalAlbumCollectionViewFL() {
    // Rows 15 apart, and a footer as wide as the screen and 50 high.
    setMinimumLineSpacing(15);
    setFooterReferenceSize(QSizeF(platform::Screen::width(), 50));
}

// The list host is built from the paging settings above, with a refresh control tinted
// RefreshTint.
LMROriginalAlbumCollectionView::LMROriginalAlbumCollectionView(QWidget* parent)
    : platform::CollectionView(new LMROriginalAlbumCollectionViewFL, parent),
      m_albums(albumPaging(), {.refreshControl = true, .refreshTint = palette::RefreshTint}) {
    setBackgroundColor(palette::ListBackground);
    // 5 of space above the first tile and 10 below the footer.
    setContentInset(QMarginsF(0, 5, 0, 10));
    setAlwaysBounceVertical(true);
    // The identifiers registered here are the ones cellForItemAtIndexPath and
    // viewForSupplementaryElement dequeue with.
    registerCell<LMROriginalAlbumCollectionViewCell>(QString::fromLatin1(kCellIdentifier));
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      QString::fromLatin1(kFooterIdentifier));
    // The tiles are there from the start: the data source comes once they can be made.
    setDataSource(this);
    setDelegate(this);
    // The request ignores its flag and always calls paintingsPage(). Only an Outcome::Page answer
    // reloads the tiles; other outcomes leave them as they are.
    m_albums.attach(this, {.request = [](bool) { return originals::paintingsPage(); },
                           .pageDone =
                               [this](Outcome outcome) {
                                   if (outcome == Outcome::Page) platform::CollectionView::reloadData();
                               }});
    // Connected once for the life of the list.
    followLikes();
}

QSizeF LMROriginalAlbumCollectionView::tileSize() {
    const double w = platform::Screen::width();
    // Full width, and half the width plus 110 high: a 375-wide screen gives 375 × 297.5.
    return QSizeF(w, w / 2 + 110);
}

void LMROriginalAlbumCollectionView::fetchPageDataByCache() {
    // Reloaded after the cache is shown, so tile rows are paired with the cached entries.
    m_albums.showCache();
    platform::CollectionView::reloadData();
}

void LMROriginalAlbumCollectionView::loadPage(bool more) {
    m_albums.load(more);
}

void LMROriginalAlbumCollectionView::controlEventValueChanged() {
    m_albums.refresh();
}

void LMROriginalAlbumCollectionView::endRefreshing() {
    m_albums.endRefreshing();
}

LMROriginalListModelPtr
LMROriginalAlbumCollectionView::albumOf(const LMROriginalAlbumCollectionViewCell* cell) const {
    const auto path = indexPathForCell(cell);
    // Null when the cell has no index path or its row has no entry; both callers then stop.
    return path ? m_albums.at(path->item) : LMROriginalListModelPtr();
}

bool LMROriginalAlbumCollectionView::tapLiked(LMROriginalAlbumCollectionViewCell* cell) {
    const LMROriginalListModelPtr album = albumOf(cell);
    // Returning false tells the tile that no like was taken.
    if (!album) return false;
    // The store tells the tile, the entry and the cache (see followLikes and
    // followCachedLikes).
    return originals::tapAlbumLike(
               cell, album->oid,
               reactions::Store::shared().stateOr(originals::albumKey(album->oid), originals::likeOf(*album)),
               true)
        .has_value();
}

void LMROriginalAlbumCollectionView::followLikes() {
    connect(&reactions::Store::shared(), &reactions::Store::changed, this,
            [this](reactions::Kind kind, const QString& id, const reactions::State& like) {
                // Only album reactions matter here.
                if (kind != reactions::Kind::OriginalAlbum) return;
                // Every held entry whose key matches the changed id takes the new state, so
                // repeated entries of one album all change.
                for (const auto& album : m_albums.items())
                    if (originals::albumKey(album->oid) == core::OriginalAlbumId(id))
                        originals::takeLike(*album, like);
            });
}

void LMROriginalAlbumCollectionView::tapAvatarImage(LMROriginalAlbumCollectionViewCell* cell) {
    const LMROriginalListModelPtr album = albumOf(cell);
    if (!album) return;
    // Opens the painter's page for the entry's uid.
    auto* page = new LMRUserOriginalInfoViewController;
    page->setUid(album->uid);
    shell::routes::push(this, page);
}

void LMROriginalAlbumCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                              const platform::IndexPath& indexPath) {
    const LMROriginalListModelPtr album = m_albums.at(indexPath.item);
    if (!album) return;
    auto* detail = new LMROriginalAlbumDetailViewController;
    // The detail screen gets an id rebuilt from the integer value of oid.
    detail->setPid(core::OriginalAlbumId(album->oid.toInt()));
    shell::routes::push(this, detail);
}

int LMROriginalAlbumCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    // Always ten tiles, however many entries are held, so rows past the entries show the bare
    // layout.
    return kTiles;
}

platform::CollectionViewCell*
LMROriginalAlbumCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                       const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMROriginalAlbumCollectionViewCell*>(
        dequeueReusableCell(QString::fromLatin1(kCellIdentifier), indexPath));
    // Set on every dequeue, since a reused tile may come from another row.
    cell->setDelegate(this);
    // A tile without an entry shows the layout's unliked "+0".
    const LMROriginalListModelPtr album = m_albums.at(indexPath.item);
    // A tile with an entry shows the store's state, with the entry's own like given to stateOr as
    // the fallback. A tile without one gets an empty id, so no store change matches it.
    cell->showAlbum(
        album ? originals::albumKey(album->oid) : core::OriginalAlbumId(),
        album ? reactions::Store::shared().stateOr(originals::albumKey(album->oid), originals::likeOf(*album))
              : reactions::State{});
    // New random colours each time a tile is shown, so a tile scrolled back into view changes
    // colour.
    cell->originalPainting1->setBackgroundColor(originals::randomTileColour());
    cell->originalPainting2->setBackgroundColor(originals::randomTileColour());
    return cell;
}

platform::CollectionReusableView* LMROriginalAlbumCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    // Footers are the only supplementary kind this list makes.
    if (kind != platform::ElementKind::Footer) return nullptr;
    auto* footer = dequeueReusableSupplementaryView(kind, QString::fromLatin1(kFooterIdentifier), indexPath);
    // The host keeps the latest dequeued footer, and footerView reads it back.
    m_albums.setFooter(footer);
    return footer;
}

std::optional<QSizeF> LMROriginalAlbumCollectionView::sizeForItemAtIndexPath(platform::CollectionView*,
                                                                             const platform::IndexPath&) {
    // Every tile has the same size, whatever its row.
    return tileSize();
}

// ------------------------------------------------------------ screen

LMROriginalAlbumViewController::LMROriginalAlbumViewController(QObject* parent)
    : platform::ViewController(parent) {}

void LMROriginalAlbumViewController::viewDidLoad() {
    setTitle(QStringLiteral("原创画集"));
    m_list = new LMROriginalAlbumCollectionView(view());
    m_list->setGeometry(view()->rect());
    // Cache first, so the tiles are paired with entries at once, then the first page (more =
    // false).
    m_list->fetchPageDataByCache();
    m_list->loadPage(false);
}

void LMROriginalAlbumViewController::viewWillAppear(bool) {
    // The navigation bar is shown again on each appearance.
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
}

void LMROriginalAlbumViewController::viewDidLayoutSubviews() {
    // The list keeps the view's full size.
    if (m_list) m_list->setGeometry(view()->rect());
}
