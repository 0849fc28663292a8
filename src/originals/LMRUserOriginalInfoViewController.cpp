/*
 * Builds a painter's page from two grids stacked on one view, with the paintings grid shown first
 * and the albums grid hidden. Each time the page appears it asks the paintings grid for the
 * painter card. Once the card arrives, that grid loads its first page of works through its
 * ListHost, and the page hands the same card to the albums grid and adds a daily button to the
 * bar. Both grids build their header through dequeueHeader, which colours the tab of the grid it
 * serves, and the header's tabs flip the grids through the page acting as LMRPainterTabsOwner. The
 * paintings grid also fades the bar from clear to white as it scrolls.
 */
#include "LMRUserOriginalInfoViewController.h"

#include "OriginalsRequests.h"
#include "TileColours.h"
#include "community/CommunityRoutes.h"
#include "core/Function.h"
#include "platform/base/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/Routes.h"
#include "shell/ViewCategories.h"

using Outcome = shell::ListPaging::Outcome;

namespace {
// Used both by the layouts and by the header-size callbacks, so the two always agree.
constexpr int kInfoHeaderHeight = 220;
constexpr int kAlbumHeaderHeight = 295;
// The bar stays clear up to an offset of 20 and turns fully white 44 later: at y = 42 its alpha is
// (42 - 20) / 44 = 0.5, and from y = 64 on it is 1.
constexpr double kBarFadeStart = 20;
constexpr double kBarFadeLength = 44;

// Side of a square tile, two per row: on a 375-wide screen, 187.5.
double halfWidth() {
    return platform::Screen::width() / 2.0;
}

LMRUserOriginalInfoCollectionHeaderView* dequeueHeader(platform::CollectionView* grid,
                                                       const platform::IndexPath& indexPath,
                                                       const LMRPaintingInfoModelPtr& card,
                                                       bool paintingsShown, LMRPainterTabsOwner* tabs) {
    // The static_cast holds because both grids register LMRUserOriginalInfoCollectionHeaderView
    // for the header kind under kHeaderIdentifier.
    auto* header =
        static_cast<LMRUserOriginalInfoCollectionHeaderView*>(grid->dequeueReusableSupplementaryView(
            platform::ElementKind::Header,
            QString::fromLatin1(LMRUserOriginalInfoCollectionView::kHeaderIdentifier), indexPath));
    header->setTabsOwner(tabs);
    // Without a card the whole card is hidden and left as it was, so a reused header shows nothing
    // stale.
    header->setCardShown(bool(card));
    if (!card) return header;
    header->setPaintingInfoModel(card);
    // The tab of the grid that asks is drawn in the theme colour and the other one faded: true for
    // the paintings grid, false for the albums grid.
    header->paintingBtn->setTitleColor(paintingsShown ? palette::Theme : palette::ThemeFaded);
    header->albumBtn->setTitleColor(paintingsShown ? palette::ThemeFaded : palette::Theme);
    return header;
}
} // namespace

// ------------------------------------------------------------ tile

LMRUserOriginalInfoCollectionViewCell::LMRUserOriginalInfoCollectionViewCell(QWidget* parent)
    : LMROriginalSingleCollectionViewCell(parent) {
    // Square corners so tiles in adjacent columns meet without rounded gaps.
    contentView()->setCornerRadius(0);
    albumCountView = new platform::View(contentView());
    albumCountView->setBackgroundColor(palette::CoverTitleShade);
    albumCountView->setCornerRadius(4);
}

void LMRUserOriginalInfoCollectionViewCell::layoutContent() {
    LMROriginalSingleCollectionViewCell::layoutContent();
    // A 28 by 18 badge 8 pixels in from the top-right corner: x = width - 36 leaves 36 - 28 = 8
    // pixels on the right.
    if (albumCountView) albumCountView->setGeometry(contentView()->width() - 36, 8, 28, 18);
}

LMRUserOriginalInfoCollectionFlowLayout::LMRUserOriginalInfoCollectionFlowLayout() {
    const double w = platform::Screen::width();
    setMinimumLineSpacing(0);
    setMinimumInteritemSpacing(0);
    setHeaderReferenceSize(QSizeF(w, kInfoHeaderHeight));
    setFooterReferenceSize(QSizeF(w, 50));
    // Zero spacing and items of half the screen's width give exactly two tiles per row.
    setItemSize(QSizeF(w / 2, w / 2));
}

// ------------------------------------------------------------ paintings grid

