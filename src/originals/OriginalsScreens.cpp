/*
 * Builds the original-paintings screens: a standalone feed screen with leaderboard and tag
 * buttons, the same feed embedded as a cached page, one tag's painting list, and the hot-tags grid
 * with its screen. Each controller creates its collection view in viewDidLoad and stretches it
 * over the whole view in viewDidLayoutSubviews. Calls that reach the list before that are guarded
 * and do nothing. The hot-tags grid fetches once when it is built, then holds the tags and a load
 * state, and reports that state through a footer it keeps after dequeuing. Picking or searching a
 * tag pushes a tag search screen with the tag wrapped in '#' marks.
 */
#include "OriginalsScreens.h"

#include "LMROriginalPaintingCollectionView.h"
#include "LMRPaintingLeaderboardViewController.h"
#include "OriginalsRequests.h"
#include "platform/base/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "shell/Function.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"
#include "shell/Palette.h"
#include "shell/PictureSearchBar.h"
#include "shell/Routes.h"

namespace {
// Reuse identifiers: even items use the left-column cell, odd items the right-column cell; the
// header carries the search bar and the footer shows loading.
constexpr char kLeftCell[] = "LMROriginalTagCollectionViewCell";
constexpr char kRightCell[] = "LMROriginalTagCollectionViewRightCell";
constexpr char kHeader[] = "Header";
constexpr char kFooter[] = "LMRLoadingFooterCollectionReusableView";

// The screen's background, without reaching its children (as a style sheet would).
void paintBackground(QWidget* view, const QColor& colour) {
    // Without autoFillBackground the palette's Window colour is not painted at all.
    view->setAutoFillBackground(true);
    QPalette p = view->palette();
    p.setColor(QPalette::Window, colour);
    view->setPalette(p);
}

// Wraps a tag in the marks the screens show and search by: "sky" becomes "#sky#".
QString framed(const QString& tag) {
    return QStringLiteral("#%1#").arg(tag);
}
} // namespace

// ------------------------------------------------------------ paintings screen

LMROriginalPaintingViewController::LMROriginalPaintingViewController(QObject* parent)
    : platform::ViewController(parent) {}

// Builds the feed list over the whole view, then the two bar buttons. The buttons capture this, so
// their taps call back into this controller.
void LMROriginalPaintingViewController::viewDidLoad() {
    setTitle(QStringLiteral("画作"));
    paintBackground(view(), palette::ListBackground);
    m_list = new LMROriginalPaintingCollectionView(LMROriginalPaintingCollectionView::Mode::Feed, view());
    m_list->setGeometry(view()->rect());
    m_list->show();
    // A close item the presenter put there stays, "排行" joins it.
    QList<platform::BarButtonItem*> left = navigationItem()->leftBarButtonItems();
    left.append(new platform::BarButtonItem(QStringLiteral("排行"), [this] { leaderboardTap(); }));
    navigationItem()->setLeftBarButtonItems(left);
    navigationItem()->setRightBarButtonItem(
        new platform::BarButtonItem(QStringLiteral("标签"), [this] { tagTap(); }));
}

// Shows the navigation bar even if it was hidden, and refreshes the feed from cache on every
// appearance, not only the first.
void LMROriginalPaintingViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    if (m_list) m_list->fetchPageDataByCache();
}

// The list was sized only once in viewDidLoad, so each layout resizes it to the view again.
void LMROriginalPaintingViewController::viewDidLayoutSubviews() {
    if (m_list) m_list->setGeometry(view()->rect());
}

// Both taps push a new screen only when this controller is in a navigation stack; otherwise they
// do nothing.
void LMROriginalPaintingViewController::leaderboardTap() {
    if (auto* nav = navigationController())
        nav->pushViewController(new LMRPaintingLeaderboardViewController, true);
}

void LMROriginalPaintingViewController::tagTap() {
    if (auto* nav = navigationController()) nav->pushViewController(new LMROriginalTagViewController, true);
}

// ------------------------------------------------------------ the feed as a page

LMROriginalPaintingPageViewController::LMROriginalPaintingPageViewController(QObject* parent)
    : platform::ViewController(parent) {}

// Same feed as the standalone screen, but with no title, bar items or background of its own.
void LMROriginalPaintingPageViewController::viewDidLoad() {
    m_list = new LMROriginalPaintingCollectionView(LMROriginalPaintingCollectionView::Mode::Feed, view());
    m_list->setGeometry(view()->rect());
    m_list->show();
}

void LMROriginalPaintingPageViewController::viewDidLayoutSubviews() {
    if (m_list) m_list->setGeometry(view()->rect());
}

// view() is called before m_list is checked. Only viewDidLoad sets m_list, and while it is null
// the cache fetch is skipped.
void LMROriginalPaintingPageViewController::fetchPageDataByCache() {
    view();
    if (m_list) m_list->fetchPageDataByCache();
}

