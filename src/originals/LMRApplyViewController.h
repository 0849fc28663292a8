#pragma once

#include "core/LoadState.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

namespace platform {
class TapGestureRecognizer;
} // namespace platform

// "申请账号": an e-mail address sent as an application for an account; the
// server's answer, whatever it is, is shown as it comes.
class LMRApplyViewController : public platform::ViewController {
    Q_OBJECT
public:
    // Room left of the text in the field.
    static constexpr int kFieldSpacer = 15;

    explicit LMRApplyViewController(QObject* parent = nullptr);

    platform::TextField* emailTextField() const { return m_emailTextField; }
    platform::Button* applyBtn() const { return m_applyBtn; }
    platform::TapGestureRecognizer* tapGes() const { return m_tapGes; }
    // Idle once answered, refusals included; Failed when the request got no answer.
    LoadState requestStatus() const { return m_requestStatus; }

    void applyTap();
    void didTapAnywhere();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    LoadState m_requestStatus = LoadState::NotLoaded;
    QPointer<platform::TextField> m_emailTextField;
    QPointer<platform::Button> m_applyBtn;
    QPointer<QWidget> m_fieldLine;
    platform::TapGestureRecognizer* m_tapGes = nullptr;
};
