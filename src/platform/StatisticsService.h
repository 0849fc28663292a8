#pragma once

#include "ServiceRecording.h"

namespace platform {

// The usage-statistics service. On the desktop nothing is reported anywhere:
// the service keeps its settings and the calls it was given.
class StatisticsService : public ServiceRecording {
public:
    struct Settings {
        QString appKey;
        int reportPolicy = 0;
        QString channel;
    };

    static StatisticsService& shared();

    void start(const Settings& settings);
    // The service's own check for a newer version of the application.
    void checkUpdate();

    bool isStarted() const { return m_started; }
    Settings settings() const { return m_settings; }
    void reset(); // tests

private:
    StatisticsService() = default;
    Settings m_settings;
    bool m_started = false;
};

} // namespace platform
