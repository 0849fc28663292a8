#pragma once

#include "AttachableView.h"

#include <QPointer>

#include "platform/ui/Label.h"

// A full-screen overlay with a rounded box and a text while the user waits;
// it ends silently (hideAnimated) or with a result text (hide(text)). One
// overlay serves one wait. Its frame is always the screen's, whatever view it
// is added to; it starts transparent.
class LMRWindowLoadingView : public AttachableView {
    Q_OBJECT
public:
    static LMRWindowLoadingView* instanceWindowLoadingView();

    // These hide QWidget::show() and QWidget::hide() on purpose: the overlay
    // is ended by hideAnimated() or hide(text), never by a bare hide().
    // Sets the text and fades in (0.3 s) while the box settles from 1.2 times its size.
    void show(const QString& text);
    // Fades out (0.15 s) with the box shrinking to 0.7, then removes the overlay.
    void hideAnimated();
    // Shows the result at once, at full strength even when the fade-in is
    // still under way, keeps it 0.5 s, then goes as hideAnimated does.
    void hide(const QString& text);
    // The same for why the wait failed (a refusal's reason, or the caller's
    // failure text), kept as long as a tip stays: it is there to be read.
    void hideFailure(const QString& text);

    platform::Label* tipLabel() const { return m_tipLabel; }
    platform::View* loadingView() const { return m_loadingView; }

private:
    explicit LMRWindowLoadingView(QWidget* parent = nullptr);
    void setText(const QString& text);
    void fadeOut(int delayMs);
    void showResult(const QString& text, int keepMs);

    QPointer<platform::View> m_loadingView;
    QPointer<platform::Label> m_tipLabel;
};
