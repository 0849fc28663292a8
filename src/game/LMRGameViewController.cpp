#include "LMRGameViewController.h"

#include "LMRGameHeaderCollectionRV.h"
#include "core/CacheManager.h"
#include "core/HTTPManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "platform/Images.h"
#include "platform/MenuController.h"
#include "platform/NavigationController.h"
#include "platform/TextField.h"
#include "platform/ViewAnimation.h"
#include "shell/Function.h"
#include "shell/FunctionLogin.h"
#include "shell/LMRAnimateHelper.h"
#include "shell/LMRSharedView.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

const QString LMRGameViewController::kPlaceholder = QStringLiteral("快来留言吧 (,,• ₃ •,,) ");
const QString LMRGameViewController::kPlaceholderAfterSend = QStringLiteral("快来留言吧~");
const QString LMRGameViewController::kRuleItemTitle = QStringLiteral("奖品及规则");
const QString LMRGameViewController::kSend = QStringLiteral("发送");
const QString LMRGameViewController::kSending = QStringLiteral("发送中..");
const QString LMRGameViewController::kSendFailed = QStringLiteral("发送失败");

namespace {
constexpr int kButtonSize = 36;
constexpr int kActionWidth = 3 * kButtonSize + 8;
constexpr int kBarMargin = 7;
constexpr int kTextViewSideMargin = 8;

platform::Button* iconButton(QWidget* parent, const QString& image) {
    auto* button = new platform::Button(parent);
    button->setImage(platform::Images::named(image));
    return button;
}
} // namespace

LMRGameViewController::LMRGameViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

platform::ViewController* LMRGameViewController::makeFromArgs(const QVariantMap& args) {
    auto* screen = new LMRGameViewController;
    screen->setActivityID(shell::routes::Activity::from(args).activityID);
    return screen;
}

void LMRGameViewController::viewDidLoad() {
    m_collectionView = new LMRGameCollectionView(view());
    m_collectionView->setBackgroundColor(palette::ListBackground);

    m_commentView = new platform::View(view());
    m_commentView->setBackgroundColor(Qt::white);
    platform::setAlpha(m_commentView, 0); // until the activity has arrived

    m_commentTextView = new platform::TextView(m_commentView);
    m_commentTextView->setPlaceholder(kPlaceholder);
    m_commentTextView->setCornerRadius(5);
    m_commentTextView->setBorder(0.5, palette::InputBorder);
    m_commentTextView->setContentInset(QMargins(0, -3, 0, 0));
    m_commentTextView->setShouldBeginEditing([this] { return textViewShouldBeginEditing(); });
    m_commentTextView->setReturnKeyHandler([this] { sendComment(); });
    connect(m_commentTextView, &platform::TextView::didChange, this, [this] { textViewDidChange(); });

    m_actionView = new platform::View(m_commentView);
    m_likedBtn = iconButton(m_actionView, QStringLiteral("game-liked-gray"));
    m_sharedBtn = iconButton(m_actionView, QStringLiteral("game-share"));
    m_photoBtn = iconButton(m_actionView, QStringLiteral("game-photo"));
    connect(m_likedBtn, &platform::Button::clicked, this, [this] { likedTap(); });
    connect(m_sharedBtn, &platform::Button::clicked, this, [this] { sharedTap(); });
    connect(m_photoBtn, &platform::Button::clicked, this, [this] { sendPhotoTap(); });

    m_sendView = new platform::View(m_commentView);
    platform::setAlpha(m_sendView, 0);
    m_sendBtn = new platform::Button(m_sendView);
    m_sendBtn->setTitle(kSend);
    m_sendBtn->setTitleColor(Qt::white);
    m_sendBtn->setBackgroundColor(palette::Theme);
    m_sendBtn->setCornerRadius(4);
    connect(m_sendBtn, &platform::Button::clicked, this, [this] { sendTap(); });
    layoutViews();

    // While the keyboard is up a tap anywhere puts it away.
    m_tapGes =
        new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { didTapAnywhere(); }, this);
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, platform::Keyboard::WillShowNotification, [this](const platform::Notification&) {
        if (m_tapGes && !m_tapGes->view()) m_tapGes->addToView(view());
    });
    center.addObserver(this, platform::Keyboard::WillHideNotification, [this](const platform::Notification&) {
        if (m_tapGes) m_tapGes->removeFromView();
    });

    connect(m_collectionView->thread(), &community::CommentThread::sendAnswered, this,
            [this](const community::CommentSendOutcome& outcome) { sendAnswered(outcome); });

    QPointer<LMRGameViewController> self = this;
    m_collectionView->loadActivityInfo(
        m_activityID,
        [self](const LMRActivityInfoModelPtr& activity) {
            if (self) self->activityLoaded(activity);
        },
        [] {});
}

