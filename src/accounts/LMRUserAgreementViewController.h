/*
 * Declares the read-only user agreement screen, which owns one text view filled from the static
 * agreementText and placed below the top bar.
 */
#pragma once

#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// "用户协议": the user agreement, read-only.
class LMRUserAgreementViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRUserAgreementViewController(QObject* parent = nullptr);

    platform::TextView* textView() const { return m_textView; }
    // The bundled agreement text.
    static QString agreementText();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<platform::TextView> m_textView;
};
