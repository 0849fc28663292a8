#include "DailyPosting.h"

#include "core/HTTPManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/UserDefaultsManager.h"
#include "platform/KeyedArchiver.h"
#include "platform/Services.h"
#include "shell/ViewCategories.h"

#include <QBuffer>
#include <QImageWriter>

namespace daily {

void sendDailyPost(const QString& content, int type, const QByteArray& imageData,
                   std::function<void(bool posted)> done) {
    const QVariantMap fields{{QStringLiteral("content"), content}, {QStringLiteral("type"), type}};
    auto body = [imageData](MultipartFormData& form) {
        form.appendPartWithFileData(imageData, QStringLiteral("upfile"), QStringLiteral("img.jpg"),
                                    QStringLiteral("image/jpeg"));
    };
    auto client = HTTPManager::manager();
    client->setResponseMode(HTTPRequestClient::ResponseMode::Raw);
    client->tPOST(
        LMRConstant::URLDailyPost(), fields, body,
        [done](const ReplyEnvelope& reply) { done(reply.isSuccess()); },
        [done](const HTTPOperationPtr&, const HTTPError& error) {
            qWarning("daily post: not sent (%s)", qPrintable(error.description));
            done(false);
        });
}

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
