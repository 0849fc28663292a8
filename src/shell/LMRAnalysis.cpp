#include "LMRAnalysis.h"

#include "PendingCalls.h"

void LMRAnalysis::analysis(int type) {
    shell::PendingCalls::record(QStringLiteral("analysis"), {type});
}
