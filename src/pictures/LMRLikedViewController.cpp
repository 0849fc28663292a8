/*
 * Implements the liked-albums screen. The controller hosts a collection view whose ListHost pages
 * through the server's liked list by each item's aid, and every item received is reported to the
 * reaction store as liked. The list follows the store: when an album becomes unliked anywhere, its
 * item is taken out (animated if in sight) and remembered with its position, and it is put back if
 * the like returns. Tapping a heart sends the toggle through the album helper, and the store's
 * notice then removes the row. Pull-to-refresh reloads the first page, and the status bar's
 * network indicator shows while a load runs.
 */
#include "LMRLikedViewController.h"

#include "LMRPhotoAlbumHelper.h"
#include "LMRPhotoBrowserViewController.h"
#include "PicturesRequests.h"
#include "core/Coerce.h"
#include "core/LMRConstant.h"
#include "core/ReactionStore.h"
#include "core/Session.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/View.h"
#include "shell/Function.h"
#include "shell/FunctionLogin.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/Palette.h"
#include "shell/PictureSearchBar.h"
#include "shell/SpringfoldWrapper.h"

#include <QSet>
#include <QtMath>

namespace {
void showNetworkActivity(bool on) {
    platform::StatusBar::shared().setNetworkActivityIndicatorVisible(on);
}

// A liked item as the album cards show it: liked, its count with that like.
reactions::State likedState(const LMRLikedAlbumModel& item) {
    // The server count is floored at 0 and then raised by one: a like of 4 shows 5, and a like of
    // -3 shows 1.
    return {true, qMax<qint64>(0, item.like) + 1};
}
} // namespace

LMRLikedListCollectionViewCell::LMRLikedListCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    // The removal flies out at three quarters of the list's pace.
    setAnimationSpeed(0.75);
    QWidget* content = contentView();
    bgView = new platform::View(content);
    bgView->setBackgroundColor(palette::CoverDark);
    bgView->setCornerRadius(8);
    // The cover and the title bar fill the card: only clipping rounds them.
    bgView->setClipsToBounds(true);
    frontCover = new platform::ImageView(bgView);
    frontCover->setContentMode(platform::ImageView::ContentMode::AspectFill);
    auto* bar = new platform::View(bgView);
    // Named so resizeEvent can find the bar again, since no field holds it.
    bar->setObjectName("titleBar");
    bar->setBackgroundColor(palette::CaptionShade);
    photoTitle = new platform::Label(bar);
    photoTitle->setTextColor(Qt::white);
    photoTitle->setFont(palette::systemFont(palette::TextSize::Body));
    likedImageView = new platform::ImageView(bar);
    likedImageView->setImage(platform::Images::named("liked-red-small"));
    tapLikedView = new QWidget(bar);
    // The gesture sits on a transparent 44-wide area over the 14-point heart, giving a larger
    // target.
    auto* tap = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { tapLiked(); });
    tap->addToView(tapLikedView);
}

void LMRLikedListCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const int w = width();
    // The bottom 5 points stay empty, matching the +5 in the item height, and form the gap between
    // cards.
    const int h = height() - 5;
    bgView->setGeometry(0, 0, w, h);
    frontCover->setGeometry(0, 0, w, h);
    auto* bar = bgView->findChild<QWidget*>("titleBar");
    // A 30-high caption bar along the bottom. The title stops 46 from the right edge, leaving room
    // for the heart at w-30 and its tap area from w-44.
    bar->setGeometry(0, h - 30, w, 30);
    likedImageView->setGeometry(w - 30, 8, 14, 14);
    photoTitle->setGeometry(8, 0, w - 46, 30);
    tapLikedView->setGeometry(w - 44, 0, 44, 30);
    tapLikedView->raise();
}

void LMRLikedListCollectionViewCell::tapLiked() {
    if (!Session::anyoneSignedIn()) {
        presentLoginViewController(this);
        return;
    }
    if (auto* d = delegate()) d->tapLiked(this);
}

void LMRLikedListCollectionViewCell::prepareForReuse() {
    // Cancels the pending cover load, so a late image for the previous row cannot land on the
    // reused cell.
    frontCover->cancelImageLoad();
    frontCover->setImage({});
}

LMRLikedListCollectionViewFlowLayout::LMRLikedListCollectionViewFlowLayout() {
    // The width is the screen width less the 5-point insets on each side. The height is w*39/73 +
    // 5, so a 375 screen gives w = 365, 365/73*39 = 195, plus 5 is 200.
    const double w = platform::Screen::width() - 10;
    setItemSize(QSizeF(w, w / 73 * 39 + 5));
    setMinimumLineSpacing(5);
    setSectionInset(QMarginsF(5, 0, 5, 0));
    setFooterReferenceSize(QSizeF(platform::Screen::width(), 44));
}

