/*
 * A process-wide statistics service that reports nothing. start keeps the settings, marks the
 * service started, logs them and records a start call with its three settings as named arguments.
 * checkUpdate only records its call. reset returns every field to its default for tests.
 */
#include "StatisticsService.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStatistics, "lumora.statistics")

namespace platform {

StatisticsService& StatisticsService::shared() {
    static StatisticsService s;
    return s;
}

void StatisticsService::start(const Settings& settings) {
    m_settings = settings;
    m_started = true;
    qCDebug(lcStatistics) << "started, report policy" << settings.reportPolicy << "channel"
                          << settings.channel;
    record(QStringLiteral("start"), {{QStringLiteral("appKey"), settings.appKey},
                                     {QStringLiteral("reportPolicy"), settings.reportPolicy},
                                     {QStringLiteral("channel"), settings.channel}});
}

void StatisticsService::checkUpdate() {
    record(QStringLiteral("checkUpdate"));
}

void StatisticsService::reset() {
    // Settings go back to their defaults: empty texts and policy 0.
    m_settings = {};
    m_started = false;
    clearCalls();
    onCall = nullptr;
}

} // namespace platform
