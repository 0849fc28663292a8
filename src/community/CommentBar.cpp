/*
 * Builds and drives a comment input bar pinned to the bottom of a screen's view: a text view, a
 * send button, an optional photo button, and optionally two button groups that fade into each
 * other. Geometry flows from layoutInParent, which places the bar from m_barBottom and
 * m_barHeight, down to layoutContent or layoutGroups for the children; keyboard notifications and
 * the text's content size change those two fields and run it again. Text and photo sends go to the
 * CommentThread, and its sendAnswered signal drives the button titles, alerts and the photo
 * loading views queued in m_photoSends. Keyboard movement and text growth are followed only
 * between screenWillAppear and screenWillDisappear, while the tap-to-dismiss observers live as
 * long as the bar.
 */
#include "CommentBar.h"

#include "core/Session.h"
#include "platform/base/Images.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/Function.h"
#include "shell/FunctionLogin.h"
#include "shell/LMRCommonLoadingView.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

namespace community {

const QString CommentBar::kPlaceholder = QStringLiteral("快来留言吧~");
const QString CommentBar::kSend = QStringLiteral("发送");
const QString CommentBar::kSendingTitle = QStringLiteral("发送中");
const QString CommentBar::kPhotoSending = QStringLiteral("正在发送");
const QString CommentBar::kPhotoSent = QStringLiteral("发送成功\n(๑•ᴗ•๑)");
const QString CommentBar::kPhotoRefusedFormat = QStringLiteral("%1\n(｡•ˇ‸ˇ•｡)");
const QString CommentBar::kPhotoFailed = QStringLiteral("发送失败\n(｡•ˇ‸ˇ•｡)");

namespace {
constexpr int kPhotoSide = 30;
// Taken off the text's growth: h - (text view height) - 5 + bar height.
constexpr int kGrowthAllowance = 5;
constexpr int kGroupPadding = 4; // inside a button group, at its leading edge
constexpr int kSendInGroupInset = 12;

// Maps the keyboard's end frame from window coordinates into the view and returns its height only
// when that frame is non-empty and its top lies above the view's bottom edge; otherwise it returns
// 0, which is what a hiding keyboard produces. For example, in a view 800 high, an end frame whose
// top maps to 500 gives end.height(), and one whose top maps to 800 gives 0.
int keyboardHeightIn(QWidget* view, const QVariantMap& userInfo) {
    const QRect end = userInfo.value(platform::Keyboard::FrameEndKey).toRect();
    const QPoint keyboardTop = view->mapFrom(view->window(), end.topLeft());
    return !end.isEmpty() && keyboardTop.y() < view->height() ? end.height() : 0;
}
} // namespace

CommentBar::CommentBar(CommentThread* thread, const Settings& settings, QWidget* screenView)
    : platform::View(screenView), m_thread(thread), m_settings(settings), m_screenView(screenView) {
    setBackgroundColor(palette::ListBackground);
    if (m_settings.topLineColor.isValid()) {
        m_topLine = new platform::View(this);
        m_topLine->setBackgroundColor(m_settings.topLineColor);
    }

    m_textView = new platform::TextView(this);
    // Kept apart from the text view's placeholder so showReplyPrompt can restore it once the reply
    // target is cleared.
    m_idlePlaceholder = m_settings.placeholder;
    m_textView->setPlaceholder(m_settings.placeholder);
    m_textView->setCornerRadius(5);
    m_textView->setBorder(0.5, palette::InputBorder);
    m_textView->setContentInset(QMargins(0, -3, 0, 0));
    // Editing can be refused here: textViewShouldBeginEditing may present the login screen instead
    // of letting the text take focus.
    m_textView->setShouldBeginEditing([this] { return textViewShouldBeginEditing(); });
    // Return sends; no line break is ever inserted.
    m_textView->setReturnKeyHandler([this] { sendComment(); });
    connect(m_textView, &platform::TextView::didChange, this, [this] { textViewDidChange(); });

    // With groups the send button lives in m_sendView at alpha 0 until text is typed, and the
    // photo button and screen buttons go into m_actionView.
    if (m_settings.buttonGroups) {
        m_actionView = new platform::View(this);
        m_sendView = new platform::View(this);
        platform::setAlpha(m_sendView, 0);
    }
    if (m_settings.photoButton) {
        m_photoBtn = new platform::Button(m_actionView ? static_cast<QWidget*>(m_actionView) : this);
        if (m_settings.photoImage.isEmpty()) {
            m_photoBtn->setTitle(QStringLiteral("图片"));
            m_photoBtn->setTitleColor(palette::Theme);
        } else {
            m_photoBtn->setImage(platform::Images::named(m_settings.photoImage));
        }
        connect(m_photoBtn, &platform::Button::clicked, this, [this] { sendPhotoTap(); });
        // The photo button is appended first, and addActionButton inserts before it, so it stays
        // last in m_actionButtons.
        if (m_actionView) m_actionButtons << m_photoBtn;
    }
    m_sendBtn = new platform::Button(m_sendView ? static_cast<QWidget*>(m_sendView) : this);
    m_sendBtn->setTitle(kSend);
    m_sendBtn->setTitleColor(palette::Theme);
    m_sendBtn->setTitleColor(palette::ButtonBusy, platform::ControlState::Disabled);
    // Behind its group the send button is ready whenever it shows.
    setSendEnabled(m_settings.buttonGroups);
    connect(m_sendBtn, &platform::Button::clicked, this, [this] { sendComment(); });

    // While the keyboard is up a tap anywhere on the screen puts it away.
    m_tapGes = new platform::TapGestureRecognizer(
        [this](platform::GestureRecognizer*) {
            if (m_screenView) platform::endEditing(m_screenView);
        },
        this);
    // These observers stay registered until the destructor. On show, keyboardWillShow attaches the
    // tap gesture. On hide, the gesture is detached and the cover, if any, is hidden.
    auto& center = platform::NotificationCenter::defaultCenter();
    m_lifetimeObservers = {center.addObserver(this, platform::Keyboard::WillShowNotification,
                                              [this](const platform::Notification&) { keyboardWillShow(); }),
                           center.addObserver(this, platform::Keyboard::WillHideNotification,
                                              [this](const platform::Notification&) {
                                                  if (m_tapGes) m_tapGes->removeFromView();
                                                  if (m_tapCover) m_tapCover->hide();
                                              })};

    if (m_thread) {
        connect(m_thread, &CommentThread::sendAnswered, this, &CommentBar::sendAnswered);
        connect(m_thread, &CommentThread::photoSendStarted, this, &CommentBar::photoSendStarted);
        // Its photo sends will not be answered.
        connect(m_thread, &QObject::destroyed, this, &CommentBar::closePhotoLoadings);
        connect(m_thread, &CommentThread::replyTargetChanged, this, &CommentBar::showReplyPrompt);
        // The enabled state follows the item's visibility, so the bar turns on once the item has
        // loaded and been shown.
        connect(m_thread, &CommentThread::itemShownChanged, this, [this] { setEnabled(acceptsComments()); });
    }
    setEnabled(acceptsComments());
    // Does nothing until a screen view exists; the screen calls it again from its layout pass.
    layoutInParent();
}

CommentBar::~CommentBar() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Loading views are parented to the screen's overlay host, not to the bar, so they must be
    // removed explicitly.
    closePhotoLoadings();
}

