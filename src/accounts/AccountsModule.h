#pragma once

// Registers what accounts and settings adds to the application: its screens by name
// (shell::ScreenRegistry), its archived records and its application hooks.
// Call once at start-up, before the application delegate is built.
namespace accounts {
void install();
} // namespace accounts
