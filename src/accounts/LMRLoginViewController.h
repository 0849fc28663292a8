#pragma once

#include "core/LoadState.h"
#include "core/ReplyEnvelope.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class LMRWindowLoadingView;

// Signs in with a sign-in or registration reply through the session
// (`Session::signIn`: the record saved and set, the device token uploaded
// again, NotificationLoginSuccess {"mode": mode} posted when a mode is given),
// then shows it: the screen's presented stack dismissed and the loading view
// hidden. A reply without an `ak` or whose `info` is not an object changes
// nothing and answers false. The state is set even when `screen` has gone;
// only its own views are skipped.
namespace accounts {
bool completeLogin(const ReplyEnvelope& reply, platform::ViewController* screen, const QString& mode,
                   LMRWindowLoadingView* loadingView = nullptr);
} // namespace accounts

// "登录": sign-in with an identity (phone or e-mail) and a password, or with a
// WeChat or Sina Weibo account; the way to registration, password recovery and
// the user agreement. Lives as the root of its own presented stack.
class LMRLoginViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRLoginViewController(QObject* parent = nullptr);
    ~LMRLoginViewController() override;

    void loginTap();
    void loginTouchDown();
    void loginTouchUpOutside();
    void registerTap();
    void weChatTap();
    void weiboTap();
    void userAgreementTap();
    void findPasswordTap();
    void cancelTap();
    void didTapAnywhere();

    // 0 none yet, 1 under way, 2 answered, 3 transport failure.
    LoadState requestStatus() const { return m_requestStatus; }
    bool socialSignInRunning() const { return m_socialRunning; }

    platform::TextField* emailTextField() const { return m_emailTextField; }
    platform::TextField* passwordTextField() const { return m_passwordTextField; }
    platform::Button* loginBtn() const { return m_loginBtn; }
    platform::Button* weChatBtn() const { return m_weChatBtn; }
    platform::Button* weiboBtn() const { return m_weiboBtn; }
    platform::Button* registerBtn() const { return m_registerBtn; }
    platform::Button* findPasswordBtn() const { return m_findPasswordBtn; }
    platform::Button* userAgreementBtn() const { return m_userAgreementBtn; }
    platform::ScrollView* containScrollView() const { return m_containScrollView; }
    platform::TapGestureRecognizer* tapGes() const { return m_tapGes; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViews();
    void setLoginButtonNormal();
    void socialSignIn(const QString& platformName);
    void sendChannelLogin(const QString& platformName, const QVariantMap& profile);
    void push(platform::ViewController* screen);

    LoadState m_requestStatus = LoadState::NotLoaded;
    bool m_socialRunning = false;

    QPointer<platform::ScrollView> m_containScrollView;
    QPointer<platform::TextField> m_emailTextField, m_passwordTextField;
    QPointer<platform::Button> m_loginBtn, m_weChatBtn, m_weiboBtn;
    QPointer<platform::Button> m_registerBtn, m_findPasswordBtn, m_userAgreementBtn;
    QPointer<platform::Label> m_otherWaysLabel;
    QList<QPointer<QWidget>> m_fieldLines;
    QPointer<platform::TapGestureRecognizer> m_tapGes;
};
