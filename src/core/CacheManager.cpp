/*
 * Routes every cache read and write through one ArchiveStore that is bound to the cache file's
 * read and write functions. The store is set up on its first use: writes are coalesced and made on
 * the file's writer thread, values are normalised to what the file gives back, and the file's room
 * check decides whether a retry may land. A flush runs the registered hooks first, then
 * finishChangingRecords, then flushes the store; the same flush also runs when the application
 * object goes and when the data folder changes.
 */
#include "CacheManager.h"

#include "CacheFile.h"
#include "platform/base/Configuration.h"

#include <QCoreApplication>
#include <vector>

namespace {

// Hooks are run in the order they were added, on every flush, and are never removed.
std::vector<std::function<void()>>& flushHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
ArchiveStore& cacheStore() {
    static ArchiveStore s(cachefile::read, cachefile::write);
    // The lambda runs once, during the first call, so the store is fully configured before any
    // caller gets it back.
    static const bool coalesced = [] {
        s.setWrites(ArchiveStore::Writes::Coalesced);
        s.setLaterWrites({cachefile::writeLater, cachefile::waitForWrite});
        s.setNormalise(cachefile::normalised);
        s.setRoom(cachefile::mayLand);
        // What is still pending when the application object goes is written
        // then: a process that ends without quitting its loop keeps its saves.
        qAddPostRoutine([] { CacheManager::flush(); });
        // Pending changes belong to the data folder they were made in.
        platform::Configuration::instance().addDataHomeHook([] { CacheManager::flush(); });
        return true;
    }();
    Q_UNUSED(coalesced)
    return s;
}

} // namespace

const ArchiveStore& CacheManager::store() {
    return cacheStore();
}

// When archiving fails, m_value is left unset, and saveArchived then returns false without
// touching the store.
CacheManager::Archived CacheManager::archive(const QVariant& value) {
    bool ok = false;
    const QByteArray data = platform::KeyedArchiver::archivedData(value, &ok);
    Archived archived;
    if (ok) archived.m_value = data;
    return archived;
}

bool CacheManager::saveArchived(const Archived& archived, const QString& key) {
    if (!archived.isValid()) return false;
    return cacheStore().saveArchive(archived.m_value, key);
}

bool CacheManager::flush() {
    // Hooks run before the store's flush, so the changes they hand to the store are written by
    // that same flush.
    for (const auto& hook : flushHooks())
        hook();
    finishChangingRecords();
    return store().flush();
}

void CacheManager::addFlushHook(std::function<void()> hook) {
    // An empty function is ignored, so calling a hook needs no check.
    if (hook) flushHooks().push_back(std::move(hook));
}

void CacheManager::setArrayHook(ArchiveStore::ArrayHook hook) {
    cacheStore().setArrayHook(std::move(hook));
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
