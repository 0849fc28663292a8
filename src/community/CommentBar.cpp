#include "CommentBar.h"

#include "platform/Button.h"
#include "platform/GestureRecognizer.h"
#include "platform/ScrollView.h"
#include "platform/TextField.h"
#include "platform/TextView.h"
#include "platform/ViewAnimation.h"
#include "shell/Function.h"
#include "shell/FunctionLogin.h"
#include "shell/Palette.h"

namespace community {

const QString CommentBar::kPlaceholder = QStringLiteral("快来留言吧~");
const QString CommentBar::kSend = QStringLiteral("发送");
const QString CommentBar::kSendingTitle = QStringLiteral("发送中");

namespace {
constexpr int kPhotoSide = 30;
constexpr int kSendWidth = 50;
constexpr int kMargin = 8;
constexpr int kTextInset = 5; // above and below the text view
} // namespace

CommentBar::CommentBar(CommentThread* thread, const Settings& settings, QWidget* screenView)
    : platform::View(screenView), m_thread(thread), m_settings(settings), m_screenView(screenView) {
    setBackgroundColor(palette::ListBackground);

    m_textView = new platform::TextView(this);
    m_textView->setPlaceholder(kPlaceholder);
    m_textView->setCornerRadius(5);
    m_textView->setBorder(0.5, palette::InputBorder);
    m_textView->setContentInset(QMargins(0, -3, 0, 0));
    m_textView->setShouldBeginEditing([this] { return textViewShouldBeginEditing(); });
    // Return sends; no line break is ever inserted.
    m_textView->setReturnKeyHandler([this] { sendComment(); });
    connect(m_textView, &platform::TextView::didChange, this, [this] { textViewDidChange(); });

    if (m_settings.photoButton) {
        m_photoBtn = new platform::Button(this);
        m_photoBtn->setTitle(QStringLiteral("图片"));
        m_photoBtn->setTitleColor(palette::Theme);
        connect(m_photoBtn, &platform::Button::clicked, this, [this] { sendPhotoTap(); });
    }
    m_sendBtn = new platform::Button(this);
    m_sendBtn->setTitle(kSend);
    m_sendBtn->setTitleColor(palette::Theme);
    m_sendBtn->setTitleColor(palette::ButtonBusy, platform::ControlState::Disabled);
    setSendEnabled(false);
    connect(m_sendBtn, &platform::Button::clicked, this, [this] { sendComment(); });

    // While the keyboard is up a tap anywhere on the screen puts it away.
    m_tapGes = new platform::TapGestureRecognizer(
        [this](platform::GestureRecognizer*) {
            if (m_screenView) platform::endEditing(m_screenView);
        },
        this);
    auto& center = platform::NotificationCenter::defaultCenter();
    m_lifetimeObservers = {
        center.addObserver(this, platform::Keyboard::WillShowNotification,
                           [this](const platform::Notification&) {
                               if (m_tapGes && m_screenView && !m_tapGes->view()) m_tapGes->addToView(m_screenView);
                           }),
        center.addObserver(this, platform::Keyboard::WillHideNotification,
                           [this](const platform::Notification&) {
                               if (m_tapGes) m_tapGes->removeFromView();
                           })};

    if (m_thread) connect(m_thread, &CommentThread::sendAnswered, this, &CommentBar::sendAnswered);
    layoutInParent();
}

CommentBar::~CommentBar() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

bool CommentBar::tapToDismissInstalled() const {
    return m_tapGes && m_tapGes->view();
}

void CommentBar::screenWillAppear() {
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto token : std::as_const(m_appearanceObservers))
        center.removeObserver(token);
    const auto handler = [this](const platform::Notification& n) { keyboardWillShowHide(n.userInfo); };
    m_appearanceObservers = {center.addObserver(this, platform::Keyboard::WillShowNotification, handler),
                             center.addObserver(this, platform::Keyboard::WillHideNotification, handler)};
    disconnect(m_contentSizeObservation);
    m_contentSizeObservation = connect(m_textView, &platform::TextView::contentSizeChanged, this,
                                       [this](const QSizeF& size) { contentSizeChanged(size); });
}

void CommentBar::screenWillDisappear() {
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto token : std::as_const(m_appearanceObservers))
        center.removeObserver(token);
    m_appearanceObservers.clear();
    disconnect(m_contentSizeObservation);
}

