/*
 * Runs one cache clearing at a time for a settings row. clearCache shows the pill in its clearing
 * look, removes the cached news detail and clears the cache right away. After 650 ms, finish shows
 * the outcome, fades the pill out and drops it. m_clearStatus stays at clearing from the start
 * until the fade ends, so a second tap in that span is refused.
 */
#include "LMRCacheClearing.h"

#include "core/CacheManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/Function.h"

LMRCacheClearing::LMRCacheClearing(QObject* parent) : QObject(parent) {}

LMRCacheClearing::~LMRCacheClearing() {
    if (m_clearCacheView) platform::removeFromSuperview(m_clearCacheView);
}

bool LMRCacheClearing::clearCache(QWidget* contentView) {
    // Refused while a clearing or its fade is under way, and when there is no view to hold the
    // pill.
    if (m_clearStatus == LMRClearCacheView::LMRClearStatusClearing || !contentView) return false;
    if (!m_clearCacheView) m_clearCacheView = new LMRClearCacheView;
    m_clearCacheView->setParent(contentView);
    platform::setAlpha(m_clearCacheView, 1);
    m_clearCacheView->show();
    m_clearStatus = LMRClearCacheView::LMRClearStatusClearing;
    m_clearCacheView->setClearStatus(LMRClearCacheView::LMRClearStatusClearing);

    CacheManager::removeObjectForKey(LMRConstant::KeyNewsDetail);
    const bool cleared = LMRConfigManager::clearCache();
    Function::runBlockAfterDelay(
        kResultDelayMs / 1000.0, [this, cleared] { finish(cleared); }, this);
    return true;
}

// A failed clearing shows the failed look and, unlike a hung row, lets the
// user try again once the pill has gone.
void LMRCacheClearing::finish(bool cleared) {
    const ClearStatus status =
        cleared ? LMRClearCacheView::LMRClearStatusDone : LMRClearCacheView::LMRClearStatusFailed;
    if (!m_clearCacheView) {
        m_clearStatus = status;
        return;
    }
    m_clearCacheView->setClearStatus(status);
    // Guarded copies, so the end of the fade does nothing to a pill or object that has already
    // been destroyed.
    QPointer<LMRClearCacheView> pill = m_clearCacheView;
    QPointer<LMRCacheClearing> self(this);
    platform::ViewAnimation::animate(
        kFadeMs, kFadeDelayMs, platform::AnimationCurve::EaseInOut,
        [pill] {
            if (pill) platform::setAlpha(pill, 0);
        },
        [self, pill, status](bool) {
            if (pill) platform::removeFromSuperview(pill);
            if (!self) return;
            self->m_clearCacheView = nullptr;
            self->m_clearStatus = status;
        },
        this);
}
