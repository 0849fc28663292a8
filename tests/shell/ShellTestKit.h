#pragma once

#include "core/CacheManager.h"
#include "core/HTTPManager.h"

#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/AppHooks.h"
#include "support/FakeServices.h"
#include "support/Pictures.h"
#include "support/ScreenWorld.h"
#include "support/TestHelpers.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <QWidget>

// A clean world for the shell's tests: a fresh data home, a fake server for
// every host, fake outside services, the user agent already known (so no web
// view is made), nobody signed in and the manual clock.
namespace shellkit {

// Deletes what deleteLater() let go.
inline void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Turns a JSON object's text into a dictionary.
inline QVariantMap json(const char* text) {
    return QJsonDocument::fromJson(text).object().toVariantMap();
}

struct World : testsupport::World {
    testsupport::FakeServices services;

    World() {
        // What every launch asks, answered quietly unless a test says otherwise.
        api.on("GET", "/lookup",
               testsupport::FakeReply::json(QByteArray(R"({"resultCount":0,"results":[]})")));
        api.on("GET", "/startup/openscreen", testsupport::FakeReply::json(QByteArray(R"({"code":0})")));
        api.on("POST", "/user/getUserInfo", testsupport::FakeReply::json(QByteArray(R"({"code":0})")));
        api.on("POST", "/api/statistics", testsupport::FakeReply::json(QByteArray(R"({"code":1})")));
        api.on("POST", "/user/registerToken", testsupport::FakeReply::json(QByteArray(R"({"code":1})")));
        testsupport::startManualClock();
    }
    ~World() {
        // Requests still on their way, and idle connections, would keep the
        // fake server waiting for bytes when it stops: a last round trip lets
        // the requests go out, then the idle connections are closed.
        settle();
        HTTPManager::network().clearConnectionCache();
        QCoreApplication::processEvents();
        shell::AppHooks::handleDownloadList() = nullptr;
        shell::AppHooks::readDownloadList() = nullptr;
        shell::AppHooks::downloadedAlbumIds() = nullptr;
        shell::AppHooks::startMessagePolling() = nullptr;
        platform::Scheduler::instance().reset();
        platform::Scheduler::instance().setManual(false);
        flushDeletes();
    }
};

inline void advance(qint64 ms) {
    platform::Scheduler::instance().advance(ms);
}

// Whether a view is drawn plainly: fully opaque and at its own size.
inline bool drawnPlainly(const QWidget* view) {
    return view && !view->graphicsEffect();
}

} // namespace shellkit
