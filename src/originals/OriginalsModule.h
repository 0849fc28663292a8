#pragma once

// Registers what original works adds to the application: its screens by name
// (shell::ScreenRegistry), its archived records and its application hooks.
// Call once at start-up, before the application delegate is built.
namespace originals {
void install();
} // namespace originals
