/*
 * Shows a feedback form with an e-mail field and a free-text view, and submits both to the
 * service. viewDidLoad builds the inputs and a keyboard-dismissing tap. viewWillAppear rebuilds
 * the "提交" bar item and a spinning bar item. sendTap shakes any empty input red and swaps "提交" for
 * the spinner, which blocks a second send, then calls accounts::feedback. Success shows an alert
 * whose button pops the screen; failure puts "提交" back and shows the reason. Focusing an input
 * returns its border to grey: the e-mail field through the event filter, the text view through
 * didBeginEditing.
 */
#include "LMRFeedbackViewController.h"

#include "AccountRequests.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/FormSubmit.h"
#include "shell/Function.h"
#include "shell/Palette.h"

#include <QEvent>
#include <QLoggingCategory>

// Category under which the failure handler in sendTap logs failed feedback requests.
Q_LOGGING_CATEGORY(lcFeedback, "lumora.accounts.feedback")

LMRFeedbackViewController::LMRFeedbackViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

LMRFeedbackViewController::~LMRFeedbackViewController() {
    // Drops any registration with the default notification center before the controller is gone.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void LMRFeedbackViewController::viewDidLoad() {
    setTitle(QStringLiteral("反馈建议"));
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Window, palette::ListBackground);
    view()->setPalette(pal);
    view()->setAutoFillBackground(true);

    // The event filter installed below lets eventFilter see this field's FocusIn and clear a red
    // error border.
    m_emailTextField = new platform::TextField(view());
    m_emailTextField->setPlaceholderText(QStringLiteral("你的邮箱"));
    m_emailTextField->setFont(palette::systemFont(palette::TextSize::Callout));
    m_emailTextField->setCornerRadius(5);
    m_emailTextField->setBorder(0.5, palette::InputBorder);
    m_emailTextField->installEventFilter(this);

    m_feedbackTextView = new platform::TextView(view());
    m_feedbackTextView->setPlaceholder(QStringLiteral("请写下你的意见或建议"));
    m_feedbackTextView->setFont(palette::systemFont(palette::TextSize::Callout));
    m_feedbackTextView->setBackgroundColor(Qt::white);
    m_feedbackTextView->setCornerRadius(5);
    m_feedbackTextView->setBorder(0.5, palette::InputBorder);
    // The text view reports editing through a signal, so it needs no event filter to have its
    // error border cleared.
    connect(m_feedbackTextView, &platform::TextView::didBeginEditing, this,
            [this] { errorCancel(m_feedbackTextView); });

    // The recogniser calls didTapAnywhere, which takes focus from both inputs.
    m_tapGes = platform::tapWhileKeyboardShows(
        view(), [this] { didTapAnywhere(); }, this);
    // Lays the new inputs out at once instead of waiting for the next layout pass.
    viewDidLayoutSubviews();
}

void LMRFeedbackViewController::viewWillAppear(bool animated) {
    // This runs on every appearance, so the previous pair of items is released before a fresh pair
    // is made; otherwise items would pile up as children of the controller.
    if (m_sendItem) m_sendItem->deleteLater();
    if (m_activityItem) m_activityItem->deleteLater();
    m_sendItem = new platform::BarButtonItem(
        QStringLiteral("提交"), [this] { sendTap(); }, this);
    navigationItem()->setRightBarButtonItem(m_sendItem);
    // Started now, so it is already spinning when sendTap swaps it into the bar.
    auto* spinner = new platform::ActivityIndicatorView(platform::ActivityIndicatorView::Style::Gray);
    spinner->startAnimating();
    m_activityItem = new platform::BarButtonItem(spinner, this);
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

void LMRFeedbackViewController::viewDidLayoutSubviews() {
    // Inputs exist only after viewDidLoad; a layout pass before that has nothing to place.
    if (!m_emailTextField) return;
    const int top = topBarHeight();
    const int w = view()->width();
    // With a width of 375 and a top bar of 64, the field is at (15, 79, 345, 40) and the text view
    // at (15, 134, 345, 200), leaving a 15 pt gap below the field.
    m_emailTextField->setGeometry(15, top + 15, w - 30, 40);
    m_feedbackTextView->setGeometry(15, top + 70, w - 30, 200);
}

bool LMRFeedbackViewController::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the field's own destruction sends it events, and a
    // QPointer compared with it then names an object no longer a TextField.
    if (event->type() == QEvent::FocusIn && watched == m_emailTextField) errorCancel(m_emailTextField);
    return platform::ViewController::eventFilter(watched, event);
}

void LMRFeedbackViewController::setBorder(QWidget* input, qreal width, const QColor& color) {
    // TextField and TextView each have their own setBorder, so the widget type picks the call; any
    // other widget is left unchanged.
    if (auto* field = qobject_cast<platform::TextField*>(input))
        field->setBorder(width, color);
    else if (auto* text = qobject_cast<platform::TextView*>(input))
        text->setBorder(width, color);
}