// ------------------------------------------------------------ tag search

LMROriginalTagSearchViewController::LMROriginalTagSearchViewController(QObject* parent)
    : platform::ViewController(parent) {
    // Set in the constructor, before any push, so the bottom bar is hidden whenever this screen is
    // pushed.
    setHidesBottomBarWhenPushed(true);
}

// A TagSearch-mode list. It gets its keyword later, in viewWillAppear, not here.
void LMROriginalTagSearchViewController::viewDidLoad() {
    paintBackground(view(), palette::ListBackground);
    m_list =
        new LMROriginalPaintingCollectionView(LMROriginalPaintingCollectionView::Mode::TagSearch, view());
    m_list->setGeometry(view()->rect());
    m_list->show();
}

void LMROriginalTagSearchViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    setTitle(m_keyword);
    if (!m_list) return;
    m_list->setKeyword(m_keyword);
    m_list->loadOriginalTagSearch(false);
}

void LMROriginalTagSearchViewController::viewDidLayoutSubviews() {
    if (m_list) m_list->setGeometry(view()->rect());
}

// ------------------------------------------------------------ hot tags

LMROriginalTagCollectionViewCell::LMROriginalTagCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    // Cells start white with a theme-coloured label; the right-column subclass only changes the
    // text colour.
    contentView()->setBackgroundColor(Qt::white);
    tagLabel = new platform::Label(contentView());
    tagLabel->setTextColor(palette::Theme);
    tagLabel->setFont(palette::systemFont(palette::TextSize::Callout));
    tagLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void LMROriginalTagCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    // The label is inset 15 on the left and 5 on the right, top and bottom. A 187.5 × 54 cell
    // gives a label at (15, 5) that is 167.5 × 44.
    tagLabel->setGeometry(15, 5, width() - 20, height() - 10);
}

LMROriginalTagCollectionViewRightCell::LMROriginalTagCollectionViewRightCell(QWidget* parent)
    : LMROriginalTagCollectionViewCell(parent) {
    tagLabel->setTextColor(palette::TextDark);
}

// Half-width items with no spacing give exactly two columns: on a 375-wide screen each tag is
// 187.5 × 54. The width is read once here, so a later change of screen width does not resize
// items.
LMROriginalTagCollectionFlowLayout::LMROriginalTagCollectionFlowLayout() {
    const double w = platform::Screen::width();
    setItemSize(QSizeF(w / 2, 54));
    setHeaderReferenceSize(QSizeF(w, 49));
    setFooterReferenceSize(QSizeF(w, 50));
    setMinimumLineSpacing(0);
    setMinimumInteritemSpacing(0);
}

// The view is its own data source and delegate. It registers both cell kinds and both
// supplementary kinds before loading, so the first reload can dequeue them.
LMROriginalTagCollectionView::LMROriginalTagCollectionView(QWidget* parent)
    : platform::CollectionView(new LMROriginalTagCollectionFlowLayout, parent) {
    setDataSource(this);
    setDelegate(this);
    setBackgroundColor(Qt::transparent);
    setAlwaysBounceVertical(true);
    registerCell<LMROriginalTagCollectionViewCell>(QString::fromLatin1(kLeftCell));
    registerCell<LMROriginalTagCollectionViewRightCell>(QString::fromLatin1(kRightCell));
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      QString::fromLatin1(kFooter));
    registerSupplementaryView<platform::CollectionReusableView>(platform::ElementKind::Header,
                                                                QString::fromLatin1(kHeader));
    // The search bar is created once, 8 points in from each side, and handed to the header in
    // viewForSupplementaryElement.
    m_searchBar = new PictureSearchBar(this);
    m_searchBar->setGeometry(8, 0, platform::Screen::width() - 16, PictureSearchBar::kHeight);
    m_searchBar->setSearchButtonHandler([this] { searchBarSearchButtonClicked(); });
    // The tags load only once, when the grid is built; nothing else here calls loadPage.
    loadPage();
    auto& center = platform::NotificationCenter::defaultCenter();
    // While the keyboard is up, m_tapEndsEditing makes a tap only close it (see pressEnded).
    center.addObserver(this, platform::Keyboard::WillShowNotification,
                       [this](const platform::Notification&) { m_tapEndsEditing = true; });
    center.addObserver(this, platform::Keyboard::WillHideNotification,
                       [this](const platform::Notification&) { m_tapEndsEditing = false; });
}

