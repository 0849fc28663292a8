/*
 * Handles push tokens and tapped notifications. registerSuccess uploads the hex token only when it
 * differs from the cached one, or was last uploaded for another app version; the upload's success
 * callback then records the version. A tapped notification is matched on data.type against
 * kRoutes, whose entry builds a screen from data.<type>.id. show() then pushes that screen onto,
 * or presents it over, the top controller.
 */
#include "LMRRemoteNotificationManager.h"

#include "Function.h"
#include "LMRNavigationController.h"
#include "Routes.h"
#include "ShellRequests.h"
#include "core/CacheManager.h"
#include "core/Coerce.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/RequestLayer.h"
#include "core/Session.h"
#include "platform/base/Configuration.h"
#include "platform/ui/Application.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPush, "lumora.push")

namespace {

QString runningVersion() {
    return platform::Configuration::instance().shortVersion();
}

// An id that names something: a positive number, or a text that starts with one.
bool usable(const QVariant& id) {
    // The test is toInt(id) > 0, so any id that converts to zero or less is refused.
    return coerce::toInt(id) > 0;
}

QString decimalText(const QVariant& id) {
    return Function::intToString(coerce::toInt(id));
}
// A text as received, a number as its decimal text.
QString asText(const QVariant& id) {
    // Painting ids go through this, so a text id reaches the route as received rather than being
    // reduced to a number.
    return id.typeId() == QMetaType::QString ? id.toString() : decimalText(id);
}

// The screen a routed type opens, made with the payload's id.
struct Route {
    const char* type;
    platform::ViewController* (*make)(const QVariant& id);
};

namespace routes = shell::routes;
// The first entry whose type matches wins. Album and article ids become decimal text, activity and
// painter ids integers, and painting ids go through asText.
constexpr Route kRoutes[] = {
    {"collection",
     [](const QVariant& id) { return routes::make(routes::AlbumViewer(core::AlbumId(decimalText(id)))); }},
    {"post",
     [](const QVariant& id) { return routes::make(routes::NewsArticle{core::ArticleId(decimalText(id))}); }},
    {"activity",
     [](const QVariant& id) { return routes::make(routes::Activity{core::ActivityId(coerce::toInt(id))}); }},
    {"painting",
     [](const QVariant& id) { return routes::make(routes::PaintingDetail{core::PaintingId(asText(id))}); }},
    {"painter",
     [](const QVariant& id) { return routes::make(routes::PainterPage{core::UserId(coerce::toInt(id))}); }},
};

// Shows a routed screen over what the user sees.
void show(platform::ViewController* controller) {
    platform::ViewController* top = Function::topViewController();
    // With no top controller nothing would own the new screen, so it is deleted.
    if (!top) {
        delete controller;
        return;
    }
    if (platform::NavigationController* navigation = top->navigationController()) {
        navigation->pushViewController(controller, true);
        return;
    }
    auto* stack = new LMRNavigationController(controller);
    top->presentViewController(stack, true);
    // If the presentation did not take, the new stack is deleted rather than left without an
    // owner.
    if (!stack->presentingViewController()) delete stack;
}

} // namespace

void LMRRemoteNotificationManager::registerRemoteNotification() {
    platform::Application::shared().registerForRemoteNotifications();
}

QString LMRRemoteNotificationManager::deviceTokenText(const QByteArray& deviceToken) {
    // QByteArray::toHex gives lower-case digits; for example, bytes 0x0A 0xFF give "0aff".
    return QString::fromLatin1(deviceToken.toHex());
}

requests::Operation LMRRemoteNotificationManager::registerSuccess(const QByteArray& deviceToken) {
    const QString token = deviceTokenText(deviceToken);
    // An empty token returns an empty operation and stores nothing.
    if (token.isEmpty()) return {};
    const QString stored = coerce::toString(CacheManager::valueForKey(LMRConstant::KeyDeviceToken));
    const QString uploadedFor =
        coerce::toString(CacheManager::valueForKey(LMRConstant::KeyDeviceTokenRegisterVersion));
    // The same token, already uploaded for the running version, needs no upload.
    if (token == stored && uploadedFor == runningVersion()) return {};
    // A new token has not been uploaded for any version yet.
    if (token != stored) CacheManager::removeObjectForKey(LMRConstant::KeyDeviceTokenRegisterVersion);
    CacheManager::saveValue(token, LMRConstant::KeyDeviceToken);
    return registerDeviceToken(token);
}

requests::Operation LMRRemoteNotificationManager::registerDeviceToken(const QString& deviceToken) {
    const QString version = runningVersion();
    // The version is captured when the upload starts, so the stored version is the one it was sent
    // for.
    return shell::uploadDeviceToken(deviceToken, [version] {
        CacheManager::saveValue(version, LMRConstant::KeyDeviceTokenRegisterVersion);
    });
}

requests::Operation LMRRemoteNotificationManager::reregisterDeviceToken() {
    const QString token = coerce::toString(CacheManager::valueForKey(LMRConstant::KeyDeviceToken));
    return token.isEmpty() ? requests::Operation() : registerDeviceToken(token);
}

void LMRRemoteNotificationManager::handleNotification(const QVariantMap& aps) {
    const QVariantMap data = aps.value(QStringLiteral("data")).toMap();
    const QString type = coerce::toString(data.value(QStringLiteral("type")));
    for (const Route& route : kRoutes) {
        if (type != QLatin1String(route.type)) continue;
        // The id sits under an object keyed by the type itself, e.g.
        // {"type":"post","post":{"id":7}}.
        const QVariant id = data.value(type).toMap().value(QStringLiteral("id"));
        // An unusable id is logged and stops here; an unknown type falls through the loop and does
        // nothing.
        if (!usable(id)) {
            qCInfo(lcPush) << "notification of type" << type << "names nothing to open";
            return;
        }
        show(route.make(id));
        return;
    }
}

void LMRRemoteNotificationManager::handleNotificationForPainter(const QVariantMap& aps, bool deviceActive) {
    const QVariantMap data = aps.value(QStringLiteral("data")).toMap();
    const QString type = coerce::toString(data.value(QStringLiteral("type")));
    if (type != QLatin1String("painter_liked") && type != QLatin1String("painter_comment")) return;
    if (deviceActive) {
        const LMRUserInfoModelPtr user = Session::currentUser();
        // Only a user whose role is 1 gets the flag; anyone else, or no user, gets nothing.
        if (user && user->role == 1) LMRConfigManager::sharedInstance()->setHasNewMessage(true);
        return;
    }
    const QVariantMap content = data.value(QStringLiteral("content")).toMap();
    const QVariant id = content.value(QStringLiteral("id"));
    // Only content of type 1 with a usable id opens a painting.
    if (coerce::toInt(content.value(QStringLiteral("type"))) != 1 || !usable(id)) return;
    show(routes::make(routes::PaintingDetail{core::PaintingId(asText(id))}));
}
