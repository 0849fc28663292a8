#pragma once

// The application's own usage statistics, posted to the web host and
// forgotten: neither the reply nor a failure is looked at.
enum LMRAnalysisType { LMRAnalysisTypeBackground = 2, LMRAnalysisTypeLaunch = 3 };

class LMRAnalysis {
public:
    LMRAnalysis() = delete;

    // Launch: the launch counter as `time`, sent once the cache file holds
    // it (CacheManager::whenWritten). Background: the ids of the
    // downloaded albums, in list order, joined with "," as `id` (none
    // without the albums library's AppHooks::downloadedAlbumIds). Any other
    // type sends nothing.
    static void analysis(int type);
};
