/*
 * Runs the screen for one activity. viewDidLoad builds the detail list and a comment bar, wires
 * the bar's like and share buttons, and asks the list to load the activity. When it arrives,
 * activityLoaded stores it, adds the rules bar item, sets the title and fades the bar in. Like
 * state goes through the shared reaction store: handleActivityLiked reports the server's state,
 * shows what the store holds, and subscribes once so later changes repaint the button. The like,
 * share and rules taps return early until m_activity is set, since each reads from it.
 */
#include "LMRGameViewController.h"

#include "GameRequests.h"
#include "LMRGameHeaderCollectionRV.h"
#include "core/ReactionStore.h"
#include "platform/base/Images.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/Function.h"
#include "shell/LMRAnimateHelper.h"
#include "shell/LMRSharedView.h"
#include "shell/LikeTap.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

// Hint shown in the comment bar's empty text field, handed over through settings.placeholder.
const QString LMRGameViewController::kPlaceholder = QStringLiteral("快来留言吧 (,,• ₃ •,,) ");
// Title of the right bar item that activityLoaded adds, which opens the rules screen.
const QString LMRGameViewController::kRuleItemTitle = QStringLiteral("奖品及规则");

LMRGameViewController::LMRGameViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

// Route factory: it only copies the activity id out of the route arguments, and viewDidLoad later
// loads by that id.
platform::ViewController* LMRGameViewController::makeFromArgs(const QVariantMap& args) {
    auto* screen = new LMRGameViewController;
    screen->setActivityID(shell::routes::Activity::from(args).activityID);
    return screen;
}

void LMRGameViewController::viewDidLoad() {
    // The list comes first because the comment bar is made by its detail host.
    m_collectionView = new LMRGameCollectionView(view(), this);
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
    // The bar is parented to the screen's view, not to the list, and viewDidLayoutSubviews places
    // it under the list.
    m_commentView = m_collectionView->detailHost()->makeBar(settings, view());
    m_commentView->setBackgroundColor(Qt::white);
    platform::setAlpha(m_commentView, 0); // until the activity has arrived
    // The like button starts gray; showLike swaps its image once a state is known.
    m_likedBtn = m_commentView->addActionButton(QStringLiteral("game-liked-gray"));
    m_sharedBtn = m_commentView->addActionButton(QStringLiteral("game-share"));
    // The connections use this as their context, so Qt drops them when the screen is destroyed.
    connect(m_likedBtn, &platform::Button::clicked, this, [this] { likedTap(); });
    connect(m_sharedBtn, &platform::Button::clicked, this, [this] { sharedTap(); });
    platform::Button* send = m_commentView->sendBtn();
    send->setTitleColor(Qt::white);
    send->setTitleColor(Qt::white, platform::ControlState::Disabled);
    send->setBackgroundColor(palette::Theme);
    send->setCornerRadius(4);
    // Called by hand because both views exist only from here on; on any earlier layout pass its
    // guard returns at once.
    viewDidLayoutSubviews();

    // A photo goes without the reply, yet ends it.
    connect(m_collectionView->thread(), &community::CommentThread::sendAnswered, this,
            [this](const community::CommentSendOutcome& outcome) {
                // A failed photo send, or any text send, leaves the reply target as it was.
                if (outcome.photo && outcome.kind == community::CommentSendOutcome::Sent)
                    m_collectionView->setReplyCID({});
            });

    // The load can answer after the screen is gone, so the callback goes through a QPointer. The
    // failure callback does nothing, which leaves the bar at alpha 0.
    QPointer<LMRGameViewController> self = this;
    m_collectionView->loadActivityInfo(
        m_activityID,
        [self](const game::LMRActivityInfoModelPtr& activity) {
            if (self) self->activityLoaded(activity);
        },
        [] {});
}

// m_activity is stored first, because the bar item, the like taps and handleActivityLiked all read
// it.
void LMRGameViewController::activityLoaded(const game::LMRActivityInfoModelPtr& activity) {
    m_activity = activity;
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(
        kRuleItemTitle, [this] { ruleItemTap(); }, this));
    setTitle(activity->title);
    // The animation block may run after the bar is deleted, so it holds a QPointer and checks it.
    QPointer<community::CommentBar> bar = m_commentView;
    platform::ViewAnimation::animate(
        kBarFadeInMs,
        [bar] {
            if (bar) platform::setAlpha(bar, 1);
        },
        {}, animationContext());
    // Runs last, once m_activity is set, so the store hears the freshly loaded state.
    handleActivityLiked();
}

void LMRGameViewController::viewWillAppear(bool animated) {
    // Runs on every appearance, not only on load, so the navigation bar is visible whenever this
    // screen comes on top.
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // Forwards the appearance to the bar, which handles its own keyboard work.
    m_commentView->screenWillAppear();
}

