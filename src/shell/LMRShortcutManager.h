#pragma once

#include "platform/Application.h"

// Home-screen quick actions: each opens its screen in a navigation stack of
// its own over whatever is on top. Class operations only.
class LMRShortcutManager {
public:
    LMRShortcutManager() = delete;
    static void handleShortcut(const platform::ShortcutItem& item);
};
