#pragma once

// Installs the shell's answers to the core's hooks (shell::installCoreHooks), and registers the records the
// shell stores and the shell's own screens by name (shell::ScreenRegistry), so that interface files and other
// subsystems reach them like any other screen. Call once at start-up, before the subsystems install theirs.
void installShell();
