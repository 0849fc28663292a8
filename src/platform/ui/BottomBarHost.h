#pragma once

#include <QImage>
#include <QRect>
#include <optional>

namespace platform {

class ViewController;

// A container with a bar along the bottom of its screens (the tab bar), as a
// stack of screens inside it sees it. When the bar goes or comes with a change
// of the stack's screens, it travels with the screen that has it: the stack
// draws it in its transition and the container keeps it hidden meanwhile. The
// stack finds the host among its ancestors and knows it by this alone.
class BottomBarHost {
public:
    virtual ~BottomBarHost() = default;

    // The bar as the stack draws it while its screens slide.
    struct TravellingBar {
        QImage picture;
        QRect rect;               // in the stack's view
        bool shownBefore = false; // with the screen that leaves, else with the one that comes
        bool translucent = false; // the screen above it reaches under it
    };

    // Asked once the stack's screens have changed, before the stack slides
    // them: when the bar goes or comes with the change (and `stack` is the
    // screen the bar belongs to now), the stack holds the bar until it
    // releases it; otherwise nothing.
    virtual std::optional<TravellingBar> holdBottomBar(ViewController* stack) = 0;
    // The stack's transition has ended: the bar stands in its place again.
    virtual void releaseBottomBar(ViewController* stack) = 0;
};

} // namespace platform