// Gives 0 for a null pointer or a widget of another type, since qobject_cast then yields null.
qreal LMRFeedbackViewController::borderWidth(const QWidget* input) {
    if (auto* field = qobject_cast<const platform::TextField*>(input)) return field->borderWidth();
    if (auto* text = qobject_cast<const platform::TextView*>(input)) return text->borderWidth();
    return 0;
}

// Gives an invalid, default-constructed QColor for a null pointer or a widget of another type.
QColor LMRFeedbackViewController::borderColor(const QWidget* input) {
    if (auto* field = qobject_cast<const platform::TextField*>(input)) return field->borderColor();
    if (auto* text = qobject_cast<const platform::TextView*>(input)) return text->borderColor();
    return {};
}

void LMRFeedbackViewController::errorAnimation(QWidget* input) {
    if (!input) return;
    setBorder(input, 1, palette::InputError);
    // Three equal steps: 3 pt left, 3 pt right of the start, back.
    const QRect start = platform::frame(input);
    // Guarded pointer: each animation step runs later, and it must skip a widget destroyed in the
    // meantime.
    QPointer<QWidget> target(input);
    // With kShakeMs at 150, each of the three steps lasts 50 ms. The last step takes kShakeMs
    // minus two steps, so any remainder of the division by 3 goes there and the total stays
    // kShakeMs.
    const int step = kShakeMs / 3;
    // Makes one closure per target frame. The closure moves the widget only while it still exists.
    const auto moveTo = [target](const QRect& frame) {
        return [target, frame] {
            if (target) platform::setFrame(target, frame);
        };
    };
    using platform::ViewAnimation;
    // Each step starts from the completion of the one before, which ignores its finished flag:
    // left 3 pt, then right 3 pt, then back to the start frame.
    ViewAnimation::animate(
        step, 0, platform::AnimationCurve::EaseInOut, moveTo(start.translated(-3, 0)),
        [=](bool) {
            ViewAnimation::animate(
                step, 0, platform::AnimationCurve::EaseInOut, moveTo(start.translated(3, 0)),
                [=](bool) {
                    ViewAnimation::animate(kShakeMs - 2 * step, 0, platform::AnimationCurve::EaseInOut,
                                           moveTo(start));
                },
                target);
        },
        target);
}

void LMRFeedbackViewController::errorCancel(QWidget* input) {
    // Only the border is reset; a shake that is already running goes on to its end.
    setBorder(input, 0.5, palette::InputBorder);
}

void LMRFeedbackViewController::didTapAnywhere() {
    // Both are guarded pointers, and this can run before the inputs exist or after they are gone.
    if (m_emailTextField) m_emailTextField->resignFirstResponder();
    if (m_feedbackTextView) m_feedbackTextView->resignFirstResponder();
}

void LMRFeedbackViewController::sendTap() {
    // Both inputs are created in viewDidLoad, and the code below uses them without checking.
    if (!isViewLoaded()) return;
    // Takes focus from both inputs first, so the keyboard is down before any shake or alert.
    didTapAnywhere();
    const QString mail = m_emailTextField->text();
    const QString content = m_feedbackTextView->text();
    // Both empty checks run before the return below, so an empty e-mail and an empty text shake
    // together.
    if (Function::empty(mail)) errorAnimation(m_emailTextField);
    if (Function::empty(content)) errorAnimation(m_feedbackTextView);
    if (Function::empty(mail) || Function::empty(content)) return;
    // The spinner stands in for "提交" until the answer: no second request.
    if (navigationItem()->rightBarButtonItem() == m_activityItem) return;
    navigationItem()->setRightBarButtonItem(m_activityItem);

    // The spinner is the wait: a success leaves it, as the screen goes.
    const shell::FormSubmit submit(this, shell::FormSubmit::ShownByForm());
    // Success goes to alertSuccess. A failure is logged under lcFeedback and then shown by
    // alertError.
    accounts::feedback(mail, content, submit.succeeded([this] { alertSuccess(); }),
                       submit.failed(lcFeedback, "feedback failed:",
                                     [this](const requests::Error& error) { alertError(error); }),
                       this);
}

void LMRFeedbackViewController::alertSuccess() {
    // The alert's button may be tapped after the screen is gone, so the handler holds a guarded
    // pointer rather than this.
    QPointer<LMRFeedbackViewController> self(this);
    platform::AlertController::alert(QStringLiteral("感谢"), QStringLiteral("成功提交反馈"),
                                     QStringLiteral("确定"), {}, [self](int) { Function::popSoon(self); })
        ->show(view());
}

void LMRFeedbackViewController::alertError(const requests::Error& why) {
    // Takes the spinner out of the bar again, which also reopens the guard in sendTap so the user
    // can resend.
    navigationItem()->setRightBarButtonItem(m_sendItem);
    // If the error carries no text of its own, the fixed retry message is shown.
    platform::AlertController::alert(QStringLiteral("Oh"), why.text(QStringLiteral("提交失败，请重新尝试")),
                                     QStringLiteral("确定"), {})
        ->show(view());
}
