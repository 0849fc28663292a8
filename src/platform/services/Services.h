#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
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
    virtual void saveImage(const QImage& image, SaveCompletion completion = {},
                           QObject* context = nullptr) = 0;
    // The picture behind an "assets-library" URL handed out by saveImage.
    virtual void imageForAssetUrl(const QUrl& url, ImageCompletion completion,
                                  QObject* context = nullptr) = 0;

    static bool isAssetUrl(const QUrl& url) {
        return url.scheme().toLower() == QLatin1String("assets-library");
    }
};

// What a picker over the photo library (or the camera) can hand back.
enum class MediaType { Image, Movie };

// One item chosen in a single-picture picker. `editedImage` is the square crop
// the user settled on when the picker allowed editing; otherwise it is null.
// A movie carries no pictures, only its file.
struct PickedMedia {
    MediaType mediaType = MediaType::Image;
    QImage originalImage;
    QImage editedImage;
    QUrl url;
};

class PhotoPicker;

// A single-picture picker, as a screen uses it: set it up, present it over a
// screen, and answer its callbacks. A picked item does not close the picker:
// the owner dismisses it (or leaves it open, as for a movie it does not take).
// A cancel closes it by itself, then tells the owner. On a source the device
// does not have (the camera of a desktop) a presentation is answered as a
// cancel.
class ImagePickerController : public QObject {
    Q_OBJECT
public:
    enum class SourceType { PhotoLibrary, Camera };
    using PickHandler = std::function<void(ImagePickerController* picker, const PickedMedia& media)>;
    using CancelHandler = std::function<void(ImagePickerController* picker)>;

    explicit ImagePickerController(QObject* parent = nullptr);
    // One picture from the photo library, not cropped: a picker owned by
    // `owner` that deletes itself once dismissed.
    static ImagePickerController* fromPhotoLibrary(QObject* owner, PickHandler onPick);
    ~ImagePickerController() override;

    static bool isSourceTypeAvailable(SourceType source);
    // Every kind the source offers: pictures and movies from the library,
    // nothing from a source that is not there.
    static QList<MediaType> availableMediaTypes(SourceType source);

    SourceType sourceType() const { return m_source; }
    void setSourceType(SourceType source) { m_source = source; }
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }
    // Pictures only unless set.
    QList<MediaType> mediaTypes() const { return m_mediaTypes; }
    void setMediaTypes(const QList<MediaType>& types) { m_mediaTypes = types; }
    void setPickHandler(PickHandler handler) { m_onPick = std::move(handler); }
    void setCancelHandler(CancelHandler handler) { m_onCancel = std::move(handler); }

    // Presenting a picker that is already up does nothing.
    void present(QWidget* presenter);
    void dismiss();
    bool isPresented() const { return m_presented; }
    QWidget* presenter() const;

    // For the service behind it: the user's answer.
    void finishPicking(const PickedMedia& media);
    void cancel();

signals:
    void dismissed();

private:
    SourceType m_source = SourceType::PhotoLibrary;
    bool m_allowsEditing = false;
    QList<MediaType> m_mediaTypes{MediaType::Image};
    PickHandler m_onPick;
    CancelHandler m_onCancel;
    bool m_presented = false;
    QPointer<QObject> m_presenter;
    std::shared_ptr<PhotoPicker> m_service; // the one that showed it, kept until it is closed
};

// One picture of a multi-select pick: a small square thumbnail and the whole
// picture as the library holds it.
struct PickedAsset {
    QImage thumbnail;
    QImage fullImage;
    QUrl url;
};

struct MultiPickOptions {
    int minimumCount = 1;
    int maximumCount = 9;
    bool showsNumberOfSelected = true;
};

// What a multi-select picker answers; the picker is closed by then.
struct MultiPickResult {
    bool cancelled = true;
    QList<PickedAsset> assets; // in the order chosen, at most the maximum count
};

// The pickers over the photo library.
class PhotoPicker {
public:
    using MultiCompletion = std::function<void(const MultiPickResult& result)>;

    virtual ~PhotoPicker() = default;
    virtual bool isSourceTypeAvailable(ImagePickerController::SourceType source) const = 0;
    // Shows the picker; the answer goes to picker->finishPicking() or cancel().
    virtual void open(ImagePickerController* picker, QWidget* presenter) = 0;
    // Takes a picker off the screen (after the owner dismissed it).
    virtual void close(ImagePickerController* picker) = 0;
    // Several pictures, photos only, between the options' minimum and maximum.
    virtual void pickImages(const MultiPickOptions& options, QWidget* presenter, MultiCompletion completion,
                            QObject* context = nullptr) = 0;

    // The square crop an editing picker offers first: the largest centred square.
    static QImage squareCrop(const QImage& image);
    static QImage thumbnail(const QImage& image, int side = 150);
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

// Sign-in through a social platform. responseCode 200 means the account
// authorised the application; anything else, that it did not.
struct SocialAuthResponse {
    int responseCode = 0;
    QString message; // for logs, never shown
};

// The platform's profile of the authorised account. The fields of `data`:
// WeChat: `openid`, `screen_name`, `gender` (0 male, 1 female), and
// `profile_image_url`, whose last path segment is the picture size; Sina
// Weibo: `uid`, `screen_name`, `gender` (1 male, 0 female), and
// `profile_image_url`.
struct SocialProfileResponse {
    int responseCode = 0;
    QVariantMap data;
};

// What the service keeps of an authorised account.
struct SocialAccount {
    QString userName;
    QString openId;
    QString unionId; // WeChat only
    QString accessToken;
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

    // Sign-in, by platform name: kWeChatSession or kSinaWeibo. The platform's
    // authorisation is shown over `presenter` (within it when `inView`).
    static const QString kWeChatSession;
    static const QString kSinaWeibo;
    using AuthCompletion = std::function<void(const SocialAuthResponse& response)>;
    using ProfileCompletion = std::function<void(const SocialProfileResponse& response)>;
    virtual void authorize(const QString& platform, QWidget* presenter, bool inView,
                           AuthCompletion completion, QObject* context = nullptr) = 0;
    // The profile of the account last authorised on the platform.
    virtual void requestProfile(const QString& platform, ProfileCompletion completion,
                                QObject* context = nullptr) = 0;
    // The stored account of the platform; empty when none was authorised.
    virtual SocialAccount account(const QString& platform) const = 0;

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
    static PhotoPicker& photoPicker();
    static std::shared_ptr<PhotoPicker> photoPickerShared();

    static void setPhotoLibrary(std::shared_ptr<PhotoLibrary> service);
    static void setPasteboard(std::shared_ptr<Pasteboard> service);
    static void setUrlOpener(std::shared_ptr<UrlOpener> service);
    static void setPushService(std::shared_ptr<PushService> service);
    static void setSound(std::shared_ptr<Sound> service);
    static void setStatistics(std::shared_ptr<StatisticsService> service);
    static void setSocial(std::shared_ptr<SocialService> service);
    static void setPhotoPicker(std::shared_ptr<PhotoPicker> service);
    // All back to the desktop implementations.
    static void reset();
};

} // namespace platform
