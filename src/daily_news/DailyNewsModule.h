#pragma once

namespace daily {

// Registers what the daily wall and news adds to the application: its screens by name
// (shell::ScreenRegistry), its archived records and its application hooks.
// Call once at start-up, before the application delegate is built.
void install();
} // namespace daily
