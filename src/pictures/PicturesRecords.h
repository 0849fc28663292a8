#pragma once

// Lets the unarchiver make the records of the albums tab. Call before the
// cached lists are read (LMRConfigManager::prepareData).
void registerPicturesRecords();

// The parts of installPictures(), for tests that need only one of them.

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
