/*
 * Makes a screen through the registry from a name known only at run time.
 */
#include "shell/Tabs.h"

void openByName(const QString& name) {
    shell::ScreenRegistry::make(name);
}
