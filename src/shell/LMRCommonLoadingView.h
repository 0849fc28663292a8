#pragma once

#include "AttachableView.h"
#include "LMRMultiColorLoadingIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>

// A screen-sized overlay with the turning ring in a rounded box and a text
// under it, which callers overwrite with progress while a picture downloads
// or an upload runs; it ends with a result text. It starts transparent and
// may be added to its view before or after show(text).
class LMRCommonLoadingView : public AttachableView {
    Q_OBJECT
public:
    static LMRCommonLoadingView* instanceCommonLoadingView();

    // These hide QWidget::show() and QWidget::hide() on purpose: the overlay
    // ends with hide(text).
    // Sets the text, starts the ring and springs in (0.25 s) from 1.6 times the box's size.
    void show(const QString& text);
    // Shows the result at full strength, keeps it as long as a tip stays
    // (1.4 s), springs out (0.3 s) and removes the overlay.
    void hide(const QString& text);
    // Stops the ring first.
    void removeFromSuperview() override;

    platform::Label* tipLabel() const { return m_tipLabel; }
    platform::View* containerView() const { return m_containerView; }
    LMRMultiColorLoadingIndicator* loadingView() const { return m_loadingView; }
    platform::ImageView* maskImage() const { return m_maskImage; }

private:
    explicit LMRCommonLoadingView(QWidget* parent = nullptr);

    QPointer<platform::ImageView> m_maskImage;
    QPointer<platform::View> m_containerView;
    QPointer<LMRMultiColorLoadingIndicator> m_loadingView;
    QPointer<platform::Label> m_tipLabel;
};
