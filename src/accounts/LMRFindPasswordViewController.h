#pragma once

#include "core/LoadState.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class LMRVerificationCode;

// "忘记密码", first step: the account's phone number or e-mail address and the
// code sent to it; "下一步" hands both to LMRModPasswordViewController.
class LMRFindPasswordViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRFindPasswordViewController(QObject* parent = nullptr);

    static constexpr int kPhoneCodeSeconds = 60;
    static constexpr int kEmailCodeSeconds = 300;

    void phoneTap();
    void emailTap();
    void vercodeTap();
    void nextTap();
    void textFieldDidChange();
    void adTap();

    // "phone" or "email".
    QString type() const { return m_type; }

    platform::Button* zxBtn() const { return m_zxBtn; }
    platform::Button* ztBtn() const { return m_ztBtn; }
    platform::TextField* phoneTF() const { return m_phoneTF; }
    platform::TextField* vercodeTF() const { return m_vercodeTF; }
    platform::Button* vercodeBtn() const { return m_vercodeBtn; }
    platform::Button* nextBtn() const { return m_nextBtn; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QString m_type = QStringLiteral("phone");
    QPointer<QWidget> m_bgView, m_separator;
    QPointer<platform::Button> m_zxBtn, m_ztBtn, m_vercodeBtn, m_nextBtn;
    QPointer<platform::TextField> m_phoneTF, m_vercodeTF;
    QPointer<LMRVerificationCode> m_code;
    QPointer<platform::TapGestureRecognizer> m_tapGes;
};

// "忘记密码", second step: the new password twice, sent with the identity,
// code and type handed over; success returns to the sign-in screen.
class LMRModPasswordViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRModPasswordViewController(QObject* parent = nullptr);

    void setIdentity(const QString& identity) { m_identity = identity; }
    void setVercode(const QString& vercode) { m_vercode = vercode; }
    void setType(const QString& type) { m_type = type; }
    QString identity() const { return m_identity; }
    QString vercode() const { return m_vercode; }
    QString type() const { return m_type; }

    void comitTap();
    void textFieldDidChange();
    void adTap();

    // Where the screen's last request stands; Failed is a transport failure.
    LoadState requestStatus() const { return m_requestStatus; }

    platform::TextField* passwordTF() const { return m_passwordTF; }
    platform::TextField* verwordTF() const { return m_verwordTF; }
    platform::Button* comitBtn() const { return m_comitBtn; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QString m_identity, m_vercode, m_type;
    LoadState m_requestStatus = LoadState::NotLoaded;
    QPointer<QWidget> m_bgView, m_separator;
    QPointer<platform::TextField> m_passwordTF, m_verwordTF;
    QPointer<platform::Button> m_comitBtn;
    QPointer<platform::TapGestureRecognizer> m_tapGes;
};
