#include "ListHost.h"

#include "ActionFeedback.h"
#include "LMRTipView.h"
#include "Palette.h"
#include "platform/base/Geometry.h"
#include "platform/base/LifetimeGuard.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListView.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <QEvent>
#include <algorithm>

namespace shell {

namespace {
constexpr int kLineHeight = 60;
// Room for the two lines of text.
constexpr int kLineMinHeight = 44;
constexpr int kLineMargin = 20;
// Half the room the failure tip takes around the screen's middle, and the
// gap the line keeps from it.
constexpr int kTipHalfHeight = 30;
constexpr int kTipGap = 10;
} // namespace

void LoadFailureNotice::watch(QWidget* list) {
    unwatchAbove();
    if (m_list) {
        m_list->removeEventFilter(this);
        if (auto* scroll = qobject_cast<platform::ScrollView*>(m_list.data())) scroll->disconnect(this);
    }
    m_list = list;
    if (!list) return;
    list->installEventFilter(this);
    if (auto* scroll = qobject_cast<platform::ScrollView*>(list))
        connect(scroll, &platform::ScrollView::contentOffsetChanged, this, &LoadFailureNotice::followContent);
}

void LoadFailureNotice::loading() {
    m_untold.reset();
    unwatchAbove();
}

void LoadFailureNotice::watchAbove() {
    unwatchAbove();
    if (!m_list) return;
    for (QWidget* above = m_list->parentWidget(); above; above = above->parentWidget()) {
        above->installEventFilter(this);
        m_above.append(above);
    }
}

void LoadFailureNotice::unwatchAbove() {
    for (const QPointer<QWidget>& above : std::as_const(m_above))
        if (above) above->removeEventFilter(this);
    m_above.clear();
}

void LoadFailureNotice::lendPull(platform::ScrollView* list, std::function<void()> retry,
                                 const QColor& tint) {
    m_retry = std::move(retry);
    m_pull = new platform::RefreshControl;
    m_pull->setTintColor(tint);
    m_pull->addTo(list);
    // An empty list is pulled too.
    list->setAlwaysBounceVertical(true);
    // Out of sight, and no pull, until a load fails.
    m_pull->hide();
}

void LoadFailureNotice::keepLine(std::function<bool()> empty, const QString& howToRetry,
                                 std::function<void()> tapped) {
    m_empty = std::move(empty);
    m_howToRetry = howToRetry;
    m_tapped = std::move(tapped);
}

void LoadFailureNotice::showInstead(Instead instead) {
    m_instead = instead;
    showLine();
}

QWidget* LoadFailureNotice::line() const {
    return m_line;
}

QString LoadFailureNotice::lineText(const std::optional<requests::Error>& why, const QString& howToRetry) {
    const QString text = loadFailedText(why);
    // The server said no: asking again gets the same answer.
    if (howToRetry.isEmpty() || (why && why->refused())) return text;
    return text + QLatin1Char('\n') + howToRetry;
}

bool LoadFailureNotice::inSight(const QWidget* widget) {
    return widget && widget->isVisible() && !widget->visibleRegion().isEmpty();
}

std::function<void(const requests::Error&)> LoadFailureNotice::alertedFailure(const QString& otherwise,
                                                                              std::function<void()> then) {
    const platform::LifetimeGuard alive(this);
    return
        [alive, this, then = std::move(then), alert = alertFailure(otherwise)](const requests::Error& error) {
            if (alive.alive()) {
                if (then) then();
                failed(error, Tip::AlreadyTold);
            }
            alert(error);
        };
}

void LoadFailureNotice::failed(const std::optional<requests::Error>& why, Tip tip) {
    m_failed = true;
    m_why = why;
    // The view says it itself.
    if (m_instead) return;
    if (tip == Tip::Shown)
        m_untold = why;
    else
        m_untold.reset();
    if (m_pull) {
        m_pull->setValueChangedHandler(m_retry);
        m_pull->show();
        endPullLater();
    }
    showLine();
    if (inSight(m_list))
        tell();
    else if (m_untold)
        watchAbove();
}

void LoadFailureNotice::answered() {
    m_failed = false;
    m_why.reset();
    m_untold.reset();
    unwatchAbove();
    showLine();
    if (m_pull) {
        m_pull->setValueChangedHandler({});
        endPullLater();
    }
}

bool LoadFailureNotice::showsNothing() const {
    if (m_empty) return m_empty();
    auto* list = qobject_cast<platform::ListViewBase*>(m_list.data());
    if (!list) return true;
    for (int section = 0, sections = list->numberOfSections(); section < sections; ++section)
        if (list->numberOfItemsInSection(section) > 0) return false;
    return true;
}

void LoadFailureNotice::showLine() {
    const bool shown = m_failed && !m_instead && m_list && showsNothing();
    if (!shown) {
        if (m_line) m_line->hide();
        return;
    }
    if (!m_line) {
        auto* line = new platform::Label(m_list);
        line->setObjectName(QStringLiteral("loadFailedLine"));
        line->setTextColor(palette::Muted);
        line->setFont(palette::systemFont(palette::TextSize::Callout));
        line->setAlignment(Qt::AlignCenter);
        line->setNumberOfLines(0);
        if (m_tapped) {
            // The line may outlive the notice, as a child of the list.
            auto* tap = new platform::TapGestureRecognizer(
                [self = QPointer<LoadFailureNotice>(this)](platform::GestureRecognizer*) {
                    if (self && self->m_failed && self->m_tapped) self->m_tapped();
                });
            tap->addToView(line);
        } else {
            // Drags pass on to the list under it: a pull asks again.
            line->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        m_line = line;
    }
    static_cast<platform::Label*>(m_line.data())->setText(lineText(m_why, m_howToRetry));
    // Where what the list shows leaves no room (a record taller than the
    // screen above its failed comments), the tip alone tells: the line never
    // lies over a picture or another view.
    if (!placeLine()) {
        m_line->hide();
        return;
    }
    m_line->show();
    m_line->raise();
}

QRect LoadFailureNotice::clearBand() const {
    auto* scroll = qobject_cast<platform::ScrollView*>(m_list.data());
    const QRect area = scroll ? scroll->viewport()->geometry() : m_list->rect();
    QWidget* window = m_list->window();
    // The rows of the area that a view covers (a view at the side takes its
    // rows too: the line spans the list).
    QList<std::pair<int, int>> taken;
    const auto take = [&](const QWidget* view) {
        const QRect at(m_list->mapFrom(window, view->mapTo(window, QPoint(0, 0))), view->size());
        const QRect covered = at & area;
        if (!covered.isEmpty()) taken.append({covered.top(), covered.bottom() + 1});
    };
    if (scroll) {
        // What the list shows: its headers, footers, items, table header;
        // and what it holds over them (a search bar that stays).
        if (auto* list = qobject_cast<platform::ListViewBase*>(scroll)) list->layoutIfNeeded();
        for (QWidget* view : scroll->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (view->isVisibleTo(scroll) && !qobject_cast<platform::RefreshControl*>(view)) take(view);
        for (QWidget* view : scroll->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (view != scroll->viewport() && view != m_line && !view->isHidden()) take(view);
    }
    // The views drawn over the list: those after it, or after a container
    // of it, among their siblings (a bar over the top, a panel). The failure
    // tip, which goes, is kept clear of otherwise.
    for (QWidget* child = m_list; !child->isWindow() && child->parentWidget();
         child = child->parentWidget()) {
        const QObjectList& siblings = child->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(child) + 1; i < siblings.size(); ++i) {
            auto* above = qobject_cast<QWidget*>(siblings.at(i));
            if (above && !above->isWindow() && !above->isHidden() && !qobject_cast<LMRTipView*>(above))
                take(above);
        }
    }
    std::sort(taken.begin(), taken.end());
    QRect best;
    int from = area.top();
    const auto consider = [&](int to) {
        if (to - from > best.height()) best = QRect(area.left(), from, area.width(), to - from);
    };
    for (const auto& [top, bottom] : std::as_const(taken)) {
        consider(top);
        from = qMax(from, bottom);
    }
    consider(area.bottom() + 1);
    return best;
}

bool LoadFailureNotice::placeLine() {
    if (!m_line || !m_list) return false;
    const QRect band = clearBand();
    if (band.height() < kLineMinHeight) return false;
    const int height = qMin(kLineHeight, band.height());
    int top = band.top() + (band.height() - height) / 2;
    // The failure tip shows centred on the screen: the line keeps clear of
    // it where its band has room above or below.
    platform::ViewController* screen = platform::ViewController::viewControllerOf(m_list);
    QWidget* over = screen && screen->isViewLoaded() ? screen->view() : m_list.data();
    if (over == m_list || over->isAncestorOf(m_list)) {
        const int middle = m_list->mapFrom(over, QPoint(0, platform::Screen::height() / 2)).y();
        const int tipTop = middle - kTipHalfHeight;
        const int tipBottom = middle + kTipHalfHeight;
        if (top < tipBottom && top + height > tipTop) {
            if (tipTop - kTipGap - height >= band.top())
                top = tipTop - kTipGap - height;
            else if (tipBottom + kTipGap + height <= band.bottom() + 1)
                top = tipBottom + kTipGap;
        }
    }
    auto* scroll = qobject_cast<platform::ScrollView*>(m_list.data());
    m_lineTop = top;
    m_placedAtOffset = scroll ? scroll->contentOffset().y() : 0;
    m_line->setGeometry(band.left() + kLineMargin, top, qMax(0, band.width() - 2 * kLineMargin), height);
    return true;
}

void LoadFailureNotice::followContent() {
    auto* scroll = qobject_cast<platform::ScrollView*>(m_list.data());
    if (!m_line || !scroll || m_line->isHidden()) return;
    m_line->move(m_line->x(), m_lineTop - qRound(scroll->contentOffset().y() - m_placedAtOffset));
}

void LoadFailureNotice::endPullLater() {
    if (!m_pull || !m_pull->isRefreshing()) {
        if (m_pull && !m_failed) m_pull->hide();
        return;
    }
    ListPaging::endRefreshingLater(
        [this] {
            if (!m_pull) return;
            m_pull->endRefreshing();
            if (!m_failed) m_pull->hide();
        },
        this);
}

bool LoadFailureNotice::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        // Other containers now: those of the list's new place are watched.
        if (!m_above.isEmpty()) watchAbove();
        break;
    case QEvent::Resize:
    case QEvent::Show:
        // What lies over the list may have changed meanwhile: the line is
        // placed again once the list has laid itself out for its new size.
        if (watched == m_list && m_line && !m_replacing) {
            m_replacing = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_replacing = false;
                    showLine();
                },
                Qt::QueuedConnection);
        }
        break;
    case QEvent::Move:
        break;
    default:
        return false;
    }
    // The list, or one of its containers while a failure waits to be told,
    // was shown, moved (a page switched, a screen sliding in, a scroll view
    // holding it scrolled), resized or moved elsewhere: it may be in sight.
    look();
    return false;
}

