/*
 * Controls the screen worlds' clock. startManualClock switches the scheduler to manual time at a
 * fixed start, and closeScreens tears a world down before restoring real time.
 */
#include "ScreenWorld.h"

#include "core/HTTPManager.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace testsupport {

void startManualClock() {
    platform::Scheduler::instance().setManual(true, 1'700'000'000'000);
}

void closeScreens(World& world, platform::Window*& window, qint64 settleMs) {
    platform::Scheduler::instance().advance(settleMs);
    // Deletes objects released with deleteLater now, without waiting for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // exchange nulls the caller's pointer, so the window is deleted once.
    delete std::exchange(window, nullptr);
    world.flush();
    HTTPManager::network().clearConnectionCache();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::Scheduler::instance().reset();
    platform::Scheduler::instance().setManual(false);
}

} // namespace testsupport
