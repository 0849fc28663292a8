#include "DailyPosting.h"

#include "core/LMRConfigManager.h"
#include "core/UserDefaultsManager.h"
#include "platform/KeyedArchiver.h"
#include "platform/Services.h"
#include "shell/ViewCategories.h"

#include <QBuffer>
#include <QImageWriter>

namespace daily {

void countDailyPost(const SignedInRecord& poster) {
    poster.change([](LMRUserInfoModel& user) { ++user.dailyCount; });
}

QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    if (image.isNull()) return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    if (!writer.write(image)) return {};
    return bytes;
}

QByteArray jpegOfPick(const platform::PickedMedia& media) {
    if (media.mediaType != platform::MediaType::Image) return {};
    // The library hands pictures over upright; drawn from Up they stay as they are.
    return jpegOf(FixOrientation::fixOrientation(media.originalImage, ImageOrientation::Up));
}

} // namespace daily
