/*
 * Keeps the run's one sign-in state (access key, user record, user agent and the two hook lists)
 * in a lazily made struct, and builds `Session` values from it for each request. `signIn` saves
 * the record to the user defaults and installs it through `restore`, then runs the sign-in hooks
 * and posts the notice. `signOut` clears the state first, then the stored copies and the user's
 * lists, then runs the hooks and posts the notice. The user agent is read from the cache file
 * once, on the first `current()`, and is read again after a data-folder change. The
 * `SignedInRecord` methods tie a reply to the access key held when it was taken, so an edit lands
 * only while that same key and a record are still held.
 */
#include "Session.h"

#include "CacheManager.h"
#include "Coerce.h"
#include "LMRConstant.h"
#include "SignedInRecord.h"
#include "UserDefaultsManager.h"
#include "platform/base/Configuration.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/NotificationCenter.h"

#include <QLoggingCategory>
#include <vector>

Q_LOGGING_CATEGORY(lcSession, "lumora.session")

namespace {
// The one sign-in state of the run.
struct SignInState {
    // Starts as an empty, non-null string, and `restore` turns a null key into the same, so
    // "nobody signed in" always reads as an empty key.
    QString accessKey = QStringLiteral("");
    LMRUserInfoModelPtr user;
    // The user agent of this run's requests, read from the cache file by the
    // first request (or handed over by the shell before it) and kept.
    QString userAgent;
    // Tells "not read yet" apart from "read and empty", so an installation with no saved agent
    // reads the cache file once rather than on every request.
    bool userAgentKnown = false;
    std::vector<std::function<void()>> signedInHooks;
    std::vector<std::function<void()>> signedOutHooks;
};

// The function-local statics are made on the first call, so the data-home hook is registered
// exactly once, before any state is handed out.
SignInState& state() {
    static SignInState s;
    // Another data folder is another installation, with its own agent.
    static const bool followsDataFolder = [] {
        // Only the agent is forgotten on a data-home change; the access key and record stay, and
        // the next `current()` reads the agent from the new cache file.
        platform::Configuration::instance().addDataHomeHook([] {
            s.userAgent.clear();
            s.userAgentKnown = false;
        });
        return true;
    }();
    Q_UNUSED(followsDataFolder);
    return s;
}

const QString& runUserAgent() {
    SignInState& s = state();
    if (!s.userAgentKnown) {
        s.userAgent = CacheManager::valueForKey(LMRConstant::KeyUserAgent).toString();
        s.userAgentKnown = true;
    }
    return s.userAgent;
}

// Who a reply was asked for: the access key of the sign-in, so a refresh that
// replaces the record object in between keeps it the same user's.
bool stillSignedIn(const QString& accessKey) {
    // An empty key never matches, so a record taken while signed out is never current. A sign-out
    // followed by a sign-in with the same key counts as the same user again.
    return !accessKey.isEmpty() && state().accessKey == accessKey && state().user;
}

void saveRecord(const LMRUserInfoModelPtr& user) {
    // Writes to the user defaults only; the copy in the cache file is not rewritten here.
    UserDefaultsManager::saveObjectValue(platform::recordVariant(user), LMRConstant::KeyUserInfo);
}
} // namespace

