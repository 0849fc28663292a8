/*
 * Builds the message centre screen and its two paged lists. Each list view hands its Kind to a
 * ListHost, which holds the rows, asks for pages through pageRequest and reports each outcome to
 * pageDone. The table's data source and delegate methods read their rows from that host. The
 * comment and like subclasses show their cache and ask for the first page as soon as they are
 * constructed. The controller creates both lists when its view loads, switches between them from
 * the segmented title, and reloads a flagged list on every appearance.
 */
#include "LMRMessageViewController.h"

#include "CommunityRequests.h"
#include "CommunityRoutes.h"
#include "LMRMessageCells.h"
#include "core/LMRConstant.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SegmentedControl.h"
#include "shell/Function.h"
#include "shell/Palette.h"

namespace {
// Both kinds start in the loading state, cache under their Kind's key, and take the paging keys
// from the last row's Id.
shell::PagedList<LMRMessageListModel>::Settings pages(const LMRMessageListTableView::Kind& kind) {
    shell::PagedList<LMRMessageListModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::Fails;
    settings.initial = shell::ListPaging::Loading;
    settings.cacheKey = kind.cacheKey;
    settings.pagingKeys = shell::ListPaging::keysOf(&LMRMessageListModel::Id);
    // Only comment rows need a height from their text, computed for every received page; like rows
    // all share one fixed height.
    if (kind.comments)
        settings.received = [](const QList<LMRMessageListModelPtr>& page, bool) {
            for (const LMRMessageListModelPtr& row : page)
                row->contentHeight = LMRMessageListModel::commentRowHeight(row->content);
        };
    return settings;
}
} // namespace

LMRMessageListTableView::LMRMessageListTableView(const Kind& kind, QWidget* parent)
    : platform::TableView(Style::Plain, parent), m_kind(kind),
      m_rows(pages(kind), {.loadMoreOnScroll = false,
                           .loadMoreOnDragEnd = true,
                           .refreshControl = true,
                           .refreshTint = palette::RefreshTint}) {
    // One cell identifier is registered per kind, which must match the one dequeued in
    // cellForRowAtIndexPath.
    setDataSource(this);
    setDelegate(this);
    if (kind.comments)
        registerCell<LMRMessageCommentTableViewCell>(LMRMessageCommentTableViewCell::Identifier);
    else
        registerCell<LMRMessageLikedTableViewCell>(LMRMessageLikedTableViewCell::Identifier);
    setAlwaysBounceVertical(true);
    Function::hideExtraCellLine(this);
    m_rows.attach(this, {.request =
                             [this](bool next) {
                                 // With no row held a next page is the first one.
                                 return pageRequest(next && !m_rows.isEmpty());
                             },
                         .pageDone =
                             [this](shell::ListPaging::Outcome outcome) {
                                 // Only a Page outcome reloads the table, while pageEnded runs for
                                 // every outcome.
                                 if (outcome == shell::ListPaging::Outcome::Page) reloadData();
                                 pageEnded(outcome);
                             }});
}

// Shows the cached rows and reloads at once, with no request.
void LMRMessageListTableView::fetchPageDataByCache() {
    m_rows.showCache();
    reloadData();
}

void LMRMessageListTableView::loadPage(bool more) {
    m_rows.load(more);
}

// Every page starts from m_kind.page(), whether or not it is a later one; the host adds the paging
// keys.
shell::ListPaging::Request LMRMessageListTableView::pageRequest(bool) const {
    return m_kind.page();
}

int LMRMessageListTableView::numberOfRowsInSection(platform::TableView*, int) {
    return m_rows.count();
}

platform::TableViewCell*
LMRMessageListTableView::cellForRowAtIndexPath(platform::TableView*, const platform::IndexPath& indexPath) {
    // The cast needs both registered cell types to derive from LMRMessageCellBase.
    auto* cell = static_cast<LMRMessageCellBase*>(
        dequeueReusableCell(m_kind.comments ? LMRMessageCommentTableViewCell::Identifier
                                            : LMRMessageLikedTableViewCell::Identifier));
    cell->setModel(m_rows.at(indexPath.row()));
    return cell;
}

