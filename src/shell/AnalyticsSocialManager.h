#pragma once

// Starts the usage-statistics service and configures the social-sharing
// service; the start-up calls both, in this order, through the hook the shell
// gives the configuration singleton.
class AnalyticsSocialManager {
public:
    static void analytics();
    static void social();
};