void LMROriginalTagCollectionView::loadPage() {
    // Loading is set before the request, so a footer dequeued in the meantime reflects the pending
    // request.
    m_status = shell::ListPaging::Loading;
    originals::loadHotTopics(
        this,
        [this](const QStringList& tags, bool none) {
            // An empty data clears any tags and marks the list finished; otherwise the new list
            // replaces the old one whole.
            if (none) {
                m_tags.clear();
                m_noMore = true;
            } else {
                m_tags = tags;
            }
            m_status = shell::ListPaging::Idle;
            platform::CollectionView::reloadData();
        },
        [this](const originals::RequestError& error) {
            // A refused or damaged answer keeps the tags held.
            if (error.kind != originals::RequestError::Failed) {
                m_status = shell::ListPaging::Idle;
                platform::CollectionView::reloadData();
                return;
            }
            // Only an outright failure sets Failed. The grid isn't reloaded and the tags shown
            // stay; only the held footer is updated.
            m_status = shell::ListPaging::Failed;
            showFooterState();
        });
}

// One section whose items are the held tags, so the grid stays empty until the first answer.
int LMROriginalTagCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return int(m_tags.size());
}

platform::CollectionViewCell*
LMROriginalTagCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                     const platform::IndexPath& indexPath) {
    // Even items fill the left column and odd items the right: item 3 is a right cell in the
    // second row.
    const bool left = indexPath.item % 2 == 0;
    auto* cell = static_cast<LMROriginalTagCollectionViewCell*>(
        dequeueReusableCell(QString::fromLatin1(left ? kLeftCell : kRightCell), indexPath));
    // value() rather than at(), so an index past the list gives an empty tag instead of failing an
    // assertion.
    cell->tagLabel->setText(framed(m_tags.value(indexPath.item)));
    return cell;
}

platform::CollectionReusableView* LMROriginalTagCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    // Any kind other than the header is treated as the footer.
    if (kind == platform::ElementKind::Header)
        return headerWithSearchBar(this, QString::fromLatin1(kHeader), indexPath, m_searchBar);
    // The footer is kept in a QPointer so showFooterState can update it after the request answers.
    // The pointer becomes null if the footer is destroyed.
    m_footerView = qobject_cast<LMRLoadingFooterCollectionReusableView*>(
        dequeueReusableSupplementaryView(kind, QString::fromLatin1(kFooter), indexPath));
    showFooterState();
    return m_footerView;
}

void LMROriginalTagCollectionView::showFooterState() {
    // Does nothing until a footer has been dequeued; the state shown comes from m_status.
    if (m_footerView) m_footerView->showListState(shell::footerStateUntilAnswered(m_status));
}

void LMROriginalTagCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                            const platform::IndexPath& indexPath) {
    // The bounds check drops a selection at an index the current tags no longer have.
    if (indexPath.item < m_tags.size()) openTag(m_tags.at(indexPath.item));
}

// Each call pushes a new search screen. The keyword is set before the push, so the screen's first
// viewWillAppear uses it.
void LMROriginalTagCollectionView::openTag(const QString& tag) {
    auto* screen = new LMROriginalTagSearchViewController;
    screen->setKeyword(framed(tag));
    shell::routes::push(this, screen);
}

void LMROriginalTagCollectionView::searchBarSearchButtonClicked() {
    // Editing ends before the push, and the typed text is framed as it stands: "sky" opens
    // "#sky#".
    m_searchBar->endEditing();
    openTag(m_searchBar->text());
}

void LMROriginalTagCollectionView::scrollViewDidScroll(platform::ScrollView*) {
    // Any scroll closes the keyboard while the search bar is being edited.
    if (m_searchBar->isEditing()) m_searchBar->endEditing();
}

void LMROriginalTagCollectionView::layoutSubviews() {
    platform::CollectionView::layoutSubviews();
    // While the first-layout flag holds, every layout sets the vertical offset back to 44 and
    // keeps the horizontal one.
    if (m_firstLayout) setContentOffset(QPointF(contentOffset().x(), 44));
}

void LMROriginalTagCollectionView::pressEnded(const QPointF& point, bool tap) {
    // With the keyboard up, a tap only ends editing and isn't passed on, so it can't also select a
    // tag. Presses that aren't taps go through.
    if (tap && m_tapEndsEditing) {
        m_searchBar->endEditing();
        return;
    }
    platform::CollectionView::pressEnded(point, tap);
}

LMROriginalTagViewController::LMROriginalTagViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMROriginalTagViewController::viewDidLoad() {
    setTitle(QStringLiteral("#画作标签#"));
    paintBackground(view(), palette::ListBackground);
    m_grid = new LMROriginalTagCollectionView(view());
    m_grid->setGeometry(view()->rect());
    m_grid->show();
}

void LMROriginalTagViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

// Clearing the flag after the screen appears stops layoutSubviews from resetting the offset, so
// the search bar can then be scrolled into view.
void LMROriginalTagViewController::viewDidAppear(bool) {
    if (m_grid) m_grid->setIsFirstTimeViewDidLayoutSubviews(false);
}

void LMROriginalTagViewController::viewDidLayoutSubviews() {
    if (m_grid) m_grid->setGeometry(view()->rect());
}
