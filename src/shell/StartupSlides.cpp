/*
 * Keeps one installed loader for the start-up slides and wraps each load: the slides a request
 * returns are saved and announced before the caller's callback sees them.
 */
#include "StartupSlides.h"

#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "platform/base/NotificationCenter.h"

namespace shell::slides {

namespace {
Loader& loader() {
    static Loader installed;
    return installed;
}
} // namespace

void setLoader(Loader installed) {
    loader() = std::move(installed);
}

void keep(const QList<LMRNewsCarouselModelPtr>& slides) {
    CacheManager::saveRecords(slides, QLatin1String(LMRConstant::KeyNewsCarousel));
    platform::NotificationCenter::defaultCenter().post(
        QLatin1String(LMRConstant::NotificationNewsCarouselSaved));
}

void load(QObject* context, Loaded loaded, requests::Failed failed) {
    // With no loader installed, nothing is requested and neither callback runs.
    if (!loader()) return;
    loader()(
        context,
        [loaded = std::move(loaded)](const QList<LMRNewsCarouselModelPtr>& slides) {
            keep(slides);
            if (loaded) loaded(slides);
        },
        std::move(failed));
}

} // namespace shell::slides
