#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <QObject>
#include <QPointer>
#include <functional>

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

private:
    QPointer<platform::Button> m_button;
    bool m_sending = false;
};

namespace accounts {

// A text field of the recovery and binding forms: caption-sized, with its
// placeholder.
platform::TextField* formField(QWidget* parent, const QString& placeholder);

// The identity-and-code form that password recovery and binding share, made
// on `page` in this order: the identity field, the code field, the code
// button with its request, and the grey submit button, disabled until the
// screen enables it. Return in the identity field moves to the code field;
// an edit of either field calls `changed` while `context` lives. The screen
// lays them out.
struct CodeForm {
    platform::TextField* identity = nullptr;
    platform::TextField* code = nullptr;
    platform::Button* codeButton = nullptr;
    LMRVerificationCode* sender = nullptr;
    platform::Button* submit = nullptr;
};
CodeForm makeCodeForm(QWidget* page, const QString& identityPlaceholder, const QString& submitTitle,
                      QObject* context, std::function<void()> changed);

} // namespace accounts
