/*
 * Runs one painting's detail screen. The controller owns a collection view and a comment bar, and
 * the collection view hands its items, footer and paging to a community::CommentDetailHost.
 * loadOriginalPaintingDetail clears the current model and asks the host to fetch the detail
 * through originals::loadPaintingDetail. When the detail arrives, its like goes to
 * originals::heardLike, the model is kept and the header height is computed. No header appears
 * until a model exists. The controller starts that load from viewWillAppear only for a new,
 * non-empty pid, then sets the title and share item in detailArrived.
 */
#include "LMROriginalPaintingDetailViewController.h"

#include "OriginalLikes.h"
#include "OriginalsRequests.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationController.h"
#include "shell/Function.h"
#include "shell/LMRSharedView.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

// shareTap fills %1 with the painting's nickname.
const QString LMROriginalPaintingDetailViewController::kShareTitleFormat =
    QStringLiteral("来自「%1」画师 #雾屿#");

// Rows touch each other, with no spacing; the footer is screen width × 50.
LMROriginalPaintingDetailCollectionFlowLayout::LMROriginalPaintingDetailCollectionFlowLayout() {
    setMinimumLineSpacing(0);
    setMinimumInteritemSpacing(0);
    setFooterReferenceSize(QSizeF(platform::Screen::width(), 50));
}

LMROriginalPaintingDetailCollectionView::LMROriginalPaintingDetailCollectionView(QWidget* parent)
    : platform::CollectionView(new LMROriginalPaintingDetailCollectionFlowLayout, parent) {
    // Before the list asks for its items. After a failed detail the list
    // still pages the comments as it scrolls.
    m_host = new community::CommentDetailHost(this, community::threads::painting,
                                              community::CommentDetailHost::Comments::UnlessAwaited);
    setDataSource(this);
    setDelegate(this);
    setBackgroundColor(Qt::transparent);
    setContentInset(QMarginsF(0, 0, 0, 10));
    setAlwaysBounceVertical(true);
    // Both identifiers registered here are the ones viewForSupplementaryElement dequeues with.
    registerSupplementaryView<LMRPaintingDetailCollectionHeaderView>(platform::ElementKind::Header,
                                                                     QString::fromLatin1(kHeaderIdentifier));
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      QString::fromLatin1(kFooterIdentifier));
    // The comment cells' registration is left to community::CommentListHost.
    community::CommentListHost::registerCells(this);
}

void LMROriginalPaintingDetailCollectionView::loadOriginalPaintingDetail(const core::PaintingId& pid,
                                                                         Success success, Failure failure) {
    m_pid = pid;
    // Resetting the model empties the list at once: the header's reference size becomes 0 × 0 and
    // its view is not made until the new detail arrives.
    m_model.reset();
    using Painting = LMROriginalDetailModelPtr;
    // The load is keyed by the pid's string. The fetch lambda captures the pid by value, so it
    // does not read m_pid later.
    m_host->load<Painting>(
        pid.toString(),
        [pid](QObject* context, auto ok, auto notOk) {
            // After a refused or damaged answer nothing more is asked for.
            originals::loadPaintingDetail(pid, context, ok, notOk);
        },
        [this](const Painting& model) {
            // The like is reported before the model is kept.
            originals::heardLike(model->oid, originals::likeOf(*model));
            m_model = model;
            // Computed once per detail; referenceSizeForHeaderInSection returns it with the screen
            // width.
            m_headerViewHeight = LMRPaintingDetailCollectionHeaderView::headerHeight(*m_model);
        },
        std::move(success), std::move(failure));
}

void LMROriginalPaintingDetailCollectionView::scrollViewDidScroll(platform::ScrollView*) {
    // Passes scrolling to the host, which pages the comments.
    m_host->scrolled();
}

int LMROriginalPaintingDetailCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return m_host->commentList()->numberOfItems();
}

platform::CollectionViewCell*
LMROriginalPaintingDetailCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                                const platform::IndexPath& indexPath) {
    return m_host->commentList()->cellForItem(indexPath);
}

