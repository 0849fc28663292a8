#pragma once

#include "platform/ui/View.h"

// The pill at the right end of a settings list's clear-cache row: orange with
// a turning icon and "清理中..." while clearing, then green with a tick and
// "完成" sliding in from above, or red when clearing failed. It only draws
// and animates; the list clears the cache and removes the pill.
class LMRClearCacheView : public platform::View {
    Q_OBJECT
public:
    enum ClearStatus : int {
        LMRClearStatusNone = 0, // never cleared
        LMRClearStatusClearing = 1,
        LMRClearStatusDone = 2,
        LMRClearStatusFailed = 3,
    };

    explicit LMRClearCacheView(QWidget* parent = nullptr);

    ClearStatus clearStatus() const { return m_clearStatus; }
    // Any other value is only stored.
    void setClearStatus(ClearStatus status);

    QWidget* loadingView() const { return m_loadingView; }
    QWidget* doneView() const { return m_doneView; }

    // Turns the view once a second, without end, for as long as it lives. The
    // view is drawn through an effect of its own, so it must not be faded or
    // scaled itself.
    static void runRotationsOnView(QWidget* view);
    // The current turn of a view started by runRotationsOnView, in radians.
    static double rotationOf(const QWidget* view);

private:
    ClearStatus m_clearStatus = LMRClearStatusNone;
    QWidget* m_loadingView = nullptr;
    QWidget* m_doneView = nullptr;
};
