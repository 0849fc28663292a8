/*
 * Implements the shared base of the daily post lists: a collection view that is its own data
 * source and delegate and holds its posts in a shell::PagedList. Subclasses supply pageRequest and
 * saveKey; loadPosts hands both to sendPage, which asks the PagedList for a first or a next page
 * and, when a page is accepted, caches it, calls pageAccepted and reloads. A pull, a drag past the
 * refresh distance and a scroll near the end each call willLoadOnItsOwn and then loadPosts.
 * showFooterState keeps the footer's spinner in step when a request goes out, when one ends and
 * whenever the footer is dequeued.
 */
#include "LMRDailyListView.h"

#include "DailyNewsModule.h"
#include "LMRDalilyCollectionViewCell.h"
#include "core/CacheManager.h"
#include "platform/Geometry.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/RefreshControl.h"
#include "shell/Function.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/Palette.h"

// The identifier the footer class is registered and dequeued under; it matches the class name.
const QString LMRDailyListView::kFooterIdentifier = QStringLiteral("LMRLoadingFooterCollectionReusableView");

LMRDailyCollectionViewFlowLayout::LMRDailyCollectionViewFlowLayout() {
    setMinimumLineSpacing(10);
    // The footer spans the full screen width and is 50 high.
    setFooterReferenceSize(QSizeF(platform::Screen::width(), 50));
}

namespace {
shell::PagedList<LMRDailyWallListModel>::Settings dailyPages() {
    shell::PagedList<LMRDailyWallListModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    // A next page continues after the Id of the last post held.
    settings.pagingKeys = [](const LMRDailyWallListModel& last) {
        return shell::ListPaging::pagingKeys(last.Id);
    };
    return settings;
}
} // namespace

LMRDailyListView::LMRDailyListView(const QMarginsF& insets, QWidget* parent)
    : platform::CollectionView(new LMRDailyCollectionViewFlowLayout, parent), m_posts([this] {
          auto settings = dailyPages();
          // Each received page has its cell heights computed before the list lays it out;
          // capsPictures is read once per page, so one answer holds for every post in it.
          settings.received = [this](const QList<LMRDailyWallListModelPtr>& page, bool) {
              const bool capped = capsPictures();
              for (const auto& post : page)
                  post->computeHeights(capped);
          };
          return settings;
      }()) {
    setDelegate(this);
    setDataSource(this);
    setBackgroundColor(Qt::transparent);
    setContentInset(insets);
    setAlwaysBounceVertical(true);
    registerCell<LMRDalilyCollectionViewCell>(LMRDalilyCollectionViewCell::Identifier);
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      kFooterIdentifier);
    // Held through a QPointer, so endRefreshing does nothing once the control is gone.
    m_refreshControl = new platform::RefreshControl;
    m_refreshControl->setTintColor(palette::Muted);
    m_refreshControl->addTo(this);
    // The cells' icons decode on a worker now, so that a cell that first shows
    // one of them while the list scrolls (the first liked post) does not decode
    // it on the GUI thread.
    platform::Images::decodeAhead({QStringLiteral("avatar-default"), QStringLiteral("liked-red-small"),
                                   QStringLiteral("liked-gray-small")});
}

LMRDailyListView::~LMRDailyListView() = default;

double LMRDailyListView::contentWidth() const {
    // Ten points off each side: a 375-wide screen gives 355.
    return platform::Screen::width() - 20;
}

void LMRDailyListView::fetchPageDataByCache(const QString& key) {
    // The held posts are replaced wholesale; reloadData follows so the cells match them.
    m_posts.setItems(CacheManager::records<LMRDailyWallListModel>(key));
    reloadData();
}

void LMRDailyListView::controlEventValueChanged() {
    // The spinner starts first, then the subclass's hook runs, then the first page is asked for.
    m_refreshControl->beginRefreshing();
    willLoadOnItsOwn();
    loadPosts(false);
}

void LMRDailyListView::endRefreshing() {
    if (m_refreshControl) m_refreshControl->endRefreshing();
}