bool CommentBar::tapToDismissInstalled() const {
    // True from a keyboard show until the following hide, while the gesture is attached to the
    // screen view or the cover.
    return m_tapGes && m_tapGes->view();
}

void CommentBar::keyboardWillShow() {
    // Repeated will-show notifications, for example when the keyboard changes frame, find the
    // gesture already attached and return here.
    if (!m_tapGes || !m_screenView || m_tapGes->view()) return;
    if (!m_settings.tapCover) {
        m_tapGes->addToView(m_screenView);
        return;
    }
    // The cover is made once as a child of the screen view, and layoutInParent sizes it to the
    // area above the bar. It is raised and then the bar is raised over it, so the bar itself still
    // takes taps.
    if (!m_tapCover) {
        m_tapCover = new platform::View(m_screenView);
        m_tapCover->setBackgroundColor(Qt::transparent);
    }
    m_tapGes->addToView(m_tapCover);
    layoutInParent();
    m_tapCover->show();
    m_tapCover->raise();
    raise();
}

platform::Button* CommentBar::addActionButton(const QString& image) {
    // Returns null without button groups, where there is no action group to hold the button.
    if (!m_actionView) return nullptr;
    auto* button = new platform::Button(m_actionView);
    button->setImage(platform::Images::named(image));
    // Inserts just before the photo button when there is one. For example, [photo] becomes [a,
    // photo], then [a, b, photo]; without a photo button new buttons are appended.
    m_actionButtons.insert(m_photoBtn ? m_actionButtons.size() - 1 : m_actionButtons.size(), button);
    layoutContent();
    return button;
}