LMRUserOriginalInfoCollectionView::LMRUserOriginalInfoCollectionView(QWidget* parent,
                                                                     LMRPainterTabsOwner* tabs)
    : platform::CollectionView(new LMRUserOriginalInfoCollectionFlowLayout, parent), m_tabs(tabs),
      m_works(originals::worksPaging({}, shell::ListPaging::NotLoaded), {.dragRefreshes = true}) {
    setBackgroundColor(Qt::transparent);
    setAlwaysBounceVertical(true);
    registerCell<LMRUserOriginalInfoCollectionViewCell>(QString::fromLatin1(kCellIdentifier));
    registerSupplementaryView<LMRUserOriginalInfoCollectionHeaderView>(
        platform::ElementKind::Header, QString::fromLatin1(kHeaderIdentifier));
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      QString::fromLatin1(kFooterIdentifier));
    setDataSource(this);
    setDelegate(this);
    // The page request reads m_uid when it runs, so it follows the uid of the last card asked for;
    // its bool argument is not used.
    m_works.attach(this, {.request = [this](bool) { return originals::worksPage(m_uid); },
                          .pageDone =
                              [this](Outcome outcome) {
                                  // Only a Page outcome reloads the grid here.
                                  if (outcome == Outcome::Page) platform::CollectionView::reloadData();
                              },
                          // Without a card the works were never asked for: a
                          // pull asks for the card again.
                          .reload =
                              [this] {
                                  // Returns false when a card exists; otherwise it asks again with
                                  // the uid and callbacks kept from the last call and returns
                                  // true.
                                  if (m_card) return false;
                                  loadOriginalPaintingInfo(m_uid, m_cardSuccess, m_cardFailure);
                                  return true;
                              }});
}

void LMRUserOriginalInfoCollectionView::loadOriginalPaintingInfo(
    const core::UserId& uid, std::function<void(const LMRPaintingInfoModelPtr&)> success,
    std::function<void()> failure) {
    // Kept for the pull in the constructor, which asks again with the same uid and callbacks.
    m_uid = uid;
    m_cardSuccess = success;
    m_cardFailure = failure;
    // Each call starts fresh: the loading state is set, the footer's spinner is stopped, and more
    // pages are allowed again.
    m_works.setStatus(shell::ListPaging::Loading);
    if (auto* footer = footerView()) footer->stop();
    m_works.setNoMore(false);
    auto failed = [this, failure](const requests::Error& why) {
        // The failure callback may destroy this grid; the guard keeps the state updates below from
        // touching it then.
        QPointer<LMRUserOriginalInfoCollectionView> self(this);
        if (failure) failure();
        if (!self) return;
        m_works.setStatus(shell::ListPaging::Failed);
        m_works.showFooterState();
        // Without a card the page is empty: it says why, and keeps saying so.
        if (!m_card) m_works.recordFailed(why);
    };
    // A refused or damaged card fails like a request that got no answer.
    originals::loadPainterInfo(
        uid, this,
        [this, success](const LMRPaintingInfoModelPtr& card) {
            loadPage(false);
            m_card = card;
            // Reloads so the header, built through dequeueHeader, picks up the card.
            platform::CollectionView::reloadData();
            // The page's callback runs after the grid has stored the card, so it can already read
            // paintingInfoModel().
            if (success) success(m_card);
        },
        failed);
}

void LMRUserOriginalInfoCollectionView::loadPage(bool more) {
    m_works.load(more);
}

void LMRUserOriginalInfoCollectionView::scrollViewDidScroll(platform::ScrollView*) {
    applyBarColour(contentOffset().y());
}

void LMRUserOriginalInfoCollectionView::scrolledInPlace() {
    // Lets the ListHost react as it would to a scroll and sets the bar colour for the current
    // offset; viewWillAppear calls this so a returning page gets its colour back without moving.
    m_works.scrolled();
    applyBarColour(contentOffset().y());
}

void LMRUserOriginalInfoCollectionView::applyBarColour(double y) {
    if (y - m_previousOffsetY == 64) return;
    m_previousOffsetY = y;
    // Only the bar of the page on top: a page that has gone reset its bar.
    platform::ViewController* screen = Function::viewController(this);
    platform::NavigationController* nav = screen ? screen->navigationController() : nullptr;
    if (!nav || nav->topViewController() != screen) return;
    QColor white(Qt::white);
    white.setAlphaF(y <= kBarFadeStart ? 0.0f : float(qMin((y - kBarFadeStart) / kBarFadeLength, 1.0)));
    NavigationBarCustom::lmrSetBackgroundColor(nav->navigationBar(), white);
}

int LMRUserOriginalInfoCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return m_works.count();
}

platform::CollectionViewCell*
LMRUserOriginalInfoCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                          const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRUserOriginalInfoCollectionViewCell*>(
        dequeueReusableCell(QString::fromLatin1(kCellIdentifier), indexPath));
    // The cell class is shared with the albums grid, which shows the album badge; here the badge
    // is always hidden because a reused cell may still carry it.
    cell->albumCountView->hide();
    if (const LMRUserOriginalModelPtr item = m_works.at(indexPath.item))
        cell->showPainting(*item, originals::dateMonthDay(item->createTime), halfWidth(), halfWidth() / 2);
    return cell;
}

