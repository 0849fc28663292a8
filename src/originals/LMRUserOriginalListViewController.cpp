/*
 * Shows one user's paintings as a grid. viewDidLoad builds the collection view, makes this object
 * its data source and delegate, and attaches m_rows, a shell::ListHost that fetches the works
 * pages of m_uid. m_rows holds the fetched records, the refresh control and the loading footer.
 * The data-source methods read its count and items, and each finished page reloads the grid. A tap
 * pushes the painting detail route for the chosen record's pid. setUid has to come before the view
 * loads, because the first page is requested in viewDidLoad.
 */
#include "LMRUserOriginalListViewController.h"

#include "LMROriginalSingleCollectionView.h"
#include "OriginalsRequests.h"
#include "platform/ui/NavigationController.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

using Outcome = shell::ListPaging::Outcome;

namespace {
constexpr char kSingleCell[] = "LMROriginalSingleCollectionViewCell";
} // namespace

// m_rows takes the paging settings of originals::worksPaging() and asks for a refresh control
// tinted with the palette's refresh tint.
LMRUserOriginalListViewController::LMRUserOriginalListViewController(QObject* parent)
    : platform::ViewController(parent),
      m_rows(originals::worksPaging(), {.refreshControl = true, .refreshTint = palette::RefreshTint}) {}

void LMRUserOriginalListViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    QPalette p = view()->palette();
    p.setColor(QPalette::Window, Qt::white);
    view()->setPalette(p);
    setTitle(QStringLiteral("Ta的画作"));

    // The grid fills the whole view here and again on every layout pass in viewDidLayoutSubviews,
    // so it follows resizes.
    m_grid = new platform::CollectionView(new LMROriginalSingleCollectionViewFlowLayout, view());
    m_grid->setBackgroundColor(Qt::transparent);
    m_grid->setAlwaysBounceVertical(true);
    m_grid->setDataSource(this);
    m_grid->setDelegate(this);
    // The same kSingleCell string is used to dequeue cells in cellForItemAtIndexPath, so the two
    // must stay equal.
    m_grid->registerCell<LMROriginalSingleCollectionViewCell>(QString::fromLatin1(kSingleCell));
    m_grid->registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(
        platform::ElementKind::Footer, LMRLoadingFooterCollectionReusableView::Identifier);
    m_grid->setGeometry(view()->rect());
    m_grid->show();
    // The request closure ignores its bool and reads m_uid each time a page is sent. pageDone
    // reloads only on a Page outcome, and the m_grid check skips a grid that has already been
    // destroyed.
    m_rows.attach(m_grid, {.request = [this](bool) { return originals::worksPage(m_uid); },
                           .pageDone =
                               [this](Outcome outcome) {
                                   if (outcome == Outcome::Page && m_grid) m_grid->reloadData();
                               }});
    // The first page is loaded once, when the view is built, not on each appearance.
    loadPage(false);
}

void LMRUserOriginalListViewController::viewWillAppear(bool) {
    // Each appearance shows the navigation bar again, animated.
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
}

void LMRUserOriginalListViewController::viewDidLayoutSubviews() {
    if (m_grid) m_grid->setGeometry(view()->rect());
}

void LMRUserOriginalListViewController::loadPage(bool more) {
    m_rows.load(more);
}

void LMRUserOriginalListViewController::controlEventValueChanged() {
    m_rows.refresh();
}

int LMRUserOriginalListViewController::numberOfItemsInSection(platform::CollectionView*, int) {
    return m_rows.count();
}

platform::CollectionViewCell*
LMRUserOriginalListViewController::cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                          const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMROriginalSingleCollectionViewCell*>(
        collectionView->dequeueReusableCell(QString::fromLatin1(kSingleCell), indexPath));
    // The card side is passed as the width and half of it as the second size, so a side of 160
    // gives 160 and 80.
    const double w = originals::worksCardSide();
    // When at() yields no record, the dequeued cell is returned as it is.
    if (const LMRUserOriginalModelPtr item = m_rows.at(indexPath.item))
        cell->showPainting(*item, Function::formatterTimeMMdd(double(item->createTime)), w, w / 2);
    return cell;
}

platform::CollectionReusableView*
LMRUserOriginalListViewController::viewForSupplementaryElement(platform::CollectionView* collectionView,
                                                               platform::ElementKind kind,
                                                               const platform::IndexPath& indexPath) {
    if (kind != platform::ElementKind::Footer) return nullptr;
    auto* footer = collectionView->dequeueReusableSupplementaryView(
        kind, LMRLoadingFooterCollectionReusableView::Identifier, indexPath);
    // Each dequeued footer is handed to m_rows, which is where footerView() reads it back from.
    m_rows.setFooter(footer);
    return footer;
}

std::optional<QMarginsF> LMRUserOriginalListViewController::insetForSectionAtIndex(platform::CollectionView*,
                                                                                   int) {
    // The section has 15 on the left and right and 8 on the top and bottom.
    return QMarginsF(15, 8, 15, 8);
}

void LMRUserOriginalListViewController::didSelectItemAtIndexPath(platform::CollectionView*,
                                                                 const platform::IndexPath& indexPath) {
    // No record at the tapped index means no push.
    if (const LMRUserOriginalModelPtr item = m_rows.at(indexPath.item))
        shell::routes::push(view(), shell::routes::make(shell::routes::PaintingDetail{item->pid}));
}
