#include "CacheManager.h"

#include "FileManager.h"
#include "platform/DataFolder.h"
#include "platform/PropertyList.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcCache, "lumora.cache")

using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

// ------------------------------------------------------------ ArchiveStore

namespace {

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

QVariant ArchiveStore::unarchive(const QString& key, const QByteArray& raw, bool* ok) const {
    QVariant list;
    bool known = false;
    {
        QMutexLocker lock(&m_parsedLock);
        const auto it = m_parsed.constFind(key);
        known = it != m_parsed.constEnd() && (it->raw.isSharedWith(raw) || it->raw == raw);
        if (known) list = it->list;
    }
    if (!known) {
        list = platform::plist::parse(raw).value_or(QVariant());
        QMutexLocker lock(&m_parsedLock);
        m_parsed.insert(key, {raw, list});
    }
    return KeyedUnarchiver::unarchiveParsed(list, ok);
}

void ArchiveStore::forgetParsedExcept(const QVariantMap& all) const {
    QMutexLocker lock(&m_parsedLock);
    for (auto it = m_parsed.begin(); it != m_parsed.end();) {
        const QVariant now = all.value(it.key());
        if (now.typeId() == QMetaType::QByteArray && it->raw.isSharedWith(now.toByteArray()))
            ++it;
        else
            it = m_parsed.erase(it);
    }
}

QVariant ArchiveStore::valueForKey(const QString& key) const {
    bool ok = false;
    return m_read(&ok).value(key);
}

bool ArchiveStore::update(const std::function<void(QVariantMap&)>& change) const {
    bool ok = false;
    QVariantMap all = m_read(&ok);
    if (!ok) return false;
    const QVariantMap before = all;
    change(all);
    // The file already holds these values: a launch that saves what it read
    // does not rewrite a file that long lists make large.
    if (all == before) return true;
    const bool written = m_write(all);
    if (written) forgetParsedExcept(all);
    return written;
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
    const QVariant v = unarchive(key, raw.toByteArray(), &ok);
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
        const QVariant old = all.value(key);
        bool decodes = true; // a plain value is no archive: nothing to keep
        if (old.typeId() == QMetaType::QByteArray) unarchive(key, old.toByteArray(), &decodes);
        if (!decodes) keepAside(all, key);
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
    if (raw.typeId() == QMetaType::QByteArray) {
        bool ok = false;
        const QVariant v = unarchive(key, raw.toByteArray(), &ok);
        if (ok && !v.isValid()) return false;
    }
    return true;
}

QVariantMap ArchiveStore::allValue() const {
    bool ok = false;
    return m_read(&ok);
}

// ------------------------------------------------------------ CacheManager

namespace {

// The cache file as it was last read or written, kept with what identifies
// that version of the file on disk (device, inode, size, change and
// modification times in nanoseconds). Every call still looks at the file
// (one lstat): when anything else replaced or changed it, or the data folder
// moved, the file is read again, so another process's save is never
// overwritten by a stale copy. A link in the file's place is never kept:
// each call then reads through it as before.
struct FileStamp {
    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;

    static FileStamp of(const QString& path) {
        FileStamp s;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
        s.valid = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
        return s;
    }
    bool operator==(const FileStamp& o) const {
        return valid && o.valid && dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs &&
               ctimeNs == o.ctimeNs;
    }
};

struct CacheCopy {
    QMutex mutex;
    QString path;
    FileStamp stamp;
    QVariantMap values;

    void forget() { stamp = {}; }
    bool holds(const QString& p, const FileStamp& now) const { return path == p && stamp == now; }
    void keep(const QString& p, const FileStamp& s, const QVariantMap& v) {
        path = p;
        stamp = s;
        values = v;
    }
};

CacheCopy& cacheCopy() {
    static CacheCopy c;
    return c;
}

// Reads the cache file. A file that is not a property-list dictionary is
// moved aside (kept for inspection) and a fresh one is started, so the
// installation does not lose every later write.
QVariantMap parseCacheFile(bool* ok) {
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

QVariantMap readCacheFile(bool* ok) {
    CacheCopy& copy = cacheCopy();
    QMutexLocker lock(&copy.mutex);
    const QString path = FileManager::resolve(CacheManager::FileName);
    FileStamp now = FileStamp::of(path);
    if (!path.isEmpty() && copy.holds(path, now)) {
        *ok = true;
        return copy.values;
    }
    copy.forget();
    if (!now.valid && !path.isEmpty()) {
        FileManager::plistPath(CacheManager::FileName); // made on first use
        now = FileStamp::of(path);
    }
    QVariantMap values = parseCacheFile(ok);
    // Kept only when nothing changed the file while it was read.
    if (*ok && now.valid && FileStamp::of(path) == now) copy.keep(path, now, values);
    return values;
}

bool writeCacheFile(const QVariantMap& all) {
    CacheCopy& copy = cacheCopy();
    QMutexLocker lock(&copy.mutex);
    copy.forget();
    const QString path = FileManager::plistPath(CacheManager::FileName);
    if (path.isEmpty()) return false;
    bool ok = false;
    const QByteArray bytes = platform::plist::serialize(all, platform::plist::Format::Xml, &ok);
    if (!ok || !platform::DataFolder::writeFile(path, bytes, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    // The copy holds what reading the file back gives, not what was handed in
    // (an int comes back as a 64-bit integer, a string list as a list).
    auto back = platform::plist::xmlRoundTrip(all);
    if (!back) back = platform::plist::parse(bytes);
    if (back && back->typeId() == QMetaType::QVariantMap) copy.keep(path, FileStamp::of(path), back->toMap());
    return true;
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
