/*
 * Takes a user through password recovery in two screens. The first screen picks phone or e-mail,
 * which sets m_type, the tab colours and the placeholder. It asks LMRVerificationCode for a code
 * and enables "下一步" once both the identity and the code are filled. "下一步" hands identity, code and
 * type to a newly pushed LMRModPasswordViewController. The second screen takes the new password
 * twice and enables "提交" only when both entries match and are non-empty. Its comitTap calls
 * accounts::findPassword, with m_requestStatus refusing a second request while one is loading;
 * success shows the server's message and returns to the root screen.
 */
#include "LMRFindPasswordViewController.h"

#include "AccountRequests.h"
#include "LMRVerificationCode.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/View.h"
#include "shell/FormSubmit.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QLoggingCategory>

// Category under which comitTap logs failed reset requests.
Q_LOGGING_CATEGORY(lcRecovery, "lumora.accounts.recovery")

namespace {

// Centres a 300-wide column: a width of 375 gives x 37. A width under 300 gives a negative x, so
// the column starts left of the view.
int originX(int width) {
    return (width - 300) / 2;
}

// The white page under the inputs; a tap on it ends editing.
platform::View* page(QWidget* parent) {
    auto* v = new platform::View(parent);
    v->setBackgroundColor(Qt::white);
    return v;
}

platform::View* separator(QWidget* parent) {
    auto* line = new platform::View(parent);
    line->setBackgroundColor(palette::RecoverySeparator);
    return line;
}

void enableWhen(platform::Button* b, bool enabled) {
    // Colour and enabled state change together, so the button looks blue only when it can be
    // pressed.
    b->setBackgroundColor(enabled ? palette::FormBlue : palette::FormGrey);
    b->setEnabled(enabled);
}

} // namespace

// ------------------------------------------------------------ first step

LMRFindPasswordViewController::LMRFindPasswordViewController(QObject* parent)
    : platform::ViewController(parent) {}

void LMRFindPasswordViewController::viewDidLoad() {
    setTitle(QStringLiteral("忘记密码"));
    m_bgView = page(view());
    // Starts orange, matching the default m_type of "phone".
    m_zxBtn = shell::button({.parent = m_bgView,
                             .title = QStringLiteral("手机"),
                             .titleColour = Qt::white,
                             .size = palette::TextSize::Caption,
                             .background = palette::CodeOrange});
    m_ztBtn = shell::button({.parent = m_bgView,
                             .title = QStringLiteral("邮箱"),
                             .titleColour = Qt::white,
                             .size = palette::TextSize::Caption,
                             .background = palette::FormGrey});
    // Builds the identity field, code field, code button, code sender and submit button kept
    // below. textFieldDidChange is the change callback it is handed.
    const accounts::CodeForm form = accounts::makeCodeForm(
        m_bgView, QStringLiteral("手机号"), QStringLiteral("下一步"), this, [this] { textFieldDidChange(); });
    m_phoneTF = form.identity;
    m_vercodeTF = form.code;
    m_vercodeBtn = form.codeButton;
    m_code = form.sender;
    m_nextBtn = form.submit;
    m_separator = separator(m_bgView);

    connect(m_zxBtn, &platform::Button::clicked, this, &LMRFindPasswordViewController::phoneTap);
    connect(m_ztBtn, &platform::Button::clicked, this, &LMRFindPasswordViewController::emailTap);
    connect(m_vercodeBtn, &platform::Button::clicked, this, &LMRFindPasswordViewController::vercodeTap);
    connect(m_nextBtn, &platform::Button::clicked, this, &LMRFindPasswordViewController::nextTap);
    // The tap is added to the white page, so a tap anywhere on it takes focus from both fields.
    m_tapGes = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { adTap(); }, this);
    m_tapGes->addToView(m_bgView);
    viewDidLayoutSubviews();
}

void LMRFindPasswordViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void LMRFindPasswordViewController::viewDidLayoutSubviews() {
    if (!m_bgView) return;
    const int top = topBarHeight();
    m_bgView->setGeometry(0, top, view()->width(), view()->height() - top);
    const int x0 = originX(view()->width());
    // The two 150-wide tabs fill the 300 column. The code button at x0 + 220 with width 80 ends at
    // the column's right edge.
    m_zxBtn->setGeometry(x0, 9, 150, 35);
    m_ztBtn->setGeometry(x0 + 150, 9, 150, 35);
    m_phoneTF->setGeometry(x0, 80, 300, 20);
    m_separator->setGeometry(x0, 108, 300, 1);
    m_vercodeTF->setGeometry(x0, 120, 170, 20);
    m_vercodeBtn->setGeometry(x0 + 220, 115, 80, 30);
    m_nextBtn->setGeometry(x0, 170, 300, 33);
}

void LMRFindPasswordViewController::phoneTap() {
    m_zxBtn->setBackgroundColor(palette::CodeOrange);
    m_ztBtn->setBackgroundColor(palette::FormGrey);
    m_phoneTF->setPlaceholderText(QStringLiteral("手机号"));
    // m_type is read by vercodeTap and is handed to the second screen by nextTap. Switching tabs
    // keeps the text already typed.
    m_type = QStringLiteral("phone");
}

void LMRFindPasswordViewController::emailTap() {
    m_zxBtn->setBackgroundColor(palette::FormGrey);
    m_ztBtn->setBackgroundColor(palette::CodeOrange);
    m_phoneTF->setPlaceholderText(QStringLiteral("邮箱号"));
    m_type = QStringLiteral("email");
}