void LMRDailyListView::sendPage(bool next, const shell::ListPaging::Request& request, const QString& key) {
    // key is captured by value, so an accepted page is cached under the key in force when it was
    // asked for. This runs on every outcome: only an accepted page is cached, passed to
    // pageAccepted and reloaded, while the footer update and the deferred end of the spinner
    // happen every time.
    auto done = [this, key](shell::ListPaging::Outcome outcome) {
        if (outcome == shell::ListPaging::Outcome::Page) {
            // An empty key means the subclass keeps nothing in the cache.
            if (!key.isEmpty()) CacheManager::saveRecords(m_posts.items(), key);
            pageAccepted();
            reloadData();
        }
        showFooterState();
        shell::ListPaging::endRefreshingLater([this] { endRefreshing(); }, this);
    };
    // A next page while nothing is held goes out without `lastId` and its
    // page becomes the whole list.
    if (next && !m_posts.isEmpty())
        m_posts.loadNextPage(request, this, done);
    else
        m_posts.loadFirstPage(request, this, done);
    // Called right after the request goes out, so the footer shows the loading state at once.
    showFooterState();
}

void LMRDailyListView::showFooterState() {
    // The footer exists only once the view has dequeued it; until then there is nothing to update.
    if (!m_footerView) return;
    // With the default mode, a list that has more pages and has not failed keeps the spinner
    // running even while idle; lists of one page run it only while a request is out.
    const bool runs = footerRunsWhileLoadingOnly()
                          ? m_posts.isLoading()
                          : !m_posts.noMore() && m_posts.status() != shell::ListPaging::Failed;
    if (runs)
        m_footerView->start();
    else
        m_footerView->stop();
}

int LMRDailyListView::numberOfItemsInSection(platform::CollectionView*, int) {
    return m_posts.count();
}

platform::CollectionViewCell* LMRDailyListView::cellForItemAtIndexPath(platform::CollectionView*,
                                                                       const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRDalilyCollectionViewCell*>(
        dequeueReusableCell(LMRDalilyCollectionViewCell::Identifier, indexPath));
    // The model is set first, so configureCell lets a subclass adjust a cell that already shows
    // its post.
    cell->setModel(m_posts.at(indexPath.item));
    configureCell(cell);
    return cell;
}

platform::CollectionReusableView*
LMRDailyListView::viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                              const platform::IndexPath& indexPath) {
    if (kind != platform::ElementKind::Footer) return nullptr;
    // Kept so showFooterState can reach the latest footer; qobject_cast yields null if the
    // dequeued view is of another type.
    m_footerView = qobject_cast<LMRLoadingFooterCollectionReusableView*>(
        dequeueReusableSupplementaryView(kind, kFooterIdentifier, indexPath));
    showFooterState();
    return m_footerView;
}

std::optional<QSizeF> LMRDailyListView::sizeForItemAtIndexPath(platform::CollectionView*,
                                                               const platform::IndexPath& indexPath) {
    const LMRDailyWallListModelPtr post = m_posts.at(indexPath.item);
    // An index with no post falls back to a height of 92.
    return QSizeF(platform::Screen::width(), post ? post->cellHeight() : 92);
}

void LMRDailyListView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                const platform::IndexPath& indexPath) {
    const LMRDailyWallListModelPtr post = m_posts.at(indexPath.item);
    platform::ViewController* owner = Function::viewController(this);
    // Nothing opens without the post, an owning view controller and that controller's navigation
    // controller.
    if (!post || !owner || !owner->navigationController()) return;
    owner->navigationController()->pushViewController(daily::makeDailyPost({post->Id}), true);
}

void LMRDailyListView::scrollViewDidScroll(platform::ScrollView*) {
    // A subclass can turn this off; otherwise shouldLoadMore decides whether the scroll is near
    // enough to the end.
    if (!loadsMoreWhenScrolled() || !m_posts.shouldLoadMore(*this)) return;
    willLoadOnItsOwn();
    loadPosts(true);
}

void LMRDailyListView::scrollViewDidEndDragging(platform::ScrollView*, bool) {
    // The offset is compared as the platform's single-precision value.
    if (float(contentOffset().y()) <= -float(shell::ListPaging::kRefreshDragDistance) && !m_posts.isLoading())
        controlEventValueChanged();
}
