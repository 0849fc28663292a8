#include "LMRAnalysis.h"

#include "Function.h"
#include "core/HTTPManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"

#include <QStringList>

namespace {
LMRAnalysis::DownloadIdentifier& downloadIdentifier() {
    static LMRAnalysis::DownloadIdentifier identifier;
    return identifier;
}

QString downloadedIds() {
    QStringList ids;
    const auto& identify = downloadIdentifier();
    if (identify)
        for (const platform::CodablePtr& record : LMRConfigManager::sharedInstance()->downloadList())
            ids << identify(record);
    return ids.join(QLatin1Char(','));
}
} // namespace

void LMRAnalysis::setDownloadIdentifier(DownloadIdentifier identifier) {
    downloadIdentifier() = std::move(identifier);
}

void LMRAnalysis::analysis(int type) {
    QVariantMap fields;
    switch (type) {
    case LMRAnalysisTypeLaunch:
        fields = {{QStringLiteral("time"), LMRConfigManager::sharedInstance()->launchCount()},
                  {QStringLiteral("type"), type}};
        break;
    case LMRAnalysisTypeBackground:
        fields = {{QStringLiteral("id"), downloadedIds()}, {QStringLiteral("type"), type}};
        break;
    default:
        return;
    }
    HTTPManager::manager()->POST(LMRConstant::URLApiStatistics(), Function::commonParameters(fields), {});
}
