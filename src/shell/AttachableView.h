#pragma once

#include "platform/View.h"

#include <functional>

// A view that shows itself on top of the view it is added to, as a phone's
// views do, so callers add it (setParent) and need not show it; it appears on
// the next turn of the event loop. With a screen frame it also covers the
// whole screen under whatever parent it is added to.
class AttachableView : public platform::View {
    Q_OBJECT
public:
    explicit AttachableView(bool screenFrame, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    // The completion of an animation out: the view goes once the animation
    // has run to its end (an interrupted one leaves it in place).
    std::function<void(bool finished)> removeWhenFinished();

private:
    void showOnNextTurn();
    bool m_screenFrame;
};
