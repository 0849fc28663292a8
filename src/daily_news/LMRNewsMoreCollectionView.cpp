/*
 * Shows one category's articles in a collection whose layout, inset, category and cache key all
 * come from the caller. m_articles does the paging: its settings name the cache key, let a refused
 * reply leave it idle and set pid and postTime as paging keys. Each request calls
 * daily::moreNewsPage with only the category, whether or not a later page is wanted. Nothing loads
 * until start(), which shows the cached items and then asks for the first page. Tapping an item
 * pushes its article screen in its category's colour.
 */
#include "LMRNewsMoreCollectionView.h"

#include "DailyRequests.h"
#include "platform/ui/NavigationController.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

const QString LMRNewsMoreCollectionView::kFooter = QStringLiteral("LMRLoadingFooterCollectionReusableView");

namespace {
shell::PagedList<LMRNewsMoreListModel>::Settings morePages(const QString& cacheKey) {
    shell::PagedList<LMRNewsMoreListModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    settings.cacheKey = cacheKey;
    settings.pagingKeys =
        shell::ListPaging::keysOf(&LMRNewsMoreListModel::pid, &LMRNewsMoreListModel::postTime);
    return settings;
}

shell::ListHostBase::Options moreOptions() {
    shell::ListHostBase::Options options;
    options.refreshControl = true;
    options.refreshTint = palette::RefreshTintDark;
    return options;
}
} // namespace

LMRNewsMoreCollectionView::LMRNewsMoreCollectionView(platform::CollectionViewLayout* layout,
                                                     const QString& category, const QString& cacheKey,
                                                     const QMarginsF& inset, QWidget* parent)
    : platform::CollectionView(layout, parent), m_category(category), m_cacheKey(cacheKey),
      m_articles(morePages(cacheKey), moreOptions()) {
    setDataSource(this);
    setDelegate(this);
    setContentInset(inset);
    // The offset of minus the inset puts the first item at the top of the visible area, inside the
    // inset.
    setContentOffset(QPointF(-inset.left(), -inset.top()));
    setAlwaysBounceVertical(true);
    setBackgroundColor(Qt::transparent);
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer, kFooter);
    // The next flag is ignored: a first and a later page make the same call.
    m_articles.attach(this, {.request = [this](bool) { return daily::moreNewsPage(m_category); },
                             .pageDone =
                                 [this](shell::ListPaging::Outcome outcome) {
                                     // Only a page outcome redraws; any other outcome leaves the
                                     // cells as they are.
                                     if (outcome == shell::ListPaging::Outcome::Page) reloadData();
                                 },
                             .beforeOwnLoad = {},
                             .mayLoadMore = {}});
}

// The constructor loads nothing, so the owner calls this once the view is made; the cached items
// show before the first request goes out.
void LMRNewsMoreCollectionView::start() {
    fetchPageDataByCache();
    loadPage(false);
}

void LMRNewsMoreCollectionView::fetchPageDataByCache() {
    // showCache reads the items stored under the settings' cache key.
    m_articles.showCache();
    reloadData();
}

int LMRNewsMoreCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return m_articles.count();
}

platform::CollectionReusableView*
LMRNewsMoreCollectionView::viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                                       const platform::IndexPath& indexPath) {
    // The footer identifier is used for every kind asked, and m_articles keeps the last footer for
    // its loading state.
    platform::CollectionReusableView* footer = dequeueReusableSupplementaryView(kind, kFooter, indexPath);
    m_articles.setFooter(footer);
    return footer;
}

void LMRNewsMoreCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                         const platform::IndexPath& indexPath) {
    const LMRNewsMoreListModelPtr article = m_articles.at(indexPath.item);
    platform::ViewController* owner = Function::viewController(this);
    // No push happens without an item, an owning controller and its navigation controller.
    if (!article || !owner || !owner->navigationController()) return;
    owner->navigationController()->pushViewController(
        shell::routes::make(
            shell::routes::NewsArticle{article->pid, Function::newsCategoryViewColor(article->category)}),
        true);
}