std::optional<qreal> LMRMessageListTableView::heightForRowAtIndexPath(platform::TableView*,
                                                                      const platform::IndexPath& indexPath) {
    // Comment rows use the height stored in their model, or 0 when the host returns no row for the
    // index.
    if (!m_kind.comments) return LMRMessageLikedTableViewCell::kRowHeight;
    const LMRMessageListModelPtr row = m_rows.at(indexPath.row());
    return row ? row->contentHeight : 0;
}

void LMRMessageListTableView::didSelectRowAtIndexPath(platform::TableView*,
                                                      const platform::IndexPath& indexPath) {
    // A tap on a row the host cannot return does nothing.
    if (const LMRMessageListModelPtr row = m_rows.at(indexPath.row()))
        community::routes::pushMessageWork(this, *row);
}

LMRMessageCommentTableView::LMRMessageCommentTableView(QWidget* parent)
    : LMRMessageListTableView({&community::messages::commentsReceivedPage,
                               QLatin1String(LMRConstant::KeyMessageCommentList), true},
                              parent) {
    // The cache is shown before the first page is asked for, so the list has content while
    // loading.
    fetchPageDataByCache();
    loadPage(false);
}

LMRMessageLikedTableView::LMRMessageLikedTableView(QWidget* parent)
    : LMRMessageListTableView(
          {&community::messages::likesReceivedPage, QLatin1String(LMRConstant::KeyMessageLikedList), false},
          parent) {
    fetchPageDataByCache();
    loadPage(false);
}

// ------------------------------------------------------------ the screen

LMRMessageViewController::LMRMessageViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRMessageViewController::viewDidLoad() {
    // The message centre shows the navigation bar that other screens may hide.
    if (platform::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false);
    view()->setAutoFillBackground(true);
    // Segment 0 is the comment list and segment 1 the like list, matching segmentAction.
    auto* segmented = new platform::SegmentedControl({QStringLiteral("评论"), QStringLiteral("Liked")});
    segmented->resize(150, 30);
    segmented->setTintColor(palette::MessageSegment);
    segmented->setSelectedSegmentIndex(0);
    connect(segmented, &platform::SegmentedControl::valueChanged, this,
            &LMRMessageViewController::segmentAction);
    m_segmented = segmented;
    navigationItem()->setTitleView(segmented);

    // Both lists are created here and each starts loading in its constructor; the like list is
    // only hidden, so both load at once.
    m_commentTableView = new LMRMessageCommentTableView(view());
    m_likedTableView = new LMRMessageLikedTableView(view());
    m_likedTableView->hide();
    m_commentTableView->show();
    // Called directly so that both lists get their frames as soon as they exist.
    viewDidLayoutSubviews();
}

void LMRMessageViewController::viewDidLayoutSubviews() {
    // Both lists share one frame below the top bar; the QPointer check skips a list that does not
    // exist.
    const int top = topBarHeight();
    for (platform::TableView* list : {static_cast<platform::TableView*>(m_commentTableView),
                                      static_cast<platform::TableView*>(m_likedTableView)})
        if (list) list->setGeometry(0, top, view()->width(), view()->height() - top);
}

void LMRMessageViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
    // The flags stay set: every later appearance reloads again.
    if (m_isLikedChange && m_likedTableView) m_likedTableView->loadPage(false);
    if (m_isCommentChange && m_commentTableView) m_commentTableView->loadPage(false);
}

void LMRMessageViewController::segmentAction(int index) {
    // Indices other than 0 and 1 are ignored.
    if (index == 0)
        selectComments();
    else if (index == 1)
        selectLiked();
}

void LMRMessageViewController::selectComments() {
    // The pointers are used unchecked here and in selectLiked, so viewDidLoad must have created
    // the lists first.
    m_likedTableView->hide();
    m_commentTableView->show();
    // The reload redraws from rows already held; no request is made.
    m_commentTableView->reloadData();
}

void LMRMessageViewController::selectLiked() {
    m_commentTableView->hide();
    m_likedTableView->show();
    m_likedTableView->reloadData();
}
