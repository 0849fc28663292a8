#pragma once

// Brings the data of older versions into the current layout; once per launch.
class LMRCompatibleOrFixBug {
public:
    static void handleCompatibleOrFixBug();
    static void moveCacheFolderToInfoFolder_1_6_1();
    static void updateClearDataCache();
};
