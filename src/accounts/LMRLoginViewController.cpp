/*
 * Signs a user in with an identity and a password, or through WeChat or Weibo, and opens
 * registration, password recovery and the user agreement. loginTap checks the fields and submits
 * through accounts::login. socialSignIn authorises with the social service and fetches the
 * profile, then sendChannelLogin submits it under a window loading view. m_requestStatus and
 * m_socialRunning together allow only one sign-in at a time, whichever way it starts. The login
 * button swaps its colours on press and restores them on release outside, through the pressed
 * signal and the event filter, or when a request ends.
 */
#include "LMRLoginViewController.h"

#include "AccountRequests.h"
#include "LMRFindPasswordViewController.h"
#include "LMRPhoneRegisterViewController.h"
#include "LMRUserAgreementViewController.h"
#include "SignIn.h"

#include "core/Coerce.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/View.h"
#include "shell/FormSubmit.h"
#include "shell/Function.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QLoggingCategory>
#include <QMouseEvent>

// Category for failures of password and social sign-in.
Q_LOGGING_CATEGORY(lcSignIn, "lumora.accounts.login")

namespace {

constexpr int kLoginSide = 30;
constexpr int kFieldHeight = 44;
constexpr int kButtonHeight = 44;

// Wrappers return references to the service's platform names, so the comparison in
// sendChannelLogin uses the same strings that socialSignIn sends.
const QString& kWeChat() {
    return platform::SocialService::kWeChatSession;
}
const QString& kWeibo() {
    return platform::SocialService::kSinaWeibo;
}

} // namespace

LMRLoginViewController::LMRLoginViewController(QObject* parent) : platform::ViewController(parent) {}

LMRLoginViewController::~LMRLoginViewController() {
    // Drops any registration with the default notification center before the controller is gone.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void LMRLoginViewController::viewDidLoad() {
    navigationItem()->setLeftBarButtonItem(
        new platform::BarButtonItem(QStringLiteral("取消"), [this] { cancelTap(); }));
    setTitle(QStringLiteral("登录"));
    buildViews();
    // The buttons exist only after buildViews.
    for (platform::Button* button : {m_loginBtn.data(), m_weChatBtn.data(), m_weiboBtn.data()})
        button->setCornerRadius(5);

    m_tapGes = platform::tapWhileKeyboardShows(
        view(), [this] { didTapAnywhere(); }, this);
    viewDidLayoutSubviews();
}

void LMRLoginViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

// The widgets are made without a parent; viewDidLayoutSubviews places them into the scroll view.
void LMRLoginViewController::buildViews() {
    view()->setAutoFillBackground(true);
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    view()->setPalette(pal);

    m_containScrollView = new platform::ScrollView(view());
    m_containScrollView->setAlwaysBounceVertical(true);

    // Each call appends one underline to m_fieldLines, so index 0 belongs to the identity field
    // and index 1 to the password field; the layout relies on that order.
    auto field = [this](const QString& placeholder) {
        auto* f = new platform::TextField;
        f->setPlaceholderText(placeholder);
        f->setFont(palette::systemFont(palette::TextSize::Callout));
        f->setTextColor(palette::TextDark);
        auto* line = new platform::View;
        line->setBackgroundColor(palette::FieldLine);
        m_fieldLines << line;
        return f;
    };
    m_emailTextField = field(QStringLiteral("手机号/邮箱"));
    m_passwordTextField = field(QStringLiteral("密码"));
    m_passwordTextField->setSecureTextEntry(true);
    // Return in the identity field moves to the password field. Return in the password field
    // submits.
    m_emailTextField->setReturnKeyHandler([this] {
        if (m_passwordTextField) m_passwordTextField->becomeFirstResponder();
    });
    m_passwordTextField->setReturnKeyHandler([this] { loginTap(); });

    auto button = [](const QString& title, const QColor& titleColor, const QColor& background) {
        auto* b = new platform::Button;
        b->setTitle(title);
        b->setTitleColor(titleColor);
        b->setBackgroundColor(background);
        return b;
    };
    m_loginBtn = button(QStringLiteral("登录"), Qt::white, palette::Theme);
    m_loginBtn->setFont(palette::systemFont(palette::TextSize::Headline));
    m_weChatBtn = button(QStringLiteral("微信登录"), Qt::white, palette::WeChatGreen);
    m_weiboBtn = button(QStringLiteral("微博登录"), Qt::white, palette::WeiboRed);
    m_registerBtn = button(QStringLiteral("注册新账号"), palette::Theme, Qt::transparent);
    m_findPasswordBtn = button(QStringLiteral("忘记密码？"), palette::TextMedium, Qt::transparent);
    m_userAgreementBtn = button(QStringLiteral("《用户协议》"), palette::Theme, Qt::transparent);
    for (platform::Button* b : {m_registerBtn.data(), m_findPasswordBtn.data(), m_userAgreementBtn.data()})
        b->setFont(palette::systemFont(palette::TextSize::Body));
    m_otherWaysLabel = new platform::Label(QStringLiteral("其他方式登录"));
    m_otherWaysLabel->setFont(palette::systemFont(palette::TextSize::Footnote));
    m_otherWaysLabel->setTextColor(palette::Muted);
    m_otherWaysLabel->setAlignment(Qt::AlignCenter);

    connect(m_loginBtn, &platform::Button::clicked, this, &LMRLoginViewController::loginTap);
    connect(m_loginBtn, &platform::Button::pressed, this, &LMRLoginViewController::loginTouchDown);
    // The filter lets a release outside the button restore its colours.
    m_loginBtn->installEventFilter(this);
    connect(m_weChatBtn, &platform::Button::clicked, this, &LMRLoginViewController::weChatTap);
    connect(m_weiboBtn, &platform::Button::clicked, this, &LMRLoginViewController::weiboTap);
    connect(m_registerBtn, &platform::Button::clicked, this, &LMRLoginViewController::registerTap);
    connect(m_findPasswordBtn, &platform::Button::clicked, this, &LMRLoginViewController::findPasswordTap);
    connect(m_userAgreementBtn, &platform::Button::clicked, this, &LMRLoginViewController::userAgreementTap);
}

