/*
 * Shows the news feed as one section of items, each either a dated group of articles or an
 * advertisement, under a header and above a loading footer. The constructor registers the cells,
 * fills the list from the KeyNewsList cache and then asks m_groups for the first page. m_groups
 * calls pageRequest for each load and pageDone when a load ends. pageRequest pages by the time of
 * the last article group and zeroes m_lastPageSize, which the received callback then sets, so
 * pageDone saves to the cache only after a page that held items. Tapping an advertisement pushes a
 * web page screen for its url.
 */
#include "LMRNewsListCollectionView.h"

#include "DailyRequests.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "platform/ui/NavigationController.h"
#include "shell/Function.h"
#include "shell/LMRWebViewController.h"
#include "shell/Palette.h"
#include "shell/ScreenRegistry.h"

const QString LMRNewsListCollectionView::kGroupCell = QStringLiteral("newsListCVCell");
const QString LMRNewsListCollectionView::kADCell = QStringLiteral("newsADCVCell");
const QString LMRNewsListCollectionView::kHeader = QStringLiteral("newsListCVHeader");
const QString LMRNewsListCollectionView::kFooter = QStringLiteral("LMRNewsLoadingFooter");

namespace {
// A refused reply only ends the loading; an empty page keeps what is shown.
shell::PagedList<LMRNewsDataModel>::Settings newsPages() {
    shell::PagedList<LMRNewsDataModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    settings.emptyFirstPageClears = false;
    return settings;
}

// Gives the feed a refresh control with the dark tint.
shell::ListHostBase::Options newsOptions() {
    shell::ListHostBase::Options options;
    options.refreshControl = true;
    options.refreshTint = palette::RefreshTintDark;
    return options;
}
} // namespace

// The layout gets true so it takes the feed's own header, footer and spacing values. The paging
// settings are built in place so their received callback can record each page's size in
// m_lastPageSize; its bool argument is ignored.
LMRNewsListCollectionView::LMRNewsListCollectionView(QWidget* parent)
    : platform::CollectionView(new LMRNewsListCollectionViewFlowLayout(true), parent),
      m_groups(
          [this] {
              auto settings = newsPages();
              settings.received = [this](const QList<LMRNewsDataModelPtr>& page, bool) {
                  m_lastPageSize = int(page.size());
              };
              return settings;
          }(),
          newsOptions()) {
    setDataSource(this);
    setDelegate(this);
    setBackgroundColor(Qt::transparent);
    setContentInset(QMarginsF(0, 0, 0, 10));
    setAlwaysBounceVertical(true);
    registerCell<LMRNewsListCollectionViewCell>(kGroupCell);
    registerCell<LMRNewsListADCollectionViewCell>(kADCell);
    registerSupplementaryView<LMRNewsListHeaderCollectionReusableView>(platform::ElementKind::Header,
                                                                       kHeader);
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer, kFooter);
    // request is called for each load, with next true for a later page. pageDone runs after each
    // load ends; any outcome other than Page returns before saving or redrawing.
    m_groups.attach(this, {.request = [this](bool next) { return pageRequest(next); },
                           .pageDone =
                               [this](shell::ListPaging::Outcome outcome) {
                                   if (outcome != shell::ListPaging::Outcome::Page) return;
                                   // An empty page leaves m_lastPageSize at the 0 that pageRequest
                                   // set, so the cache keeps its earlier groups. With items, the
                                   // list m_groups now holds is saved, not just the new page.
                                   if (m_lastPageSize > 0)
                                       CacheManager::saveRecords(
                                           m_groups.items(), QString::fromLatin1(LMRConstant::KeyNewsList));
                                   reloadData();
                               },
                           .beforeOwnLoad = {},
                           .mayLoadMore = {}});
    // The cached groups fill the list first, then loadPage(false) asks for the first page, so the
    // feed is not blank while that request is out.
    fetchPageDataByCache();
    loadPage(false);
}

LMRNewsListCollectionView::~LMRNewsListCollectionView() = default;

