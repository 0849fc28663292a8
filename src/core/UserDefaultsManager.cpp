/*
 * Routes every user-defaults operation through one `ArchiveStore`, built on first use from two
 * functions. The read function copies the platform defaults into a map, and the write function
 * replaces all the defaults with a map and synchronises. Each public method forwards to that
 * store, so all of them share its handling of keys and records.
 */
#include "UserDefaultsManager.h"

#include "platform/base/UserDefaults.h"

namespace {

QVariantMap readDefaults(bool* ok, ArchiveStore::WriteResult*) {
    *ok = true;
    auto& d = platform::UserDefaults::standard();
    QVariantMap all;
    // UserDefaults keeps its own map; the store works on a snapshot of it.
    for (const QString& key : d.keys())
        all.insert(key, d.value(key));
    return all;
}

// Written at once: UserDefaults tries again on its own what the disk refused.
ArchiveStore::WriteResult writeDefaults(const QVariantMap& all) {
    auto& d = platform::UserDefaults::standard();
    // The whole map replaces the defaults, so a key missing from `all` is deleted.
    d.replaceAll(all);
    // The result of `synchronize` alone decides between Written and Refused.
    return d.synchronize() ? ArchiveStore::WriteResult::Written : ArchiveStore::WriteResult::Refused;
}

} // namespace

const ArchiveStore& UserDefaultsManager::store() {
    // Made once, on the first call, from the two functions above.
    static const ArchiveStore s(readDefaults, writeDefaults);
    return s;
}

QVariant UserDefaultsManager::valueForKey(const QString& key) {
    return store().valueForKey(key);
}
bool UserDefaultsManager::saveValue(const QVariant& value, const QString& key) {
    return store().saveValue(value, key);
}
QVariant UserDefaultsManager::objectArrayForKey(const QString& key) {
    return store().objectArrayForKey(key);
}
bool UserDefaultsManager::saveObjectArray(const QVariantList& array, const QString& key) {
    return store().saveObjectArray(array, key);
}
bool UserDefaultsManager::removeObjectForKey(const QString& key) {
    return store().removeObjectForKey(key);
}
bool UserDefaultsManager::saveObjectValue(const QVariant& object, const QString& key) {
    return store().saveObjectValue(object, key);
}
QVariant UserDefaultsManager::objectValueForKey(const QString& key) {
    return store().objectValueForKey(key);
}
