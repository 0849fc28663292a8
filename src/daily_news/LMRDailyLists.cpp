/*
 * Builds the daily post lists on one collection view base, whose ListHost `m_posts` requests pages
 * and holds the posts, the refresh control and the loading footer. Each subclass supplies its
 * request through pageRequest and its cache key through saveKey, and may hook willLoadOnItsOwn,
 * pageAccepted, capsPictures and configureCell. Every received page gets its cell heights computed
 * and its like state reported to the reactions store. A page outcome then calls pageAccepted and
 * reloads. The data source and delegate methods all read `m_posts`, so counts, cells, sizes and
 * taps follow what the host holds.
 */
#include "LMRDailyLists.h"

#include "DailyCache.h"
#include "DailyRequests.h"
#include "LMRDalilyCollectionViewCell.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "shell/Function.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/Palette.h"
#include "shell/Routes.h"
#include "shell/TopicLinks.h"

// The same identifier registers the footer in the constructor and dequeues it in
// viewForSupplementaryElement, so the two must stay equal.
const QString LMRDailyListView::kFooterIdentifier = QStringLiteral("LMRLoadingFooterCollectionReusableView");

// Rows sit 10 apart, and the footer spans the screen width at a height of 50, where the loading
// footer is laid out.
LMRDailyCollectionViewFlowLayout::LMRDailyCollectionViewFlowLayout() {
    setMinimumLineSpacing(10);
    setFooterReferenceSize(QSizeF(platform::Screen::width(), 50));
}

namespace {
// Paging shared by all lists: a refused reply leaves the list idle instead of failed, and the
// paging keys come from each post's Id.
shell::PagedList<LMRDailyWallListModel>::Settings dailyPages() {
    shell::PagedList<LMRDailyWallListModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    settings.pagingKeys = shell::ListPaging::keysOf(&LMRDailyWallListModel::Id);
    return settings;
}

// Pull-to-refresh is always on with the dark tint; a one-page list neither loads more on scroll
// nor keeps its footer running after the load ends.
shell::ListHostBase::Options dailyOptions(bool onePage) {
    shell::ListHostBase::Options options;
    options.refreshControl = true;
    options.refreshTint = palette::RefreshTintDark;
    if (onePage) {
        options.loadMoreOnScroll = false;
        options.footerRuns = shell::ListHostBase::FooterRuns::WhileLoading;
    }
    return options;
}
} // namespace

LMRDailyListView::LMRDailyListView(const QMarginsF& insets, QWidget* parent, Pages pages)
    : platform::CollectionView(new LMRDailyCollectionViewFlowLayout, parent),
      m_posts(
          [this] {
              // The settings are built by an immediately invoked lambda so the `received` hook can
              // capture `this` inside the member initialiser list.
              auto settings = dailyPages();
              settings.received = [this](const QList<LMRDailyWallListModelPtr>& page, bool) {
                  // Read once per page; the topic list returns false, so its heights keep pictures
                  // at full height.
                  const bool capped = capsPictures();
                  for (const auto& post : page) {
                      // Heights are computed here, once per received post, so
                      // sizeForItemAtIndexPath only reads cellHeight.
                      post->computeHeights(capped);
                      // The server's word on the post's like and comments.
                      reactions::Store::shared().heard(post->Id, daily::likeState(*post));
                  }
              };
              return settings;
          }(),
          dailyOptions(pages == Pages::One)) {
    // The view answers its own data source and delegate calls, all backed by `m_posts`.
    setDelegate(this);
    setDataSource(this);
    setBackgroundColor(Qt::transparent);
    setContentInset(insets);
    setAlwaysBounceVertical(true);
    // Dequeued by this identifier in cellForItemAtIndexPath, whose static_cast relies on this
    // registration.
    registerCell<LMRDalilyCollectionViewCell>(LMRDalilyCollectionViewCell::Identifier);
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      kFooterIdentifier);
    // The request hook stamps the subclass's saveKey onto the request when it is sent, so an empty
    // key keeps the page nowhere.
    m_posts.attach(this, {.request =
                              [this](bool next) {
                                  shell::ListPaging::Request request = pageRequest(next);
                                  request.cacheKey = saveKey();
                                  return request;
                              },
                          .pageDone =
                              [this](shell::ListPaging::Outcome outcome) {
                                  // Any outcome other than a page returns without pageAccepted or
                                  // a reload.
                                  if (outcome != shell::ListPaging::Outcome::Page) return;
                                  pageAccepted();
                                  reloadData();
                              },
                          .beforeOwnLoad = [this] { willLoadOnItsOwn(); },
                          .mayLoadMore = {}});
    // The cells' icons decode on a worker ahead of time, so that a cell that first shows
    // one of them while the list scrolls (the first liked post) does not decode
    // it on the GUI thread.
    platform::Images::decodeAhead({QStringLiteral("avatar-default"), QStringLiteral("liked-red-small"),
                                   QStringLiteral("liked-gray-small")});
}

