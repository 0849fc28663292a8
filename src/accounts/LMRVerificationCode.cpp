/*
 * Builds the verification-code button and the identity-and-code form, and drives the code request.
 * request() gates on the button's title and m_sending, then calls
 * LMRConnectionHelper::getAuthCode. On success the button is handed to a countdown that writes the
 * time left into its title and restores kIdleTitle at the end. The sender is a QObject child of
 * its button, so it is destroyed with it.
 */
#include "LMRVerificationCode.h"

#include "community/LMRConnectionHelper.h"
#include "platform/base/LifetimeGuard.h"
#include "shell/ActionFeedback.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

const QString LMRVerificationCode::kIdleTitle = QStringLiteral("获取验证码");

platform::Button* LMRVerificationCode::makeButton(QWidget* parent) {
    return shell::button({.parent = parent,
                          .title = kIdleTitle,
                          .titleColour = Qt::white,
                          .size = palette::TextSize::Caption,
                          .background = palette::CodeOrange,
                          .cornerRadius = 3});
}

LMRVerificationCode::LMRVerificationCode(platform::Button* button) : QObject(button), m_button(button) {}

bool LMRVerificationCode::request(const QString& type, const QString& identity, int send,
                                  int countdownSeconds) {
    // An empty identity or a button already gone is refused before any flag is set.
    if (Function::empty(identity) || !m_button) return false;
    // Any title other than kIdleTitle means a countdown is showing; m_sending covers the gap
    // between the tap and the reply, so a double tap sends once.
    if (m_button->title() != kIdleTitle || m_sending) return false;
    m_sending = true;
    LMRConnectionHelper::getAuthCode(
        {.type = type, .identity = identity, .send = send},
        platform::LifetimeGuard(this).wrap([this, countdownSeconds] {
            // The failure path clears the flag too, so a failed send leaves the button usable
            // again.
            m_sending = false;
            // Each countdown callback checks this QPointer and finds null, not a deleted button.
            QPointer<platform::Button> button = m_button;
            Function::countdownWithTimer(
                countdownSeconds,
                [button] {
                    if (button) button->setTitle(kIdleTitle);
                },
                [button](const QString& left) {
                    if (button) button->setTitle(left);
                },
                m_button);
        }),
        shell::alertFailure(QStringLiteral("验证码发送失败！"),
                            platform::LifetimeGuard(this).wrap([this] { m_sending = false; })));
    return true;
}

platform::TextField* accounts::formField(QWidget* parent, const QString& placeholder) {
    auto* field = new platform::TextField(parent);
    field->setFont(palette::systemFont(palette::TextSize::Caption));
    field->setPlaceholderText(placeholder);
    return field;
}

accounts::CodeForm accounts::makeCodeForm(QWidget* page, const QString& identityPlaceholder,
                                          const QString& submitTitle, QObject* context,
                                          std::function<void()> changed) {
    CodeForm form;
    form.identity = formField(page, identityPlaceholder);
    form.code = formField(page, QStringLiteral("验证码"));
    form.codeButton = LMRVerificationCode::makeButton(page);
    form.sender = new LMRVerificationCode(form.codeButton);
    form.submit = shell::button({.parent = page,
                                 .title = submitTitle,
                                 .titleColour = Qt::white,
                                 .size = palette::TextSize::Caption,
                                 .background = palette::FormGrey,
                                 .cornerRadius = 3});
    form.submit->setEnabled(false);
    // Guarded the same way, since the return-key handler may outlive the code field.
    QPointer<platform::TextField> code = form.code;
    form.identity->setReturnKeyHandler([code] {
        if (code) code->becomeFirstResponder();
    });
    for (platform::TextField* field : {form.identity, form.code})
        QObject::connect(field, &QLineEdit::textChanged, context, [changed] {
            // An empty std::function would throw if called.
            if (changed) changed();
        });
    return form;
}