void LMRGameViewController::viewWillDisappear(bool animated) {
    Q_UNUSED(animated)
    m_commentView->screenWillDisappear();
    // Closes any edit menu, without animation, as the screen leaves.
    platform::MenuController::shared().setMenuVisible(false, false);
}

void LMRGameViewController::viewDidLayoutSubviews() {
    // The views go with the screen's view, before the screen itself.
    if (!m_commentView || !m_collectionView) return;
    // The list fills the view except the bar's fixed height at the bottom; for example, an
    // 800-high view gives the list 800 minus CommentBar::kHeight.
    m_collectionView->setGeometry(0, 0, view()->width(), view()->height() - community::CommentBar::kHeight);
    m_commentView->layoutInParent();
}

// ---------------------------------------------------------------------------
// Like, share, rules

void LMRGameViewController::handleActivityLiked() {
    // Before the activity arrives there is no id to key the store by.
    if (!m_activity) return;
    // The detail is the server's word, unless a tap on the activity is still
    // waiting for its answer.
    reactions::Store& store = reactions::Store::shared();
    store.heard(m_activity->aid, {m_activity->liked != 0, m_activity->like});
    // Shows the store's state for this aid, with the detail's own liked flag and count given as
    // the fallback.
    showLike(store.stateOr(m_activity->aid, {m_activity->liked != 0, m_activity->like}));
    // handleActivityLiked is public and can run again, so this flag keeps the store watch to a
    // single subscription.
    if (m_likeFollowed) return;
    m_likeFollowed = true;
    // The watch is keyed by a getter, so it follows whatever m_activity holds; with no activity it
    // yields an empty ActivityId.
    store.watch<core::ActivityKind>(
        this, [this] { return m_activity ? m_activity->aid : core::ActivityId(); },
        [this](const reactions::State& state) { showLike(state); });
}

// Writes the state back into the model, so the liked flag and count that likedTap sends next match
// what the button shows.
void LMRGameViewController::showLike(const reactions::State& state) {
    m_activityLiked = state.liked;
    m_activity->liked = state.liked ? 1 : 0;
    m_activity->like = state.count;
    m_likedBtn->setImage(platform::Images::named(state.liked ? QStringLiteral("game-liked-red")
                                                             : QStringLiteral("game-liked-gray")));
}

// The store keeps the records; with no activity loaded this returns null.
LMRActivityLikedModelPtr LMRGameViewController::activityLikedModel() const {
    return m_activity ? reactions::Store::shared().madeRecord<LMRActivityLikedModel>(m_activity->aid)
                      : nullptr;
}

void LMRGameViewController::likedTap() {
    if (!m_activity) return; // nothing to like before the activity is held
    const game::LMRActivityInfoModel& a = *m_activity;
    const core::ActivityId aid = a.aid;
    // The record carries the aid, title and cover, so the store can keep it while the activity is
    // in the liked list.
    auto record = std::make_shared<LMRActivityLikedModel>();
    record->aid = a.aid;
    record->title = a.title;
    record->coverImage = a.coverImage;
    // Like and unlike send the same request.
    const auto now = shell::tapLike(
        this, aid, {m_activityLiked, a.like},
        [aid](bool, reactions::Answered answered) {
            game::LMRGameRequests::activityLike(aid, std::move(answered));
        },
        record);
    if (now) LMRAnimateHelper::springWithView(m_likedBtn, 0.5);
}

// Fills all three share targets from the activity before the share sheet opens over this screen.
void LMRGameViewController::sharedTap() {
    if (!m_activity) return;
    LMRSharedView* shared = LMRSharedView::instanceLMRSharedView();
    const game::LMRActivityInfoModel& a = *m_activity;
    // This target gets the title and link as one text, joined by a space: title "Spring" and link
    // U give "Spring U".
    shared->sinaImageURL(a.coverImage, a.title + QLatin1Char(' ') + a.shareUrl);
    // Both chat targets get the cover, link and title as a web page share.
    shared->wechatSessionImageURL(a.coverImage, a.shareUrl, a.title, LMRShareTypeWebPage);
    shared->wechatFriendImageURL(a.coverImage, a.shareUrl, a.title, LMRShareTypeWebPage);
    shared->showOver(this);
}

void LMRGameViewController::ruleItemTap() {
    if (!m_activity) return;
    auto* rules = new LMRGameRuleViewController;
    rules->setRuleContent(m_activity->rule); // an empty page when there is none
    // With no navigation controller the rules screen is built but never shown.
    if (auto* nav = navigationController()) nav->pushViewController(rules, true);
    // Ends any text editing once the rules screen has been pushed.
    didTapAnywhere();
}

void LMRGameViewController::didTapAnywhere() {
    // The bar may already be deleted, so it is checked through its QPointer.
    if (m_commentView) m_commentView->textView()->resignFirstResponder();
}
