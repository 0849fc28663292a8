/*
 * Runs the application's start-up sequence and holds the process-wide state that goes with it: the
 * new-message flag, the store update check and cache clearing. configApplication sets the order:
 * the info folder and old-data migration, then the caller's callback and the start-up hook, then
 * the update check, restoring the signed-in user and refreshing that user's info. The view layer
 * plugs in through setters that fill function-local statics; when one is empty, its call logs,
 * falls back or is skipped.
 */
#include "LMRConfigManager.h"

#include "CacheManager.h"
#include "Coerce.h"
#include "CoreRecords.h"
#include "FileManager.h"
#include "Function.h"
#include "LMRCompatibleOrFixBug.h"
#include "LMRConstant.h"
#include "ReplyEnvelope.h"
#include "RequestLayer.h"
#include "Session.h"
#include "SignedInRecord.h"
#include "UserDefaultsManager.h"
#include "platform/base/Configuration.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/LifetimeGuard.h"
#include "platform/base/LogQuote.h"
#include "platform/base/NotificationCenter.h"

#include <QLoggingCategory>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcConfig, "lumora.config")

namespace {
LMRConfigManager::UpdateAlertPresenter& alertPresenter() {
    static LMRConfigManager::UpdateAlertPresenter p;
    return p;
}

LMRConfigManager::ImageCacheCleaner& imageCacheCleaner() {
    static LMRConfigManager::ImageCacheCleaner c;
    return c;
}

LMRConfigManager::StartUpHook& startUpHook() {
    static LMRConfigManager::StartUpHook h;
    return h;
}

LMRConfigManager::UrlOpener& urlOpener() {
    static LMRConfigManager::UrlOpener o;
    return o;
}

bool clearImageLoaderCaches() {
    auto& loader = platform::ImageLoader::shared();
    loader.clearMemory();
    return loader.clearDisk();
}

std::vector<std::function<void()>>& dataResetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
} // namespace

LMRConfigManager* LMRConfigManager::sharedInstance() {
    // Never destroyed: it lives as long as the process.
    static LMRConfigManager* const instance = [] {
        auto* made = new LMRConfigManager;
        // On sign-out the flag is cleared through setHasNewMessage, which also saves it and posts
        // the notification.
        Session::addSignedOutHook([made] { made->setHasNewMessage(false); });
        return made;
    }();
    return instance;
}

void LMRConfigManager::configApplication(const std::function<void()>& whenFilesReady) {
    FileManager::createInfoFolder();
    LMRCompatibleOrFixBug::handleCompatibleOrFixBug();
    // whenFilesReady runs after the folder and the migration are done, before any request goes
    // out.
    if (whenFilesReady) whenFilesReady();
    if (startUpHook()) startUpHook()();
    sharedInstance()->checkAppUpdate();
    prepareData();
    updateUserInfo();
}

void LMRConfigManager::prepareData() {
    registerCoreRecords();
    auto* self = sharedInstance();
    // Reset hooks run after the record types are registered and before the user is read, in the
    // order they were added.
    for (const auto& hook : dataResetHooks())
        hook();

    auto user = UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
    // A user found only in the CacheManager store is copied into UserDefaultsManager, where the
    // next launch finds it first.
    if (!user) {
        user = CacheManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
        if (user)
            UserDefaultsManager::saveObjectValue(platform::recordVariant(user), LMRConstant::KeyUserInfo);
    }
    // When neither store holds a user, the session is restored with a null user and an empty ak.
    Session::restore(user, user ? user->ak : QString());
    self->setHasNewMessage(coerce::toBool(CacheManager::valueForKey(LMRConstant::KeyHasNewMessage)));
}

requests::Operation LMRConfigManager::updateUserInfo() {
    // Returns an empty operation and sends nothing when nobody is signed in.
    if (!Session::current().isSignedIn()) return {};
    // The signed-in record is captured at send time, and the reply's user replaces it through
    // sentFor.
    const SignedInRecord sentFor = SignedInRecord::current();
    const auto endpoint =
        requests::Endpoint::post("getUserInfo", LMRConstant::URLUserGetUserInfo(), requests::Params::Common);
    // A reply without a user object would blank the profile: it is Damaged,
    // and the record we have stays.
    return requests::sendFor(endpoint, {}, sharedInstance(), requests::infoObject,
                             [sentFor](const QVariantMap& user) { sentFor.replace(LMRUserInfoModel(user)); },
                             {});
}

qint64 LMRConfigManager::launchCount() const {
    return coerce::toInt(CacheManager::valueForKey(LMRConstant::KeyStartUpTime));
}

