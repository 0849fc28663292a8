#include "ListHost.h"

#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"

namespace shell {

ListHostBase::ListHostBase(ListPaging& paging, Options options) : m_paging(paging), m_options(options) {}

void ListHostBase::attach(platform::ScrollView* list, Hooks hooks) {
    Q_ASSERT(list && !m_list);
    m_list = list;
    m_hooks = std::move(hooks);
    connect(list, &platform::ScrollView::contentOffsetChanged, this, &ListHostBase::scrolled);
    connect(list, &platform::ScrollView::draggingEnded, this, &ListHostBase::dragEnded);
    if (m_options.refreshControl) {
        m_refreshControl = new platform::RefreshControl;
        m_refreshControl->setTintColor(m_options.refreshTint);
        m_refreshControl->addTo(list);
    }
}

HTTPOperationPtr ListHostBase::load(bool next) {
    Q_ASSERT(m_hooks.request);
    auto done = [this, next](ListPaging::Outcome outcome) {
        if (next)
            m_nextPages = outcome == ListPaging::Outcome::Failed ? FooterState::Failed : FooterState::Stopped;
        if (m_hooks.pageDone) m_hooks.pageDone(outcome);
        showFooterState();
        if (m_refreshControl || m_hooks.endRefreshing)
            ListPaging::endRefreshingLater([this] { endRefreshing(); }, this);
    };
    if (next) m_nextPages = FooterState::Running;
    HTTPOperationPtr operation = sendPage(next, m_hooks.request(next), std::move(done));
    showFooterState();
    return operation;
}

void ListHostBase::refresh() {
    if (m_refreshControl) m_refreshControl->beginRefreshing();
    if (m_hooks.beforeOwnLoad) m_hooks.beforeOwnLoad();
    load(false);
}

void ListHostBase::endRefreshing() {
    if (m_refreshControl) m_refreshControl->endRefreshing();
    if (m_hooks.endRefreshing) m_hooks.endRefreshing();
}

void ListHostBase::setFooter(QWidget* footer) {
    m_footer = footer;
    showFooterState();
}

FooterState footerStateUntilAnswered(LoadState status) {
    if (status == LoadState::Failed) return FooterState::Failed;
    return status == LoadState::Idle ? FooterState::Stopped : FooterState::Running;
}

FooterState ListHostBase::footerState() const {
    const FooterState state = footerLook();
    // Whatever a look says, the footer never shows loading while nothing is
    // loading: not after a first page that failed, nor under a short list
    // that no scroll can take to its end.
    if (state == FooterState::Running && !m_paging.isLoading()) return FooterState::Stopped;
    return state;
}

FooterState ListHostBase::footerLook() const {
    switch (m_options.footerRuns) {
    case FooterRuns::WhileLoading:
        return m_paging.isLoading() ? FooterState::Running : FooterState::Stopped;
    case FooterRuns::WhileLoadingMore:
        return m_paging.isLoading() && !m_paging.noMore() ? FooterState::Running : FooterState::Stopped;
    case FooterRuns::UntilAnswered:
        return footerStateUntilAnswered(m_paging.status());
    case FooterRuns::WhileNextPageLoads:
        return m_nextPages;
    case FooterRuns::WhileMoreMayCome:
        break;
    }
    if (m_paging.noMore()) return FooterState::Stopped;
    if (m_paging.status() == LoadState::Failed) return FooterState::Failed;
    return FooterState::Running;
}

void ListHostBase::showFooterState() {
    if (m_options.fullPage > 0 && heldCount() < m_options.fullPage) m_paging.setNoMore(true);
    if (auto* footer = dynamic_cast<ListFooter*>(m_footer.data())) footer->showListState(footerState());
}

void ListHostBase::scrolled() {
    if (m_options.loadMoreOnScroll) loadMoreIfNearTheEnd();
}

void ListHostBase::dragEnded() {
    if (!m_list) return;
    if ((m_refreshControl || m_options.dragRefreshes) && m_paging.shouldRefreshAfterDrag(*m_list))
        return refresh();
    if (m_options.loadMoreOnDragEnd) loadMoreIfNearTheEnd();
}

void ListHostBase::loadMoreIfNearTheEnd() {
    if (!m_list) return;
    if (m_hooks.mayLoadMore && !m_hooks.mayLoadMore()) return;
    if (!m_paging.shouldLoadMore(*m_list)) return;
    if (m_hooks.beforeOwnLoad) m_hooks.beforeOwnLoad();
    load(true);
}

} // namespace shell
