#include "LMRGameViewController.h"

#include "GameRequests.h"
#include "LMRGameHeaderCollectionRV.h"
#include "LikedActivities.h"
#include "core/LikeStore.h"
#include "platform/base/Images.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/Function.h"
#include "shell/FunctionLogin.h"
#include "shell/LMRAnimateHelper.h"
#include "shell/LMRSharedView.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

const QString LMRGameViewController::kPlaceholder = QStringLiteral("快来留言吧 (,,• ₃ •,,) ");
const QString LMRGameViewController::kRuleItemTitle = QStringLiteral("奖品及规则");

LMRGameViewController::LMRGameViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

platform::ViewController* LMRGameViewController::makeFromArgs(const QVariantMap& args) {
    auto* screen = new LMRGameViewController;
    screen->setActivityID(shell::routes::Activity::from(args).activityID.toInt());
    return screen;
}

void LMRGameViewController::viewDidLoad() {
    m_collectionView = new LMRGameCollectionView(view());
    m_collectionView->setBackgroundColor(palette::ListBackground);

    community::CommentBar::Settings settings;
    settings.photoImage = QStringLiteral("game-photo");
    settings.placeholder = kPlaceholder;
    settings.sendingTitle = QStringLiteral("发送中..");
    settings.failedTitle = QStringLiteral("发送失败");
    settings.disabledAfterSend = false;
    settings.endEditingOnSend = false;
    settings.keyboardGap = 0;
    settings.textMargin = 7;
    settings.buttonGroups = true;
    m_commentView = m_collectionView->detailHost()->makeBar(settings, view());
    m_commentView->setBackgroundColor(Qt::white);
    platform::setAlpha(m_commentView, 0); // until the activity has arrived
    m_likedBtn = m_commentView->addActionButton(QStringLiteral("game-liked-gray"));
    m_sharedBtn = m_commentView->addActionButton(QStringLiteral("game-share"));
    connect(m_likedBtn, &platform::Button::clicked, this, [this] { likedTap(); });
    connect(m_sharedBtn, &platform::Button::clicked, this, [this] { sharedTap(); });
    platform::Button* send = m_commentView->sendBtn();
    send->setTitleColor(Qt::white);
    send->setTitleColor(Qt::white, platform::ControlState::Disabled);
    send->setBackgroundColor(palette::Theme);
    send->setCornerRadius(4);
    viewDidLayoutSubviews();

    // A photo goes without the reply, yet ends it.
    connect(m_collectionView->thread(), &community::CommentThread::sendAnswered, this,
            [this](const community::CommentSendOutcome& outcome) {
                if (outcome.photo && outcome.kind == community::CommentSendOutcome::Sent)
                    m_collectionView->setReplyCID({});
            });

    QPointer<LMRGameViewController> self = this;
    m_collectionView->loadActivityInfo(
        m_activityID,
        [self](const game::LMRActivityInfoModelPtr& activity) {
            if (self) self->activityLoaded(activity);
        },
        [] {});
}

void LMRGameViewController::activityLoaded(const game::LMRActivityInfoModelPtr& activity) {
    m_activity = activity;
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(
        kRuleItemTitle, [this] { ruleItemTap(); }, this));
    setTitle(activity->title);
    QPointer<community::CommentBar> bar = m_commentView;
    platform::ViewAnimation::animate(
        kBarFadeInMs,
        [bar] {
            if (bar) platform::setAlpha(bar, 1);
        },
        {}, animationContext());
    handleActivityLiked();
}

void LMRGameViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    m_commentView->screenWillAppear();
}

void LMRGameViewController::viewWillDisappear(bool animated) {
    Q_UNUSED(animated)
    m_commentView->screenWillDisappear();
    platform::MenuController::shared().setMenuVisible(false, false);
}

void LMRGameViewController::viewDidLayoutSubviews() {
    // The views go with the screen's view, before the screen itself.
    if (!m_commentView || !m_collectionView) return;
    m_collectionView->setGeometry(0, 0, view()->width(), view()->height() - community::CommentBar::kHeight);
    m_commentView->layoutInParent();
}

// ---------------------------------------------------------------------------
// Like, share, rules

namespace {
QString likeId(const game::LMRActivityInfoModel& activity) {
    return activity.aid.toString();
}
} // namespace

void LMRGameViewController::handleActivityLiked() {
    if (!m_activity) return;
    // What this run's taps on any screen of the activity said, else the server.
    showLike(likes::Store::shared().stateOr(likes::Kind::Activity, likeId(*m_activity),
                                            {m_activity->liked != 0, m_activity->like}));
    if (m_likeFollowed) return;
    m_likeFollowed = true;
    connect(&likes::Store::shared(), &likes::Store::changed, this,
            [this](likes::Kind kind, const QString& id, const likes::State& state) {
                if (kind == likes::Kind::Activity && m_activity && id == likeId(*m_activity)) showLike(state);
            });
}

void LMRGameViewController::showLike(const likes::State& state) {
    m_activityLiked = state.liked;
    m_activity->liked = state.liked ? 1 : 0;
    m_activity->like = state.count;
    m_likedBtn->setImage(platform::Images::named(state.liked ? QStringLiteral("game-liked-red")
                                                             : QStringLiteral("game-liked-gray")));
}

LMRActivityLikedModelPtr LMRGameViewController::activityLikedModel() const {
    return m_activity ? game::LikedActivities::shared().madeFor(m_activity->aid) : nullptr;
}

void LMRGameViewController::likedTap() {
    if (!m_activity) return; // nothing to like before the activity is held
    if (!Function::login()) {
        presentLoginViewController(this);
        return;
    }
    const game::LMRActivityInfoModel& a = *m_activity;
    const likes::State now =
        likes::Store::shared().flip(likes::Kind::Activity, likeId(a), {m_activityLiked, a.like});
    auto& liked = game::LikedActivities::shared();
    if (now.liked)
        liked.liked(a.aid, a.title, a.coverImage);
    else
        liked.unliked(a.aid);
    LMRAnimateHelper::springWithView(m_likedBtn, 0.5);
    // Like and unlike send the same request; its answer changes nothing, a
    // failure included.
    game::LMRGameRequests::activityLike(a.aid, this);
}

void LMRGameViewController::sharedTap() {
    if (!m_activity) return;
    LMRSharedView* shared = LMRSharedView::instanceLMRSharedView();
    const game::LMRActivityInfoModel& a = *m_activity;
    shared->sinaImageURL(a.coverImage, a.title + QLatin1Char(' ') + a.shareUrl);
    shared->wechatSessionImageURL(a.coverImage, a.shareUrl, a.title, LMRShareTypeWebPage);
    shared->wechatFriendImageURL(a.coverImage, a.shareUrl, a.title, LMRShareTypeWebPage);
    shared->showOver(this);
}

void LMRGameViewController::ruleItemTap() {
    if (!m_activity) return;
    auto* rules = new LMRGameRuleViewController;
    rules->setRuleContent(m_activity->rule); // an empty page when there is none
    if (auto* nav = navigationController()) nav->pushViewController(rules, true);
    didTapAnywhere();
}

void LMRGameViewController::didTapAnywhere() {
    if (m_commentView) m_commentView->textView()->resignFirstResponder();
}
