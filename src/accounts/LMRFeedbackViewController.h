#pragma once

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

namespace requests {
struct Error;
}

// "反馈建议": an e-mail address and a free text, sent signed to the service.
class LMRFeedbackViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr int kShakeMs = 150;

    explicit LMRFeedbackViewController(QObject* parent = nullptr);
    ~LMRFeedbackViewController() override;

    void sendTap();
    void didTapAnywhere();
    // Marks an input: a red 1 pt border and a short sideways shake.
    void errorAnimation(QWidget* input);
    // Back to the 0.5 pt grey border.
    void errorCancel(QWidget* input);

    platform::TextField* emailTextField() const { return m_emailTextField; }
    platform::TextView* feedbackTextView() const { return m_feedbackTextView; }
    platform::BarButtonItem* sendItem() const { return m_sendItem; }
    platform::BarButtonItem* activityItem() const { return m_activityItem; }
    // The border an input shows now.
    static qreal borderWidth(const QWidget* input);
    static QColor borderColor(const QWidget* input);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void alertSuccess();
    // Says `why`: the server's reason for a refusal, else that it failed.
    void alertError(const requests::Error& why);
    static void setBorder(QWidget* input, qreal width, const QColor& color);

    QPointer<platform::TextField> m_emailTextField;
    QPointer<platform::TextView> m_feedbackTextView;
    QPointer<platform::BarButtonItem> m_sendItem, m_activityItem;
    QPointer<platform::TapGestureRecognizer> m_tapGes;
};
