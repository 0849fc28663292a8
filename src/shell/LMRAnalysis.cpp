#include "LMRAnalysis.h"

#include "AppHooks.h"
#include "Function.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/RequestLayer.h"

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
    const requests::Endpoint statistics{.name = "statistics",
                                        .method = "POST",
                                        .url = LMRConstant::URLApiStatistics(),
                                        .params = requests::Params::Common};
    requests::send(statistics, fields, nullptr, {});
}
