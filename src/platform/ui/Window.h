#pragma once

#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace platform {

// The phone's window: a Screen-sized top-level view holding the root screen.
// Modal screens, alerts and anything added to the window directly lie above
// the root screen's view, in the order they were added.
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // The window made key last (the first window made, until one is).
    static Window* keyWindow();
    void makeKeyAndVisible();
    // Shows the window again where it was minimised (the application comes
    // back to the foreground), raises it and asks for the input focus.
    void bringToFront();
    bool isKeyWindow() const { return keyWindow() == this; }

    ViewController* rootViewController() const { return m_root; }
    // The window owns its root screen; a previous root is deleted.
    void setRootViewController(ViewController* controller);

    // Runs `work` once a window of the application has drawn its first frame
    // (at once when one has, or when no window exists), so that work nobody
    // sees at launch stays off the path to the first picture on screen. Work
    // whose `context` is gone by then is dropped.
    static void afterFirstFrame(QObject* context, std::function<void()> work);
    // Tests only: behave as at launch again, before any frame was drawn.
    static void forgetFirstFrame();

protected:
    // Focus stays where the user puts it. Qt hands the focus of a control that
    // goes out of sight (a screen pushed over it, a bar item replaced, a cell
    // put away) to the next one in the window, which may be a text field of
    // the screen coming in, and the keyboard would come up there: such a
    // control just loses the focus. Moving on from a visible control (the
    // Tab key) works as usual.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ViewController* topScreen() const;

    QPointer<ViewController> m_root;
    static inline QPointer<Window> s_key;
};

} // namespace platform