void LoadFailureNotice::look() {
    if (m_untold && inSight(m_list)) tell();
}

void LoadFailureNotice::tell() {
    if (!m_untold || !m_list) return;
    const std::optional<requests::Error> why = *m_untold;
    m_untold.reset();
    unwatchAbove();
    platform::ViewController* screen = platform::ViewController::viewControllerOf(m_list);
    QWidget* over = screen && screen->isViewLoaded() ? screen->view() : m_list.data();
    // Another list of the screen, or the screen itself, may have said so
    // already.
    for (auto* tip : over->findChildren<LMRTipView*>(Qt::FindDirectChildrenOnly))
        if (tip->type() == LMRTipTypeFailure) return;
    tellLoadFailed(m_list, why);
}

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
    m_notice.watch(list);
    if (m_options.footerRetries) {
        m_notice.showInstead(LoadFailureNotice::Instead::FooterRetry);
        return;
    }
    m_notice.keepLine([this] { return heldCount() == 0; });
    // A list without a pull of its own (the control, a released drag, or a
    // refresh look it draws itself) can still be asked again after a failure.
    if (!m_options.refreshControl && !m_options.dragRefreshes && !m_hooks.endRefreshing)
        m_notice.lendPull(
            list, [this] { refresh(); }, m_options.refreshTint);
}

