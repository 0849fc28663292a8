#include "LMRAnalysis.h"

#include "AppHooks.h"
#include "Function.h"
#include "core/HTTPManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"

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
    HTTPManager::manager()->POST(LMRConstant::URLApiStatistics(), Function::commonParameters(fields), {});
}
