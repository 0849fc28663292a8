/*
 * Builds the account-application screen: an e-mail field with a line under it and a rounded apply
 * button, placed at fixed offsets below the top bar. The button and the field's return key both
 * call applyTap. applyTap stops when Function::empty judges the address empty or a request is
 * already out; otherwise it greys the button and sends the address. Every answer ends in an alert
 * titled kTitle, and after a failed request the field also takes focus again. m_requestStatus is
 * the shared guard: Loading while waiting, then whatever status FormSubmit reports.
 */
#include "LMRApplyViewController.h"

#include "OriginalsRequests.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "shell/FormSubmit.h"
#include "shell/Function.h"
#include "shell/Palette.h"

namespace {
// Inset on both sides, so the field, the line and the button are each the view's width less 60.
constexpr int kSide = 30;
const QString kTitle = QStringLiteral("申请");
// Shown for a failed request, and for a refusal whose message is blank.
const QString kFailed = QStringLiteral("申请失败，请重试");
// Said for an application the server took without a word of its own.
const QString kTaken = QStringLiteral("申请已提交");
} // namespace

LMRApplyViewController::LMRApplyViewController(QObject* parent) : platform::ViewController(parent) {}

void LMRApplyViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    view()->setPalette(pal);

    m_emailTextField = new platform::TextField(view());
    m_emailTextField->setPlaceholderText(QStringLiteral("邮箱"));
    m_emailTextField->setFont(palette::systemFont(palette::TextSize::Callout));
    m_emailTextField->setTextColor(palette::TextDark);
    // The return key submits just as the button does.
    m_emailTextField->setReturnKeyHandler([this] { applyTap(); });
    auto* line = new platform::View(view());
    line->setBackgroundColor(palette::FieldLine);
    m_fieldLine = line;

    m_applyBtn = new platform::Button(view());
    m_applyBtn->setTitle(QStringLiteral("申请"));
    m_applyBtn->setTitleColor(Qt::white);
    m_applyBtn->setBackgroundColor(palette::RegisterBlue);
    m_applyBtn->setCornerRadius(5);
    m_applyBtn->setFont(palette::systemFont(palette::TextSize::Headline));
    connect(m_applyBtn, &platform::Button::clicked, this, &LMRApplyViewController::applyTap);

    m_tapGes = platform::tapWhileKeyboardShows(
        view(), [this] { didTapAnywhere(); }, this);
    // Places the new widgets at once instead of waiting for the first layout pass.
    viewDidLayoutSubviews();
}

void LMRApplyViewController::viewWillAppear(bool) {
    setTitle(QStringLiteral("申请账号"));
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
    // The field's left text margin is set again on each appearance.
    m_emailTextField->setTextMargins(kFieldSpacer, 0, 0, 0);
}

void LMRApplyViewController::viewDidLayoutSubviews() {
    if (!m_emailTextField) return;
    // Rows hang below the top bar: the field at +30 (44 high), the line at +74 right under it, and
    // the button at +100. With a 64-high bar the button spans 164 to 208.
    const int top = topBarHeight();
    const int inner = view()->width() - 2 * kSide;
    m_emailTextField->setGeometry(kSide, top + 30, inner, 44);
    m_fieldLine->setGeometry(kSide, top + 74, inner, 1);
    m_applyBtn->setGeometry(kSide, top + 100, inner, 44);
}

void LMRApplyViewController::didTapAnywhere() {
    if (m_emailTextField) m_emailTextField->resignFirstResponder();
}

void LMRApplyViewController::applyTap() {
    // A return-key or button call before the view has loaded finds no field and stops here.
    if (!isViewLoaded()) return;
    const QString email = m_emailTextField->text();
    // A repeat tap during a request is dropped.
    if (Function::empty(email) || m_requestStatus == LoadState::Loading) return;
    m_requestStatus = LoadState::Loading;
    m_applyBtn->setBackgroundColor(palette::ButtonBusy);
    QPointer<LMRApplyViewController> self(this);
    // FormSubmit passes the final status to this callback, which stores it and turns the button
    // back to its normal blue.
    const shell::FormSubmit submit(this, [self](LoadState status) {
        self->m_requestStatus = status;
        self->m_applyBtn->setBackgroundColor(palette::RegisterBlue);
    });
    m_emailTextField->resignFirstResponder();

    // An accepted and a refused application both show the server's words;
    // an answer without any says how it went, so no alert comes up empty.
    originals::applyByEmail(
        email, submit.succeeded([self](const QString& message, bool accepted) {
            if (!self) return;
            // Example: a message of "  " gives kTaken when accepted and kFailed when not. Any
            // message that is not blank is shown as it came, untrimmed.
            const QString told = !message.trimmed().isEmpty() ? message : accepted ? kTaken : kFailed;
            platform::AlertController::alert(kTitle, told, QStringLiteral("确定"), {})->show(self->view());
        }),
        submit.failed([self](const requests::Error&) {
            if (!self) return;
            platform::AlertController::alert(kTitle, kFailed, QStringLiteral("确定"), {})->show(self->view());
            // Focus goes back to the field so the address can be corrected and sent again.
            self->m_emailTextField->becomeFirstResponder();
        }));
}