platform::CollectionReusableView* LMROriginalPaintingDetailCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    if (kind == platform::ElementKind::Header) {
        // Without a model there is no header; this matches the 0 × 0 size below.
        if (!m_model) return nullptr;
        auto* header = static_cast<LMRPaintingDetailCollectionHeaderView*>(
            dequeueReusableSupplementaryView(kind, QString::fromLatin1(kHeaderIdentifier), indexPath));
        // The screen and the model are set again on every dequeue, so a reused header always shows
        // the current detail. m_headerView keeps the last header handed out.
        header->setDetailHost(m_detailHost);
        header->setOriginalDetailModel(m_model);
        m_headerView = header;
        return header;
    }
    // Every kind other than Header is treated as the footer, and it is handed to the host.
    auto* footer = qobject_cast<LMRLoadingFooterCollectionReusableView*>(
        dequeueReusableSupplementaryView(kind, QString::fromLatin1(kFooterIdentifier), indexPath));
    m_host->setFooter(footer);
    return footer;
}

std::optional<QSizeF>
LMROriginalPaintingDetailCollectionView::sizeForItemAtIndexPath(platform::CollectionView*,
                                                                const platform::IndexPath& indexPath) {
    return m_host->commentList()->sizeForItem(indexPath.item);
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
    // Returns nullptr until viewDidLoad has made the bar.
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
    // Set before any header can be dequeued, since each header gets this host.
    m_list->setDetailHost(this);
    // The bar stays hidden here; viewWillAppear decides when to show it.
    m_bar = m_list->detailHost()->makeBar({}, view());
    m_bar->hide();
    // The reply handler holds a guarded pointer, so once the bar is destroyed it returns false
    // instead of reaching it.
    QPointer<community::CommentBar> bar = m_bar;
    m_list->commentHost()->setReplyHandler([bar](const LMRCommentModelPtr&, const QString& placeholder) {
        return bar && bar->beginReply(placeholder);
    });
    connect(m_list->thread(), &community::CommentThread::sendAnswered, this,
            &LMROriginalPaintingDetailViewController::sendAnswered);
}

void LMROriginalPaintingDetailViewController::viewDidLayoutSubviews() {
    if (!m_list) return;
    // The list fills the view except for the bar's fixed height at the bottom.
    m_list->setGeometry(0, 0, view()->width(), view()->height() - community::CommentBar::kHeight);
    m_bar->layoutInParent();
}

void LMROriginalPaintingDetailViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // m_bar is used without a check, so viewDidLoad must have run before this.
    m_bar->screenWillAppear();
    m_bar->hide();
    // If pid A was loaded and a screen above sets pid B, popping back reloads. If it sets A again,
    // nothing is reloaded and the bar is shown instead.
    if (!m_pid.isEmpty() && m_pid != m_previousPid) {
        m_shareItem = nullptr;
        m_previousPid = m_pid;
        // The guarded pointer makes a late answer do nothing once the screen has been destroyed.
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
    // The item is parented to the controller. m_shareItem, cleared before each new load, only
    // tracks it.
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
    // With no listener below this screen, nothing is notified.
    if (auto* centre = shell::routes::below<shell::routes::WorkChangeListener>(this))
        centre->workCommentsChanged();
}

void LMROriginalPaintingDetailViewController::shareTap() {
    // Before the detail arrives, the share tap does nothing.
    if (!m_model) return;
    LMRSharedView* panel = LMRSharedView::instanceLMRSharedView();
    panel->setAvatarURL(m_model->avatar);
    panel->setNickname(m_model->nickname);
    panel->setContent(m_model->content);
    const QString title = kShareTitleFormat.arg(m_model->nickname);
    // The same picture and title are handed to all three share targets; the two session/friend
    // calls pass an empty string as their second argument.
    panel->sinaImageURL(m_model->picture, title);
    panel->wechatSessionImageURL(m_model->picture, QString(), title, LMRShareTypePicture);
    panel->wechatFriendImageURL(m_model->picture, QString(), title, LMRShareTypePicture);
    panel->showOver(this);
}
