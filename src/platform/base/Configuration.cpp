/*
 * A process-wide instance holds the application's settings, filled by reload from environment
 * variables with compiled fallbacks; the constructor runs reload once. The API and web bases are
 * kept as text and as parsed URLs, which isServiceUrl compares by origin. The data-home hooks run
 * before the home changes, both in setDataHome and in reload.
 */
#include "platform/base/Configuration.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {
// An unset variable and an empty one both give the fallback, so setting a variable to empty cannot
// clear an entry.
QString env(const char* name, const char* fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(v);
}
// Strips every trailing slash: "/api//" becomes "/api".
QString trimSlash(QString s) {
    while (s.endsWith(u'/'))
        s.chop(1);
    return s;
}

int defaultPort(const QString& scheme) {
    return scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
}

// Missing ports take their scheme's default before comparing, so https with no port equals https
// on 443. Scheme and host ignore case.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort(a.scheme())) == b.port(defaultPort(b.scheme()));
}
} // namespace

Configuration& Configuration::instance() {
    static Configuration c;
    return c;
}

Configuration::Configuration() {
    reload();
}

void Configuration::setApiBase(const QString& v) {
    m_apiBase = v;
    m_apiUrl = QUrl(v);
}

void Configuration::setWebBase(const QString& v) {
    m_webBase = v;
    m_webUrl = QUrl(v);
}

bool Configuration::isServiceUrl(const QUrl& url) const {
    return sameOrigin(url, m_apiUrl) || sameOrigin(url, m_webUrl);
}

void Configuration::setDataHome(const QString& v) {
    for (const auto& hook : m_dataHomeHooks)
        hook();
    m_dataHome = v;
}

void Configuration::addDataHomeHook(std::function<void()> hook) {
    if (hook) m_dataHomeHooks.push_back(std::move(hook));
}

void Configuration::reload() {
    for (const auto& hook : m_dataHomeHooks)
        hook();
    setApiBase(trimSlash(env("LUMORA_API_BASE", LUMORA_DEFAULT_API_BASE)));
    setWebBase(trimSlash(env("LUMORA_WEB_BASE", LUMORA_DEFAULT_WEB_BASE)));
    m_lookupBase = trimSlash(env("LUMORA_LOOKUP_BASE", LUMORA_DEFAULT_LOOKUP_BASE));
    m_storeId = env("LUMORA_STORE_ID", LUMORA_DEFAULT_STORE_ID);
    m_shortVersion = env("LUMORA_VERSION", LUMORA_DEFAULT_SHORT_VERSION);
    m_writeKey = env("LUMORA_WRITE_KEY", LUMORA_DEFAULT_WRITE_KEY);
    m_signKey = env("LUMORA_SIGN_KEY", LUMORA_DEFAULT_SIGN_KEY);
    m_passwordSalt = env("LUMORA_PASSWORD_SALT", LUMORA_DEFAULT_PASSWORD_SALT);
    // LUMORA_HOME has no compiled fallback. When it is unset or empty, the home is a lumora folder
    // in the generic data location.
    m_dataHome = QString::fromUtf8(qgetenv("LUMORA_HOME"));
    if (m_dataHome.isEmpty()) {
        m_dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/lumora";
    }
}

QString Configuration::libraryPath() const {
    return QDir(m_dataHome).filePath("Library");
}
QString Configuration::cachesPath() const {
    return QDir(m_dataHome).filePath("Caches");
}

} // namespace platform