void LMRFindPasswordViewController::vercodeTap() {
    // The sender is a guarded pointer. The seconds value is 60 for "phone" and 300 for anything
    // else.
    if (m_code)
        m_code->request(m_type, m_phoneTF->text(), 3,
                        m_type == QLatin1String("phone") ? kPhoneCodeSeconds : kEmailCodeSeconds);
}

void LMRFindPasswordViewController::textFieldDidChange() {
    // Enabled only when both the identity and the code are non-empty as judged by Function::empty.
    enableWhen(m_nextBtn, !Function::empty(m_phoneTF->text()) && !Function::empty(m_vercodeTF->text()));
}

void LMRFindPasswordViewController::nextTap() {
    // Made without a parent. If there is no navigation controller to push it onto, it is deleted
    // rather than leaked.
    auto* next = new LMRModPasswordViewController;
    next->setIdentity(m_phoneTF->text());
    next->setVercode(m_vercodeTF->text());
    next->setType(m_type);
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(next, true);
    else
        delete next;
}

void LMRFindPasswordViewController::adTap() {
    m_phoneTF->resignFirstResponder();
    m_vercodeTF->resignFirstResponder();
}

// ------------------------------------------------------------ second step

LMRModPasswordViewController::LMRModPasswordViewController(QObject* parent)
    : platform::ViewController(parent) {}

void LMRModPasswordViewController::viewDidLoad() {
    setTitle(QStringLiteral("忘记密码"));
    m_bgView = page(view());
    m_passwordTF = accounts::formField(m_bgView, QStringLiteral("新密码"));
    m_passwordTF->setSecureTextEntry(true);
    m_separator = separator(m_bgView);
    m_verwordTF = accounts::formField(m_bgView, QStringLiteral("确认新密码"));
    m_verwordTF->setSecureTextEntry(true);
    m_comitBtn = shell::button({.parent = m_bgView,
                                .title = QStringLiteral("提交"),
                                .titleColour = Qt::white,
                                .size = palette::TextSize::Caption,
                                .background = palette::FormGrey,
                                .cornerRadius = 3});
    // Disabled until textFieldDidChange sees two matching entries.
    m_comitBtn->setEnabled(false);

    // Return in the first field moves focus to the second; return in the second ends editing.
    m_passwordTF->setReturnKeyHandler([this] { m_verwordTF->becomeFirstResponder(); });
    m_verwordTF->setReturnKeyHandler([this] { adTap(); });
    // Both fields re-check the button, so an edit in either one can enable or disable it.
    for (platform::TextField* f : {m_passwordTF.data(), m_verwordTF.data()})
        connect(f, &QLineEdit::textChanged, this, &LMRModPasswordViewController::textFieldDidChange);
    connect(m_comitBtn, &platform::Button::clicked, this, &LMRModPasswordViewController::comitTap);
    m_tapGes = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { adTap(); }, this);
    m_tapGes->addToView(m_bgView);
    viewDidLayoutSubviews();
}

void LMRModPasswordViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void LMRModPasswordViewController::viewDidLayoutSubviews() {
    if (!m_bgView) return;
    const int top = topBarHeight();
    m_bgView->setGeometry(0, top, view()->width(), view()->height() - top);
    const int x0 = originX(view()->width());
    m_passwordTF->setGeometry(x0, 50, 300, 20);
    m_separator->setGeometry(x0, 78, 300, 1);
    m_verwordTF->setGeometry(x0, 90, 170, 20);
    m_comitBtn->setGeometry(x0, 140, 300, 33);
}

void LMRModPasswordViewController::adTap() {
    m_passwordTF->resignFirstResponder();
    m_verwordTF->resignFirstResponder();
}

void LMRModPasswordViewController::textFieldDidChange() {
    const QString password = m_passwordTF->text();
    // Entries "abc" and "abc" enable it. Two empty entries are equal but still leave it disabled.
    enableWhen(m_comitBtn, !Function::empty(password) && password == m_verwordTF->text());
}

void LMRModPasswordViewController::comitTap() {
    // The fields exist only after viewDidLoad.
    if (!isViewLoaded()) return;
    const QString password = m_passwordTF->text();
    // comitTap is public and can run without the button, so the match is checked again here; on a
    // mismatch it shows an alert and sends nothing.
    if (password != m_verwordTF->text()) return shell::okAlert(QStringLiteral("确认密码不一致"), view());
    // A second tap while a request is in flight does nothing.
    if (m_requestStatus == LoadState::Loading) return;
    m_requestStatus = LoadState::Loading;
    QPointer<LMRModPasswordViewController> self(this);
    // FormSubmit reports each status change through this callback into m_requestStatus, which is
    // what releases the Loading guard.
    const shell::FormSubmit submit(this, [self](LoadState status) { self->m_requestStatus = status; });
    accounts::findPassword(
        {m_type, m_identity, password, m_vercode}, submit.succeeded([self](const QString& message) {
            // The success alert shows the server's message, and its button returns to the root of
            // the navigation stack.
            if (!self) return;
            shell::okAlert(message, self->view(), [self](int) {
                if (self && self->navigationController())
                    self->navigationController()->popToRootViewController(true);
            });
        }),
        submit.failed(lcRecovery, "password reset failed:", QStringLiteral("提交失败，请重试")));
}
