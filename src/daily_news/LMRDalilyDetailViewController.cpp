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
    m_list = new LMRDalilyDetailCollectionView(view());
    m_list->show();
    m_commentView = m_list->detailHost()->makeBar({}, view());
    m_commentView->setVisible(false);
    connect(m_list->thread(), &community::CommentThread::sendAnswered, this,
            [this](const community::CommentSendOutcome& outcome) {
                // A photo comment is not counted.
                if (outcome.kind == community::CommentSendOutcome::Sent && !outcome.photo) countSentComment();
            });
    viewDidLayoutSubviews();
}

void LMRDalilyDetailViewController::viewDidLayoutSubviews() {
    platform::ViewController::viewDidLayoutSubviews();
    if (m_list) m_list->setGeometry(0, 0, view()->width(), view()->height() - community::CommentBar::kHeight);
    if (m_commentView) m_commentView->layoutInParent();
}

void LMRDalilyDetailViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (navigationController()) navigationController()->setNavigationBarHidden(false, animated);
    m_commentView->screenWillAppear();
    m_commentView->setVisible(false);
    if (m_pid.isEmpty() || m_pid == m_previousPid) {
        m_commentView->setVisible(true);
        m_list->refillHeader();
        return;
    }
    m_previousPid = m_pid;
    QPointer<LMRDalilyDetailViewController> self(this);
    m_list->loadDailyDetail(m_pid,
                            [self](const LMRDailyDetailModelPtr& post) {
                                if (!self) return;
                                self->m_detailModel = post;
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

void LMRDalilyDetailViewController::countSentComment() {
    // The like state shown here, the comment count the cached lists hold.
    const LMRDailyWallListModelPtr cached = daily::cachedPost(m_pid);
    likes::State shown;
    if (m_detailModel && m_detailModel->oid == m_pid)
        shown = {m_detailModel->liked != 0, m_detailModel->likedNum, cached ? cached->comments : -1};
    else if (cached)
        shown = daily::likeState(*cached);
    else
        return; // nothing shows the post's counts
    // The list holds only the pages loaded so far; the count may be larger.
    const qint64 loaded = m_list ? m_list->commentCount() : 0;
    likes::Store::shared().addComment(core::PostId(m_pid), shown, loaded);
}

void LMRDalilyDetailViewController::shareTap() {
    if (!m_detailModel) return;
    const LMRDailyDetailModel& post = *m_detailModel;
    auto* panel = LMRSharedView::instanceLMRSharedView();
    panel->setAvatarURL(post.avatar);
    panel->setNickname(post.nickname);
    panel->setContent(post.content);
    const QString title = kTitleFormat.arg(post.nickname);
    panel->sinaImageURL(post.picture, title);
    panel->wechatSessionImageURL(post.picture, QString(), title, 0);
    panel->wechatFriendImageURL(post.picture, QString(), title, 0);
    panel->showOver(this);
}
