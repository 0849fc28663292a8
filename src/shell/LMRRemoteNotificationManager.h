#pragma once

#include <QByteArray>
#include <QVariantMap>

// Push notifications: registration at launch, the device token, and opening
// the screen a tapped notification names. Class operations only.
class LMRRemoteNotificationManager {
public:
    LMRRemoteNotificationManager() = delete;

    // Asks the platform for remote notifications; the token comes back
    // through the application delegate.
    static void registerRemoteNotification();
    static void registerSuccess(const QByteArray& deviceToken);
    // `aps`: the payload's object under "aps".
    static void handleNotification(const QVariantMap& aps);
    static void handleNotificationForPainter(const QVariantMap& aps, bool deviceActive);
};
