#pragma once

namespace pictures {

// Lets the unarchiver make the records of the albums tab. Call before the
// cached lists are read (LMRConfigManager::prepareData).
void registerPicturesRecords();

// The parts of install(), for tests that need only one of them.

// The records of the albums tab and its screens by name (the picture home, the
// album viewer, the liked albums, the recommended list, the leaderboard).
void registerPicturesModule();

// Everything downloads need at start-up, before LMRConfigManager::prepareData:
// the record class, the interruption hook the application delegate calls
// (entering the background, quitting, the crash handler), how the statistics
// read an album id from a download record, and the downloads
// screen, which other subsystems make by the name "LMRDownloadViewController".
void installDownloads();

// The personality test, which the picture home and the settings screens make
// by the name "LMRPropertyTestViewController".
void installPropertyTest();

} // namespace pictures
