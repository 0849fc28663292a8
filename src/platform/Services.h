#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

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

// What the social-sharing service shares to.
enum class ShareTarget { WeChatSession, WeChatTimeline, SinaWeibo };
// How the messaging app shows a shared item.
enum class ShareMessageKind { Picture, WebPage };

// The service's shared default data, set before each share: the message kind,
// the page each messaging target opens, the text and the picture resource
// (always a picture, by URL) that the microblog editor and a post without its
// own resource use.
struct ShareDefaults {
    ShareMessageKind weChatMessageKind = ShareMessageKind::Picture;
    QString weChatSessionUrl;
    QString weChatTimelineUrl;
    QString shareText;
    QString pictureResourceUrl;
};

// One post. The image, when given, is posted itself; otherwise the picture
// resource stands for the picture.
struct SharePost {
    QList<ShareTarget> targets;
    QString text;
    QImage image;
    QString pictureResourceUrl;
};

struct ShareResponse {
    bool ok = false;
    QString message; // the service's own text; for logs, never shown
};

// The social-sharing service (messaging app chat and timeline, microblog).
class SocialService {
public:
    using ShareCompletion = std::function<void(const ShareResponse& response)>;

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

    // Set before each share; the last writer decides.
    ShareDefaults& shareDefaults() { return m_shareDefaults; }
    const ShareDefaults& shareDefaults() const { return m_shareDefaults; }
    // Posts to the messaging targets; the completion gets the service's answer.
    virtual void post(const SharePost& post, ShareCompletion completion = {}, QObject* context = nullptr) = 0;
    // The microblog target: the service shows its own editor, filled with the
    // default text and picture, over `presenter`; the user finishes the post there.
    virtual void openSinaWeiboEditor(QWidget* presenter) = 0;

private:
    ShareDefaults m_shareDefaults;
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
