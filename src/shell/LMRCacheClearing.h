#pragma once

#include "LMRClearCacheView.h"

#include <QObject>
#include <QPointer>

// The clear-cache row of the settings lists: one clearing at a time, shown by
// the pill in the row. The cached articles and the image cache go; the pill
// shows "完成" (or its failed look) after 0.65 s, fades out 0.75 s later in
// 0.15 s and is removed.
class LMRCacheClearing : public QObject {
    Q_OBJECT
public:
    // None before the first clearing, then the pill's status. Only
    // "clearing" refuses a new clearing.
    using ClearStatus = LMRClearCacheView::ClearStatus;
    static constexpr int kResultDelayMs = 650;
    static constexpr int kFadeDelayMs = 750;
    static constexpr int kFadeMs = 150;

    explicit LMRCacheClearing(QObject* parent = nullptr);
    ~LMRCacheClearing() override;

    ClearStatus clearStatus() const { return m_clearStatus; }
    LMRClearCacheView* clearCacheView() const { return m_clearCacheView; }
    // Starts a clearing with its pill in `contentView` (a row's content view);
    // false, doing nothing, while one is under way.
    bool clearCache(QWidget* contentView);

private:
    void finish(bool cleared);

    ClearStatus m_clearStatus = LMRClearCacheView::LMRClearStatusNone;
    QPointer<LMRClearCacheView> m_clearCacheView;
};
