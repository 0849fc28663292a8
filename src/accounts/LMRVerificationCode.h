#pragma once

#include "platform/Button.h"

#include <QObject>
#include <QPointer>

// The code button of registration, password recovery and binding: its title
// is its state ("获取验证码" idle, else the countdown). A tap sends
// POST /user/sendCode {type, identity, send}; the request service shows the
// refusal or failure alert. A code sent starts the countdown of the length
// given at the tap. One request at a time; the countdown ends with the button.
class LMRVerificationCode : public QObject {
    Q_OBJECT
public:
    static const QString kIdleTitle;

    // Lives as long as `button`.
    explicit LMRVerificationCode(platform::Button* button);
    // The idle code button of the recovery and binding forms: white on orange.
    static platform::Button* makeButton(QWidget* parent);

    // Sends the request unless the identity is empty, a countdown runs or a
    // request is under way; answers whether it sent.
    bool request(const QString& type, const QString& identity, int send, int countdownSeconds);
    bool isSending() const { return m_sending; }

private:
    QPointer<platform::Button> m_button;
    bool m_sending = false;
};
