#pragma once

#include "platform/KeyedArchiver.h"

#include <QString>
#include <functional>

// The application's own usage statistics, posted to the web host and
// forgotten: neither the reply nor a failure is looked at.
enum LMRAnalysisType { LMRAnalysisTypeBackground = 2, LMRAnalysisTypeLaunch = 3 };

class LMRAnalysis {
public:
    // The album id of a record of the download list.
    using DownloadIdentifier = std::function<QString(const platform::CodablePtr& record)>;

    LMRAnalysis() = delete;

    // Launch: the launch counter as `time`. Background: the ids of the
    // downloaded albums, in list order, joined with "," as `id`. Any other
    // type sends nothing.
    static void analysis(int type);

    // The download records belong to the albums library, which tells the
    // shell how to read their ids at start-up. Without it no id is known.
    static void setDownloadIdentifier(DownloadIdentifier identifier);
};
