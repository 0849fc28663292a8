#pragma once

#include "core/LoadState.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// "注册" with an e-mail address and a password only; a registration the
// server accepts signs the user in without announcing it. No screen opens it
// (reachable by name).
class LMRRegisterViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRRegisterViewController(QObject* parent = nullptr);
    ~LMRRegisterViewController() override;

    void registerTap();
    void userAgreementTap();
    void didTapAnywhere();

    // Where the screen's last request stands; Failed is a transport failure.
    LoadState requestStatus() const { return m_requestStatus; }

    platform::TextField* emailTextField() const { return m_emailTextField; }
    platform::TextField* passwordTextField() const { return m_passwordTextField; }
    platform::Button* registerBtn() const { return m_registerBtn; }
    platform::Label* passwordTipLabel() const { return m_passwordTipLabel; }
    platform::TapGestureRecognizer* tapGes() const { return m_tapGes; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    LoadState m_requestStatus = LoadState::NotLoaded;
    QPointer<platform::TextField> m_emailTextField, m_passwordTextField;
    QPointer<platform::Button> m_registerBtn, m_userAgreementBtn;
    QPointer<platform::Label> m_passwordTipLabel;
    QList<QPointer<QWidget>> m_fieldLines;
    QPointer<platform::TapGestureRecognizer> m_tapGes;
};
