#pragma once

#include "core/CacheManager.h"
#include "core/HTTPManager.h"

#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "platform/Scheduler.h"
#include "platform/ViewAnimation.h"
#include "shell/AppHooks.h"
#include "support/FakeApi.h"
#include "support/FakeServices.h"
#include "support/TestHelpers.h"
#include <QNetworkAccessManager>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTest>
#include <QWidget>

// A clean world for the shell's tests: a fresh data home, a fake server for
// every host, fake outside services, the user agent already known (so no web
// view is made), nobody signed in and the manual clock.
namespace shellkit {

struct World {
    testsupport::FreshHome home;
    testsupport::FakeApi api;
    testsupport::FakeServices services;

    World() {
        api.useForAllHosts();
        // What every launch asks, answered quietly unless a test says otherwise.
        api.on("GET", "/lookup",
               testsupport::FakeReply::json(QByteArray(R"({"resultCount":0,"results":[]})")));
        api.on("GET", "/startup/openscreen", testsupport::FakeReply::json(QByteArray(R"({"code":0})")));
        api.on("POST", "/user/getUserInfo", testsupport::FakeReply::json(QByteArray(R"({"code":0})")));
        api.on("POST", "/api/statistics", testsupport::FakeReply::json(QByteArray(R"({"code":1})")));
        api.on("POST", "/user/registerToken", testsupport::FakeReply::json(QByteArray(R"({"code":1})")));
        CacheManager::saveValue(QStringLiteral("Mozilla/5.0 (Test) LumoraTest/1.0"),
                                QLatin1String(LMRConstant::KeyUserAgent));
        LMRConfigManager::sharedInstance()->setAk(QString());
        LMRConfigManager::sharedInstance()->setUserInfo(nullptr);
        platform::Scheduler::instance().setManual(true, 1'700'000'000'000);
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

    // A round trip after which replies to requests sent before it have arrived.
    void flush() { QVERIFY(settle()); }

    bool settle() {
        api.on("GET", "/flush", testsupport::FakeReply::json(QByteArray(R"({"code":1})")));
        auto done = std::make_shared<bool>(false);
        HTTPManager::manager()->GET(
            api.baseUrl() + "/flush", {}, [done](const ReplyEnvelope&) { *done = true; },
            [done](const HTTPOperationPtr&, const HTTPError&) { *done = true; });
        return QTest::qWaitFor([done] { return *done; });
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

inline void advance(qint64 ms) {
    platform::Scheduler::instance().advance(ms);
}

// Whether a view is drawn plainly: fully opaque and at its own size.
inline bool drawnPlainly(const QWidget* view) {
    return view && !view->graphicsEffect();
}

inline QByteArray jpeg(const QColor& colour, const QSize& size = QSize(12, 20)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace shellkit
