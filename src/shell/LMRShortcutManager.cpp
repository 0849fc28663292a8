#include "LMRShortcutManager.h"

#include "PendingCalls.h"

void LMRShortcutManager::handleShortcut(const platform::ShortcutItem& item) {
    shell::PendingCalls::record(QStringLiteral("handleShortcut"), {item.type});
}
