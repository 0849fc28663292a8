#include "platform/base/UserDefaults.h"

#include "platform/base/Configuration.h"
#include "platform/base/DataFolder.h"
#include "platform/base/PropertyList.h"
#include "platform/base/WriteRetry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDefaults, "lumora.defaults")

namespace platform {

UserDefaults::UserDefaults() : m_retry(std::make_unique<WriteRetry>([this] { synchronize(); })) {}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard() {
    static UserDefaults d;
    return d;
}

QString UserDefaults::path() const {
    return QDir(Configuration::instance().libraryPath()).filePath("Preferences/lumora.plist");
}

void UserDefaults::ensureLoaded() const {
    const QString p = path();
    if (m_loaded && m_loadedPath == p) return;
    m_loaded = true;
    m_loadedPath = p;
    m_values.clear();
    m_keptAside = true;
    const auto bytes = DataFolder::readFile(p, plist::kMaxFileBytes);
    if (auto v = bytes ? plist::parse(*bytes) : std::nullopt; v && v->typeId() == QMetaType::QVariantMap) {
        m_values = v->toMap();
        return;
    }
    const QFileInfo fi(p);
    if (!fi.exists() && !fi.isSymLink()) return;
    // Unreadable: kept beside the new file, so that the first write cannot
    // replace it. While it cannot be kept, nothing is written.
    const QString aside = DataFolder::setAside(p);
    m_keptAside = !aside.isEmpty();
    if (m_keptAside)
        qCWarning(lcDefaults) << "user defaults unreadable; kept as" << QFileInfo(aside).fileName()
                              << "and started afresh";
    else
        qCWarning(lcDefaults) << "user defaults unreadable and could not be kept aside; not writing them";
}

QVariant UserDefaults::value(const QString& key) const {
    ensureLoaded();
    return m_values.value(key);
}

void UserDefaults::setValue(const QVariant& value, const QString& key) {
    ensureLoaded();
    if (!value.isValid())
        m_values.remove(key);
    else
        m_values.insert(key, value);
}

void UserDefaults::remove(const QString& key) {
    ensureLoaded();
    m_values.remove(key);
}

QStringList UserDefaults::keys() const {
    ensureLoaded();
    return m_values.keys();
}

void UserDefaults::replaceAll(const QVariantMap& values) {
    ensureLoaded();
    m_values = values;
}

bool UserDefaults::synchronize() {
    ensureLoaded();
    if (!m_keptAside) return false;
    // Refused for what they were: the same values would be refused again.
    if (m_refused && *m_refused == m_values) return false;
    const QString lib = Configuration::instance().libraryPath();
    const auto owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Folders that cannot be made fail the write below, which says why.
    DataFolder::makeFolder(lib, owner);
    DataFolder::makeFolder(QDir(lib).filePath("Preferences"), owner);
    const auto xml = plist::serializeXml(m_values, plist::kMaxFileBytes);
    DataFolder::WriteResult result = DataFolder::WriteResult::Refused;
    if (xml.over)
        // The next launch would not read it, and would start afresh.
        qCWarning(lcDefaults) << "user defaults would take at least" << xml.atLeast
                              << "bytes, over their limit; not written";
    else if (!xml.bytes.isEmpty())
        result = DataFolder::write(path(), xml.bytes, QFile::ReadOwner | QFile::WriteOwner);
    if (result == DataFolder::WriteResult::Refused)
        m_refused = m_values;
    else
        m_refused.reset();
    m_retry->wrote(result);
    return result == DataFolder::WriteResult::Written;
}

void UserDefaults::reload() {
    m_loaded = false;
    m_refused.reset();
    // What was not written belonged to the folder of before.
    m_retry->wrote(DataFolder::WriteResult::Written);
}

} // namespace platform