void CommentBar::screenWillAppear() {
    auto& center = platform::NotificationCenter::defaultCenter();
    // Tokens from an earlier appearance are removed first, so appearing twice does not run the
    // handler twice.
    for (auto token : std::as_const(m_appearanceObservers))
        center.removeObserver(token);
    // Show and hide share one handler, because keyboardHeightIn yields 0 for a hiding keyboard.
    const auto handler = [this](const platform::Notification& n) { keyboardWillShowHide(n.userInfo); };
    m_appearanceObservers = {center.addObserver(this, platform::Keyboard::WillShowNotification, handler),
                             center.addObserver(this, platform::Keyboard::WillHideNotification, handler)};
    // The previous connection is dropped before reconnecting, for the same reason as the tokens
    // above.
    disconnect(m_contentSizeObservation);
    m_contentSizeObservation = connect(m_textView, &platform::TextView::contentSizeChanged, this,
                                       [this](const QSizeF& size) { contentSizeChanged(size); });
}

void CommentBar::screenWillDisappear() {
    auto& center = platform::NotificationCenter::defaultCenter();
    // Only the appearance observers go; the lifetime ones that manage the tap-to-dismiss stay.
    for (auto token : std::as_const(m_appearanceObservers))
        center.removeObserver(token);
    m_appearanceObservers.clear();
    disconnect(m_contentSizeObservation);
}

void CommentBar::layoutInParent() {
    if (!m_screenView) return;
    const int w = m_screenView->width();
    // For a screen 800 high, a keyboard of 300 and a bar of 44, top is 800 − 300 − 44 = 456, and
    // the cover spans 0 to 456. qMax keeps the cover's height from going negative when the bar
    // reaches past the top.
    const int top = m_screenView->height() - m_barBottom - m_barHeight;
    setGeometry(0, top, w, m_barHeight);
    if (m_tapCover) m_tapCover->setGeometry(0, 0, w, qMax(0, top));
    layoutContent();
}

void CommentBar::resizeEvent(QResizeEvent* event) {
    platform::View::resizeEvent(event);
    layoutContent();
}

void CommentBar::layoutContent() {
    const int w = width();
    const int h = height();
    const int margin = m_settings.margin;
    const int textMargin = m_settings.textMargin;
    if (m_topLine) m_topLine->setGeometry(0, 0, w, 1);
    // With groups the layout is entirely different and handled by layoutGroups.
    if (m_actionView) {
        layoutGroups();
        return;
    }
    int left = margin;
    if (m_photoBtn) {
        // The photo button is centred in the bottom 44-point row, not in the whole bar, so it
        // stays down as the bar grows. For h = 44 its y is 44 − 37 = 7.
        m_photoBtn->setGeometry(left, h - (kHeight + kPhotoSide) / 2, kPhotoSide, kPhotoSide);
        left += kPhotoSide + margin;
    }
    const int sendWidth = m_settings.sendWidth;
    // The send button is tied to the bottom row as well. With the defaults, y = h − 39 and its
    // height is 34.
    m_sendBtn->setGeometry(w - margin - sendWidth, h - kHeight + textMargin, sendWidth,
                           kHeight - 2 * textMargin);
    // The text fills what is left. For example, with w = 375 and a photo button, left = 46 and the
    // width is 375 − 46 − 16 − 50 = 263.
    m_textView->setGeometry(left, textMargin, w - left - 2 * margin - sendWidth, h - 2 * textMargin);
}

