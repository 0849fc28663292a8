#include "LMRAnalysis.h"

#include "AppHooks.h"
#include "ShellRequests.h"
#include "core/CacheManager.h"
#include "core/LMRConfigManager.h"

#include <QStringList>

void LMRAnalysis::analysis(int type) {
    QVariantMap fields;
    switch (type) {
    case LMRAnalysisTypeLaunch:
        fields = {{QStringLiteral("time"), LMRConfigManager::sharedInstance()->launchCount()},
                  {QStringLiteral("type"), type}};
        break;
    case LMRAnalysisTypeBackground:
        fields = {
            {QStringLiteral("id"), shell::AppHooks::call(shell::AppHooks::downloadedAlbumIds()).join(u',')},
            {QStringLiteral("type"), type}};
        break;
    default:
        return;
    }
    const auto send = [fields] { shell::sendStatistic(fields); };
    // The launch is named once the cache file holds its count, so that no
    // count is named twice (a launch cut off before that is counted again by
    // the next). The file is written at the end of the turn on a thread of
    // its own: the count does not hold up the first frame, which a long
    // download list (a file of tens of megabytes) would.
    if (type == LMRAnalysisTypeLaunch)
        CacheManager::whenWritten(send);
    else
        send();
}
