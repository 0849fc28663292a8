#include "CommentDetailHost.h"

#include "shell/ActionFeedback.h"
#include "shell/Function.h"

namespace community {

CommentDetailHost::CommentDetailHost(platform::CollectionView* list, const CommentThreadPolicy& policy,
                                     Comments comments)
    : QObject(list), m_list(list), m_thread(new CommentThread(policy, this)),
      m_commentList(new CommentListHost(list, m_thread)), m_comments(comments) {
    m_thread->setHostView(list);
    connect(m_thread, &CommentThread::pageFinished, this, &CommentDetailHost::showFooterState);
}

quint64 CommentDetailHost::begin(const QVariant& itemId) {
    m_itemId = itemId;
    m_hasRecord = false;
    m_commentsAsked = false;
    m_recordRefused = false;
    m_recordStatus = shell::ListPaging::Loading;
    m_thread->setItemId(itemId); // empties the comments and drops their late pages
    showFooterState();
    if (m_list) m_list->reloadData();
    return ++m_loads;
}

void CommentDetailHost::recordArrived(const std::function<void()>& tellScreen) {
    m_hasRecord = true;
    m_recordStatus = shell::ListPaging::Idle;
    m_thread->setItemShown(true); // the bar takes comments from now on
    if (m_list) m_list->reloadData();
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
    showFooterState();
    shell::tellLoadFailed(m_list, why);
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
    if (more)
        m_thread->loadNextPage();
    else
        m_thread->loadFirstPage();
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
    if (noMore() || requestStatus() == shell::ListPaging::Failed)
        m_footer->stop();
    else
        m_footer->start();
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