void CommentBar::layoutInParent() {
    if (!m_screenView) return;
    const int w = m_screenView->width();
    setGeometry(0, m_screenView->height() - m_barBottom - m_barHeight, w, m_barHeight);
    layoutContent();
}

void CommentBar::resizeEvent(QResizeEvent* event) {
    platform::View::resizeEvent(event);
    layoutContent();
}

void CommentBar::layoutContent() {
    const int w = width();
    const int h = height();
    int left = kMargin;
    if (m_photoBtn) {
        m_photoBtn->setGeometry(left, h - (kHeight + kPhotoSide) / 2, kPhotoSide, kPhotoSide);
        left += kPhotoSide + kMargin;
    }
    m_sendBtn->setGeometry(w - kMargin - kSendWidth, h - kHeight + kTextInset, kSendWidth, kHeight - 2 * kTextInset);
    m_textView->setGeometry(left, kTextInset, w - left - 2 * kMargin - kSendWidth, h - 2 * kTextInset);
}

bool CommentBar::textViewShouldBeginEditing() {
    if (Function::login()) return true;
    presentLoginViewController(static_cast<QWidget*>(this));
    return false;
}

void CommentBar::setSendEnabled(bool enabled) {
    m_sendBtn->setEnabled(enabled);
}

void CommentBar::textViewDidChange() {
    if (m_sending) return;
    setSendEnabled(!m_textView->text().isEmpty());
}

void CommentBar::contentSizeChanged(const QSizeF& size) {
    const qreal height = size.height();
    if (height > kMaxContentHeight) return; // the text scrolls inside from here on
    const int grown = qRound(height - m_textView->height() - kTextInset + m_barHeight);
    const int barHeight = qMax(kHeight, grown);
    if (barHeight == m_barHeight) return;
    m_barHeight = barHeight;
    layoutInParent();
}

void CommentBar::keyboardWillShowHide(const QVariantMap& userInfo) {
    if (!m_screenView) return;
    const QRect end = userInfo.value(platform::Keyboard::FrameEndKey).toRect();
    const int duration = userInfo.value(platform::Keyboard::DurationKey).toInt();
    const QPoint keyboardTop = m_screenView->mapFrom(m_screenView->window(), end.topLeft());
    const bool up = !end.isEmpty() && keyboardTop.y() < m_screenView->height();
    const int keyboardHeight = up ? end.height() : 0;
    QPointer<CommentBar> self = this;
    platform::ViewAnimation::animate(
        duration, 0, platform::AnimationCurve::EaseInOut,
        [self, keyboardHeight] {
            if (!self) return;
            self->m_barBottom = keyboardHeight;
            self->layoutInParent();
            if (self->m_list)
                self->m_list->setContentInset(
                    QMarginsF(0, 0, 0, keyboardHeight ? keyboardHeight + kKeyboardGap : 0));
        },
        {}, this);
}

void CommentBar::sendComment() {
    if (!m_thread || Function::empty(m_thread->itemId())) return;
    const QString text = m_textView->text();
    if (Function::empty(text)) return;
    m_textView->resignFirstResponder();
    m_sending = true;
    setSendEnabled(false);
    m_sendBtn->setTitle(kSendingTitle);
    if (!m_thread->sendText(text)) {
        m_sending = false;
        m_sendBtn->setTitle(kSend);
        setSendEnabled(true);
    }
}

void CommentBar::sendPhotoTap() {
    if (m_thread && !Function::empty(m_thread->itemId())) m_thread->choosePhoto();
}

void CommentBar::beginReply(const QString& placeholder) {
    if (!m_textView->becomeFirstResponder()) return;
    m_textView->setText(QString());
    m_textView->setPlaceholder(placeholder);
}

void CommentBar::sendAnswered(const CommentSendOutcome& outcome) {
    if (outcome.photo) return; // the thread's loading view tells how a photo went
    m_sending = false;
    switch (outcome.kind) {
    case CommentSendOutcome::Sent:
        m_textView->setText(QString());
        m_textView->setPlaceholder(kPlaceholder);
        m_sendBtn->setTitle(kSend);
        setSendEnabled(!m_settings.disabledAfterSend);
        if (!m_settings.disabledAfterSend) m_textView->resignFirstResponder();
        break;
    case CommentSendOutcome::Refused:
        m_sendBtn->setTitle(kSend);
        setSendEnabled(true);
        break;
    case CommentSendOutcome::Failed: {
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

} // namespace community
