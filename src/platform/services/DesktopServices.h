#pragma once

#include "platform/services/Services.h"

#include <QHash>
#include <QPointer>
#include <memory>

class QSoundEffect;

namespace platform {

class DesktopPhotoPickerView;

// Saves into the user's Pictures folder (its "lumora" sub-folder), or into
// {home}/Pictures on a system without one. Asset URLs name files of that folder.
class DesktopPhotoLibrary : public PhotoLibrary {
public:
    explicit DesktopPhotoLibrary(const QString& folder = {});
    QString folder() const;

    void saveImage(const QImage& image, SaveCompletion completion = {}, QObject* context = nullptr) override;
    void imageForAssetUrl(const QUrl& url, ImageCompletion completion, QObject* context = nullptr) override;

    // The file an asset URL stands for, or empty when the URL is not one of ours.
    QString fileForAssetUrl(const QUrl& url) const;

private:
    QString m_folder;
};

class DesktopPasteboard : public Pasteboard {
public:
    QString string() const override;
    void setString(const QString& text) override;

private:
    QString m_fallback; // without a GUI application there is no clipboard
};

// Opens web addresses only: a link from the server must not start local programs.
class DesktopUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;
    static bool isAllowed(const QUrl& url);
    // What the desktop opens for `url`: a store link ("itms-apps:", the
    // application's page in the store) becomes the store's web page, the same
    // path on the store's host (the lookup service's); other links stay.
    static QUrl desktopAddress(const QUrl& url);
};

// There is no push service here. LUMORA_PUSH=on makes registration succeed with a
// token derived from this installation's identifier; otherwise (the default)
// registration is refused.
class DesktopPushService : public PushService {
public:
    void registerForRemoteNotifications(TokenHandler onToken, QObject* context = nullptr) override;
    bool isRegisteredForRemoteNotifications() const override;

    static bool isEnabled();
    static QByteArray installationToken();

private:
    bool m_requested = false;
};

// Silent where the system has no audio output.
class DesktopSound : public Sound {
public:
    DesktopSound();
    ~DesktopSound() override;
    bool play(const QString& path, float volume = 1.0f) override;
    static bool hasAudioOutput();

private:
    std::unique_ptr<QSoundEffect> m_player;
};

// Nothing is reported anywhere from a desktop: the service keeps the settings
// it was started with.
class DesktopStatisticsService : public StatisticsService {
public:
    void start(const Settings& settings) override;
    void checkUpdate() override {}
    Settings settings() const { return m_settings; }

private:
    Settings m_settings;
};

// The pictures of the user's Pictures folder stand for the photo library,
// shown in a picker inside the presenter's window (DesktopPhotoPickerView),
// from which the desktop's folder chooser browses to other folders. Editing
// crops the largest centred square. There is no camera.
class DesktopPhotoPicker : public PhotoPicker {
public:
    explicit DesktopPhotoPicker(const QString& folder = {});
    ~DesktopPhotoPicker() override;
    QString folder() const;

    bool isSourceTypeAvailable(ImagePickerController::SourceType source) const override;
    void open(ImagePickerController* picker, QWidget* presenter) override;
    void close(ImagePickerController* picker) override;
    void pickImages(const MultiPickOptions& options, QWidget* presenter, MultiCompletion completion,
                    QObject* context = nullptr) override;

    // The picker showing for a picker controller, if any.
    DesktopPhotoPickerView* viewFor(const ImagePickerController* picker) const;
    // The picker of the multi-select pick under way, if any.
    DesktopPhotoPickerView* multiView() const;

    static PickedMedia mediaFromFile(const QString& path, bool edited);
    static QStringList imageSuffixes();
    static QStringList movieSuffixes();

private:
    QHash<const ImagePickerController*, QPointer<DesktopPhotoPickerView>> m_views;
    QPointer<DesktopPhotoPickerView> m_multi;
    QString m_folder;
};

// Keeps its configuration; the messaging app counts as installed, so that every
// share target shows. Nothing can be posted from a desktop: a share copies what
// it would have posted (the page's link, else the picture) to the clipboard,
// tells the user so through the notice presenter, and is answered as not done.
class DesktopSocialService : public SocialService {
public:
    void configure(const Settings& settings) override { m_settings = settings; }
    bool isWeChatInstalled() const override { return true; }
    // The apps call back under the messaging app's id or "wb" and the app key
    // as the URL's scheme.
    bool handleOpenURL(const QUrl& url) override;
    Settings settings() const { return m_settings; }
    void post(const SharePost& post, ShareCompletion completion = {}, QObject* context = nullptr) override;
    void openSinaWeiboEditor(QWidget* presenter) override;

    // The notices a share gives, as the user sees them; the shell shows them
    // as tips. Without a presenter they go to the log only.
    static const QString kLinkCopied;
    static const QString kPictureCopied;
    static const QString kTextCopied;
    using NoticePresenter = std::function<void(const QString& notice)>;
    static void setNoticePresenter(NoticePresenter presenter);

    // No platform signs anyone in from a desktop: authorisation is answered
    // as refused, unless LUMORA_SOCIAL_SIGNIN=demo, which authorises a fixed
    // demo account on either platform.
    void authorize(const QString& platform, QWidget* presenter, bool inView, AuthCompletion completion,
                   QObject* context = nullptr) override;
    void requestProfile(const QString& platform, ProfileCompletion completion,
                        QObject* context = nullptr) override;
    SocialAccount account(const QString& platform) const override;
    static bool isDemoSignInEnabled();
    static QVariantMap demoProfile(const QString& platform);

private:
    Settings m_settings;
    QHash<QString, SocialAccount> m_accounts;
};

} // namespace platform
