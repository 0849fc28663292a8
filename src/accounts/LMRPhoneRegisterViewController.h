#pragma once

#include "core/LoadState.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class LMRVerificationCode;

// "注册": a new account from a phone number, the code sent to it, a nickname
// and a password; a registration the server accepts signs the user in.
// Pushed on the sign-in stack.
class LMRPhoneRegisterViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRPhoneRegisterViewController(QObject* parent = nullptr);

    static constexpr int kCodeSeconds = 60;

    void vercodeTap();
    void gisterTap();
    void userTap();
    void adTap();

    // Where the screen's last request stands; Failed is a transport failure.
    LoadState requestStatus() const { return m_requestStatus; }

    platform::ScrollView* bgScrollView() const { return m_bgScrollView; }
    platform::TextField* phoneTF() const { return m_phoneTF; }
    platform::TextField* vercodeTF() const { return m_vercodeTF; }
    platform::TextField* nickTF() const { return m_nickTF; }
    platform::TextField* passwordTF() const { return m_passwordTF; }
    platform::TextField* comTF() const { return m_comTF; }
    platform::Button* vercodeBtn() const { return m_vercodeBtn; }
    platform::Button* registerBtn() const { return m_registerBtn; }
    platform::Button* userBtn() const { return m_userBtn; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    LoadState m_requestStatus = LoadState::NotLoaded;
    QPointer<platform::ScrollView> m_bgScrollView;
    QPointer<platform::TextField> m_phoneTF, m_vercodeTF, m_nickTF, m_passwordTF, m_comTF;
    QPointer<platform::Button> m_vercodeBtn, m_registerBtn, m_userBtn;
    QList<QPointer<platform::Label>> m_labels;
    QPointer<LMRVerificationCode> m_code;
    QPointer<platform::TapGestureRecognizer> m_tapGes;
};