platform::CollectionReusableView* LMRUserOriginalInfoCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    if (kind == platform::ElementKind::Header) return dequeueHeader(this, indexPath, m_card, true, m_tabs);
    auto* footer = dequeueReusableSupplementaryView(kind, QString::fromLatin1(kFooterIdentifier), indexPath);
    // The footer is handed to the ListHost, which drives its state; footerView() reads it back
    // from there.
    m_works.setFooter(footer);
    return footer;
}

std::optional<QSizeF>
LMRUserOriginalInfoCollectionView::referenceSizeForHeaderInSection(platform::CollectionView*, int) {
    // Same size as the flow layout's header reference size.
    return QSizeF(platform::Screen::width(), kInfoHeaderHeight);
}

void LMRUserOriginalInfoCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                                 const platform::IndexPath& indexPath) {
    const LMRUserOriginalModelPtr item = m_works.at(indexPath.item);
    if (!item) return;
    // The page gets the first say; when it takes the painting (handBack returns true), no detail
    // opens.
    if (m_paintingChosen && m_paintingChosen(item->pid)) return;
    shell::routes::push(this, shell::routes::make(shell::routes::PaintingDetail{item->pid}));
}

// ------------------------------------------------------------ albums placeholder

namespace {
class AlbumTabLayout : public platform::CollectionViewFlowLayout {
public:
    AlbumTabLayout() {
        const double w = platform::Screen::width();
        setMinimumLineSpacing(0);
        setMinimumInteritemSpacing(0);
        setItemSize(QSizeF(w / 2, w / 2));
        // Same tiles as the paintings layout, under a taller 295-pixel header.
        setHeaderReferenceSize(QSizeF(w, kAlbumHeaderHeight));
        setFooterReferenceSize(QSizeF(w, 50));
    }
};
} // namespace

LMRUserInfoAlbumCollectionView::LMRUserInfoAlbumCollectionView(QWidget* parent, LMRPainterTabsOwner* tabs)
    : platform::CollectionView(new AlbumTabLayout, parent), m_tabs(tabs) {
    setBackgroundColor(Qt::transparent);
    setAlwaysBounceVertical(true);
    // 20 pixels of space above the header and 10 below the footer.
    setContentInset(QMarginsF(0, 20, 0, 10));
    // Registers the paintings grid's identifiers and classes, so dequeueHeader and the cell cast
    // work the same way here.
    registerCell<LMRUserOriginalInfoCollectionViewCell>(
        QString::fromLatin1(LMRUserOriginalInfoCollectionView::kCellIdentifier));
    registerSupplementaryView<LMRUserOriginalInfoCollectionHeaderView>(
        platform::ElementKind::Header,
        QString::fromLatin1(LMRUserOriginalInfoCollectionView::kHeaderIdentifier));
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(
        platform::ElementKind::Footer,
        QString::fromLatin1(LMRUserOriginalInfoCollectionView::kFooterIdentifier));
    setDataSource(this);
    setDelegate(this);
}

void LMRUserInfoAlbumCollectionView::setPaintingInfoModel(const LMRPaintingInfoModelPtr& card) {
    m_card = card;
    // Reloads so the header shows the card.
    platform::CollectionView::reloadData();
}

int LMRUserInfoAlbumCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    // Always ten tiles, whatever the card holds.
    return kTiles;
}

platform::CollectionViewCell*
LMRUserInfoAlbumCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                       const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRUserOriginalInfoCollectionViewCell*>(dequeueReusableCell(
        QString::fromLatin1(LMRUserOriginalInfoCollectionView::kCellIdentifier), indexPath));
    // Odd items show the date, likes and album badge and even ones hide them: items 1, 3, 5, 7 and
    // 9 of the ten.
    const bool overlays = indexPath.item % 2 == 1;
    cell->dateLable->setVisible(overlays);
    cell->likedView->setVisible(overlays);
    cell->albumCountView->setVisible(overlays);
    cell->coverImageConstraintHeight = halfWidth();
    cell->paintingGradientConstraintHeight = halfWidth() / 2;
    cell->coverImage->setImage(QImage());
    // A new random colour each time the cell is built, so the colours can change on every reload.
    cell->coverImage->setBackgroundColor(originals::randomTileColour());
    return cell;
}