std::optional<platform::LayoutAttributes>
LMRLikedListCollectionViewFlowLayout::finalLayoutAttributesForDisappearingItem(
    const platform::IndexPath& indexPath) {
    // Falls back to the screen width when the layout has no list. The end frame is a 0.6 by 0.6
    // square centred one list width left of the origin at the top, turned by pi, so the card
    // shrinks, flips and leaves past the top-left corner.
    const qreal width = list() ? list()->boundsSize().width() : platform::Screen::width();
    const QSizeF size(0.6, 0.6);
    return platform::LayoutAttributes{platform::ElementKind::Cell, indexPath,
                                      QRectF(QPointF(-width - size.width() / 2, -size.height() / 2), size),
                                      M_PI};
}

namespace {
// Nothing cached; an empty first page keeps what is shown and only ends the
// list; a refused reply only ends the loading. Every item is the server's
// word that its album is liked.
shell::PagedList<LMRLikedAlbumModel>::Settings likedPages() {
    shell::PagedList<LMRLikedAlbumModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    settings.pagingKeys = shell::ListPaging::keysOf(&LMRLikedAlbumModel::aid);
    // An empty first page leaves the shown items in place, so a refresh that returns nothing does
    // not blank the list.
    settings.emptyFirstPageClears = false;
    settings.received = [](const QList<LMRLikedAlbumModelPtr>& page, bool) {
        for (const LMRLikedAlbumModelPtr& item : page)
            if (item) reactions::Store::shared().heard(item->pid, likedState(*item));
    };
    return settings;
}
} // namespace

LMRLikedListCollectionView::LMRLikedListCollectionView(QWidget* parent)
    : platform::CollectionView(new LMRLikedListCollectionViewFlowLayout, parent), m_liked(likedPages()) {
    // The request ignores the more flag. A delivered page is first filtered against the store
    // without animation and then redrawn; every outcome turns the network indicator off.
    m_liked.attach(this, {.request = [](bool) { return pictures::likedAlbumsPage(); },
                          .pageDone =
                              [this](shell::ListPaging::Outcome outcome) {
                                  if (outcome == shell::ListPaging::Outcome::Page) {
                                      showOnlyLiked(false);
                                      platform::CollectionView::reloadData();
                                  }
                                  showNetworkActivity(false);
                              },
                          // The next page on a scroll.
                          .beforeOwnLoad = [] { showNetworkActivity(true); },
                          .endRefreshing = [this] { resetRefreshControl(); }});
    setDelegate(this);
    setDataSource(this);
    setBackgroundColor(Qt::transparent);
    setContentInset(QMarginsF(0, 5, 0, 10));
    setAlwaysBounceVertical(true);
    registerCell<LMRLikedListCollectionViewCell>(kCellIdentifier);
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      kFooterIdentifier);
    auto* wrapper = new SpringfoldWrapper(this);
    QPointer<LMRLikedListCollectionView> self(this);
    // The callback holds a QPointer, so a refresh pulled after the list is gone does nothing.
    wrapper->setDidPullToRefresh([self] {
        if (self) self->loadPage(false);
    });
    m_bounceWrapper = wrapper;
    addSubview(wrapper, QRectF());
    // An album unliked anywhere (here, or in the album viewer opened from
    // here) leaves the list without asking the server; an unlike undone
    // brings it back.
    connect(&reactions::Store::shared(), &reactions::Store::changed, this,
            [this](reactions::Kind kind, const QString& id, const reactions::State& state) {
                // Only album reactions matter. A like brings back a remembered item, and an unlike
                // rescans the whole list.
                if (kind != reactions::Kind::Album) return;
                if (state.liked)
                    bringBack(core::AlbumId(id));
                else
                    showOnlyLiked(true);
            });
}

// Walks the items in order. An item the store knows as unliked is remembered with its index and
// dropped. A repeat of an album already kept is dropped without being remembered. Any other item
// is kept, and its old record is cleared. For example, with [A, B, C] and B unliked: B is stored
// at index 1, row 1 is removed and [A, C] stays. Null items are always kept.
void LMRLikedListCollectionView::showOnlyLiked(bool animated) {
    QList<LMRLikedAlbumModelPtr> shown;
    QSet<qint64> albums;
    bool changed = false;
    QList<platform::IndexPath> removed;
    const QList<LMRLikedAlbumModelPtr> items = m_liked.items();
    for (int i = 0; i < items.size(); ++i) {
        const LMRLikedAlbumModelPtr& item = items.at(i);
        const qint64 album = item ? item->pid.toInt() : 0;
        const auto known = item ? reactions::Store::shared().state(item->pid) : std::nullopt;
        if (known && !known->liked) {
            m_unliked.insert(album, {item, i});
            changed = true;
            removed.append({0, i});
        } else if (item && albums.contains(album)) {
            changed = true; // brought back, then listed again by a page
            removed.append({0, i});
        } else {
            if (item) albums.insert(album);
            m_unliked.remove(album);
            shown.append(item);
        }
    }
    // With nothing dropped, there is no setItems and no redraw.
    if (!changed) return;
    m_liked.setItems(shown);
    // The removed paths use the indexes from before the drop, which is what deleteItems expects.
    // Off screen, a plain reload is enough.
    if (animated && isVisible())
        deleteItems(removed);
    else
        platform::CollectionView::reloadData();
}

