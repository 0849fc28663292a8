#pragma once

#include "AttachableView.h"

#include <QPointer>

#include "MultiColorLoadingIndicator.h"
#include "platform/ImageView.h"
#include "platform/Label.h"

// A screen-sized overlay with a turning multi-colour indicator in a rounded
// box and a text that callers overwrite with progress; it ends with a result
// text. It starts transparent.
class LMRCommonLoadingView : public AttachableView {
    Q_OBJECT
public:
    static LMRCommonLoadingView* instanceCommonLoadingView();

    // Hide QWidget::show() and QWidget::hide() on purpose: the overlay ends
    // with hide(text).
    // Sets the text, starts the indicator and springs in (0.25 s) from 1.6 times the box's size.
    void show(const QString& text);
    // Shows the result, keeps it 1.4 s, springs out (0.3 s) and removes the overlay.
    void hide(const QString& text);
    // Stops the indicator first.
    void removeFromSuperview() override;

    platform::Label* tipLabel() const { return m_tipLabel; }
    platform::View* containerView() const { return m_containerView; }
    MultiColorLoadingIndicator* loadingView() const { return m_loadingView; }
    platform::ImageView* maskImage() const { return m_maskImage; }

private:
    explicit LMRCommonLoadingView(QWidget* parent = nullptr);

    QPointer<platform::ImageView> m_maskImage;
    QPointer<platform::View> m_containerView;
    QPointer<MultiColorLoadingIndicator> m_loadingView;
    QPointer<platform::Label> m_tipLabel;
};