platform::CollectionReusableView* LMRUserInfoAlbumCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    if (kind == platform::ElementKind::Header) return dequeueHeader(this, indexPath, m_card, false, m_tabs);
    // qobject_cast, so a footer of another class comes back null and null is returned.
    auto* footer = qobject_cast<LMRLoadingFooterCollectionReusableView*>(dequeueReusableSupplementaryView(
        kind, QString::fromLatin1(LMRUserOriginalInfoCollectionView::kFooterIdentifier), indexPath));
    // Nothing loads here.
    if (footer) footer->stop();
    return footer;
}

std::optional<QSizeF>
LMRUserInfoAlbumCollectionView::referenceSizeForHeaderInSection(platform::CollectionView*, int) {
    return QSizeF(platform::Screen::width(), kAlbumHeaderHeight);
}

// ------------------------------------------------------------ page

LMRUserOriginalInfoViewController::LMRUserOriginalInfoViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRUserOriginalInfoViewController::viewDidLoad() {
    // Fills the view with the list background, which shows through both transparent grids.
    view()->setAutoFillBackground(true);
    QPalette p = view()->palette();
    p.setColor(QPalette::Window, palette::ListBackground);
    view()->setPalette(p);
    // The page passes itself as the tabs owner, so the header's tab buttons flip m_grid and
    // m_albums.
    m_grid = new LMRUserOriginalInfoCollectionView(view(), this);
    m_grid->setPaintingChosen([this](const core::PaintingId& pid) { return handBack(pid); });
    m_albums = new LMRUserInfoAlbumCollectionView(view(), this);
    // The paintings tab is shown first.
    m_albums->hide();
    // A clear 44 by 44 square at the top-left catches taps where the back control sits over the
    // clear bar, and pops the page.
    m_backView = new platform::View(view());
    m_backView->setBackgroundColor(Qt::transparent);
    (new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { backTap(); }, m_backView))
        ->addToView(m_backView);
    // Lays the grids out at once; viewDidLayoutSubviews does nothing until m_grid exists.
    viewDidLayoutSubviews();
    // The bar starts clear over the card.
    if (auto* nav = navigationController())
        NavigationBarCustom::lmrSetBackgroundColor(nav->navigationBar(), Qt::transparent);
}

void LMRUserOriginalInfoViewController::viewDidLayoutSubviews() {
    // Layout may run before viewDidLoad has built the grids.
    if (!m_grid) return;
    m_grid->setGeometry(view()->rect());
    m_albums->setGeometry(view()->rect());
    m_backView->setGeometry(0, 0, 44, 44);
    // Kept above both grids so it still receives taps.
    m_backView->raise();
}

void LMRUserOriginalInfoViewController::viewWillAppear(bool animated) {
    // Nothing to do before viewDidLoad has run.
    if (!m_grid) return;
    // Back from a page that draws its own header (and hides the bar).
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // Restores the bar colour for the grid's current offset.
    m_grid->scrolledInPlace();
    if (auto* nav = navigationController()) NavigationBarCustom::lmrSetShadowImage(nav->navigationBar());
    QPointer<LMRUserOriginalInfoViewController> self(this);
    // Asks for the card on every appearance; on success the grid reloads its first page of works.
    m_grid->loadOriginalPaintingInfo(
        m_uid,
        [self](const LMRPaintingInfoModelPtr& card) {
            // The page may be gone by the time the card arrives.
            if (!self) return;
            self->m_card = card;
            if (self->m_albums) self->m_albums->setPaintingInfoModel(card);
            // Each success sets a new daily button, replacing the earlier one.
            self->navigationItem()->setRightBarButtonItem(
                new platform::BarButtonItem(QStringLiteral("看ta的日常"), [self] {
                    if (self) self->dailyTap();
                }));
        },
        {});
}

void LMRUserOriginalInfoViewController::viewDidAppear(bool) {
    if (auto* nav = navigationController()) NavigationBarCustom::lmrTranslucent(nav->navigationBar());
}

void LMRUserOriginalInfoViewController::viewWillDisappear(bool) {
    // Resets the bar before leaving, so the next page does not inherit a clear or white bar.
    if (auto* nav = navigationController()) NavigationBarCustom::lmrReset(nav->navigationBar());
}

void LMRUserOriginalInfoViewController::backTap() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

bool LMRUserOriginalInfoViewController::handBack(const core::PaintingId& pid) {
    // Only a page opened from an album detail hands paintings back, and only when a receiver sits
    // directly below it; otherwise false lets the grid open the detail.
    if (!m_isDetailControllerPush) return false;
    auto* album = shell::routes::below<LMRPaintingPidReceiver>(this);
    if (!album) return false;
    album->setPid(pid);
    // Pops back to that receiver once it has the id.
    navigationController()->popViewController(true);
    return true;
}

void LMRUserOriginalInfoViewController::dailyTap() {
    // Nothing to open until the card has arrived.
    if (m_card) community::routes::pushOtherUserCenter(view(), m_card->uid);
}