requests::Operation LMRConfigManager::checkAppUpdate() {
    // Written at the end of the turn; the launch statistic waits for it (LMRAnalysis).
    const qint64 launches = FunctionBase::recordStartUpTime();
    // Only every fourth launch may show the alert: counts 4, 8 and 12 can, 5 or 6 cannot, and 0
    // never does.
    const bool mayShowAlert = launches != 0 && launches % 4 == 0;
    const auto& config = platform::Configuration::instance();
    const auto lookup = requests::Endpoint::get("lookup", config.lookupBase() + QStringLiteral("/lookup"));
    // The store's answer is no envelope.
    return requests::sendForEveryAnswer(
        lookup, {{QStringLiteral("id"), config.storeId()}}, this,
        [this, mayShowAlert](const ReplyEnvelope& reply) {
            // A store answer with no results, or with an empty first result, ends the check
            // without logging.
            if (coerce::toInt(reply.value(QStringLiteral("resultCount"))) == 0) return;
            const QVariantList results = reply.value(QStringLiteral("results")).toList();
            if (results.isEmpty() || FunctionBase::empty(results.first())) return;
            const QVariantMap store = results.first().toMap();
            const QString storeVersion = coerce::toString(store.value(QStringLiteral("version")));
            const QString installed = platform::Configuration::instance().shortVersion();
            qCInfo(lcConfig).noquote()
                << "store version" << logQuote(storeVersion) << "installed" << installed;
            // The versions are logged even on launches that may not show the alert.
            if (!mayShowAlert || !isNewerVersion(storeVersion, installed)) return;
            const UpdateAlert alert{QStringLiteral("雾屿有新版本啦~"),
                                    coerce::toString(store.value(QStringLiteral("releaseNotes"))),
                                    QStringLiteral("下次"),
                                    {QStringLiteral("更新")}};
            // Without a presenter the newer version is only logged.
            if (!alertPresenter()) {
                qCInfo(lcConfig) << "a newer version is in the store; no view layer to show the alert";
                return;
            }
            alertPresenter()(alert,
                             platform::LifetimeGuard(this).wrap([this](int index) { alertView(index); }));
        });
}

void LMRConfigManager::alertView(int buttonIndex) {
    // Button index 0 dismisses the alert; any other index opens the store page built from the
    // configured store id.
    if (buttonIndex == 0) return;
    QUrl store;
    store.setScheme(QStringLiteral("itms-apps"));
    store.setPath(QStringLiteral("/app/id") + platform::Configuration::instance().storeId());
    if (urlOpener())
        urlOpener()(store);
    else
        qCInfo(lcConfig) << "no way to open the store's page";
}

// Compares dotted versions field by field as integers, a missing field counting as 0: "1.10" is
// newer than "1.9", and "1.7" against "1.7.0" is equal, so the result is false.
bool LMRConfigManager::isNewerVersion(const QString& storeVersion, const QString& installedVersion) {
    const QStringList a = storeVersion.trimmed().split(u'.');
    const QStringList b = installedVersion.trimmed().split(u'.');
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const qint64 x = i < a.size() ? coerce::toInt(a[i]) : 0;
        const qint64 y = i < b.size() ? coerce::toInt(b[i]) : 0;
        if (x != y) return x > y;
    }
    return false;
}

// Sets the flag, saves it under KeyHasNewMessage and posts it to observers as the text "1" or "0".
void LMRConfigManager::setHasNewMessage(bool hasNewMessage) {
    m_hasNewMessage = hasNewMessage;
    CacheManager::saveValue(hasNewMessage, LMRConstant::KeyHasNewMessage);
    platform::NotificationCenter::defaultCenter().post(
        LMRConstant::NotificationNameHasNewMessage,
        QVariantMap{
            {QStringLiteral("hasMessage"), hasNewMessage ? QStringLiteral("1") : QStringLiteral("0")}});
}

bool LMRConfigManager::clearCache() {
    // An installed cleaner replaces the default, which empties the image loader's memory and
    // reports whether its disk cache was cleared.
    const bool cleared = imageCacheCleaner() ? imageCacheCleaner()() : clearImageLoaderCaches();
    if (!cleared) qCWarning(lcConfig) << "image caches could not be emptied";
    return cleared;
}

void LMRConfigManager::setUpdateAlertPresenter(UpdateAlertPresenter presenter) {
    alertPresenter() = std::move(presenter);
}

void LMRConfigManager::setImageCacheCleaner(ImageCacheCleaner cleaner) {
    imageCacheCleaner() = std::move(cleaner);
}

void LMRConfigManager::setStartUpHook(StartUpHook hook) {
    startUpHook() = std::move(hook);
}

void LMRConfigManager::setUrlOpener(UrlOpener opener) {
    urlOpener() = std::move(opener);
}

void LMRConfigManager::addDataResetHook(std::function<void()> hook) {
    // Empty functions are dropped, so prepareData can call every stored hook without a check.
    if (hook) dataResetHooks().push_back(std::move(hook));
}
