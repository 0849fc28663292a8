#pragma once

#include "LMRUserInfoModel.h"
#include "RequestLayer.h"
#include "platform/base/KeyedArchiver.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// The start-up steps of the core (the upgrade fixes, the stored data read back,
// the refresh of the signed-in record, the update check) and the state the
// screens share beside the session's: the new-message flag and the launch
// count. Who is signed in is the session's (`Session`). One instance, alive
// for the whole run; main thread only.
class LMRConfigManager : public QObject {
    Q_OBJECT
public:
    // What the update alert shows. The view layer presents it and reports the
    // index of the chosen button: 0 the cancel button, 1 the first other one.
    struct UpdateAlert {
        QString title;
        QString message;
        QString cancelButtonTitle;
        QStringList otherButtonTitles;
    };
    using UpdateAlertPresenter =
        std::function<void(const UpdateAlert& alert, std::function<void(int)> answer)>;
    // Empties the image caches; true when they are empty afterwards. The
    // image loader's memory and disk caches unless another is registered.
    using ImageCacheCleaner = std::function<bool()>;
    // The start-up runs it after the upgrade fixes and before its first
    // request: the shell starts the outside services (usage statistics, then
    // social sharing) and hands the session its user agent.
    using StartUpHook = std::function<void()>;
    // Opens an address outside the application (the store's page).
    using UrlOpener = std::function<void(const QUrl&)>;

    static LMRConfigManager* sharedInstance();

    // Start-up. `whenFilesReady` runs once the data folder is made and the
    // upgrade fixes have run, before the other steps: the first moment the
    // stored files may be read.
    static void configApplication(const std::function<void()>& whenFilesReady = {});
    static void prepareData();
    // The start-up refresh of the signed-in record: asks the server for the
    // whole record and, when the reply still finds that user signed in,
    // replaces it (SignedInRecord::replace). The request sent, or nothing
    // when nobody is signed in.
    static requests::Operation updateUserInfo();
    static bool clearCache();

    // Counts the launch, writes the count to the cache file at once, and asks
    // the store; returns the lookup request.
    requests::Operation checkAppUpdate();
    // The stored launch count: this launch's number once checkAppUpdate ran.
    qint64 launchCount() const;
    // The update alert's answer.
    void alertView(int buttonIndex);

    bool hasNewMessage() const { return m_hasNewMessage; }
    // Stores the flag in the cache file and posts NotificationNameHasNewMessage,
    // on every set.
    void setHasNewMessage(bool hasNewMessage);

    // Seams filled by the view layer and the image loader.
    static void setUpdateAlertPresenter(UpdateAlertPresenter presenter);
    static void setImageCacheCleaner(ImageCacheCleaner cleaner); // nullptr: the default
    // Filled by the shell; without them the start-up starts no outside
    // service and the update alert's answer opens nothing.
    static void setStartUpHook(StartUpHook hook);
    static void setUrlOpener(UrlOpener opener);
    // Run by every prepareData, before the user is read: a subsystem that
    // keeps a list read from the cache file forgets it, to read it again
    // when next asked for.
    static void addDataResetHook(std::function<void()> hook);
    // The store's version is newer than the installed one, part by dotted part.
    static bool isNewerVersion(const QString& storeVersion, const QString& installedVersion);

private:
    LMRConfigManager() = default;

    bool m_hasNewMessage = false;
};
