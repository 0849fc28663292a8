#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// Outside services of a phone that a desktop does not have. Each is an interface
// with a desktop implementation (DesktopServices.h); tests install recording
// fakes through Services. Every callback runs on the main thread, later than the
// call that asked for it, and never once its context has been destroyed.
namespace platform {

struct PhotoSaveResult {
    bool ok = false;
    QUrl assetUrl; // "assets-library://…" of the saved picture, when ok
    QString error;
};

class PhotoLibrary {
public:
    using SaveCompletion = std::function<void(const PhotoSaveResult& result)>;
    using ImageCompletion = std::function<void(const QImage& image)>; // null when not found

    virtual ~PhotoLibrary() = default;
    // A null image is never saved: it fails.
    virtual void saveImage(const QImage& image, SaveCompletion completion = {}, QObject* context = nullptr) = 0;
    // The picture behind an "assets-library" URL handed out by saveImage.
    virtual void imageForAssetUrl(const QUrl& url, ImageCompletion completion, QObject* context = nullptr) = 0;

    static bool isAssetUrl(const QUrl& url) { return url.scheme().toLower() == QLatin1String("assets-library"); }
};

class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual QString string() const = 0;
    virtual void setString(const QString& text) = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Hands the URL to the system; false when it was refused or nothing took it.
    virtual bool openUrl(const QUrl& url) = 0;
};

class PushService {
public:
    using TokenHandler = std::function<void(const QByteArray& token)>;

    virtual ~PushService() = default;
    // Asks for remote notifications; a successful registration hands the
    // device token to `onToken`. A refused one calls nothing.
    virtual void registerForRemoteNotifications(TokenHandler onToken, QObject* context = nullptr) = 0;
    virtual bool isRegisteredForRemoteNotifications() const = 0;
};

class Sound {
public:
    virtual ~Sound() = default;
    // Plays a short sound file (":/…" for a resource) at `volume` 0 to 1; false
    // when nothing is played (no such file, no audio output).
    virtual bool play(const QString& path, float volume = 1.0f) = 0;
};

// The usage-statistics service.
class StatisticsService {
public:
    struct Settings {
        QString appKey;
        int reportPolicy = 0;
        QString channel;
    };
    virtual ~StatisticsService() = default;
    virtual void start(const Settings& settings) = 0;
    // The service's own check for a newer version of the application.
    virtual void checkUpdate() = 0;
};

// The social-sharing service (messaging app chat and timeline, microblog).
class SocialService {
public:
    struct Settings {
        QString appKey;
        QString weChatAppId;
        QString weChatAppSecret;
        QString shareUrl;
        bool weChatTargetsHidden = false;
    };
    virtual ~SocialService() = default;
    virtual void configure(const Settings& settings) = 0;
    // Whether the messaging app is there to share to.
    virtual bool isWeChatInstalled() const = 0;
    // A URL by which a sharing or sign-in app hands control back; true when
    // the service took it as one of its own.
    virtual bool handleOpenURL(const QUrl& url) {
        Q_UNUSED(url)
        return false;
    }
};

// Where code finds the services. The desktop implementations are made on first
// use; a setter with nullptr goes back to them.
class Services {
public:
    static PhotoLibrary& photoLibrary();
    static Pasteboard& pasteboard();
    static UrlOpener& urlOpener();
    static PushService& pushService();
    static Sound& sound();
    static StatisticsService& statistics();
    static SocialService& social();

    static void setPhotoLibrary(std::shared_ptr<PhotoLibrary> service);
    static void setPasteboard(std::shared_ptr<Pasteboard> service);
    static void setUrlOpener(std::shared_ptr<UrlOpener> service);
    static void setPushService(std::shared_ptr<PushService> service);
    static void setSound(std::shared_ptr<Sound> service);
    static void setStatistics(std::shared_ptr<StatisticsService> service);
    static void setSocial(std::shared_ptr<SocialService> service);
    // All back to the desktop implementations.
    static void reset();
};

} // namespace platform
