/*
 * Shows one daily post with its comments and a comment bar, and offers sharing once the post has
 * loaded. viewDidLoad builds the list, with this screen as its owner, and a bar made by the list's
 * comment host. viewWillAppear loads the post only when m_pid differs from the last one loaded;
 * otherwise it shows the bar and refills the header. Each text comment sent updates the reaction
 * store's comment count. That count starts from the card that opened the page, a cached post or
 * the store's own state.
 */
#include "LMRDalilyDetailViewController.h"

#include "DailyCache.h"
#include "platform/base/Images.h"
#include "platform/ui/NavigationController.h"
#include "shell/LMRSharedView.h"
#include "shell/Palette.h"

const QString LMRDalilyDetailViewController::kTitleFormat = QStringLiteral("来自「%1」#雾屿#");

LMRDalilyDetailViewController::LMRDalilyDetailViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

platform::TextView* LMRDalilyDetailViewController::commentTextView() const {
    return m_commentView ? m_commentView->textView() : nullptr;
}

void LMRDalilyDetailViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    view()->setAutoFillBackground(true);
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    view()->setPalette(pal);
    // The list gets this screen as owner, so its showCommentBar and beginReply calls land on the
    // bar here.
    m_list = new LMRDalilyDetailCollectionView(view(), this);
    m_list->show();
    // The bar starts hidden. showCommentBar, or an appearance that finds the same post, makes it
    // visible.
    m_commentView = m_list->detailHost()->makeBar({}, view());
    m_commentView->setVisible(false);
    connect(m_list->thread(), &community::CommentThread::sendAnswered, this,
            [this](const community::CommentSendOutcome& outcome) {
                // A photo comment is not counted.
                if (outcome.kind == community::CommentSendOutcome::Sent && !outcome.photo) countSentComment();
            });
    // Runs the layout once, so the list and bar have their geometry before any later layout pass.
    viewDidLayoutSubviews();
}

void LMRDalilyDetailViewController::viewDidLayoutSubviews() {
    platform::ViewController::viewDidLayoutSubviews();
    // The list stops above the bar. For example, a view 800 high gives a list 800 −
    // CommentBar::kHeight high.
    if (m_list) m_list->setGeometry(0, 0, view()->width(), view()->height() - community::CommentBar::kHeight);
    if (m_commentView) m_commentView->layoutInParent();
}

void LMRDalilyDetailViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (navigationController()) navigationController()->setNavigationBarHidden(false, animated);
    m_commentView->screenWillAppear();
    m_commentView->setVisible(false);
    // An empty pid or the post already loaded starts no request. The header is refilled instead,
    // because the signed-in user may have changed.
    if (m_pid.isEmpty() || m_pid == m_previousPid) {
        m_commentView->setVisible(true);
        m_list->refillHeader();
        return;
    }
    // Recorded before the answer comes back. Another appearance meanwhile starts no second load,
    // and a failed load is not retried on later appearances.
    m_previousPid = m_pid;
    QPointer<LMRDalilyDetailViewController> self(this);
    m_list->loadDailyDetail(m_pid,
                            [self](const LMRDailyDetailModelPtr& post) {
                                if (!self) return;
                                self->m_detailModel = post;
                                // The share button appears only after the detail arrives. shareTap
                                // also returns early while no detail is held.
                                self->m_shareItem = new platform::BarButtonItem(
                                    platform::Images::named(QStringLiteral("shared-icon-blue")), [self] {
                                        if (self) self->shareTap();
                                    });
                                self->navigationItem()->setRightBarButtonItem(self->m_shareItem);
                            },
                            {});
}

void LMRDalilyDetailViewController::viewWillDisappear(bool animated) {
    platform::ViewController::viewWillDisappear(animated);
    if (m_commentView) m_commentView->screenWillDisappear();
}

void LMRDalilyDetailViewController::showCommentBar() {
    if (m_commentView) m_commentView->setVisible(true);
}

bool LMRDalilyDetailViewController::beginReply(const QString& placeholder) {
    return m_commentView && m_commentView->beginReply(placeholder);
}

void LMRDalilyDetailViewController::setListedPost(const LMRDailyWallListModelPtr& post) {
    m_listedPost = post;
    if (post) m_pid = post->Id;
}

void LMRDalilyDetailViewController::countSentComment() {
    const core::PostId id = m_pid;
    // The count the post carries: the store's, else the card's that opened
    // the page, else a cached list's. The detail itself counts no comments,
    // and the comments loaded here are only the pages seen so far.
    LMRDailyWallListModelPtr listed = m_listedPost && m_listedPost->Id == id ? m_listedPost : nullptr;
    // A card for another post is ignored, and the cached list copy is tried next.
    if (!listed) listed = daily::cachedPost(id);
    const std::optional<reactions::State> known = reactions::Store::shared().state(id);
    if (!listed && !(known && known->comments >= 0)) return; // nothing shows the post's comment count
    reactions::State shown = listed ? daily::likeState(*listed) : *known;
    // The liked flag and like count come from the loaded detail, but only when it is for this
    // post.
    if (m_detailModel && m_detailModel->oid == id) {
        shown.liked = m_detailModel->liked != 0;
        shown.count = m_detailModel->likedNum;
    }
    // One more than the count, and never fewer than the comments seen here.
    const qint64 loaded = m_list ? m_list->commentCount() : 0;
    reactions::Store::shared().addComment(id, shown, loaded);
}

void LMRDalilyDetailViewController::shareTap() {
    if (!m_detailModel) return;
    const LMRDailyDetailModel& post = *m_detailModel;
    auto* panel = LMRSharedView::instanceLMRSharedView();
    panel->setAvatarURL(post.avatar);
    panel->setNickname(post.nickname);
    panel->setContent(post.content);
    // kTitleFormat's %1 takes the author's nickname.
    const QString title = kTitleFormat.arg(post.nickname);
    panel->sinaImageURL(post.picture, title);
    panel->wechatSessionImageURL(post.picture, QString(), title, 0);
    panel->wechatFriendImageURL(post.picture, QString(), title, 0);
    panel->showOver(this);
}