QVariantMap Session::commonParameters(const QVariantMap& fields) const {
    // Every request sends these: the keys and fixed values are made once.
    static const QString dk = QLatin1String(LMRConstant::ParamDk), ak = QLatin1String(LMRConstant::ParamAk),
                         v = QLatin1String(LMRConstant::ParamV),
                         channel = QLatin1String(LMRConstant::ParamChannel),
                         os = QLatin1String(LMRConstant::ParamOs);
    static const QVariant channelValue = QString::fromLatin1(Channel), osValue = QString::fromLatin1(Os);
    // The five fixed entries go in first, so the loop below can overwrite them: fields {"v": "x"}
    // give v = "x".
    QVariantMap all{
        {dk, deviceKey}, {ak, accessKey}, {v, version}, {channel, channelValue}, {os, osValue},
    };
    for (auto it = fields.begin(); it != fields.end(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

QString Session::productHeader() const {
    const QLatin1String channel(Channel);
    QString header;
    // A capacity hint only: the four labels take 19 characters, so 24 leaves headroom, and a short
    // guess costs just a reallocation.
    header.reserve(24 + accessKey.size() + deviceKey.size() + version.size() + channel.size());
    header.append(QLatin1String("ak=")).append(accessKey).append(QLatin1String("&dk=")).append(deviceKey);
    header.append(QLatin1String("&v=")).append(version).append(QLatin1String("&channel=")).append(channel);
    return header;
}

Session Session::identity() {
    Session s;
    s.accessKey = state().accessKey;
    s.user = state().user;
    // The device key and version are read anew on every call, not kept in the state.
    s.deviceKey = platform::DeviceIdentifier::value();
    s.version = platform::Configuration::instance().shortVersion();
    return s;
}

Session Session::current() {
    Session s = identity();
    // The first call of a run may read the cache file here; later calls return the kept text.
    s.userAgent = runUserAgent();
    return s;
}

bool Session::anyoneSignedIn() {
    // Checks the key alone, so a key restored without a record counts as signed in here, but not
    // for `SignedInRecord`.
    return !state().accessKey.isEmpty();
}

QString Session::currentAccessKey() {
    return state().accessKey;
}

LMRUserInfoModelPtr Session::currentUser() {
    return state().user;
}

bool Session::signIn(const LMRUserInfoModelPtr& user, const QString& mode) {
    if (!user || user->ak.isEmpty()) {
        qCWarning(lcSession) << "a sign-in without a user record or an access key";
        return false;
    }
    // The record is saved and installed before the hooks run, so hooks already see the new user
    // and key.
    saveRecord(user);
    restore(user, user->ak);
    // A hook may add another while it runs.
    const auto hooks = state().signedInHooks;
    // Hooks added during this loop are not in the copy, so they first run at the next sign-in.
    for (const auto& hook : hooks)
        hook();
    // With an empty mode the hooks still run, but no sign-in notice is posted.
    if (!mode.isEmpty())
        platform::NotificationCenter::defaultCenter().post(LMRConstant::NotificationLoginSuccess,
                                                           QVariantMap{{QStringLiteral("mode"), mode}});
    return true;
}

void Session::signOut() {
    // The state is cleared first, so the hooks and the notice's observers already see nobody
    // signed in.
    restore(nullptr, QString());
    UserDefaultsManager::removeObjectForKey(LMRConstant::KeyUserInfo);
    // The start-up falls back to a copy in the cache file; it would sign the
    // user in again at the next launch.
    CacheManager::removeObjectForKey(LMRConstant::KeyUserInfo);
    // The user's own cached lists go too, so the next user does not see them.
    for (const char* key : {LMRConstant::KeyMessageCommentList, LMRConstant::KeyMessageLikedList,
                            LMRConstant::KeyUserOriginalList, LMRConstant::KeyUserOriginalMoreList,
                            LMRConstant::KeyOriginalAlbumList})
        CacheManager::removeObjectForKey(key);
    const auto hooks = state().signedOutHooks;
    for (const auto& hook : hooks)
        hook();
    // Always posted, after every hook has run.
    platform::NotificationCenter::defaultCenter().post(LMRConstant::NotificationLogoutSuccess);
}

void Session::setUserAgent(const QString& agent, bool keep) {
    // An empty agent leaves both the state and the cache file as they were, including whether the
    // agent counts as read.
    if (agent.isEmpty()) return;
    state().userAgent = agent;
    state().userAgentKnown = true;
    // Without `keep`, the next run or data-folder change reads the saved agent again.
    if (keep) CacheManager::saveValue(agent, LMRConstant::KeyUserAgent);
}

void Session::restore(const LMRUserInfoModelPtr& user, const QString& accessKey) {
    state().user = user;
    // `signOut` passes `QString()`, which is stored as "" to keep the empty-key rule.
    state().accessKey = accessKey.isNull() ? QStringLiteral("") : accessKey;
}

void Session::addSignedInHook(std::function<void()> hook) {
    // Empty functions are dropped, so running the hooks never calls an empty `std::function`.
    if (hook) state().signedInHooks.push_back(std::move(hook));
}

void Session::addSignedOutHook(std::function<void()> hook) {
    if (hook) state().signedOutHooks.push_back(std::move(hook));
}

// ------------------------------------------------------------ the signed-in record

SignedInRecord SignedInRecord::current() {
    SignedInRecord record;
    // Without a record the key stays empty, so the result is never current.
    if (state().user) record.m_ak = state().accessKey;
    return record;
}

bool SignedInRecord::isCurrent() const {
    return stillSignedIn(m_ak);
}

LMRUserInfoModelPtr SignedInRecord::user() const {
    // Returns the session's own shared record, so edits made through it change the session's copy.
    return isCurrent() ? state().user : nullptr;
}

bool SignedInRecord::replace(LMRUserInfoModel fresh) const {
    if (!isCurrent()) return false;
    // The held key overrides whatever key the server's record carries.
    fresh.ak = m_ak;
    // A new object is installed: holders of the old pointer keep the old data, while this record
    // stays current because the key is unchanged.
    auto user = std::make_shared<LMRUserInfoModel>(std::move(fresh));
    saveRecord(user);
    Session::restore(user, m_ak);
    platform::NotificationCenter::defaultCenter().post(LMRConstant::NotificationSignedInUserChanged);
    return true;
}

bool SignedInRecord::change(const std::function<void(LMRUserInfoModel&)>& edit, Save save) const {
    const LMRUserInfoModelPtr record = user();
    if (!record) return false;
    // The record is edited in place. A null `edit` still leads to the save and the notice.
    if (edit) edit(*record);
    // `InMemory` skips the write but still posts the notice.
    if (save == Save::Archive) saveRecord(record);
    platform::NotificationCenter::defaultCenter().post(LMRConstant::NotificationSignedInUserChanged);
    return true;
}
