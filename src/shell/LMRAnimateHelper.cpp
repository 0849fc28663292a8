/*
 * Sets the view's scale at once, then springs it back to 1; a null view is ignored.
 */
#include "LMRAnimateHelper.h"

#include "platform/ui/ViewAnimation.h"

#include <QWidget>

void LMRAnimateHelper::springWithView(QWidget* view, double fromScale) {
    if (!view) return;
    platform::setScale(view, fromScale);
    platform::ViewAnimation::animateSpring(
        700, 0, 0.25, 0, [view] { platform::setScale(view, 1); }, {}, view);
}
