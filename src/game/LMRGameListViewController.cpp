/*
 * Shows the activity list. A collection view is its own data source and delegate, and is backed by
 * a ListHost configured by activityPages. On construction it shows the cached activities, then
 * requests the first page. Each cell shows a cover and a status badge, and a tap pushes the
 * activity's route. The screen only hosts this view and keeps it at the size of its own view.
 */
#include "LMRGameListViewController.h"

#include "GameRequests.h"
#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/NavigationController.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

#include <QResizeEvent>

namespace {

// No parameters for the first page; the next sends the last activity's id as
// a number. Any reply returns the list to idle; an empty first page keeps
// what is shown.
shell::PagedList<game::LMRActivityListModel>::Settings activityPages() {
    shell::PagedList<game::LMRActivityListModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    settings.cacheKey = QLatin1String(LMRConstant::KeyActivityList);
    settings.pagingKeys = shell::ListPaging::keysOf(&game::LMRActivityListModel::aid);
    settings.emptyFirstPageClears = false;
    return settings;
}

// The badge is 72×24; a corner radius of half its height rounds its ends fully.
constexpr int kBadgeWidth = 72, kBadgeHeight = 24;

} // namespace

// ---------------------------------------------------------------------------
// Cell

LMRGameListCollectionViewCell::LMRGameListCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent), m_coverImage(new platform::ImageView(contentView())),
      m_statusView(new platform::View(contentView())), m_statusImage(new platform::ImageView(m_statusView)),
      m_statusLabel(new platform::Label(m_statusView)) {
    m_coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_coverImage->setBackgroundColor(palette::SearchField);
    m_statusView->setBackgroundColor(palette::CaptionShade);
    // A 12-pt radius on a 24-pt height makes a pill shape, and clipping keeps the icon and label
    // inside it.
    m_statusView->setCornerRadius(kBadgeHeight / 2.0);
    m_statusView->setClipsToBounds(true);
    m_statusImage->setContentMode(platform::ImageView::ContentMode::AspectFit);
    m_statusLabel->setTextColor(Qt::white);
    m_statusLabel->setFont(palette::boldSystemFont(palette::TextSize::Caption));
}

QString LMRGameListCollectionViewCell::statusText(qint64 status) {
    switch (status) {
    case 1:
        return QStringLiteral("进行中");
    case 0:
        return QStringLiteral("已结束");
    case 2:
        return QStringLiteral("预告");
    default:
        return {};
    }
}

// setActivity shows or hides the badge according to whether this name is empty.
QString LMRGameListCollectionViewCell::statusImageName(qint64 status) {
    switch (status) {
    case 1:
        return QStringLiteral("game-list-status-begin");
    case 0:
        return QStringLiteral("game-list-status-end");
    case 2:
        return QStringLiteral("game-list-status-coming");
    default:
        return {};
    }
}

void LMRGameListCollectionViewCell::setActivity(const game::LMRActivityListModel& activity) {
    m_coverImage->setImageWithURL(QUrl(activity.coverImage));
    // A status without a badge clears the one a recycled cell showed.
    const QString name = statusImageName(activity.status);
    m_statusLabel->setText(statusText(activity.status));
    m_statusImage->setImage(name.isEmpty() ? QImage() : platform::Images::named(name));
    // The badge is hidden for statuses other than 1, 0 and 2.
    m_statusView->setVisible(!name.isEmpty());
}

void LMRGameListCollectionViewCell::prepareForReuse() {
    // The pending load is cancelled before clearing, so a late image for the previous activity
    // cannot land on this cell.
    m_coverImage->cancelImageLoad();
    m_coverImage->setImage({});
}

void LMRGameListCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const QSize s = event->size();
    // The cover leaves a 14-pt strip at the bottom, matching the layout's item height of w × 0.5 +
    // 14, so the cover itself is w × w/2.
    m_coverImage->setGeometry(0, 0, s.width(), s.height() - 14);
    // The badge sits 10 pt from the top and right edges, for example at x 293 in a 375-pt cell.
    // The 16×16 icon at (8, 4) is centred in the 24-pt height, and the label takes the 44 pt from
    // x 26.
    m_statusView->setGeometry(s.width() - kBadgeWidth - 10, 10, kBadgeWidth, kBadgeHeight);
    m_statusImage->setGeometry(8, 4, kBadgeHeight - 8, kBadgeHeight - 8);
    m_statusLabel->setGeometry(kBadgeHeight + 2, 0, kBadgeWidth - kBadgeHeight - 4, kBadgeHeight);
}