void LMRLikedListCollectionView::bringBack(const core::AlbumId& albumId) {
    // Without a record, for example when the album was never in this list, nothing happens.
    const auto it = m_unliked.constFind(albumId.toInt());
    if (it == m_unliked.cend()) return;
    QList<LMRLikedAlbumModelPtr> items = m_liked.items();
    // The saved index is clamped to the current size: an item saved at 5 in a list now holding 3
    // goes to the end, at 3.
    items.insert(qBound(0, it->index, int(items.size())), it->item);
    m_unliked.erase(it);
    m_liked.setItems(items);
    platform::CollectionView::reloadData();
}

LMRLikedListCollectionView::~LMRLikedListCollectionView() = default;

SpringfoldWrapper* LMRLikedListCollectionView::bounceWrapper() const {
    return m_bounceWrapper;
}

void LMRLikedListCollectionView::loadPage(bool more) {
    // The indicator comes on only when load reports that a request actually started.
    if (m_liked.load(more)) showNetworkActivity(true);
}

void LMRLikedListCollectionView::resetRefreshControl() {
    // Used as the host's endRefreshing, so the pull animation stops once the load ends.
    if (m_bounceWrapper) m_bounceWrapper->stopLoadingAnimation();
}

int LMRLikedListCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return int(m_liked.count());
}

platform::CollectionViewCell*
LMRLikedListCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                   const platform::IndexPath& indexPath) {
    auto* cell =
        static_cast<LMRLikedListCollectionViewCell*>(dequeueReusableCell(kCellIdentifier, indexPath));
    cell->setDelegate(this);
    // A null item leaves the cell unfilled. The cover URL goes through cutPhotoWithURL with 0
    // before loading.
    if (const LMRLikedAlbumModelPtr item = m_liked.at(indexPath.item)) {
        cell->frontCover->setImageWithURL(QUrl(Function::cutPhotoWithURL(item->coverImage, 0)));
        cell->photoTitle->setText(item->title);
    }
    return cell;
}

platform::CollectionReusableView*
LMRLikedListCollectionView::viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                                        const platform::IndexPath& indexPath) {
    if (kind != platform::ElementKind::Footer) return nullptr;
    auto* footer = qobject_cast<LMRLoadingFooterCollectionReusableView*>(
        dequeueReusableSupplementaryView(platform::ElementKind::Footer, kFooterIdentifier, indexPath));
    // A failed cast returns null, and the host is then not given a footer.
    if (!footer) return nullptr;
    m_liked.setFooter(footer);
    return footer;
}

LMRLoadingFooterCollectionReusableView* LMRLikedListCollectionView::footerView() const {
    return qobject_cast<LMRLoadingFooterCollectionReusableView*>(m_liked.footer());
}

void LMRLikedListCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                          const platform::IndexPath& indexPath) {
    const LMRLikedAlbumModelPtr item = m_liked.at(indexPath.item);
    if (!item) return;
    // The viewer gets only the album id and loads the rest itself.
    shell::routes::push(this, LMRPhotoBrowserViewController::make(shell::routes::AlbumViewer(item->pid)));
}

void LMRLikedListCollectionView::tapLiked(LMRLikedListCollectionViewCell* cell) {
    const auto path = indexPathForCell(cell);
    // A cell that has lost its row (reused, or its row already removed) must
    // never unlike some other album.
    if (!path || path->item < 0 || path->item >= m_liked.count()) return;
    const LMRLikedAlbumModelPtr item = m_liked.at(path->item);
    if (!item) return;
    // Always an unlike: what this list shows is liked. The store's notice
    // takes the item out.
    LMRPhotoAlbumHelper::tapLike(this, item->pid,
                                 reactions::Store::shared().stateOr(item->pid, likedState(*item)), nullptr);
}

LMRLikedViewController::LMRLikedViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRLikedViewController::viewDidLoad() {
    setTitle(QStringLiteral("Liked"));
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Window, palette::NightBackground);
    view()->setPalette(pal);
    view()->setAutoFillBackground(true);
    if (platform::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false);
    m_list = new LMRLikedListCollectionView(view());
    m_list->show();
    // Sizes the list before the first load, because the layout callback may not have run yet when
    // viewDidLoad executes.
    viewDidLayoutSubviews();
    m_list->loadPage(false);
}

void LMRLikedViewController::viewDidLayoutSubviews() {
    if (!m_list) return;
    // The list fills the view below the top bar.
    const int top = topBarHeight();
    m_list->setGeometry(0, top, view()->width(), view()->height() - top);
}

void LMRLikedViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (platform::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false);
    // Redraws from the current items each time the screen appears.
    if (m_list) m_list->platform::CollectionView::reloadData();
}

void LMRLikedViewController::viewWillDisappear(bool animated) {
    platform::ViewController::viewWillDisappear(animated);
    // Turns the indicator off on leaving, so a load still running does not leave it showing over
    // the next screen.
    showNetworkActivity(false);
}
