#pragma once

#include "core/RequestLayer.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// Push notifications: registration at launch, the signed upload of the device
// token, and opening the screen a tapped notification names. Class
// operations only; the token and the version it was last uploaded for live
// in the cache file.
class LMRRemoteNotificationManager {
public:
    LMRRemoteNotificationManager() = delete;

    // Asks the platform for remote notifications; the token comes back
    // through the application delegate, which hands it to registerSuccess.
    static void registerRemoteNotification();
    // Stores and uploads the token unless this very token was already
    // uploaded for the running version. The upload sent, or nothing.
    static requests::Operation registerSuccess(const QByteArray& deviceToken);
    // The signed upload (token, ts, sign and the common parameters); a reply
    // with code 1 records the running version.
    static requests::Operation registerDeviceToken(const QString& deviceToken);
    // Sends the stored token again, now with the access key of the user who
    // has just signed in or registered; nothing without a stored token.
    static requests::Operation reregisterDeviceToken();

    // The device token as text: its bytes as lower-case hexadecimal digits.
    static QString deviceTokenText(const QByteArray& deviceToken);

    // `aps`: the payload's object under "aps". Opens the album, article,
    // activity, painting or painter its data names, pushed on the stack of
    // the screen on top (or presented in a stack of its own when that screen
    // has none). A payload whose id is missing or not a positive number
    // opens nothing.
    static void handleNotification(const QVariantMap& aps);
    // Likes and comments on the user's paintings: opened from the background
    // (`deviceActive` false) a painting opens; while the application is in use
    // a signed-in painter gets the new-message flag instead.
    static void handleNotificationForPainter(const QVariantMap& aps, bool deviceActive);
};