// ---------------------------------------------------------------------------
// List

LMRGameListCollectionViewFL::LMRGameListCollectionViewFL() {
    // Items span the screen width with a height of half the width plus 14, a 50-pt footer and 15
    // pt between rows.
    const qreal w = platform::Screen::width();
    setItemSize(QSizeF(w, w * 0.5 + 14));
    setFooterReferenceSize(QSizeF(w, 50));
    setMinimumLineSpacing(15);
}

LMRGameListCollectionView::LMRGameListCollectionView(QWidget* parent)
    : platform::CollectionView(new LMRGameListCollectionViewFL, parent),
      m_list(activityPages(), {.refreshControl = true, .refreshTint = palette::RefreshTint}) {
    setDelegate(this);
    setDataSource(this);
    setAlwaysBounceVertical(true);
    setBackgroundColor(palette::ListBackground);
    registerCell<LMRGameListCollectionViewCell>(QLatin1String(kCellIdentifier));
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      QLatin1String(kFooterIdentifier));
    // The request ignores `next` and calls activityList() with no arguments; paging goes by the
    // aid key set in activityPages. Only a new page reloads the view.
    m_list.attach(this, {.request = [](bool) { return game::LMRGameRequests::activityList(); },
                         .pageDone =
                             [this](shell::ListPaging::Outcome outcome) {
                                 if (outcome == shell::ListPaging::Outcome::Page)
                                     platform::CollectionView::reloadData();
                             },
                         // Nothing to page after: no request.
                         .mayLoadMore = [this] { return !m_list.isEmpty(); }});
    // The cached activities show first, then the first page is requested.
    fetchPageDataByCache();
    loadPage(false);
}

LMRGameListCollectionView::~LMRGameListCollectionView() = default;

void LMRGameListCollectionView::fetchPageDataByCache() {
    m_list.showCache();
    platform::CollectionView::reloadData();
}

void LMRGameListCollectionView::loadPage(bool more) {
    // Nothing to page after: no request, and the state stays as it is (a
    // pull still refreshes).
    if (more && m_list.isEmpty()) return;
    m_list.load(more);
}

int LMRGameListCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return m_list.count();
}

platform::CollectionViewCell*
LMRGameListCollectionView::cellForItemAtIndexPath(platform::CollectionView*, const platform::IndexPath& ip) {
    auto* cell =
        static_cast<LMRGameListCollectionViewCell*>(dequeueReusableCell(QLatin1String(kCellIdentifier), ip));
    // An index with no activity leaves the cell as it was dequeued.
    if (const auto activity = m_list.at(ip.item)) cell->setActivity(*activity);
    return cell;
}

platform::CollectionReusableView*
LMRGameListCollectionView::viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                                       const platform::IndexPath& ip) {
    // This view has footers only; a header request gets null.
    if (kind != platform::ElementKind::Footer) return nullptr;
    auto* footer = dequeueReusableSupplementaryView(kind, QLatin1String(kFooterIdentifier), ip);
    m_list.setFooter(footer);
    return footer;
}

void LMRGameListCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                         const platform::IndexPath& ip) {
    const auto activity = m_list.at(ip.item);
    platform::ViewController* owner = platform::ViewController::viewControllerOf(this);
    // Nothing is pushed when there is no activity at that index, no owning screen or no navigation
    // controller.
    if (!activity || !owner || !owner->navigationController()) return;
    owner->navigationController()->pushViewController(
        shell::routes::make(shell::routes::Activity{activity->aid}), true);
}

// ---------------------------------------------------------------------------
// Screen

LMRGameListViewController::LMRGameListViewController(QObject* parent) : platform::ViewController(parent) {
    // The bottom bar is hidden while this screen is pushed.
    setHidesBottomBarWhenPushed(true);
}

void LMRGameListViewController::viewDidLoad() {
    setTitle(QStringLiteral("活动"));
    // The list is created here, so collectionView() returns null until the view has loaded.
    m_list = new LMRGameListCollectionView(view());
    m_list->setGeometry(view()->rect());
    m_list->show();
}

void LMRGameListViewController::viewDidLayoutSubviews() {
    // Keeps the list at the view's bounds; this is skipped while the list has not been created.
    if (m_list) m_list->setGeometry(view()->rect());
}
