#pragma once

// Registers what games and activities adds to the application: its screens by name
// (shell::ScreenRegistry), its archived records and its application hooks.
// Call once at start-up, before the application delegate is built.
namespace game {
void install();
// The reaction store keeps the liked activities' list (KeyActivityLiked).
void keepLikedActivities();
} // namespace game
