#include "LMROriginalPaintingDetailViewController.h"

#include "OriginalLikes.h"
#include "OriginalsRequests.h"
#include "community/LMRMessageViewController.h"
#include "platform/Geometry.h"
#include "platform/Images.h"
#include "platform/MenuController.h"
#include "platform/NavigationController.h"
#include "shell/Function.h"
#include "shell/LMRSharedView.h"
#include "shell/Palette.h"

const QString LMROriginalPaintingDetailViewController::kShareTitleFormat =
    QStringLiteral("来自「%1」画师 #雾屿#");

LMROriginalPaintingDetailCollectionFlowLayout::LMROriginalPaintingDetailCollectionFlowLayout() {
    setMinimumLineSpacing(0);
    setMinimumInteritemSpacing(0);
    setFooterReferenceSize(QSizeF(platform::Screen::width(), 50));
}

LMROriginalPaintingDetailCollectionView::LMROriginalPaintingDetailCollectionView(QWidget* parent)
    : platform::CollectionView(new LMROriginalPaintingDetailCollectionFlowLayout, parent) {
    // Before the list asks for its items.
    m_thread = new community::CommentThread(community::threads::painting, this);
    m_thread->setHostView(this);
    m_commentHost = new community::CommentListHost(this, m_thread);
    setDataSource(this);
    setDelegate(this);
    setBackgroundColor(Qt::transparent);
    setContentInset(QMarginsF(0, 0, 0, 10));
    setAlwaysBounceVertical(true);
    registerSupplementaryView<LMRPaintingDetailCollectionHeaderView>(platform::ElementKind::Header,
                                                                     QString::fromLatin1(kHeaderIdentifier));
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      QString::fromLatin1(kFooterIdentifier));
    community::CommentListHost::registerCells(this);
    connect(m_thread, &community::CommentThread::pageFinished, this, [this] { showFooterState(); });
}

LoadState LMROriginalPaintingDetailCollectionView::requestStatus() const {
    if (m_detailStatus == shell::ListPaging::Loading) return shell::ListPaging::Loading;
    if (m_detailStatus == shell::ListPaging::Failed && !m_commentsAsked) return shell::ListPaging::Failed;
    return m_thread->paging().status();
}

void LMROriginalPaintingDetailCollectionView::loadOriginalPaintingDetail(const QString& pid, Success success,
                                                                         Failure failure) {
    m_pid = pid;
    const quint64 generation = ++m_generation;
    m_detailStatus = shell::ListPaging::Loading;
    m_commentsAsked = false;
    if (m_footerView) m_footerView->stop();
    m_model.reset();
    // Empties comments and heights, and drops answers to pages of the painting shown before.
    m_thread->setItemId(pid);
    reloadData();

    originals::loadPaintingDetail(
        pid, this,
        [this, generation, success](const LMROriginalDetailModelPtr& model) {
            if (generation != m_generation) return; // another painting since
            originals::heardLike(model->oid, originals::likeOf(*model));
            m_model = model;
            m_headerViewHeight = LMRPaintingDetailCollectionHeaderView::headerHeight(*m_model);
            m_detailStatus = shell::ListPaging::Idle;
            reloadData();
            if (success) success(m_model);
            loadComment(false);
        },
        [this, generation, failure](const originals::RequestError& error) {
            if (generation != m_generation) return;
            // A refused or damaged answer leaves the list loading: nothing more is asked for.
            if (error.kind != originals::RequestError::Failed) return;
            if (failure) failure();
            m_detailStatus = shell::ListPaging::Failed;
            showFooterState();
        });
}

void LMROriginalPaintingDetailCollectionView::loadComment(bool more) {
    if (m_pid.isEmpty()) return;
    m_commentsAsked = true;
    if (more)
        m_thread->loadNextPage();
    else
        m_thread->loadFirstPage();
}

void LMROriginalPaintingDetailCollectionView::addComment(const LMRCommentModelPtr& comment) {
    m_thread->insertComment(comment);
    m_thread->setReplyTarget(QVariant());
}

void LMROriginalPaintingDetailCollectionView::scrollViewDidScroll(platform::ScrollView*) {
    // Nothing while the detail is awaited, or after it was refused.
    if (m_detailStatus == shell::ListPaging::Loading || m_pid.isEmpty()) return;
    if (!m_thread->shouldLoadMore(*this)) return;
    loadComment(true);
}

int LMROriginalPaintingDetailCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return m_commentHost->numberOfItems();
}

platform::CollectionViewCell*
LMROriginalPaintingDetailCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                                const platform::IndexPath& indexPath) {
    return m_commentHost->cellForItem(indexPath);
}

platform::CollectionReusableView* LMROriginalPaintingDetailCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    if (kind == platform::ElementKind::Header) {
        if (!m_model) return nullptr;
        auto* header = static_cast<LMRPaintingDetailCollectionHeaderView*>(
            dequeueReusableSupplementaryView(kind, QString::fromLatin1(kHeaderIdentifier), indexPath));
        header->setOriginalDetailModel(m_model);
        m_headerView = header;
        return header;
    }
    m_footerView = qobject_cast<LMRLoadingFooterCollectionReusableView*>(
        dequeueReusableSupplementaryView(kind, QString::fromLatin1(kFooterIdentifier), indexPath));
    showFooterState();
    return m_footerView;
}