// Replaces whatever the list holds with the records cached under KeyNewsList and redraws.
void LMRNewsListCollectionView::fetchPageDataByCache() {
    m_groups.setItems(CacheManager::records<LMRNewsDataModel>(QString::fromLatin1(LMRConstant::KeyNewsList)));
    reloadData();
}

// For the first page lastTime stays empty. For a later one it is the time of the last post group,
// found by walking back past advertisements: groups [post 100, post 90, ad] give 90. With no post
// group at all, lastTime stays empty even for next, so the request matches a first page.
shell::ListPaging::Request LMRNewsListCollectionView::pageRequest(bool next) {
    std::optional<qint64> lastTime;
    if (next) {
        // The time of the last article group; advertisements carry none.
        const auto& groups = m_groups.items();
        for (auto it = groups.crbegin(); it != groups.crend(); ++it)
            if ((*it)->type == LMRNewsDataModel::LMRNewsDataTypePost) {
                lastTime = (*it)->time;
                break;
            }
    }
    // Zeroed here so pageDone sees only the size of this request's page; the received callback
    // overwrites it when a page arrives.
    m_lastPageSize = 0;
    return daily::newsPage(lastTime);
}

// The feed has a single section; the section argument is ignored.
int LMRNewsListCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return m_groups.count();
}

platform::CollectionViewCell*
LMRNewsListCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                  const platform::IndexPath& indexPath) {
    const LMRNewsDataModelPtr group = m_groups.at(indexPath.item);
    // A null group, or any type other than post, gets the advertisement cell; its picture is set
    // only when the type is AD.
    if (!group || group->type != LMRNewsDataModel::LMRNewsDataTypePost) {
        auto* cell = static_cast<LMRNewsListADCollectionViewCell*>(dequeueReusableCell(kADCell, indexPath));
        if (group && group->type == LMRNewsDataModel::LMRNewsDataTypeAD)
            cell->coverImage()->setImageWithURL(QUrl(group->coverImage));
        return cell;
    }
    auto* cell = static_cast<LMRNewsListCollectionViewCell*>(dequeueReusableCell(kGroupCell, indexPath));
    // The inner table takes the group's articles and reloads itself.
    cell->timeLabel()->setText(Function::formatterTimeMMdd(double(group->time)));
    cell->tableView()->setList(group->list);
    return cell;
}

platform::CollectionReusableView*
LMRNewsListCollectionView::viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                                       const platform::IndexPath& indexPath) {
    // Only a header and a footer are registered, so every kind other than Header is served the
    // footer.
    if (kind == platform::ElementKind::Header)
        return dequeueReusableSupplementaryView(kind, kHeader, indexPath);
    platform::CollectionReusableView* footer = dequeueReusableSupplementaryView(kind, kFooter, indexPath);
    // m_groups keeps the footer last dequeued, and footerView() reads it back from there.
    m_groups.setFooter(footer);
    return footer;
}

std::optional<QSizeF>
LMRNewsListCollectionView::sizeForItemAtIndexPath(platform::CollectionView*,
                                                  const platform::IndexPath& indexPath) {
    const LMRNewsDataModelPtr group = m_groups.at(indexPath.item);
    // A null group is 65 high at screen width, as newsGroupSize also gives for non-post types; a
    // post group of 3 articles is 3×75+35 = 260.
    return group ? daily::newsGroupSize(*group) : QSizeF(platform::Screen::width(), 65);
}

void LMRNewsListCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                         const platform::IndexPath& indexPath) {
    const LMRNewsDataModelPtr group = m_groups.at(indexPath.item);
    // Only advertisements react here; article rows take their own taps inside the group's table.
    if (!group || group->type != LMRNewsDataModel::LMRNewsDataTypeAD) return;
    platform::ViewController* owner = Function::viewController(this);
    // Nothing happens when the view has no owning controller or that controller has no navigation
    // controller.
    if (!owner || !owner->navigationController()) return;
    auto* web = new LMRWebViewController;
    web->setRequestURL(group->url);
    owner->navigationController()->pushViewController(web, true);
}
