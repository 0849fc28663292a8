#include "LMRDalilyDetailCollectionView.h"

#include "DailyRequests.h"
#include "LMRDailyDetailOwner.h"
#include "LMRDalilyCollectionDetailHeaderView.h"
#include "core/LMRConstant.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"

namespace {
const QString kFooterIdentifier = QStringLiteral("LMRLoadingFooterCollectionReusableView");
}

LMRDalilyDetailCollectionView::LMRDalilyDetailCollectionView(QWidget* parent)
    : platform::CollectionView(nullptr, parent) {
    setBackgroundColor(Qt::transparent);
    setContentInset(QMarginsF(0, 0, 0, 10));
    setAlwaysBounceVertical(true);
    flowLayout()->setMinimumLineSpacing(0);
    flowLayout()->setMinimumInteritemSpacing(0);
    flowLayout()->setFooterReferenceSize(QSizeF(platform::Screen::width(), 50));
    registerSupplementaryView<LMRDalilyCollectionDetailHeaderView>(
        platform::ElementKind::Header, LMRDalilyCollectionDetailHeaderView::Identifier);
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      kFooterIdentifier);
    community::CommentListHost::registerCells(this);

    m_thread = new community::CommentThread(community::threads::dailyDetail, this);
    m_thread->setHostView(this);
    m_commentHost = new community::CommentListHost(this, m_thread);
    m_commentHost->setReplyHandler([this](const LMRCommentModelPtr&, const QString& placeholder) {
        LMRDailyDetailOwner* owner = LMRDailyDetailOwner::of(this);
        return owner && owner->beginReply(placeholder);
    });
    connect(m_thread, &community::CommentThread::pageFinished, this,
            &LMRDalilyDetailCollectionView::showFooterState);
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {LMRConstant::NotificationLoginSuccess, LMRConstant::NotificationLogoutSuccess})
        center.addObserver(this, QString::fromLatin1(name),
                           [this](const platform::Notification&) { refillHeader(); });
    setDataSource(this);
    setDelegate(this);
}

LoadState LMRDalilyDetailCollectionView::requestStatus() const {
    return m_detailModel ? m_thread->paging().status() : m_detailStatus;
}

void LMRDalilyDetailCollectionView::loadDailyDetail(const QString& pid, Success success, Failure failure) {
    m_pid = pid;
    m_detailStatus = LoadState::Loading;
    m_detailModel = nullptr;
    m_headerViewHeight = 0;
    if (m_footerView) m_footerView->stop();
    m_thread->setItemId(pid); // empties the comments and drops their late pages
    reloadData();

    const quint64 load = ++m_loads;
    daily::fetchPostDetail(
        pid, this,
        [this, load, success](const LMRDailyDetailModelPtr& post) {
            if (load != m_loads) return;
            m_detailModel = post;
            m_headerViewHeight = LMRDalilyCollectionDetailHeaderView::heightFor(*m_detailModel);
            m_detailStatus = LoadState::Idle;
            reloadData();
            if (success) success(m_detailModel);
            loadComment(false);
        },
        [this, load, failure](const daily::Error& error) {
            // Refused (or a post that is not an object): nothing is shown and
            // no comment is asked for.
            if (load != m_loads || error.kind != daily::Error::Failed) return;
            if (failure) failure();
            m_detailStatus = LoadState::Failed;
            showFooterState();
        });
}

void LMRDalilyDetailCollectionView::loadComment(bool more) {
    if (!m_detailModel) return;
    if (more)
        m_thread->loadNextPage();
    else
        m_thread->loadFirstPage();
}

void LMRDalilyDetailCollectionView::addComment(const LMRCommentModelPtr& comment) {
    if (!comment) return;
    m_thread->insertComment(comment);
    m_thread->setReplyTarget(QVariant());
}

void LMRDalilyDetailCollectionView::showFooterState() {
    if (!m_footerView) return;
    if (noMore() || requestStatus() == LoadState::Failed)
        m_footerView->stop();
    else
        m_footerView->start();
}

int LMRDalilyDetailCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return m_commentHost->numberOfItems();
}

platform::CollectionViewCell*
LMRDalilyDetailCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                      const platform::IndexPath& indexPath) {
    return m_commentHost->cellForItem(indexPath);
}

std::optional<QSizeF>
LMRDalilyDetailCollectionView::sizeForItemAtIndexPath(platform::CollectionView*,
                                                      const platform::IndexPath& indexPath) {
    return m_commentHost->sizeForItem(indexPath.item);
}

std::optional<QSizeF>
LMRDalilyDetailCollectionView::referenceSizeForHeaderInSection(platform::CollectionView*, int) {
    return QSizeF(platform::Screen::width(), m_detailModel ? m_headerViewHeight : 0);
}

platform::CollectionReusableView* LMRDalilyDetailCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    if (kind == platform::ElementKind::Footer) {
        m_footerView = qobject_cast<LMRLoadingFooterCollectionReusableView*>(
            dequeueReusableSupplementaryView(kind, kFooterIdentifier, indexPath));
        showFooterState();
        return m_footerView;
    }
    auto* header = qobject_cast<LMRDalilyCollectionDetailHeaderView*>(
        dequeueReusableSupplementaryView(kind, LMRDalilyCollectionDetailHeaderView::Identifier, indexPath));
    if (!header) return nullptr;
    m_headerView = header;
    header->setVisible(bool(m_detailModel));
    if (m_detailModel && header->detailModel() != m_detailModel) header->setDetailModel(m_detailModel);
    return header;
}

void LMRDalilyDetailCollectionView::refillHeader() {
    if (m_headerView && m_detailModel) m_headerView->setDetailModel(m_detailModel);
}

void LMRDalilyDetailCollectionView::scrollViewDidScroll(platform::ScrollView*) {
    if (m_detailModel) m_commentHost->scrollViewDidScroll();
}
