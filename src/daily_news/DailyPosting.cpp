#include "DailyPosting.h"

#include "core/LMRConfigManager.h"
#include "core/UserDefaultsManager.h"
#include "platform/Images.h"
#include "platform/KeyedArchiver.h"
#include "platform/Services.h"
#include "shell/ViewCategories.h"

namespace daily {

void countDailyPost(const SignedInRecord& poster) {
    poster.change([](LMRUserInfoModel& user) { ++user.dailyCount; });
}

QByteArray jpegOfPick(const platform::PickedMedia& media) {
    if (media.mediaType != platform::MediaType::Image) return {};
    // The library hands pictures over upright; drawn from Up they stay as they are.
    return platform::Images::jpeg(FixOrientation::fixOrientation(media.originalImage, ImageOrientation::Up),
                                  100);
}

} // namespace daily
