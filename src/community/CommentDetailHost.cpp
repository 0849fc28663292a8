#include "CommentDetailHost.h"

#include "shell/Function.h"
#include "shell/Palette.h"

namespace community {

CommentDetailHost::CommentDetailHost(platform::CollectionView* list, const CommentThreadPolicy& policy,
                                     Comments comments)
    : QObject(list), m_list(list), m_thread(new CommentThread(policy, this)),
      m_commentList(new CommentListHost(list, m_thread)), m_comments(comments) {
    m_thread->setHostView(list);
    connect(m_thread, &CommentThread::pageFinished, this, &CommentDetailHost::commentsPageFinished);
    m_notice.watch(list);
    m_notice.keepLine([this] { return !m_hasRecord || m_thread->count() == 0; });
    m_notice.lendPull(
        list,
        [this] {
            if (!m_reload || m_recordStatus == shell::ListPaging::Loading) return;
            // A copy: the load it makes replaces m_reload while it runs.
            const std::function<void()> reload = m_reload;
            reload();
        },
        palette::RefreshTint);
}

quint64 CommentDetailHost::begin(const QVariant& itemId) {
    m_itemId = itemId;
    m_hasRecord = false;
    m_commentsAsked = false;
    m_recordRefused = false;
    m_recordStatus = shell::ListPaging::Loading;
    m_thread->setItemId(itemId); // empties the comments and drops their late pages
    m_firstCommentsOut = false;
    m_notice.loading();
    showFooterState();
    if (m_list) m_list->reloadData();
    return ++m_loads;
}

void CommentDetailHost::recordArrived(const std::function<void()>& tellScreen) {
    m_hasRecord = true;
    m_recordStatus = shell::ListPaging::Idle;
    m_thread->setItemShown(true); // the bar takes comments from now on
    if (m_list) m_list->reloadData();
    m_notice.answered();
    QPointer<CommentDetailHost> self(this);
    tellScreen();
    if (self) loadComments(false);
}

void CommentDetailHost::recordFailed(const requests::Error& why, const std::function<void()>& failure) {
    const bool failed = why.kind == requests::Error::Failed;
    QPointer<CommentDetailHost> self(this);
    if (failed && failure) failure();
    if (!self) return;
    m_recordRefused = !failed;
    m_recordStatus = shell::ListPaging::Failed;
    // What the list kept room for while the record was awaited goes.
    if (m_list) m_list->reloadData();
    showFooterState();
    m_notice.failed(why);
}

void CommentDetailHost::commentsPageFinished() {
    const std::optional<requests::Error>& why = m_thread->paging().lastError();
    // Under the record, a first page of comments that went unanswered
    // (failed, refused, damaged) is told like the record's failure; without a
    // record that one is told already. A later page is told below the
    // comments held, and a tap on its line asks for it again.
    if (m_firstCommentsOut) {
        m_firstCommentsOut = false;
        if (m_hasRecord) {
            if (why)
                m_notice.failed(why);
            else
                m_notice.answered();
        }
    } else if (why) {
        m_notice.failedLater(why, [this] {
            if (!m_thread->paging().isLoading()) loadComments(true);
        });
    } else {
        m_notice.answered();
    }
    showFooterState();
}

LoadState CommentDetailHost::requestStatus() const {
    if (m_recordStatus == shell::ListPaging::Loading) return shell::ListPaging::Loading;
    if (m_recordStatus == shell::ListPaging::Failed && !m_commentsAsked) return shell::ListPaging::Failed;
    return m_thread->paging().status();
}

bool CommentDetailHost::commentsAllowed() const {
    if (m_hasRecord) return true;
    return m_comments == Comments::UnlessAwaited && m_recordStatus != shell::ListPaging::Loading &&
           !m_recordRefused && !Function::empty(m_itemId);
}

void CommentDetailHost::loadComments(bool more) {
    if (!commentsAllowed()) return;
    m_commentsAsked = true;
    if (more && m_thread->count() > 0) {
        m_thread->loadNextPage();
    } else if (!more || m_thread->policy().nextPageWhileEmptySendsFirst) {
        // With no comment held the next page is the first one.
        m_firstCommentsOut = true;
        m_thread->loadFirstPage();
    }
    showFooterState();
}

void CommentDetailHost::addComment(const LMRCommentModelPtr& comment) {
    if (comment) m_thread->insertComment(comment); // which ends the reply
}

void CommentDetailHost::setFooter(LMRLoadingFooterCollectionReusableView* footer) {
    m_footer = footer;
    showFooterState();
}

void CommentDetailHost::showFooterState() {
    if (!m_footer) return;
    // Loading shows only while something loads: the record, or a page of
    // comments. A page left unaccepted leaves the thread idle, with nothing
    // out and maybe nothing more to come.
    if (m_recordStatus == shell::ListPaging::Loading || m_thread->paging().isLoading())
        m_footer->start();
    else
        m_footer->stop();
}

void CommentDetailHost::scrolled() {
    if (m_list && commentsAllowed() && m_thread->shouldLoadMore(*m_list)) loadComments(true);
}

CommentBar* CommentDetailHost::makeBar(const CommentBar::Settings& settings, QWidget* screenView) {
    auto* bar = new CommentBar(m_thread, settings, screenView);
    bar->setList(m_list);
    return bar;
}

} // namespace community