void LMRGameViewController::activityLoaded(const LMRActivityInfoModelPtr& activity) {
    m_activity = activity;
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(
        kRuleItemTitle, [this] { ruleItemTap(); }, this));
    setTitle(activity->title);
    QPointer<platform::View> bar = m_commentView;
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
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto token : std::as_const(m_appearanceObservers))
        center.removeObserver(token);
    const auto handler = [this](const platform::Notification& n) { keyboardWillShowHide(n.userInfo); };
    m_appearanceObservers = {center.addObserver(this, platform::Keyboard::WillShowNotification, handler),
                             center.addObserver(this, platform::Keyboard::WillHideNotification, handler)};
    disconnect(m_contentSizeObservation);
    m_contentSizeObservation = connect(m_commentTextView, &platform::TextView::contentSizeChanged, this,
                                       [this](const QSizeF& size) { contentSizeChanged(size); });
}

void LMRGameViewController::viewWillDisappear(bool animated) {
    Q_UNUSED(animated)
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto token : std::as_const(m_appearanceObservers))
        center.removeObserver(token);
    m_appearanceObservers.clear();
    disconnect(m_contentSizeObservation);
    platform::MenuController::shared().setMenuVisible(false, false);
}

void LMRGameViewController::viewDidLayoutSubviews() {
    layoutViews();
}

void LMRGameViewController::layoutViews() {
    // The views go with the screen's view, before the screen itself.
    if (!m_commentView || !m_collectionView || !m_commentTextView) return;
    const QRect r = view()->rect();
    m_collectionView->setGeometry(0, 0, r.width(), r.height() - kBarHeight);
    platform::setFrame(m_commentView,
                       QRect(0, r.height() - m_barBottom - m_barHeight, r.width(), m_barHeight));
    const int groupX = r.width() - kActionWidth;
    m_commentTextView->setGeometry(kTextViewSideMargin, kBarMargin, groupX - kTextViewSideMargin,
                                   m_barHeight - 2 * kBarMargin);
    const QRect group(groupX, 0, kActionWidth, m_barHeight);
    m_actionView->setGeometry(group);
    m_sendView->setGeometry(group);
    const int y = (m_barHeight - kButtonSize) / 2;
    m_likedBtn->setGeometry(4, y, kButtonSize, kButtonSize);
    m_sharedBtn->setGeometry(4 + kButtonSize, y, kButtonSize, kButtonSize);
    m_photoBtn->setGeometry(4 + 2 * kButtonSize, y, kButtonSize, kButtonSize);
    m_sendBtn->setGeometry(12, y, kActionWidth - 20, kButtonSize);
}

// ---------------------------------------------------------------------------
// Like, share, rules

void LMRGameViewController::handleActivityLiked() {
    if (!m_activity) return;
    m_activityLiked = m_activity->liked != 0;
    if (m_activityLiked) m_likedBtn->setImage(platform::Images::named(QStringLiteral("game-liked-red")));
}

void LMRGameViewController::likedTap() {
    if (!m_activity) return; // nothing to like before the activity is held
    if (!Function::login()) {
        presentLoginViewController(this);
        return;
    }
    auto& likedList = LMRConfigManager::sharedInstance()->activityLikedList();
    if (m_activityLiked) {
        m_activityLiked = false;
        if (m_activityLikedModel)
            likedList.removeAll(std::static_pointer_cast<platform::Codable>(m_activityLikedModel));
        m_likedBtn->setImage(platform::Images::named(QStringLiteral("game-liked-gray")));
    } else {
        m_activityLiked = true;
        m_activityLikedModel = std::make_shared<LMRActivityLikedModel>();
        m_activityLikedModel->aid = m_activity->aid;
        m_activityLikedModel->title = m_activity->title;
        m_activityLikedModel->coverImage = m_activity->coverImage;
        likedList.prepend(m_activityLikedModel);
        m_likedBtn->setImage(platform::Images::named(QStringLiteral("game-liked-red")));
    }
    CacheManager::saveObjectArray(platform::recordList(likedList),
                                  QLatin1String(LMRConstant::KeyActivityLiked));
    LMRAnimateHelper::springWithView(m_likedBtn, 0.5);
    // Like and unlike send the same request; its answer changes nothing.
    HTTPManager::manager(this)->POST(LMRConstant::URLApiUpdateActivityLike(),
                                     Function::commonParameters({{QStringLiteral("aid"), m_activity->aid}}),
                                     [](const ReplyEnvelope&) {});
}

