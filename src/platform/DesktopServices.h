#pragma once

#include "Services.h"

#include <QHash>
#include <QPointer>
#include <memory>

class QFileDialog;
class QSoundEffect;

namespace platform {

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
    bool isStarted() const { return m_started; }
    Settings settings() const { return m_settings; }

private:
    Settings m_settings;
    bool m_started = false;
};

// A file chooser over the user's Pictures folder stands for the photo
// library. Editing crops the largest centred square. There is no camera.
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

    // The chooser showing for a picker, if any.
    QFileDialog* dialogFor(const ImagePickerController* picker) const;
    // The chooser of the multi-select pick under way, if any.
    QFileDialog* multiDialog() const;

    static PickedMedia mediaFromFile(const QString& path, bool edited);
    static QStringList imageSuffixes();
    static QStringList movieSuffixes();

private:
    void showChooser(ImagePickerController* picker);
    QString m_folder;
    QHash<const ImagePickerController*, QPointer<QFileDialog>> m_dialogs;
    QPointer<QFileDialog> m_multi;
};

// Keeps its configuration; the messaging app counts as installed, so that every
// share target shows. Nothing can be shared from a desktop: a share is written
// to the log and answered as not done.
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

    // No platform signs anyone in from a desktop: authorisation is answered
    // as refused, unless LUMORA_SOCIAL_SIGNIN=demo, which authorises a fixed
    // demo account on either platform.
    void authorize(const QString& platform, QWidget* presenter, bool inView, AuthCompletion completion,
                   QObject* context = nullptr) override;
    void requestProfile(const QString& platform, ProfileCompletion completion, QObject* context = nullptr) override;
    SocialAccount account(const QString& platform) const override;
    static bool isDemoSignInEnabled();
    static QVariantMap demoProfile(const QString& platform);

private:
    Settings m_settings;
    QHash<QString, SocialAccount> m_accounts;
};

} // namespace platform
