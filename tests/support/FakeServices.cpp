/*
 * Fakes of the platform services that record each call in public lists a test reads, then pass the
 * answer to platform::postToMain with the caller's context, so completions run only after the call
 * has returned. FakeServices installs one of each into platform::Services on construction and
 * resets them on destruction. FakePhotoPicker keeps the picker it opened in m_open and feeds it
 * queued answers, one per posted turn, until the queue empties or the picker is no longer
 * presented.
 */
#include "FakeServices.h"

#include "platform/base/MainThread.h"

namespace testsupport {

void FakePhotoLibrary::saveImage(const QImage& image, SaveCompletion completion, QObject* context) {
    saveRequests.append(image);
    platform::PhotoSaveResult result;
    // A null image is refused even with failSaves off; either way the request is already in
    // saveRequests.
    if (failSaves || image.isNull()) {
        result.error = QStringLiteral("refused");
    } else {
        result.ok = true;
        // The id counts kept pictures only: with two already in saved, the next kept one gets
        // fake-3.
        result.assetUrl =
            QUrl(QStringLiteral("assets-library://asset/asset.PNG?id=fake-%1&ext=PNG").arg(saved.size() + 1));
        saved.append(result.assetUrl);
        // Kept in assets so imageForAssetUrl can hand the picture back.
        assets.insert(result.assetUrl, image);
    }
    platform::postToMain(
        [completion = std::move(completion), result] {
            if (completion) completion(result);
        },
        context);
}

void FakePhotoLibrary::imageForAssetUrl(const QUrl& url, ImageCompletion completion, QObject* context) {
    lookups.append(url);
    // An unknown URL gives a null QImage.
    const QImage image = assets.value(url);
    platform::postToMain(
        [completion = std::move(completion), image] {
            if (completion) completion(image);
        },
        context);
}

void FakePushService::registerForRemoteNotifications(TokenHandler onToken, QObject* context) {
    ++registrations;
    if (onCall) onCall(QStringLiteral("register"));
    // The call is counted and onCall runs before a refusal, which delivers no token and leaves
    // registered unchanged.
    if (refuse) return;
    registered = true;
    platform::postToMain(
        [onToken = std::move(onToken), t = token] {
            if (onToken) onToken(t);
        },
        context);
}

void FakeSocialService::post(const platform::SharePost& post, ShareCompletion completion, QObject* context) {
    posts.append(post);
    const platform::ShareDefaults& d = shareDefaults();
    // One Share per target: the timeline target takes the timeline page, and every other target
    // takes the session page.
    for (platform::ShareTarget target : post.targets) {
        const QString page =
            target == platform::ShareTarget::WeChatTimeline ? d.weChatTimelineUrl : d.weChatSessionUrl;
        shares.append({target, d.weChatMessageKind, page, post.text, post.image, post.pictureResourceUrl});
    }
    if (onCall) onCall(QStringLiteral("post"));
    platform::postToMain(
        [completion = std::move(completion), r = response] {
            if (completion) completion(r);
        },
        context);
}

void FakeSocialService::openSinaWeiboEditor(QWidget* presenter) {
    const platform::ShareDefaults& d = shareDefaults();
    // The editor share carries the defaults' text and picture URL, with no page or image.
    shares.append({platform::ShareTarget::SinaWeibo, d.weChatMessageKind, QString(), d.shareText, QImage(),
                   d.pictureResourceUrl, presenter});
    if (onCall) onCall(QStringLiteral("openSinaWeiboEditor"));
}

void FakePhotoPicker::open(platform::ImagePickerController* picker, QWidget* presenter) {
    presentations.append({picker->sourceType(), picker->allowsEditing(), picker->mediaTypes(), presenter});
    m_open = picker;
    // An unavailable source cancels the picker on a later turn; the QPointer skips the cancel if
    // the picker was deleted first.
    if (!isSourceTypeAvailable(picker->sourceType())) {
        platform::postToMain([p = m_open] {
            if (p) p->cancel();
        });
        return;
    }
    answerNextLater();
}

void FakePhotoPicker::close(platform::ImagePickerController* picker) {
    ++closes;
    if (m_open == picker) m_open = nullptr;
}

void FakePhotoPicker::answer(const Answer& a) {
    // Held in a QPointer because finishPicking or cancel may delete the picker; it is checked
    // again below.
    QPointer<platform::ImagePickerController> picker = m_open;
    if (!picker) return;
    if (a.cancel) {
        picker->cancel();
        return;
    }
    picker->finishPicking(a.media);
    // The next queued answer goes out only while the picker is still presented.
    if (picker && picker->isPresented()) answerNextLater();
}

void FakePhotoPicker::answerNextLater() {
    if (answers.isEmpty()) return;
    // Taken from the queue now: if the picker is closed or replaced before the turn, this answer
    // is dropped.
    const Answer next = answers.takeFirst();
    platform::postToMain(
        [this, next, picker = m_open] {
            // close() clears m_open, so a closed or replaced picker gets nothing.
            if (picker && picker == m_open) answer(next);
        },
        m_open);
}

void FakePhotoPicker::pickImages(const platform::MultiPickOptions& options, QWidget* presenter,
                                 MultiCompletion completion, QObject* context) {
    multiRequests.append(options);
    multiPresenters.append(presenter);
    platform::MultiPickResult result;
    if (!cancelMulti) {
        result.cancelled = false;
        for (const QImage& image : std::as_const(multiPictures)) {
            // With three pictures and maximumCount 2, the first two come back.
            if (result.assets.size() >= options.maximumCount) break;
            result.assets.append({thumbnail(image), image, QUrl()});
        }
    }
    platform::postToMain(
        [completion = std::move(completion), result] {
            if (completion) completion(result);
        },
        context);
}

void FakeSocialService::authorize(const QString& platform, QWidget* presenter, bool inView,
                                  AuthCompletion completion, QObject* context) {
    authorizations.append({platform, presenter, inView});
    if (onCall) onCall(QStringLiteral("authorize"));
    const platform::SocialAuthResponse response{authResponseCode, QString()};
    platform::postToMain(
        [completion = std::move(completion), response] {
            if (completion) completion(response);
        },
        context);
}

void FakeSocialService::requestProfile(const QString& platform, ProfileCompletion completion,
                                       QObject* context) {
    profileRequests.append(platform);
    if (onCall) onCall(QStringLiteral("requestProfile"));
    platform::SocialProfileResponse response;
    // Only a platform present in profiles answers 200 with its map.
    if (profiles.contains(platform)) response = {200, profiles.value(platform)};
    platform::postToMain(
        [completion = std::move(completion), response] {
            if (completion) completion(response);
        },
        context);
}

// The member initializers have already made each fake, so every setter receives a live shared_ptr.
FakeServices::FakeServices() {
    platform::Services::setPhotoLibrary(photoLibrary);
    platform::Services::setPasteboard(pasteboard);
    platform::Services::setUrlOpener(urlOpener);
    platform::Services::setPushService(pushService);
    platform::Services::setSound(sound);
    platform::Services::setStatistics(statistics);
    platform::Services::setSocial(social);
    platform::Services::setPhotoPicker(photoPicker);
}

FakeServices::~FakeServices() {
    platform::Services::reset();
}

} // namespace testsupport
