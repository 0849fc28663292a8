#pragma once

#include "platform/ui/Application.h"

namespace platform {
class BarButtonItem;
}

// Home-screen quick actions: "Original" opens the paintings screen and
// "News" the more-news screen, each as the root of a navigation stack of its
// own presented over whatever is on top, with a Cancel item that closes it.
// Class operations only.
class LMRShortcutManager {
public:
    LMRShortcutManager() = delete;

    // Only the item's type counts; any other type does nothing.
    static void handleShortcut(const platform::ShortcutItem& item);
    // The Cancel item's action: closes the stack the item's screen was presented in.
    static void closeTap(platform::BarButtonItem* item);
};
