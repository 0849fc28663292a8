#pragma once

#include "platform/services/Services.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace testsupport {

// Recording stand-ins for the outside services. Answers arrive on the main
// thread on the next turn of the event loop, as the desktop ones do.
class FakePhotoLibrary : public platform::PhotoLibrary {
public:
    QList<QImage> saveRequests; // every picture handed to saveImage, failed ones included
    QList<QUrl> saved;          // asset URLs of the pictures that were kept
    QList<QUrl> lookups;
    bool failSaves = false;
    QHash<QUrl, QImage> assets;

    void saveImage(const QImage& image, SaveCompletion completion = {}, QObject* context = nullptr) override;
    void imageForAssetUrl(const QUrl& url, ImageCompletion completion, QObject* context = nullptr) override;
};

class FakePasteboard : public platform::Pasteboard {
public:
    QString text;
    QStringList writes;

    QString string() const override { return text; }
    void setString(const QString& value) override {
        text = value;
        writes.append(value);
    }
};

class FakeUrlOpener : public platform::UrlOpener {
public:
    QList<QUrl> opened;
    bool answer = true;

    bool openUrl(const QUrl& url) override {
        opened.append(url);
        return answer;
    }
};

class FakePushService : public platform::PushService {
public:
    int registrations = 0;
    bool refuse = false;     // registration fails: no token
    bool registered = false; // the answer to isRegisteredForRemoteNotifications
    QByteArray token =
        QByteArray::fromHex("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    std::function<void(const QString& call)> onCall; // runs inside each call

    void registerForRemoteNotifications(TokenHandler onToken, QObject* context = nullptr) override;
    bool isRegisteredForRemoteNotifications() const override { return registered; }
};

class FakeSound : public platform::Sound {
public:
    struct Play {
        QString path;
        float volume;
    };
    QList<Play> plays;
    bool audible = true;

    bool play(const QString& path, float volume = 1.0f) override {
        plays.append({path, volume});
        return audible;
    }
};

class FakeStatisticsService : public platform::StatisticsService {
public:
    QList<Settings> starts;
    int updateChecks = 0;
    std::function<void(const QString& call)> onCall; // runs inside each call

    void start(const Settings& settings) override {
        starts.append(settings);
        if (onCall) onCall(QStringLiteral("start"));
    }
    void checkUpdate() override {
        ++updateChecks;
        if (onCall) onCall(QStringLiteral("checkUpdate"));
    }
};

// Answers pickers from a queue of answers (a picked item or a cancel), one at a
// time on the next turn of the event loop, for as long as a picker stays open
// and answers are left; with none left, a picker waits for answer()/cancel().
class FakePhotoPicker : public platform::PhotoPicker {
public:
    struct Answer {
        bool cancel = false;
        platform::PickedMedia media;
    };
    static Answer picture(const QImage& image, bool edited = false) {
        Answer a;
        a.media.originalImage = image;
        if (edited) a.media.editedImage = squareCrop(image);
        return a;
    }
    static Answer movie() {
        Answer a;
        a.media.mediaType = platform::MediaType::Movie;
        a.media.url = QUrl(QStringLiteral("file:///fake/movie.mov"));
        return a;
    }
    static Answer cancelled() { return Answer{true, {}}; }

    // One presentation as the service saw it.
    struct Presentation {
        platform::ImagePickerController::SourceType source;
        bool allowsEditing;
        QList<platform::MediaType> mediaTypes;
        QWidget* presenter;
    };
    QList<Presentation> presentations;
    QList<Answer> answers;
    int closes = 0;
    bool cameraAvailable = false;

    // Multi-select: every request, and the answer given to it.
    QList<platform::MultiPickOptions> multiRequests;
    QList<QWidget*> multiPresenters;
    bool cancelMulti = false;
    QList<QImage> multiPictures; // handed back up to the request's maximum

    QPointer<platform::ImagePickerController> open() const { return m_open; }
    // Answers the open picker now.
    void answer(const Answer& a);

    bool isSourceTypeAvailable(platform::ImagePickerController::SourceType source) const override {
        return source == platform::ImagePickerController::SourceType::PhotoLibrary || cameraAvailable;
    }
    void open(platform::ImagePickerController* picker, QWidget* presenter) override;
    void close(platform::ImagePickerController* picker) override;
    void pickImages(const platform::MultiPickOptions& options, QWidget* presenter, MultiCompletion completion,
                    QObject* context = nullptr) override;

private:
    void answerNextLater();
    QPointer<platform::ImagePickerController> m_open;
};

class FakeSocialService : public platform::SocialService {
public:
    // One share as the service received it: the post (or, for the microblog
    // editor, the default text and picture) with the defaults in force then.
    struct Share {
        platform::ShareTarget target;
        platform::ShareMessageKind kind;
        QString pageUrl; // the target's page of the defaults (messaging targets)
        QString text;
        QImage image;
        QString pictureUrl;
        QWidget* presenter = nullptr; // microblog editor only
    };
    QList<Settings> configurations;
    bool weChatInstalled = true;
    std::function<void(const QString& call)> onCall;
    QList<Share> shares;
    QList<platform::SharePost> posts;
    platform::ShareResponse response{true, QStringLiteral("ok")};

    void post(const platform::SharePost& post, ShareCompletion completion = {},
              QObject* context = nullptr) override;
    void openSinaWeiboEditor(QWidget* presenter) override;

    void configure(const Settings& settings) override {
        configurations.append(settings);
        if (onCall) onCall(QStringLiteral("configure"));
    }
    bool isWeChatInstalled() const override { return weChatInstalled; }

    // Sign-in: each authorisation asked for, by platform name, with its
    // presenter; the answers given; and the profiles asked for.
    struct Authorization {
        QString platform;
        QWidget* presenter;
        bool inView;
    };
    QList<Authorization> authorizations;
    QStringList profileRequests;
    int authResponseCode = 200;
    QHash<QString, QVariantMap> profiles; // by platform; a platform without one answers code 0
    QHash<QString, platform::SocialAccount> accounts;

    void authorize(const QString& platform, QWidget* presenter, bool inView, AuthCompletion completion,
                   QObject* context = nullptr) override;
    void requestProfile(const QString& platform, ProfileCompletion completion,
                        QObject* context = nullptr) override;
    platform::SocialAccount account(const QString& platform) const override {
        return accounts.value(platform);
    }

    QList<QUrl> openedUrls;
    bool takesUrls = true;
    bool handleOpenURL(const QUrl& url) override {
        openedUrls.append(url);
        return takesUrls;
    }
};

// Installs a fresh fake of every service for its lifetime, then goes back to the
// desktop implementations.
class FakeServices {
public:
    FakeServices();
    ~FakeServices();
    std::shared_ptr<FakePhotoLibrary> photoLibrary = std::make_shared<FakePhotoLibrary>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeUrlOpener> urlOpener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<FakePushService> pushService = std::make_shared<FakePushService>();
    std::shared_ptr<FakeSound> sound = std::make_shared<FakeSound>();
    std::shared_ptr<FakeStatisticsService> statistics = std::make_shared<FakeStatisticsService>();
    std::shared_ptr<FakeSocialService> social = std::make_shared<FakeSocialService>();
    std::shared_ptr<FakePhotoPicker> photoPicker = std::make_shared<FakePhotoPicker>();
};

} // namespace testsupport