// The groups share the trailing end at the bar's full height, one action
// button wide each plus some padding; the text ends where they begin.
void CommentBar::layoutGroups() {
    const int h = height();
    // Both groups get the same rect, so they overlap and only alpha decides which one shows. For
    // two action buttons the width is 72 + 8 = 80.
    const int groupWidth = int(m_actionButtons.size()) * kActionSide + 2 * kGroupPadding;
    const int groupX = width() - groupWidth;
    const QRect group(groupX, 0, groupWidth, h);
    m_actionView->setGeometry(group);
    m_sendView->setGeometry(group);
    // Unlike layoutContent, the buttons are centred in the full bar height.
    const int y = (h - kActionSide) / 2;
    for (int i = 0; i < m_actionButtons.size(); ++i)
        m_actionButtons[i]->setGeometry(kGroupPadding + i * kActionSide, y, kActionSide, kActionSide);
    // The send button starts 12 points into the group. For an 80-wide group its width is 80 − 12 −
    // 8 = 60.
    m_sendBtn->setGeometry(kSendInGroupInset, y, groupWidth - kSendInGroupInset - 2 * kGroupPadding,
                           kActionSide);
    // The text runs right up to the group's leading edge, with no margin in between.
    m_textView->setGeometry(m_settings.margin, m_settings.textMargin, groupX - m_settings.margin,
                            h - 2 * m_settings.textMargin);
}

bool CommentBar::acceptsComments() const {
    // Needs a live thread, a shown item and an item id that Function::empty does not treat as
    // empty.
    return m_thread && m_thread->itemShown() && !Function::empty(m_thread->itemId());
}

bool CommentBar::textViewShouldBeginEditing() {
    if (!acceptsComments()) return false;
    if (Session::anyoneSignedIn()) return true;
    // For someone not signed in, editing is refused and the login screen is shown instead; they
    // must tap the text again after signing in.
    presentLoginViewController(static_cast<QWidget*>(this));
    return false;
}

void CommentBar::setSendEnabled(bool enabled) {
    // The colour override applies only when activeSendColor is set; otherwise the disabled-state
    // colour set in the constructor is used.
    m_sendBtn->setEnabled(enabled);
    if (m_settings.activeSendColor.isValid())
        m_sendBtn->setTitleColor(enabled ? m_settings.activeSendColor : m_settings.idleSendColor);
}

void CommentBar::textViewDidChange() {
    const bool any = !m_textView->text().isEmpty();
    // With groups, the text only switches which group shows; the send button's enabled state is
    // left alone.
    if (m_settings.buttonGroups) {
        showSendGroup(any);
        return;
    }
    // While a send is in flight, typing does not re-enable the button.
    if (m_sending) return;
    setSendEnabled(any);
}

void CommentBar::showSendGroup(bool show) {
    if (!m_sendView) return;
    // Only when the groups change over.
    if (platform::alpha(m_sendView) != (show ? 0.0 : 1.0)) return;
    // The outgoing group vanishes at once and the incoming one fades in over kGroupFadeMs. The
    // QPointer skips the fade if that view is gone by then.
    platform::setAlpha(show ? m_actionView : m_sendView, 0);
    QPointer<platform::View> shown = show ? m_sendView : m_actionView;
    platform::ViewAnimation::animate(
        kGroupFadeMs,
        [shown] {
            if (shown) platform::setAlpha(shown, 1);
        },
        {}, this);
}

void CommentBar::contentSizeChanged(const QSizeF& size) {
    if (!m_settings.growsWithText) return;
    const qreal height = size.height();
    if (height > kMaxContentHeight) return; // the text scrolls inside from here on
    // The bar grows by as much as the content outgrows the text view. For example, with the bar at
    // 44 and the text view 34 high, content of 52 gives 52 − 34 − 5 + 44 = 57.
    const int grown = qRound(height - m_textView->height() - kGrowthAllowance + m_barHeight);
    const int barHeight = qMax(kHeight, grown);
    // Skips the relayout when the height has not changed; heights below kHeight clamp to it.
    if (barHeight == m_barHeight) return;
    m_barHeight = barHeight;
    layoutInParent();
}

