#pragma once

#include "shell/Routes.h"

namespace daily {

// Registers what the daily wall and news adds to the application: its screens by name
// (shell::ScreenRegistry), its archived records and its application hooks.
// Call once at start-up, before the application delegate is built.
void install();

// The screens this subsystem registers and also opens itself, made the one
// way whether by name or directly, so they carry the same name and
// arguments (shell::screenNameOf) either way.
platform::ViewController* makeNewsArticle(const shell::routes::NewsArticle& route);
platform::ViewController* makeDailyPost(const shell::routes::DailyPost& route);
platform::ViewController* makeDailyUpload(const shell::routes::DailyUpload& route);
platform::ViewController* makeMoreNews();
platform::ViewController* makeDailyTag(const QString& keyword);
} // namespace daily
