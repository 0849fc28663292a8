/*
 * Declares the sign-in screen's controller. Public handlers are named after the taps and touches
 * they answer, and read-only accessors expose its widgets and request state. Private helpers build
 * the views and start a social sign-in from a platform name. Every widget is held through
 * QPointer, so its accessor returns null once that widget has been destroyed. It overrides the
 * viewDidLoad, viewWillAppear and viewDidLayoutSubviews lifecycle hooks, plus an event filter.
 */
#pragma once

#include "core/LoadState.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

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

    // Where the screen's last request stands; Failed is a transport failure.
    LoadState requestStatus() const { return m_requestStatus; }
    // Reads m_socialRunning, which starts false, so it reports false before any social sign-in has
    // been started.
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
    // Takes only a platform name; sendChannelLogin below also takes a profile map, so a channel
    // login carries more than the name.
    void socialSignIn(const QString& platformName);
    void sendChannelLogin(const QString& platformName, const QVariantMap& profile);
    void push(platform::ViewController* screen);

    // Starts at NotLoaded, so a freshly built screen reports no request in flight.
    LoadState m_requestStatus = LoadState::NotLoaded;
    bool m_socialRunning = false;

    QPointer<platform::ScrollView> m_containScrollView;
    // The two text fields are declared together and guarded separately: either can become null on
    // its own.
    QPointer<platform::TextField> m_emailTextField, m_passwordTextField;
    QPointer<platform::Button> m_loginBtn, m_weChatBtn, m_weiboBtn;
    QPointer<platform::Button> m_registerBtn, m_findPasswordBtn, m_userAgreementBtn;
    QPointer<platform::Label> m_otherWaysLabel;
    // Separator widgets are kept in a list rather than in named fields, so layout code reaches
    // them by index, and each entry nulls itself if its widget is destroyed.
    QList<QPointer<QWidget>> m_fieldLines;
    // Owned through QPointer like the widgets, so tapGes() returns null after the recognizer is
    // gone.
    QPointer<platform::TapGestureRecognizer> m_tapGes;
};