void LMRLoginViewController::viewDidLayoutSubviews() {
    if (!m_containScrollView) return;
    const int top = topBarHeight();
    m_containScrollView->setGeometry(0, top, view()->width(), view()->height() - top);
    const int w = view()->width();
    const int inner = w - 2 * kLoginSide;
    auto* s = m_containScrollView.data();
    // At a width of 375, inner is 315 and half is 150. WeChat sits at x 30 and Weibo at 375 − 30 −
    // 150 = 195, leaving a 15 pt gap.
    s->addSubview(m_emailTextField, QRectF(kLoginSide, 30, inner, kFieldHeight));
    s->addSubview(m_fieldLines.at(0), QRectF(kLoginSide, 30 + kFieldHeight, inner, 1));
    s->addSubview(m_passwordTextField, QRectF(kLoginSide, 84, inner, kFieldHeight));
    s->addSubview(m_fieldLines.at(1), QRectF(kLoginSide, 84 + kFieldHeight, inner, 1));
    s->addSubview(m_loginBtn, QRectF(kLoginSide, 158, inner, kButtonHeight));
    s->addSubview(m_registerBtn, QRectF(kLoginSide, 214, 100, 30));
    s->addSubview(m_findPasswordBtn, QRectF(w - kLoginSide - 100, 214, 100, 30));
    s->addSubview(m_otherWaysLabel, QRectF(kLoginSide, 290, inner, 20));
    const int half = (inner - 15) / 2;
    s->addSubview(m_weChatBtn, QRectF(kLoginSide, 322, half, 40));
    s->addSubview(m_weiboBtn, QRectF(w - kLoginSide - half, 322, half, 40));
    s->addSubview(m_userAgreementBtn, QRectF(kLoginSide, 390, inner, 30));
    // Content is 440 high. Vertical bounce keeps the view scrollable when the content fits.
    s->setContentSize(QSizeF(w, 440));
}

bool LMRLoginViewController::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the button's own destruction sends it events, and a
    // QPointer compared with it then names an object no longer a Button.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_loginBtn) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release inside emits clicked, and loginTap restores the colours on that path.
        if (!m_loginBtn->rect().contains(mouse->position().toPoint())) loginTouchUpOutside();
    }
    return platform::ViewController::eventFilter(watched, event);
}

void LMRLoginViewController::setLoginButtonNormal() {
    m_loginBtn->setTitleColor(Qt::white);
    m_loginBtn->setBackgroundColor(palette::Theme);
}

void LMRLoginViewController::loginTouchDown() {
    // Skipped while loading, so the busy colour stays until the request ends.
    if (m_requestStatus == LoadState::Loading) return;
    m_loginBtn->setTitleColor(palette::Theme);
    m_loginBtn->setBackgroundColor(Qt::white);
}

void LMRLoginViewController::loginTouchUpOutside() {
    if (m_requestStatus == LoadState::Loading) return;
    setLoginButtonNormal();
}

