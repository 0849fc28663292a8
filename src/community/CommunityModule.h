#pragma once

// Registers what the community subsystem adds to the application: its screens by name
// (shell::ScreenRegistry), its archived records and its application hooks.
// Call once at start-up, before the application delegate is built.
namespace community {
void install();
} // namespace community
