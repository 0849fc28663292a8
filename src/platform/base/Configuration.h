#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

namespace platform {

// Build configuration of the application, each entry overridable at run time
// by an environment variable (see README). Tests override entries directly.
class Configuration {
public:
    static Configuration& instance();

    QString apiBase() const { return m_apiBase; }           // LUMORA_API_BASE
    QString webBase() const { return m_webBase; }           // LUMORA_WEB_BASE
    QString lookupBase() const { return m_lookupBase; }     // LUMORA_LOOKUP_BASE
    QString storeId() const { return m_storeId; }           // LUMORA_STORE_ID
    QString shortVersion() const { return m_shortVersion; } // LUMORA_VERSION
    QString writeKey() const { return m_writeKey; }         // LUMORA_WRITE_KEY
    QString signKey() const { return m_signKey; }           // LUMORA_SIGN_KEY
    QString passwordSalt() const { return m_passwordSalt; } // LUMORA_PASSWORD_SALT
    // The folder that holds Library/ and Caches/ (LUMORA_HOME).
    QString dataHome() const { return m_dataHome; }

    QString libraryPath() const; // {home}/Library
    QString cachesPath() const;  // {home}/Caches

    // Whether `url` is of the API or the web host (scheme, host and port):
    // the two hosts that may see the access and device keys.
    bool isServiceUrl(const QUrl& url) const;

    void setApiBase(const QString& v);
    void setWebBase(const QString& v);
    void setLookupBase(const QString& v) { m_lookupBase = v; }
    void setStoreId(const QString& v) { m_storeId = v; }
    void setShortVersion(const QString& v) { m_shortVersion = v; }
    void setWriteKey(const QString& v) { m_writeKey = v; }
    void setSignKey(const QString& v) { m_signKey = v; }
    void setPasswordSalt(const QString& v) { m_passwordSalt = v; }
    // Runs the data-home hooks first, while the old home is still the one set.
    void setDataHome(const QString& v);
    // Runs before every change of the data home (and before `reload`): stores
    // that hold changes not yet written write them into the home they belong to.
    void addDataHomeHook(std::function<void()> hook);

    // Re-reads the compiled defaults and the environment.
    void reload();

private:
    Configuration();
    QString m_apiBase, m_webBase, m_lookupBase, m_storeId, m_shortVersion;
    QString m_writeKey, m_signKey, m_passwordSalt, m_dataHome;
    QUrl m_apiUrl, m_webUrl; // the two bases, parsed once
    std::vector<std::function<void()>> m_dataHomeHooks;
};

} // namespace platform