void LMRLoginViewController::loginTap() {
    if (!isViewLoaded()) return;
    const QString identity = m_emailTextField->text();
    const QString password = m_passwordTextField->text();
    // Undoes the pressed colours from loginTouchDown, except while a request is running.
    if (m_requestStatus != LoadState::Loading) setLoginButtonNormal();
    if (Function::empty(identity) || Function::empty(password)) return;
    // One sign-in at a time, whichever way it was started.
    if (m_requestStatus == LoadState::Loading || m_socialRunning) return;

    // Stays busy-coloured until the status callback calls setLoginButtonNormal.
    m_loginBtn->setBackgroundColor(palette::ButtonBusy);
    m_requestStatus = LoadState::Loading;
    // No context: a sign-in the server confirmed counts even after Cancel.
    QPointer<LMRLoginViewController> self(this);
    const shell::FormSubmit submit(this, [self](LoadState status) {
        self->m_requestStatus = status;
        self->setLoginButtonNormal();
    });
    m_emailTextField->resignFirstResponder();
    m_passwordTextField->resignFirstResponder();
    // The submit ends once the sign-in is taken in.
    accounts::login(
        identity, password,
        [self, submit](const LMRUserInfoModelPtr& user) {
            // self may be null by now; completeLogin is still handed the confirmed user, with mode
            // "email".
            accounts::completeLogin(user, self, QStringLiteral("email"));
            submit.end();
        },
        submit.failed(lcSignIn, "sign-in failed:", QStringLiteral("登录失败，请重试")));
}

void LMRLoginViewController::weChatTap() {
    socialSignIn(kWeChat());
}

void LMRLoginViewController::weiboTap() {
    socialSignIn(kWeibo());
}

void LMRLoginViewController::socialSignIn(const QString& platformName) {
    // Either kind of sign-in in progress blocks a new one. The flag is cleared on a non-200
    // answer, on either channel-login result, or when nothing is sent.
    if (m_socialRunning || m_requestStatus == LoadState::Loading) return;
    m_socialRunning = true;
    QPointer<LMRLoginViewController> self(this);
    platform::Services::social().authorize(
        platformName, view(), true,
        [self, platformName](const platform::SocialAuthResponse& auth) {
            if (!self) return;
            // Any code other than 200 ends the attempt quietly, without an alert.
            if (auth.responseCode != 200) {
                self->m_socialRunning = false;
                return;
            }
            platform::Services::social().requestProfile(
                platformName,
                [self, platformName](const platform::SocialProfileResponse& profile) {
                    if (self) self->sendChannelLogin(platformName, profile.data);
                },
                self);
        },
        this);
}

void LMRLoginViewController::sendChannelLogin(const QString& platformName, const QVariantMap& profile) {
    // The window's shared loading view is moved onto the navigation controller's view when there
    // is one, so it also covers the bar.
    QPointer<LMRWindowLoadingView> loading = LMRWindowLoadingView::instanceWindowLoadingView();
    QWidget* host = navigationController() ? navigationController()->view() : view();
    loading->setParent(host);
    loading->show(QStringLiteral("登录中"));

    // Any platform other than WeChat is sent as "weibo".
    const QString mode = platformName == kWeChat() ? QStringLiteral("wechat") : QStringLiteral("weibo");
    QPointer<LMRLoginViewController> self(this);
    // When this reports that nothing was sent, the branch below clears the flag and fails the
    // loading view itself.
    const bool sent = accounts::channelLogin(
        platformName, profile,
        [self, loading, mode](const LMRUserInfoModelPtr& user) {
            if (self) self->m_socialRunning = false;
            accounts::completeLogin(user, self, mode, loading);
        },
        [self, loading](const requests::Error& error) {
            // Refusals are not logged; every other failure is logged at info level with its cause.
            if (!error.refused()) qCInfo(lcSignIn) << "social sign-in failed:" << error.cause.description;
            if (self) self->m_socialRunning = false;
            if (loading) loading->hideFailure(error.text(QStringLiteral("登录失败")));
        });
    if (!sent) {
        qCWarning(lcSignIn) << "the social profile names no account";
        loading->hideFailure(QStringLiteral("登录失败"));
        m_socialRunning = false;
    }
}

void LMRLoginViewController::push(platform::ViewController* screen) {
    // The screen is deleted when there is no navigation controller to take it.
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(screen, true);
    else
        delete screen;
}

void LMRLoginViewController::registerTap() {
    push(new LMRPhoneRegisterViewController);
}

void LMRLoginViewController::findPasswordTap() {
    push(new LMRFindPasswordViewController);
}

void LMRLoginViewController::userAgreementTap() {
    push(new LMRUserAgreementViewController);
}

void LMRLoginViewController::cancelTap() {
    // Closes the presented sign-in screen; a password sign-in already sent still completes, as
    // loginTap notes.
    dismissViewController(true);
}

void LMRLoginViewController::didTapAnywhere() {
    // Both are guarded pointers; this can run after the fields are gone.
    if (m_emailTextField) m_emailTextField->resignFirstResponder();
    if (m_passwordTextField) m_passwordTextField->resignFirstResponder();
}
