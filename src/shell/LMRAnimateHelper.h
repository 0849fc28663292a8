#pragma once

class QWidget;

class LMRAnimateHelper {
public:
    // The view pops from `fromScale` back to its normal size on a loose spring
    // (0.7 s, damping 0.25).
    static void springWithView(QWidget* view, double fromScale);
};
