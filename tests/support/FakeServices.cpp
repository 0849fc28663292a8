#include "FakeServices.h"

#include "platform/MainThread.h"


namespace testsupport {

void FakePhotoLibrary::saveImage(const QImage& image, SaveCompletion completion, QObject* context) {
    saveRequests.append(image);
    platform::PhotoSaveResult result;
    if (failSaves || image.isNull()) {
        result.error = QStringLiteral("refused");
    } else {
        result.ok = true;
        result.assetUrl = QUrl(QStringLiteral("assets-library://asset/asset.PNG?id=fake-%1&ext=PNG").arg(saved.size() + 1));
        saved.append(result.assetUrl);
        assets.insert(result.assetUrl, image);
    }
    platform::postToMain(
        [completion = std::move(completion), result] {
            if (completion)
                completion(result);
        },
        context);
}

void FakePhotoLibrary::imageForAssetUrl(const QUrl& url, ImageCompletion completion, QObject* context) {
    lookups.append(url);
    const QImage image = assets.value(url);
    platform::postToMain(
        [completion = std::move(completion), image] {
            if (completion)
                completion(image);
        },
        context);
}

void FakePushService::registerForRemoteNotifications(TokenHandler onToken, QObject* context) {
    ++registrations;
    if (onCall)
        onCall(QStringLiteral("register"));
    if (refuse)
        return;
    registered = true;
    platform::postToMain(
        [onToken = std::move(onToken), t = token] {
            if (onToken)
                onToken(t);
        },
        context);
}

void FakeSocialService::post(const platform::SharePost& post, ShareCompletion completion, QObject* context) {
    posts.append(post);
    const platform::ShareDefaults& d = shareDefaults();
    for (platform::ShareTarget target : post.targets) {
        const QString page =
            target == platform::ShareTarget::WeChatTimeline ? d.weChatTimelineUrl : d.weChatSessionUrl;
        shares.append({target, d.weChatMessageKind, page, post.text, post.image, post.pictureResourceUrl});
    }
    if (onCall)
        onCall(QStringLiteral("post"));
    platform::postToMain(
        [completion = std::move(completion), r = response] {
            if (completion)
                completion(r);
        },
        context);
}

void FakeSocialService::openSinaWeiboEditor(QWidget* presenter) {
    const platform::ShareDefaults& d = shareDefaults();
    shares.append({platform::ShareTarget::SinaWeibo, d.weChatMessageKind, QString(), d.shareText, QImage(),
                   d.pictureResourceUrl, presenter});
    if (onCall)
        onCall(QStringLiteral("openSinaWeiboEditor"));
}

FakeServices::FakeServices() {
    platform::Services::setPhotoLibrary(photoLibrary);
    platform::Services::setPasteboard(pasteboard);
    platform::Services::setUrlOpener(urlOpener);
    platform::Services::setPushService(pushService);
    platform::Services::setSound(sound);
    platform::Services::setStatistics(statistics);
    platform::Services::setSocial(social);
}

FakeServices::~FakeServices() { platform::Services::reset(); }

} // namespace testsupport