LMRDailyListView::~LMRDailyListView() = default;

// Screen width less 20, e.g. 355 on a 375-wide screen.
double LMRDailyListView::contentWidth() const {
    return platform::Screen::width() - 20;
}

// Replaces the held posts wholesale with the cached ones and reloads.
void LMRDailyListView::fetchPageDataByCache(const QString& key) {
    m_posts.setItems(CacheManager::records<LMRDailyWallListModel>(key));
    reloadData();
}

int LMRDailyListView::numberOfItemsInSection(platform::CollectionView*, int) {
    // The section argument is ignored: every post is in one section.
    return m_posts.count();
}

platform::CollectionViewCell* LMRDailyListView::cellForItemAtIndexPath(platform::CollectionView*,
                                                                       const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRDalilyCollectionViewCell*>(
        dequeueReusableCell(LMRDalilyCollectionViewCell::Identifier, indexPath));
    // The model is set before configureCell, so a subclass's tweaks override what the model set
    // up.
    cell->setModel(m_posts.at(indexPath.item));
    configureCell(cell);
    return cell;
}

platform::CollectionReusableView*
LMRDailyListView::viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                              const platform::IndexPath& indexPath) {
    // Only footers are served; any other kind gets nullptr.
    if (kind != platform::ElementKind::Footer) return nullptr;
    platform::CollectionReusableView* footer =
        dequeueReusableSupplementaryView(kind, kFooterIdentifier, indexPath);
    // The dequeued footer is handed to the host each time, so the host drives the instance on
    // screen and footerView reads it back.
    m_posts.setFooter(footer);
    return footer;
}

std::optional<QSizeF> LMRDailyListView::sizeForItemAtIndexPath(platform::CollectionView*,
                                                               const platform::IndexPath& indexPath) {
    const LMRDailyWallListModelPtr post = m_posts.at(indexPath.item);
    // When no post comes back for the index, the height falls back to 92.
    return QSizeF(platform::Screen::width(), post ? post->cellHeight() : 92);
}

void LMRDailyListView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                const platform::IndexPath& indexPath) {
    const LMRDailyWallListModelPtr post = m_posts.at(indexPath.item);
    platform::ViewController* owner = Function::viewController(this);
    // A tap does nothing without a post, an owning controller and its navigation controller.
    if (!post || !owner || !owner->navigationController()) return;
    platform::ViewController* detail = shell::routes::make(shell::routes::DailyPost{post->Id});
    // Only a detail screen that is an LMRDailyDetailOwner receives the listed post and the topic
    // return.
    if (auto* page = dynamic_cast<LMRDailyDetailOwner*>(detail)) {
        page->setListedPost(post);
        page->setTopicReturn(m_topicReturn);
    }
    owner->navigationController()->pushViewController(detail, true);
}

// ------------------------------------------------------------ all-list

LMRDailyAllCollectionView::LMRDailyAllCollectionView(QWidget* parent)
    : LMRDailyListView(QMarginsF(0, 0, 0, 10), parent) {}

QString LMRDailyAllCollectionView::typeKey() const {
    // The key follows the list's own `m_type`, not the type last sent.
    return daily::typeKey(m_type);
}

