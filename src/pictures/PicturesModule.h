#pragma once

// Everything the albums tab adds to the application: its records (so that the
// cached lists can be read), downloads, the personality test, the themes
// screens and its other screens by name. Call once at start-up, before the
// application delegate is built.
namespace pictures {
void install();

// The parts of install(), for tests that need only one of them.

// The records of the albums tab and its screens by name (the picture home, the
// album viewer, the liked albums, the recommended list, the leaderboard).
void registerPicturesModule();

// Everything downloads need at start-up, before LMRConfigManager::prepareData:
// the record class, the application delegate's hooks into the download list
// (the interruption on entering the background, quitting and in the crash
// handler; the read after the first frame; the album ids the statistics
// report), and the downloads screen, which other subsystems make by the name
// "LMRDownloadViewController".
void installDownloads();

// The personality test, which the picture home and the settings screens make
// by the name "LMRPropertyTestViewController".
void installPropertyTest();
} // namespace pictures
