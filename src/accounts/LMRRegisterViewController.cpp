/*
 * Builds an e-mail and password registration form with fixed geometry below the top bar.
 * viewDidLoad creates the two fields, their separator lines, a password hint, the register button
 * and the agreement link. viewDidLayoutSubviews places them, and registerTap validates, shows a
 * window loading view and sends the request. Success goes on to completeLogin with that loading
 * view, and failure shows the error in it. m_requestStatus and the register button's colour track
 * whether a request is in flight.
 */
#include "LMRRegisterViewController.h"

#include "AccountRequests.h"
#include "LMRUserAgreementViewController.h"
#include "SignIn.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/View.h"
#include "shell/FormSubmit.h"
#include "shell/Function.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/Palette.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEmailRegister, "lumora.accounts.register.email")

namespace {
// Left and right margin for every row: the form is 2 × 30 narrower than the view.
constexpr int kRegisterSide = 30;
}

LMRRegisterViewController::LMRRegisterViewController(QObject* parent) : platform::ViewController(parent) {}

LMRRegisterViewController::~LMRRegisterViewController() {
    // Drops any notification-center observations registered under this object, so none is
    // delivered to a destroyed controller.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void LMRRegisterViewController::viewDidLoad() {
    setTitle(QStringLiteral("注册"));
    view()->setAutoFillBackground(true);
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    view()->setPalette(pal);

    // Each call adds one separator line to m_fieldLines. The email field is built first, so layout
    // finds its line at index 0 and the password's line at index 1.
    const auto field = [this](const QString& placeholder) {
        auto* f = new platform::TextField(view());
        f->setPlaceholderText(placeholder);
        f->setFont(palette::systemFont(palette::TextSize::Callout));
        f->setTextColor(palette::TextDark);
        // A 15 left margin, which the password hint matches in layout so their text lines up.
        f->setTextMargins(15, 0, 0, 0);
        auto* line = new platform::View(view());
        line->setBackgroundColor(palette::FieldLine);
        m_fieldLines << line;
        return f;
    };
    m_emailTextField = field(QStringLiteral("邮箱"));
    m_passwordTextField = field(QStringLiteral("密码"));
    m_passwordTextField->setSecureTextEntry(true);
    m_emailTextField->setReturnKeyHandler([this] { m_passwordTextField->becomeFirstResponder(); });
    // Return on the password field submits, through the same checks as the button.
    m_passwordTextField->setReturnKeyHandler([this] { registerTap(); });

    m_passwordTipLabel = new platform::Label(QStringLiteral("密码需大于5位数"), view());
    m_passwordTipLabel->setFont(palette::systemFont(palette::TextSize::Caption));
    m_passwordTipLabel->setTextColor(palette::TipGrey);

    m_registerBtn = new platform::Button(view());
    m_registerBtn->setTitle(QStringLiteral("注册"));
    m_registerBtn->setTitleColor(Qt::white);
    m_registerBtn->setBackgroundColor(palette::RegisterBlue);
    m_registerBtn->setCornerRadius(5);
    m_registerBtn->setFont(palette::systemFont(palette::TextSize::Headline));
    m_userAgreementBtn = new platform::Button(view());
    m_userAgreementBtn->setTitle(QStringLiteral("注册代表同意《用户协议》"));
    m_userAgreementBtn->setTitleColor(palette::Theme);
    m_userAgreementBtn->setFont(palette::systemFont(palette::TextSize::Body));
    connect(m_registerBtn, &platform::Button::clicked, this, &LMRRegisterViewController::registerTap);
    connect(m_userAgreementBtn, &platform::Button::clicked, this,
            &LMRRegisterViewController::userAgreementTap);

    // The tap handler is installed only while the keyboard is showing, and it dismisses both
    // fields.
    m_tapGes = platform::tapWhileKeyboardShows(
        view(), [this] { didTapAnywhere(); }, this);
    viewDidLayoutSubviews();
}

void LMRRegisterViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void LMRRegisterViewController::viewDidLayoutSubviews() {
    // The email field is the first widget viewDidLoad creates, so a null pointer here means the
    // views are not built yet.
    if (!m_emailTextField) return;
    const int top = topBarHeight();
    // For example, a 375-wide view gives inner = 315, placed from x = 30 to x = 345.
    const int inner = view()->width() - 2 * kRegisterSide;
    m_emailTextField->setGeometry(kRegisterSide, top + 30, inner, 44);
    // Each line sits just below its 44-high field: the field at top + 30 ends at top + 74.
    m_fieldLines[0]->setGeometry(kRegisterSide, top + 74, inner, 1);
    m_passwordTextField->setGeometry(kRegisterSide, top + 84, inner, 44);
    m_fieldLines[1]->setGeometry(kRegisterSide, top + 128, inner, 1);
    m_passwordTipLabel->setGeometry(kRegisterSide + 15, top + 134, inner - 15, 18);
    m_registerBtn->setGeometry(kRegisterSide, top + 172, inner, 44);
    m_userAgreementBtn->setGeometry(kRegisterSide, top + 230, inner, 30);
}

void LMRRegisterViewController::didTapAnywhere() {
    if (m_emailTextField) m_emailTextField->resignFirstResponder();
    if (m_passwordTextField) m_passwordTextField->resignFirstResponder();
}

void LMRRegisterViewController::userAgreementTap() {
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(new LMRUserAgreementViewController, true);
}

void LMRRegisterViewController::registerTap() {
    if (!isViewLoaded()) return;
    const QString email = m_emailTextField->text();
    const QString password = m_passwordTextField->text();
    // Each tap first restores the button's idle look. The background goes back to blue only when
    // no request is running, so a tap during Loading keeps the busy colour.
    m_registerBtn->setTitleColor(Qt::white);
    if (m_requestStatus != LoadState::Loading) m_registerBtn->setBackgroundColor(palette::RegisterBlue);
    // Empty input returns silently, with no hint and no alert.
    if (Function::empty(email) || Function::empty(password)) return;
    if (m_requestStatus == LoadState::Loading) return;
    // Five characters or fewer turns the hint red, for example "abcde". The hint goes back to grey
    // once a valid submission starts.
    if (password.size() <= 5) {
        m_passwordTipLabel->setTextColor(palette::TipRed);
        return;
    }

    // Shared loading view, tracked weakly so the callbacks can tell when it has gone. It is
    // attached to the navigation controller's view when there is one, so it covers the whole
    // stack.
    QPointer<LMRWindowLoadingView> loading = LMRWindowLoadingView::instanceWindowLoadingView();
    loading->setParent(navigationController() ? navigationController()->view() : view());
    loading->show(QStringLiteral("正在注册"));
    m_passwordTipLabel->setTextColor(palette::TipGrey);
    m_registerBtn->setBackgroundColor(palette::ButtonBusy);
    m_requestStatus = LoadState::Loading;
    // No context: an accepted registration signs in even after the screen has gone.
    QPointer<LMRRegisterViewController> self(this);
    // Runs on completion either way, setting the final status and restoring the button's blue.
    const shell::FormSubmit submit(this, [self](LoadState status) {
        self->m_requestStatus = status;
        self->m_registerBtn->setBackgroundColor(palette::RegisterBlue);
    });
    // Dismisses the keyboard before the request starts.
    didTapAnywhere();
    accounts::emailRegister(
        email, password, submit.succeeded([self, loading](const LMRUserInfoModelPtr& user) {
            // The loading view is passed on to completeLogin, and the channel argument is left
            // empty.
            accounts::completeLogin(user, self, QString(), loading);
        }),
        submit.failed(lcEmailRegister, "registration failed:", [loading](const requests::Error& error) {
            // The server's own error text is used when it has one, and the fallback text
            // otherwise.
            if (loading) loading->hideFailure(error.text(QStringLiteral("注册失败，请重试")));
        }));
}
