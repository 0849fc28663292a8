#include "LMRRemoteNotificationManager.h"

#include "PendingCalls.h"
#include "platform/Application.h"

void LMRRemoteNotificationManager::registerRemoteNotification() {
    platform::Application::shared().registerForRemoteNotifications();
}

void LMRRemoteNotificationManager::registerSuccess(const QByteArray& deviceToken) {
    shell::PendingCalls::record(QStringLiteral("registerSuccess"), {deviceToken});
}

void LMRRemoteNotificationManager::handleNotification(const QVariantMap& aps) {
    shell::PendingCalls::record(QStringLiteral("handleNotification"), {aps});
}

void LMRRemoteNotificationManager::handleNotificationForPainter(const QVariantMap& aps, bool deviceActive) {
    shell::PendingCalls::record(QStringLiteral("handleNotificationForPainter"), {aps, deviceActive});
}
