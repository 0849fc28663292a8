/*
 * Builds the phone registration form inside a scroll view: phone, code, nickname, password and
 * confirmation fields, with a code button and a register button. viewDidLoad creates the widgets
 * and wires them, and viewDidLayoutSubviews places them at fixed offsets. The Return key steps
 * through the fields in order and ends by dismissing the keyboard. gisterTap checks the two
 * passwords locally, sends the registration, and on success passes the returned user to
 * completeLogin. m_requestStatus is shared with the submit callbacks and blocks a second request
 * while one is Loading.
 */
#include "LMRPhoneRegisterViewController.h"

#include "AccountRequests.h"
#include "LMRUserAgreementViewController.h"
#include "LMRVerificationCode.h"
#include "SignIn.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "shell/FormSubmit.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRegister, "lumora.accounts.register")

LMRPhoneRegisterViewController::LMRPhoneRegisterViewController(QObject* parent)
    : platform::ViewController(parent) {}

void LMRPhoneRegisterViewController::viewDidLoad() {
    setTitle(QStringLiteral("注册"));
    view()->setAutoFillBackground(true);
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Window, palette::ListBackground);
    view()->setPalette(pal);

    // Every other widget is placed on this scroll view in viewDidLayoutSubviews, so it has to
    // exist before the first layout pass runs.
    m_bgScrollView = new platform::ScrollView(view());

    // The order matters: layout reaches the labels as m_labels[0] to m_labels[6] by position, so
    // inserting or reordering a text here moves the wrong label into each slot.
    for (const char* text : {"手机:", "请填写本人手机", "验证码:", "昵称:", "密码:    密码需大于5位数",
                             "确认密码:", "注册代表同意"}) {
        auto* label = new platform::Label(QString::fromUtf8(text));
        label->setFont(palette::systemFont(palette::TextSize::Caption));
        label->setTextColor(palette::FormLabel);
        m_labels << label;
    }
    // rightRoom reserves right-hand text margin for a widget drawn over the field. The code field
    // passes 120, so its text stops short of the code button laid out from w - 90 to w - 10.
    const auto field = [](int rightRoom) {
        auto* f = new platform::TextField;
        f->setFont(palette::systemFont(palette::TextSize::Caption));
        f->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; }"));
        f->setTextMargins(10, 0, rightRoom, 0);
        return f;
    };
    m_phoneTF = field(0);
    m_phoneTF->setPlaceholderText(QStringLiteral("138*****666"));
    // The code field is the only one given right margin, because the code button sits on top of it
    // on the same row.
    m_vercodeTF = field(120);
    m_nickTF = field(0);
    m_passwordTF = field(0);
    m_passwordTF->setSecureTextEntry(true);
    m_comTF = field(0);
    m_comTF->setSecureTextEntry(true);
    // Return moves on: phone, code, nickname, password, confirmation.
    m_phoneTF->setReturnKeyHandler([this] { m_vercodeTF->becomeFirstResponder(); });
    m_vercodeTF->setReturnKeyHandler([this] { m_nickTF->becomeFirstResponder(); });
    m_nickTF->setReturnKeyHandler([this] { m_passwordTF->becomeFirstResponder(); });
    m_passwordTF->setReturnKeyHandler([this] { m_comTF->becomeFirstResponder(); });
    m_comTF->setReturnKeyHandler([this] { adTap(); });

    m_vercodeBtn = new platform::Button;
    m_vercodeBtn->setBackgroundColor(palette::CodeOrange);
    m_vercodeBtn->setCornerRadius(3);
    m_vercodeBtn->setFont(palette::systemFont(palette::TextSize::Caption));
    m_vercodeBtn->setTitleColor(Qt::white);
    m_vercodeBtn->setTitle(LMRVerificationCode::kIdleTitle);
    // The button is handed to LMRVerificationCode at construction, and vercodeTap later goes
    // through m_code, so the code request works only through this object.
    m_code = new LMRVerificationCode(m_vercodeBtn);

    m_registerBtn = new platform::Button;
    m_registerBtn->setBackgroundColor(palette::FormBlue);
    m_registerBtn->setFont(palette::systemFont(palette::TextSize::Caption));
    m_registerBtn->setTitleColor(Qt::white);
    m_registerBtn->setTitle(QStringLiteral("注册"));

    m_userBtn = new platform::Button;
    m_userBtn->setFont(palette::systemFont(palette::TextSize::Caption));
    m_userBtn->setTitleColor(palette::FormBlue);
    m_userBtn->setTitle(QStringLiteral("用户协议"));

    connect(m_vercodeBtn, &platform::Button::clicked, this, &LMRPhoneRegisterViewController::vercodeTap);
    connect(m_registerBtn, &platform::Button::clicked, this, &LMRPhoneRegisterViewController::gisterTap);
    connect(m_userBtn, &platform::Button::clicked, this, &LMRPhoneRegisterViewController::userTap);
    // Tapping the empty part of the scroll view dismisses the keyboard from whichever field has
    // it.
    m_tapGes = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { adTap(); }, this);
    m_tapGes->addToView(m_bgScrollView);
    // Called once here so the widgets get their geometry before the first display, without waiting
    // for a layout pass.
    viewDidLayoutSubviews();
}

void LMRPhoneRegisterViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void LMRPhoneRegisterViewController::viewDidLayoutSubviews() {
    // Layout can run before viewDidLoad has built the views; this guard makes that call a no-op.
    if (!m_bgScrollView) return;
    const int top = topBarHeight();
    const int w = view()->width();
    // The scroll view fills the area below the top bar. For example, a 700-high view with a 64 top
    // bar gives 636.
    const int h = view()->height() - top;
    m_bgScrollView->setGeometry(0, top, w, h);
    auto* s = m_bgScrollView.data();
    s->addSubview(m_labels[0], QRectF(10, 20, 50, 20));
    s->addSubview(m_phoneTF, QRectF(0, 42, w, 30));
    s->addSubview(m_labels[1], QRectF(10, 74, 100, 20));
    s->addSubview(m_labels[2], QRectF(10, 100, 100, 20));
    s->addSubview(m_vercodeTF, QRectF(0, 122, w, 30));
    // The button overlaps the right end of the full-width code field, 10 in from the edge and 80
    // wide.
    s->addSubview(m_vercodeBtn, QRectF(w - 90, 122, 80, 30));
    s->addSubview(m_labels[3], QRectF(10, 150, 50, 20));
    s->addSubview(m_nickTF, QRectF(0, 172, w, 30));
    s->addSubview(m_labels[4], QRectF(10, 204, 150, 20));
    s->addSubview(m_passwordTF, QRectF(0, 226, w, 30));
    s->addSubview(m_labels[5], QRectF(10, 258, 150, 20));
    s->addSubview(m_comTF, QRectF(0, 280, w, 30));
    s->addSubview(m_registerBtn, QRectF(0, 320, w, 35));
    s->addSubview(m_labels[6], QRectF(10, 358, 80, 20));
    s->addSubview(m_userBtn, QRectF(65, 358, 100, 20));
    // Short screens get 60 extra scroll height so the lower rows can still be reached, for example
    // h = 500 gives a content height of 560. From 570 upward the content matches the visible
    // height.
    s->setContentSize(QSizeF(w, h < 570 ? h + 60 : h));
}

void LMRPhoneRegisterViewController::adTap() {
    // Each pointer is checked, because any field may already have been destroyed when the
    // background tap or Return fires.
    for (platform::TextField* f :
         {m_phoneTF.data(), m_vercodeTF.data(), m_nickTF.data(), m_passwordTF.data(), m_comTF.data()})
        if (f) f->resignFirstResponder();
}

void LMRPhoneRegisterViewController::userTap() {
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(new LMRUserAgreementViewController, true);
}

void LMRPhoneRegisterViewController::vercodeTap() {
    // Reads m_phoneTF without checking its contents, so an empty phone number is still handed to
    // the code request. The countdown length is kCodeSeconds.
    if (m_code) m_code->request(QStringLiteral("phone"), m_phoneTF->text(), 1, kCodeSeconds);
}

void LMRPhoneRegisterViewController::gisterTap() {
    if (!isViewLoaded()) return;
    const QString password = m_passwordTF->text();
    const QString confirmation = m_comTF->text();
    // Only the two password fields are required here; phone, code and nickname go to the server as
    // entered.
    if (Function::empty(password) || Function::empty(confirmation)) return;
    // Refuses a second submission while the first is still Loading.
    if (m_requestStatus == LoadState::Loading) return;
    if (password != confirmation) return shell::okAlert(QStringLiteral("确认密码不一致"), view());
    // The length is counted in QString units and must exceed five, so "12345" is rejected and
    // "123456" passes.
    if (password.size() <= 5) return shell::okAlert(QStringLiteral("密码需大于5位数"), view());

    m_requestStatus = LoadState::Loading;
    // No context: a registration the server accepted signs in even after the
    // screen has gone.
    QPointer<LMRPhoneRegisterViewController> self(this);
    // The status callback writes the result back into m_requestStatus, which clears the Loading
    // block on success and on failure.
    const shell::FormSubmit submit(this, [self](LoadState status) { self->m_requestStatus = status; });
    accounts::phoneRegister(
        {m_phoneTF->text(), password, m_vercodeTF->text(), m_nickTF->text()},
        submit.succeeded([self](const LMRUserInfoModelPtr& user) {
            // self.data() may be null here if the screen has closed; completeLogin still receives
            // the user.
            accounts::completeLogin(user, self.data(), QStringLiteral("email"));
        }),
        submit.failed(lcRegister, "registration failed:", QStringLiteral("注册失败，请重试")));
}