void LMRDailyAllCollectionView::loadPage(qint64 type, bool update) {
    // The list's own type wins when set: with `m_type` 0 and `type` 3, 3 is sent; with `m_type` 2,
    // 2 is sent whatever `type` is.
    m_sentType = m_type != 0 ? m_type : type;
    loadPosts(update);
}

shell::ListPaging::Request LMRDailyAllCollectionView::pageRequest(bool) const {
    // The request ignores `next`, so first and later pages are asked for alike.
    return daily::allPostsPage(m_sentType);
}

void LMRDailyAllCollectionView::configureCell(LMRDalilyCollectionViewCell* cell) {
    // The type badge is hidden because the list holds a single type; the liked label's leading
    // constraint is set to -56.
    cell->dailyTypeView()->setHidden(true);
    cell->setLikedLabelConstraintsLeading(-56);
}

// ------------------------------------------------------------ wall list

LMRDailyWallCollectionView::LMRDailyWallCollectionView(QWidget* parent)
    : LMRDailyListView(QMarginsF(0, 0, 0, 10), parent) {
    // The cached wall shows first, then the first page (not the next one) is requested.
    fetchPageDataByCache();
    loadPosts(false);
}

void LMRDailyWallCollectionView::fetchPageDataByCache() {
    // Qualified because the derived overload with no argument hides the base one.
    LMRDailyListView::fetchPageDataByCache(saveKey());
}

QString LMRDailyWallCollectionView::saveKey() const {
    return QString::fromLatin1(LMRConstant::KeyDailyWallList);
}

shell::ListPaging::Request LMRDailyWallCollectionView::pageRequest(bool) const {
    return daily::wallPage();
}

// ------------------------------------------------------------ topic list

LMRDailyTagCollectionView::LMRDailyTagCollectionView(QWidget* parent)
    : LMRDailyListView(QMarginsF(0, 5, 0, 10), parent) {}

void LMRDailyTagCollectionView::loadPage(bool next) {
    // An empty topic means no request at all, and the list stays as it is.
    if (shell::topics::topicOfKeyword(keyword()).isEmpty()) return;
    loadPosts(next);
}

void LMRDailyTagCollectionView::clearPosts() {
    // Clearing before the reload makes the old topic's cells vanish at once.
    pagedPosts().clear();
    reloadData();
}

shell::ListPaging::Request LMRDailyTagCollectionView::pageRequest(bool) const {
    return daily::topicPostsPage(shell::topics::topicOfKeyword(keyword()));
}

// ------------------------------------------------------------ leaderboard

LMRDailyLeaderboardCollectionView::LMRDailyLeaderboardCollectionView(QWidget* parent)
    : LMRDailyListView(QMarginsF(0, 47, 0, 10), parent, Pages::One),
      m_typeArray{QString::fromLatin1(LMRConstant::KeyDailyDayLearboardList),
                  QString::fromLatin1(LMRConstant::KeyDailyWeekLearboardList),
                  QString::fromLatin1(LMRConstant::KeyDailyMonthLearboardList)} {
    // At rest below the day, week and month buttons that float over its top.
    setContentOffset(QPointF(0, -contentInset().top()));
}

void LMRDailyLeaderboardCollectionView::loadPage(qint64 period, bool update) {
    // Same choice as the all-list: a set `m_type` overrides `period`, and willLoadOnItsOwn resets
    // the sent period to `m_type` for pulls.
    m_sentPeriod = m_type != 0 ? m_type : period;
    loadPosts(update);
}

shell::ListPaging::Request LMRDailyLeaderboardCollectionView::pageRequest(bool) const {
    return daily::leaderboardPage(m_sentPeriod);
}

QString LMRDailyLeaderboardCollectionView::saveKey() const {
    // A list with no period has no key: its pages are shown, not kept.
    return m_sentPeriod >= 1 && m_sentPeriod <= 3 ? m_typeArray.at(int(m_sentPeriod - 1)) : QString();
}

void LMRDailyLeaderboardCollectionView::pageAccepted() {
    // The end flag is cleared after every accepted page, just before the reload.
    pagedPosts().setNoMore(false);
}