requests::Operation ListHostBase::load(bool next) {
    Q_ASSERT(m_hooks.request);
    // With nothing held the next page is the first one.
    const bool first = !next || heldCount() == 0;
    auto done = [this, next, first](ListPaging::Outcome outcome) {
        const bool page = outcome == ListPaging::Outcome::Page;
        if (next)
            m_nextPages = outcome == ListPaging::Outcome::Failed ? FooterState::Failed : FooterState::Stopped;
        if (first || page) m_firstPageFailed = !page;
        if (m_hooks.pageDone) m_hooks.pageDone(outcome);
        showFooterState();
        if (page)
            m_notice.answered();
        else if (first)
            m_notice.failed(m_paging.lastError());
        if (m_refreshControl || m_hooks.endRefreshing)
            ListPaging::endRefreshingLater([this] { endRefreshing(); }, this);
    };
    if (next) m_nextPages = FooterState::Running;
    if (first) m_notice.loading();
    requests::Operation operation = sendPage(next, m_hooks.request(next), std::move(done));
    showFooterState();
    return operation;
}

void ListHostBase::retry() {
    if (m_paging.isLoading()) return;
    if (m_hooks.beforeOwnLoad) m_hooks.beforeOwnLoad();
    if (m_firstPageFailed && reloadRecord()) return;
    load(!m_firstPageFailed);
}

void ListHostBase::refresh() {
    if (m_refreshControl) m_refreshControl->beginRefreshing();
    if (m_hooks.beforeOwnLoad) m_hooks.beforeOwnLoad();
    if (reloadRecord()) return;
    load(false);
}

bool ListHostBase::reloadRecord() {
    if (!m_hooks.reload || !m_hooks.reload()) return false;
    m_notice.loading();
    return true;
}

void ListHostBase::recordFailed(const requests::Error& why) {
    m_firstPageFailed = true;
    showFooterState();
    m_notice.failed(why);
    if (m_refreshControl || m_hooks.endRefreshing)
        ListPaging::endRefreshingLater([this] { endRefreshing(); }, this);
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
    // A first page that went unanswered: footers with a retry offer it, the
    // others stop.
    if (m_firstPageFailed && !m_paging.isLoading()) return FooterState::Failed;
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
