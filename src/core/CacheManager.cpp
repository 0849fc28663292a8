#include "CacheManager.h"

#include "FileManager.h"
#include "platform/PropertyList.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCache, "lumora.cache")

using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

// ------------------------------------------------------------ ArchiveStore

namespace {

bool decodes(const QVariant& raw) {
    if (raw.typeId() != QMetaType::QByteArray) return true; // not an archive: nothing to keep
    bool ok = false;
    KeyedUnarchiver::unarchive(raw.toByteArray(), &ok);
    return ok;
}

// Moves the value under `key`, an archive that does not decode, to another
// key of the same store, where no later write replaces it.
void keepAside(QVariantMap& all, const QString& key) {
    const QString base =
        key + QStringLiteral(".damaged-") + QString::number(platform::Scheduler::instance().nowMs());
    QString aside = base;
    for (int n = 2; all.contains(aside); ++n)
        aside = base + u'-' + QString::number(n);
    all.insert(aside, all.take(key));
    qCWarning(lcCache).noquote() << "the value under" << key << "does not decode; kept as" << aside;
}

} // namespace

QVariant ArchiveStore::valueForKey(const QString& key) const {
    bool ok = false;
    return m_read(&ok).value(key);
}

bool ArchiveStore::update(const std::function<void(QVariantMap&)>& change) const {
    bool ok = false;
    QVariantMap all = m_read(&ok);
    if (!ok) return false;
    change(all);
    return m_write(all);
}

bool ArchiveStore::saveValue(const QVariant& value, const QString& key) const {
    if (value.isValid() && !platform::plist::isPlistValue(value))
        return false; // not a property-list value: the file keeps what it had
    return update([&](QVariantMap& all) {
        all.remove(key);
        if (value.isValid()) all.insert(key, value);
    });
}

QVariant ArchiveStore::decoded(const QString& key) const {
    const QVariant raw = valueForKey(key);
    if (raw.typeId() != QMetaType::QByteArray) return {};
    bool ok = false;
    const QVariant v = KeyedUnarchiver::unarchive(raw.toByteArray(), &ok);
    if (ok) return v;
    update([&](QVariantMap& all) {
        if (all.value(key) == raw) keepAside(all, key);
    });
    return {};
}

QVariant ArchiveStore::objectArrayForKey(const QString& key) const {
    const QVariant v = decoded(key);
    return v.typeId() == QMetaType::QVariantList ? v : QVariant();
}

int ArchiveStore::objectArrayCountForKey(const QString& key) const {
    return int(objectArrayForKey(key).toList().size());
}

bool ArchiveStore::saveObjectArray(const QVariantList& array, const QString& key) const {
    return saveObjectValue(array, key);
}

QVariant ArchiveStore::objectValueForKey(const QString& key) const {
    return decoded(key);
}

bool ArchiveStore::saveObjectValue(const QVariant& object, const QString& key) const {
    bool ok = false;
    const QByteArray data = KeyedArchiver::archivedData(object, &ok);
    if (!ok) return false;
    return update([&](QVariantMap& all) {
        if (!decodes(all.value(key))) keepAside(all, key);
        all.remove(key);
        all.insert(key, data);
    });
}

bool ArchiveStore::removeObjectForKey(const QString& key) const {
    return update([&](QVariantMap& all) { all.remove(key); });
}

bool ArchiveStore::hasCache(const QString& key) const {
    const QVariant raw = valueForKey(key);
    if (!raw.isValid()) return false;
    // An archive of the null object counts as nothing.
    if (raw.typeId() == QMetaType::QByteArray && KeyedUnarchiver::isNullArchive(raw.toByteArray()))
        return false;
    return true;
}

QVariantMap ArchiveStore::allValue() const {
    bool ok = false;
    return m_read(&ok);
}

// ------------------------------------------------------------ CacheManager

namespace {

// Reads the cache file. A file that is not a property-list dictionary is
// moved aside (kept for inspection) and a fresh one is started, so the
// installation does not lose every later write.
QVariantMap readCacheFile(bool* ok) {
    const QString path = FileManager::plistPath(CacheManager::FileName);
    *ok = false;
    if (path.isEmpty()) return {};
    auto parsed = platform::plist::readFile(path);
    if (parsed && parsed->typeId() == QMetaType::QVariantMap) {
        *ok = true;
        return parsed->toMap();
    }
    if (!QFile::exists(path)) return {};
    const QString aside = path + ".damaged-" + QString::number(platform::Scheduler::instance().nowMs());
    qCWarning(lcCache) << "cache file unreadable; kept as" << aside << "and started afresh";
    if (!QFile::rename(path, aside)) return {};
    if (!FileManager::createPlist(CacheManager::FileName)) return {};
    parsed = platform::plist::readFile(path);
    *ok = parsed && parsed->typeId() == QMetaType::QVariantMap;
    return *ok ? parsed->toMap() : QVariantMap();
}

bool writeCacheFile(const QVariantMap& all) {
    const QString path = FileManager::plistPath(CacheManager::FileName);
    if (path.isEmpty()) return false;
    return platform::plist::writeFile(path, all, platform::plist::Format::Xml,
                                      QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

const ArchiveStore& CacheManager::store() {
    static const ArchiveStore s(readCacheFile, writeCacheFile);
    return s;
}

QVariant CacheManager::valueForKey(const QString& key) {
    return store().valueForKey(key);
}
bool CacheManager::saveValue(const QVariant& value, const QString& key) {
    return store().saveValue(value, key);
}
QVariant CacheManager::objectArrayForKey(const QString& key) {
    return store().objectArrayForKey(key);
}
int CacheManager::objectArrayCountForKey(const QString& key) {
    return store().objectArrayCountForKey(key);
}
bool CacheManager::saveObjectArray(const QVariantList& array, const QString& key) {
    return store().saveObjectArray(array, key);
}
QVariant CacheManager::objectValueForKey(const QString& key) {
    return store().objectValueForKey(key);
}
bool CacheManager::saveObjectValue(const QVariant& object, const QString& key) {
    return store().saveObjectValue(object, key);
}
bool CacheManager::removeObjectForKey(const QString& key) {
    return store().removeObjectForKey(key);
}
bool CacheManager::hasCache(const QString& key) {
    return store().hasCache(key);
}
QVariantMap CacheManager::allValue() {
    return store().allValue();
}
