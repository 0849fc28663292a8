/*
 * Shows two painter leaderboards, by likes (type 1) and by painting count (type 2), stacked on the
 * same frame under a segmented control that shows one and hides the other. Each list loads once
 * from viewDidLoad, adds the rows it gets to its own, and reports the answer or failure to
 * m_failure, whose lent pull loads the same type again. A file-wide count of unanswered requests
 * drives the status bar's network sign; each list adds to it at most once through setLoading, and
 * its destructor takes its share back.
 */
#include "LMRPaintingLeaderboardViewController.h"

#include "LMRPaintingLeaderboardCollectionViewCell.h"
#include "OriginalsRequests.h"
#include "platform/base/Geometry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/StatusBar.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

namespace {
// Requests of the leaderboards still unanswered: the network sign stays on
// while any is.
int g_pending = 0;

void countPending(int change) {
    // Clamped so a surplus −1 cannot take the count below 0.
    g_pending = qMax(0, g_pending + change);
    platform::StatusBar::shared().setNetworkActivityIndicatorVisible(g_pending > 0);
}
} // namespace

LMRPaintingLeaderboardCollectionViewFL::LMRPaintingLeaderboardCollectionViewFL() {
    // One full-width row 52 high, with 10 between rows.
    setItemSize(QSizeF(platform::Screen::width(), 52));
    setMinimumLineSpacing(10);
    setMinimumInteritemSpacing(0);
}

LMRPaintingLeaderboardCollectionView::LMRPaintingLeaderboardCollectionView(QWidget* parent)
    : platform::CollectionView(new LMRPaintingLeaderboardCollectionViewFL, parent) {
    setDataSource(this);
    setDelegate(this);
    setBackgroundColor(Qt::transparent);
    setContentInset(QMarginsF(0, 10, 0, 10));
    setAlwaysBounceVertical(true);
    registerCell<LMRPaintingLeaderboardCollectionViewCell>(QString::fromLatin1(kCellIdentifier));
    m_failure.watch(this);
    m_failure.lendPull(
        this, [this] { loadLeaderboard(m_type); }, palette::RefreshTint);
}

LMRPaintingLeaderboardCollectionView::~LMRPaintingLeaderboardCollectionView() {
    // A list destroyed while its request is out releases its share, so the network sign does not
    // stay on.
    setLoading(false);
}

void LMRPaintingLeaderboardCollectionView::setLoading(bool loading) {
    // Repeated calls with the same value are ignored: e.g. both lists loading count 2, one
    // answering leaves 1 and the sign stays on.
    if (m_loading == loading) return;
    m_loading = loading;
    countPending(loading ? 1 : -1);
}

void LMRPaintingLeaderboardCollectionView::loadLeaderboard(int type) {
    // Kept for the cells' wording and for the pull.
    m_type = type;
    setLoading(true);
    m_failure.loading();
    originals::loadLeaderboard(
        type, this,
        [this](const QList<LMRPaintingLeaderboardModelPtr>& rows) {
            setLoading(false);
            m_rows << rows;
            platform::CollectionView::reloadData();
            m_failure.answered();
        },
        [this](const requests::Error& error) {
            setLoading(false);
            m_failure.failed(error);
        });
}

int LMRPaintingLeaderboardCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return int(m_rows.size());
}

platform::CollectionViewCell*
LMRPaintingLeaderboardCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                             const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRPaintingLeaderboardCollectionViewCell*>(
        dequeueReusableCell(QString::fromLatin1(kCellIdentifier), indexPath));
    // Before setModel, because the number's text is chosen from the type.
    cell->setType(m_type);
    // Out of range, value() gives a null pointer and the cell keeps its old text.
    cell->setModel(m_rows.value(indexPath.item));
    return cell;
}

void LMRPaintingLeaderboardCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                                    const platform::IndexPath& indexPath) {
    // Only a row that exists opens its painter's page.
    if (const LMRPaintingLeaderboardModelPtr row = m_rows.value(indexPath.item))
        shell::routes::push(this, shell::routes::make(shell::routes::PainterPage{row->uid}));
}

// ------------------------------------------------------------ screen

LMRPaintingLeaderboardViewController::LMRPaintingLeaderboardViewController(QObject* parent)
    : platform::ViewController(parent) {}

void LMRPaintingLeaderboardViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    QPalette p = view()->palette();
    p.setColor(QPalette::Window, palette::ListBackground);
    view()->setPalette(p);
    m_segment = new platform::SegmentedControl({QStringLiteral("Liked"), QStringLiteral("画作数")});
    m_segment->setFixedSize(150, 30);
    m_segment->setTintColor(palette::Theme);
    m_segment->setSelectedSegmentIndex(0);
    connect(m_segment, &platform::SegmentedControl::valueChanged, this,
            [this](int index) { segmentAction(index); });
    navigationItem()->setTitleView(m_segment);

    m_liked = new LMRPaintingLeaderboardCollectionView(view());
    m_num = new LMRPaintingLeaderboardCollectionView(view());
    // Gives both lists their frames before they load; before the lists exist the call returns at
    // once.
    viewDidLayoutSubviews();
    // Type 1 is the likes list, type 2 the count list.
    m_liked->loadLeaderboard(1);
    m_num->loadLeaderboard(2);
    // Starts on segment 0, the likes list.
    segmentAction(0);
}

void LMRPaintingLeaderboardViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void LMRPaintingLeaderboardViewController::viewDidLayoutSubviews() {
    // Calls before viewDidLoad has made the lists do nothing.
    if (!m_liked) return;
    m_liked->setGeometry(view()->rect());
    m_num->setGeometry(view()->rect());
}

void LMRPaintingLeaderboardViewController::viewDidDisappear(bool) {
    // A list already destroyed is skipped.
    for (LMRPaintingLeaderboardCollectionView* list : {m_liked.data(), m_num.data()})
        if (list) list->leaveScreen();
}

void LMRPaintingLeaderboardViewController::segmentAction(int index) {
    if (!m_liked) return;
    // Index 0 shows the likes list; any other index shows the count list.
    m_liked->setVisible(index == 0);
    m_num->setVisible(index != 0);
}