void LMROriginalPaintingDetailCollectionView::showFooterState() {
    if (!m_footerView) return;
    if (noMore() || requestStatus() == shell::ListPaging::Failed)
        m_footerView->stop();
    else
        m_footerView->start();
}

std::optional<QSizeF>
LMROriginalPaintingDetailCollectionView::sizeForItemAtIndexPath(platform::CollectionView*,
                                                                const platform::IndexPath& indexPath) {
    return m_commentHost->sizeForItem(indexPath.item);
}

std::optional<QSizeF>
LMROriginalPaintingDetailCollectionView::referenceSizeForHeaderInSection(platform::CollectionView*, int) {
    if (!m_model) return QSizeF(0, 0);
    return QSizeF(platform::Screen::width(), m_headerViewHeight);
}

// ---------------------------------------------------------------------------

LMROriginalPaintingDetailViewController::LMROriginalPaintingDetailViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

platform::TextView* LMROriginalPaintingDetailViewController::commentTextView() const {
    return m_bar ? m_bar->textView() : nullptr;
}

platform::Button* LMROriginalPaintingDetailViewController::sendBtn() const {
    return m_bar ? m_bar->sendBtn() : nullptr;
}

void LMROriginalPaintingDetailViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    QPalette colours = view()->palette();
    colours.setColor(QPalette::Window, palette::ListBackground);
    view()->setPalette(colours);

    m_list = new LMROriginalPaintingDetailCollectionView(view());
    m_bar = new community::CommentBar(m_list->thread(), {}, view());
    m_bar->setList(m_list);
    m_bar->hide();
    QPointer<community::CommentBar> bar = m_bar;
    m_list->commentHost()->setReplyHandler([bar](const LMRCommentModelPtr&, const QString& placeholder) {
        return bar && bar->beginReply(placeholder);
    });
    connect(m_list->thread(), &community::CommentThread::sendAnswered, this,
            &LMROriginalPaintingDetailViewController::sendAnswered);
}

void LMROriginalPaintingDetailViewController::viewDidLayoutSubviews() {
    if (!m_list) return;
    m_list->setGeometry(0, 0, view()->width(), view()->height() - community::CommentBar::kHeight);
    m_bar->layoutInParent();
}

void LMROriginalPaintingDetailViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    m_bar->screenWillAppear();
    m_bar->hide();
    if (!m_pid.isEmpty() && m_pid != m_previousPid) {
        m_shareItem = nullptr;
        m_previousPid = m_pid;
        QPointer<LMROriginalPaintingDetailViewController> self = this;
        m_list->loadOriginalPaintingDetail(m_pid, [self](const LMROriginalDetailModelPtr& model) {
            if (self) self->detailArrived(model);
        });
        return;
    }
    m_bar->show();
    m_bar->raise();
}

void LMROriginalPaintingDetailViewController::viewWillDisappear(bool) {
    m_bar->screenWillDisappear();
    platform::MenuController::shared().setMenuVisible(false, false);
}

void LMROriginalPaintingDetailViewController::detailArrived(const LMROriginalDetailModelPtr& model) {
    m_model = model;
    setTitle(model->nickname);
    m_shareItem = new platform::BarButtonItem(
        platform::Images::named(QStringLiteral("shared-icon-blue")), [this] { shareTap(); }, this);
    navigationItem()->setRightBarButtonItem(m_shareItem);
    m_bar->raise();
}

void LMROriginalPaintingDetailViewController::sendTap() {
    m_bar->sendComment();
}

void LMROriginalPaintingDetailViewController::sendPhotoTap() {
    m_bar->sendPhotoTap();
}

void LMROriginalPaintingDetailViewController::sendAnswered(const community::CommentSendOutcome& outcome) {
    // An answered text comment, taken or refused, changes the message centre's comments.
    if (outcome.photo || outcome.kind == community::CommentSendOutcome::Failed) return;
    if (auto* centre = qobject_cast<LMRMessageViewController*>(originals::screenBelow(this)))
        centre->setIsCommentChange(true);
}

void LMROriginalPaintingDetailViewController::shareTap() {
    if (!m_model) return;
    LMRSharedView* panel = LMRSharedView::instanceLMRSharedView();
    panel->setAvatarURL(m_model->avatar);
    panel->setNickname(m_model->nickname);
    panel->setContent(m_model->content);
    const QString title = kShareTitleFormat.arg(m_model->nickname);
    panel->sinaImageURL(m_model->picture, title);
    panel->wechatSessionImageURL(m_model->picture, QString(), title, LMRShareTypePicture);
    panel->wechatFriendImageURL(m_model->picture, QString(), title, LMRShareTypePicture);
    panel->showOver(this);
}