void CommentBar::keyboardWillShowHide(const QVariantMap& userInfo) {
    if (!m_screenView) return;
    const int keyboardHeight = keyboardHeightIn(m_screenView, userInfo);
    const int duration = userInfo.value(platform::Keyboard::DurationKey).toInt();
    const auto curve = platform::AnimationCurve(userInfo.value(platform::Keyboard::CurveKey).toInt());
    const int gap = m_settings.keyboardGap;
    QPointer<CommentBar> self = this;
    // Uses the keyboard's own duration and curve, so the bar moves together with the keyboard.
    platform::ViewAnimation::animate(
        duration, 0, curve,
        [self, keyboardHeight, gap] {
            if (!self) return;
            self->m_barBottom = keyboardHeight;
            self->layoutInParent();
            if (self->m_list)
                self->m_list->setContentInset(QMarginsF(0, 0, 0, keyboardHeight ? keyboardHeight + gap : 0));
        },
        {}, this);
    emit keyboardWillMove(keyboardHeight);
}

void CommentBar::sendComment() {
    // When this check passes m_thread is non-null, which the sendText call below relies on.
    if (!acceptsComments()) return;
    const QString text = m_textView->text();
    if (Function::empty(text)) return;
    if (m_settings.endEditingOnSend) m_textView->resignFirstResponder();
    // The button is disabled and retitled before the thread is called. The answer arrives through
    // sendAnswered; a false return from sendText means the send did not start, and the button is
    // restored at once.
    m_sending = true;
    setSendEnabled(false);
    m_sendBtn->setTitle(m_settings.sendingTitle);
    if (!m_thread->sendText(text)) {
        m_sending = false;
        m_sendBtn->setTitle(kSend);
        setSendEnabled(true);
    }
}

void CommentBar::sendPhotoTap() {
    if (acceptsComments()) m_thread->choosePhoto();
}

bool CommentBar::beginReply(const QString& placeholder) {
    // The text is cleared and the placeholder changed only after the focus succeeds, so a refused
    // focus leaves the draft intact.
    if (!acceptsComments() || !m_textView->becomeFirstResponder()) return false;
    m_textView->setText(QString());
    m_textView->setPlaceholder(placeholder);
    return true;
}

void CommentBar::showReplyPrompt() {
    if (!m_thread) return;
    // An empty reply target restores the idle placeholder. A target without a prompt leaves the
    // current placeholder unchanged.
    if (Function::empty(m_thread->replyTarget()))
        m_textView->setPlaceholder(m_idlePlaceholder);
    else if (!m_thread->replyPrompt().isEmpty())
        m_textView->setPlaceholder(m_thread->replyPrompt());
}

void CommentBar::sendAnswered(const CommentSendOutcome& outcome) {
    // Photo answers never touch m_sending, so they cannot end a text send in flight.
    if (outcome.photo) {
        photoAnswered(outcome);
        return;
    }
    m_sending = false;
    switch (outcome.kind) {
    case CommentSendOutcome::Sent:
        m_textView->setText(QString());
        // From here on the idle placeholder is kPlaceholder, whatever the Settings gave.
        m_idlePlaceholder = kPlaceholder;
        m_textView->setPlaceholder(kPlaceholder);
        showAnswerTitle(m_settings.sentTitle);
        // With disabledAfterSend the keyboard stays and the button waits for new text; without it
        // the button is enabled and editing ends.
        setSendEnabled(!m_settings.disabledAfterSend);
        if (!m_settings.disabledAfterSend) m_textView->resignFirstResponder();
        // Brings back the action group when groups are used; without groups m_sendView is null and
        // this does nothing.
        showSendGroup(false);
        break;
    case CommentSendOutcome::Refused:
        shell::okAlert(outcome.msg.isEmpty() ? QStringLiteral("发送失败") : outcome.msg, m_screenView);
        showAnswerTitle(m_settings.refusedTitle);
        setSendEnabled(true);
        break;
    case CommentSendOutcome::Failed: {
        // The button stays disabled while failedTitle shows, for kFailedSeconds. It is restored
        // afterwards only if the bar still exists and no new send has started in the meantime.
        m_sendBtn->setTitle(m_settings.failedTitle);
        QPointer<CommentBar> self = this;
        Function::runBlockAfterDelay(
            kFailedSeconds,
            [self] {
                if (!self || self->m_sending) return;
                self->m_sendBtn->setTitle(kSend);
                self->setSendEnabled(true);
            },
            this);
        break;
    }
    }
}

