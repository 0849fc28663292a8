#pragma once

#include "platform/ui/View.h"

#include <functional>

// A view that shows itself on top of the view it is added to, as a phone's
// views do, so callers add it and need not show it: at once when it is made
// with its parent, on the next turn of the event loop when it is added with
// setParent (or at once when a subclass's own show step runs after that).
// With a screen frame it also covers the whole screen under whatever parent
// it is added to.
class AttachableView : public platform::View {
    Q_OBJECT
public:
    explicit AttachableView(bool screenFrame, QWidget* parent = nullptr);

signals:
    // The animation out has run to its end and the view has left its parent.
    void removed();

protected:
    bool event(QEvent* event) override;
    // Shows the view on top of its parent; nothing without a parent (it
    // would become a window of its own).
    void appear();
    // The completion of an animation out: the view goes once the animation
    // has run to its end (an interrupted one leaves it in place).
    std::function<void(bool finished)> removeWhenFinished();

private:
    bool m_screenFrame;
};