void LMRGameViewController::sharedTap() {
    if (!m_activity) return;
    LMRSharedView* shared = LMRSharedView::instanceLMRSharedView();
    const LMRActivityInfoModel& a = *m_activity;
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
    if (m_commentTextView) m_commentTextView->resignFirstResponder();
}

// ---------------------------------------------------------------------------
// Comment bar

bool LMRGameViewController::textViewShouldBeginEditing() {
    if (Function::login()) return true;
    presentLoginViewController(this);
    return false;
}

void LMRGameViewController::textViewDidChange() {
    showSendView(!m_commentTextView->text().isEmpty());
}

void LMRGameViewController::showSendView(bool show) {
    platform::View* shown = show ? m_sendView : m_actionView;
    platform::View* hidden = show ? m_actionView : m_sendView;
    // Only when the groups change over.
    if (platform::alpha(m_sendView) != (show ? 0.0 : 1.0)) return;
    platform::setAlpha(hidden, 0);
    QPointer<platform::View> target = shown;
    platform::ViewAnimation::animate(
        kGroupFadeMs,
        [target] {
            if (target) platform::setAlpha(target, 1);
        },
        {}, animationContext());
}

void LMRGameViewController::contentSizeChanged(const QSizeF& size) {
    const qreal height = size.height();
    if (height > kBarMaxContentHeight) return; // the text scrolls inside from here on
    const int grown = qRound(m_barHeight + height - m_commentTextView->height() - 5);
    const int barHeight = qMax(kBarHeight, grown);
    if (barHeight == m_barHeight) return;
    m_barHeight = barHeight;
    layoutViews();
}

void LMRGameViewController::keyboardWillShowHide(const QVariantMap& userInfo) {
    if (!isViewLoaded() || !m_collectionView) return;
    const QRect end = userInfo.value(platform::Keyboard::FrameEndKey).toRect();
    const int duration = userInfo.value(platform::Keyboard::DurationKey).toInt();
    const QPoint keyboardTop = view()->mapFrom(view()->window(), end.topLeft());
    const bool up = !end.isEmpty() && keyboardTop.y() < view()->height();
    const int keyboardHeight = up ? end.height() : 0;
    QPointer<LMRGameViewController> self = this;
    platform::ViewAnimation::animate(
        duration, 0, platform::AnimationCurve::EaseInOut,
        [self, keyboardHeight] {
            if (!self || !self->m_collectionView) return;
            self->m_barBottom = keyboardHeight;
            self->layoutViews();
            self->m_collectionView->setContentInset(QMarginsF(0, 0, 0, keyboardHeight));
        },
        {}, animationContext());
}

void LMRGameViewController::sendComment() {
    const QString text = m_commentTextView->text();
    if (Function::empty(text)) return;
    m_sendBtn->setEnabled(false);
    m_sendBtn->setTitle(kSending);
    m_collectionView->thread()->sendText(text);
}

void LMRGameViewController::sendPhotoTap() {
    m_collectionView->thread()->choosePhoto();
}

void LMRGameViewController::sendAnswered(const community::CommentSendOutcome& outcome) {
    if (outcome.photo) {
        // A photo goes without the reply, yet ends it.
        if (outcome.kind == community::CommentSendOutcome::Sent) m_collectionView->setReplyCID(QVariant());
        return;
    }
    switch (outcome.kind) {
    case community::CommentSendOutcome::Sent:
        m_collectionView->setReplyCID(QVariant());
        m_commentTextView->setText(QString());
        m_commentTextView->setPlaceholder(kPlaceholderAfterSend);
        m_commentTextView->resignFirstResponder();
        platform::setAlpha(m_sendView, 0);
        m_sendBtn->setEnabled(true);
        m_sendBtn->setTitle(kSend);
        {
            QPointer<platform::View> actions = m_actionView;
            platform::ViewAnimation::animate(
                kGroupFadeMs,
                [actions] {
                    if (actions) platform::setAlpha(actions, 1);
                },
                {}, animationContext());
        }
        break;
    case community::CommentSendOutcome::Refused: // the thread told the server's reason
        m_sendBtn->setEnabled(true);
        m_sendBtn->setTitle(kSend);
        break;
    case community::CommentSendOutcome::Failed: {
        m_sendBtn->setTitle(kSendFailed);
        QPointer<platform::Button> button = m_sendBtn;
        Function::runBlockAfterDelay(
            kSendFailedSeconds,
            [button] {
                if (!button) return;
                button->setEnabled(true);
                button->setTitle(kSend);
            },
            this);
        break;
    }
    }
}
