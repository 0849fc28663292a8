#pragma once

#include "core/LMRNewsCarouselModel.h"
#include "core/RequestLayer.h"

#include <QList>
#include <functional>

class QObject;

// The start-up slides, which the banners over the latest albums and the news
// card show: asked for through the loader their owner installs, kept under
// KeyNewsCarousel, and announced with NotificationNewsCarouselSaved.
namespace shell::slides {

using Loaded = std::function<void(const QList<LMRNewsCarouselModelPtr>& slides)>;
using Loader = std::function<void(QObject* context, Loaded loaded, requests::Failed failed)>;

void setLoader(Loader loader);
// The slides the server gave replace the kept ones.
void keep(const QList<LMRNewsCarouselModelPtr>& slides);
// Asks for them: those the server gives are kept, then `loaded` runs; a
// failure, a refusal or a damaged reply keeps the kept ones and reaches
// `failed`. Neither runs once `context` has gone, nor without a loader.
void load(QObject* context, Loaded loaded, requests::Failed failed = {});

} // namespace shell::slides
