#pragma once

#include "ArchiveStore.h"
#include "CacheFile.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

// Class operations over Library/Info/Info-Default.plist. The file is parsed
// once and kept in memory; each call checks that the file on disk is still the
// one kept (and reads it again when not). Saves coalesce: the changes of one
// turn of the event loop are written once, atomically, at the end of the
// turn; `flush()` writes what is pending at once (before the application
// goes to the background or quits, and when a test asks).
class CacheManager {
public:
    static constexpr const char* FileName = cachefile::FileName;
    static constexpr qint64 MaxFileBytes = cachefile::MaxFileBytes;
    static QStringList setAsideFiles() { return cachefile::setAsideFiles(); }

    static QVariant valueForKey(const QString& key);
    static bool saveValue(const QVariant& value, const QString& key);
    static QVariant objectArrayForKey(const QString& key);
    static int objectArrayCountForKey(const QString& key);
    static bool saveObjectArray(const QVariantList& array, const QString& key);
    static QVariant objectValueForKey(const QString& key);
    static bool saveObjectValue(const QVariant& object, const QString& key);
    static bool removeObjectForKey(const QString& key);
    static bool hasCache(const QString& key);
    static QVariantMap allValue();

    // A keyed archive of a value, made on any thread from values no other thread touches meanwhile: a long
    // list is archived off the main thread, then stored with `saveArchived` (on the main thread), as
    // saveObjectValue would store it. The array hook does not see such a list.
    class Archived {
    public:
        bool isValid() const { return !m_value.isNull(); }

    private:
        friend class CacheManager;
        QByteArray m_value;
    };
    static Archived archive(const QVariant& value);
    static bool saveArchived(const Archived& archived, const QString& key);
    // Changes the array of records under `key` off the main thread: the
    // archive the key holds once the changes asked before this one are
    // stored is decoded on a thread of the cache's, the
    // records (the array hook does not see them) go through `change` there,
    // which says whether it changed any, and a changed array is archived
    // there too. The archive is then stored on the main thread, as
    // saveArchived would, unless the key was saved or removed meanwhile (that
    // change is the newer). Until then reads give the key as it was. `change`
    // runs on another thread: it may touch only the records and what it owns.
    // Nothing happens when the key holds no archive.
    static void changeRecordsLater(const QString& key, std::function<bool(QVariantList& records)> change);
    // Stores the changes of changeRecordsLater on their way now: the batch
    // under way once it is done, the others made on this thread.
    static void finishChangingRecords();
    // Writes what is pending, after the flush hooks had their say and the
    // changes of records on their way were stored; true when the file holds
    // every change.
    static bool flush();
    // See ArchiveStore::whenWritten; the changes of records on their way
    // (changeRecordsLater) count as changes made so far.
    static void whenWritten(std::function<void()> then);
    // Runs at each `flush()`, before the pending changes are written: what
    // is kept in memory to save later is saved here.
    static void addFlushHook(std::function<void()> hook);
    // See ArchiveStore::setArrayHook; one hook for the cache file.
    static void setArrayHook(ArchiveStore::ArrayHook hook);

    template <class T> static QList<std::shared_ptr<T>> records(const QString& key) {
        return platform::recordsFrom<T>(objectArrayForKey(key).toList());
    }
    template <class T> static bool saveRecords(const QList<std::shared_ptr<T>>& list, const QString& key) {
        return saveObjectArray(platform::recordList(list), key);
    }
    template <class T> static std::shared_ptr<T> record(const QString& key) {
        return platform::recordFrom<T>(objectValueForKey(key));
    }

    static const ArchiveStore& store();
};
