#pragma once

// Starts the usage-statistics service and configures the social-sharing
// service; the configuration singleton calls both at start-up, in this order.
class AnalyticsSocialManager {
public:
    static void analytics();
    static void social();
};
