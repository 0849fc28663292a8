#pragma once

// The application's own usage statistics.
enum LMRAnalysisType { LMRAnalysisTypeBackground = 2, LMRAnalysisTypeLaunch = 3 };

class LMRAnalysis {
public:
    LMRAnalysis() = delete;
    static void analysis(int type);
};