void CommentBar::showAnswerTitle(const QString& title) {
    // An empty title means the plain send title is shown at once, with no delayed reset.
    if (title.isEmpty()) {
        m_sendBtn->setTitle(kSend);
        return;
    }
    m_sendBtn->setTitle(title);
    QPointer<CommentBar> self = this;
    Function::runBlockAfterDelay(
        kFailedSeconds,
        [self] {
            // A send started during the delay keeps its sending title.
            if (self && !self->m_sending) self->m_sendBtn->setTitle(kSend);
        },
        this);
}

// Picks the widest view that covers the screen: the navigation controller's view, then the screen
// controller's own view, then the window. It returns null without a screen view, and then no
// loading view is shown.
QWidget* CommentBar::overlayHost() const {
    if (!m_screenView) return nullptr;
    if (platform::ViewController* screen = Function::viewController(m_screenView)) {
        if (platform::NavigationController* nav = screen->navigationController()) return nav->view();
        return screen->view();
    }
    return m_screenView->window();
}

void CommentBar::photoSendStarted() {
    // Each start queues a record. The loading view appears after kPhotoLoadingDelay unless the
    // answer came first, so quick answers never flash one.
    auto send = std::make_shared<PhotoSend>();
    send->host = overlayHost();
    m_photoSends.append(send);
    Function::runBlockAfterDelay(
        kPhotoLoadingDelay,
        [this, send] {
            if (!send->answered) showPhotoLoading(*send);
        },
        this);
}

void CommentBar::showPhotoLoading(PhotoSend& send) {
    // Called both by the delayed block and by photoAnswered, so the shown flag keeps it from
    // showing twice. Without a host nothing is shown.
    if (send.shown || !send.host) return;
    send.shown = true;
    send.loading = LMRCommonLoadingView::instanceCommonLoadingView();
    send.loading->setParent(send.host);
    send.loading->show(kPhotoSending);
    // Pointers to loading views that have already been destroyed are dropped before the new one is
    // recorded.
    m_photoLoadings.removeAll(nullptr);
    m_photoLoadings.append(send.loading);
}

void CommentBar::photoAnswered(const CommentSendOutcome& outcome) {
    // An answer with no recorded start is ignored.
    if (m_photoSends.isEmpty()) return;
    // The loading views look alike: the oldest send takes the answer.
    const std::shared_ptr<PhotoSend> send = m_photoSends.takeFirst();
    // Marking the send answered first stops its pending delayed block. Then, if the view was never
    // shown, it is shown now, so that hide has a view to close.
    send->answered = true;
    showPhotoLoading(*send);
    // No host meant no loading view, and there is nothing to report on.
    if (!send->loading) return;
    switch (outcome.kind) {
    case CommentSendOutcome::Sent:
        send->loading->hide(kPhotoSent);
        break;
    case CommentSendOutcome::Refused:
        // Without the server's reason (a confirmation without its comment
        // too) it says what a failure says.
        send->loading->hide(outcome.msg.isEmpty() ? kPhotoFailed : kPhotoRefusedFormat.arg(outcome.msg));
        break;
    case CommentSendOutcome::Failed:
        send->loading->hide(kPhotoFailed);
        break;
    }
}

void CommentBar::closePhotoLoadings() {
    // A loading view over the screen would otherwise stay there for good.
    for (const auto& send : std::as_const(m_photoSends))
        send->answered = true;
    m_photoSends.clear();
    for (const auto& loading : std::as_const(m_photoLoadings))
        if (loading) loading->removeFromSuperview();
    m_photoLoadings.clear();
}

} // namespace community
