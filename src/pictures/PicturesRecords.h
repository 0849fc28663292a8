#pragma once

// Lets the unarchiver make the records of the albums tab. Call before the
// cached lists are read (LMRConfigManager::prepareData).
void registerPicturesRecords();

// Everything downloads need at start-up, before LMRConfigManager::prepareData:
// the record class, the interruption hook the application delegate calls
// (entering the background, quitting, the crash handler) and the downloads
// screen, which other subsystems make by the name "LMRDownloadViewController".
void installDownloads();

// The personality test, which the picture home and the settings screens make
// by the name "LMRPropertyTestViewController".
void installPropertyTest();
