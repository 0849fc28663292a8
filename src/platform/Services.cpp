/*
 * Holds one shared instance per platform service in a process-wide registry. Each accessor creates
 * the desktop implementation the first time its slot is found empty. A setter can replace the
 * instance in a slot, and setting nullptr empties it, so the next access recreates the desktop
 * implementation. reset and the post routine registered on first use empty every slot at once.
 */
#include "Services.h"

#include "DesktopServices.h"

#include <QCoreApplication>

namespace platform {

namespace {

// Every slot starts empty; an empty slot means the desktop implementation is made on the next
// access.
struct Registry {
    std::shared_ptr<PhotoLibrary> photoLibrary;
    std::shared_ptr<Pasteboard> pasteboard;
    std::shared_ptr<UrlOpener> urlOpener;
    std::shared_ptr<PushService> pushService;
    std::shared_ptr<Sound> sound;
    std::shared_ptr<StatisticsService> statistics;
    std::shared_ptr<SocialService> social;
};

Registry& registry() {
    static Registry r;
    // The static initializer runs once, so the post routine is registered only on the first
    // registry access.
    static const bool cleanup = [] {
        // The services hold Qt objects that must go before the application object.
        qAddPostRoutine([] { registry() = Registry{}; });
        return true;
    }();
    Q_UNUSED(cleanup);
    return r;
}

// Fills an empty slot with a new Desktop instance and returns the current one. The reference stays
// valid only until a setter or reset replaces that slot.
template <typename Interface, typename Desktop>
Interface& resolve(std::shared_ptr<Interface>& slot) {
    if (!slot)
        slot = std::make_shared<Desktop>();
    return *slot;
}

} // namespace

PhotoLibrary& Services::photoLibrary() { return resolve<PhotoLibrary, DesktopPhotoLibrary>(registry().photoLibrary); }
Pasteboard& Services::pasteboard() { return resolve<Pasteboard, DesktopPasteboard>(registry().pasteboard); }
UrlOpener& Services::urlOpener() { return resolve<UrlOpener, DesktopUrlOpener>(registry().urlOpener); }
PushService& Services::pushService() { return resolve<PushService, DesktopPushService>(registry().pushService); }
Sound& Services::sound() { return resolve<Sound, DesktopSound>(registry().sound); }
StatisticsService& Services::statistics() {
    return resolve<StatisticsService, DesktopStatisticsService>(registry().statistics);
}
SocialService& Services::social() { return resolve<SocialService, DesktopSocialService>(registry().social); }

void Services::setPhotoLibrary(std::shared_ptr<PhotoLibrary> service) { registry().photoLibrary = std::move(service); }
void Services::setPasteboard(std::shared_ptr<Pasteboard> service) { registry().pasteboard = std::move(service); }
void Services::setUrlOpener(std::shared_ptr<UrlOpener> service) { registry().urlOpener = std::move(service); }
void Services::setPushService(std::shared_ptr<PushService> service) { registry().pushService = std::move(service); }
void Services::setSound(std::shared_ptr<Sound> service) { registry().sound = std::move(service); }
void Services::setStatistics(std::shared_ptr<StatisticsService> service) { registry().statistics = std::move(service); }
void Services::setSocial(std::shared_ptr<SocialService> service) { registry().social = std::move(service); }

// Assigning a fresh Registry releases every installed service, and later accesses create desktop
// implementations again.
void Services::reset() { registry() = Registry{}; }

} // namespace platform
